// The forms of FixMul and the run-time choice between them. Both forms give the same limbs
// and raise EIntOverflow for the same operands; the AVX2 one is used when the processor has
// AVX2 and the environment does not set ZEPHRANE_NO_AVX2=1. The choice is made once, on first
// use, and never changes; everything else here is a pure function of its operands.
#pragma once

#include "fixed/fix150.h"

enum class TMulForm { Plain, Avx2 };

// The rule of the choice: Avx2 when the processor has it, unless noAvx2 (the value of
// ZEPHRANE_NO_AVX2, null when unset) is set to anything but "" or "0".
TMulForm ChooseMulForm(bool processorHasAvx2, const char* noAvx2);
// Whether this processor runs AVX2 code.
bool ProcessorHasAvx2();
// The form this program uses, chosen once.
TMulForm FixMulForm();

// FixMul and its square (FixMul(A, A)) in a given form; the AVX2 form needs the processor
// to have it.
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
