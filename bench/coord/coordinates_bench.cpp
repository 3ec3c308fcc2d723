// Both conversions over growing lengths: the work per digit or place is constant, so the
// times should grow linearly.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "coord/coordinates.h"

namespace {

// "-0." followed by `digits` fraction digits that never settle into a short cycle.
std::string CoordinateText(int64_t digits)
{
    std::string text = "-0.";
    uint32_t state = 12345;
    for (int64_t i = 0; i < digits; ++i) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('0' + (state >> 16) % 10);
    }
    return text;
}

void BM_DecimalToPair(benchmark::State& state)
{
    const std::string text = CoordinateText(state.range(0));
    Extended hi = 0, lo = 0;
    for (auto _ : state) {
        DecimalToPair(text, hi, lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(lo);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecimalToPair)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

void BM_PairToDecimal(benchmark::State& state)
{
    Extended hi = 0, lo = 0;
    DecimalToPair("-0.743643887037158704752191506114774", hi, lo);
    const int32_t places = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        std::string text = PairToDecimal(places, hi, lo);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairToDecimal)->Arg(10)->Arg(1000)->Arg(100000)->Complexity(benchmark::oN);

}  // namespace
