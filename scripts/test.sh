#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test:
# the unit and end-to-end tests, then the Debian package (installed into a scratch root, checked
# and started), then the unit tests again under ASan and UBSan, then the compute pool's tests and
# the event storm under TSan, then the fuzz targets for 15 s each.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" test
# The configurations are the presets of CMakePresets.json, each building in build/<preset>.
cd "$root"

echo "== Release build and tests"
cmake --preset test >/dev/null
cmake --build --preset test -j"$jobs"
ctest --preset test -j"$jobs"

echo "== Debian package"
rm -rf "$root/build/test/package"
cpack --config "$root/build/test/CPackConfig.cmake" -B "$root/build/test/package" >/dev/null
"$root/tests/package/check_package.sh" "$root"/build/test/package/zephrane_*.deb

echo "== Sanitizer build (ASan, UBSan) and tests"
# Every test but the end-to-end ones (label e2e); any sanitizer report fails its test.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

echo "== ThreadSanitizer build of the compute pool's tests and the event storm"
# The tests labelled tsan, with three computing threads so that the workers race the passes on
# any machine. Any report fails the step; nothing is suppressed.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs"
ctest --preset tsan -j"$jobs"

echo "== Fuzzing"
"$root/scripts/fuzz.sh" 15
