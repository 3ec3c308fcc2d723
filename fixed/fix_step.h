// What the plain and the vector iteration loops share. Internal to fixed/.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"

namespace fix150_detail {

// The sums and differences of a step are formed in one pass over the limbs each when every
// operand's integer limb lies below kSmall in magnitude: then no tested step of FixDouble and
// FixSub can raise (fixed/README.md), only the exact 182-bit results matter, and a carry or
// borrow of up to two can pass at once.
constexpr int32_t kSmall = 1 << 29;

// The escape test through the checked limb operations, for squares outside the fast range:
// 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
inline bool AboveFourChecked(const TFix150& sx, const TFix150& sy)
{
    TFix150 t{4, 0, 0, 0, 0, 0};
    FixSub(t, sx);
    FixSub(t, sy);
    return t.L0 < 0;
}

}  // namespace fix150_detail
