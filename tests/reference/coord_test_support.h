// Exact references for Extended values and the coordinate conversions, shared by the tests and
// the fuzz targets: Extended values as their bit fields and exact values, and big-integer
// models of both conversion directions.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include <gmpxx.h>

#include "platform/runtime/extended.h"

namespace coordtest {

// The 80-bit layout of an Extended: the sign-and-exponent word and the 64-bit significand.
struct ExtendedBits {
    uint16_t signExponent;
    uint64_t significand;

    bool operator==(const ExtendedBits&) const = default;
};

ExtendedBits BitsOf(Extended v);
Extended FromBits(ExtendedBits bits);

// "BFFE 8000000000000000 (-0.5)": the fields in hex, then the value.
void PrintTo(const ExtendedBits& bits, std::ostream* os);
std::string Describe(Extended v);

// Bitwise equality, so that +0 and -0 differ and a NaN equals itself.
bool SameBits(Extended a, Extended b);

// |v| = significand * 2^exponent for a finite v; zero has significand 0.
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

// The message the integer conversion gives for `text`.
std::string NotIntegerMessage(const std::string& text);

// v * 2^135 cut toward zero, as an exact integer (v finite).
mpz_class ScaledTo135(Extended v);

// What formatting must print: the pair's sum with each part cut after its 135th fraction
// bit, sign from the rounded Extended sum, `places` digits cut. `overflow` is set instead
// when the integer part passes 2147483647.
std::string ReferencePairToDecimal(int32_t places, Extended hi, Extended lo, bool* overflow);

// What parsing must give for "[-]n.digits" with 0 <= n <= 15: Hi the integer part and the
// first 60 binary places of the truncated fraction, Lo the next 75 rounded to 64 bits.
struct ExpectedPair {
    Extended hi;
    Extended lo;
};
ExpectedPair ReferenceDecimalToPair(bool negative, int32_t n, const std::string& digits);

// m * 2^exponent rounded once to a 64-bit significand, to nearest with ties to even (m >= 0).
Extended RoundedDyadic(const mpz_class& m, int exponent);

// The exact value of a pair whose parts have no bits below 2^-135.
mpq_class ExactPair(Extended hi, Extended lo);

// The exact value of a decimal text "[-]n[.digits]" as a rational.
mpq_class ExactDecimal(const std::string& text);

}  // namespace coordtest
