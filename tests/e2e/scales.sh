#!/bin/sh
# scales.sh PROGRAM: at the forced scales 1.25, 1.5 and 1.75 under a window manager, the main window
# is the board's 420 device-independent pixels times the factor wide, rounded (735 at 1.75), and as
# high as it asks to be; its last column and row are painted, and stay the same after a minimise and
# a restore. At the whole scales 1, 2 and 3 the window's frame stands centred on the screen as
# nearly as whole logical pixels allow, and where it is taller than the screen, its title bar at the
# top (to within a logical pixel).
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

# "WIDTH HEIGHT" of the window as the X server has it
size_of() { xwininfo -id "$1" | awk '/^ +Width:/ { w = $2 } /^ +Height:/ { h = $2 } END { print w, h }'; }
# "WIDTH HEIGHT" the program asks for as its fixed (minimum) size
asked_of() { xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size:/ { print $(NF - 2), $NF }'; }
map_state() { xwininfo -id "$1" | awk '/Map State:/ { print $3 }'; }
# The colours of the last column and the last row, one a line.
edges() {
  grab "$1" "$2"
  set -- "$1" $(/usr/bin/convert "$1" -format '%w %h' info:)
  /usr/bin/convert "$1" -crop "1x$3+$(($2 - 1))+0" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'
  /usr/bin/convert "$1" -crop "${2}x1+0+$(($3 - 1))" +repage -depth 8 txt:- | awk 'NR > 1 { print $3 }'
}

for factor in 1.25 1.5 1.75; do
  export QT_SCALE_FACTOR=$factor
  start_game '2024-01-02 03:04:05'
  want=$(awk -v f="$factor" 'BEGIN { printf "%d", 420 * f + 0.5 }')
  # The window manager may still be framing the window: wait until its size stands where asked.
  got=""
  for _ in $(seq 50); do
    got=$(size_of "$window")
    asked=$(asked_of "$window")
    [ "$got" = "$asked" ] && [ "${got%% *}" = "$want" ] && break
    sleep 0.1
  done
  [ "${got%% *}" = "$want" ] || fail "at $factor the window is $got device pixels, not $want wide"
  [ "$got" = "$asked" ] || fail "at $factor the window is $got device pixels, it asked for $asked"
  # The first paint may reach the screen a moment after the window is mapped.
  for _ in $(seq 50); do
    edges "$work/before.png" "$window" >"$work/before.txt"
    grep -qv '#000000' "$work/before.txt" && break
    sleep 0.1
  done
  # The board's frame is stone grey to its last device pixel; a black line is one left unpainted.
  total=$(wc -l <"$work/before.txt")
  black=$(grep -c '^#000000' "$work/before.txt" || true)
  [ "$black" -lt "$((total / 2))" ] || fail "at $factor the last column or row is black"

  xdotool windowminimize "$window"
  for _ in $(seq 50); do
    [ "$(map_state "$window")" = IsUnMapped ] && break
    sleep 0.1
  done
  [ "$(map_state "$window")" = IsUnMapped ] || fail "at $factor the window did not minimise"
  timeout 5 xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap "$window"
  same=""
  for _ in $(seq 50); do
    if [ "$(map_state "$window")" = IsViewable ]; then
      edges "$work/after.png" "$window" >"$work/after.txt"
      if cmp -s "$work/before.txt" "$work/after.txt" && [ "$(size_of "$window")" = "$got" ]; then
        same=yes
        break
      fi
    fi
    sleep 0.1
  done
  [ -n "$same" ] || fail "at $factor the window came back as $(size_of "$window") or with other edges than $got"
  kill "$child"
  wait_gone '^Morvanta$'
  child=""
done
# frame_gaps: "LEFT RIGHT TOP BOTTOM LEFT_EDGE TOP_EDGE", the device pixels between the window's
# frame and the screen's edges, and the frame's left and top widths, once the window manager has
# framed the window and it has stood still for a tenth of a second.
frame_gaps() {
  last=""
  for _ in $(seq 50); do
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)
    if [ -n "$extents" ]; then
      now=$(xwininfo -id "$window" | awk -v e="$extents" -v W="$(xwininfo -root | awk '/^ +Width:/ { print $2 }')" \
        -v H="$(xwininfo -root | awk '/^ +Height:/ { print $2 }')" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ +Width:/ { w = $2 } /^ +Height:/ { h = $2 }
        END { split(e, m, " "); l = x - m[1]; t = y - m[3]
          print l, W - l - (w + m[1] + m[2]), t, H - t - (h + m[3] + m[4]), m[1], m[3] }')
      [ "$now" = "$last" ] && { echo "$now"; return 0; }
      last=$now
    fi
    sleep 0.1
  done
  fail "the window's frame did not come to rest"
}
# nearest BEFORE AFTER EDGE: the frame, BEFORE and AFTER device pixels from the screen's edges, is as
# near the centre as it can be: its client stands on whole logical pixels, so the frame can stand
# only at a multiple of the scale less its edge's width EDGE.
nearest() {
  awk -v a="$1" -v b="$2" -v e="$3" -v s="$factor" 'BEGIN {
    spare = a + b; off = 2 * a - spare; if (off < 0) off = -off
    best = spare + 2 * s
    for (k = 0; k * s - e <= spare; k++) { d = 2 * (k * s - e) - spare; if (d < 0) d = -d; if (d < best) best = d }
    exit !(off <= best) }'
}
for factor in 1 2 3; do
  export QT_SCALE_FACTOR=$factor
  start_game '2024-01-02 03:04:05'
  set -- $(frame_gaps)
  nearest "$1" "$2" "$5" || fail "at $factor the frame is off centre: $1 device pixels to the left, $2 to the right"
  if [ "$4" -ge 0 ]; then
    nearest "$3" "$4" "$6" || fail "at $factor the frame is off centre: $3 device pixels above, $4 below"
  else
    # Its top at the screen's top, to within the logical pixel that the frame's top is rounded to.
    [ "$3" -gt "-$factor" ] && [ "$3" -lt "$factor" ] ||
      fail "at $factor the frame, taller than the screen, is $3 device pixels below the screen's top"
  fi
  kill "$child"
  wait_gone '^Morvanta$'
  child=""
done
unset QT_SCALE_FACTOR
echo "PASS: whole device pixels at 1.25, 1.5 and 1.75 under openbox, after a minimise too; centred at 1, 2 and 3"
