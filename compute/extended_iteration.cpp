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

TExtendedOrbit::TExtendedOrbit(Extended X, Extended Y, int32_t Lim)
    : X_(X), Y_(Y), lim_(Lim), done_(Lim <= 0)
{
}

// Why the early exit changes no result: the next state depends only on the carried state
// (a, b, aa, bb), and aa = a*a, bb = b*b hold for every carried state, so equal a and b mean
// an equal state. A state that has passed its escape test and recurs repeats for ever: the
// orbit can then neither escape nor overflow, and the answer is NotEscaped for any limit.
// Comparing with == lets -0 match +0; the two differ only in the sign of zero results, and
// no sign of a zero reaches the squares or the escape test.
bool TExtendedOrbit::RunTo(int32_t last)
{
    if (done_)
        return true;
    const Extended X = X_, Y = Y_;
    Extended a = a_, b = b_, aa = aa_, bb = bb_;
    int32_t n = n_;
    // One iteration from the carried state; true when |z|^2 > 4.
    auto iterate = [&] {
        b = (a * 2) * b - Y;
        a = (aa - bb) - X;
        aa = a * a;
        bb = b * b;
        return aa + bb > 4;
    };
    auto escape = [&] {
        count_ = Escape(n, aa + bb);
        n_ = n;
        done_ = true;
        return true;
    };
    const int32_t stop = last < lim_ ? last : lim_;
    const int32_t unchecked = lim_ > kUncheckedIterations ? kUncheckedIterations : lim_;
    while (n < unchecked && n < stop) {
        ++n;
        if (iterate())
            return escape();
    }
    // Brent's scheme: keep the state of iteration 64, 128, 256, ... and compare each later
    // state with it; a cycle of period p after m steps shows before about 3 max(m, p).
    if (n == unchecked && saveAt_ == 0 && n < lim_) {
        savedA_ = a;
        savedB_ = b;
        saveAt_ = 2 * n;
    }
    if (saveAt_ != 0) {
        Extended savedA = savedA_, savedB = savedB_;
        int32_t saveAt = saveAt_;
        while (n < stop) {
            ++n;
            if (iterate())
                return escape();
            if (a == savedA && b == savedB) {
                done_ = true;  // count_ is NotEscaped
                break;
            }
            if (n == saveAt) {
                savedA = a;
                savedB = b;
                saveAt = n <= INT32_MAX / 2 ? 2 * n : INT32_MAX;
            }
        }
        savedA_ = savedA;
        savedB_ = savedB;
        saveAt_ = saveAt;
    }
    a_ = a, b_ = b, aa_ = aa, bb_ = bb;
    n_ = n;
    done_ = done_ || n == lim_;
    return done_;
}

int32_t ExtendedIterate(Extended X, Extended Y, int32_t Lim)
{
    TExtendedOrbit orbit(X, Y, Lim);
    orbit.RunTo(Lim);
    return orbit.Count();
}
