// PairToDecimal on arbitrary Extended pairs (every bit pattern, NaN, infinities and subnormals
// included) and Places from -5 to 200. EInvalidOp must come exactly when a part is NaN or of
// magnitude 2^63 or more, ERangeError exactly when the magnitude's integer part passes
// 2147483647; otherwise the text must be the exact sum of the parts, each cut after its 135th
// fraction bit, with its digits cut after Places places.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "coord/coordinates.h"
#include "fuzz/fuzz_support.h"
#include "platform/runtime/errors.h"
#include "tests/reference/coord_test_support.h"
#include "tests/reference/raised_error.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::Quote;
using fuzzsupport::QuoteMessage;
using fuzzsupport::Show;

constexpr size_t kInputBytes = 2 * fuzzsupport::kExtendedBytes + 1;
constexpr int32_t kLowestPlaces = -5;
constexpr int32_t kPlacesSpan = 206;  // -5 .. 200
constexpr Extended kTwoTo63 = 9223372036854775808.0L;

enum class Kind { Text, InvalidOp, RangeError };

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "a text";
    case Kind::InvalidOp: return "EInvalidOp";
    case Kind::RangeError: return "ERangeError";
    }
    return "?";
}

// A part that cannot be truncated to a 64-bit integer, whatever the sign step made of it.
bool Untruncatable(Extended v) { return std::isnan(v) || !(std::fabs(v) < kTwoTo63); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Short inputs are padded with zero bytes, so every input stands for one call.
    uint8_t bytes[kInputBytes] = {};
    if (size > 0)
        std::memcpy(bytes, data, size < kInputBytes ? size : kInputBytes);
    const Extended hi = fuzzsupport::ExtendedFromBytes(bytes);
    const Extended lo = fuzzsupport::ExtendedFromBytes(bytes + fuzzsupport::kExtendedBytes);
    const int32_t places = kLowestPlaces + bytes[kInputBytes - 1] % kPlacesSpan;

    Kind expectedKind = Kind::Text;
    std::string expectedText;
    if (Untruncatable(hi) || Untruncatable(lo)) {
        expectedKind = Kind::InvalidOp;
    } else {
        bool overflow = false;
        expectedText = coordtest::ReferencePairToDecimal(places, hi, lo, &overflow);
        if (overflow)
            expectedKind = Kind::RangeError;
    }

    const std::string call =
        "PairToDecimal(" + std::to_string(places) + ", " + Show(hi) + ", " + Show(lo) + ")";
    const std::string expectation =
        expectedKind == Kind::Text ? Quote(expectedText) : KindName(expectedKind);
    std::string text;
    bool invalidOp = false;
    bool rangeError = false;
    const std::optional<std::string> otherError = reference::RaisedMessage([&] {
        rangeError = reference::Raises<ERangeError>([&] {
            invalidOp =
                reference::Raises<EInvalidOp>([&] { text = PairToDecimal(places, hi, lo); });
        });
    });
    if (otherError)
        Fail(call + " raised " + QuoteMessage(*otherError) + "; expected " + expectation);
    const Kind gotKind = invalidOp ? Kind::InvalidOp : rangeError ? Kind::RangeError : Kind::Text;
    if (gotKind != expectedKind)
        Fail(call + " gave " + (gotKind == Kind::Text ? Quote(text) : KindName(gotKind)) +
             "; expected " + expectation);
    if (gotKind == Kind::Text && text != expectedText)
        Fail(call + " gave " + Quote(text) + "; expected " + expectation);
    return 0;
}
