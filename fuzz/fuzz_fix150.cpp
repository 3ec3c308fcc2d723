// The TFix150 operations on arbitrary operands, compared with an exact model on the 182-bit
// two's-complement integer N = L0*2^150 + ... + L5 of each operand. The model follows the
// operations' steps where they decide an error: FixAdd and FixSub test the sum (difference) of
// the integer limbs and then the carry (borrow) apart, so some results that would fit raise.
//
// Input: an operation byte, two shape bytes, then operand A and operand B as six 32-bit limbs
// each (little-endian). Fraction limbs are masked to 30 bits; a shape byte shifts its operand's
// L0 right (arithmetically) so that small integer parts are as common as large ones.
// FixFromExtended takes its Extended from the first ten bytes of A instead; when the first
// shape byte has its top bit set, the exponent is moved to between 2^-221 and 2^33, where the
// conversion's limbs and its limits are. The pair loop takes c = A + iB and c = B + iA, with a
// limit of 1 .. 128 from the shape bytes, and must give each orbit what it gives alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <gmpxx.h>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"
#include "fuzz/fuzz_support.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/fix_iteration_reference.h"
#include "tests/reference/fix_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::QuoteMessage;
using fuzzsupport::Show;

constexpr int kFractionBits = 150;
constexpr size_t kOperandBytes = 24;
constexpr size_t kInputBytes = 3 + 2 * kOperandBytes;

enum class Op { FromExtended, Add, Sub, Neg, Double, Mul, Square, IteratePair, Count };

const char* OpName(Op op)
{
    switch (op) {
    case Op::FromExtended: return "FixFromExtended";
    case Op::Add: return "FixAdd";
    case Op::Sub: return "FixSub";
    case Op::Neg: return "FixNeg";
    case Op::Double: return "FixDouble";
    case Op::Mul: return "FixMul";
    case Op::Square: return "FixSquare";
    case Op::IteratePair: return "FixIteratePair";
    case Op::Count: break;
    }
    return "?";
}

enum class Error { None, IntOverflow, InvalidOp };

const char* ErrorName(Error e)
{
    switch (e) {
    case Error::None: return "no error";
    case Error::IntOverflow: return "EIntOverflow";
    case Error::InvalidOp: return "EInvalidOp";
    }
    return "?";
}

mpz_class Power2(int e) { return mpz_class(1) << e; }

// The fraction limbs as one 150-bit integer.
mpz_class FractionOf(const TFix150& x) { return fixtest::ToMpz({0, x.L1, x.L2, x.L3, x.L4, x.L5}); }

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

struct Outcome {
    Error error = Error::None;
    TFix150 result{};
};

Outcome Raises(Error e) { return {e, {}}; }

Outcome ModelFromExtended(Extended x)
{
    // NaN and every magnitude from 2^31 up have no integral part that fits L0.
    if (!(x > -2147483648.0L && x < 2147483648.0L))
        return Raises(Error::InvalidOp);
    mpz_class magnitude = coordtest::ScaledMagnitude(x, kFractionBits);
    return {Error::None, fixtest::FromMpz(x < 0 ? mpz_class(-magnitude) : magnitude)};
}

Outcome ModelAdd(const TFix150& a, const TFix150& b)
{
    int64_t carry = FractionOf(a) + FractionOf(b) >= Power2(kFractionBits) ? 1 : 0;
    int64_t integers = int64_t{a.L0} + b.L0;
    if (!FitsInt32(integers) || !FitsInt32(integers + carry))
        return Raises(Error::IntOverflow);
    return {Error::None, fixtest::FromMpz(fixtest::ToMpz(a) + fixtest::ToMpz(b))};
}

Outcome ModelSub(const TFix150& a, const TFix150& b)
{
    int64_t borrow = FractionOf(a) < FractionOf(b) ? 1 : 0;
    int64_t integers = int64_t{a.L0} - b.L0;
    if (!FitsInt32(integers) || !FitsInt32(integers - borrow))
        return Raises(Error::IntOverflow);
    return {Error::None, fixtest::FromMpz(fixtest::ToMpz(a) - fixtest::ToMpz(b))};
}

Outcome ModelNeg(const TFix150& a)
{
    if (a.L0 == INT32_MIN)
        return Raises(Error::IntOverflow);
    return {Error::None, fixtest::FromMpz(-fixtest::ToMpz(a))};
}

// Doubling raises as soon as 2*L0 leaves the 32-bit range.
Outcome ModelDouble(const TFix150& a)
{
    if (!FitsInt32(2 * int64_t{a.L0}))
        return Raises(Error::IntOverflow);
    return {Error::None, fixtest::FromMpz(2 * fixtest::ToMpz(a))};
}

// The product truncated toward zero at 2^-150. An operand with L0 = -2^31 fails in its
// negation; a product of magnitude 2^31 or more does not fit the integer limb.
Outcome ModelMul(const TFix150& a, const TFix150& b)
{
    if (a.L0 == INT32_MIN || b.L0 == INT32_MIN)
        return Raises(Error::IntOverflow);
    mpz_class product = fixtest::ToMpz(a) * fixtest::ToMpz(b);  // scaled by 2^300
    mpz_class magnitude = abs(product) >> kFractionBits;
    if (magnitude >= Power2(31 + kFractionBits))
        return Raises(Error::IntOverflow);
    return {Error::None, fixtest::FromMpz(product < 0 ? mpz_class(-magnitude) : magnitude)};
}

int32_t ReadLimb(const uint8_t* bytes)
{
    uint32_t raw;
    std::memcpy(&raw, bytes, 4);
    return static_cast<int32_t>(raw);
}

TFix150 ReadOperand(const uint8_t* bytes, uint8_t shape)
{
    TFix150 x;
    x.L0 = ReadLimb(bytes) >> (shape % 32);
    x.L1 = ReadLimb(bytes + 4) & FixFractionMask;
    x.L2 = ReadLimb(bytes + 8) & FixFractionMask;
    x.L3 = ReadLimb(bytes + 12) & FixFractionMask;
    x.L4 = ReadLimb(bytes + 16) & FixFractionMask;
    x.L5 = ReadLimb(bytes + 20) & FixFractionMask;
    return x;
}

Extended ExtendedOperand(const uint8_t* bytes, uint8_t shape, uint8_t spread)
{
    uint8_t raw[fuzzsupport::kExtendedBytes];
    std::memcpy(raw, bytes, sizeof raw);
    if (shape & 0x80) {
        const int biasedOne = 16383;
        int exponent = biasedOne + 33 - (shape & 0x7F) - (spread & 0x7F);
        raw[8] = static_cast<uint8_t>(exponent & 0xFF);
        raw[9] = static_cast<uint8_t>((raw[9] & 0x80) | (exponent >> 8));
    }
    return fuzzsupport::ExtendedFromBytes(raw);
}

std::string Show(const TFix150& x)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "(%d, 0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%08X)", x.L0,
                  static_cast<unsigned>(x.L1), static_cast<unsigned>(x.L2),
                  static_cast<unsigned>(x.L3), static_cast<unsigned>(x.L4),
                  static_cast<unsigned>(x.L5));
    return buffer;
}

}  // namespace

std::string ShowOrbit(const TFixOrbit& orbit)
{
    if (orbit.raised)
        return "EIntOverflow";
    return std::to_string(orbit.count) + " (repeat found at " +
        std::to_string(orbit.repeatFoundAt) + ")";
}

// The pair loop on the orbits of c = A + iB and c = B + iA: each orbit must end exactly as the
// one-orbit loop ends it, and that as the row-by-row loop does.
int CheckPair(const TFix150& a, const TFix150& b, uint8_t shapeA, uint8_t shapeB)
{
    const int32_t Lim = 1 + ((shapeA ^ shapeB) & 0x7F);
    for (TOrbitCheck check : {TOrbitCheck::NoRepeatWatch, TOrbitCheck::StopOnRepeat}) {
        const TFixOrbit wantA = fixtest::IterateAlone(a, b, Lim, check);
        const TFixOrbit wantB = fixtest::IterateAlone(b, a, Lim, check);
        TFixOrbit gotA{a, b}, gotB{b, a};
        FixIteratePair(gotA, gotB, Lim, check);
        const std::string call = std::string("FixIteratePair(c = ") + Show(a) + " + i" + Show(b) +
            " and its mirror, Lim " + std::to_string(Lim) +
            (check == TOrbitCheck::NoRepeatWatch ? ", no repeat watch)" : ")");
        for (const auto& [got, want] : {std::pair{gotA, wantA}, std::pair{gotB, wantB}}) {
            if (got.raised != want.raised || got.count != want.count ||
                got.repeatFoundAt != want.repeatFoundAt)
                Fail(call + " gave " + ShowOrbit(got) + "; alone " + ShowOrbit(want));
            const int32_t twin = fixtest::RowByRowIterate(want.cx, want.cy, Lim);
            if ((twin == fixtest::kRaised) != want.raised || (!want.raised && twin != want.count))
                Fail(call + ": alone " + ShowOrbit(want) + ", the row-by-row loop " +
                     std::to_string(twin) + " (-1: EIntOverflow)");
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Short inputs are padded with zero bytes, so every input stands for one call.
    uint8_t bytes[kInputBytes] = {};
    if (size > 0)
        std::memcpy(bytes, data, size < kInputBytes ? size : kInputBytes);
    const Op op = static_cast<Op>(bytes[0] % static_cast<uint8_t>(Op::Count));
    const TFix150 a = ReadOperand(bytes + 3, bytes[1]);
    const TFix150 b = ReadOperand(bytes + 3 + kOperandBytes, bytes[2]);
    const Extended x = ExtendedOperand(bytes + 3, bytes[1], bytes[2]);
    if (op == Op::IteratePair)
        return CheckPair(a, b, bytes[1], bytes[2]);

    Outcome expected;
    std::string call = std::string(OpName(op)) + "(";
    switch (op) {
    case Op::FromExtended:
        expected = ModelFromExtended(x);
        call += Show(x);
        break;
    case Op::Add:
        expected = ModelAdd(a, b);
        call += Show(a) + ", " + Show(b);
        break;
    case Op::Sub:
        expected = ModelSub(a, b);
        call += Show(a) + ", " + Show(b);
        break;
    case Op::Neg:
        expected = ModelNeg(a);
        call += Show(a);
        break;
    case Op::Double:
        expected = ModelDouble(a);
        call += Show(a);
        break;
    case Op::Mul:
        expected = ModelMul(a, b);
        call += Show(a) + ", " + Show(b);
        break;
    case Op::Square:
        expected = ModelMul(a, a);
        call += Show(a);
        break;
    case Op::IteratePair:
    case Op::Count: break;
    }
    call += ")";

    TFix150 result = a;
    bool intOverflow = false, invalidOp = false;
    const std::optional<std::string> other = reference::RaisedMessage<Exception>([&] {
        invalidOp = reference::Raises<EInvalidOp>([&] {
            intOverflow = reference::Raises<EIntOverflow>([&] {
                switch (op) {
                case Op::FromExtended: FixFromExtended(x, result); break;
                case Op::Add: FixAdd(result, b); break;
                case Op::Sub: FixSub(result, b); break;
                case Op::Neg: FixNeg(result); break;
                case Op::Double: FixDouble(result); break;
                case Op::Mul: FixMul(result, b); break;
                case Op::Square: FixSquare(result); break;
                case Op::IteratePair:
                case Op::Count: break;
                }
            });
        });
    });
    if (other)
        Fail(call + " raised " + QuoteMessage(*other) + "; expected " + ErrorName(expected.error));
    const Error got = intOverflow ? Error::IntOverflow : invalidOp ? Error::InvalidOp : Error::None;
    if (got != expected.error)
        Fail(call + " gave " + (got == Error::None ? Show(result) : ErrorName(got)) +
             "; expected " +
             (expected.error == Error::None ? Show(expected.result) : ErrorName(expected.error)));
    if (got == Error::None && !(result == expected.result))
        Fail(call + " gave " + Show(result) + "; expected " + Show(expected.result));
    return 0;
}
