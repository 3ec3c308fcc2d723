#include "compute/pixel_count.h"

#include <climits>

#include "fixed/fix_iteration.h"

namespace {

using TEitherOrbit = std::variant<TExtendedOrbit, TFixSlicedOrbit>;

// The orbit made in place on its path. The 150-bit point c of pixel (x, y): both low parts
// (whose only error is EOverflow), then the conversions of x and of y, as FixIterate makes them.
TEitherOrbit OrbitOf(const TPixelInputs& in, int32_t x, int32_t y)
{
    if (in.Fixed) {
        const Extended xLo = PixelLowPart(x, in.Step, in.XPosLo);
        const Extended yLo = PixelLowPart(y, in.Step, in.YPosLo);
        TFix150 cx, cy;
        FixPoint(in.XPosHi, xLo, cx);
        FixPoint(in.YPosHi, yLo, cy);
        return TEitherOrbit(std::in_place_type<TFixSlicedOrbit>, cx, cy, in.Lim);
    }
    const Extended X = PixelCoordinate(x, in.Step, in.XPosHi, in.XPosLo);
    const Extended Y = PixelCoordinate(y, in.Step, in.YPosHi, in.YPosLo);
    return TEitherOrbit(std::in_place_type<TExtendedOrbit>, X, Y, in.Lim);
}

// The last iteration of a slice of `iterations` from `reached`, within the int32_t range.
int32_t SliceEnd(int32_t reached, int32_t iterations)
{
    const int64_t last = int64_t{reached} + iterations;
    return last < INT32_MAX ? static_cast<int32_t>(last) : INT32_MAX;
}

}  // namespace

TPixelOrbit::TPixelOrbit(const TPixelInputs& in, int32_t x, int32_t y)
    : orbit_(OrbitOf(in, x, y))
{
}

bool TPixelOrbit::Run(int32_t iterations)
{
    return std::visit([&](auto& o) { return o.RunTo(SliceEnd(o.Iterations(), iterations)); },
                      orbit_);
}

bool TPixelOrbit::RunCatching(int32_t iterations)
{
    if (raised_)
        return true;
    try {
        return Run(iterations);
    } catch (...) {
        raised_ = true;
        return true;
    }
}

int32_t TPixelOrbit::Count() const
{
    return std::visit([](const auto& o) { return o.Count(); }, orbit_);
}

void RunPair(TPixelOrbit& a, TPixelOrbit& b, int32_t iterations)
{
    auto* fixedA = std::get_if<TFixSlicedOrbit>(&a.orbit_);
    auto* fixedB = std::get_if<TFixSlicedOrbit>(&b.orbit_);
    // Side by side only while both go on from the same iteration; otherwise each alone.
    if (fixedA == nullptr || fixedB == nullptr || a.Done() || b.Done() ||
        fixedA->Iterations() != fixedB->Iterations()) {
        a.RunCatching(iterations);
        b.RunCatching(iterations);
        return;
    }
    try {
        RunPairTo(*fixedA, *fixedB, SliceEnd(fixedA->Iterations(), iterations));
    } catch (...) {
        // Only a point that is not small raises, in its first iteration: run each alone.
        a.RunCatching(iterations);
        b.RunCatching(iterations);
    }
}
