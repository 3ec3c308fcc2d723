// Whole render passes of a drawing window (yields, palette, cache, plotting) beside a bare
// grid loop over the same iteration, and a repaint from a full cache (what Enter does).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/support/mpfr_iteration.h"
#include "compute/extended_iteration.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "view/drawing_window.h"

namespace {

TForm2* OpenDefault(TComponent* owner, int32_t lim, int32_t prec)
{
    auto* window = new TForm2(owner);
    window->InitView(lim, prec, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
    return window;
}

void BareGrid(benchmark::State& state)
{
    const Extended step = 2.4L / 400;
    for (auto _ : state)
        for (int x = 0; x <= 400; ++x)
            for (int y = 0; y <= 400; ++y)
                benchmark::DoNotOptimize(ExtendedIterate(x * step + -0.5L, y * step + -1.2L,
                                                         static_cast<int32_t>(state.range(0))));
}

void FullPass64(benchmark::State& state)
{
    TComponent owner(nullptr);
    TForm2* window = OpenDefault(&owner, static_cast<int32_t>(state.range(0)), 64);
    for (auto _ : state)
        window->ApplySettings(static_cast<int32_t>(state.range(0)), 64);
}

void RepaintFromCache(benchmark::State& state)
{
    TComponent owner(nullptr);
    TForm2* window = OpenDefault(&owner, 1000, 64);
    for (auto _ : state)
        window->Repaint();
}

// The 150-bit pass yields before every pixel: its share of the time shows here.
void FullPass150Columns(benchmark::State& state)
{
    TComponent owner(nullptr);
    auto* window = new TForm2(&owner);
    // A 0.24-wide strip of the default view: 41 columns of 401 rows, a tenth of the picture.
    window->InitView(static_cast<int32_t>(state.range(0)), 150, 20, 20, -0.5L, 0, -1.2L, 0, 0.24L,
                     2.4L);
    for (auto _ : state)
        window->ApplySettings(static_cast<int32_t>(state.range(0)), 150);
}

// The same strip computed by MPFR at 150 bits in a bare loop: the baseline of the 150-bit pass.
void MpfrStrip150(benchmark::State& state)
{
    MpfrIteration mpfr;
    const Extended step = 2.4L / 400;
    for (auto _ : state)
        for (int x = 0; x <= 40; ++x)
            for (int y = 0; y <= 400; ++y)
                benchmark::DoNotOptimize(mpfr.Iterate(-0.5L, x * step, -1.2L, y * step,
                                                      static_cast<int32_t>(state.range(0))));
}

void YieldOnly(benchmark::State& state)
{
    for (auto _ : state)
        Application->ProcessMessages();
}

}  // namespace

BENCHMARK(BareGrid)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(FullPass64)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(FullPass150Columns)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(MpfrStrip150)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(YieldOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // keeps a platform chosen by the caller
    RegisterQtWindowSystem();
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
