#include "tests/reference/fix_step_products.h"

#include "fixed/fix_mul_words.h"

using namespace fix150_detail;

namespace {

// An operand whose integer limb lies within -2^14 .. 2^14-1: none of its products can reach
// 2^31 and raise, so the small loop's products serve.
bool IsSmallOperand(int32_t l0) { return l0 >= -(1 << 14) && l0 < (1 << 14); }

}  // namespace

unsigned FixStepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p)
{
    if (IsSmallOperand(zx.L0) && IsSmallOperand(zy.L0)) {
        TStepWords s;
        SmallStepProducts(WordsOf(zx), WordsOf(zy), s);
        p = {Fix150Of(s.sx), Fix150Of(s.sy), Fix150Of(s.cross)};
        return 0;
    }
    p.sx = zx;
    p.sy = zy;
    p.cross = zy;
    const bool sxFits = SquareByWords(p.sx);
    const bool syFits = SquareByWords(p.sy);
    const bool crossFits = MulByWords(p.cross, zx);
    return (sxFits && syFits ? 0u : kFixSquareRaised) | (crossFits ? 0u : kFixCrossRaised);
}
