#!/bin/sh
# menus.sh PROGRAM ORACLE: Alt and Return three times keep the running game; the difficulty through
# the menu with the question answered Нет and then Да (the ticks and the piece size checked), help
# by F1 and the About window opened and closed, the keys still acting on the game afterwards, and
# the way out through "Выход" with exit status 0.
set -eu
program=$1
oracle=$2
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

seed=1704164700 # 2024-01-02 03:05:00 UTC
"$oracle" replay $seed L 6 R R >"$work/expected.txt"
cells() {
  sed -n "$2" "$work/$1.txt" | tr -d '.\n' | wc -c
}

start_game '2024-01-02 03:05:00'
[ "$(settings_ticks)" = "0 1 0 1" ] || fail "at start Средне and Звук should carry the ticks"
keys L
expect_board moved "$(expected 1)"

# Alt, then Return three times: Игра, Новая игра, and the question's default, Нет. The game goes on.
focus
xdotool key alt
wait_bar_lit "Alt"
xdotool key Return
wait_popup "Игра"
xdotool key Return
wait_box "Alt, Return, Return"
answer_box Return
expect_board kept-by-return "$(expected 1)"

# Сложно, answered Нет by Escape: nothing changes.
menu 1 2
wait_box "Сложно"
answer_box Escape
expect_board kept "$(expected 1)"
[ "$(settings_ticks)" = "0 1 0 1" ] || fail "a No moved the tick"

# Сложно, answered Да: a new game of six-cell pieces.
menu 1 2
wait_box "Сложно"
answer_box "Tab space"
expect_board hard "$(expected 2)"
[ "$(cells hard 2,21p)" -eq 6 ] || fail "the new piece at Сложно does not have six cells"
[ "$(cells hard 23,28p)" -eq 6 ] || fail "the preview at Сложно does not have six cells"
[ "$(settings_ticks)" = "0 0 1 1" ] || fail "after Сложно only Сложно and Звук should carry the ticks"

# Help: its own window, closed by its close box; the game goes on.
focus
xdotool key F1
help=$(wait_window 'справка')
close_window "$help" 'справка'
focus
keys R
expect_board after-help "$(expected 3)"

# About: closed once by its OK label and once by its close box; the game goes on.
menu 2 -1
about=$(wait_window '^О программе$')
# Its OK label takes clicks once it is painted.
grab_when "$work/about.png" "$about" painted "its picture"
click_at "$about" 109 170
wait_gone '^О программе$'
menu 2 -1
about=$(wait_window '^О программе$')
close_window "$about" '^О программе$'
focus
keys R
expect_board after-about "$(expected 4)"

menu 0 -1
expect_exit "Выход"
echo "PASS: the difficulty question both ways, help and About opened and closed, Выход ended with 0"
