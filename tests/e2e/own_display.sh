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
xvfb=""
trap '[ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }' EXIT
trap 'exit 143' INT TERM

# start_server N: an Xvfb on display N, true once it answers there as the holder of N's lock. It
# does not reset when its last client leaves (as after that first answer, or a test's xprop), for
# a client that connects during a reset is refused. A
# server started with -displayfd takes no lock, and two of them starting at the same moment can
# settle on one number, the loser taking the winner's socket with it; so the number is ours to
# choose, the server's lock decides, and our servers start one at a time.
start_server() {
  [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ] || return 1
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp -noreset 9>&- >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    kill -0 "$xvfb" 2>/dev/null || break
    if xdpyinfo -display ":$1" >/dev/null 2>&1; then
      [ "$(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb" ] && return 0
      break
    fi
    sleep 0.05
  done
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  return 1
}
n=""
exec 9>"${TMPDIR:-/tmp}/morvanta-own-display.lock"
flock 9
for candidate in $(seq 20 220); do
  start_server "$candidate" && { n=$candidate; break; }
done
exec 9>&-
if [ -z "$n" ]; then
  echo "FAIL: Xvfb did not start on any display from :20 to :220"
  exit 1
fi
status=0
MORVANTA_TEST_DISPLAY=":$n" sh "$@" || status=$?
# A server that ended under the test explains its failure better than the test can.
if ! kill -0 "$xvfb" 2>/dev/null; then
  code=0
  wait "$xvfb" || code=$?
  xvfb=""
  echo "FAIL: the X server of display :$n ended during the test (status $code)"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
