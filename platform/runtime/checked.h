// Checked signed 32-bit arithmetic. Each step is an explicit test: the program never relies
// on wrapping or trapping of plain signed arithmetic.
#pragma once

#include <cstdint>

#include "platform/runtime/errors.h"

inline int32_t CheckedAdd(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        RaiseIntOverflow();
    return r;
}

inline int32_t CheckedSub(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
        RaiseIntOverflow();
    return r;
}

inline int32_t CheckedNeg(int32_t a) { return CheckedSub(0, a); }

inline int32_t CheckedMul(int32_t a, int32_t b)
{
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        RaiseIntOverflow();
    return r;
}

// Raises ERangeError unless low <= index <= high; returns the index for use in place.
inline int32_t CheckIndex(int32_t index, int32_t low, int32_t high)
{
    if (index < low || index > high) [[unlikely]]
        RaiseRangeError();
    return index;
}
