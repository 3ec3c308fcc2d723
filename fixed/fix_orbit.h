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
};

// The repeat watch the loops run: an orbit that comes back to a saved state ends as not
// escaping. The loops take their watch as a parameter; a loop without one gives the same result
// for every point, which the tests check.
struct TStopOnRepeat {
    // Each state is a fixed function of (zx, zy), so an orbit back at the saved state repeats
    // from here on. The lowest words almost always differ.
    [[gnu::always_inline]] static bool Repeats(const TSmallOrbit& o, TWords x, TWords y)
    {
        if (x.w[0] != o.savedX.w[0]) [[likely]]
            return false;
        return x.w[1] == o.savedX.w[1] && x.w[2] == o.savedX.w[2] && y.w[0] == o.savedY.w[0] &&
            y.w[1] == o.savedY.w[1] && y.w[2] == o.savedY.w[2];
    }

    // Before a run of iterations: saves the state when this is the iteration to save after.
    [[gnu::always_inline]] static void SaveIfDue(TSmallOrbit& o)
    {
        if (o.n == o.nextSave) {
            o.savedX = o.zx;
            o.savedY = o.zy;
            o.nextSave *= 2;
        }
    }

    // The last iteration of the next run: the limit, or the next save, whichever comes first.
    [[gnu::always_inline]] static int32_t RunEnd(const TSmallOrbit& o, int32_t Lim)
    {
        return o.nextSave < Lim ? static_cast<int32_t>(o.nextSave) : Lim;
    }
};

// Iteration n + 1: the new point, then its products and its escape test. The repeat watch
// compares the new point before the products, and the last iteration of a run keeps it for
// the next save, so that the point need not outlive the products (fixed/README.md, "The
// repeat watch"). Escaped, Repeated, or Continue.
template <class Watch>
[[gnu::always_inline]] inline TStepEnd Step(TSmallOrbit& o, int32_t n, int32_t last, TStepWords& p)
{
    TWords zx, zy;
    NewPoint(o.cx, o.cy, p, zx, zy);
    const bool repeats = Watch::Repeats(o, zx, zy);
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
template <class Watch> [[gnu::always_inline]] inline TStepEnd RunTo(TSmallOrbit& o, int32_t last)
{
    TStepWords p = o.p;
    int32_t n = o.n;
    TStepEnd end;
    do {
        ++n;
        end = Step<Watch>(o, n, last, p);
    } while (end == TStepEnd::Continue && n != last);
    o.p = p;
    o.n = n;
    return end;
}

// Runs the orbit on from iteration n + 1 until it ends, or until iteration `stop` (Continue):
// n never passes Lim. A run that stops early leaves the orbit exactly as the longer run has it
// at that iteration, so the next call goes on as if it had not stopped.
template <class Watch>
[[gnu::noinline]] TStepEnd RunAlone(TSmallOrbit& o, int32_t Lim, int32_t stop = INT32_MAX)
{
    const int32_t last = stop < Lim ? stop : Lim;
    while (o.n < last) {
        Watch::SaveIfDue(o);
        const TStepEnd end = RunTo<Watch>(o, Watch::RunEnd(o, last));
        if (end != TStepEnd::Continue)
            return end;
    }
    return o.n >= Lim ? TStepEnd::Limit : TStepEnd::Continue;
}

// Iterations n + 1 .. last of two orbits side by side, each iteration of one next to the same
// iteration of the other, so that the processor runs their chains together (fixed/README.md,
// "Two orbits at once"); stops after the iteration in which either ends.
template <class Watch>
[[gnu::always_inline]] inline void RunPairTo(TSmallOrbit& a, TSmallOrbit& b, int32_t last,
                                             TStepEnd& endA, TStepEnd& endB)
{
    TStepWords pA = a.p, pB = b.p;
    int32_t n = a.n;
    do {
        ++n;
        endA = Step<Watch>(a, n, last, pA);
        endB = Step<Watch>(b, n, last, pB);
    } while (endA == TStepEnd::Continue && endB == TStepEnd::Continue && n != last);
    a.p = pA;
    b.p = pB;
    a.n = b.n = n;
}

// Two orbits side by side, both at the same iteration, until one ends; the other then goes on
// alone from its next iteration, so each sees only its own steps. Stops at iteration `stop`
// as RunAlone does (both Continue when neither has ended).
template <class Watch>
inline void RunPair(TSmallOrbit& a, TSmallOrbit& b, int32_t Lim, TStepEnd& endA, TStepEnd& endB,
                    int32_t stop = INT32_MAX)
{
    const int32_t last = stop < Lim ? stop : Lim;
    endA = endB = TStepEnd::Continue;
    while (a.n < last) {
        Watch::SaveIfDue(a);
        Watch::SaveIfDue(b);
        RunPairTo<Watch>(a, b, Watch::RunEnd(a, last), endA, endB);
        if (endA != TStepEnd::Continue || endB != TStepEnd::Continue) {
            if (endA == TStepEnd::Continue)
                endA = RunAlone<Watch>(a, Lim, stop);
            if (endB == TStepEnd::Continue)
                endB = RunAlone<Watch>(b, Lim, stop);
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
