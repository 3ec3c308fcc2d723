// FixMul and the 150-bit iteration beside the same work done with MPFR at 150 bits.
#include <benchmark/benchmark.h>

#include "bench/support/mpfr_iteration.h"
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fixed/fix150.h"
#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"
#include "tests/reference/fix_step_products.h"

namespace {

constexpr int kOperands = 1024;  // a power of two, cycled through with a mask
constexpr mpfr_prec_t kPrecision = 150;

// Operands below 8 in magnitude with random fraction limbs, signs mixed.
std::vector<TFix150> RandomOperands()
{
    std::mt19937_64 engine(0xBE4C);
    std::vector<TFix150> values(kOperands);
    for (TFix150& x : values) {
        x.L0 = static_cast<int32_t>(engine() % 16) - 8;
        x.L1 = static_cast<int32_t>(engine() & FixFractionMask);
        x.L2 = static_cast<int32_t>(engine() & FixFractionMask);
        x.L3 = static_cast<int32_t>(engine() & FixFractionMask);
        x.L4 = static_cast<int32_t>(engine() & FixFractionMask);
        x.L5 = static_cast<int32_t>(engine() & FixFractionMask);
    }
    return values;
}

long double ToExtended(const TFix150& x)
{
    return x.L0 + std::ldexp(static_cast<long double>(x.L1), -30) +
        std::ldexp(static_cast<long double>(x.L2), -60);
}

void BM_FixMul(benchmark::State& state)
{
    const std::vector<TFix150> values = RandomOperands();
    unsigned i = 0;
    for (auto _ : state) {
        TFix150 a = values[i & (kOperands - 1)];
        FixMul(a, values[(i + 1) & (kOperands - 1)]);
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_FixMul);

void BM_FixSquare(benchmark::State& state)
{
    const std::vector<TFix150> values = RandomOperands();
    unsigned i = 0;
    for (auto _ : state) {
        TFix150 a = values[i & (kOperands - 1)];
        FixMul(a, a);
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_FixSquare);

// The square, which forms each cross product once.
void BM_FixSquareOnce(benchmark::State& state)
{
    const std::vector<TFix150> values = RandomOperands();
    unsigned i = 0;
    for (auto _ : state) {
        TFix150 a = values[i & (kOperands - 1)];
        FixSquare(a);
        benchmark::DoNotOptimize(a);
        ++i;
    }
}
BENCHMARK(BM_FixSquareOnce);

// The three products of one iteration step (two squares and the cross product).
void BM_FixStepProducts(benchmark::State& state)
{
    const std::vector<TFix150> values = RandomOperands();
    unsigned i = 0;
    for (auto _ : state) {
        TFixStepProducts p;
        const unsigned raised =
            FixStepProducts(values[i & (kOperands - 1)], values[(i + 1) & (kOperands - 1)], p);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(raised);
        ++i;
    }
}
BENCHMARK(BM_FixStepProducts);

class MpfrOperands {
public:
    MpfrOperands()
    {
        const std::vector<TFix150> values = RandomOperands();
        for (int k = 0; k < kOperands; ++k) {
            mpfr_init2(values_[k], kPrecision);
            mpfr_set_ld(values_[k], ToExtended(values[k]), MPFR_RNDN);
        }
        mpfr_init2(result_, kPrecision);
    }
    ~MpfrOperands()
    {
        for (auto& v : values_)
            mpfr_clear(v);
        mpfr_clear(result_);
    }
    mpfr_ptr operator[](unsigned k) { return values_[k & (kOperands - 1)]; }
    mpfr_ptr Result() { return result_; }

private:
    mpfr_t values_[kOperands];
    mpfr_t result_;
};

void BM_MpfrMul150(benchmark::State& state)
{
    MpfrOperands values;
    unsigned i = 0;
    for (auto _ : state) {
        mpfr_mul(values.Result(), values[i], values[i + 1], MPFR_RNDZ);
        benchmark::DoNotOptimize(values.Result());
        ++i;
    }
}
BENCHMARK(BM_MpfrMul150);

void BM_MpfrSquare150(benchmark::State& state)
{
    MpfrOperands values;
    unsigned i = 0;
    for (auto _ : state) {
        mpfr_mul(values.Result(), values[i], values[i], MPFR_RNDZ);
        benchmark::DoNotOptimize(values.Result());
        ++i;
    }
}
BENCHMARK(BM_MpfrSquare150);

// ---------------------------------------------------------------- pictures

// A view as the render pass computes it, on a subgrid: pixel (x, y) is the point
// (cornerX + x * step, cornerY + y * step), each coordinate as high part plus low part, for
// every columnStride-th column and rowStride-th row. The figures are per iteration, so runs on
// different subgrids compare directly.
struct TView {
    long double cornerX, cornerY, width;
};
struct TGrid {
    int columnStride, rowStride;
};

// The default view, corner (-0.5, -1.2), 401 x 401 pixels 0.006 apart.
constexpr TView kDefaultView{-0.5L, -1.2L, 2.4L};
// The 0.002-wide view on the needle at (1.9408, 0), with much interior.
constexpr TView kNeedleView{1.9398L, -0.001L, 0.002L};
// A view 1e-22 wide at (0.74364388703715870475219150611, -0.13182590420531197049313205638),
// where most pixels run to a limit of 10000.
constexpr TView kDeepView{0.74364388703715870475219150611L - 5e-23L,
                          -0.13182590420531197049313205638L - 5e-23L, 1e-22L};
constexpr int kPixels = 401;

// The subgrid for a run: the loop without the repeat watch at high limits runs on a sparse one
// (and says so in its counters); the early exit on every row of every eighth column.
TGrid GridFor(int32_t lim, bool unwatched)
{
    if (!unwatched || lim <= 1000)
        return {8, 1};
    return lim <= 100000 ? TGrid{40, 10} : TGrid{100, 50};
}

void ReportCounters(benchmark::State& state, int64_t iterations, int64_t executed, TGrid grid);

// Runs body(xLo, yLo) over the view's pixels and reports, per benchmark iteration, the
// iterations a loop without the repeat watch runs ("iterations") and those actually run
// ("executed").
template <typename Body>
void RunView(benchmark::State& state, const TView& view, int32_t lim, TGrid grid, Body body)
{
    const long double step = view.width / 400;
    int64_t iterations = 0, executed = 0;
    for (auto _ : state) {
        iterations = executed = 0;
        for (int x = 0; x < kPixels; x += grid.columnStride) {
            for (int y = 0; y < kPixels; y += grid.rowStride) {
                int32_t foundAt = 0;
                const int32_t count = body(x * step, y * step, &foundAt);
                const int64_t fullRun = count == NotEscaped ? lim : count;
                iterations += fullRun;
                executed += foundAt != 0 ? foundAt : fullRun;
            }
        }
    }
    ReportCounters(state, iterations, executed, grid);
}

void ReportCounters(benchmark::State& state, int64_t iterations, int64_t executed, TGrid grid)
{
    using benchmark::Counter;
    state.counters["iterations"] = static_cast<double>(iterations);
    state.counters["executed"] = static_cast<double>(executed);
    state.counters["columnStride"] = grid.columnStride;
    state.counters["rowStride"] = grid.rowStride;
    // Time per iteration of the loop without the watch, and per iteration actually run.
    state.counters["per_iteration"] = Counter(
        static_cast<double>(iterations), Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["per_executed"] = Counter(static_cast<double>(executed),
                                             Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// One orbit at a time, or two at a time by the pair loop.
enum class TOrbits { One, Pairs };

// The view's pixels in the subgrid, column by column, as points c.
std::vector<TFixOrbit> ViewPoints(const TView& view, TGrid grid)
{
    const long double step = view.width / 400;
    std::vector<TFixOrbit> points;
    for (int x = 0; x < kPixels; x += grid.columnStride) {
        for (int y = 0; y < kPixels; y += grid.rowStride) {
            TFixOrbit orbit;
            FixPoint(view.cornerX, x * step, orbit.cx);
            FixPoint(view.cornerY, y * step, orbit.cy);
            points.push_back(orbit);
        }
    }
    return points;
}

void FixView(benchmark::State& state, const TView& view, TOrbitCheck check,
             const TGrid* grid = nullptr, TOrbits orbits = TOrbits::One)
{
    const auto lim = static_cast<int32_t>(state.range(0));
    const TGrid used = grid != nullptr ? *grid : GridFor(lim, check == TOrbitCheck::NoRepeatWatch);
    if (orbits == TOrbits::One) {
        RunView(state, view, lim, used, [&](long double xLo, long double yLo, int32_t* foundAt) {
            TFix150 cx, cy;
            FixPoint(view.cornerX, xLo, cx);
            FixPoint(view.cornerY, yLo, cy);
            return FixIterateFrom(cx, cy, lim, check, foundAt);
        });
        return;
    }
    // The points are converted beforehand here; a conversion costs next to nothing beside an
    // orbit, so the figures compare with the one-orbit loop's.
    std::vector<TFixOrbit> points = ViewPoints(view, used);
    int64_t iterations = 0, executed = 0;
    for (auto _ : state) {
        iterations = executed = 0;
        for (size_t i = 0; i < points.size(); i += 2) {
            TFixOrbit& a = points[i];
            TFixOrbit spare = a;  // an odd count's last point runs beside a copy of itself
            TFixOrbit& b = i + 1 < points.size() ? points[i + 1] : spare;
            FixIteratePair(a, b, lim, check);
            for (const TFixOrbit* orbit : {&a, &b}) {
                if (orbit == &spare)
                    continue;
                const int64_t fullRun = orbit->count == NotEscaped ? lim : orbit->count;
                iterations += fullRun;
                executed += orbit->repeatFoundAt != 0 ? orbit->repeatFoundAt : fullRun;
            }
        }
    }
    ReportCounters(state, iterations, executed, used);
}

void BM_FixIterateDefaultPicturePlain(benchmark::State& state)
{
    FixView(state, kDefaultView, TOrbitCheck::NoRepeatWatch);
}
BENCHMARK(BM_FixIterateDefaultPicturePlain)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The pair loop, two orbits at a time, as the compute pool runs it.
void BM_FixIterateDefaultPicturePairs(benchmark::State& state)
{
    FixView(state, kDefaultView, TOrbitCheck::NoRepeatWatch, nullptr, TOrbits::Pairs);
}
BENCHMARK(BM_FixIterateDefaultPicturePairs)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The deep view as the program computes it (stopping on a repeated orbit), on every 40th
// column and row: most of these points run to the limit.
constexpr TGrid kDeepGrid{40, 40};

void BM_FixIterateDeepView(benchmark::State& state)
{
    FixView(state, kDeepView, TOrbitCheck::StopOnRepeat, &kDeepGrid);
}
BENCHMARK(BM_FixIterateDeepView)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FixIterateDeepViewPairs(benchmark::State& state)
{
    FixView(state, kDeepView, TOrbitCheck::StopOnRepeat, &kDeepGrid, TOrbits::Pairs);
}
BENCHMARK(BM_FixIterateDeepViewPairs)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FixIterateDefaultPicture(benchmark::State& state)
{
    FixView(state, kDefaultView, TOrbitCheck::StopOnRepeat);
}
BENCHMARK(BM_FixIterateDefaultPicture)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_FixIterateNeedlePlain(benchmark::State& state)
{
    FixView(state, kNeedleView, TOrbitCheck::NoRepeatWatch);
}
BENCHMARK(BM_FixIterateNeedlePlain)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

void BM_FixIterateNeedle(benchmark::State& state)
{
    FixView(state, kNeedleView, TOrbitCheck::StopOnRepeat);
}
BENCHMARK(BM_FixIterateNeedle)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MpfrIterateDefaultPicture(benchmark::State& state)
{
    MpfrIteration mpfr;
    const auto lim = static_cast<int32_t>(state.range(0));
    RunView(state, kDefaultView, lim, GridFor(lim, true),
            [&](long double xLo, long double yLo, int32_t*) {
                return mpfr.Iterate(kDefaultView.cornerX, xLo, kDefaultView.cornerY, yLo, lim);
            });
}
BENCHMARK(BM_MpfrIterateDefaultPicture)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
