// The entry points of the two vector forms, each built for its own instruction sets and
// called only where the processor has them (fixed/fix_mul.h chooses). Internal to fixed/.
//   avx2    AVX2 on 16 vector registers;
//   avx512  the same code with AVX-512 (VL, BW, DQ) encodings, 32 registers and vpdpwssd.
// Both give the limbs, counts and errors of the plain column form.
#pragma once

#include <cstdint>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_mul_columns.h"

namespace fix150_detail {

namespace avx2 {
// A := A * B and A := A * A; false (A unchanged) where FixMul raises.
bool Mul(TFix150& A, TFix150 B);
bool Square(TFix150& A);
// The three products of a step, reporting as StepProductsColumns does.
unsigned StepProducts(const TFix150& zx, const TFix150& zy, TStepProducts& p);
// FixIterateFromIn in this form.
int32_t Iterate(TOrbitCheck check, const TFix150& cx, const TFix150& cy, int32_t Lim,
                int32_t* repeatFoundAt);
}  // namespace avx2

namespace avx512 {
// A := A * B and A := A * A; false (A unchanged) where FixMul raises.
bool Mul(TFix150& A, TFix150 B);
bool Square(TFix150& A);
// The three products of a step, reporting as StepProductsColumns does.
unsigned StepProducts(const TFix150& zx, const TFix150& zy, TStepProducts& p);
// FixIterateFromIn in this form.
int32_t Iterate(TOrbitCheck check, const TFix150& cx, const TFix150& cy, int32_t Lim,
                int32_t* repeatFoundAt);
}  // namespace avx512

}  // namespace fix150_detail
