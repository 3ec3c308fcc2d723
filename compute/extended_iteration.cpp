#include "compute/extended_iteration.h"

#include "platform/runtime/errors.h"

namespace {

// Iterations run before the cycle check starts: most escaping orbits are shorter.
constexpr int32_t kUncheckedIterations = 64;

// Only an escape can hide an overflow: an infinite square passes the test too.
[[gnu::noinline]] int32_t Escape(int32_t n, Extended sumOfSquares)
{
    if (sumOfSquares - sumOfSquares != 0)
        throw EOverflow();
    return n;
}

}  // namespace

// Why the early exit changes no result: the next state depends only on the carried state
// (a, b, aa, bb), and aa = a*a, bb = b*b hold for every carried state, so equal a and b mean
// an equal state. A state that has passed its escape test and recurs repeats for ever: the
// orbit can then neither escape nor overflow, and the answer is NotEscaped for any limit.
// Comparing with == lets -0 match +0; the two differ only in the sign of zero results, and
// no sign of a zero reaches the squares or the escape test.
template <bool EarlyExit> int32_t ExtendedIterate(Extended X, Extended Y, int32_t Lim)
{
    if (Lim <= 0)
        return NotEscaped;
    Extended a = 0, b = 0, aa = 0, bb = 0;
    // One iteration from the carried state; true when |z|^2 > 4.
    auto iterate = [&] {
        b = (a * 2) * b - Y;
        a = (aa - bb) - X;
        aa = a * a;
        bb = b * b;
        return aa + bb > 4;
    };
    const int32_t unchecked = EarlyExit && Lim > kUncheckedIterations ? kUncheckedIterations : Lim;
    int32_t n = 0;
    while (n < unchecked) {
        ++n;
        if (iterate())
            return Escape(n, aa + bb);
    }
    if constexpr (EarlyExit) {
        // Brent's scheme: keep the state of iteration 64, 128, 256, ... and compare each later
        // state with it; a cycle of period p after m steps shows before about 3 max(m, p).
        Extended savedA = a, savedB = b;
        int32_t saveAt = 2 * n;
        while (n < Lim) {
            ++n;
            if (iterate())
                return Escape(n, aa + bb);
            if (a == savedA && b == savedB)
                return NotEscaped;
            if (n == saveAt) {
                savedA = a;
                savedB = b;
                saveAt = n <= INT32_MAX / 2 ? 2 * n : INT32_MAX;
            }
        }
    }
    return NotEscaped;
}

template int32_t ExtendedIterate<true>(Extended, Extended, int32_t);
template int32_t ExtendedIterate<false>(Extended, Extended, int32_t);
