#!/bin/sh
# records.sh PROGRAM: the records window from the menu. It opens on the Normal table, the level
# labels switch tables (each file is created with the default table when it is first looked at), and
# clearing asks first: No keeps the file, Yes rewrites it with the default table, and only that one.
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

# A Normal table of our own, so that clearing it shows.
{
  entry "200 240 224 0 $zeros14 0 0" 500 20 200
  default_table | head -c 288
} >scoresb
cp scoresb "$work/scoresb.mine"

start_game '2024-01-02 03:07:00'
menu 0 1
scores=$(wait_window '^Таблица рекордов$')

rows() {
  /usr/bin/convert "$1" -crop 372x160+12+72 +repage -depth 8 rgb:-
}
# The table's rows hold text: the brightest channel of some pixel in them is light.
shows_rows() {
  [ "$(/usr/bin/convert "$1" -crop 372x160+12+72 +repage -separate -evaluate-sequence Max -threshold 50% \
    -format '%[fx:round(maxima*255)]' info:)" -gt 0 ]
}
# The rows as in a.rgb (the Normal table as first shown), or not.
same_rows() {
  shows_rows "$1" && rows "$1" | cmp -s - "$work/a.rgb"
}
other_rows() {
  shows_rows "$1" && ! rows "$1" | cmp -s - "$work/a.rgb"
}
# same_file EXPECTED FILE WHAT: FILE comes to hold the bytes of EXPECTED.
same_file() {
  for _ in $(seq 100); do
    cmp -s "$1" "$2" && return 0
    sleep 0.1
  done
  fail "$3"
}

# Once its rows are painted the window has read what it shows.
grab_when "$work/normal-mine.png" "$scores" shows_rows "its rows"
[ ! -e scoresa ] && [ ! -e scoresc ] || fail "a table of another level was written on opening"
cmp -s scoresb "$work/scoresb.mine" || fail "opening the window changed scoresb"
rows "$work/normal-mine.png" >"$work/a.rgb"
default_table >"$work/default"

click_at "$scores" 110 265 # Легко
same_file "$work/default" scoresa "Легко did not create scoresa with the default table"
grab_when "$work/easy.png" "$scores" other_rows "a table other than the Normal one: the Easy and Normal tables look the same"
click_at "$scores" 280 265 # Сложно
same_file "$work/default" scoresc "Сложно did not create scoresc with the default table"
click_at "$scores" 190 265 # Средне
grab_when "$work/normal-again.png" "$scores" same_rows "the Normal table again after Средне"
rows "$work/normal-again.png" >"$work/b.rgb"
cmp -s "$work/a.rgb" "$work/b.rgb" || fail "Средне does not show the Normal table again"
rows "$work/easy.png" >"$work/c.rgb"
! cmp -s "$work/a.rgb" "$work/c.rgb" || fail "the Easy and Normal tables look the same"

# Clear, answered No, then Yes.
click_at "$scores" 190 296
wait_box "Очистить таблицу рекордов"
answer_box Escape
cmp -s scoresb "$work/scoresb.mine" || fail "a No to the clear question changed scoresb"
focus "$scores"
click_at "$scores" 190 296
wait_box "Очистить таблицу рекордов"
answer_box "Tab space"
same_file "$work/default" scoresb "a Yes did not reset scoresb"
default_table | cmp -s - scoresa && default_table | cmp -s - scoresc || fail "clearing touched another table"
grab_when "$work/normal-cleared.png" "$scores" other_rows "the cleared Normal table"
rows "$work/normal-cleared.png" >"$work/d.rgb"
cmp -s "$work/c.rgb" "$work/d.rgb" || fail "the cleared Normal table does not show the default rows"

close_window "$scores" '^Таблица рекордов$'
menu 0 -1
expect_exit "Выход"
echo "PASS: the records window switched levels, kept the table on No, reset only its table on Yes"
