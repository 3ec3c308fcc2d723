#!/usr/bin/env bash
# End-to-end test of the real program on its own Xvfb display: presses keys and drags with
# xdotool, reads titles, positions and screen pixels, and checks the exit code.
#   end_to_end.sh <program> [bare|openbox]
# "bare" (the default) runs with no window manager; "openbox" starts openbox on the display
# and checks what the window manager shows: frames, close boxes, no maximise.
# Every process it starts is ended when it exits, also on failure.
set -uo pipefail

program="$1"
mode="${2:-bare}"
. "$(dirname "$0")/../support/x_session.sh"

start_display() {
  start_xvfb
  if [ "$mode" = openbox ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 10 \
      || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
  fi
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
  expect_clean_end "Exit" 20
}

# "r,g,b" of the screen pixel at $1,$2, read with one GetImage of the root, as the screen holds
# it. Not `xwd -root`: when windows use a colormap other than the default one (Qt gives its
# windows a colormap of their own), xwd reads windows that share a colormap and lie inside one
# another through the lowest of them, and the server returns that window's hidden part black:
# a Start window exactly over another one then reads black while the screen shows its picture.
screen_pixel() {
  import -silent -window root -depth 8 -crop "1x1+$1+$2" txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

expect_pixel() {  # x y "r,g,b" what
  local px="$1" py="$2" want="$3"
  if wait_for '[ "$(screen_pixel $px $py)" = "$want" ]' 20; then pass "$4"
  else fail "$4: pixel $px,$py is $(screen_pixel $px $py), expected $want"; fi
}

# A window manager gives the focus to the window it activates (and raises it); with none,
# the focus is set directly and the stacking stays as it is.
key_to() {  # window key...
  local window="$1"; shift
  if [ "$mode" = openbox ]; then
    xdotool windowactivate --sync "$window" 2>/dev/null
  else
    xdotool windowfocus --sync "$window" 2>/dev/null
  fi
  xdotool key --clearmodifiers "$@"
}

# The screen position of a window's client area: "x y".
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}'
}

expect_pixel_in() {  # window x y "r,g,b" what: a pixel of the window's client area
  local origin
  origin=($(client_origin "$1"))
  expect_pixel $((origin[0] + $2)) $((origin[1] + $3)) "$4" "$5"
}

# Where the window manager put a window's frame: its client area less the frame's left and top.
frame_origin() {
  local origin extents
  origin=($(client_origin "$1"))
  extents=($(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,))
  [ ${#extents[@]} -eq 4 ] || extents=(0 0 0 0)
  echo "$((origin[0] - extents[0])),$((origin[1] - extents[2]))"
}

expect_frame_at() {  # window "x,y" what
  local window="$1" want="$2"
  if wait_for '[ "$(frame_origin $window)" = "$want" ]' 5; then pass "$3 at $want"
  else fail "$3 at $(frame_origin "$window"), expected $want"; fi
}


# Waits up to $1 seconds for the program to be idle: a pass finished, or a modal box shown.
wait_quiet() {
  local deadline=$((SECONDS + $1)) before
  while [ $SECONDS -lt $deadline ] && kill -0 "$app_pid" 2>/dev/null; do
    before=$(cpu_ticks); sleep 0.5
    [ $(($(cpu_ticks) - before)) -le $((ticks_per_second / 50)) ] && return 0
  done
  return 1
}

default_title="Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"

# The allowed actions and size hints a window manager reads, for what its title bar offers.
expect_fixed_with_close_box() {  # window what
  local hints actions
  hints="$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)"
  actions="$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)"
  if grep -q "minimum size: 400 by 400" <<<"$hints" && grep -q "maximum size: 400 by 400" <<<"$hints"; then
    pass "$2: minimum and maximum size 400 x 400"
  else
    fail "$2: size hints $hints"
  fi
  grep -q "_NET_WM_ACTION_MAXIMIZE" <<<"$actions" && fail "$2 offers maximise: $actions" \
                                                 || pass "$2 offers no maximise"
  grep -q "_NET_WM_ACTION_CLOSE" <<<"$actions" && pass "$2 has the close box" \
                                             || fail "$2 has no close box: $actions"
}

# --- Two Starts: every Start window opens at the same place, exactly over the one before, and
# the one on top must show its own picture. The first one is redrawn at limit 10 first, which
# turns its pixel (250,150) black where the default picture is yellow, so neither the first
# window's picture nor a black client area passes for the second one's.
two_starts() {
  start_program || return
  pass "main form shown"
  [ "$mode" = openbox ] && expect_frame_at "$main_window" "0,0" "the main form's frame"
  key_to "$main_window" Return
  local first second
  if ! first=$(window_titled "$default_title"); then
    fail "the first Start opened no window"; exit_program key; return
  fi
  expect_pixel_in "$first" 0 0 "72,255,183" "the first Start window shows its picture"
  key_to "$first" Down Down
  window_titled "${default_title/Lim:1000/Lim:10}" >/dev/null || fail "no title after Down, Down"
  expect_pixel_in "$first" 250 150 "0,0,0" "the first window at limit 10"

  key_to "$main_window" Return
  if ! second=$(window_titled "$default_title"); then
    fail "the second Start opened no window"; exit_program key; return
  fi
  [ "$(client_origin "$first")" = "$(client_origin "$second")" ] \
    && pass "the second Start window opened exactly over the first" \
    || fail "the second Start window at $(client_origin "$second"), the first at $(client_origin "$first")"
  expect_pixel_in "$second" 250 150 "255,240,15" "the second Start window shows its own picture"
  expect_pixel_in "$second" 0 0 "72,255,183" "the second Start window's pixel (0,0)"
  expect_pixel_in "$second" 200 200 "0,0,0" "the second Start window's pixel (200,200)"
  if [ "$mode" = openbox ]; then
    wm_checks "$first" "$second"
  else
    exit_program key
  fi
}

# --- What the window manager shows and sends: frames at Left and Top, no maximise, and the
# close boxes of a drawing window (hides it, ends its passes) and of the main form (ends the
# program with exit code 0).
wm_checks() {  # first second: the two Start windows, the second on top
  local first="$1" second="$2" zoom origin
  expect_frame_at "$first" "20,20" "the first Start window's frame"
  expect_frame_at "$second" "20,20" "the second Start window's frame"
  expect_fixed_with_close_box "$main_window" "the main form"
  expect_fixed_with_close_box "$second" "a drawing window"

  # A drag from pixel (100,150) to (300,250) of the window on top opens a zoom window.
  origin=($(client_origin "$second"))
  xdotool mousemove --sync $((origin[0] + 100)) $((origin[1] + 150)) mousedown 1 \
          mousemove --sync $((origin[0] + 200)) $((origin[1] + 200)) \
          mousemove --sync $((origin[0] + 300)) $((origin[1] + 250)) mouseup 1
  if zoom=$(window_titled "Lim:1000 Prec:64 P(0.100,-0.300) Len(1.200E+000,6.000E-001)"); then
    expect_frame_at "$zoom" "40,40" "the zoom window's frame"
  else
    fail "the drag opened no zoom window"
  fi

  # Limit 1000000 gives a pass of many seconds; the close box must end it, not only hide it.
  key_to "$second" Up Up Up
  window_titled "${default_title/Lim:1000/Lim:1000000}" >/dev/null || fail "no title after Up, Up, Up"
  local before busy idle
  before=$(cpu_ticks); sleep 1; busy=$(($(cpu_ticks) - before))
  wmctrl -i -c "$second"
  if wait_for '! xdotool search --onlyvisible --name "^Lim:1000000 " >/dev/null 2>&1' 10; then
    pass "the close box hid the drawing window"
  else
    fail "the close box did not hide the drawing window"
  fi
  sleep 0.5
  before=$(cpu_ticks); sleep 1; idle=$(($(cpu_ticks) - before))
  # The machine may be shared: the pass must have used a fair share of a core, and nothing after.
  if [ "$busy" -ge $((ticks_per_second / 5)) ] && [ "$idle" -le $((ticks_per_second / 20)) ]; then
    pass "the close box ended the window's passes"
  else
    fail "CPU ticks in a second: $busy while drawing, $idle after the close box"
  fi

  wmctrl -i -c "$main_window"
  if wait_for '! kill -0 $app_pid 2>/dev/null' 20; then
    wait "$app_pid"; local code=$?
    app_pid=""
    [ "$code" -eq 0 ] && pass "the main form's close box ends the program with code 0" \
                      || fail "the main form's close box: exit code $code"
  else
    fail "the program did not end after the main form's close box"
  fi
}

start_display
two_starts
if [ "$mode" = openbox ]; then
  echo "$failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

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
  # A pass can raise its error long after its window opened (subnormal steps are slow), and the
  # error box is modal: the main form takes Esc only once that box is closed.
  wait_quiet 30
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
