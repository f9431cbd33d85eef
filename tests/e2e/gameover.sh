#!/bin/sh
# gameover.sh PROGRAM ORACLE: pieces settled at the top until the next one does not fit. So few
# points enter no record on a fresh table: cue 5 is heard, "Игра окончена." is shown, keys do nothing
# afterwards, Ctrl+N deals a new game without a question, and the close box ends the program with 0.
set -eu
program=$1
oracle=$2
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

seed=1704164760 # 2024-01-02 03:06:00 UTC
"$oracle" replay $seed E E E E E E E E N >"$work/expected.txt"

start_game '2024-01-02 03:06:00'
placed=0
while [ "$(windows_named '^Morvanta$')" -eq 1 ]; do
  [ $placed -lt 8 ] || fail "no game over after 8 pieces at the top"
  # A cue is dropped while another plays: let cue 3 of the last piece end first.
  sleep "0.$(($(cue_tenths 3) + 2))"
  keys E
  placed=$((placed + 1))
  sleep 0.5
done
wait_box "game over"
played_last 5 || fail "cue 5 was not heard at the game over"
[ -z "$(window_named '^Имя героя!$')" ] || fail "the name dialog opened for $placed points"
answer_box Return
expect_board over "$(expected $placed)"
grep -q "^points 00000$placed\$" "$work/over.txt" || fail "$placed pieces should make $placed points"

# Keys do nothing after the end.
keys LDSE
sleep 0.3
expect_board still-over "$(expected $placed)"

# The table was looked at and so written; it is the default one.
default_table | cmp -s - scoresb || fail "scoresb does not hold the default table"

focus
xdotool key ctrl+n
sleep 0.3
[ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "Ctrl+N after the end asked a question"
"$oracle" replay $seed $(seq "$placed" | sed 's/.*/E/') N | tail -n 31 >"$work/expected-new.txt"
expect_board new "$work/expected-new.txt"

focus
xdotool key alt+F4
expect_exit "the close box"
echo "PASS: game over with cue 5 and its notice, no record, a new game by Ctrl+N, the close box ended with 0"
