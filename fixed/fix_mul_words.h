// The plain C++ kernel's arithmetic: a TFix150 as three 64-bit words, products formed whole by
// 64 x 64 -> 128-bit multiplications and then cut at 2^-150. FixMul in this kernel, and the
// word operations its iteration loop runs on (fix_iteration.cpp). Internal to fixed/; callers
// use fixed/fix_mul.h. Why this gives the row-by-row product's limbs and errors:
// fixed/README.md.
#pragma once

#include <immintrin.h>

#include <cassert>
#include <climits>
#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_mul.h"

namespace fix150_detail {

// GCC's 128-bit integer: one 64 x 64-bit multiplication gives the whole product.
__extension__ typedef unsigned __int128 TWide;

// A TFix150 as the 192-bit two's-complement integer N = value * 2^150 (its six limbs laid end
// to end, sign-extended), least significant word first. Each value has one representation.
struct TWords {
    uint64_t w[3];

    friend bool operator==(const TWords&, const TWords&) = default;
};

// The product of two magnitudes, least significant word first (below 2^362).
struct TProductWords {
    uint64_t w[6];
};

// Operands whose integer limb lies within -2^29 .. 2^29-1 have magnitudes of at most 2^29;
// the step's one-pass sums and the vector kernels take these, the tested paths the rest.
inline bool InFastRange(int64_t l0) { return l0 >= -(int64_t{1} << 29) && l0 < (int64_t{1} << 29); }

[[gnu::always_inline]] inline TWords WordsOf(const TFix150& X)
{
    const auto limb = [](int32_t l) { return static_cast<uint64_t>(static_cast<uint32_t>(l)); };
    const uint64_t integer = static_cast<uint64_t>(static_cast<int64_t>(X.L0)) << 22;
    return {{limb(X.L5) | limb(X.L4) << 30 | limb(X.L3) << 60,
             limb(X.L3) >> 4 | limb(X.L2) << 26 | limb(X.L1) << 56, limb(X.L1) >> 8 | integer}};
}

// L0: floor(value). Within the int32_t range for every TWords made from a TFix150 or from a
// product that fits.
[[gnu::always_inline]] inline int64_t IntegerPart(const TWords& x)
{
    return static_cast<int64_t>(x.w[2]) >> 22;
}

// The same tests on the words themselves: L0 is word 2 shifted down by 22, so each bound on L0
// is a bound on word 2, and the loop need not shift.
[[gnu::always_inline]] inline bool InFastRange(const TWords& x)
{
    return x.w[2] + (uint64_t{1} << 51) < (uint64_t{1} << 52);  // -2^51 <= word 2 < 2^51
}

// Integer part below l0 (for a non-negative x).
[[gnu::always_inline]] inline bool IntegerBelow(const TWords& x, int32_t l0)
{
    return static_cast<int64_t>(x.w[2]) < (static_cast<int64_t>(l0) << 22);
}

[[gnu::always_inline]] inline TFix150 Fix150Of(const TWords& x)
{
    const auto field = [](uint64_t bits) {
        return static_cast<int32_t>(bits & static_cast<uint64_t>(FixFractionMask));
    };
    return {static_cast<int32_t>(IntegerPart(x)),
            field(x.w[1] >> 56 | x.w[2] << 8),
            field(x.w[1] >> 26),
            field(x.w[0] >> 60 | x.w[1] << 4),
            field(x.w[0] >> 30),
            field(x.w[0])};
}

// x + y + carry, and carry := the carry out (0 or 1). The add-with-carry instruction: GCC
// keeps 128-bit sums of 64-bit words in memory, which costs more than the sums.
[[gnu::always_inline]] inline uint64_t AddCarry(uint64_t x, uint64_t y, unsigned char& carry)
{
    unsigned long long r;
    carry = _addcarry_u64(carry, x, y, &r);
    return r;
}

// x - y - borrow, and borrow := the borrow out (0 or 1).
[[gnu::always_inline]] inline uint64_t SubBorrow(uint64_t x, uint64_t y, unsigned char& borrow)
{
    unsigned long long r;
    borrow = _subborrow_u64(borrow, x, y, &r);
    return r;
}

// a + b and a - b, wrapping at 2^192 as two's complement does.
[[gnu::always_inline]] inline TWords Sum(const TWords& a, const TWords& b)
{
    TWords r;
    unsigned char carry = 0;
    r.w[0] = AddCarry(a.w[0], b.w[0], carry);
    r.w[1] = AddCarry(a.w[1], b.w[1], carry);
    r.w[2] = AddCarry(a.w[2], b.w[2], carry);
    return r;
}

[[gnu::always_inline]] inline TWords Difference(const TWords& a, const TWords& b)
{
    TWords r;
    unsigned char borrow = 0;
    r.w[0] = SubBorrow(a.w[0], b.w[0], borrow);
    r.w[1] = SubBorrow(a.w[1], b.w[1], borrow);
    r.w[2] = SubBorrow(a.w[2], b.w[2], borrow);
    return r;
}

// -x when negate, else x, with no branch on the sign (it follows no pattern in an orbit):
// (x XOR m) - m, with m all ones or all zeros.
[[gnu::always_inline]] inline TWords SelectNegated(const TWords& x, bool negate)
{
    const uint64_t m = 0 - static_cast<uint64_t>(negate);
    return Difference({{x.w[0] ^ m, x.w[1] ^ m, x.w[2] ^ m}}, {{m, m, m}});
}

[[gnu::always_inline]] inline bool IsNegative(const TWords& x)
{
    return static_cast<int64_t>(x.w[2]) < 0;
}

// |x| for x above -2^31 (so below 2^181).
[[gnu::always_inline]] inline TWords Magnitude(const TWords& x)
{
    return SelectNegated(x, IsNegative(x));
}

// The low and high words of a 64 x 64-bit product.
struct TProduct {
    uint64_t low, high;
};

[[gnu::always_inline]] inline TProduct Multiply(uint64_t a, uint64_t b)
{
    const TWide t = static_cast<TWide>(a) * b;
    return {static_cast<uint64_t>(t), static_cast<uint64_t>(t >> 64)};
}

// a * b[0..2] as four words. Every multiplication comes before the additions, so that the
// carry stays in the processor's carry flag from one addition to the next (a multiplication
// overwrites it).
[[gnu::always_inline]] inline void Row(uint64_t a, const TWords& b, uint64_t (&r)[4])
{
    const TProduct p0 = Multiply(a, b.w[0]);
    const TProduct p1 = Multiply(a, b.w[1]);
    const TProduct p2 = Multiply(a, b.w[2]);
    unsigned char c = 0;
    r[0] = p0.low;
    r[1] = AddCarry(p0.high, p1.low, c);
    r[2] = AddCarry(p1.high, p2.low, c);
    r[3] = AddCarry(p2.high, 0, c);  // a * b < 2^256: no carry out
}

// a * b for magnitudes a, b: three rows, the second and third added one and two words up.
[[gnu::always_inline]] inline TProductWords ProductWords(const TWords& a, const TWords& b)
{
    uint64_t r0[4], r1[4], r2[4];
    Row(a.w[0], b, r0);
    Row(a.w[1], b, r1);
    Row(a.w[2], b, r2);
    TProductWords P;
    unsigned char c = 0;
    P.w[0] = r0[0];
    P.w[1] = AddCarry(r0[1], r1[0], c);
    P.w[2] = AddCarry(r0[2], r1[1], c);
    P.w[3] = AddCarry(r0[3], r1[2], c);
    P.w[4] = AddCarry(r1[3], 0, c);
    c = 0;
    P.w[2] = AddCarry(P.w[2], r2[0], c);
    P.w[3] = AddCarry(P.w[3], r2[1], c);
    P.w[4] = AddCarry(P.w[4], r2[2], c);
    P.w[5] = AddCarry(r2[3], 0, c);  // the product is below 2^384: no carry out
    return P;
}

// a * a for a magnitude a, each cross product formed once: a0 * a1, a0 * a2 and a1 * a2,
// doubled by adding them to themselves (their sum is below a * a, so nothing is lost), then
// the three squares on the diagonal.
[[gnu::always_inline]] inline TProductWords SquareWords(const TWords& a)
{
    const TProduct p01 = Multiply(a.w[0], a.w[1]);
    const TProduct p02 = Multiply(a.w[0], a.w[2]);
    const TProduct p12 = Multiply(a.w[1], a.w[2]);
    const TProduct d0 = Multiply(a.w[0], a.w[0]);
    const TProduct d1 = Multiply(a.w[1], a.w[1]);
    const TProduct d2 = Multiply(a.w[2], a.w[2]);
    uint64_t x[6];  // the cross products at words 1 .. 4, then doubled into words 1 .. 5
    unsigned char c = 0;
    x[1] = p01.low;
    x[2] = AddCarry(p01.high, p02.low, c);
    x[3] = AddCarry(p02.high, p12.low, c);
    x[4] = AddCarry(p12.high, 0, c);
    c = 0;
    x[1] = AddCarry(x[1], x[1], c);
    x[2] = AddCarry(x[2], x[2], c);
    x[3] = AddCarry(x[3], x[3], c);
    x[4] = AddCarry(x[4], x[4], c);
    x[5] = c;
    TProductWords P;
    c = 0;
    P.w[0] = d0.low;
    P.w[1] = AddCarry(x[1], d0.high, c);
    P.w[2] = AddCarry(x[2], d1.low, c);
    P.w[3] = AddCarry(x[3], d1.high, c);
    P.w[4] = AddCarry(x[4], d2.low, c);
    P.w[5] = AddCarry(x[5], d2.high, c);
    return P;
}

// The product cut at 2^-150 (bits 150 and up, truncation toward zero), into m. False when it
// reaches 2^181, a magnitude of 2^31 or more, where FixMul raises.
[[gnu::always_inline]] inline bool MagnitudeFromProduct(const TProductWords& P, TWords& m)
{
    m.w[0] = P.w[2] >> 22 | P.w[3] << 42;
    m.w[1] = P.w[3] >> 22 | P.w[4] << 42;
    m.w[2] = P.w[4] >> 22 | P.w[5] << 42;
    return (P.w[5] >> 11) == 0;
}

// The three products of a step on words, for zx and zy in the fast range: sx = zx^2,
// sy = zy^2, cross = zy * zx, with the kFix...Raised bits of those that failed.
struct TStepWords {
    TWords sx, sy, cross;
};

[[gnu::always_inline]] inline unsigned FastStepWords(const TWords& zx, const TWords& zy,
                                                     TStepWords& p)
{
    assert(InFastRange(zx) && InFastRange(zy));
    const TWords x = Magnitude(zx);
    const TWords y = Magnitude(zy);
    const bool squares =
        MagnitudeFromProduct(SquareWords(x), p.sx) & MagnitudeFromProduct(SquareWords(y), p.sy);
    const bool crossFits = MagnitudeFromProduct(ProductWords(y, x), p.cross);
    p.cross = SelectNegated(p.cross, IsNegative(zx) != IsNegative(zy));
    return (squares ? 0u : kFixSquareRaised) | (crossFits ? 0u : kFixCrossRaised);
}

// A := A * B as FixMul forms it, for every operand; false (A then unspecified) where FixMul
// raises EIntOverflow: an operand's negation (L0 = -2^31) or a magnitude of 2^31 or more.
[[gnu::always_inline]] inline bool MulByWords(TFix150& A, TFix150 B)
{
    if (A.L0 == INT32_MIN || B.L0 == INT32_MIN) [[unlikely]]
        return false;
    const TWords a = WordsOf(A);
    const TWords b = WordsOf(B);
    TWords m;
    if (!MagnitudeFromProduct(ProductWords(Magnitude(a), Magnitude(b)), m)) [[unlikely]]
        return false;
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    A = Fix150Of(SelectNegated(m, IsNegative(a) != IsNegative(b)));
    return true;
}

// A := A * A as FixMul(A, A) forms it; false where that raises.
[[gnu::always_inline]] inline bool SquareByWords(TFix150& A)
{
    if (A.L0 == INT32_MIN) [[unlikely]]
        return false;
    TWords m;
    if (!MagnitudeFromProduct(SquareWords(Magnitude(WordsOf(A))), m)) [[unlikely]]
        return false;
    A = Fix150Of(m);
    return true;
}

// The three products of an iteration step from zx and zy, each as FixMul forms it.
// (TFixStepProducts and the kFix...Raised bits: fix_mul.h.)
[[gnu::always_inline]] inline unsigned StepProductsByWords(const TFix150& zx, const TFix150& zy,
                                                           TFixStepProducts& p)
{
    if (!InFastRange(zx.L0) || !InFastRange(zy.L0)) [[unlikely]] {
        p.sx = zx;
        p.sy = zy;
        p.cross = zy;
        const bool squares = SquareByWords(p.sx) & SquareByWords(p.sy);
        return (squares ? 0u : kFixSquareRaised) | (MulByWords(p.cross, zx) ? 0u : kFixCrossRaised);
    }
    TStepWords s;
    const unsigned raised = FastStepWords(WordsOf(zx), WordsOf(zy), s);
    p = {Fix150Of(s.sx), Fix150Of(s.sy), Fix150Of(s.cross)};
    return raised;
}

}  // namespace fix150_detail
