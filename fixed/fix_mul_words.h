// The 150-bit arithmetic's products on 64-bit words: a TFix150 as three words, products formed
// by 64 x 64 -> 128-bit multiplications and cut at 2^-150, as short products (the partial
// products wholly below 2^128 left out, their carry added only when the bits next to the cut
// leave it in doubt).
// FixMul, FixSquare and the iteration's step are built on these. Internal to fixed/; why they
// give the row-by-row product's limbs and errors: fixed/README.md, "The word product" and "The
// short product".
#pragma once

#include <immintrin.h>

#include <climits>
#include <cstdint>

#include "fixed/fix150.h"

namespace fix150_detail {

// GCC's 128-bit integer: one 64 x 64-bit multiplication gives the whole product.
__extension__ typedef unsigned __int128 TWide;

// A TFix150 as the 192-bit two's-complement integer N = value * 2^150 (its six limbs laid end
// to end, sign-extended), least significant word first. Each value has one representation.
struct TWords {
    uint64_t w[3];
};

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

// All ones for a negative x, else zero.
[[gnu::always_inline]] inline uint64_t SignMask(const TWords& x)
{
    return static_cast<uint64_t>(static_cast<int64_t>(x.w[2]) >> 63);
}

// -x when mask is all ones, x when it is zero, with no branch on the sign (it follows no
// pattern in an orbit): (x XOR mask) - mask.
[[gnu::always_inline]] inline TWords NegatedBy(const TWords& x, uint64_t mask)
{
    uint64_t w0 = x.w[0] ^ mask, w1 = x.w[1] ^ mask, w2 = x.w[2] ^ mask;
    // All three XORs before the subtractions: an XOR clears the borrow they pass on.
    asm("" : "+r"(w0), "+r"(w1), "+r"(w2));
    return Difference({{w0, w1, w2}}, {{mask, mask, mask}});
}

// |x| for x above -2^31 (so below 2^181).
[[gnu::always_inline]] inline TWords Magnitude(const TWords& x)
{
    return NegatedBy(x, SignMask(x));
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

// ---------------------------------------------------------------- the short product
// fixed/README.md, "The short product": the partial products wholly below 2^128 (a0*b0 and
// the low words of a0*b1 and a1*b0, or a0^2 and the low word of 2*a0*a1) sum to below 3*2^128,
// so they add 0, 1 or 2 to the rest at bit 128. Bit 150 is the cut, so they can change the
// cut result only when bits 128..149 of the rest are all ones or all ones but the lowest: only
// then is their carry formed and added.

// The rest, words 2..5 of the product without those partial products.
struct TShortProduct {
    uint64_t w2, w3, w4, w5;
};

// Bits 128..149, the bits below the cut in word 2.
constexpr uint64_t kBelowCut = (uint64_t{1} << 22) - 1;

// Whether the left-out partial products may carry into the cut (see above).
[[gnu::always_inline]] inline bool NearCut(const TShortProduct& r)
{
    return (r.w2 & kBelowCut) >= kBelowCut - 1;
}

// Bits 22 .. 85 of high:low, in one double-word shift (compilers form this one from the plain
// shifts and OR only at times).
[[gnu::always_inline]] inline uint64_t ShiftedPair(uint64_t low, uint64_t high)
{
    asm("shrdq $22, %1, %0" : "+r"(low) : "r"(high) : "cc");
    return low;
}

// a * b from bit 128 up, less the left-out partial products, for magnitudes below 2^181: rows
// a0, a1 and a2 from word 2, each row's multiplications before its additions.
[[gnu::always_inline]] inline TShortProduct ShortProduct(const TWords& a, const TWords& b)
{
    TShortProduct r;
    unsigned char c = 0;
    const TProduct p01 = Multiply(a.w[0], b.w[1]);
    const TProduct p02 = Multiply(a.w[0], b.w[2]);
    r.w2 = AddCarry(p01.high, p02.low, c);
    r.w3 = AddCarry(p02.high, 0, c);  // a0 * b < 2^256: no carry out
    const TProduct p10 = Multiply(a.w[1], b.w[0]);
    const TProduct p11 = Multiply(a.w[1], b.w[1]);
    const TProduct p12 = Multiply(a.w[1], b.w[2]);
    c = 0;
    const uint64_t s2 = AddCarry(p10.high, p11.low, c);
    const uint64_t s3 = AddCarry(p11.high, p12.low, c);
    const uint64_t s4 = AddCarry(p12.high, 0, c);
    // Rows a0 and a1 from word 2 are below (a0 + a1 * 2^64) * b < 2^309: no carry out of word 4.
    c = 0;
    r.w2 = AddCarry(r.w2, s2, c);
    r.w3 = AddCarry(r.w3, s3, c);
    r.w4 = AddCarry(s4, 0, c);
    const TProduct p20 = Multiply(a.w[2], b.w[0]);
    const TProduct p21 = Multiply(a.w[2], b.w[1]);
    const TProduct p22 = Multiply(a.w[2], b.w[2]);
    c = 0;
    const uint64_t t3 = AddCarry(p20.high, p21.low, c);
    const uint64_t t4 = AddCarry(p21.high, p22.low, c);
    const uint64_t t5 = AddCarry(p22.high, 0, c);
    c = 0;
    r.w2 = AddCarry(r.w2, p20.low, c);
    r.w3 = AddCarry(r.w3, t3, c);
    r.w4 = AddCarry(r.w4, t4, c);
    r.w5 = AddCarry(t5, 0, c);  // the product is below 2^362: no carry out
    return r;
}

// a * a from bit 128 up, less the left-out partial products: the cross products a0 * a1 (its
// high word), a0 * a2 and a1 * a2 summed, doubled and added to the squares a1^2 and a2^2.
[[gnu::always_inline]] inline TShortProduct ShortSquare(const TWords& a)
{
    const TProduct p01 = Multiply(a.w[0], a.w[1]);
    const TProduct p02 = Multiply(a.w[0], a.w[2]);
    const TProduct p12 = Multiply(a.w[1], a.w[2]);
    const TProduct d1 = Multiply(a.w[1], a.w[1]);
    const TProduct d2 = Multiply(a.w[2], a.w[2]);
    unsigned char c = 0;
    uint64_t x2 = AddCarry(p01.high, p02.low, c);
    uint64_t x3 = AddCarry(p02.high, p12.low, c);
    uint64_t x4 = AddCarry(p12.high, 0, c);
    c = 0;
    x2 = AddCarry(x2, x2, c);
    x3 = AddCarry(x3, x3, c);
    x4 = AddCarry(x4, x4, c);  // below 2^183 ("The short product"): no carry out
    TShortProduct r;
    c = 0;
    r.w2 = AddCarry(x2, d1.low, c);
    r.w3 = AddCarry(x3, d1.high, c);
    r.w4 = AddCarry(x4, d2.low, c);
    r.w5 = d2.high + c;
    return r;
}

// The carry into word 2 of the partial products the short product leaves out, a0 * b0 and
// the low words of a0 * b1 and a1 * b0 (for a square, b = a): 0, 1 or 2. Out of the loop's
// body, on values in registers, so that the loop's own words never need an address.
[[gnu::noinline, gnu::cold]] inline uint64_t LeftOutCarry(uint64_t a0, uint64_t a1, uint64_t b0,
                                                          uint64_t b1)
{
    const TProduct p00 = Multiply(a0, b0);
    unsigned char c = 0;
    const uint64_t word1 = AddCarry(p00.high, a0 * b1, c);
    const uint64_t carry = c;
    c = 0;
    AddCarry(word1, a1 * b0, c);
    return carry + c;
}

// floor(a * b / 2^150) for magnitudes a, b below 2^181, and whether it lies below 2^181 (a
// magnitude below 2^31, where FixMul does not raise).
struct TCut {
    TWords m;
    bool fits;
};

// The short product made exact when NearCut, then cut.
[[gnu::always_inline]] inline TCut CutOf(TShortProduct r, const TWords& a, const TWords& b)
{
    if (NearCut(r)) [[unlikely]] {
        unsigned char c = 0;
        r.w2 = AddCarry(r.w2, LeftOutCarry(a.w[0], a.w[1], b.w[0], b.w[1]), c);
        r.w3 = AddCarry(r.w3, 0, c);
        r.w4 = AddCarry(r.w4, 0, c);
        r.w5 = AddCarry(r.w5, 0, c);
    }
    TCut cut;
    cut.m.w[0] = ShiftedPair(r.w2, r.w3);
    cut.m.w[1] = ShiftedPair(r.w3, r.w4);
    cut.m.w[2] = ShiftedPair(r.w4, r.w5);
    cut.fits = (r.w5 >> 11) == 0;
    return cut;
}

[[gnu::always_inline]] inline TCut ProductCut(const TWords& a, const TWords& b)
{
    return CutOf(ShortProduct(a, b), a, b);
}

[[gnu::always_inline]] inline TCut SquareCut(const TWords& a)
{
    return CutOf(ShortSquare(a), a, a);
}

// A := A * B as FixMul forms it, for every operand; false (A then unspecified) where FixMul
// raises EIntOverflow: an operand's negation (L0 = -2^31) or a magnitude of 2^31 or more.
[[gnu::always_inline]] inline bool MulByWords(TFix150& A, TFix150 B)
{
    if (A.L0 == INT32_MIN || B.L0 == INT32_MIN) [[unlikely]]
        return false;
    const TWords a = WordsOf(A);
    const TWords b = WordsOf(B);
    const TCut cut = ProductCut(Magnitude(a), Magnitude(b));
    if (!cut.fits) [[unlikely]]
        return false;
    const TWords& m = cut.m;
    // A magnitude below 2^31 has L0 <= 2^31-1, whose negation always fits.
    A = Fix150Of(NegatedBy(m, SignMask(a) ^ SignMask(b)));
    return true;
}

// A := A * A as FixMul(A, A) forms it; false where that raises.
[[gnu::always_inline]] inline bool SquareByWords(TFix150& A)
{
    if (A.L0 == INT32_MIN) [[unlikely]]
        return false;
    const TCut cut = SquareCut(Magnitude(WordsOf(A)));
    if (!cut.fits) [[unlikely]]
        return false;
    A = Fix150Of(cut.m);
    return true;
}

// The products of one point of the iteration: sx = zx^2, sy = zy^2 and cross = zy * zx.
struct TStepWords {
    TWords sx, sy, cross;
};

// The step's products for operands whose integer limbs lie within -2^14 .. 2^14-1, each cut
// as FixMul cuts it: none of them can reach 2^31, so their flags are dropped. fixed/README.md,
// "Signs once per step": both magnitudes and the cross product's sign are formed once, and
// only the cross product gets a sign back.
[[gnu::always_inline]] inline void SmallStepProducts(const TWords& zx, const TWords& zy,
                                                     TStepWords& p)
{
    const uint64_t maskX = SignMask(zx), maskY = SignMask(zy);
    const TWords x = NegatedBy(zx, maskX);
    const TWords y = NegatedBy(zy, maskY);
    p.cross = NegatedBy(ProductCut(y, x).m, maskX ^ maskY);
    p.sx = SquareCut(x).m;
    p.sy = SquareCut(y).m;
}

}  // namespace fix150_detail
