#include "platform/runtime/extended.h"

#include <cmath>

#include "platform/runtime/checked.h"
#include "platform/runtime/errors.h"

void RaiseOverflow() { throw EOverflow(); }

namespace {

constexpr Extended kTwoTo63 = 9223372036854775808.0L;

}  // namespace

int64_t TruncToInt64(Extended v)
{
    // -2^63 itself fits; NaN fails both comparisons and is caught by the negated form.
    if (!(v > -kTwoTo63 - 1 && v < kTwoTo63))
        throw EInvalidOp();
    return static_cast<int64_t>(v);
}

int32_t TruncToInt32(Extended v)
{
    int64_t t = TruncToInt64(v);
    if (t < INT32_MIN || t > INT32_MAX)
        throw ERangeError();
    return static_cast<int32_t>(t);
}

Extended Int(Extended v) { return std::truncl(v); }

Extended Frac(Extended v) { return v - std::truncl(v); }

int32_t CeilToInt32(Extended v)
{
    int32_t whole = TruncToInt32(v);
    return Frac(v) > 0 ? CheckedAdd(whole, 1) : whole;
}

namespace {

void CheckLogArgument(Extended v)
{
    if (std::isnan(v) || v < 0)
        throw EInvalidOp();
    if (v == 0)
        throw EZeroDivide();
}

// factor * log2(v) in one x87 FYL2X, which keeps extra internal precision: the platform's
// logarithms are computed this way, so their last bits agree with it.
Extended Yl2x(Extended v, Extended factor)
{
#if defined(__x86_64__) || defined(__i386__)
    Extended result;
    __asm__("fyl2x" : "=t"(result) : "0"(v), "u"(factor) : "st(1)");
    return result;
#else
    return factor * std::log2(v);
#endif
}

}  // namespace

Extended Ln(Extended v)
{
    CheckLogArgument(v);
    return Yl2x(v, 0.693147180559945309417232121458176568L);  // ln 2, correctly rounded
}

Extended Log10(Extended v)
{
    CheckLogArgument(v);
    return Yl2x(v, 0.301029995663981195213738894724493027L);  // log10 2, correctly rounded
}

int64_t RoundToInt64(Extended v)
{
    // The default rounding mode is to nearest, ties to even; llrintl follows it.
    if (!(v > -kTwoTo63 - 1 && v < kTwoTo63))
        throw EInvalidOp();
    return std::llrint(v);
}

Extended Scale2(Extended v, int e) { return CheckFinite(std::ldexp(v, e)); }

Extended Divide(Extended a, Extended b)
{
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            throw EInvalidOp();
        throw EZeroDivide();
    }
    return CheckFinite(a / b);
}
