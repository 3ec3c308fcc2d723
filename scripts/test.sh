#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the workflow presets of
# CMakePresets.json, stage by stage, then the fuzz targets for 15 s each.
#   test      the unit and end-to-end tests (build/test)
#   package   the Debian package of that build, installed into a scratch root, checked, started
#   sanitize  the unit tests again under ASan and UBSan (build/sanitize)
#   tsan      the compute pool's tests and the event storm under TSan (build/tsan)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" test
cd "$root"
# Workflow presets take no -j: CMake and CTest read these instead.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

cmake --workflow --preset test
rm -rf build/test/package
cmake --workflow --preset package
tests/package/check_package.sh build/test/package/zephrane_*.deb
cmake --workflow --preset sanitize
cmake --workflow --preset tsan
scripts/fuzz.sh 15
