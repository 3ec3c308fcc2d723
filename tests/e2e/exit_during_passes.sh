#!/usr/bin/env bash
# Exit while passes of two windows are nested: the deep view of the README at 150 bits and
# limit 1000000 draws in the first Start window, a second Start opens its window inside that
# pass, then the main form closes. The program must end with code 0 within 5 seconds, not
# when the first window's picture is done.
#   exit_during_passes.sh <program> [esc|close-box|one-thread]
# esc: Esc on the main form, no window manager; close-box: the main form's close box under
# openbox; one-thread: Esc with ZEPHRANE_THREADS=1 (everything on the user-interface thread).
set -uo pipefail

program="$1"
mode="${2:-esc}"
. "$(dirname "$0")/../support/x_session.sh"

deep_view=(0.74364388703715870475209150611 -0.13182590420531197049323205638 2e-22 2e-22)

key_to() {  # window key...
  local window="$1"; shift
  if [ "$mode" = close-box ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null
  else
    xdotool windowfocus --sync "$window" 2>/dev/null
  fi
  xdotool key --clearmodifiers "$@"
}


start_xvfb
if [ "$mode" = close-box ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 10 \
    || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
fi

if [ "$mode" = one-thread ]; then
  start_command env ZEPHRANE_THREADS=1 "$program" "${deep_view[@]}" || exit 1
else
  start_program "${deep_view[@]}" || exit 1
fi

key_to "$main_window" Return
wait_for 'first=$(visible_windows "^Lim:1000 Prec:64 " | head -1); [ -n "$first" ]' 30 \
  || { fail "Start opened no window"; exit 1; }
key_to "$first" Right Up Up Up
wait_for '[ -n "$(visible_windows "^Lim:1000000 Prec:150 ")" ]' 30 \
  || { fail "no 150-bit window at limit 1000000 after Right, Up, Up, Up"; exit 1; }
pass "the first window draws at 150 bits, limit 1000000"

# The second Start runs its window's whole first pass nested in the first window's pass.
key_to "$main_window" Return
if wait_for '[ "$(visible_windows "^Lim:" | wc -l)" -eq 2 ]' 30; then
  pass "a second Start during the pass opened a second window"
else
  fail "the second Start opened no window"
fi

# The case shows something only while the first window's pass still has far to go.
before=$(cpu_ticks); sleep 1; busy=$(($(cpu_ticks) - before))
if [ "$busy" -ge $((ticks_per_second / 5)) ]; then
  pass "still drawing before the exit ($busy ticks in a second)"
else
  fail "the passes had ended before the exit ($busy ticks in a second)"
fi

if [ "$mode" = close-box ]; then
  wmctrl -i -c "$main_window"
  expect_clean_end "the main form's close box over nested passes" 5
else
  key_to "$main_window" Escape
  expect_clean_end "Esc on the main form over nested passes ($mode)" 5
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
