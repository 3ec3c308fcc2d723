#!/usr/bin/env bash
# Remakes the pictures at the top of the README from the real program, on an Xvfb display of
# its own under openbox (for the window frames):
#   docs/main-form-and-window.png  the main form beside the drawing window that Start opened
#   docs/deep-150-bits.png         a view 2e-22 wide, limit 100000, drawn with 150-bit numbers
#   scripts/screenshot.sh [program]   (default: the release build, built when missing)
# The screen is read with ImageMagick's import (one GetImage of the root window): xwd -root
# reads a window lying exactly over another one as black. The deep picture takes about two
# minutes on two idle cores. Needs Xvfb, openbox, xdotool, x11-utils and ImageMagick
# (scripts/install-deps.sh test).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/app/Zephrane}"
if [ $# -eq 0 ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j"$(nproc)") ||
    exit 1
fi
out="$root/docs"
mkdir -p "$out"
. "$root/tests/support/x_session.sh"

deep_view=(0.74364388703715870475209150611 -0.13182590420531197049323205638 2e-22 2e-22)
deep_seconds=1800  # about two minutes on two idle cores; far longer on a busy machine

start_display() {
  start_xvfb
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' 10 ||
    { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
}

# Waits up to $1 seconds until the program has stopped computing: no more than a tick of
# processor time over two seconds. A pass in progress keeps at least one thread busy.
wait_until_drawn() {
  local deadline=$((SECONDS + $1)) before after
  before="$(cpu_ticks)"
  while [ $SECONDS -lt $deadline ]; do
    sleep 2
    after="$(cpu_ticks)"
    [ -n "$after" ] && [ $((after - before)) -le 1 ] && return 0
    before="$after"
  done
  return 1
}

# The first visible drawing window, waiting for one whose title matches $1.
drawing_window() {
  title_pattern="$1"
  wait_for 'found=$(xdotool search --onlyvisible --name "$title_pattern" 2>/dev/null | head -1); [ -n "$found" ]' 30 &&
    echo "$found"
}

press() {  # window key...
  local window="$1"; shift
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}

# "x y width height" of a window with the frame openbox draws around it. xwininfo gives the
# client area's true place on the screen; xdotool's geometry counts the frame twice.
frame_of() {
  local x y width height extents left right top bottom
  read -r x y width height <<<"$(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')"
  read -r left right top bottom <<<"${extents:-0 0 0 0}"
  echo "$((x - left)) $((y - top)) $((width + left + right)) $((height + top + bottom))"
}

# Saves the screen's rectangle from the top left corner of frame $2 to the bottom right corner
# of frame $3 (default $2) as $1.
save_screen() {
  local file="$1" x0 y0 w0 h0 x1 y1 w1 h1 right bottom
  read -r x0 y0 w0 h0 <<<"$(frame_of "$2")"
  read -r x1 y1 w1 h1 <<<"$(frame_of "${3:-$2}")"
  right=$(( x0 + w0 > x1 + w1 ? x0 + w0 : x1 + w1 ))
  bottom=$(( y0 + h0 > y1 + h1 ? y0 + h0 : y1 + h1 ))
  import -silent -window root -crop "$((right - x0))x$((bottom - y0))+$x0+$y0" +repage \
    "$file" && echo "wrote ${file#"$root/"}"
}

end_program() {
  press "$main_window" Escape
  wait_for '! kill -0 $app_pid 2>/dev/null' 20 && wait "$app_pid"
  app_pid=""
}

start_display

# The main form, and the default view that Start opens, moved beside it.
start_program || exit 1
press "$main_window" Return
window="$(drawing_window '^Lim:1000 Prec:64 ')" || { echo "Start opened no window"; exit 1; }
wait_until_drawn 60 || { echo "the default view was not drawn in time"; exit 1; }
read -r _ _ main_width _ <<<"$(frame_of "$main_window")"
xdotool windowmove --sync "$window" "$((main_width + 16))" 0 2>/dev/null
sleep 1
save_screen "$out/main-form-and-window.png" "$main_window" "$window" || exit 1
end_program

# The deep view: Start draws it with 64 bits and limit 1000. Its points escape only after many
# thousands of iterations, so Up, Up raise the limit to 100000, and Right draws it with 150
# bits; each key arrives in a yield of the pass before, so only the last pass runs whole.
start_program "${deep_view[@]}" || exit 1
press "$main_window" Return
window="$(drawing_window '^Lim:1000 Prec:64 ')" || { echo "Start opened no window"; exit 1; }
wait_until_drawn 60 || { echo "the 64-bit deep view was not drawn in time"; exit 1; }
press "$window" Up Up Right
drawing_window '^Lim:100000 Prec:150 ' >/dev/null || { echo "no 150-bit window"; exit 1; }
echo "drawing the deep view with 150 bits (up to $deep_seconds s)"
wait_until_drawn "$deep_seconds" || { echo "the deep view was not drawn in time"; exit 1; }
save_screen "$out/deep-150-bits.png" "$window" || exit 1
end_program
