#!/bin/bash
# Instructions per iteration of the 150-bit loop, one orbit and two at once, under callgrind:
# 24 long escaping orbits of the deep view at limit 10000, only the loops counted (the points
# are converted outside RunCounted). Usage: bench/fixed/count_instructions.sh <build dir>
# (a build of the test preset whose fixed/, tests/reference/ and platform/runtime/ libraries
# are built; the pair is called through the tests' FixIteratePair).
set -euo pipefail
build=${1:?build directory}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -g -DNDEBUG -I"$source_dir" "$source_dir/bench/fixed/orbit_count_driver.cpp" \
    "$build/tests/reference/libzephrane_test_reference.a" "$build/coord/libzephrane_coord.a" \
    "$build/fixed/libzephrane_fixed.a" "$build/platform/runtime/libzephrane_runtime.a" \
    -lgmpxx -lgmp -o "$work/driver"
for mode in one pairs; do
    valgrind --tool=callgrind --callgrind-out-file="$work/out.$mode" \
        --toggle-collect='*RunCounted*' "$work/driver" "$mode" >"$work/log.$mode" 2>&1
    iterations=$(grep -o '[0-9]* iterations' "$work/log.$mode" | cut -d' ' -f1)
    instructions=$(grep '^summary:' "$work/out.$mode" | cut -d' ' -f2)
    echo "$mode: $instructions instructions, $iterations iterations," \
        "$(echo "scale=1; $instructions / $iterations" | bc) per iteration"
done
