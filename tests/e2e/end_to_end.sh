#!/usr/bin/env bash
# End-to-end test of the real program under Xvfb with no window manager: presses keys and
# drags with xdotool, reads titles, positions and screen pixels, and checks the exit code.
# Every process it starts is ended when it exits, also on failure.
set -uo pipefail

program="$1"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
failures=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Waits up to $2 seconds (default 20) for the command $1 to succeed.
wait_for() {
  local deadline=$((SECONDS + ${2:-20}))
  until eval "$1"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for '[ -s "$work/display" ]' 10 || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  export QT_QPA_PLATFORM=xcb
}

start_program() {
  "$program" "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for 'main_window=$(xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | head -1); [ -n "$main_window" ]' \
    || { fail "main form did not appear"; cat "$work/app.log"; return 1; }
}

# Ends the program with Exit — a click on 終了, or with "key" the Esc key on the main form —
# and checks its exit code.
exit_program() {
  xdotool windowfocus --sync "$main_window" 2>/dev/null
  if [ "${1:-click}" = key ]; then
    xdotool key --clearmodifiers Escape
  else
    xdotool mousemove --sync 294 370 click 1
  fi
  if wait_for '! kill -0 $app_pid 2>/dev/null' 20; then
    wait "$app_pid"; local code=$?
    app_pid=""
    [ "$code" -eq 0 ] && pass "Exit ends the program with code 0" || fail "exit code $code"
  else
    fail "the program did not end after Exit"
  fi
}

visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# The window whose title is exactly $1, waiting for it to appear.
window_titled() {
  local title="$1" id
  wait_for 'for id in $(visible_windows "^Lim:"); do [ "$(xdotool getwindowname $id)" = "$title" ] && found=$id && break; done; [ -n "${found:-}" ]' 30 || return 1
  echo "$found"; found=""
}

# "r,g,b" of the screen pixel at $1,$2.
screen_pixel() {
  import -silent -window root -depth 8 -crop "1x1+$1+$2" txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

expect_pixel() {  # x y "r,g,b" what
  local px="$1" py="$2" want="$3"
  if wait_for '[ "$(screen_pixel $px $py)" = "$want" ]' 20; then pass "$4"
  else fail "$4: pixel $px,$py is $(screen_pixel $px $py), expected $want"; fi
}

key_to() {  # window key...
  local window="$1"; shift
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}

start_display

# --- Start with Enter, the caption, pixels, a zoom drag, keys, Esc -----------------------
start_program || exit 1
pass "main form shown"
key_to "$main_window" Return
default_title="Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"
if drawing=$(window_titled "$default_title"); then
  pass "Start opened the default view"
  expect_pixel 20 20 "72,255,183" "pixel (0,0) has escape count 2"
  expect_pixel 220 220 "0,0,0" "pixel (200,200) never escapes"
  expect_pixel 120 220 "0,0,0" "pixel (100,200) never escapes"

  # A drag with the real mouse from pixel (100,150) to (300,250) opens the zoom window.
  xdotool mousemove --sync 120 170 mousedown 1 mousemove --sync 220 220 mousemove --sync 320 270 mouseup 1
  zoom_title="Lim:1000 Prec:64 P(0.100,-0.300) Len(1.200E+000,6.000E-001)"
  if zoom=$(window_titled "$zoom_title"); then
    pass "the drag opened the zoom window"
    eval "$(xdotool getwindowgeometry --shell "$zoom")"
    [ "$X,$Y" = "40,40" ] && pass "zoom window 20 pixels right of and below its parent" \
                          || fail "zoom window at $X,$Y"
    key_to "$zoom" Up
    window_titled "${zoom_title/Lim:1000/Lim:10000}" >/dev/null \
      && pass "Up raised the zoom window's limit" || fail "no title after Up"
  else
    fail "no zoom window titled $zoom_title"
  fi

  # Down twice and Right in the first window: limit 10, the 150-bit path.
  key_to "$drawing" Down Down Right
  if window_titled "Lim:10 Prec:150 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)" >/dev/null; then
    pass "Down, Down, Right give limit 10 and precision 150"
    xdotool windowraise "$drawing"
    expect_pixel 20 20 "72,255,183" "150-bit pixel (0,0)"
    expect_pixel 220 220 "0,0,0" "150-bit pixel (200,200)"
    expect_pixel 419 419 "0,255,255" "150-bit pixel (399,399) escapes at once"
  else
    fail "no title after Down, Down, Right"
  fi

  key_to "$drawing" Escape
  if wait_for '[ "$(visible_windows "^Lim:" | wc -l)" -eq 1 ]' 10; then
    pass "Esc closed only the focused drawing window"
  else
    fail "Esc did not close exactly one window"
  fi
  key_to "$zoom" Escape
  wait_for '[ -z "$(visible_windows "^Lim:")" ]' 10 || fail "the zoom window stayed"
else
  fail "no drawing window titled $default_title"
fi
exit_program

# --- Keys while a picture is drawn: four Ups start ever longer passes, each nested in the
# yields of the one before; the Esc typed right after them is handled within the next yield.
start_program || exit 1
key_to "$main_window" Return
if drawing=$(window_titled "$default_title"); then
  key_to "$drawing" Up Up Up Up Escape
  if wait_for '[ -z "$(visible_windows "^Lim:")" ]' 3; then
    pass "Esc closed the window while its passes were drawing"
  else
    fail "Esc was not handled during the passes"
  fi
fi
exit_program key

# --- A bad third argument: the error box, no drawing window ----------------------------
start_program 0 0 abc || exit 1
key_to "$main_window" Return
if wait_for '[ "$(visible_windows "^ゼフレーン$" | wc -l)" -ge 2 ]' 10; then
  pass "the error box appeared"
else
  fail "no error box for a bad third argument"
fi
[ -z "$(visible_windows "^Lim:")" ] && pass "no drawing window opened" || fail "a drawing window opened"
box=$(visible_windows "^ゼフレーン$" | grep -v "^$main_window$" | head -1)
[ -n "$box" ] && key_to "$box" Return
wait_for '[ "$(visible_windows "^ゼフレーン$" | wc -l)" -eq 1 ]' 10 && pass "the error box closed" || fail "the error box stayed"
exit_program


# --- Hostile command lines: each gives a drawing window or the error box, and the program
# still answers afterwards. A single argument is at most 128 KiB on Linux.
hostile() {  # description, arguments...
  local what="$1"; shift
  start_program "$@" || return
  key_to "$main_window" Return
  if wait_for '[ -n "$(visible_windows "^Lim:")" ] || [ "$(visible_windows "^ゼフレーン$" | wc -l)" -ge 2 ]' 60; then
    pass "$what: a window or the error box"
  else
    fail "$what: neither a window nor the error box"
  fi
  local box
  for box in $(visible_windows "^ゼフレーン$" | grep -v "^$main_window$"); do key_to "$box" Return; done
  exit_program key
}
long_digits="$(head -c 131000 /dev/zero | tr '\0' '7')"
hostile "a 128 KiB integer" "$long_digits"
hostile "a 128 KiB fraction" "0.$long_digits"
hostile "a 128 KiB length" 0 0 "$long_digits"
hostile "non-ASCII digits" "０.５"
hostile "non-ASCII letters" "ü" "é"
hostile "control characters" $'0.5\t' $'\x01'
hostile "nan" 0 0 nan
hostile "inf" 0 0 1 inf
hostile "a huge exponent" 0 0 1e99999
hostile "minus zero" -0 -0 -0
hostile "a bare point and a sign" "+.5" 0 "+.5"
hostile "subnormal steps" 0 0 3.6e-4948 3.6e-4948

echo "$failures failed"
[ "$failures" -eq 0 ]
