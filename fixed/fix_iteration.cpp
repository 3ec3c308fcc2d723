#include "fixed/fix_iteration.h"

#include <cassert>

#include "fixed/fix_mul.h"
#include "fixed/fix_mul_avx2.h"
#include "fixed/fix_mul_columns.h"
#include "platform/runtime/checked.h"

using fix150_detail::InFastRange;
using fix150_detail::kCrossRaised;
using fix150_detail::kSquareRaised;
using fix150_detail::StepProductsColumns;
using fix150_detail::TStepProducts;

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace {

// The escape test through the checked limb operations, for squares outside the fast range:
// 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
bool AboveFourChecked(const TFix150& sx, const TFix150& sy)
{
    TFix150 t{4, 0, 0, 0, 0, 0};
    FixSub(t, sx);
    FixSub(t, sy);
    return t.L0 < 0;
}

// Repeat detection: the state after an iteration is (zx, zy, sx, sy), and each iteration is a
// fixed function of that state and c, errors included. sx and sy are themselves FixMul squares
// of zx and zy (and 0 = 0^2 at the start), so (zx, zy) alone fixes the state. When the state
// after iteration n equals the one after an earlier iteration m (or the start), iterations
// n+1, n+2, ... repeat m+1 .. n, all of which passed the escape test without raising: the
// point can never escape or raise, and the limit would end it with NotEscaped. Stopping there
// changes no result. States are saved after iterations 1, 2, 4, 8, ... (Brent), so a cycle is
// found within a few times the length of its lead-in plus its period.
struct TRepeatWatch {
    TFix150 savedX{}, savedY{};  // the state at the start, before iteration 1
    uint64_t nextSave = 1;

    // True when (zx, zy) after iteration n repeats the saved state.
    bool Repeats(const TFix150& zx, const TFix150& zy, int32_t n)
    {
        // The lowest limb almost always differs, so one compare settles most iterations.
        if (zx.L5 == savedX.L5 && zx == savedX && zy == savedY) [[unlikely]]
            return true;
        if (static_cast<uint64_t>(n) == nextSave) [[unlikely]] {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
        return false;
    }
};

// The step's products in the plain form (the AVX2 loop, IterateAvx2, is written apart).
struct PlainProducts {
    [[gnu::always_inline]] static unsigned Of(const TFix150& zx, const TFix150& zy,
                                              TStepProducts& p)
    {
        return StepProductsColumns(zx, zy, p);
    }
};

// The sums and differences of a step in one pass over the limbs each, for operands small
// enough that no tested step of FixDouble and FixSub can raise (fixed/README.md): then only
// the exact 182-bit results matter, and a carry or borrow of up to two can pass at once.
constexpr int32_t kSmall = 1 << 29;

inline int32_t CarryOut(int32_t s)
{
    return s >> 30;  // floor(s / 2^30): -2 .. 1 for the sums below
}

// zy := 2 * cross - cy and zx := sx - sy - cx. Needs |cross|, |cx|, |cy| and the squares
// sx, sy (never negative) below 2^29.
[[gnu::always_inline]] inline void SmallDifferences(const TStepProducts& p, const TFix150& cx,
                                                    const TFix150& cy, TFix150& zx, TFix150& zy)
{
    assert(InFastRange(p.cross.L0) && InFastRange(cx.L0) && InFastRange(cy.L0));
    assert(p.sx.L0 >= 0 && p.sx.L0 < kSmall && p.sy.L0 >= 0 && p.sy.L0 < kSmall);
    int32_t y = 2 * p.cross.L5 - cy.L5;
    int32_t x = p.sx.L5 - p.sy.L5 - cx.L5;
    zy.L5 = y & FixFractionMask;
    zx.L5 = x & FixFractionMask;
    y = 2 * p.cross.L4 - cy.L4 + CarryOut(y);
    x = p.sx.L4 - p.sy.L4 - cx.L4 + CarryOut(x);
    zy.L4 = y & FixFractionMask;
    zx.L4 = x & FixFractionMask;
    y = 2 * p.cross.L3 - cy.L3 + CarryOut(y);
    x = p.sx.L3 - p.sy.L3 - cx.L3 + CarryOut(x);
    zy.L3 = y & FixFractionMask;
    zx.L3 = x & FixFractionMask;
    y = 2 * p.cross.L2 - cy.L2 + CarryOut(y);
    x = p.sx.L2 - p.sy.L2 - cx.L2 + CarryOut(x);
    zy.L2 = y & FixFractionMask;
    zx.L2 = x & FixFractionMask;
    y = 2 * p.cross.L1 - cy.L1 + CarryOut(y);
    x = p.sx.L1 - p.sy.L1 - cx.L1 + CarryOut(x);
    zy.L1 = y & FixFractionMask;
    zx.L1 = x & FixFractionMask;
    zy.L0 = 2 * p.cross.L0 - cy.L0 + CarryOut(y);
    zx.L0 = p.sx.L0 - p.sy.L0 - cx.L0 + CarryOut(x);
}

// Whether sx + sy > 4, for squares below 2^29: the sign of 4 - sx - sy, which is then exact.
[[gnu::always_inline]] inline bool SmallSumAboveFour(const TFix150& sx, const TFix150& sy)
{
    assert(sx.L0 >= 0 && sx.L0 < kSmall && sy.L0 >= 0 && sy.L0 < kSmall);
    int32_t s = sx.L5 + sy.L5;
    int32_t rest = s & FixFractionMask;
    s = sx.L4 + sy.L4 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L3 + sy.L3 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L2 + sy.L2 + CarryOut(s);
    rest |= s & FixFractionMask;
    s = sx.L1 + sy.L1 + CarryOut(s);
    rest |= s & FixFractionMask;
    const int32_t whole = sx.L0 + sy.L0 + CarryOut(s);  // the integer part of sx + sy
    return whole > 4 || (whole == 4 && rest != 0);
}

// Iteration n forms zy and zx from the previous point as the row form does (cross product,
// doubling, differences), then the three products of the new point at once: its squares, which
// this iteration's escape test needs, and zy*zx, the cross product of iteration n+1. A failure
// of the squares raises in iteration n; a failure of the cross product is kept and raised at
// the start of iteration n+1, where FixMul(zy, zx) would have raised it, so an iteration that
// escapes or ends the loop never raises for it. Every result and error is the row form's.
template <class Products, TOrbitCheck Check>
[[gnu::always_inline]] inline int32_t IterateLoop(const TFix150& cx, const TFix150& cy, int32_t Lim,
                                                  int32_t* repeatFoundAt)
{
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = 0;
    if (Lim <= 0)
        return NotEscaped;
    TFix150 zx{}, zy{};
    TStepProducts p{};  // the products of z = 0
    bool crossRaised = false;
    const bool smallC = InFastRange(cx.L0) && InFastRange(cy.L0);
    [[maybe_unused]] TRepeatWatch watch;
    // n never passes Lim, so counting cannot overflow even for Lim = 2^31-1.
    for (int32_t n = 1;; ++n) {
        if (crossRaised) [[unlikely]]
            RaiseIntOverflow();
        const bool smallSquares = p.sx.L0 < kSmall && p.sy.L0 < kSmall;
        if (smallC && smallSquares && InFastRange(p.cross.L0)) [[likely]] {
            SmallDifferences(p, cx, cy, zx, zy);
        } else {
            zy = p.cross;
            FixDouble(zy);
            FixSub(zy, cy);
            zx = p.sx;
            FixSub(zx, p.sy);
            FixSub(zx, cx);
        }
        const unsigned raised = Products::Of(zx, zy, p);
        if ((raised & kSquareRaised) != 0) [[unlikely]]
            RaiseIntOverflow();
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        if (p.sx.L0 < kSmall && p.sy.L0 < kSmall) [[likely]] {
            if (SmallSumAboveFour(p.sx, p.sy))
                return n;
        } else {
            if (AboveFourChecked(p.sx, p.sy))
                return n;
        }
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            if (watch.Repeats(zx, zy, n)) {
                if (repeatFoundAt != nullptr)
                    *repeatFoundAt = n;
                return NotEscaped;
            }
        }
        if (n == Lim)
            return NotEscaped;
        crossRaised = (raised & kCrossRaised) != 0;
    }
}

template <TOrbitCheck Check>
int32_t IteratePlain(const TFix150& cx, const TFix150& cy, int32_t Lim, int32_t* repeatFoundAt)
{
    return IterateLoop<PlainProducts, Check>(cx, cy, Lim, repeatFoundAt);
}

// The AVX2 loop keeps zx, zy and the products in vector registers, L5 in lane 0 up to L0 in
// lane 5 (lanes 6 and 7 zero), and leaves them only on the rare paths that the tested limb
// operations take.
namespace vec {

#define FIX_AVX2 [[gnu::always_inline, gnu::target("avx2")]] inline

using fix150_detail::StepVectorsAvx2;
using fix150_detail::TStepVectors;
using fix150_detail::avx2::LanesOfBits;
using fix150_detail::avx2::LimbsFromL5;
using fix150_detail::avx2::SignBits;

FIX_AVX2 __m256i Field()
{
    return _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask, FixFractionMask,
                             FixFractionMask, -1, 0, 0);
}

// ~X as the 182-bit integer: every limb complemented within its field.
FIX_AVX2 __m256i Complemented(__m256i x) { return _mm256_xor_si256(x, Field()); }

FIX_AVX2 void StoreFromL5(__m256i x, TFix150& X)
{
    X.L5 = _mm256_extract_epi32(x, 0);
    X.L4 = _mm256_extract_epi32(x, 1);
    X.L3 = _mm256_extract_epi32(x, 2);
    X.L2 = _mm256_extract_epi32(x, 3);
    X.L1 = _mm256_extract_epi32(x, 4);
    X.L0 = _mm256_extract_epi32(x, 5);
}

// The limbs of a sum formed lane by lane: fraction lanes below 2^32 as unsigned words, lane 5
// the wrapped sum of the integer limbs, which must be the exact result's. Bounds:
// fixed/README.md.
FIX_AVX2 __m256i UpOneLimb(__m256i x)
{
    // Lane 7 is zero, so lane 0 receives zero and lane 5's high part is dropped.
    return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 7, 7));
}

// Carries of 0 or 1 out of u (fraction lanes at most 2^30 + 2), resolved at once by lookahead.
FIX_AVX2 __m256i LookaheadNormalized(__m256i u)
{
    const __m256i mask = _mm256_set1_epi32(FixFractionMask);
    const uint32_t generate = SignBits(_mm256_cmpgt_epi32(u, mask)) & 0x1F;
    const uint32_t either = generate | (SignBits(_mm256_cmpeq_epi32(u, mask)) & 0x1F);
    const uint32_t carryIn = (either + generate) ^ either ^ generate;  // bit k: into lane k
    return _mm256_and_si256(_mm256_sub_epi32(u, LanesOfBits(carryIn)), Field());
}

FIX_AVX2 __m256i Normalized(__m256i v)
{
    // The parts above bit 30 (0..3) move up one lane; what is left is at most 2^30 + 2.
    const __m256i u =
        _mm256_add_epi32(_mm256_and_si256(v, Field()), UpOneLimb(_mm256_srli_epi32(v, 30)));
    // A second such step is exact unless a carry met a lane of 2^30 - 1 (rarely): then a lane
    // reaches 2^30 and the lookahead decides. The next step need not wait for the test.
    const __m256i r =
        _mm256_add_epi32(_mm256_and_si256(u, Field()), UpOneLimb(_mm256_srli_epi32(u, 30)));
    const __m256i fractionCarry =
        _mm256_setr_epi32(1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30, 0, 0, 0);
    if (!_mm256_testz_si256(r, fractionCarry)) [[unlikely]]
        return LookaheadNormalized(u);
    return r;
}

// Whether lane 5 (L0) of every operand lies in the fast range; squares may be passed as they
// are, being never negative.
FIX_AVX2 __m256i Folded(__m256i x) { return _mm256_xor_si256(x, _mm256_srai_epi32(x, 31)); }

FIX_AVX2 bool IntegerBelowSmall(__m256i foldedOr)
{
    return (SignBits(_mm256_cmpgt_epi32(_mm256_set1_epi32(kSmall), foldedOr)) & 0x20) != 0;
}

// zy := 2 * cross - cy = 2 * cross + ~cy + 1, and zx := sx - sy - cx = sx + ~sy + ~cx + 2, in
// one pass each; a negative cross product -M is ~M + 1. Needs what SmallDifferences needs.
FIX_AVX2 void SmallDifferences(const TStepVectors& p, __m256i notCx, __m256i notCy, __m256i& zx,
                               __m256i& zy)
{
    const __m256i lane0 = _mm256_setr_epi32(1, 0, 0, 0, 0, 0, 0, 0);
    const __m256i cross =
        _mm256_xor_si256(p.crossMagnitude, _mm256_and_si256(p.crossNegative, Field()));
    const __m256i crossOnes =
        _mm256_add_epi32(lane0, _mm256_and_si256(p.crossNegative, _mm256_add_epi32(lane0, lane0)));
    zy = Normalized(
        _mm256_add_epi32(_mm256_add_epi32(cross, cross), _mm256_add_epi32(notCy, crossOnes)));
    zx = Normalized(_mm256_add_epi32(_mm256_add_epi32(p.sx, Complemented(p.sy)),
                                     _mm256_add_epi32(notCx, _mm256_add_epi32(lane0, lane0))));
}

// sx + sy > 4 exactly when sx + sy + ~4 = sx + sy - 4 - 2^-150 is not negative.
FIX_AVX2 bool SmallSumAboveFour(__m256i sx, __m256i sy)
{
    const __m256i notFour = _mm256_setr_epi32(FixFractionMask, FixFractionMask, FixFractionMask,
                                              FixFractionMask, FixFractionMask, -5, 0, 0);
    const __m256i t = Normalized(_mm256_add_epi32(_mm256_add_epi32(sx, sy), notFour));
    return (SignBits(t) & 0x20) == 0;
}

// The products as the tested limb operations take them. The cross product only when it did
// not fail; a magnitude never raises in its negation.
FIX_AVX2 TStepProducts ScalarSquares(const TStepVectors& p)
{
    TStepProducts s{};
    StoreFromL5(p.sx, s.sx);
    StoreFromL5(p.sy, s.sy);
    return s;
}

FIX_AVX2 TStepProducts ScalarProducts(const TStepVectors& p)
{
    TStepProducts s = ScalarSquares(p);
    StoreFromL5(p.crossMagnitude, s.cross);
    if ((SignBits(p.crossNegative) & 1) != 0)
        FixNeg(s.cross);
    return s;
}

// As TRepeatWatch, on the limbs in vectors.
struct TRepeatWatch {
    __m256i savedX, savedY;  // the state at the start, before iteration 1
    uint64_t nextSave;

    FIX_AVX2 bool Repeats(__m256i zx, __m256i zy, int32_t n)
    {
        const __m256i same =
            _mm256_and_si256(_mm256_cmpeq_epi32(zx, savedX), _mm256_cmpeq_epi32(zy, savedY));
        if (SignBits(same) == 0xFF) [[unlikely]]
            return true;
        if (static_cast<uint64_t>(n) == nextSave) [[unlikely]] {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
        return false;
    }
};

#undef FIX_AVX2

}  // namespace vec

// IterateLoop with the values in vector registers: the same steps, paths and errors.
template <TOrbitCheck Check>
[[gnu::target("avx2"), gnu::flatten]] int32_t IterateAvx2(const TFix150& cx, const TFix150& cy,
                                                          int32_t Lim, int32_t* repeatFoundAt)
{
    using namespace vec;
    if (repeatFoundAt != nullptr)
        *repeatFoundAt = 0;
    if (Lim <= 0)
        return NotEscaped;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i notCx = Complemented(LimbsFromL5(cx));
    const __m256i notCy = Complemented(LimbsFromL5(cy));
    __m256i zx = zero, zy = zero;
    TStepVectors p{zero, zero, zero, zero};  // the products of z = 0
    bool crossRaised = false;
    const bool smallC = InFastRange(cx.L0) && InFastRange(cy.L0);
    [[maybe_unused]] vec::TRepeatWatch watch{zero, zero, 1};
    for (int32_t n = 1;; ++n) {
        if (crossRaised) [[unlikely]]
            RaiseIntOverflow();
        const bool smallSquares = IntegerBelowSmall(_mm256_or_si256(p.sx, p.sy));
        if (smallC && smallSquares && IntegerBelowSmall(Folded(p.crossMagnitude))) [[likely]] {
            SmallDifferences(p, notCx, notCy, zx, zy);
        } else {
            const TStepProducts s = ScalarProducts(p);
            TFix150 y = s.cross;
            FixDouble(y);
            FixSub(y, cy);
            TFix150 x = s.sx;
            FixSub(x, s.sy);
            FixSub(x, cx);
            zx = LimbsFromL5(x);
            zy = LimbsFromL5(y);
        }
        unsigned raised;
        if (IntegerBelowSmall(_mm256_or_si256(Folded(zx), Folded(zy)))) [[likely]] {
            raised = StepVectorsAvx2(zx, zy, p);
        } else {
            TFix150 x, y;
            StoreFromL5(zx, x);
            StoreFromL5(zy, y);
            TStepProducts s{};
            raised = StepProductsColumns(x, y, s);
            p = {LimbsFromL5(s.sx), LimbsFromL5(s.sy), LimbsFromL5(s.cross), zero};
        }
        if ((raised & kSquareRaised) != 0) [[unlikely]]
            RaiseIntOverflow();
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        if (IntegerBelowSmall(_mm256_or_si256(p.sx, p.sy))) [[likely]] {
            if (vec::SmallSumAboveFour(p.sx, p.sy))
                return n;
        } else {
            const TStepProducts s = ScalarSquares(p);
            if (AboveFourChecked(s.sx, s.sy))
                return n;
        }
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            if (watch.Repeats(zx, zy, n)) {
                if (repeatFoundAt != nullptr)
                    *repeatFoundAt = n;
                return NotEscaped;
            }
        }
        if (n == Lim)
            return NotEscaped;
        crossRaised = (raised & kCrossRaised) != 0;
    }
}

}  // namespace

int32_t FixIterateFromIn(TMulForm form, const TFix150& cx, const TFix150& cy, int32_t Lim,
                         TOrbitCheck check, int32_t* repeatFoundAt)
{
    assert(form == TMulForm::Plain || ProcessorHasAvx2());
    // One choice per call, so the loop itself never asks which form it runs.
    if (form == TMulForm::Avx2) {
        if (check == TOrbitCheck::Plain)
            return IterateAvx2<TOrbitCheck::Plain>(cx, cy, Lim, repeatFoundAt);
        return IterateAvx2<TOrbitCheck::StopOnRepeat>(cx, cy, Lim, repeatFoundAt);
    }
    if (check == TOrbitCheck::Plain)
        return IteratePlain<TOrbitCheck::Plain>(cx, cy, Lim, repeatFoundAt);
    return IteratePlain<TOrbitCheck::StopOnRepeat>(cx, cy, Lim, repeatFoundAt);
}

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim, TOrbitCheck check,
                       int32_t* repeatFoundAt)
{
    return FixIterateFromIn(FixMulForm(), cx, cy, Lim, check, repeatFoundAt);
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
