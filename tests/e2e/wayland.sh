#!/bin/sh
# wayland.sh PROGRAM: the game under the weston compositor, natively on Wayland and as an X client
# of XWayland: keys reach the board, and a question closed with Escape gives the keys back (on
# Wayland an arrow 100 ms later moves the piece), leaving nothing else on the screen.
#
# weston runs with its X11 back end in a window on the tests' X display, so that XTEST keys sent to
# that window reach the game through the compositor, and a grab of that window shows its screen.
# Two delays are the compositor's, not the game's, and no client can shorten them:
# - weston's close animation (a fade, on by default) keeps the keyboard focus from every window
#   until it ends, about a second; it is switched off here;
# - under XWayland, weston keeps the keyboard on the closed box's surface until XWayland destroys
#   that surface, about a second after the window went, and the keys of that second reach no
#   window of the game; the arrow is pressed after that second.
set -eu
program=$1

if [ -z "${MORVANTA_TEST_DISPLAY:-}" ]; then
  echo "SKIP: MORVANTA_TEST_DISPLAY is not set (run the script through own_display.sh, as ctest does)"
  exit 77
fi
if ! command -v weston >/dev/null; then
  echo "SKIP: weston is not installed"
  exit 77
fi
export DISPLAY="$MORVANTA_TEST_DISPLAY"
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
unset WAYLAND_DISPLAY

work=$(mktemp -d)
compositor=""
game=""
stop() {
  if [ -n "$game" ]; then
    kill "$game" 2>/dev/null || true
    wait "$game" 2>/dev/null || true
  fi
  if [ -n "$compositor" ]; then
    kill "$compositor" 2>/dev/null || true
    wait "$compositor" 2>/dev/null || true
  fi
  game=""
  compositor=""
}
trap 'stop; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$work/game"
cd "$work/game"

where=""
fail() {
  echo "FAIL ($where): $*"
  for log in weston game; do
    [ -f "$work/$log.log" ] && sed "s/^/  $log: /" "$work/$log.log" | tail -n 15
  done
  # MORVANTA_E2E_KEEP=FOLDER keeps the grabs for a look.
  [ -n "${MORVANTA_E2E_KEEP:-}" ] && rm -rf "$MORVANTA_E2E_KEEP" && cp -r "$work" "$MORVANTA_E2E_KEEP"
  exit 1
}

# No panel, no clock, no screen lock and no animations: the screen changes only when the game
# draws.
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI

# Raw pixels: a PNG would carry the time it was written.
grab() { xwd -id "$screen" -silent | /usr/bin/convert xwd:- -depth 8 rgb:- >"$work/$1.rgb"; }
same() { cmp -s "$work/$1.rgb" "$work/$2.rgb"; }

# settle NAME: grabs until two grabs a tenth of a second apart agree (at most 5 s).
settle() {
  grab "$1"
  for _ in $(seq 50); do
    sleep 0.1
    grab "$1.next"
    if same "$1" "$1.next"; then return 0; fi
    mv "$work/$1.next.rgb" "$work/$1.rgb"
  done
  fail "the screen does not settle ($1)"
}

# start_compositor [--xwayland]: weston in a window of its own on the test display.
start_compositor() {
  : >"$work/weston.log"
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --width=800 --height=700 \
    --socket=morvanta-test --idle-time=0 "$@" >"$work/weston.log" 2>&1 &
  compositor=$!
  screen=""
  for _ in $(seq 100); do
    kill -0 "$compositor" 2>/dev/null || fail "weston ended at start"
    # weston names its window in a way xdotool's search does not read; xwininfo does.
    screen=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ { print $1 }' | tail -n 1)
    [ -n "$screen" ] && [ -S "$XDG_RUNTIME_DIR/morvanta-test" ] && break
    sleep 0.1
  done
  [ -n "$screen" ] || fail "weston's window did not appear"
  settle empty
}

# start_game: the game on the compositor, up once its window stands still on the screen.
start_game() {
  "$@" "$program" >"$work/game.log" 2>&1 &
  game=$!
  for _ in $(seq 100); do
    if ! kill -0 "$game" 2>/dev/null; then
      # The game names the platform that did not start: Qt's plugin for it is missing.
      if grep -q 'window platform "wayland" did not start' "$work/game.log"; then
        echo "SKIP: Qt's Wayland platform plugin (qt6-wayland) is not installed: $(head -n 1 "$work/game.log")"
        exit 77
      fi
      fail "the game ended at start"
    fi
    grab shown
    same empty shown || break
    sleep 0.1
  done
  same empty shown && fail "the game's window did not appear"
  settle start
  xdotool windowfocus --sync "$screen"
}

# change NAME FROM: waits (at most 3 s) until the screen differs from grab FROM, then lets it settle.
change() {
  for _ in $(seq 30); do
    grab "$1"
    same "$2" "$1" || {
      settle "$1"
      return 0
    }
    sleep 0.1
  done
  return 1
}

# becomes NAME TARGET: waits (at most 3 s) until the screen is grab TARGET again.
becomes() {
  for _ in $(seq 30); do
    grab "$1"
    same "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Left moves the piece, and Right puts it back: "moved" is the screen with the piece one left.
keys_reach_the_board() {
  settle before
  xdotool key Left
  change moved before || fail "Left did not reach the board"
  xdotool key Right
  becomes back before || fail "Right did not put the piece back"
}

# question_gives_keys_back SECONDS: the question opened by Ctrl+N, closed by Escape, and Left that
# many seconds later: the piece moves, and nothing else is left on the screen.
question_gives_keys_back() {
  xdotool key ctrl+n
  change asking before || fail "no question appeared"
  xdotool key Escape
  sleep "$1"
  xdotool key Left
  if ! becomes after moved; then
    same after asking && fail "Escape did not close the question"
    same after before && fail "Left $1 s after the question closed did not move the piece"
    fail "the screen after the question is not the board with the piece moved"
  fi
  xdotool key Right
  becomes back before || fail "Right did not put the piece back after the question"
}

where="Wayland"
start_compositor
start_game env WAYLAND_DISPLAY=morvanta-test QT_QPA_PLATFORM=wayland
keys_reach_the_board
question_gives_keys_back 0.1
stop

where="XWayland"
if [ ! -x "$(command -v Xwayland || true)" ]; then
  echo "PASS (Wayland); SKIP (XWayland): Xwayland is not installed"
  exit 0
fi
start_compositor --xwayland
x=""
for _ in $(seq 50); do
  x=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
  [ -n "$x" ] && break
  sleep 0.1
done
[ -n "$x" ] || fail "weston started no X server"
start_game env DISPLAY="$x" QT_QPA_PLATFORM=xcb
keys_reach_the_board
question_gives_keys_back 1.5
stop

echo "PASS: under weston, natively and through XWayland, keys reach the board and come back after a question"
