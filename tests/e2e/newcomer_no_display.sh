#!/bin/sh
# newcomer_no_display.sh PROGRAM: started without a display, or with one that does not answer, the
# program says plainly that it needs a graphical session and which display it tried, and ends
# with status 1 rather than aborting.
set -eu
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR="$work"
chmod 700 "$work"

expect_plain_refusal() {  # name, what the message must name, env arguments...
  name=$1
  names=$2
  shift 2
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq 1 ] || fail "$name: exit status $code: $(cat "$work/err")"
  grep -q 'needs a graphical desktop session' "$work/err" || fail "$name: no plain message: $(cat "$work/err")"
  grep -qF "$names" "$work/err" || fail "$name: the message does not name $names: $(cat "$work/err")"
  if grep -q 'Reinstalling' "$work/err"; then fail "$name: Qt's advice was printed"; fi
}

expect_plain_refusal "no display" "neither DISPLAY nor WAYLAND_DISPLAY"
# A display number nobody serves.
n=4242
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
expect_plain_refusal "unreachable display" "\":$n\"" DISPLAY=":$n"
echo "PASS: without a display the program says why and ends with 1"
