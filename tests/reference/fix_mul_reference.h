// ReferenceFixMul: the schoolbook FixMul written row by row, as it stood before the column
// form, kept as a twin for the differential test. Every digit product and every addition of
// the rows is checked on its own, so its results and its errors are the ones to match.
#pragma once

#include "fixed/fix150.h"

namespace fixtest {

// A := A * B; EIntOverflow exactly where the row form raises it.
void ReferenceFixMul(TFix150& A, TFix150 B);

}  // namespace fixtest
