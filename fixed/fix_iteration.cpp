#include "fixed/fix_iteration.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    if (Lim <= 0)
        return NotEscaped;
    TFix150 zx{}, zy{}, sx{}, sy{};
    // n never passes Lim, so counting cannot overflow even for Lim = 2^31-1.
    for (int32_t n = 1;; ++n) {
        // zy from the previous zx and zy, zx from the squares kept from the previous round.
        FixMul(zy, zx);
        FixDouble(zy);
        FixSub(zy, cy);
        zx = sx;
        FixSub(zx, sy);
        FixSub(zx, cx);
        sx = zx;
        FixMul(sx, zx);
        sy = zy;
        FixMul(sy, zy);
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        if (t.L0 < 0)
            return n;
        if (n == Lim)
            return NotEscaped;
    }
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
