#!/usr/bin/env bash
# End-to-end test of the real program when memory runs out, on Xvfb with no window manager.
# Once the program has started, its address space is limited (prlimit --as) to a little more
# than it uses; then Start is pressed until the error box appears, and in a second run a zoom
# drag is the step that fails. Each time: the box, no half-made window, the program alive after
# the box, the box again at the next try, Esc in a drawing window and on the main form, exit
# code 0, and no crash report. Every process it starts is ended when it exits, also on failure.
#   out_of_memory.sh <program>
# With OOM_SCREENSHOT=<file.png> set, the screen with the last box shown is kept there.
set -uo pipefail

program="$1"
. "$(dirname "$0")/../support/x_session.sh"

# Room above what the program uses once started: a few drawing windows' worth.
headroom=$((24 << 20))
max_steps=60

drawing_windows() { xdotool search --onlyvisible --name "^Lim:" 2>/dev/null | wc -l; }
# An error box: a window titled as the application that is not the main form.
error_box() { xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | grep -vx "$main_window" | head -1; }
top_drawing() { xdotool search --onlyvisible --name "^Lim:" 2>/dev/null | tail -1; }

limit_address_space() {
  local used
  used=$(awk '/^VmSize:/ { print $2 * 1024 }' "/proc/$app_pid/status")
  prlimit --pid "$app_pid" --as=$((used + headroom)):$((used + headroom)) ||
    { fail "prlimit could not limit the address space"; return 1; }
}

# Runs step (a function that makes one more window) until the box appears; each step that
# does not fail must open exactly one window. Sets box, or fails.
step_until_box() {  # step what
  local step="$1" what="$2" n before
  box=""
  for ((n = 1; n <= max_steps; n++)); do
    before=$(drawing_windows)
    "$step"
    if ! wait_for '! alive || [ -n "$(error_box)" ] || [ "$(drawing_windows)" -gt "$before" ]' 60; then
      fail "$what $n: neither a window nor the box"; return 1
    fi
    alive || { fail "$what $n ended the program"; return 1; }
    box=$(error_box)
    if [ -n "$box" ]; then
      pass "$what $n shows the error box, after $((n - 1)) windows opened"
      sleep 0.5
      [ "$(drawing_windows)" -eq "$before" ] && pass "the failed $what opened no window" \
        || fail "the failed $what left $(( $(drawing_windows) - before )) window(s)"
      return 0
    fi
    # The pass ends before the next step: the window shows its whole picture.
    sleep 0.2
  done
  fail "no error box after $max_steps steps of $what"; return 1
}

dismiss_box() {  # what
  focus "$box"
  [ -n "${OOM_SCREENSHOT:-}" ] && import -silent -window root "$OOM_SCREENSHOT" 2>/dev/null
  xdotool key --clearmodifiers Return
  if wait_for '[ -z "$(error_box)" ]' 20 && alive; then pass "$1: the program goes on after the box"
  else fail "$1: the box stayed or the program died"; fi
}

press_start() { focus "$main_window"; xdotool key --clearmodifiers Return; }

# A drag across the 16 x 16 pixels at the top left of the first drawing window's picture, the
# part no later window covers (each opens 20 pixels right of and below it).
drag_in_first() {
  local x=$((first_x + 2)) y=$((first_y + 2))
  xdotool mousemove --sync "$x" "$y" mousedown 1 mousemove --sync $((x + 8)) $((y + 8)) \
    mousemove --sync $((x + 16)) $((y + 16)) mouseup 1
}

# The failing step once more: the box again, and no new window.
expect_box_again() {  # what step
  "$2"
  wait_for '[ -n "$(error_box)" ] || ! alive' 30 && [ "$(drawing_windows)" -eq "$opened" ] &&
    pass "the next $1 shows the box again" || fail "the next $1: no box, or a window"
  alive && box=$(error_box) && [ -n "$box" ] && dismiss_box "the next $1"
}

check_log() {  # what
  if grep -q -e "bad_alloc" -e "terminate called" "$work/app.log"; then
    fail "$1: standard error shows a crash report"; cat "$work/app.log"
  else pass "$1: no crash report"; fi
}

start_xvfb

# --- Start is the step that fails.
start_program 0 0 0.001 0.001 || exit 1
limit_address_space || exit 1
step_until_box press_start "Start" || { cat "$work/app.log"; exit 1; }
opened=$(drawing_windows)
dismiss_box "Start"
expect_box_again Start press_start
# Esc in the drawing window on top closes it; closed windows give their memory back.
closed=0
for ((i = 0; i < 3; i++)); do
  focus "$(top_drawing)"
  xdotool key --clearmodifiers Escape
  wait_for '[ "$(drawing_windows)" -eq $((opened - i - 1)) ]' 20 || break
  closed=$((closed + 1))
done
[ "$closed" -eq 3 ] && pass "Esc closes drawing windows" || fail "Esc closed $closed of 3 windows"
before=$(drawing_windows)
press_start
if wait_for '[ "$(drawing_windows)" -gt "$before" ] || [ -n "$(error_box)" ]' 60 && [ -z "$(error_box)" ]; then
  pass "after three windows closed, Start opens a window again"
else
  fail "after three windows closed, Start still fails"
  box=$(error_box); [ -n "$box" ] && dismiss_box "Start after closing"
fi
sleep 0.5
focus "$main_window"
xdotool key --clearmodifiers Escape
expect_clean_end "Esc on the main form after the box" 30
check_log "Start"

# --- A zoom drag is the step that fails.
start_program 0 0 0.001 0.001 || exit 1
press_start
wait_for '[ "$(drawing_windows)" -eq 1 ]' 30 || { fail "Start opened no window"; exit 1; }
first=$(top_drawing)
read -r first_x first_y < <(xwininfo -id "$first" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
sleep 0.5
limit_address_space || exit 1
step_until_box drag_in_first "zoom" || { cat "$work/app.log"; exit 1; }
opened=$(drawing_windows)
dismiss_box "zoom"
expect_box_again zoom drag_in_first
focus "$(top_drawing)"
xdotool key --clearmodifiers Escape
wait_for '[ "$(drawing_windows)" -eq $((opened - 1)) ]' 20 && pass "Esc closes the top zoom window" ||
  fail "Esc did not close the top zoom window"
focus "$main_window"
xdotool key --clearmodifiers Escape
expect_clean_end "Esc on the main form after the zoom's box" 30
check_log "zoom"

echo "$failures failed"
[ "$failures" -eq 0 ]
