#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing.
#   install-deps.sh run    what building and starting the program needs
#   install-deps.sh test   that, plus what the tests, sanitizers, fuzzers and benchmarks need,
#                          and what building and checking the Debian package needs
set -euo pipefail

run_packages=(g++ cmake make pkg-config qt6-base-dev libgl-dev fonts-ipafont-gothic)
test_packages=(googletest libgtest-dev libbenchmark-dev libgmp-dev libmpfr-dev
               clang libclang-rt-14-dev libtsan2 xvfb xauth xdotool x11-utils x11-apps imagemagick
               dpkg-dev file desktop-file-utils appstream lintian devscripts man-db openbox wmctrl
               locales)

case "${1:-run}" in
  run)  wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)    echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
