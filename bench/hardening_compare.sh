#!/usr/bin/env bash
# What the hardening flags cost the 150-bit and 64-bit loops: the same benchmarks from a build
# without them and one with them, run in turn (the order swapped every round), CPU time per
# benchmark as the median over the rounds, and the hardened build's change against the plain one.
#   hardening_compare.sh <plain build dir> <hardened build dir> [rounds]
# The two builds, from a checkout:
#   cmake --preset test -B build/bench-plain -DZEPHRANE_HARDEN=OFF -DZEPHRANE_TESTS=OFF
#   cmake --build build/bench-plain --target fixed_bench compute_iteration_bench -j2
#   cmake --build build/test --target fixed_bench compute_iteration_bench -j2
set -euo pipefail

plain="$1"
hardened="$2"
rounds="${3:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The loops the program spends its time in: the 150-bit iteration one orbit and two at a time
# (the default picture, and the deep view stopping on a repeated orbit), the 64-bit iteration
# on the default picture and near the cusp.
declare -A filter=(
  [fixed/fixed_bench]='^BM_FixIterate(DefaultPicturePlain|DefaultPicturePairs)/1000$|^BM_FixIterateDeepView/10000$'
  [compute/compute_iteration_bench]='^(DefaultEarlyExit|DeepEarlyExit)/1000$|^NoInteriorEarlyExit'
)

run() {  # build program round
  "$1/bench/$2" --benchmark_filter="${filter[$2]}" --benchmark_format=csv 2>/dev/null |
    awk -F, -v build="$(basename "$1")" -v round="$3" \
      'BEGIN { ms["ns"] = 1e-6; ms["us"] = 1e-3; ms["ms"] = 1; ms["s"] = 1e3 }
       NR > 1 && $1 != "" { gsub(/"/, "", $1); print build, $1, $4 * ms[$5] }' >>"$work/times"
}

echo "Processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
for ((round = 1; round <= rounds; ++round)); do
  for program in "${!filter[@]}"; do
    if ((round % 2)); then
      run "$plain" "$program" "$round"; run "$hardened" "$program" "$round"
    else
      run "$hardened" "$program" "$round"; run "$plain" "$program" "$round"
    fi
  done
done

# Median CPU time (ms per benchmark iteration) per build and benchmark.
sort -k1,1 -k2,2 -k3,3g "$work/times" | awk '
  { key = $1 " " $2; times[key, ++count[key]] = $3 }
  END {
    for (key in count) {
      n = count[key]
      median = n % 2 ? times[key, (n + 1) / 2] : (times[key, n / 2] + times[key, n / 2 + 1]) / 2
      print key, median, n
    }
  }' >"$work/medians"
printf '%-42s %14s %14s %8s\n' "benchmark (CPU time, median)" "$(basename "$plain")" \
  "$(basename "$hardened")" "change"
awk -v plain="$(basename "$plain")" -v hardened="$(basename "$hardened")" '
  { median[$1, $2] = $3; names[$2] = 1 }
  END {
    for (name in names)
      if ((plain, name) in median && (hardened, name) in median) {
        p = median[plain, name]; h = median[hardened, name]
        printf "%-42s %11.3f ms %11.3f ms %+7.2f%%\n", name, p, h, (h - p) / p * 100
      }
  }' "$work/medians" | sort
echo "($rounds rounds, the two builds in turn)"
