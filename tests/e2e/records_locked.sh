#!/bin/sh
# records_locked.sh PROGRAM: another program holds the table's lock while the player closes
# the name dialog of a new record. The save is refused and told in a box before the records window
# shows; the file is unchanged, the records window still shows it, and the game goes on. Once the
# lock is free, the next record is saved.
set -eu
program=$1
. "$(dirname "$0")/lib.sh"
e2e_setup
start_window_manager

holder=""
release_lock() {
  if [ -n "$holder" ]; then
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
  fi
  holder=""
}
trap 'release_lock; e2e_cleanup' EXIT

low_table >scoresb
cp scoresb "$work/scoresb.before"
start_game '2024-01-02 03:06:00'
dialog=$(settle_until '^Имя героя!$')

# The other program takes the table's lock and says so once it holds it; the lock goes with it.
sh -c 'exec 9<scoresb; flock -x 9 && touch "$0/held" && exec sleep 600' "$work" &
holder=$!
for _ in $(seq 100); do
  [ -e "$work/held" ] && break
  kill -0 "$holder" 2>/dev/null || fail "flock could not take the table's lock"
  sleep 0.1
done
[ -e "$work/held" ] || fail "the other program never held the lock"

click_at "$dialog" 89 71
wait_box "the table held by another program"
grab "$work/locked.png" "$(xdotool search --all --onlyvisible --pid "$child" --name '^Morvanta$' | tail -n 1)"
[ -z "$(window_named '^Таблица рекордов$')" ] || fail "the records window showed before the player was told"
cmp -s "$work/scoresb.before" scoresb || fail "the table changed although its save was refused"
answer_box Return
# The records window waits for the lock as long as a save does, then shows the file as it is.
scores=$(wait_window '^Таблица рекордов$')
cmp -s "$work/scoresb.before" scoresb || fail "the table changed after the box"
[ -z "$(ls | grep '\.new-' || true)" ] || fail "a temporary file was left: $(ls)"
kill -0 "$child" 2>/dev/null || fail "the game ended after the refused save"
release_lock
close_window "$scores" '^Таблица рекордов$'

# The game goes on; with the lock free, the next record is saved.
focus
xdotool key ctrl+n
dialog=$(settle_until '^Имя героя!$')
click_at "$dialog" 89 71
wait_window '^Таблица рекордов$' >/dev/null
[ "$(points_of_entry 0 scoresb)" -gt 0 ] || fail "the record after the lock was freed is not in the file"
[ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "a box told of a failure once the lock was free"
release_lock
menu 0 -1
expect_exit "Выход after the refused and the kept record"
echo "PASS: a save refused while another program holds the lock is told first, keeps the table, and the game goes on"
