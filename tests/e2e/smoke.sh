#!/bin/sh
# smoke.sh PROGRAM APP_ID: the real program on a real X display. Starts it with a pinned clock,
# checks that its window's class is the desktop entry's name APP_ID, moves the first piece with
# keys, checks on a window grab that it moved, leaves through the menu with keys, and expects exit
# code 0. A second start in the same second must deal the same first board.
set -eu
program=$1
app_id=$2
. "$(dirname "$0")/lib.sh"
e2e_setup

# One character per well square, rows top to bottom: '#' where the square's centre is not black.
well_of() {
  height=$(/usr/bin/convert "$1" -format '%h' info:)
  menu=$((height - 420))
  /usr/bin/convert "$1" -crop "260x400+10+$((menu + 10))" +repage -filter point -sample 13x20! -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { cell[$1, $2] = ($0 ~ /#000000/) ? "." : "#" }
      END { for (y = 0; y < 20; y++) { line = ""; for (x = 0; x < 13; x++) line = line cell[x, y]; print line } }'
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

start_game '2024-01-02 03:04:05'
# Desktops find the window's icon and name by its class.
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
[ "$class" = "$app_id" ] || fail "the window's class is '$class', not the desktop entry's name $app_id"
grab_board first

# The same squares, three columns to the left and two rows down.
expected=$(awk '{ print substr($0, 4) "..." }' first.txt | { echo "............."; echo "............."; head -n 18; })
xdotool key Left Left Left Down Down
# The keys are handled some time after they were sent: grab until the board shows them.
for _ in $(seq 50); do
  grab moved.png
  well_of moved.png >moved.txt
  [ "$(cat moved.txt)" = "$expected" ] && break
  sleep 0.1
done
if [ "$(cat moved.txt)" != "$expected" ]; then
  echo "first board:"; cat first.txt; echo "after Left x3, Down x2:"; cat moved.txt
  fail "the piece did not move as the keys said"
fi
menu 0 -1
expect_exit "Выход"

start_game '2024-01-02 03:04:05'
grab_board again
# The whole board, preview included, pixel for pixel.
board_pixels first.png >first.rgb
board_pixels again.png >again.rgb
cmp -s first.rgb again.rgb || fail "a start in the same second dealt another first game"
menu 0 -1
expect_exit "Выход"

echo "PASS: the piece moved with the keys, Выход ended the program with 0, the seed follows the clock"
