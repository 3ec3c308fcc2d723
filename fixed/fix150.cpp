#include "fixed/fix150.h"

#include "platform/runtime/errors.h"

namespace {

constexpr Extended kTwoTo30 = 1073741824.0L;
constexpr Extended kTwoTo31 = 2147483648.0L;

}  // namespace

void FixFromExtended(Extended x, TFix150& result)
{
    // -0 counts as not negative. NaN fails the range test below whatever its sign.
    Extended a = x >= 0 ? x : -x;
    if (!(a < kTwoTo31))
        throw EInvalidOp();
    // For 0 <= a < 2^31 each subtraction of the integral part and each scaling by 2^30 is
    // exact in Extended, so each limb is the next 30 bits of |x| and the rest is dropped.
    result.L0 = static_cast<int32_t>(a);
    a = (a - result.L0) * kTwoTo30;
    result.L1 = static_cast<int32_t>(a);
    a = (a - result.L1) * kTwoTo30;
    result.L2 = static_cast<int32_t>(a);
    a = (a - result.L2) * kTwoTo30;
    result.L3 = static_cast<int32_t>(a);
    a = (a - result.L3) * kTwoTo30;
    result.L4 = static_cast<int32_t>(a);
    a = (a - result.L4) * kTwoTo30;
    result.L5 = static_cast<int32_t>(a);
    if (x < 0)
        FixNeg(result);
}
