#!/bin/sh
# records_integrity.sh PROGRAM: no record lost, none reported as kept when it was not. Two games in
# one folder each wait in their name dialog; the second enters its record first, then the first:
# both records are in the file. Then a game under a file-size limit of 0: a Normal game ends with
# its notice, an Easy game ends in a record that cannot be saved; the player is told, the old table
# stays whole, no temporary file is left, and the game goes on.
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager


low_table >scoresb
start_game '2024-01-02 03:06:00'
game_a=$game child_a=$child window_a=$window
dialog_a=$(settle_until '^Имя героя!$')
start_game '2024-01-02 03:07:00'
game_b=$game child_b=$child
dialog_b=$(settle_until '^Имя героя!$')
# The window manager lets a program place its windows: the dialog's frame stands where it was
# designed, though the dialog belongs to the main window.
frame=$(xprop -id "$dialog_b" _NET_FRAME_EXTENTS | sed -n 's/.* = \([0-9]*\), [0-9]*, \([0-9]*\), [0-9]*$/\1 \2/p')
left=$(xwininfo -id "$dialog_b" | awk '/Absolute upper-left X/ { print $NF }')
top=$(xwininfo -id "$dialog_b" | awk '/Absolute upper-left Y/ { print $NF }')
set -- $frame
[ $((left - $1)),$((top - $2)) = 200,108 ] || fail "the name dialog's frame stands at $((left - $1)),$((top - $2)), not 200,108"
click_at "$dialog_b" 89 71
wait_window '^Таблица рекордов$' >/dev/null
[ "$(points_of_entry 0 scoresb)" -gt 0 ] || fail "the second game's record is not in the file"
points_b=$(points_of_entry 0 scoresb)

game=$game_a child=$child_a window=$window_a
click_at "$dialog_a" 89 71
wait_window '^Таблица рекордов$' >/dev/null
# Both records, each once: the first game ranked its result in the table as the second left it.
first=$(points_of_entry 0 scoresb)
second=$(points_of_entry 1 scoresb)
[ "$second" -gt 0 ] && [ "$(points_of_entry 2 scoresb)" -eq 0 ] || fail "one of the two records is missing ($first, $second)"
[ "$first" -eq "$points_b" ] || [ "$second" -eq "$points_b" ] || fail "the second game's record was lost"
kill "$child_a" "$child_b" 2>/dev/null || true
wait "$game_a" "$game_b" 2>/dev/null || true
child=""

# Under a file-size limit of 0, started without start_game's pinned clock, whose library writes a
# file of its own at start.
rm -f scores*
default_table >scoresb
low_table >scoresa
cp scoresa "$work/scoresa.before"
SDL_AUDIODRIVER=dummy sh -c 'ulimit -f 0 && exec "$0"' "$program" >>"$work/game.log" 2>&1 &
game=$!
child=$game
window=$(wait_window '^Morvanta$')
focus
# Few points enter no Normal record: the notice, answered.
box_shows() {
  [ "$(windows_named '^Morvanta$')" -ge 2 ]
}
settle_until_check box_shows "no game-over notice"
wait_box "game over at Normal"
answer_box Return
# No game runs now, so Легко deals an Easy game without a question.
keep_board over
menu 1 0
new_board_without_box over "choosing Легко after the end asked a question" "choosing Легко after the end dealt no new game"
dialog=$(settle_until '^Имя героя!$')
click_at "$dialog" 89 71
wait_box "the table not saved"
grab "$work/not-saved.png" "$(xdotool search --all --onlyvisible --pid "$child" --name '^Morvanta$' | tail -n 1)"
[ -z "$(window_named '^Таблица рекордов$')" ] || fail "the records window showed before the player was told"
answer_box Return
scores=$(wait_window '^Таблица рекордов$')
cmp -s "$work/scoresa.before" scoresa || fail "the Easy table changed although its save failed"
[ -z "$(ls | grep '\.new-' || true)" ] || fail "a temporary file was left: $(ls)"
kill -0 "$child" 2>/dev/null || fail "the game ended under the file-size limit"
close_window "$scores" '^Таблица рекордов$'
focus
keep_board saved
xdotool key ctrl+n
new_board_without_box saved "Ctrl+N after the failed save asked a question" "no new game after the failed save"
menu 0 -1
expect_exit "Выход under the file-size limit"
echo "PASS: two games in one folder keep both records; a failed save is told, keeps the old table and the game"
