// The escape-time loops on words: the small-point loop, which runs every orbit that can last
// longer than one iteration, alone or two side by side, and the tested loop for every other
// point. Internal to fixed/ (fix_iteration.cpp); why each gives the row-by-row loop's counts and
// errors: fixed/README.md, "The iteration".
#pragma once

#include <climits>
#include <cstdint>

#include "platform/runtime/escape_count.h"
#include "fixed/fix150.h"
#include "fixed/fix_mul_words.h"

// Whether the loops watch for an orbit that comes back to an earlier state. Both ways give the
// same result for every point; the program runs StopOnRepeat, and the tests and benchmarks
// compare it with NoRepeatWatch.
enum class TOrbitCheck { NoRepeatWatch, StopOnRepeat };

namespace fix150_detail {

// fixed/README.md, "Small points": both integer limbs within -2^13 .. 2^13-1. Such an orbit
// stays below 2^14 in each coordinate until it escapes, so nothing in it can raise and no
// step needs a range test; any other point ends in iteration 1.
constexpr int32_t kSmallPointBound = 1 << 13;

inline bool IsSmallPoint(const TFix150& cx, const TFix150& cy)
{
    const auto small = [](int32_t l0) { return l0 >= -kSmallPointBound && l0 < kSmallPointBound; };
    return small(cx.L0) && small(cy.L0);
}

// fixed/README.md, "The escape test on the top word": sx + sy > 4, exactly. The two top words
// alone settle it unless their sum lies within one of 4 * 2^22, the top word of 4 * 2^150.
[[gnu::always_inline]] inline bool AboveFour(const TStepWords& p)
{
    constexpr uint64_t kFourTop = uint64_t{4} << 22;
    if (p.sx.w[2] + p.sy.w[2] < kFourTop - 1) [[likely]]
        return false;
    const TWords s = Sum(p.sx, p.sy);
    return s.w[2] > kFourTop || (s.w[2] == kFourTop && (s.w[1] | s.w[0]) != 0);
}

// How an orbit's run ended.
enum class TStepEnd { Continue, Escaped, Limit, Repeated };

// The first half of iteration n + 1 of a small point's orbit: the new point from the previous
// one's products, zy := 2 * cross - cy and zx := sx - sy - cx, exact here.
[[gnu::always_inline]] inline void NewPoint(const TWords& cx, const TWords& cy, const TStepWords& p,
                                            TWords& zx, TWords& zy)
{
    zy = Difference(Sum(p.cross, p.cross), cy);
    zx = Difference(Difference(p.sx, p.sy), cx);
}

// One small point's orbit: its point, its products, and the repeat watch.
struct TSmallOrbit {
    TWords cx, cy;
    TWords zx{}, zy{};  // the point after the last run (0 at the start)
    TStepWords p{};     // the products of the point after iteration n
    int32_t n = 0;      // the iterations run
    // The repeat watch (fixed/README.md, "The repeat watch"): a saved state, and the iteration
    // after which the next one is saved; zx and zy are kept only after the last iteration of a
    // run, the one to save after.
    TWords savedX{}, savedY{};
    int64_t nextSave = 1;

    TSmallOrbit(const TFix150& x, const TFix150& y) : cx(WordsOf(x)), cy(WordsOf(y)) {}

    // Each state is a fixed function of (zx, zy), so an orbit back at the saved state repeats
    // from here on. The lowest words almost always differ.
    [[gnu::always_inline]] bool Repeats(TWords x, TWords y) const
    {
        if (x.w[0] != savedX.w[0]) [[likely]]
            return false;
        return x.w[1] == savedX.w[1] && x.w[2] == savedX.w[2] && y.w[0] == savedY.w[0] &&
            y.w[1] == savedY.w[1] && y.w[2] == savedY.w[2];
    }

    // Before a run of iterations: saves the state when this is the iteration to save after.
    [[gnu::always_inline]] void WatchAt()
    {
        if (n == nextSave) {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
    }

    // The last iteration of the next run: the limit, or the next save, whichever comes first.
    template <TOrbitCheck Check> [[gnu::always_inline]] int32_t RunEnd(int32_t Lim) const
    {
        if constexpr (Check == TOrbitCheck::StopOnRepeat)
            return nextSave < Lim ? static_cast<int32_t>(nextSave) : Lim;
        return Lim;
    }
};

// Iteration n + 1: the new point, then its products and its escape test. The repeat watch
// compares the new point before the products, and the last iteration of a run keeps it for
// the next save, so that the point need not outlive the products (fixed/README.md, "The
// repeat watch"). Escaped, Repeated, or Continue.
template <TOrbitCheck Check>
[[gnu::always_inline]] inline TStepEnd Step(TSmallOrbit& o, int32_t n, int32_t last, TStepWords& p)
{
    TWords zx, zy;
    NewPoint(o.cx, o.cy, p, zx, zy);
    bool repeats = false;
    if constexpr (Check == TOrbitCheck::StopOnRepeat)
        repeats = o.Repeats(zx, zy);
    if (n == last) [[unlikely]] {
        o.zx = zx;
        o.zy = zy;
    }
    SmallStepProducts(zx, zy, p);
    if (AboveFour(p)) [[unlikely]]
        return TStepEnd::Escaped;
    return repeats ? TStepEnd::Repeated : TStepEnd::Continue;
}

// Iterations n + 1 .. last of one orbit, or fewer when it escapes or repeats; the products in
// locals, which the compiler keeps in registers.
template <TOrbitCheck Check>
[[gnu::always_inline]] inline TStepEnd RunTo(TSmallOrbit& o, int32_t last)
{
    TStepWords p = o.p;
    int32_t n = o.n;
    TStepEnd end;
    do {
        ++n;
        end = Step<Check>(o, n, last, p);
    } while (end == TStepEnd::Continue && n != last);
    o.p = p;
    o.n = n;
    return end;
}

// Runs the orbit on from iteration n + 1 until it ends, or until iteration `stop` (Continue):
// n never passes Lim. A run that stops early leaves the orbit exactly as the longer run has it
// at that iteration, so the next call goes on as if it had not stopped.
template <TOrbitCheck Check>
[[gnu::noinline]] TStepEnd RunAlone(TSmallOrbit& o, int32_t Lim, int32_t stop = INT32_MAX)
{
    const int32_t last = stop < Lim ? stop : Lim;
    while (o.n < last) {
        if constexpr (Check == TOrbitCheck::StopOnRepeat)
            o.WatchAt();
        const TStepEnd end = RunTo<Check>(o, o.RunEnd<Check>(last));
        if (end != TStepEnd::Continue)
            return end;
    }
    return o.n >= Lim ? TStepEnd::Limit : TStepEnd::Continue;
}

// Iterations n + 1 .. last of two orbits side by side, each iteration of one next to the same
// iteration of the other, so that the processor runs their chains together (fixed/README.md,
// "Two orbits at once"); stops after the iteration in which either ends.
template <TOrbitCheck Check>
[[gnu::always_inline]] inline void RunPairTo(TSmallOrbit& a, TSmallOrbit& b, int32_t last,
                                             TStepEnd& endA, TStepEnd& endB)
{
    TStepWords pA = a.p, pB = b.p;
    int32_t n = a.n;
    do {
        ++n;
        endA = Step<Check>(a, n, last, pA);
        endB = Step<Check>(b, n, last, pB);
    } while (endA == TStepEnd::Continue && endB == TStepEnd::Continue && n != last);
    a.p = pA;
    b.p = pB;
    a.n = b.n = n;
}

// Two orbits side by side, both at the same iteration, until one ends; the other then goes on
// alone from its next iteration, so each sees only its own steps. Stops at iteration `stop`
// as RunAlone does (both Continue when neither has ended).
template <TOrbitCheck Check>
inline void RunPair(TSmallOrbit& a, TSmallOrbit& b, int32_t Lim, TStepEnd& endA, TStepEnd& endB,
                    int32_t stop = INT32_MAX)
{
    const int32_t last = stop < Lim ? stop : Lim;
    endA = endB = TStepEnd::Continue;
    while (a.n < last) {
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            a.WatchAt();
            b.WatchAt();
        }
        RunPairTo<Check>(a, b, a.RunEnd<Check>(last), endA, endB);
        if (endA != TStepEnd::Continue || endB != TStepEnd::Continue) {
            if (endA == TStepEnd::Continue)
                endA = RunAlone<Check>(a, Lim, stop);
            if (endB == TStepEnd::Continue)
                endB = RunAlone<Check>(b, Lim, stop);
            return;
        }
    }
    if (a.n >= Lim)
        endA = endB = TStepEnd::Limit;
}

// Every other point, by the tested operations in the row-by-row loop's order (it ends in
// iteration 1: fixed/README.md, "Small points"). Raises EIntOverflow where that loop does.
int32_t TestedIterate(const TFix150& cx, const TFix150& cy, int32_t Lim);

}  // namespace fix150_detail
