// The 64-bit iteration written plainly, every iteration to the limit with no repeat watch: the
// model the program's sliced, watched loop is held to, and the baseline of its benchmark.
#pragma once

#include <cstdint>

#include "platform/runtime/errors.h"
#include "platform/runtime/escape_count.h"
#include "platform/runtime/extended.h"

inline int32_t ExtendedIteratePlain(Extended X, Extended Y, int32_t Lim)
{
    Extended a = 0, b = 0, aa = 0, bb = 0;
    for (int32_t n = 1; n <= Lim; ++n) {
        b = (a * 2) * b - Y;
        a = (aa - bb) - X;
        aa = a * a;
        bb = b * b;
        if (aa + bb > 4) {
            if (aa + bb - (aa + bb) != 0)  // an infinite square passes the test too
                throw EOverflow();
            return n;
        }
    }
    return NotEscaped;
}
