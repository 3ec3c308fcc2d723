#!/usr/bin/env bash
# Renders the committed PNG icons from zephrane.svg; run it after changing the SVG
# (rsvg-convert is in Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" zephrane.svg -o "zephrane-$size.png"
done
