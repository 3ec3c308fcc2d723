// Helpers shared by the fuzz targets: Extended values from raw bytes, their exact values,
// and the one way a target reports a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <gmpxx.h>

#include "platform/runtime/extended.h"

namespace fuzzsupport {

constexpr size_t kExtendedBytes = 10;

// An Extended from ten bytes: the 64-bit significand (little-endian), then the sign-and-exponent
// word. Encodings that the x87 rejects as operands are mapped to the value they resemble, so
// every pattern reaches the program as a real operand: an unnormal, pseudo-infinity or
// pseudo-NaN gets its integer bit set; a pseudo-denormal becomes the normal of equal value.
Extended ExtendedFromBytes(const uint8_t* bytes);

// |v| = Significand * 2^Exponent for a finite v; zero has Significand 0.
struct ExactMagnitude {
    bool negative;
    uint64_t significand;
    int exponent;
};
ExactMagnitude MagnitudeOf(Extended v);

// The exact rational value of a finite v.
mpq_class ExactValue(Extended v);

// floor(|v| * 2^shift) for a finite v, exactly.
mpz_class ScaledMagnitude(Extended v, int shift);

// "BFFE 8000000000000000 (-0.5)".
std::string Show(Extended v);

// The text in double quotes, with bytes outside printable ASCII as \xHH escapes.
std::string Quote(const std::string& text);

// A message of the program (UTF-8) in double quotes, as it is.
std::string QuoteMessage(const std::string& message);

// Prints the finding with what was fed in and aborts: the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

// Bitwise equality, so that +0 and -0 differ and a NaN equals itself.
bool SameBits(Extended a, Extended b);

}  // namespace fuzzsupport
