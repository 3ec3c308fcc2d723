#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/, and the core libraries they link, with clang in
# build/fuzz (the preset fuzz) and runs each for the given number of seconds (default 15) on a
# copy of its seed corpus, so fuzz/corpus stays as committed.
# Fails when any target reports a finding; the input that caused it is kept under
# build/fuzz/findings/ and named in the summary.
#   scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-15}"
build="$root/build/fuzz"
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2

if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds-per-target]" >&2
  exit 2
fi

echo "== Fuzz build (clang, ASan, UBSan)"
# A tree configured from fuzz/ alone, as it once was, cannot be reconfigured from the top level.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
(cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --workflow --preset fuzz)

# target and the longest input it reads: texts are cut at 4096 bytes, the number targets read
# a fixed number of bytes (two Extended values and Places; an operation, shapes and two operands).
targets=(
  "fuzz_decimal_to_pair 4096"
  "fuzz_pair_to_decimal 21"
  "fuzz_str_to_float 4096"
  "fuzz_fix150 51"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== Fuzzing, ${seconds} s per target"
failed=0
for entry in "${targets[@]}"; do
  read -r target max_len <<<"$entry"
  corpus="$work/$target"
  cp -r "$root/fuzz/corpus/$target" "$corpus"
  log="$build/$target.log"
  status=0
  "$build/fuzz/$target" "$corpus" -max_len="$max_len" -timeout=10 -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  cov="$(grep -ao 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)"
  if [ "$status" -eq 0 ]; then
    printf "%-22s ok       %9s runs, coverage %s, corpus %s inputs\n" \
      "$target" "${runs:-?}" "${cov:-?}" "$(ls "$corpus" | wc -l)"
  else
    failed=1
    artifact="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
    printf '%-22s FINDING  exit %s, input %s, log %s\n' "$target" "$status" \
      "${artifact:-(none)}" "$log"
    pattern='==== FINDING ====|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:'
    grep -a -A2 -m1 -E "$pattern" "$log" | sed 's/^/    /' || true
  fi
done
exit "$failed"
