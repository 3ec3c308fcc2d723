/*
 * Steps one orbit in fixed point until |z|^2 passes 4, the limit is reached or an operation raises
 * EIntOverflow; sx_ and sy_ carry the squares from each step into the next.
 */
#include "tests/reference/fix_iteration_reference.h"

#include "platform/runtime/escape_count.h"
#include "tests/reference/fix_mul_reference.h"
#include "tests/reference/raised_error.h"

namespace fixtest {

bool TRowByRowOrbit::Step()
{
    // zy_ goes first because it needs the old zx_, which is overwritten below.
    ReferenceFixMul(zy_, zx_);
    FixDouble(zy_);
    FixSub(zy_, cy_);
    zx_ = sx_;
    FixSub(zx_, sy_);
    FixSub(zx_, cx_);
    sx_ = zx_;
    ReferenceFixMul(sx_, zx_);
    sy_ = zy_;
    ReferenceFixMul(sy_, zy_);
    // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
    TFix150 t{4, 0, 0, 0, 0, 0};
    FixSub(t, sx_);
    FixSub(t, sy_);
    return t.L0 < 0;
}

int32_t RowByRowIterate(const TFix150& cx, const TFix150& cy, int32_t Lim)
{
    int32_t count = NotEscaped;
    const bool raised = reference::Raises<EIntOverflow>([&] {
        TRowByRowOrbit orbit(cx, cy);
        for (int32_t n = 1; n <= Lim; ++n) {
            if (orbit.Step()) {
                count = n;
                return;
            }
        }
    });
    return raised ? kRaised : count;
}

}  // namespace fixtest
