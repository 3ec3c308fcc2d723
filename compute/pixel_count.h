// A pixel's escape count: what it depends on, and the one computation of it that the render
// pass and the compute pool share, so that both form the same Extended values in the same order.
#pragma once

#include <cstdint>
#include <variant>

#include "compute/extended_iteration.h"
#include "compute/picture_settings.h"
#include "fixed/fix_sliced_orbit.h"
#include "platform/runtime/extended.h"

// The 64-bit path's coordinate of pixel i: i*Step + (Hi + Lo), each operation rounded.
inline Extended PixelCoordinate(int32_t i, Extended step, Extended hi, Extended lo)
{
    return Add(Mul(i, step), Add(hi, lo));
}

// The 150-bit path's low part of pixel i: i*Step + Lo; the high part is passed unchanged.
inline Extended PixelLowPart(int32_t i, Extended step, Extended lo)
{
    return Add(Mul(i, step), lo);
}

// What a pixel's count depends on: the settings the pass reads at the pixel, and the path it
// chose there (the 150-bit path is chosen before its yield, so it may meet the precision 64
// afterwards: the path, not the precision, decides the count). Equal when equal bit for bit.
struct TPixelInputs {
    bool Fixed = false;
    int32_t Lim = 0;
    int32_t PixW = 0;
    int32_t PixH = 0;
    TExactExtended XPosHi;
    TExactExtended XPosLo;
    TExactExtended YPosHi;
    TExactExtended YPosLo;
    TExactExtended Step;

    TPixelInputs() = default;
    TPixelInputs(const TPictureSettings& settings, bool fixed)
        : Fixed(fixed), Lim(settings.Lim), PixW(settings.PixW), PixH(settings.PixH),
          XPosHi(settings.XPosHi), XPosLo(settings.XPosLo), YPosHi(settings.YPosHi),
          YPosLo(settings.YPosLo), Step(settings.Step)
    {
    }

    bool operator==(const TPixelInputs&) const = default;
};

// The orbit of pixel (x, y) on the path its inputs choose, run in slices by the render pass and
// by the workers alike. The point is converted when the orbit is made (and raises there, as the
// iteration in one piece would); Run raises what the iteration raises, at the iteration it
// raises it.
class TPixelOrbit {
public:
    TPixelOrbit(const TPixelInputs& in, int32_t x, int32_t y);

    // Runs up to `iterations` more iterations; true once the count is known.
    bool Run(int32_t iterations);
    // Run, with an error ending the orbit as Raised instead of leaving it (a worker's way).
    bool RunCatching(int32_t iterations);
    bool Done() const { return raised_ || std::visit([](const auto& o) { return o.Done(); }, orbit_); }
    bool Raised() const { return raised_; }
    int32_t Count() const;  // once Done and not Raised

    // RunCatching for two orbits of the same path and limit, each exactly as alone; the
    // 150-bit path runs them interleaved.
    friend void RunPair(TPixelOrbit& a, TPixelOrbit& b, int32_t iterations);

private:
    std::variant<TExtendedOrbit, TFixSlicedOrbit> orbit_;
    bool raised_ = false;
};
