#!/bin/sh
# rows.sh PROGRAM ORACLE: a whole planned game at Normal from a pinned seed. The keys clear one row
# with the 7th piece and four at once with the 18th; after every piece the board, the preview and the
# three counters must be what the rules predict (board_oracle replays the same keys). One more piece
# at the top ends the game with 162 points, a record: the name is typed into the dialog, the records
# file is checked byte for byte and the records window must show the new row on top.
set -eu
program=$1
oracle=$2
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

seed=1704164681 # 2024-01-02 03:04:41 UTC
# Found by board_oracle plan 1704164645 40: per piece two rows down, turns, sideways, down, Enter.
plan="DDRRRRRDDDDDDDDDDDDDDDE DDRRRDDDDDDDDDDDDDDDE DDRRRRDDDDDDDDDDDDDE DDRDDDDDDDDDDDDDDDE
DDSSSLDDDDDDDDDDDDDDDE DDSSSLLLDDDDDDDDDDDDDDDE DDSSSLLLLLLDDDDDDDDDDDDDDDDE DDSLLLLDDDDDDDDDDDDDDDE
DDSSRRRRDDDDDDDDDDDDE DDLLLLDDDDDDDDDDDDDDE DDRDDDDDDDDDDDDDDE DDSSSDDDDDDDDDDDDDDE DDSSDDDDDDDDDDDDE
DDLLLDDDDDDDDDDDE DDRDDDDDDDDDDE DDSLLLLLLDDDDDDDDDDDDDDE DDSLLLLDDDDDDDDDDE DDSRRRRRRDDDDDDDDDDDDDDDE E"
# Each piece in steps: the first two rows down, turns and sideways, the rest of the way down, Enter.
steps=$(for piece in $plan; do
  printf '%s\n' "$piece" | sed -E 's/^(DD)?([SLR]*)(D*)(E)$/\1 \2 \3 \4/'
done | tr ' ' '\n' | grep -v '^$')
# shellcheck disable=SC2086
"$oracle" replay "$seed" $steps >"$work/expected.txt"

# The counters by the scoring table alone, so that a fault shared by the rules and the program shows.
counters() {
  printf 'points %06d\nlines %06d\nblocks %06d\n' "$1" "$2" "$3"
}
check_counters() {
  tail -n 3 "$work/$1.txt" >"$work/counters.txt"
  counters "$2" "$3" "$4" | cmp -s - "$work/counters.txt" || {
    echo "shown:"; cat "$work/counters.txt"; echo "by the scoring table:"; counters "$2" "$3" "$4"
    fail "the counters after $1 are wrong"
  }
}

# Where the records window shows text, which is the brightest channel of each pixel (rows differ in
# colour): FILE TOP HEIGHT, from the left of the name column to the right of the last.
text_mask() {
  /usr/bin/convert "$1" -crop "372x$3+12+$2" +repage -separate -evaluate-sequence Max -threshold 50% -depth 8 gray:-
}
# The records window as it stands before the record: text in row 0.
shows_rows() {
  [ "$(text_mask "$1" 72 16 | tr -d '\000' | wc -c)" -gt 0 ]
}
# ... and after it: row 0 no longer the one it was.
shows_new_row() {
  text_mask "$1" 72 16 >"$work/row0.gray"
  shows_rows "$1" && ! cmp -s "$work/before-row0.gray" "$work/row0.gray"
}

# Keys for the letters of the name, bound before the game starts: xdotool would otherwise bind
# each letter to a spare key just while it types it, and the program may read the key after that.
xmodmap -pke >"$work/keymap"
trap 'xmodmap "$work/keymap" 2>/dev/null; e2e_cleanup' EXIT
xmodmap -e 'keycode 93 = Cyrillic_i Cyrillic_I' -e 'keycode 97 = Cyrillic_er Cyrillic_ER' \
  -e 'keycode 103 = Cyrillic_a Cyrillic_A'
start_game '2024-01-02 03:04:41'
expect_board step0 "$(expected 0)"

step=0
placed=0
for keys_of_step in $steps; do
  step=$((step + 1))
  if [ "$placed" -eq 17 ] && [ "$keys_of_step" = E ]; then
    # A look at the records table in the middle of a game; the game goes on afterwards.
    menu 0 1
    scores=$(wait_window '^Таблица рекордов$')
    grab_when "$work/scores-before.png" "$scores" shows_rows "its rows"
    close_window "$scores" '^Таблица рекордов$'
    focus
    expect_board "step$((step - 1))again" "$(expected $((step - 1)))"
  fi
  keys "$keys_of_step"
  # Once per piece, when it has settled: the settle repaints the counters, the preview and the new
  # piece, and every move before it left its trace in the well (whole_scales.sh looks at moves).
  [ "$keys_of_step" = E ] || continue
  expect_board "step$step" "$(expected $step)"
  placed=$((placed + 1))
  # The README's picture: the board after the 12th piece.
  [ "$placed" -eq 12 ] && [ -n "${MORVANTA_SCREENSHOT:-}" ] && cp "$work/step$step.png" "$MORVANTA_SCREENSHOT"
  case $placed in
  [1-6]) check_counters "step$step" "$placed" 0 $((5 * placed)) ;;
  7 | 1[0-7]) check_counters "step$step" $((placed + 13)) 1 $((5 * placed)) ;;
  18) check_counters "step$step" $((placed + 13 + 130)) 5 $((5 * placed)) ;;
  19) check_counters "step$step" $((placed + 13 + 130)) 5 $((5 * placed)) ;;
  esac
done
[ "$placed" -eq 19 ] || fail "the plan placed $placed pieces"

# 162 points beat the best default entry: the name dialog.
dialog=$(wait_window '^Имя героя!$')
focus "$dialog"
xdotool key --delay 50 shift+Cyrillic_I Cyrillic_er Cyrillic_a
sleep 0.2
click_at "$dialog" 89 71
scores=$(wait_window '^Таблица рекордов$')

# The records file: the new entry on top, then the default entries 0 to 8. The name field keeps the
# bytes of the "Пусто" it was written over after the new name's zero byte.
{
  entry "200 240 224 0 238 0 $zeros14" 162 5 95
  default_table | head -c 288
} >"$work/scoresb.expected"
cmp "$work/scoresb.expected" scoresb || {
  od -An -tu1 scoresb | head -n 4
  fail "scoresb does not hold the new entry on top of the default table"
}

# The window: row 0 is new, the default rows moved down by one, compared where the text lies.
text_mask "$work/scores-before.png" 72 16 >"$work/before-row0.gray"
grab_when "$work/scores-after.png" "$scores" shows_new_row "the new entry in row 0"
text_mask "$work/scores-before.png" 72 144 >"$work/before-rows0-8.gray"
text_mask "$work/scores-after.png" 88 144 >"$work/after-rows1-9.gray"
cmp -s "$work/before-rows0-8.gray" "$work/after-rows1-9.gray" || fail "the default rows did not move down by one"
text_mask "$work/scores-before.png" 72 16 >"$work/before-row0.gray"
[ "$(tr -d '\000' <"$work/before-row0.gray" | wc -c)" -gt 0 ] || fail "no text in the records window grab"
text_mask "$work/scores-after.png" 72 16 >"$work/after-row0.gray"
! cmp -s "$work/before-row0.gray" "$work/after-row0.gray" || fail "row 0 still shows the old entry"

close_window "$scores" '^Таблица рекордов$'
menu 0 -1
expect_exit "Выход"
echo "PASS: one row, then four at once, the board after every piece as the rules say; the record entered, stored and shown"
