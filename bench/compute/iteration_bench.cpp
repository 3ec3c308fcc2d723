// The 64-bit iteration over whole pictures: with the early exit, without it, and the same
// arithmetic written with no checks at all, each on the same grid in the same run.
#include <benchmark/benchmark.h>

#include "compute/extended_iteration.h"
#include "tests/reference/extended_reference.h"

namespace {

// The iteration with no overflow test, no early exit and no limit check: the baseline.
[[gnu::noinline]] int32_t UncheckedIterate(Extended X, Extended Y, int32_t Lim)
{
    Extended a = 0, b = 0, aa = 0, bb = 0;
    for (int32_t n = 1; n <= Lim; ++n) {
        b = (a * 2) * b - Y;
        a = (aa - bb) - X;
        aa = a * a;
        bb = b * b;
        if (aa + bb > 4)
            return n;
    }
    return NotEscaped;
}

struct View {
    Extended left, top, step, rowStep;
};
constexpr View kDefault{-0.5L, -1.2L, 2.4L / 400, 2.4L / 400};
constexpr View kDeep{1.9398L, -0.001L, 0.002L / 400, 0.002L / 400};  // 0.002 wide at (1.9408, 0)

// Runs iterate over every stride-th column of the 401 x 401 grid; reports pixels per second
// and the equivalent time of the whole picture.
template <class Iterate>
void Picture(benchmark::State& state, const View& view, Iterate iterate, int stride)
{
    const int32_t lim = static_cast<int32_t>(state.range(0));
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int x = 0; x <= 400; x += stride)
            for (int y = 0; y <= 400; ++y)
                benchmark::DoNotOptimize(
                    iterate(x * view.step + view.left, y * view.rowStep + view.top, lim));
        pixels += 401 * ((400 / stride) + 1);
    }
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
    state.counters["stride"] = stride;
}

void DefaultEarlyExit(benchmark::State& s) { Picture(s, kDefault, ExtendedIterate, 1); }
void DefaultPlain(benchmark::State& s)
{
    Picture(s, kDefault, ExtendedIteratePlain, s.range(0) > 1000 ? 40 : 1);
}
void DefaultUnchecked(benchmark::State& s)
{
    Picture(s, kDefault, UncheckedIterate, s.range(0) > 1000 ? 40 : 1);
}
void DeepEarlyExit(benchmark::State& s) { Picture(s, kDeep, ExtendedIterate, 1); }
void DeepPlain(benchmark::State& s)
{
    Picture(s, kDeep, ExtendedIteratePlain, s.range(0) > 1000 ? 40 : 1);
}

// Outside the set every orbit escapes at once: what the early exit costs when it never fires.
constexpr View kOutside{2.5L, 2.5L, 1.0L / 400, 1.0L / 400};
void OutsideEarlyExit(benchmark::State& s) { Picture(s, kOutside, ExtendedIterate, 1); }
void OutsidePlain(benchmark::State& s) { Picture(s, kOutside, ExtendedIteratePlain, 1); }
// No interior and long orbits: the real axis just past the cusp, where orbits crawl through a
// narrow gap for up to about a thousand iterations before they escape (every row the same).
// What the early exit's check costs when it never fires.
constexpr View kNoInterior{-0.26L, 0, 0.00999L / 400, 0};
void NoInteriorEarlyExit(benchmark::State& s) { Picture(s, kNoInterior, ExtendedIterate, 1); }
void NoInteriorPlain(benchmark::State& s) { Picture(s, kNoInterior, ExtendedIteratePlain, 1); }

}  // namespace

BENCHMARK(DefaultUnchecked)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultPlain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DefaultEarlyExit)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepPlain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepEarlyExit)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutsidePlain)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OutsideEarlyExit)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(NoInteriorPlain)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(NoInteriorEarlyExit)->Arg(100000)->Unit(benchmark::kMillisecond);
