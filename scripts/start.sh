#!/usr/bin/env bash
# Builds the program and starts it with the arguments given: start.sh [XPos [YPos [XLen [YLen]]]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DZEPHRANE_BENCH=OFF \
      -DZEPHRANE_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target Zephrane -j"$(nproc)"
exec "$root/build/release/app/Zephrane" "$@"
