#!/bin/sh
# whole_scales.sh PROGRAM ORACLE: after moves and turns, each repainted on its own, the board at
# scale 1 is the one the rules say, and at the whole scales 2 and 3 it is that board with every
# pixel a square of 2 x 2 or 3 x 3 device pixels. A repaint at a whole factor writes only the cells
# a key changed into the window's image: a cell left out or misplaced shows here.
set -eu
program=$1
oracle=$2
. "$(dirname "$0")/lib.sh"
e2e_setup

# The pinned second below is the seed; board 0 is the one dealt, board 1 the one after the keys.
"$oracle" replay 1704164645 LDSRRDSLLU >"$work/expected.txt"

# board_at SCALE FILE: the board after the keys, as the window shows it at that scale
board_at() {
  export QT_SCALE_FACTOR=$1
  start_game '2024-01-02 03:04:05'
  focus
  # Each key is painted before the next comes.
  for key in Left Down space Right Right Down space Left Left Up; do
    xdotool key "$key"
    sleep 0.15
  done
  [ "$1" = 1 ] && expect_board scale1 "$(expected 1)"
  side=$((420 * $1))
  previous=""
  for _ in $(seq 30); do
    grab "$work/grab.png"
    # At 3 the window is taller than the screen, and the grab holds only its rows on the screen.
    height=$(xwininfo -id "$window" | awk '/^ +Height:/ { print $2 }')
    shown=$(/usr/bin/convert "$work/grab.png" -format '%h' info:)
    rows=$((shown - (height - side)))
    /usr/bin/convert "$work/grab.png" -crop "${side}x${rows}+0+$((height - side))" +repage -depth 8 rgb:"$2"
    echo "$rows" >"$work/rows$1"
    [ -n "$previous" ] && cmp -s "$2" "$previous" && break
    cp "$2" "$work/previous.rgb"
    previous=$work/previous.rgb
    sleep 0.1
  done
  kill "$child"
  wait_gone '^Morvanta$'
  child=""
  unset QT_SCALE_FACTOR
}

board_at 1 "$work/board1.rgb"
for scale in 2 3; do
  board_at "$scale" "$work/board$scale.rgb"
  /usr/bin/convert -size 420x420 -depth 8 rgb:"$work/board1.rgb" -sample "$((scale * 100))%" \
    -crop "$((420 * scale))x$(cat "$work/rows$scale")+0+0" +repage -depth 8 rgb:"$work/want$scale.rgb"
  cmp -s "$work/want$scale.rgb" "$work/board$scale.rgb" ||
    fail "at scale $scale the board after the keys is not the board at scale 1 with each pixel $scale x $scale"
done
echo "PASS: at scales 2 and 3 the board after moves and turns is the scale-1 board, pixel for pixel ($(cat "$work/rows3") of the 1260 rows at 3 on the screen)"
