#!/usr/bin/env bash
# End-to-end test of the real program where the system is less kind, on Xvfb with no window
# manager: its own name after the restart that raises the stack limit; no worker on a single
# allowed processor; started through the dynamic loader; a setgid copy, which must not start
# again; an unprivileged user whose process limit lets only some workers start; and an 8 MiB
# stack that cannot be raised, where 1,000 nested presses are handled and a far larger burst
# gets the error box. Every process it starts is ended when it exits, also on failure.
#   system_limits.sh <program>
set -uo pipefail

program="$1"
. "$(dirname "$0")/../support/x_session.sh"

unset ZEPHRANE_THREADS
default_title="Lim:1000 Prec:64 P(-0.500,-1.200) Len(2.400E+000,2.400E+000)"
strip=(-0.27 -0.6 0.12 1.2)
strip_title="Lim:1000 Prec:64 P(-0.269,-0.600) Len(1.200E-001,1.200E+000)"

threads() { ls "/proc/$app_pid/task" | wc -l; }
soft_stack_limit() { awk '/^Max stack size/ { print $4 }' "/proc/$app_pid/limits"; }
# Windows titled as the application: its main form, and any error box it shows.
boxes_and_main() { xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | wc -l; }

# Presses Start on the main form and waits for the drawing window titled $1 to finish its
# w x h picture ($2, $3); sets drawing.
start_and_draw() {
  focus "$main_window"
  xdotool key --clearmodifiers Return
  drawing=$(window_titled "$1") || { fail "Start opened no window titled $1"; return 1; }
  wait_for "picture_finished $drawing $2 $3" 120 || { fail "the picture of $1 was not finished"; return 1; }
}

# Esc on the main form ends the program with code 0 ($1 names the run).
exit_with_esc() {
  focus "$main_window"
  xdotool key --clearmodifiers Escape
  expect_clean_end "$1: Esc" 60
}

# Starts the command, draws the default picture and ends with Esc; threads_seen is the
# program's thread count once the picture is drawn, picture_seen its digest.
run_default() {  # what command...
  local what="$1"; shift
  start_command "$@" || return 1
  start_and_draw "$default_title" 400 400 || return 1
  threads_seen=$(threads)
  picture_seen=$(picture "$drawing")
  exit_with_esc "$what"
}

start_xvfb
chmod 755 "$work"  # the unprivileged user below runs a copy from here
cp "$program" "$work/Zephrane"
program="$work/Zephrane"

# --- Started again with the raised stack limit, the program keeps its own name.
start_program || exit 1
if pgrep -x Zephrane | grep -qx "$app_pid"; then pass "pgrep -x Zephrane finds the program"
else fail "pgrep -x Zephrane finds $(pgrep -x Zephrane | tr '\n' ' '), not $app_pid"; fi
[ "$(cat /proc/$app_pid/comm)" = Zephrane ] && pass "its comm is Zephrane" \
  || fail "comm $(cat /proc/$app_pid/comm)"
ps -o comm= -p "$app_pid" | grep -qx Zephrane && pass "ps shows Zephrane" \
  || fail "ps shows $(ps -o comm= -p "$app_pid")"
start_and_draw "$default_title" 400 400 && reference=$(picture "$drawing")
exit_with_esc "normal start"

# --- One allowed processor: no worker, as with ZEPHRANE_THREADS=1; three threads: two more.
run_default "ZEPHRANE_THREADS=1" env ZEPHRANE_THREADS=1 "$program" && alone=$threads_seen
run_default "taskset -c 0" taskset -c 0 "$program" && one_processor=$threads_seen
run_default "ZEPHRANE_THREADS=3" env ZEPHRANE_THREADS=3 "$program" && three=$threads_seen
if [ -n "${alone:-}" ] && [ -n "${one_processor:-}" ] && [ -n "${three:-}" ]; then
  [ "$one_processor" -eq "$alone" ] && pass "taskset -c 0 starts no worker ($one_processor threads)" \
    || fail "taskset -c 0: $one_processor threads, $alone with no worker"
  [ "$three" -eq $((alone + 2)) ] && pass "ZEPHRANE_THREADS=3 starts two workers" \
    || fail "ZEPHRANE_THREADS=3: $three threads, $alone with no worker"
fi

# --- Through the dynamic loader, /proc/self/exe is the loader: no restart, and the program
# shows the view of its arguments.
loader=/lib64/ld-linux-x86-64.so.2
if [ -x "$loader" ]; then
  start_command "$loader" "$program" "${strip[@]}" && {
    start_and_draw "$strip_title" 41 401 && pass "through the loader: the view of the arguments"
    exit_with_esc "through the loader"
  }
else
  echo "skip: no $loader here"
fi

# --- A setgid copy: a secure exec, where the kernel resets the stack limit at every exec.
# It starts once, on the stack it has.
mkdir -p "$work/setgid"
cp "$program" "$work/setgid/Zephrane"
group=$(getent group nogroup | cut -d: -f3)
if [ -n "$group" ] && [ "$group" != "$(id -g)" ] && chgrp "$group" "$work/setgid/Zephrane" &&
   chmod 2755 "$work/setgid/Zephrane"; then
  start_command prlimit --stack=8388608: "$work/setgid/Zephrane" && {
    secure=$(od -An -tu8 -w16 "/proc/$app_pid/auxv" | awk '$1 == 23 { print $2 }')
    [ "$secure" = 1 ] || echo "note: the setgid bit has no effect here (a nosuid mount?)"
    [ "$(soft_stack_limit)" = 8388608 ] && pass "setgid copy: started once, on the stack it had" \
      || fail "setgid copy: stack limit $(soft_stack_limit)"
    start_and_draw "$default_title" 400 400
    exit_with_esc "setgid copy"
  }
else
  echo "skip: no group to give a setgid copy"
fi

# --- An unprivileged user whose process limit lets only some of seven workers start.
user=zephrane-limits
if [ "$(id -u)" -ne 0 ]; then
  echo "skip: not root, so no unprivileged user can be made for the process-limit run"
elif ! id "$user" >/dev/null 2>&1 && ! useradd --system --no-create-home --shell /usr/sbin/nologin "$user"; then
  fail "useradd $user failed"
else
  as_user=(setpriv --reuid="$(id -u $user)" --regid="$(id -g $user)" --clear-groups
           env HOME="$work" XDG_RUNTIME_DIR=)
  run_default "as $user, one thread" "${as_user[@]}" ZEPHRANE_THREADS=1 "$program" &&
    user_alone=$threads_seen
  if [ -n "${user_alone:-}" ]; then
    limit=$((user_alone + 2))
    run_default "as $user, --nproc=$limit" \
      "${as_user[@]}" ZEPHRANE_THREADS=8 prlimit --nproc=$limit:$limit "$program" && {
      workers=$((threads_seen - user_alone))
      [ "$workers" -lt 7 ] && pass "--nproc=$limit: $workers of 7 workers started" \
        || fail "--nproc=$limit: all $workers workers started"
      [ "$picture_seen" = "$reference" ] && pass "--nproc=$limit: the picture is the usual one" \
        || fail "--nproc=$limit: the picture differs"
    }
  fi
fi

# --- An 8 MiB stack that cannot be raised: the guard measures what is left of it.
start_command prlimit --stack=8388608:8388608 "$program" "${strip[@]}" || exit 1
start_and_draw "$strip_title" 41 401 || exit 1
focus "$drawing"
xdotool key --clearmodifiers Right
title="Lim:1000 Prec:150 P(-0.269,-0.600) Len(1.200E-001,1.200E+000)"
window_titled "$title" >/dev/null || { fail "no title after Right"; exit 1; }
sleep 1
wait_for "picture_finished $drawing 41 401" 120 || { fail "the 150-bit picture was not finished"; exit 1; }
reference=$(picture "$drawing")

before=$(stack_kib)
xdotool key --delay 1 --repeat 1000 --repeat-delay 0 Right
if wait_for '[ "$(picture "$drawing")" = "$reference" ]' 120 && alive; then
  grown=$(($(stack_kib) - before))
  # Every press came while a pass drew, so each nested one deeper: some 2.5 KiB a press.
  [ "$grown" -ge 2000 ] && pass "1,000 presses nested on the 8 MiB stack ($grown KiB)" \
    || fail "the stack grew by $grown KiB only: the presses did not nest"
  [ "$(boxes_and_main)" -eq 1 ] && pass "1,000 nested presses: all handled, no error box" \
    || fail "1,000 nested presses: an error box appeared"
else
  fail "after 1,000 presses the program died or did not finish its picture"; cat "$work/app.log"
fi

xdotool key --clearmodifiers Up Down  # a pass draws when the burst begins
xdotool key --delay 1 --repeat 8000 --repeat-delay 0 Right
if wait_for '[ "$(boxes_and_main)" -ge 2 ]' 60 && alive; then
  pass "8,000 presses on the 8 MiB stack: the error box, the program alive"
  box=$(xdotool search --onlyvisible --name "^ゼフレーン$" | grep -vx "$main_window" | head -1)
  focus "$box"
  xdotool key --clearmodifiers Return
  if wait_for '[ "$(picture "$drawing")" = "$reference" ]' 120 && alive; then
    pass "after the box the window finishes its picture"
  else
    fail "after the box the program died or did not finish its picture"
  fi
  exit_with_esc "8 MiB stack"
else
  fail "8,000 presses: no error box, or the program died"; cat "$work/app.log"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
