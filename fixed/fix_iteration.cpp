/*
 * Converts split Extended coordinates to 150-bit points and counts iterations until |z|^2 exceeds
 * 4. FixIterate feeds both converted coordinates to FixIterateFrom, which runs a sliced orbit to
 * Lim; TestedIterate steps the recurrence directly on the limb operations.
 */
#include "fixed/fix_iteration.h"

#include "fixed/fix_orbit.h"
#include "fixed/fix_sliced_orbit.h"
#include "platform/runtime/checked.h"
#include "platform/runtime/errors.h"

void FixPoint(Extended Hi, Extended Lo, TFix150& result)
{
    FixFromExtended(Hi, result);
    TFix150 low;
    FixFromExtended(Lo, low);
    FixAdd(result, low);
}

namespace fix150_detail {

int32_t TestedIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    TFix150 zx{}, zy{}, sx{}, sy{};
    for (int32_t n = 1; n <= Lim; ++n) {
        // zy goes first because it needs the previous zx, overwritten below; sx and sy still hold
        // the previous squares.
        FixMul(zy, zx);
        FixDouble(zy);
        FixSub(zy, cy);
        zx = sx;
        FixSub(zx, sy);
        FixSub(zx, cx);
        sx = zx;
        FixSquare(sx);
        sy = zy;
        FixSquare(sy);
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        // L0 carries the sign: a sum of 4 + 2^-150 leaves L0 = -1 with every fraction bit set.
        if (t.L0 < 0)
            return n;
    }
    return NotEscaped;
}

}  // namespace fix150_detail

int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    TFixSlicedOrbit orbit(cx, cy, Lim);
    orbit.RunTo(Lim);
    return orbit.Count();
}

int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim)
{
    // Both conversions of x, and their sum, come before those of y.
    TFix150 cx, cy;
    FixPoint(XHi, XLo, cx);
    FixPoint(YHi, YLo, cy);
    return FixIterateFrom(cx, cy, Lim);
}
