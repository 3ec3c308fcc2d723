// The escape-time loop on the word steps of fixed/fix_word_steps.h: the steps of one orbit,
// the repeat watch, the loop's tail, and the pair loop that interleaves two orbits. No step
// raises: the error of an orbit is its state, so that a pair can end one orbit and keep the
// other; the one-orbit entry (fix_iteration.cpp) raises it where FixIterateFrom does.
// Internal to fixed/.
#pragma once

#include <cstdint>

#include "fixed/escape_count.h"
#include "fixed/fix_iteration.h"
#include "fixed/fix_mul.h"
#include "fixed/fix_word_steps.h"

namespace fix150_detail {

using Ops = TWordSteps;

// How iteration n of an orbit ended.
enum class TStepEnd { Continue, Escaped, Limit, Repeated, Raised };

// The result of an orbit that ended in iteration n.
[[gnu::always_inline]] inline void Record(TStepEnd end, int32_t n, TFixOrbit& result)
{
    result.count = 0;
    result.raised = false;
    result.repeatFoundAt = 0;
    switch (end) {
    case TStepEnd::Escaped: result.count = n; break;
    case TStepEnd::Repeated:
        result.repeatFoundAt = n;
        result.count = NotEscaped;
        break;
    case TStepEnd::Raised: result.raised = true; break;
    case TStepEnd::Continue:
    case TStepEnd::Limit: result.count = NotEscaped; break;
    }
}

// Repeat detection: the state after an iteration is (zx, zy, sx, sy), and each iteration is a
// fixed function of that state and c, errors included. sx and sy are themselves FixMul squares
// of zx and zy (and 0 = 0^2 at the start), so (zx, zy) alone fixes the state. When the state
// after iteration n equals the one after an earlier iteration m (or the start), iterations
// n+1, n+2, ... repeat m+1 .. n, all of which passed the escape test without raising: the
// point can never escape or raise, and the limit would end it with NotEscaped. Stopping there
// changes no result. States are saved after iterations 1, 2, 4, 8, ... (Brent), so a cycle is
// found within a few times the length of its lead-in plus its period.
struct TRepeatWatch {
    typename Ops::Value savedX, savedY;  // the state at the start, before iteration 1
    uint64_t nextSave = 1;

    [[gnu::always_inline]] inline TRepeatWatch() : savedX(Ops::Zero()), savedY(Ops::Zero()) {}

    // True when (zx, zy) after iteration n repeats the saved state.
    [[gnu::always_inline]] inline bool Repeats(const typename Ops::Value& zx,
                                               const typename Ops::Value& zy, int32_t n)
    {
        if (Ops::Same(zx, zy, savedX, savedY)) [[unlikely]]
            return true;
        if (static_cast<uint64_t>(n) == nextSave) [[unlikely]] {
            savedX = zx;
            savedY = zy;
            nextSave *= 2;
        }
        return false;
    }
};

// One orbit. Iteration n forms zy and zx from the previous point as the row-by-row loop does
// (cross product, doubling, differences), then the three products of the new point at once:
// its squares, which this iteration's escape test needs, and zy*zx, the cross product of
// iteration n+1. A failure of the squares ends iteration n; a failure of the cross product is
// kept and ends iteration n+1 at its start, where FixMul(zy, zx) would have raised, so an
// iteration that escapes or ends the loop never raises for it. Every result and error is the
// row-by-row loop's.
template <TOrbitCheck Check> struct TOrbitSteps {
    typename Ops::Point c;
    typename Ops::Value zx = Ops::Zero(), zy = Ops::Zero();
    typename Ops::Products p = Ops::ZeroProducts();  // the products of z = 0
    bool crossRaised = false;
    unsigned raised = 0;  // the failed products of this iteration
    [[maybe_unused]] TRepeatWatch watch;

    [[gnu::always_inline]] inline explicit TOrbitSteps(const TFix150& cx, const TFix150& cy)
        : c(Ops::PointOf(cx, cy))
    {
    }

    // The first half of an iteration: the new point. False when the iteration raises.
    [[gnu::always_inline]] inline bool Differences()
    {
        if (crossRaised) [[unlikely]]
            return false;
        return Ops::Differences(p, c, zx, zy);
    }

    // The second half: its products. False when the iteration raises.
    [[gnu::always_inline]] inline bool Products()
    {
        raised = Ops::StepProducts(zx, zy, p);
        return (raised & kFixSquareRaised) == 0;
    }

    // The loop's tail, after both halves passed: the escape test, the watch, the limit.
    [[gnu::always_inline]] inline TStepEnd Tail(int32_t n, int32_t Lim)
    {
        // 4 - sx - sy is exact, so |z|^2 = 4 exactly does not escape.
        const int above = Ops::AboveFour(p);
        if (above != 0)
            return above > 0 ? TStepEnd::Escaped : TStepEnd::Raised;
        if constexpr (Check == TOrbitCheck::StopOnRepeat) {
            if (watch.Repeats(zx, zy, n))
                return TStepEnd::Repeated;
        }
        if (n == Lim)
            return TStepEnd::Limit;
        crossRaised = (raised & kFixCrossRaised) != 0;
        return TStepEnd::Continue;
    }

    [[gnu::always_inline]] inline TStepEnd Step(int32_t n, int32_t Lim)
    {
        if (!Differences() || !Products()) [[unlikely]]
            return TStepEnd::Raised;
        return Tail(n, Lim);
    }

    // Runs iterations from n on until one ends the orbit; n never passes Lim, so counting
    // cannot overflow even for Lim = 2^31-1.
    [[gnu::always_inline]] inline void RunFrom(int32_t n, int32_t Lim, TFixOrbit& result)
    {
        for (;; ++n) {
            const TStepEnd end = Step(n, Lim);
            if (end != TStepEnd::Continue)
                return Record(end, n, result);
        }
    }
};

// An orbit from iteration n to its end, in one copy of the loop per check: the one-orbit
// entries and a pair whose other orbit has ended share it.
template <TOrbitCheck Check>
[[gnu::noinline]] void FinishAlone(TOrbitSteps<Check>& steps, int32_t n, int32_t Lim,
                                   TFixOrbit& result)
{
    steps.RunFrom(n, Lim, result);
}

template <TOrbitCheck Check>
[[gnu::always_inline]] inline void IterateOneOrbit(TFixOrbit& orbit, int32_t Lim)
{
    if (Lim <= 0)
        return Record(TStepEnd::Limit, 0, orbit);
    TOrbitSteps<Check> steps(orbit.cx, orbit.cy);
    FinishAlone(steps, 1, Lim, orbit);
}

// The two orbits' iterations side by side, each half of one next to the same half of the
// other so that the processor runs their chains together. When one orbit ends, the other
// goes on alone from its next iteration: each sees only its own steps.
template <TOrbitCheck Check>
[[gnu::always_inline]] inline void IteratePairOrbits(TFixOrbit& a, TFixOrbit& b, int32_t Lim)
{
    if (Lim <= 0) {
        Record(TStepEnd::Limit, 0, a);
        return Record(TStepEnd::Limit, 0, b);
    }
    TOrbitSteps<Check> sa(a.cx, a.cy);
    TOrbitSteps<Check> sb(b.cx, b.cy);
    for (int32_t n = 1;; ++n) {
        bool goesOnA = sa.Differences();
        bool goesOnB = sb.Differences();
        if (goesOnA && goesOnB) [[likely]] {
            // Both products at once, their parts side by side.
            Ops::StepProductsPair(sa.zx, sa.zy, sa.p, sa.raised, sb.zx, sb.zy, sb.p, sb.raised);
            goesOnA = (sa.raised & kFixSquareRaised) == 0;
            goesOnB = (sb.raised & kFixSquareRaised) == 0;
        } else {
            goesOnA = goesOnA && sa.Products();
            goesOnB = goesOnB && sb.Products();
        }
        const TStepEnd endA = goesOnA ? sa.Tail(n, Lim) : TStepEnd::Raised;
        const TStepEnd endB = goesOnB ? sb.Tail(n, Lim) : TStepEnd::Raised;
        if (endA == TStepEnd::Continue && endB == TStepEnd::Continue) [[likely]]
            continue;
        if (endA != TStepEnd::Continue)
            Record(endA, n, a);
        else
            FinishAlone(sa, n + 1, Lim, a);
        if (endB != TStepEnd::Continue)
            Record(endB, n, b);
        else
            FinishAlone(sb, n + 1, Lim, b);
        return;
    }
}

}  // namespace fix150_detail
