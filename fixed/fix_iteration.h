// The 150-bit escape-time iteration of z <- z^2 - c, c = (XHi + XLo) + i(YHi + YLo),
// each part converted to TFix150 on its own and the parts summed exactly.
#pragma once

#include <cstdint>

#include "platform/runtime/escape_count.h"
#include "fixed/fix150.h"
#include "platform/runtime/extended.h"

// Escape count 1 .. Lim, or NotEscaped. EInvalidOp from a conversion, EIntOverflow from the
// sum of the parts or from the arithmetic; Lim <= 0 gives NotEscaped after the conversions.
int32_t FixIterate(Extended XHi, Extended XLo, Extended YHi, Extended YLo, int32_t Lim);

// One coordinate of the point: result := FixFromExtended(Hi) + FixFromExtended(Lo), converted
// in that order, each part truncated on its own, the sum exact (EIntOverflow by FixAdd).
void FixPoint(Extended Hi, Extended Lo, TFix150& result);

// The iteration proper, from a converted point c = cx + i*cy, with the same results and
// errors as FixIterate (TFixSlicedOrbit run in one slice).
int32_t FixIterateFrom(const TFix150& cx, const TFix150& cy, int32_t Lim);
