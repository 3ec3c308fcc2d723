#!/usr/bin/env bash
# The longest pixels: a picture at the limit 1000000000 whose pixels need more than 10^8
# iterations each, on one path, with the default threads and with ZEPHRANE_THREADS=1.
#   long_pixels.sh <program> <64|150>
# For each thread setting: Down six times while such a pixel is being worked out gives the
# picture and caption of the limit 1000 (the same picture as a window opened at that limit,
# and the same with one thread as with the default threads); then, with the picture at
# 10^9 drawing again, Esc on the main form ends the program within a second.
set -uo pipefail

program="$1"
path="${2:-150}"
. "$(dirname "$0")/../support/x_session.sh"

if [ "$path" = 150 ]; then
  view=(-0.2500000000000001 -0.0000000000000001 2e-16 2e-16)  # beside the cusp
  to_path=(Right)
else
  view=()  # the default view: its black pixels run to the limit
  to_path=()
fi
up_six=(Up Up Up Up Up Up)
down_six=(Down Down Down Down Down Down)

key_to() {  # window key...
  local window="$1"; shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to $1 seconds for the program to go idle: its picture is done.
wait_idle() {
  local deadline=$((SECONDS + $1)) before
  while [ $SECONDS -lt $deadline ]; do
    before=$(cpu_ticks); sleep 0.5
    [ $(($(cpu_ticks) - before)) -le 2 ] && return 0
  done
  return 1
}

# The window's client area as a PNG.
shoot() {  # window file
  import -window "$1" "$2" 2>/dev/null
}

start_xvfb

for threads in default 1; do
  echo "--- ZEPHRANE_THREADS=$threads, $path bits"
  if [ "$threads" = 1 ]; then
    start_command env ZEPHRANE_THREADS=1 "$program" "${view[@]}" || exit 1
  else
    start_program "${view[@]}" || exit 1
  fi

  # A window at the limit 1000 on this path: the picture Down six times must give.
  key_to "$main_window" Return
  wait_for 'w=$(visible_windows "^Lim:1000 Prec:64 " | head -1); [ -n "$w" ]' 30 \
    || { fail "Start opened no window"; exit 1; }
  [ ${#to_path[@]} -gt 0 ] && key_to "$w" "${to_path[@]}"
  wait_for '[ -n "$(visible_windows "^Lim:1000 Prec:$path ")" ]' 30 \
    || { fail "no window at the limit 1000 on the $path-bit path"; exit 1; }
  wait_idle 60 || fail "the picture at the limit 1000 did not end"
  caption_1000=$(xdotool getwindowname "$w")
  shoot "$w" "$work/at1000.png"

  # Up six times: the same window draws at 10^9.
  key_to "$w" "${up_six[@]}"
  wait_for '[ -n "$(visible_windows "^Lim:1000000000 Prec:$path ")" ]' 30 \
    || { fail "no window at the limit 1000000000"; exit 1; }
  sleep 4
  before=$(cpu_ticks); sleep 1; busy=$(($(cpu_ticks) - before))
  if [ "$busy" -ge $((ticks_per_second / 2)) ]; then
    pass "drawing at 10^9 ($busy ticks in a second)"
  else
    fail "the picture at 10^9 had ended or stalled ($busy ticks in a second)"
  fi

  # Down six times while the long pixels are worked out.
  key_to "$w" "${down_six[@]}"
  if wait_for '[ "$(xdotool getwindowname "$w")" = "$caption_1000" ]' 10; then
    pass "Down six times during a long pixel gives the caption of the limit 1000"
  else
    fail "caption after Down six times: $(xdotool getwindowname "$w")"
  fi
  wait_idle 60 || fail "the picture after Down six times did not end"
  shoot "$w" "$work/down.png"
  if compare -metric AE "$work/at1000.png" "$work/down.png" null: 2>/dev/null; then
    pass "and the picture of the limit 1000"
  else
    fail "the picture after Down six times is not the picture of the limit 1000"
  fi
  if [ "$threads" = 1 ]; then
    if compare -metric AE "$work/at1000.png" "$work/at1000-default.png" null: 2>/dev/null; then
      pass "one thread draws the picture of the default threads"
    else
      fail "one thread draws another picture than the default threads"
    fi
  else
    cp "$work/at1000.png" "$work/at1000-default.png"
  fi

  # Up six times again, and Esc on the main form while the long pixels are worked out.
  key_to "$w" "${up_six[@]}"
  wait_for '[ -n "$(visible_windows "^Lim:1000000000 Prec:$path ")" ]' 30 \
    || { fail "no window at the limit 1000000000 again"; exit 1; }
  sleep 4
  start_ms=$(now_ms)
  key_to "$main_window" Escape
  if wait_for '! kill -0 $app_pid 2>/dev/null' 10; then
    took=$(($(now_ms) - start_ms))
    wait "$app_pid"; code=$?
    app_pid=""
    [ "$code" -eq 0 ] || fail "Esc: exit code $code"
    if [ "$took" -le 1000 ]; then
      pass "Esc on the main form during the long pixels ends the program in $took ms"
    else
      fail "Esc on the main form during the long pixels took $took ms"
    fi
  else
    fail "the program did not end within 10 s of Esc"
  fi
done

echo "$failures failed"
[ "$failures" -eq 0 ]
