#!/bin/sh
# own_display.sh SCRIPT ARGUMENT...: runs an end-to-end script on an X display of its own, which it
# starts on a free number and stops afterwards, so that the end-to-end tests run side by side: keys,
# focus, the window manager and the keyboard map of one never reach another. The script finds the
# display in MORVANTA_TEST_DISPLAY; its exit status is passed on (77: skipped).
set -eu
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps installs it)"
  exit 77
fi
number=$(mktemp)
# Xvfb writes the display's number to the descriptor once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$number"' EXIT
trap 'exit 143' INT TERM
for _ in $(seq 200); do
  [ -s "$number" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$number" ]; then
  echo "FAIL: Xvfb did not start"
  exit 1
fi
status=0
MORVANTA_TEST_DISPLAY=":$(head -n 1 "$number")" sh "$@" || status=$?
exit "$status"
