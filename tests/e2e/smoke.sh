#!/bin/sh
# smoke.sh PROGRAM: the real program on a real X display. Starts it with a pinned clock, moves the
# first piece with keys, checks on a window grab that it moved, leaves through the menu with keys,
# and expects exit code 0. A second start in the same second must deal the same first board.
set -eu
program=$1

if [ -z "${MORVANTA_TEST_DISPLAY:-}" ]; then
  echo "SKIP: MORVANTA_TEST_DISPLAY is not set (scripts/run-tests starts a virtual display for this)"
  exit 77
fi
export DISPLAY="$MORVANTA_TEST_DISPLAY"
export SDL_AUDIODRIVER=dummy
# libfaketime is preloaded ahead of the sanitizer runtime in sanitizer builds.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"

fail() {
  echo "FAIL: $*"
  # faketime waits for the game, its child: end the game and faketime follows.
  [ -n "${child:-}" ] && kill "$child" 2>/dev/null
  exit 1
}

start_game() {
  TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2024-01-02 03:04:05' "$program" >"$work/game.log" 2>&1 &
  game=$!
  child=""
  window=""
  for _ in $(seq 100); do
    child=$(pgrep -P "$game" | head -n 1 || true)
    if [ -n "$child" ]; then
      window=$(xdotool search --onlyvisible --pid "$child" --name '^Morvanta$' 2>/dev/null | head -n 1 || true)
      [ -n "$window" ] && break
    fi
    sleep 0.1
  done
  [ -n "$window" ] || fail "no main window appeared"
  xdotool windowfocus --sync "$window"
}

grab() {
  xwd -id "$window" -silent | /usr/bin/convert xwd:- "$1"
}

# One character per well square, rows top to bottom: '#' where the square's centre is not black.
well_of() {
  height=$(/usr/bin/convert "$1" -format '%h' info:)
  menu=$((height - 420))
  /usr/bin/convert "$1" -crop "260x400+10+$((menu + 10))" +repage -filter point -sample 13x20! -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { cell[$1, $2] = ($0 ~ /#000000/) ? "." : "#" }
      END { for (y = 0; y < 20; y++) { line = ""; for (x = 0; x < 13; x++) line = line cell[x, y]; print line } }'
}

leave_by_menu() {
  xdotool windowfocus --sync "$window"
  xdotool key alt
  sleep 0.3
  xdotool key Return
  sleep 0.3
  xdotool key Up
  sleep 0.2
  xdotool key Return
  code=""
  for _ in $(seq 100); do
    if ! kill -0 "$game" 2>/dev/null; then
      code=0
      wait "$game" || code=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$code" ] || fail "the program did not end after Выход"
  [ "$code" -eq 0 ] || fail "exit code $code after Выход"
  child=""
}

# The window may be mapped a moment before its first paint reaches the screen.
grab_board() {
  for _ in $(seq 50); do
    grab "$1.png"
    well_of "$1.png" >"$1.txt"
    grep -q '#' "$1.txt" && return 0
    sleep 0.1
  done
  fail "no piece on the board of $1.png"
}

start_game
grab_board first

xdotool key Left Left Left Down Down
sleep 0.3
grab moved.png
well_of moved.png >moved.txt
# The same squares, three columns to the left and two rows down.
expected=$(awk '{ print substr($0, 4) "..." }' first.txt | { echo "............."; echo "............."; head -n 18; })
if [ "$(cat moved.txt)" != "$expected" ]; then
  echo "first board:"; cat first.txt; echo "after Left x3, Down x2:"; cat moved.txt
  fail "the piece did not move as the keys said"
fi
leave_by_menu

start_game
grab_board again
# The whole board, preview included, pixel for pixel.
board_pixels() {
  height=$(/usr/bin/convert "$1" -format '%h' info:)
  /usr/bin/convert "$1" -crop "420x420+0+$((height - 420))" +repage rgb:-
}
board_pixels first.png >first.rgb
board_pixels again.png >again.rgb
cmp -s first.rgb again.rgb || fail "a start in the same second dealt another first game"
leave_by_menu

echo "PASS: the piece moved with the keys, Выход ended the program with 0, the seed follows the clock"
