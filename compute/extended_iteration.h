// The 64-bit escape-time iteration of z <- z^2 - c, z = a + ib from 0, c = X + iY, every
// operation rounded to Extended in the order written.
#pragma once

#include <cstdint>

#include "platform/runtime/escape_count.h"
#include "platform/runtime/extended.h"

// The iteration's last step decides the escape: |z|^2 > 4 strictly, counted from 1.
// EOverflow when a square leaves the Extended range. EarlyExit stops an orbit that has come
// back to an earlier state (it would repeat for ever); it never changes the result.
template <bool EarlyExit = true> int32_t ExtendedIterate(Extended X, Extended Y, int32_t Lim);

extern template int32_t ExtendedIterate<true>(Extended, Extended, int32_t);
extern template int32_t ExtendedIterate<false>(Extended, Extended, int32_t);
