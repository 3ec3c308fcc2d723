// Runs a fixed set of long escaping orbits near the deep view through FixIterateFrom (one orbit
// at a time) or FixIteratePair (two at a time) and prints the iterations run, so that
// callgrind's instruction count of that one function divided by them gives the instructions
// per iteration (bench/fixed/count_instructions.sh). The points are chosen before the counted
// call and converted outside it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fixed/fix_iteration.h"
#include "tests/reference/fix_orbit_variants.h"

namespace {

constexpr int32_t kLimit = 10000;
constexpr int kOrbits = 24;

// Grid points of the 1e-22-wide deep view that escape after 1000 iterations or more.
std::vector<TFixOrbit> LongEscapingOrbits()
{
    const long double cornerX = 0.74364388703715870475219150611L - 5e-23L;
    const long double cornerY = -0.13182590420531197049313205638L - 5e-23L;
    const long double step = 1e-22L / 400;
    std::vector<TFixOrbit> orbits;
    for (int x = 0; x <= 400 && orbits.size() < kOrbits; x += 7) {
        for (int y = 0; y <= 400 && orbits.size() < kOrbits; y += 13) {
            TFixOrbit orbit;
            FixPoint(cornerX, x * step, orbit.cx);
            FixPoint(cornerY, y * step, orbit.cy);
            const int32_t count = FixIterateFrom(orbit.cx, orbit.cy, kLimit);
            if (count >= 1000 && count != NotEscaped)
                orbits.push_back(orbit);
        }
    }
    return orbits;
}

// The counted part: the loops alone, on points converted beforehand.
[[gnu::noinline]] int64_t RunCounted(std::vector<TFixOrbit>& orbits, bool pairs)
{
    int64_t iterations = 0;
    if (pairs) {
        for (size_t i = 0; i + 1 < orbits.size(); i += 2) {
            FixIteratePair(orbits[i], orbits[i + 1], kLimit);
            iterations += int64_t{orbits[i].count} + orbits[i + 1].count;
        }
    } else {
        for (TFixOrbit& orbit : orbits)
            iterations += FixIterateFrom(orbit.cx, orbit.cy, kLimit);
    }
    return iterations;
}

}  // namespace

// orbit_count_driver one|pairs
int main(int argc, char** argv)
{
    const bool pairs = argc > 1 && std::strcmp(argv[1], "pairs") == 0;
    std::vector<TFixOrbit> orbits = LongEscapingOrbits();
    const int64_t iterations = RunCounted(orbits, pairs);
    std::printf("%zu orbits, %lld iterations\n", orbits.size(), static_cast<long long>(iterations));
    return 0;
}
