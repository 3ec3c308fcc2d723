#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test:
# the unit and end-to-end tests, then the Debian package (installed into a scratch root, checked
# and started), then the unit tests again under ASan and UBSan, then the compute pool's tests and
# the event storm under TSan, then the fuzz targets for 15 s each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test

echo "== Release build and tests"
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j"$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j"$jobs"

echo "== Debian package"
rm -rf "$root/build/test/package"
cpack --config "$root/build/test/CPackConfig.cmake" -B "$root/build/test/package" >/dev/null
"$root/tests/package/check_package.sh" "$root"/build/test/package/zephrane_*.deb

echo "== Sanitizer build (ASan, UBSan) and tests"
# Any sanitizer report fails its test. Should the system's Qt, fontconfig or glib ever leak on
# their own, tests/lsan.supp may name those libraries; our own code is never suppressed.
cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHRANE_SANITIZE=ON -DZEPHRANE_BENCH=OFF >/dev/null
cmake --build "$root/build/sanitize" -j"$jobs"
lsan_options="print_suppressions=0"
if [ -f "$root/tests/lsan.supp" ]; then
  lsan_options+=":suppressions=$root/tests/lsan.supp"
fi
ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="$lsan_options" \
  ctest --test-dir "$root/build/sanitize" --output-on-failure -j"$jobs" -E EndToEnd

echo "== ThreadSanitizer build of the compute pool's tests and the event storm"
# The storm runs with three computing threads, so the workers race the passes on any machine.
# Any report fails the step; nothing is suppressed.
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPHRANE_TSAN=ON -DZEPHRANE_BENCH=OFF >/dev/null
cmake --build "$root/build/tsan" -j"$jobs" \
  --target view_pool_core_tests view_pool_tests storm_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
QT_QPA_PLATFORM=offscreen "$root/build/tsan/tests/view/view_pool_core_tests"
QT_QPA_PLATFORM=offscreen "$root/build/tsan/tests/view/view_pool_tests"
ZEPHRANE_THREADS=3 QT_QPA_PLATFORM=offscreen "$root/build/tsan/tests/storm/storm_tests"
unset TSAN_OPTIONS

echo "== Fuzzing"
"$root/scripts/fuzz.sh" 15
