#!/usr/bin/env bash
# Builds the program and starts it with the arguments given: start.sh [XPos [YPos [XLen [YLen]]]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec "$root/build/release/app/Zephrane" "$@"
