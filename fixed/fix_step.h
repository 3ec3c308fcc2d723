// What the plain and the vector iteration loops share. Internal to fixed/.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_mul.h"
#include "platform/runtime/checked.h"

namespace fix150_detail {

// The sums and differences of a step are formed in one pass over the limbs each when every
// operand's integer limb lies below kSmall in magnitude: then no tested step of FixDouble and
// FixSub can raise (fixed/README.md), only the exact 182-bit results matter, and a carry or
// borrow of up to two can pass at once.
constexpr int32_t kSmall = 1 << 29;

// The loop's tested paths, for operands outside the fast range, on the checked limb
// operations; each reports EIntOverflow in its result instead of raising it.

// zy := 2 * cross - cy and zx := sx - sy - cx by FixDouble and FixSub; false when they raise.
inline bool DifferencesChecked(const TFixStepProducts& p, const TFix150& cx, const TFix150& cy,
                               TFix150& zx, TFix150& zy)
{
    try {
        TFix150 y = p.cross;
        FixDouble(y);
        FixSub(y, cy);
        TFix150 x = p.sx;
        FixSub(x, p.sy);
        FixSub(x, cx);
        zx = x;
        zy = y;
        return true;
    } catch (const EIntOverflow&) {
        return false;
    }
}

// The escape test: 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape. 1 when the point
// escapes, 0 when not, -1 when the test raises.
inline int AboveFourChecked(const TFix150& sx, const TFix150& sy)
{
    try {
        TFix150 t{4, 0, 0, 0, 0, 0};
        FixSub(t, sx);
        FixSub(t, sy);
        return t.L0 < 0 ? 1 : 0;
    } catch (const EIntOverflow&) {
        return -1;
    }
}

}  // namespace fix150_detail
