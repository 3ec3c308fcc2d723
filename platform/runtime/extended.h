// Extended: the 80-bit x87 floating-point type (64-bit significand) and the runtime helpers
// the program uses on it. Every helper raises the platform error a failing x87 operation
// would raise; plain C++ arithmetic would give a silent infinity or NaN instead.
#pragma once

#include <cstdint>
#include <limits>

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must have a 15-bit exponent");

// Truncation toward zero. EInvalidOp for NaN, infinities and values outside the 64-bit range.
int64_t TruncToInt64(Extended v);

// Truncation toward zero to 32 bits: EInvalidOp where TruncToInt64 fails,
// ERangeError where the 64-bit result does not fit 32 bits.
int32_t TruncToInt32(Extended v);

// Integral part (toward zero) and fractional part v - Int(v), both exact.
Extended Int(Extended v);
Extended Frac(Extended v);

// Int(v) + 1 when Frac(v) > 0, as a 32-bit integer (errors as TruncToInt32).
int32_t CeilToInt32(Extended v);

// Logarithms: EInvalidOp for a negative argument or NaN, EZeroDivide for 0.
Extended Ln(Extended v);
Extended Log10(Extended v);

// Round to nearest, ties to even, as a 64-bit integer (EInvalidOp when it does not fit).
int64_t RoundToInt64(Extended v);

// v * 2^e, exact unless the result leaves the Extended range.
Extended Scale2(Extended v, int e);

// a / b: EZeroDivide for x/0 with x != 0, EInvalidOp for 0/0, EOverflow beyond the range.
Extended Divide(Extended a, Extended b);

// Sums, differences and products of finite operands: EOverflow beyond the Extended range.
[[noreturn]] void RaiseOverflow();
inline Extended CheckFinite(Extended r)
{
    if (r - r != 0) [[unlikely]]  // true exactly for infinities (and NaN)
        RaiseOverflow();
    return r;
}
inline Extended Add(Extended a, Extended b) { return CheckFinite(a + b); }
inline Extended Sub(Extended a, Extended b) { return CheckFinite(a - b); }
inline Extended Mul(Extended a, Extended b) { return CheckFinite(a * b); }
