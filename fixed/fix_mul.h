// The products of the 150-bit arithmetic beyond FixMul: the square and the three products of
// an iteration step, each exactly as FixMul forms it (one kernel on 64-bit words, see
// fixed/README.md, "The word product"). Pure functions of their operands.
#pragma once

#include "fixed/fix150.h"

// A := A * A, as FixMul(A, A) forms it, with the same EIntOverflow.
void FixSquare(TFix150& A);

// The three products of an iteration step, from one split of each operand:
// sx = zx^2, sy = zy^2 and cross = zy * zx, each as FixMul forms it.
struct TFixStepProducts {
    TFix150 sx, sy, cross;
};
// Which of them FixMul would have raised EIntOverflow for (the failed results are unspecified).
enum : unsigned { kFixSquareRaised = 1, kFixCrossRaised = 2 };
unsigned FixStepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p);
