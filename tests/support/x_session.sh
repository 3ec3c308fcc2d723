# Sourced by the scripts that drive the real program on an X display of their own: a scratch
# folder, the record of checks, waiting, an Xvfb, and reading the program's windows. Every
# process a script records in app_pid, wm_pid or xvfb_pid is ended when the script exits, also
# on failure.
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
app_pid=""
failures=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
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

# Starts Xvfb on a free display (no server resets), with $1 bits a pixel (default 24), and
# points DISPLAY and Qt at it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "1024x768x${1:-24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for '[ -s "$work/display" ]' 10 || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  export QT_QPA_PLATFORM=xcb
}

# Starts $program with the given arguments and waits for its main form (main_window).
start_program() { start_command "$program" "$@"; }

# Runs the command (the program, or a command that starts it and becomes it by exec) and
# waits for the program's main form (main_window).
start_command() {
  "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for 'main_window=$(xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | head -1); [ -n "$main_window" ]' \
    || { fail "main form did not appear"; cat "$work/app.log"; return 1; }
}

# Whether the program still runs; its CPU time in clock ticks (user and system, all
# threads), ticks_per_second of them a second; its main thread's stack in KiB, which grows with
# the nesting of handlers and never shrinks.
alive() { kill -0 "$app_pid" 2>/dev/null; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat" 2>/dev/null; }
ticks_per_second=$(getconf CLK_TCK)
stack_kib() { awk '/^VmStk:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null; }

# The visible windows whose title matches the pattern $1.
visible_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }

# Gives the window the keyboard focus and waits until it has it.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null; }

# The drawing window whose title is exactly $1, waiting for it to appear.
window_titled() {
  local title="$1" id
  wait_for 'for id in $(visible_windows "^Lim:"); do [ "$(xdotool getwindowname $id)" = "$title" ] && found=$id && break; done; [ -n "${found:-}" ]' 30 || return 1
  echo "$found"; found=""
}

# A digest of a window's client area as the screen shows it.
picture() { import -silent -window "$1" -depth 8 rgb:- 2>/dev/null | md5sum; }

# True when the screen shows every pixel of the picture in the window's top-left w x h: a
# pass first fills the window with the background colour 240,240,240, which no escape colour is.
picture_finished() {  # window w h
  local unplotted
  unplotted=$(import -silent -window "$1" -crop "$2x$3+0+0" +repage -depth 8 txt:- 2>/dev/null |
              grep -c '#F0F0F0')
  [ "$unplotted" -eq 0 ]
}

# Waits up to $2 seconds for the program to end and checks that it ended with code 0; $1
# names what ended it.
expect_clean_end() {
  if wait_for '! kill -0 $app_pid 2>/dev/null' "$2"; then
    wait "$app_pid"; local code=$?
    app_pid=""
    [ "$code" -eq 0 ] && pass "$1 ends the program with code 0" || fail "$1: exit code $code"
  else
    fail "the program did not end after $1"
  fi
}
