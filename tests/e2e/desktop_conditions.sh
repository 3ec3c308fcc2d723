#!/usr/bin/env bash
# End-to-end test of the real program on the desktops it may be started on, on Xvfb with no
# window manager. One case a run:
#   file-limits      few file descriptors (7, 8, a soft 7 under a hard 1024): the usual main
#                    form and picture, Start and Esc; 6: one line and status 1
#   depth-8          an 8-bit screen: one line and status 1 within seconds, never black windows
#   scale-below-one  QT_SCALE_FACTOR / QT_SCREEN_SCALE_FACTORS below 1: the note, then the main
#                    form, picture and zoom exactly as at scale 1
#   little-memory    address-space limits around the least the program starts with: the usual
#                    main form, or one line and a non-zero status, never a hang or a black form
#   identity         the windows' WM_CLASS matches the desktop entry, and they carry the icon
#   euc-jp           an argument typed in an EUC-JP locale reaches the error box as typed
#                    (skipped, status 77, where the locale cannot be made here)
#   no-display       no display set, one that names no server, a platform Qt cannot start:
#                    Qt's lines, one line of the program's and status 1, never an abort
# Every process it starts is ended when it exits, also on failure.
#   desktop_conditions.sh <program> <case> <source folder>
set -uo pipefail

program="$1"
case_name="$2"
source_dir="$3"
. "$(dirname "$0")/../support/x_session.sh"
# Descriptors this script inherited would take numbers a small open-file limit leaves.
exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-

unset ZEPHRANE_THREADS QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_XCB_NO_MITSHM
default_title="Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"

# Presses Start and waits for the default picture; sets drawing.
start_and_draw() {
  focus "$main_window"
  xdotool key --clearmodifiers Return
  drawing=$(window_titled "$default_title") || { fail "$1: Start opened no window"; return 1; }
  wait_for "picture_finished $drawing 400 400" 120 || { fail "$1: the picture was not finished"; return 1; }
}

# Drags from pixel (100,150) to (300,250) of the drawing window and waits for the zoom window
# to finish; sets zoom_title and zoom_picture.
zoom() {
  local before origin
  before=$(xdotool search --onlyvisible --name "^Lim:" | wc -l)
  eval "$(xdotool getwindowgeometry --shell "$drawing" | sed -n 's/^\([XY]\)=/origin_\1=/p')"
  xdotool mousemove --sync $((origin_X + 100)) $((origin_Y + 150)) mousedown 1 \
          mousemove --sync $((origin_X + 200)) $((origin_Y + 200)) \
          mousemove --sync $((origin_X + 300)) $((origin_Y + 250)) mouseup 1
  wait_for '[ "$(xdotool search --onlyvisible --name "^Lim:" | wc -l)" -gt "$before" ]' 30 ||
    { fail "$1: the drag opened no zoom window"; return 1; }
  local zoom_window
  zoom_window=$(xdotool search --onlyvisible --name "^Lim:" | grep -vx "$drawing" | tail -1)
  zoom_title=$(xdotool getwindowname "$zoom_window")
  wait_for "picture_finished $zoom_window 400 200" 120 || { fail "$1: the zoom was not finished"; return 1; }
  zoom_picture=$(picture "$zoom_window")
}

# Ends a program that failed a check before it could be ended as a user would, so that the
# next run starts alone.
abandon() {
  if [ -n "$app_pid" ]; then
    kill -9 "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; app_pid=""
  fi
}

# Esc on the main form ends the program with code 0.
exit_with_esc() {
  focus "$main_window"
  xdotool key --clearmodifiers Escape
  expect_clean_end "$1: Esc" 30
  abandon
}

# The main form, the default picture and a zoom of the program started plainly.
reference() {
  start_program || exit 1
  wait_for 'main_reference=$(picture "$main_window"); [ "$(picture "$main_window")" = "$main_reference" ]' 10
  start_and_draw "plain start" || exit 1
  picture_reference=$(picture "$drawing")
  zoom "plain start" || exit 1
  zoom_title_reference=$zoom_title
  zoom_picture_reference=$zoom_picture
  exit_with_esc "plain start"
}

# The main form as the plain start showed it ($1 names the run).
expect_main_form() {
  if wait_for '[ "$(picture "$main_window")" = "$main_reference" ]' 20; then
    pass "$1: the main form is drawn as usual"
  else
    fail "$1: the main form differs from the plain start's (black?)"
  fi
}

# Runs the command, which must end within 30 seconds with status 1 and the line $1 on
# standard error ($2 names the run).
expect_refusal() {
  local line="$1" what="$2"; shift 2
  timeout 30 "$@" >"$work/refused.log" 2>&1
  local code=$?
  [ "$code" -eq 1 ] && pass "$what: status 1" || fail "$what: status $code"
  grep -qxF -- "$line" "$work/refused.log" && pass "$what: says why" ||
    { fail "$what: no line '$line'"; cat "$work/refused.log"; }
}

case "$case_name" in
file-limits)
  start_xvfb
  reference
  for limits in 7:7 8:8 7:1024; do
    start_command prlimit --nofile="$limits" "$program" || { abandon; continue; }
    soft=$(awk '/^Max open files/ { print $4 }' "/proc/$app_pid/limits")
    [ "$soft" = "${limits#*:}" ] && pass "--nofile=$limits: the soft limit raised to $soft" ||
      fail "--nofile=$limits: soft limit $soft"
    expect_main_form "--nofile=$limits"
    start_and_draw "--nofile=$limits" &&
      { [ "$(picture "$drawing")" = "$picture_reference" ] && pass "--nofile=$limits: the usual picture" ||
          fail "--nofile=$limits: the picture differs"; }
    exit_with_esc "--nofile=$limits"
  done
  expect_refusal "Zephrane: too few file descriptors to start (3 free under the limit of open files, at least 4 needed): raise it with ulimit -n" \
    "--nofile=6" prlimit --nofile=6:6 "$program"
  ;;
depth-8)
  start_xvfb 8
  started=$SECONDS
  expect_refusal "Zephrane: cannot draw on a screen of 8 bits a pixel: a depth of 16 bits or more is needed" \
    "8-bit screen" "$program"
  echo "note: ended after $((SECONDS - started)) s"
  ;;
scale-below-one)
  start_xvfb
  reference
  for setting in QT_SCALE_FACTOR=0.5 QT_SCALE_FACTOR=0.75 QT_SCREEN_SCALE_FACTORS=0.5 \
                 "QT_SCREEN_SCALE_FACTORS=screen=0.5;other=2"; do
    start_command env "$setting" "$program" || { abandon; continue; }
    grep -qxF "Zephrane: $setting: a factor below 1 crops the fixed-size windows, so 1 is used in its place" \
      "$work/app.log" && pass "$setting: the note" || { fail "$setting: no note"; cat "$work/app.log"; }
    expect_main_form "$setting"
    if start_and_draw "$setting"; then
      [ "$(picture "$drawing")" = "$picture_reference" ] && pass "$setting: the whole picture, as at 1" ||
        fail "$setting: the picture differs from scale 1's"
      if zoom "$setting"; then
        [ "$zoom_title" = "$zoom_title_reference" ] && pass "$setting: the zoom opens on the dragged rectangle" ||
          fail "$setting: zoom caption '$zoom_title', at 1 '$zoom_title_reference'"
        [ "$zoom_picture" = "$zoom_picture_reference" ] && pass "$setting: the zoom's picture as at 1" ||
          fail "$setting: the zoom's picture differs"
      fi
    fi
    exit_with_esc "$setting"
  done
  # A factor of 1 or more is the user's and Qt's: no note.
  start_command env QT_SCALE_FACTOR=2 "$program" && {
    grep -q '^Zephrane:' "$work/app.log" && fail "QT_SCALE_FACTOR=2: a note" || pass "QT_SCALE_FACTOR=2: no note"
    exit_with_esc "QT_SCALE_FACTOR=2"
  }
  ;;
identity)
  start_xvfb
  entry="$source_dir/packaging/io.github.zephrane.Zephrane.desktop"
  wm_class_of_entry=$(sed -n 's/^StartupWMClass=//p' "$entry")
  # The 48-pixel icon as _NET_WM_ICON holds it: width, height, then 0xAARRGGBB a pixel.
  icon48=$(printf '48, 48'; convert "$source_dir/packaging/icon/zephrane-48.png" -depth 8 rgba:- |
           od -An -v -tu1 | tr -s ' \n' '\n\n' | grep . |
           awk '{ c[NR % 4] = $1 } NR % 4 == 0 { printf ", %.0f", c[0] * 16777216 + c[1] * 65536 + c[2] * 256 + c[3] }')
  # Two lists of _NET_WM_ICON values alike: the same size, every channel of every pixel within
  # 2 of the other's (Qt stores the icon premultiplied, which rounds translucent pixels).
  icons_alike() {
    paste -d' ' <(echo "$1" | tr ',' '\n') <(echo "$2" | tr ',' '\n') | awk '
      function d(x, y) { return x > y ? x - y : y - x }
      NF != 2 { bad = 1; exit }
      NR <= 2 { if ($1 != $2) bad = 1; next }
      { for (k = 0; k < 4; k++)
          if (d(int($1 / 256 ^ k) % 256, int($2 / 256 ^ k) % 256) > 2) bad = 1 }
      END { exit bad }'
  }
  start_program || exit 1
  start_and_draw "identity" || exit 1
  for window in "$main_window" "$drawing"; do
    name=$(xdotool getwindowname "$window")
    wm_class=$(xprop -id "$window" WM_CLASS)
    [ "$wm_class" = 'WM_CLASS(STRING) = "Zephrane", "Zephrane"' ] && pass "$name: $wm_class" ||
      fail "$name: $wm_class"
    [[ "$wm_class" == *"\"$wm_class_of_entry\"" ]] && pass "$name: the class is the entry's StartupWMClass" ||
      fail "$name: the entry's StartupWMClass is '$wm_class_of_entry'"
    icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
    # Qt hands the window manager the sizes up to 128 pixels.
    [ "$icons" = "Icon (48 x 48) Icon (128 x 128) " ] && pass "$name: $icons" ||
      fail "$name: _NET_WM_ICON holds '$icons'"
    first=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | cut -d, -f1-2306)
    icons_alike "$first" "$icon48" && pass "$name: the 48-pixel icon is the installed one" ||
      fail "$name: the 48-pixel icon differs from packaging/icon/zephrane-48.png"
  done
  exit_with_esc "identity"
  ;;
little-memory)
  # Address-space limits from where Qt cannot load its platform plugin to where the program
  # starts: each run either starts with the usual main form and ends on Esc, or ends within
  # seconds with status non-zero and a line that says memory is short.
  start_xvfb
  reference
  refused=0; started=0
  for ((megabytes = 80; megabytes <= 160; megabytes += 4)); do
    limit="--as=$((megabytes * 1000000))"
    prlimit "$limit" "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for '! kill -0 $app_pid 2>/dev/null || main_window=$(xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | head -1); ! kill -0 $app_pid 2>/dev/null || [ -n "$main_window" ]' 30
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"; code=$?; app_pid=""
      if [ "$code" -ne 0 ] && grep -qE '^(Zephrane: too little memory to start: |This application failed to start)' "$work/app.log" &&
         ! grep -q 'terminate called' "$work/app.log"; then
        pass "$limit: status $code, $(grep -m1 -E '^(Zephrane|This application)' "$work/app.log")"
        grep -q '^Zephrane: too little memory' "$work/app.log" && refused=$((refused + 1))
      else
        fail "$limit: status $code"; cat "$work/app.log"
      fi
    elif [ -n "${main_window:-}" ]; then
      started=$((started + 1))
      expect_main_form "$limit"
      exit_with_esc "$limit"
    else
      fail "$limit: neither a main form nor an end after 30 s"; cat "$work/app.log"; abandon
    fi
    main_window=""
  done
  [ "$refused" -gt 0 ] && pass "$refused limits gave the program's own line" ||
    fail "no limit gave the program's own line about memory"
  [ "$started" -gt 0 ] && pass "$started limits let the program start" || fail "no limit let the program start"
  ;;
euc-jp)
  locales="$work/locales"
  if ! command -v localedef >/dev/null || ! mkdir -p "$locales" ||
     ! localedef -i ja_JP -f EUC-JP "$locales/ja_JP.EUC-JP" >"$work/localedef.log" 2>&1 ||
     ! localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >>"$work/localedef.log" 2>&1; then
    echo "skip: the ja_JP.EUC-JP and ja_JP.UTF-8 locales cannot be made here (localedef and the locale sources,"
    echo "      Debian package locales, are needed)"; cat "$work/localedef.log" 2>/dev/null
    exit 77
  fi
  start_xvfb
  # The error box Start shows for the third argument, read in the locale of the run: the
  # picture of its client area. The locale's window names are not UTF-8, so windows are found
  # by class.
  box_for() {  # locale argument
    start_command env LOCPATH="$locales" LC_ALL="$1" "$program" 0 0 "$2" || { abandon; return 1; }
    focus "$main_window"
    xdotool key --clearmodifiers Return
    wait_for 'box=$(xdotool search --onlyvisible --class "^Zephrane$" | grep -vx "$main_window" | head -1); [ -n "$box" ]' 20 ||
      { fail "$1: no error box"; abandon; return 1; }
    sleep 0.5
    box_picture=$(picture "$box")
    box_title=$(xprop -id "$box" _NET_WM_NAME)
    focus "$box"; xdotool key --clearmodifiers Return
    wait_for '! xdotool search --onlyvisible --class "^Zephrane$" | grep -qx "$box"' 10
    exit_with_esc "$1"
  }
  # The same words typed in Japanese UTF-8, the locale the program has always read right,
  # first (the language, not only the character set, chooses the fonts).
  start_command() {
    "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 'main_window=$(xdotool search --onlyvisible --class "^Zephrane$" 2>/dev/null | head -1); [ -n "$main_window" ]' ||
      { fail "main form did not appear"; cat "$work/app.log"; return 1; }
  }
  box_for ja_JP.UTF-8 "あ" && utf8_box=$box_picture
  box_for ja_JP.UTF-8 "い" && other_box=$box_picture
  box_for ja_JP.EUC-JP "$(printf 'あ' | iconv -f UTF-8 -t EUC-JP)" && {
    [ "$box_title" = '_NET_WM_NAME(UTF8_STRING) = "ゼフレーン"' ] && pass "EUC-JP: the box's caption" ||
      fail "EUC-JP: the box's caption: $box_title"
    [ "$box_picture" = "${utf8_box:-}" ] && pass "EUC-JP: the box shows the あ typed" ||
      fail "EUC-JP: the box differs from the one for あ typed in UTF-8"
  }
  [ -n "${utf8_box:-}" ] && [ "$utf8_box" != "${other_box:-}" ] && pass "the box's picture tells あ from い" ||
    fail "the boxes for あ and い are alike: the comparison sees no text"
  ;;
no-display)
  unset XDG_SESSION_TYPE
  free_display=90
  while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
    free_display=$((free_display + 1))
  done
  unreachable="Zephrane: no window system could be reached: start it inside a desktop session (DISPLAY or WAYLAND_DISPLAY naming a running one)"
  expect_refusal "$unreachable" "no DISPLAY or WAYLAND_DISPLAY" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
  expect_refusal "$unreachable" "DISPLAY=:$free_display, no server" \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$free_display" "$program"
  # On a Wayland session the program asks Qt for X itself: the user chose no platform.
  expect_refusal "$unreachable" "a Wayland session, DISPLAY=:$free_display, no server" \
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland DISPLAY=":$free_display" "$program"
  expect_refusal "Zephrane: Qt's platform \"no-such-platform\" (QT_QPA_PLATFORM) could not start on this system" \
    "QT_QPA_PLATFORM=no-such-platform" env QT_QPA_PLATFORM=no-such-platform "$program"
  ;;
*)
  echo "unknown case $case_name"; exit 2 ;;
esac

echo "$failures failed"
[ "$failures" -eq 0 ]
