#!/bin/sh
# missing_image.sh PROGRAM: a program whose resources lack the image block3 shows one error box and
# no other window; once the box is dismissed it ends with exit status 1 and leaves no window.
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

"$program" >>"$work/game.log" 2>&1 &
game=$!
child=$game
wait_box_alone() {
  for _ in $(seq 150); do
    [ "$(windows_named '.*')" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "no error box appeared"
}
wait_box_alone
# Once the first window is painted the program waits in its event loop: what it showed before is
# on the screen by then.
first=$(window_named '.*')
grab_when "$work/first.png" "$first" painted "its picture"
[ "$(windows_named '.*')" -eq 1 ] || fail "more than one window is on the screen"
box=$(window_named '^Morvanta$')
[ -n "$box" ] || fail "the one window is not titled Morvanta"
grab "$work/box.png" "$box"
width=$(/usr/bin/convert "$work/box.png" -format '%w' info:)
[ "$width" -lt 420 ] || fail "the window is as wide as the main window, not a message box"
focus "$box"
xdotool key Return
expect_exit "the error box" 1
echo "PASS: one error box, then exit status 1"
