#!/bin/sh
# late_frame.sh PROGRAM: a window manager that frames the main window only after its first picture
# (a busy one, or one started after the game) still finds it centred by its frame: the game centres
# the frame as soon as it is known, not only at the first expose.
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup

# "DX DY": twice the frame's distance from the screen's centre, 0 or 1 when centred.
off_centre() {
  eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "x=" $NF } /Absolute upper-left Y/ { print "y=" $NF }
    /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<EXTENTS
${extents:-0,0,0,0}
EXTENTS
  set -- $(xwininfo -root | sed -n 's/.*-geometry \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  dx=$((2 * (x - left) + w + left + right - $1))
  dy=$((2 * (y - top) + h + top + bottom - $2))
  echo "${dx#-} ${dy#-} ${w}x$h+$x+$y ${extents:-none}"
}

# The game on the bare server first: its first picture comes before any frame exists.
start_game '2024-01-02 03:04:05'
start_window_manager
seen="no frame"
for _ in $(seq 100); do
  if xprop -id "$window" _NET_FRAME_EXTENTS | grep -q ' = '; then
    set -- $(off_centre)
    seen="client $3, frame extents $4"
    [ "$1" -le 1 ] && [ "$2" -le 1 ] && { echo "PASS: the frame made after the first picture is centred"; exit 0; }
  fi
  sleep 0.1
done
fail "the frame made after the first picture is not centred: $seen"
