#!/bin/sh
# newcomer_no_display.sh PROGRAM: when the window platform cannot start (no display, a display that
# does not answer, a platform without its plugin, a platform that does not exist), the program names
# the platform and Qt's own line about its plugin, without Qt's advice to reinstall; only for X11 it
# adds which display it tried. It ends with status 1 rather than aborting.
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR="$work"
chmod 700 "$work"

# A display number nobody serves.
n=4242
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

# case | environment | the failure sentence names | the X display sentence names (empty: none)
while IFS='|' read -r name environment platform display; do
  code=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $environment "$program" >"$work/out" 2>"$work/err" || code=$?
  said=$(cat "$work/err")
  [ "$code" -eq 1 ] || fail "$name: exit status $code: $said"
  grep -qF "the window platform \"$platform\" did not start (Qt: Could not" "$work/err" ||
    fail "$name: the message does not name the platform $platform and Qt's line: $said"
  grep -qF "Qt platform plugin \"$platform\"" "$work/err" || fail "$name: Qt's line about the plugin is missing: $said"
  if grep -q 'Reinstalling\|Available platform plugins' "$work/err"; then fail "$name: Qt's advice was printed"; fi
  if [ -n "$display" ]; then
    grep -q 'needs a graphical desktop session' "$work/err" || fail "$name: no X display sentence: $said"
    grep -qF "$display" "$work/err" || fail "$name: the message does not name $display: $said"
  elif grep -q 'DISPLAY\|X display\|graphical desktop session' "$work/err"; then
    fail "$name: an X display sentence for a platform that is not X11: $said"
  fi
done <<EOF
no display||xcb|neither DISPLAY nor WAYLAND_DISPLAY
unreachable display|DISPLAY=:$n|xcb|":$n"
wayland without its plugin|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-$n|wayland|
a made-up platform|QT_QPA_PLATFORM=nosuchplatform|nosuchplatform|
EOF
echo "PASS: each platform that cannot start is named with Qt's own reason, and the program ends with 1"
