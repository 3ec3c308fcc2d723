#!/usr/bin/env bash
# End-to-end test of keys that come faster than a picture is drawn, on Xvfb with no window
# manager: a key held for 20 s with the X server's own repeat, then a burst of 20,000 presses
# 1 ms apart, each into a drawing window that is drawing. Every press handled while a pass
# draws runs a nested pass; the program stays alive, the window finishes its picture, and Esc
# on the main form ends the program with code 0. Every process it starts is ended when it
# exits, also on failure.
set -uo pipefail

program="$1"
. "$(dirname "$0")/../support/x_session.sh"

# The drawing window's 41 x 401 picture: its digest, and whether it is all plotted.
strip_picture() { picture "$drawing"; }
strip_finished() { picture_finished "$drawing" 41 401; }

# After the presses: the program is alive, its title as before and its picture the finished
# one again. $1 names the presses, $2 the stack before them.
check_after() {
  local what="$1" before="$2" after
  after=$(stack_kib)
  if ! alive; then
    fail "$what: the program died"; cat "$work/app.log"; return 1
  fi
  pass "$what: the program is alive"
  echo "   main stack ${before} KiB before, ${after} KiB at the deepest nesting"
  # A pass nested in every press that came while one drew, some 2.6 KiB each; 400 presses
  # or more come in either case.
  [ $((after - before)) -ge 1024 ] && pass "$what: the presses nested" \
    || fail "$what: the stack grew by $((after - before)) KiB only; the presses did not nest"
  if wait_for '[ "$(strip_picture)" = "$reference" ]' 120; then
    pass "$what: the window finished its picture"
  else
    fail "$what: the window's picture is not the finished one"
  fi
  [ "$(xdotool getwindowname "$drawing")" = "$title" ] && pass "$what: the title is unchanged" \
    || fail "$what: title $(xdotool getwindowname "$drawing")"
}

start_xvfb

# 41 columns by the cusp on the 150-bit path, which yields before every pixel it computes: a
# press comes while a pass draws however fast the machine (a pass takes some tenths of a
# second), and the passes left on the stack end soon once the presses stop, as they only
# replot the few columns. Every Right applies the settings again, so each press redraws the
# same picture from scratch. (The caption shows -0.27 truncated to -0.269.)
start_program -0.27 -0.6 0.12 1.2 || exit 1
focus "$main_window"
xdotool key --clearmodifiers Return
drawing=$(window_titled "Lim:1000 Prec:64 P(-0.269,-0.600) Len(1.200E-001,1.200E+000)") \
  || { fail "Start opened no drawing window"; cat "$work/app.log"; exit 1; }
focus "$drawing"
xdotool key --clearmodifiers Right
title="Lim:1000 Prec:150 P(-0.269,-0.600) Len(1.200E-001,1.200E+000)"
window_titled "$title" >/dev/null || { fail "no title after Right"; exit 1; }
sleep 1  # the screen shows the new pass, no longer the finished 64-bit picture
wait_for strip_finished 120 || { fail "the first picture was not finished"; exit 1; }
reference=$(strip_picture)

# --- A key held for 20 s: the X server repeats it (Xvfb: 25 times a second).
focus "$drawing"
before=$(stack_kib)
xdotool keydown Right
sleep 20
xdotool keyup Right
check_after "Right held for 20 s" "$before"

# --- 20,000 presses 1 ms apart.
focus "$drawing"
xdotool key --clearmodifiers Up Down  # a pass draws when the burst begins
before=$(stack_kib)
xdotool key --delay 1 --repeat 20000 --repeat-delay 0 Right
check_after "a burst of 20,000 presses" "$before"

# --- Esc on the main form ends the program once every nested pass has returned.
focus "$main_window"
xdotool key --clearmodifiers Escape
if wait_for '! alive' 60; then
  wait "$app_pid"; code=$?
  app_pid=""
  [ "$code" -eq 0 ] && pass "Esc on the main form ends the program with code 0" || fail "exit code $code"
else
  fail "the program did not end after Esc"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
