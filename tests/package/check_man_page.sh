#!/usr/bin/env bash
# Renders a manual page with man itself, groff's warnings on, as a UTF-8 terminal 80 columns
# wide would show it, and fails on any warning (a roff mistake, a character the output cannot
# show) or when the page lacks what it must say.
#   check_man_page.sh <Zephrane.1 or Zephrane.1.gz>
set -uo pipefail

page="$1"
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$out" 2>"$err"
status=$?
missing=()
for text in 'ZEPHRANE(1)' 'XPos' 'YLen' '開始' 'ZEPHRANE_THREADS' 'QT_QPA_PLATFORM' 'EXIT STATUS'; do
  grep -qF -- "$text" "$out" || missing+=("$text")
done
if [ "$status" -ne 0 ] || [ -s "$err" ] || [ ${#missing[@]} -gt 0 ]; then
  echo "man -l $page: exit $status${missing[*]:+, lacks: ${missing[*]}}"
  cat "$err"
  exit 1
fi
