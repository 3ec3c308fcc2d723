// The forms of FixMul and the run-time choice between them. Every form gives the same limbs
// and raises EIntOverflow for the same operands. The program uses the best form the processor
// runs (AVX-512, then AVX2), or the plain C++ form when the environment sets
// ZEPHRANE_NO_AVX2=1. The choice is made once, on first use, and never changes; everything
// else here is a pure function of its operands.
#pragma once

#include "fixed/fix150.h"

// Avx512 is the Avx2 code built for AVX-512 F, VL, BW, DQ and VNNI (fixed/README.md).
enum class TMulForm { Plain, Avx2, Avx512 };

// Whether this processor runs the form (Plain always).
bool ProcessorRuns(TMulForm form);
// The best form this processor runs.
TMulForm ProcessorMulForm();
// The rule of the choice: the processor's best form, unless noAvx2 (the value of
// ZEPHRANE_NO_AVX2, null when unset) is set to anything but "" or "0": then Plain.
TMulForm ChooseMulForm(TMulForm processorBest, const char* noAvx2);
// The form this program uses, chosen once.
TMulForm FixMulForm();

// FixMul and its square (FixMul(A, A)) in a given form, one the processor runs.
void FixMulIn(TMulForm form, TFix150& A, TFix150 B);
void FixSquareIn(TMulForm form, TFix150& A);

// The three products of an iteration step, from one split of each operand's digits:
// sx = zx^2, sy = zy^2 and cross = zy * zx, each as FixMul forms it. Instead of raising,
// it returns which of them FixMul would have failed on (the failed results are unspecified).
struct TFixStepProducts {
    TFix150 sx, sy, cross;
    bool squareRaised, crossRaised;
};
TFixStepProducts FixStepProductsIn(TMulForm form, const TFix150& zx, const TFix150& zy);
