// The kernels of the 150-bit arithmetic and the run-time choice between them. Every kernel
// gives the same limbs, counts and errors. The program uses the plain C++ kernel, the fastest
// (fixed/README.md), or the one ZEPHRANE_FIX_KERNEL names; ZEPHRANE_NO_AVX2=1 keeps it to the
// plain kernel. The choice is made once, on first use, and never changes;
// everything else here is a pure function of its operands.
#pragma once

#include <string>

#include "fixed/fix150.h"

// Avx512 is the Avx2 code built for AVX-512 F, VL, BW, DQ and VNNI (fixed/README.md). Each
// kernel runs on every processor that runs the one after it.
enum class TFixKernel { Plain, Avx2, Avx512 };

// Whether this processor runs the kernel (Plain always).
bool ProcessorRuns(TFixKernel kernel);
// The widest vector kernel this processor runs, or Plain.
TFixKernel WidestKernel();
// The kernel used when none is named: the fastest measured (fixed/README.md).
constexpr TFixKernel kDefaultFixKernel = TFixKernel::Plain;
// "plain", "avx2" or "avx512", as ZEPHRANE_FIX_KERNEL names it.
const char* FixKernelName(TFixKernel kernel);

// The rule of the choice, from the processor's widest kernel and the values of
// ZEPHRANE_FIX_KERNEL and ZEPHRANE_NO_AVX2 (null when unset). ZEPHRANE_NO_AVX2 set to anything
// but "" or "0" gives Plain. Otherwise the kernel ZEPHRANE_FIX_KERNEL names, when the processor
// runs it; unset or empty, the default; a kernel the processor lacks, or an unknown name, gives
// the default and a line in warning (left empty otherwise).
struct TFixKernelChoice {
    TFixKernel kernel;
    std::string warning;
};
TFixKernelChoice ChooseFixKernel(TFixKernel widest, const char* requested,
                                 const char* noAvx2);
// The kernel this program uses, chosen once (the warning, if any, goes to stderr then).
TFixKernel FixKernel();

// FixMul and its square (FixMul(A, A)) in a given kernel, one the processor runs.
void FixMulIn(TFixKernel kernel, TFix150& A, TFix150 B);
void FixSquareIn(TFixKernel kernel, TFix150& A);

// The three products of an iteration step, from one split of each operand's digits:
// sx = zx^2, sy = zy^2 and cross = zy * zx, each as FixMul forms it.
struct TFixStepProducts {
    TFix150 sx, sy, cross;
};
// Which of them FixMul would have raised EIntOverflow for (the failed results are unspecified).
enum : unsigned { kFixSquareRaised = 1, kFixCrossRaised = 2 };
unsigned FixStepProductsIn(TFixKernel kernel, const TFix150& zx, const TFix150& zy,
                           TFixStepProducts& p);
