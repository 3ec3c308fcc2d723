// The escape-time loop as first written: three FixMul calls per iteration, each the row-by-row
// product of ReferenceFixMul, and the tested limb operations in their original order. The
// iteration tests and the fuzz target compare the program's loops with it.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"

namespace fixtest {

// RowByRowIterate's result for a point whose iteration raises EIntOverflow.
constexpr int32_t kRaised = -1;

// One orbit of z <- z^2 - c from z = 0, an iteration at a time.
class TRowByRowOrbit {
public:
    TRowByRowOrbit(const TFix150& cx, const TFix150& cy) : cx_(cx), cy_(cy) {}

    // Runs the next iteration; true when the point escapes in it. EIntOverflow as it raises.
    bool Step();

    const TFix150& zx() const { return zx_; }
    const TFix150& zy() const { return zy_; }

private:
    TFix150 cx_, cy_;
    TFix150 zx_{}, zy_{}, sx_{}, sy_{};
};

// The escape count 1 .. Lim, NotEscaped, or kRaised where the loop raises EIntOverflow.
int32_t RowByRowIterate(const TFix150& cx, const TFix150& cy, int32_t Lim);

}  // namespace fixtest
