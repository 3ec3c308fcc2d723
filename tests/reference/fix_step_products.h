// The three products of an iteration step as the kernel forms them, on their own: the twin
// tests compare each with the row-by-row product and the benchmarks time them. The program
// forms them only inside its loops (fixed/fix_orbit.h).
#pragma once

#include "fixed/fix150.h"

// sx = zx^2, sy = zy^2 and cross = zy * zx, each as FixMul forms it.
struct TFixStepProducts {
    TFix150 sx, sy, cross;
};
// Which of them FixMul would have raised EIntOverflow for (the failed results are unspecified).
enum : unsigned { kFixSquareRaised = 1, kFixCrossRaised = 2 };
unsigned FixStepProducts(const TFix150& zx, const TFix150& zy, TFixStepProducts& p);
