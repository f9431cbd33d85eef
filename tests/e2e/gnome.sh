#!/bin/sh
# gnome.sh PROGRAM APP_ID: the game under GNOME's own compositor, mutter, headless with a virtual
# monitor, on a session bus and a runtime folder of its own. Started as from a GNOME session (no
# platform chosen), it comes up through XWayland with the desktop entry's name APP_ID as its window
# class, and a question is opened and answered with the keyboard there; started with
# QT_QPA_PLATFORM=wayland it stays a native Wayland client, whose app id is APP_ID. Skipped where
# mutter, dbus-run-session or Xwayland is missing.
set -eu
program=$1
app_id=$2

for tool in mutter dbus-run-session Xwayland xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY XAUTHORITY

work=$(mktemp -d)
session=""
game=""
stop_game() {
  if [ -n "$game" ]; then
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
  fi
  game=""
}
stop() {
  stop_game
  if [ -n "$session" ]; then
    # mutter first: its session bus goes with it.
    pkill -P "$session" 2>/dev/null || true
    kill "$session" 2>/dev/null || true
    wait "$session" 2>/dev/null || true
  fi
  session=""
}
trap 'stop; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/game"
cd "$work/game"

where="start"
fail() {
  echo "FAIL ($where): $*"
  for log in mutter game; do
    [ -f "$work/$log.log" ] && grep -v '^\[' "$work/$log.log" | sed "s/^/  $log: /" | tail -n 15
  done
  exit 1
}

dbus-run-session -- mutter --headless --wayland --virtual-monitor 1280x1024 --wayland-display=morvanta-gnome \
  >"$work/mutter.log" 2>&1 &
session=$!
# mutter names the X display it serves for XWayland, and keeps its key beside its socket.
x=""
for _ in $(seq 150); do
  kill -0 "$session" 2>/dev/null || fail "mutter ended at start"
  x=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log" | head -n 1)
  key=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1 || true)
  [ -n "$x" ] && [ -n "$key" ] && [ -S "$XDG_RUNTIME_DIR/morvanta-gnome" ] && break
  sleep 0.1
done
[ -n "$x" ] && [ -n "$key" ] || fail "mutter started no X display"
export DISPLAY="$x" XAUTHORITY="$key" WAYLAND_DISPLAY=morvanta-gnome XDG_CURRENT_DESKTOP=GNOME

# The visible X windows of the game with this title.
windows_named() {
  xdotool search --all --onlyvisible --pid "$game" --name "$1" 2>/dev/null || true
}
# wait_count TITLE N WHAT: until the game shows N windows of that title.
wait_count() {
  for _ in $(seq 150); do
    kill -0 "$game" 2>/dev/null || fail "the game ended ($3)"
    [ "$(windows_named "$1" | wc -l)" -eq "$2" ] && return 0
    sleep 0.1
  done
  fail "$3"
}

where="GNOME, as the desktop starts it"
WAYLAND_DEBUG=1 "$program" >"$work/game.log" 2>&1 &
game=$!
for _ in $(seq 150); do
  kill -0 "$game" 2>/dev/null || fail "the game ended at start"
  [ -n "$(windows_named '^Morvanta$')" ] && break
  # A native start shows its window without any X window to find.
  grep -q 'xdg_toplevel@[0-9]*\.set_title' "$work/game.log" && fail "the game came up as a native Wayland client"
  sleep 0.1
done
main=$(windows_named '^Morvanta$' | head -n 1)
[ -n "$main" ] || fail "no window of the game appeared on mutter's X display"
class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
[ "$class" = "$app_id" ] || fail "the window's class is '$class', not $app_id"

# mutter gives the new window the keyboard; Ctrl+N asks, Return answers the question's default.
for _ in $(seq 100); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ] || fail "the main window did not get the keyboard"
xdotool key ctrl+n
wait_count '^Morvanta$' 2 "Ctrl+N showed no question"
box=$(windows_named '^Morvanta$' | grep -vx "$main" | head -n 1)
for _ in $(seq 100); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ] || fail "the question did not get the keyboard"
xdotool key Return
wait_count '^Morvanta$' 1 "Return did not answer the question"
stop_game

where="GNOME, Wayland chosen"
QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$program" >"$work/game.log" 2>&1 &
game=$!
for _ in $(seq 150); do
  kill -0 "$game" 2>/dev/null || fail "the game ended at start"
  grep -q 'xdg_toplevel@[0-9]*\.set_app_id' "$work/game.log" && break
  sleep 0.1
done
grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/game.log" ||
  fail "the native window's app id is not $app_id: $(grep -o 'set_app_id([^)]*)' "$work/game.log" | head -n 1)"
[ -z "$(windows_named '')" ] || fail "the game opened an X window although Wayland was chosen"
stop_game

echo "PASS: under mutter the game comes up through XWayland as $app_id and answers a question by keys; natively its app id is $app_id"
