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

# The piece after which the rules end the game: from there on Enter changes nothing.
ends=""
for k in $(seq 8); do
  cmp -s "$(expected "$k")" "$(expected $((k + 1)))" && { ends=$k; break; }
done
[ -n "$ends" ] || fail "the rules end no game within 8 pieces at the top"

start_game '2024-01-02 03:06:00'
expect_board start "$(expected 0)"
placed=0
while [ $placed -lt "$ends" ]; do
  [ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "the game ended after $placed pieces, before the rules end it"
  # Each cue opens the audio device, which makes the played file anew: without it, the file that
  # appears next is this piece's cue.
  rm -f "$SDL_DISKAUDIOFILE"
  keys E
  placed=$((placed + 1))
  # The last one's board is read once its notice is answered, as the notice may cover it.
  [ $placed -eq "$ends" ] && break
  expect_board "placed$placed" "$(expected $placed)"
  # A cue is dropped while another plays: this piece's cue 3 ends before the next piece settles.
  played_last 3 || fail "cue 3 was not heard after piece $placed"
  sound_rests
done
wait_box "game over"
played_last 5 || fail "cue 5 was not heard at the game over"
[ -z "$(window_named '^Имя героя!$')" ] || fail "the name dialog opened for $placed points"
answer_box Return
expect_board over "$(expected $placed)"
grep -q "^points 00000$placed\$" "$work/over.txt" || fail "$placed pieces should make $placed points"

# Keys do nothing after the end. Help by F1 comes after them, so once it is open they have been
# handled.
keys LDSE
xdotool key F1
help=$(wait_window 'справка')
close_window "$help" 'справка'
focus
expect_board still-over "$(expected $placed)"

# The table was looked at and so written; it is the default one.
default_table | cmp -s - scoresb || fail "scoresb does not hold the default table"

"$oracle" replay $seed $(seq "$placed" | sed 's/.*/E/') N | tail -n 31 >"$work/expected-new.txt"
focus
xdotool key ctrl+n
# A question would hold the new game back: wait for the new board, watching for a box meanwhile.
for _ in $(seq 30); do
  [ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "Ctrl+N after the end asked a question"
  read_board new >"$work/new.txt"
  cmp -s "$work/new.txt" "$work/expected-new.txt" && break
  sleep 0.1
done
[ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "Ctrl+N after the end asked a question"
expect_board new "$work/expected-new.txt"

focus
xdotool key alt+F4
expect_exit "the close box"
echo "PASS: game over with cue 5 and its notice, no record, a new game by Ctrl+N, the close box ended with 0"
