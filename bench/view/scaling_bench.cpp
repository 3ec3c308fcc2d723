// How a 150-bit picture would scale past this machine: one real pass with 1 and with 2
// computing threads, timed in wall time and in CPU time per thread (read from /proc/self/task),
// and from these the time projected for 4, 8, 16 and 64 cores as the work divided by the cores
// plus the serial part. The serial part is what the user-interface thread spends on a pass
// whose counts cost nothing: the same view at the limit 1 (the pass's own bookkeeping, yields
// and plotting), measured in the same run.
//
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=N to interleave
// the thread counts; each row prints its counters in seconds.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "compute/compute_pool.h"
#include "coord/coordinates.h"
#include "platform/forms/application.h"
#include "platform/forms/qt/window_system.h"
#include "tests/compute_support/compute_pool_hooks.h"
#include "view/drawing_window.h"

namespace {

struct View {
    const char* name;
    const char* x;
    const char* y;
    Extended xLen, yLen;
    int32_t lim;
};

// The default view at the limit 1 (the pass's own cost: nothing to compute), the README's deep
// view at the limit 10^4, and a strip across the cusp two pixels wide whose 802 pixels each need
// some 1.6 million iterations at the limit 10^7.
const View kViews[] = {
    {"DefaultView1", "-0.5", "-1.2", 2.4L, 2.4L, 1},
    {"DeepView1e4", "0.74364388703715870475209150611", "-0.13182590420531197049323205638", 2e-22L,
     2e-22L, 10000},
    {"CuspStrip1e7", "-0.250000000004", "-0.000000000002", 0.00000000000001L, 0.000000000004L,
     10000000},
};

// CPU seconds of each thread of the process now, by thread id.
std::map<pid_t, double> ThreadCpu()
{
    std::map<pid_t, double> cpu;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return cpu;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // utime and stime are fields 14 and 15; the command name before them may hold spaces.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        unsigned long long utime = 0, stime = 0;
        if (std::sscanf(line.c_str() + close + 2,
                        "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                        &stime) == 2)
            cpu[static_cast<pid_t>(std::atol(entry->d_name))] = (utime + stime) / tick;
    }
    closedir(dir);
    return cpu;
}

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct PassTimes {
    double wall = 0, userInterface = 0, process = 0, workersFromTasks = 0;
};

// One window opened on the view at 150 bits, its first pass timed.
PassTimes TimePass(const View& v, int32_t lim)
{
    Extended xHi, xLo, yHi, yLo;
    DecimalToPair(v.x, xHi, xLo);
    DecimalToPair(v.y, yHi, yLo);
    TComponent owner(nullptr);
    auto* window = new TForm2(&owner);
    const pid_t ui = gettid();
    const std::map<pid_t, double> tasksBefore = ThreadCpu();
    const double wall = Seconds(CLOCK_MONOTONIC), uiCpu = Seconds(CLOCK_THREAD_CPUTIME_ID),
                 processCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    window->InitView(lim, 150, 20, 20, xHi, xLo, yHi, yLo, v.xLen, v.yLen);
    PassTimes t;
    t.wall = Seconds(CLOCK_MONOTONIC) - wall;
    t.userInterface = Seconds(CLOCK_THREAD_CPUTIME_ID) - uiCpu;
    t.process = Seconds(CLOCK_PROCESS_CPUTIME_ID) - processCpu;
    for (const auto& [tid, cpu] : ThreadCpu()) {
        if (tid == ui)
            continue;
        const auto before = tasksBefore.find(tid);
        t.workersFromTasks += cpu - (before == tasksBefore.end() ? 0 : before->second);
    }
    return t;
}

void Scaling(benchmark::State& state)
{
    const View& v = kViews[state.range(0)];
    const int threads = static_cast<int>(state.range(1));
    SetComputeThreads(threads);
    state.SetLabel(std::string(v.name) + ", " + std::to_string(ComputeThreads()) + " thread(s)");
    PassTimes pass, bookkeeping;
    for (auto _ : state) {
        bookkeeping = TimePass(v, 1);
        pass = TimePass(v, v.lim);
        state.SetIterationTime(pass.wall);
    }
    const double serial = bookkeeping.userInterface;
    const double work = pass.process - serial;
    state.counters["wall_s"] = pass.wall;
    state.counters["ui_cpu_s"] = pass.userInterface;
    state.counters["workers_cpu_s"] = pass.workersFromTasks;
    state.counters["process_cpu_s"] = pass.process;
    state.counters["serial_s"] = serial;
    for (int cores : {4, 8, 16, 64})
        state.counters["on" + std::to_string(cores) + "_s"] = work / cores + serial;
}

}  // namespace

BENCHMARK(Scaling)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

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
