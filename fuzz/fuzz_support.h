// Helpers shared by the fuzz targets: Extended values from raw bytes, quoting of what was fed
// in, and the one way a target reports a finding. The exact models are in tests/reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/extended.h"

namespace fuzzsupport {

constexpr size_t kExtendedBytes = 10;

// An Extended from ten bytes: the 64-bit significand (little-endian), then the sign-and-exponent
// word. Encodings that the x87 rejects as operands are mapped to the value they resemble, so
// every pattern reaches the program as a real operand: an unnormal, pseudo-infinity or
// pseudo-NaN gets its integer bit set; a pseudo-denormal becomes the normal of equal value.
Extended ExtendedFromBytes(const uint8_t* bytes);

// "BFFE 8000000000000000 (-0.5)".
std::string Show(Extended v);

// The text in double quotes, with bytes outside printable ASCII as \xHH escapes.
std::string Quote(const std::string& text);

// A message of the program (UTF-8) in double quotes, as it is.
std::string QuoteMessage(const std::string& message);

// Prints the finding with what was fed in and aborts: the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzzsupport
