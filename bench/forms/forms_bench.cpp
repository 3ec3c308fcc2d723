// The costs the render pass pays: a yield with nothing pending (before every 150-bit pixel),
// one plotted pixel, and the full-surface fill that starts every pass.
// Offscreen by default; run under Xvfb with QT_QPA_PLATFORM=xcb xvfb-run -a forms_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"

namespace {

void BM_ProcessMessagesIdle(benchmark::State& state)
{
    TForm form(nullptr);
    form.Show();
    for (int i = 0; i < 10; ++i)
        Application->ProcessMessages();  // let the window settle before measuring
    for (auto _ : state)
        Application->ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesIdle);

// A pass's PlotPixel: pen mode, pen colour, move and the one-pixel line.
void BM_PlotPixel(benchmark::State& state)
{
    TCanvas canvas;
    int x = 0, y = 0;
    for (auto _ : state) {
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Color = x * 0x10101;
        canvas.MoveTo(x, y);
        canvas.LineTo(x, y + 1);
        if (++y == TCanvas::Height) {
            y = 0;
            x = x + 1 == TCanvas::Width ? 0 : x + 1;
        }
    }
    benchmark::DoNotOptimize(canvas.Bits());
}
BENCHMARK(BM_PlotPixel);

// Baseline: the same store into a plain buffer, no clipping, no pen.
void BM_PlotPixelBaseline(benchmark::State& state)
{
    std::vector<uint32_t> bits(TCanvas::Width * TCanvas::Height);
    int x = 0, y = 0;
    for (auto _ : state) {
        bits[y * TCanvas::Width + x] = 0xFF000000u | static_cast<uint32_t>(x * 0x10101);
        benchmark::ClobberMemory();
        if (++y == TCanvas::Height) {
            y = 0;
            x = x + 1 == TCanvas::Width ? 0 : x + 1;
        }
    }
    benchmark::DoNotOptimize(bits.data());
}
BENCHMARK(BM_PlotPixelBaseline);

void BM_FillWholeSurface(benchmark::State& state)
{
    TCanvas canvas;
    TColor color = 0;
    for (auto _ : state) {
        canvas.Brush.SetColor(color++ & 0xFFFFFF);
        canvas.FillRect(0, 0, 400, 400);
        benchmark::DoNotOptimize(canvas.Bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillWholeSurface);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    benchmark::Initialize(&argc, argv);
    RegisterQtWindowSystem();
    TApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
