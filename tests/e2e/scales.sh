#!/bin/sh
# scales.sh PROGRAM: at the forced scales 1.25, 1.5 and 1.75 under a window manager, the main window
# is the board's 420 device-independent pixels times the factor wide, rounded (735 at 1.75), and as
# high as it asks to be; its last column and row are painted, and stay the same after a minimise and
# a restore.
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
echo "PASS: whole device pixels at 1.25, 1.5 and 1.75 under openbox, after a minimise too"
