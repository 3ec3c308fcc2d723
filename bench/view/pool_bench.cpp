// Whole pictures in wall time, drawn by the user-interface thread alone (ZEPHRANE_THREADS=1)
// and with the compute pool at its default size, in the same run. Each pooled row shows the
// thread count and its speed-up over the one-thread row of the same picture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "compute/compute_pool.h"
#include "coord/coordinates.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "view/drawing_window.h"

namespace {

struct Picture {
    const char* name;
    int32_t lim;
    int32_t prec;
    std::function<void(TForm2*, int32_t lim, int32_t prec)> open;
};

void OpenDefault(TForm2* w, int32_t lim, int32_t prec)
{
    w->InitView(lim, prec, 20, 20, -0.5L, 0, -1.2L, 0, 2.4L, 2.4L);
}

// The deep view, 1e-22 high, xLen wide (1e-22 for the whole picture).
void OpenDeepView(TForm2* w, int32_t lim, int32_t prec, Extended xLen)
{
    Extended xHi, xLo, yHi, yLo;
    DecimalToPair("0.74364388703715870475219150611", xHi, xLo);
    DecimalToPair("-0.13182590420531197049313205638", yHi, yLo);
    w->InitView(lim, prec, 20, 20, xHi, xLo, yHi, yLo, xLen, 1e-22L);
}

// Its first five columns of 401 rows (PixW 4).
void OpenDeepStrip(TForm2* w, int32_t lim, int32_t prec) { OpenDeepView(w, lim, prec, 1e-24L); }

// The whole deep view, 401 x 401 pixels (minutes per picture): only with --whole-deep.
void OpenDeepPicture(TForm2* w, int32_t lim, int32_t prec) { OpenDeepView(w, lim, prec, 1e-22L); }

std::map<std::string, double>& OneThreadSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// Every iteration opens the picture afresh: a full render pass over an empty cache.
void DrawPicture(benchmark::State& state, const Picture& picture, int threads)
{
    SetComputeThreads(threads);
    TComponent owner(nullptr);
    auto* window = new TForm2(&owner);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        picture.open(window, picture.lim, picture.prec);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perPicture = seconds / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    if (threads == 1)
        OneThreadSeconds()[picture.name] = perPicture;
    else if (OneThreadSeconds().count(picture.name) != 0)
        state.counters["speedup"] = OneThreadSeconds()[picture.name] / perPicture;
}

int DefaultThreads()
{
    return ComputeThreadsFromText(std::getenv("ZEPHRANE_THREADS"),
                                  static_cast<int>(std::thread::hardware_concurrency()));
}

const Picture kPictures[] = {
    {"Default150Lim1000", 1000, 150, OpenDefault},
    {"DeepStrip150Lim10000", 10000, 150, OpenDeepStrip},
    {"Default64Lim100000", 100000, 64, OpenDefault},
};

const Picture kWholeDeepPicture = {"Deep150Lim10000", 10000, 150, OpenDeepPicture};

// Removes --whole-deep from the arguments; true when it was there.
bool TakeWholeDeepFlag(int& argc, char** argv)
{
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string(argv[i]) == "--whole-deep")
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

}  // namespace

// pool_bench [--whole-deep] [benchmark options]
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // keeps a platform chosen by the caller
    const bool wholeDeep = TakeWholeDeepFlag(argc, argv);
    RegisterQtWindowSystem();
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int pooled = DefaultThreads();
    std::vector<Picture> pictures(std::begin(kPictures), std::end(kPictures));
    if (wholeDeep)
        pictures.push_back(kWholeDeepPicture);
    for (const Picture& picture : pictures) {
        for (int threads : {1, pooled}) {
            const std::string name =
                std::string("BM_Picture") + picture.name + "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&picture, threads](benchmark::State& s) { DrawPicture(s, picture, threads); })
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(&picture == &pictures.back() && wholeDeep ? 1 : 3);
            if (pooled == 1)
                break;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetComputeThreads(1);
    return 0;
}
