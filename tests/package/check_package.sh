#!/usr/bin/env bash
# Checks the Debian package CPack made: runs lintian on it, unpacks it into a scratch root with
# dpkg -x, checks that the desktop entry, icons and AppStream metadata are in their places and
# name each other, validates the entry and the metadata, renders the manual page, checks the
# dependencies and the recommended Wayland plugin, and starts the installed program under Xvfb
# until its main form shows, then ends it with Esc.
#   check_package.sh <zephrane_*.deb>
set -uo pipefail

deb="$1"
id=io.github.zephrane.Zephrane
. "$(dirname "$0")/../support/x_session.sh"
root="$work/root"

dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
share="$root/usr/share"
desktop="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"
program="$root/usr/bin/Zephrane"

# Every file in its place, the icons at the size their folder names.
for file in "$program" "$desktop" "$metainfo" "$share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$file" ] && pass "${file#"$root"}" || fail "missing ${file#"$root"}"
done
for size in 48 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  got="$(identify -format '%m %wx%h' "$icon" 2>/dev/null)"
  [ "$got" = "PNG ${size}x${size}" ] && pass "${icon#"$root"}" || fail "${icon#"$root"} is '$got'"
done

# The entry starts the installed program with no arguments and shows the installed icon; the
# metadata launches that entry.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = Zephrane ] && pass "Exec=Zephrane" || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] && pass "Icon=$id" || fail "Icon is '$(key Icon)'"
[ "$(key Name)" = Zephrane ] && [ "$(key 'Name\[ja\]')" = "ゼフレーン" ] &&
  pass "Name and Name[ja]" || fail "names are '$(key Name)' and '$(key 'Name\[ja\]')'"
# A task bar groups the windows under the entry by their class (WM_CLASS "Zephrane",
# "Zephrane"; the desktop file name Qt sets is the entry's id).
[ "$(key StartupWMClass)" = Zephrane ] && pass "StartupWMClass=Zephrane" ||
  fail "StartupWMClass is '$(key StartupWMClass)'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" &&
  pass "metadata launches $id.desktop" || fail "metadata does not launch $id.desktop"
desktop-file-validate "$desktop" && pass "desktop-file-validate" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 &&
  pass "appstreamcli validate" || { fail "appstreamcli validate"; cat "$work/appstream.log"; }

# Debian's own checks: errors, warnings and informational tags alike. The maintainer's address
# is the distributor's to set (ZEPHRANE_PACKAGE_MAINTAINER); the default one is flagged, and only
# tags about that address are let through.
maintainer="$(dpkg-deb -f "$deb" Maintainer)"
address="${maintainer##*<}"
address="${address%>*}"
address_tags=" bogus-mail-host bogus-mail-host-in-debian-changelog mail-address-loops-or-bounces "
lintian -I --fail-on none --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>"$work/lintian.err"
lintian_status=$?
other_tags=""
while read -r severity package tag context; do
  # Every kind of tag counts ("N:" lines only explain the tag before them).
  [[ "$severity" == [A-Z]: && "$severity" != N: ]] || continue
  [[ "$address_tags" == *" $tag "* && "$context" == *"$address"* ]] && continue
  other_tags+="$severity $package $tag $context"$'\n'
done <"$work/lintian.log"
if [ "$lintian_status" -ne 0 ]; then
  fail "lintian did not run (exit $lintian_status)"; cat "$work/lintian.err"
elif [ -n "$other_tags" ]; then
  fail "lintian"; printf '%s\n' "$other_tags"
else
  pass "lintian -I: no tag but the maintainer's address ($maintainer)"
fi

# The installed program as a distributor builds it: every protection hardening-check knows of.
# Stack clash protection shows only in functions with a large frame; "unknown" means none.
hardening-check "$program" >"$work/hardening.log" 2>&1
hardening_status=$?
[ "$hardening_status" -eq 0 ] && pass "hardening-check passes" || fail "hardening-check (exit $hardening_status)"
for protection in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
                  "Read-only relocations" "Immediate binding" "Control flow integrity" \
                  "Stack clash protection"; do
  state="$(sed -n "s/^ *$protection: //p" "$work/hardening.log")"
  case "$protection: $state" in
    *": yes"* | "Stack clash protection: unknown, no -fstack-clash-protection instructions found")
      pass "$protection: $state" ;;
    *) fail "$protection: '$state'" ;;
  esac
done

# The manual page where man looks for it, rendered by man without a warning.
page="$share/man/man1/Zephrane.1.gz"
"$(dirname "$0")/check_man_page.sh" "$page" &&
  pass "man -l renders ${page#"$root"} without warnings" || fail "manual page ${page#"$root"}"

# The libraries the program links (found by dpkg-shlibdeps) and what it loads at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
               fonts-ipafont-gothic; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] && pass "depends on $package" ||
    fail "Depends lacks $package: $depends"
done

# Qt's Wayland platform plugin, which QT_QPA_PLATFORM=wayland (the manual page's advice) loads.
recommends="$(dpkg-deb -f "$deb" Recommends)"
[[ ", $recommends," == *", qt6-wayland,"* || ", $recommends," == *", qt6-wayland "* ]] &&
  pass "recommends qt6-wayland" || fail "Recommends lacks qt6-wayland: '$recommends'"

# The installed program, with the system's Qt, under a bare X server.
start_xvfb
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
if wait_for 'main_window=$(xdotool search --onlyvisible --name "^ゼフレーン$" 2>/dev/null | head -1); [ -n "$main_window" ]'; then
  pass "the installed program shows its main form"
  xdotool windowfocus --sync "$main_window" 2>/dev/null
  xdotool key --clearmodifiers Escape
  if wait_for '! kill -0 $app_pid 2>/dev/null' 20; then
    wait "$app_pid"; code=$?
    app_pid=""
    [ "$code" -eq 0 ] && pass "Esc ends it with code 0" || fail "exit code $code"
  else
    fail "the program did not end on Esc"
  fi
else
  fail "the main form did not appear"
  cat "$work/app.log"
fi

[ "$failures" -eq 0 ] && echo "package: all checks passed" || echo "package: $failures failed"
exit $((failures > 0))
