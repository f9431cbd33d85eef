# lib.sh: sourced by the end-to-end scripts. The real program on the X display that own_display.sh
# starts for the script alone, each script in a fresh working folder, driven by XTEST keys and
# clicks, checked by grabs.
# The caller sets `program` (and `oracle` for board checks) before it calls e2e_setup.

e2e_here=$(cd "$(dirname "$0")" && pwd)
e2e_top=$(cd "$e2e_here/../.." && pwd)

e2e_setup() {
  if [ -z "${MORVANTA_TEST_DISPLAY:-}" ]; then
    echo "SKIP: MORVANTA_TEST_DISPLAY is not set (run the script through own_display.sh, as ctest does)"
    exit 77
  fi
  export DISPLAY="$MORVANTA_TEST_DISPLAY"
  # Every cue is written to a file in real time, so a test can tell which cue played last.
  export SDL_AUDIODRIVER=disk
  # libfaketime is preloaded ahead of the sanitizer runtime in sanitizer builds.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$e2e_here/lsan.supp"
  work=$(mktemp -d)
  trap 'e2e_cleanup' EXIT
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  export SDL_DISKAUDIOFILE="$work/played.raw"
  mkdir "$work/game"
  cp "$e2e_top"/resources/sounds/*.wav "$work/game/"
  cd "$work/game"
  child=""
  window_manager=""
}

e2e_cleanup() {
  [ -n "${child:-}" ] && kill "$child" 2>/dev/null
  # The next test starts its own window manager: this one must be gone by then.
  if [ -n "${window_manager:-}" ]; then
    kill "$window_manager" 2>/dev/null
    wait "$window_manager" 2>/dev/null || true
  fi
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  [ -f "$work/game.log" ] && grep -v 'disk i/o audio driver\|Writing to file' "$work/game.log" | tail -n 20
  # MORVANTA_E2E_KEEP=FOLDER keeps the grabs and a picture of the whole screen for a look.
  if [ -n "${MORVANTA_E2E_KEEP:-}" ]; then
    import -window root "$work/screen.png" 2>/dev/null || true
    rm -rf "$MORVANTA_E2E_KEEP" && cp -r "$work" "$MORVANTA_E2E_KEEP"
  fi
  exit 1
}

# A window manager for the tests that need a real close box; it leaves with the test.
start_window_manager() {
  before=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
  openbox --replace --sm-disable >"$work/openbox.log" 2>&1 &
  window_manager=$!
  # A new check window on the root says that ours runs; a stale one proves nothing.
  for _ in $(seq 50); do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ { print $NF }')
    [ -n "$check" ] && [ "$check" != "$before" ] && kill -0 "$window_manager" 2>/dev/null && return 0
    kill -0 "$window_manager" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/openbox.log"
  fail "openbox did not start"
}

# start_game 'YYYY-MM-DD hh:mm:ss' [PROGRAM]: the clock stands still at that second, so that second is
# the seed. faketime waits for the game, its child; `child` is the game itself. Files keep their real
# times (NO_FAKE_STAT): with faked ones fontconfig takes its shared cache for stale and writes it
# again, and the next ordinary start of any Qt program on the machine reads every font anew.
start_game() {
  TZ=UTC NO_FAKE_STAT=1 FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$1" "${2:-$program}" >>"$work/game.log" 2>&1 &
  game=$!
  child=""
  window=""
  for _ in $(seq 150); do
    [ -n "$child" ] || child=$(pgrep -P "$game" | head -n 1 || true)
    if [ -n "$child" ]; then
      window=$(window_named '^Morvanta$')
      [ -n "$window" ] && break
    fi
    sleep 0.1
  done
  [ -n "$window" ] || fail "no main window appeared"
  focus
}

# The visible window of the game with this title (a regular expression), if there is one.
window_named() {
  xdotool search --all --onlyvisible --pid "$child" --name "$1" 2>/dev/null | head -n 1 || true
}

wait_window() {
  for _ in $(seq 100); do
    found=$(window_named "$1")
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  fail "no window '$1' appeared"
}

wait_gone() {
  for _ in $(seq 100); do
    [ -z "$(window_named "$1")" ] && return 0
    sleep 0.1
  done
  fail "window '$1' is still there"
}

# Without a window manager the focus goes to the root window when a dialog closes.
focus() {
  xdotool windowfocus --sync "${1:-$window}" 2>/dev/null || true
}

# close_window WINDOW TITLE: its close box, as alt+F4 through the window manager. A loaded machine
# may take the keys before the window manager has made the window active: then once more.
close_window() {
  for _ in 1 2 3; do
    # The window manager's keys act on the window it holds active, so ask it to activate this one.
    timeout 3 xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key alt+F4
    for _ in $(seq 30); do
      [ -z "$(window_named "$2")" ] && return 0
      sleep 0.1
    done
  done
  fail "window '$2' is still there after alt+F4"
}

grab() {
  xwd -id "${2:-$window}" -silent | /usr/bin/convert xwd:- "$1"
}

# grab_when FILE WINDOW CHECK WHAT: grabs WINDOW into FILE until `CHECK FILE` succeeds on two grabs
# in a row that show the same pixels (a window is painted some time after it appears); fails, saying
# that the window never showed WHAT, after a while.
grab_when() {
  previous=""
  for _ in $(seq 50); do
    grab "$1" "$2"
    if "$3" "$1"; then
      pixels=$(/usr/bin/convert "$1" -depth 8 rgb:- | cksum)
      [ "$pixels" = "$previous" ] && return 0
      previous=$pixels
    else
      previous=""
    fi
    sleep 0.1
  done
  fail "the window never showed $4 ($1)"
}

# painted FILE: the grab shows a picture, not one flat colour (a window is painted some time after
# it is mapped).
painted() {
  [ "$(/usr/bin/convert "$1" -format '%k' info:)" -gt 1 ]
}

# The 420 x 420 board: the grab less the menu bar above it, as raw RGB.
board_pixels() {
  height=$(/usr/bin/convert "$1" -format '%h' info:)
  /usr/bin/convert "$1" -crop "420x420+0+$((height - 420))" +repage -depth 8 rgb:-
}

# The cell and digit images as the board draws them, for board_oracle read.
reference_images() {
  [ -f "$work/images.rgb" ] && return 0
  for name in BLOCK0 BLOCK1 BLOCK2 BLOCK3 BLOCK4 BLOCK5 BLOCK6 BLOCK7 BLOCK8 \
    NUMBER0 NUMBER1 NUMBER2 NUMBER3 NUMBER4 NUMBER5 NUMBER6 NUMBER7 NUMBER8 NUMBER9; do
    /usr/bin/convert "$e2e_top/resources/images/$name.bmp" -depth 8 rgb:-
  done >"$work/images.rgb"
}

# read_board NAME: grabs the window and prints the board as board_oracle prints it.
read_board() {
  reference_images
  grab "$work/$1.png"
  board_pixels "$work/$1.png" >"$work/$1.rgb"
  "$oracle" read "$work/images.rgb" "$work/$1.rgb"
}

# expect_board NAME EXPECTED: the board must come to show EXPECTED (a file); the grab is retried
# for a while because a key is handled some time after it was sent.
expect_board() {
  for _ in $(seq 30); do
    read_board "$1" >"$work/$1.txt"
    cmp -s "$work/$1.txt" "$2" && return 0
    sleep 0.1
  done
  diff "$2" "$work/$1.txt" | head -n 40
  fail "board $1 is not what the rules say (expected <, shown >)"
}

# keep_board NAME: the board as it stands now, for board_changed.
keep_board() {
  grab "$work/$1.png"
  board_pixels "$work/$1.png" >"$work/$1.rgb"
}
# board_changed NAME: the board differs from the one kept as NAME and shows the same on this grab as
# on the last one that differed (a later call after one that returned 1 or 2). 0 changed and
# steady, 1 not changed, 2 changed but still moving.
board_changed() {
  grab "$work/$1-now.png"
  board_pixels "$work/$1-now.png" >"$work/$1-now.rgb"
  if cmp -s "$work/$1-now.rgb" "$work/$1.rgb"; then
    rm -f "$work/$1-last.rgb"
    return 1
  fi
  cmp -s "$work/$1-now.rgb" "$work/$1-last.rgb" 2>/dev/null && return 0
  mv "$work/$1-now.rgb" "$work/$1-last.rgb"
  return 2
}

# new_board_without_box NAME ASKED UNCHANGED: after a command that deals a new game with no question,
# the board comes to differ from the one kept as NAME, and no message box shows meanwhile (ASKED),
# or after a while it has not changed (UNCHANGED).
new_board_without_box() {
  rm -f "$work/$1-last.rgb"
  for _ in $(seq 100); do
    [ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "$2"
    changed=0
    board_changed "$1" || changed=$?
    if [ $changed -eq 0 ]; then
      [ "$(windows_named '^Morvanta$')" -eq 1 ] || fail "$2"
      return 0
    fi
    sleep 0.1
  done
  fail "$3"
}

# settle_until_check CHECK WHAT: Enter at the top of the well, one piece at a time, until `CHECK`
# succeeds; fails, saying WHAT, after 12 pieces. An Enter has been handled once the board shows the
# piece settled (its counters change at least) or CHECK succeeds.
settle_until_check() {
  for _ in $(seq 12); do
    focus
    keep_board settle
    rm -f "$work/settle-last.rgb"
    keys E
    for _ in $(seq 100); do
      "$1" && return 0
      changed=0
      board_changed settle || changed=$?
      [ $changed -eq 0 ] && break
      sleep 0.1
    done
  done
  "$1" && return 0
  fail "$2 after 12 pieces"
}
# settle_until TITLE: ... until the game shows the window TITLE, whose id it prints.
settle_until() {
  settle_title=$1
  settle_until_check settle_shows_title "no window '$1'"
  echo "$found"
}
settle_shows_title() {
  found=$(window_named "$settle_title")
  [ -n "$found" ]
}

# expected N: a file with the N-th board (0 before the first step) of "$work/expected.txt", which
# holds what board_oracle replay printed, 31 lines per board.
expected() {
  sed -n "$(($1 * 31 + 1)),$((($1 + 1) * 31))p" "$work/expected.txt" >"$work/expected-$1.txt"
  echo "$work/expected-$1.txt"
}

# keys STRING: L R U D S E as Left, Right, Up, Down, Space, Return.
keys() {
  names=$(printf '%s' "$1" | sed 's/./& /g; s/L/Left/g; s/R/Right/g; s/U/Up/g; s/D/Down/g; s/S/space/g; s/E/Return/g')
  # shellcheck disable=SC2086
  [ -n "$names" ] && xdotool key --delay 20 $names
}

# menu TOP DOWNS: opens the TOP-th menu of the bar (0 Игра, 1 Настройки, 2 Помощь) with the keys and
# takes the item DOWNS places below the first (negative: from the bottom).
menu() {
  # A window shown just before (the records window after a record) may take the focus back after
  # ours was given, and Alt would go there: wait until the main window holds the focus. That window
  # may also cover the bar's titles, so their highlight is waited for but not required: the popup
  # below is.
  for _ in $(seq 30); do
    focus
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
    sleep 0.1
  done
  xdotool key alt
  for _ in $(seq 30); do
    [ "$(bar_lit)" -gt 100 ] && break
    sleep 0.1
  done
  i=0
  while [ $i -lt "$1" ]; do xdotool key Right; i=$((i + 1)); done
  xdotool key Return
  wait_popup "menu $1"
  if [ "$2" -ge 0 ]; then
    i=0
    while [ $i -lt "$2" ]; do xdotool key Down; i=$((i + 1)); done
  else
    i=0
    while [ $i -gt "$2" ]; do xdotool key Up; i=$((i - 1)); done
  fi
  xdotool key Return
}

# The menu bar's keyboard mode: pixels of the main window's bar (its top 19 rows) in the style's
# highlight, blue, not grey.
bar_lit() {
  grab "$work/bar.png"
  /usr/bin/convert "$work/bar.png" -crop 420x19+0+0 +repage -depth 8 txt:- |
    awk -F'[(),]+' 'NR > 1 { r = $3; g = $4; b = $5; if (b > r + 60 && b > 150) n++ } END { print n + 0 }'
}
wait_bar_lit() {
  for _ in $(seq 100); do
    [ "$(bar_lit)" -gt 100 ] && return 0
    sleep 0.1
  done
  fail "the menu bar showed no highlighted title ($1)"
}

# The game's open popup menus, counted: visible windows that no window manager frames (the type a
# popup announces is not the same each time it opens).
popups_open() {
  n=0
  for w in $(xdotool search --all --onlyvisible --pid "$child" --name '' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && n=$((n + 1))
  done
  echo $n
}
wait_popup() {
  for _ in $(seq 100); do
    [ "$(popups_open)" -ge 1 ] && return 0
    sleep 0.1
  done
  fail "no menu opened ($1)"
}

# click_at WINDOW X Y: a click at client pixel (X, Y) of the window.
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# The game must end by itself, with the exit status given (0 unless said).
expect_exit() {
  code=""
  for _ in $(seq 150); do
    if ! kill -0 "$game" 2>/dev/null; then
      code=0
      wait "$game" || code=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$code" ] || fail "the program did not end after $1"
  [ "$code" -eq "${2:-0}" ] || fail "exit status $code after $1, not ${2:-0}"
  child=""
}

# The sample data of a wave file: everything after its 44-byte header.
wave_data() {
  tail -c +45 "$1"
}

# sound_after_silence FILE: the 16-bit samples of FILE from its first one that is not silent (none
# when all are).
sound_after_silence() {
  first=$(LC_ALL=C cmp "$1" /dev/zero 2>/dev/null | sed -n 's/.* differ: .* \([0-9][0-9]*\),.*/\1/p')
  [ -n "$first" ] || return 0
  tail -c +$(((first - 1) / 2 * 2 + 1)) "$1"
}

# played_last CUE: the disk driver's file holds the cue's samples (a device is opened per cue and the
# file is written afresh each time). The device may play silence before the cue (SDL writes a buffer
# of it while the device is still paused), and the cue itself begins with silent samples: both files
# are compared from their first sound.
played_last() {
  wave_data "$work/game/$1.wav" >"$work/cue-whole.raw"
  sound_after_silence "$work/cue-whole.raw" >"$work/cue.raw"
  size=$(wc -c <"$work/cue.raw")
  for _ in $(seq 100); do
    if [ -f "$SDL_DISKAUDIOFILE" ]; then
      sound_after_silence "$SDL_DISKAUDIOFILE" >"$work/played-sound.raw"
      [ "$(wc -c <"$work/played-sound.raw")" -ge "$size" ] && cmp -s -n "$size" "$work/cue.raw" "$work/played-sound.raw" && return 0
    fi
    sleep 0.1
  done
  return 1
}

# sound_rests: waits until the cue that plays has ended. Each cue opens the audio device, which
# writes what it plays to SDL_DISKAUDIOFILE in real time, and closes it at its end; the file then
# stops growing. Call it once the cue is known to have started (played_last), as nothing grows before.
sound_rests() {
  last=-1
  still=0
  for _ in $(seq 200); do
    size=$(wc -c <"$SDL_DISKAUDIOFILE" 2>/dev/null || echo 0)
    if [ "$size" -eq "$last" ]; then
      still=$((still + 1))
      [ $still -ge 5 ] && return 0
    else
      still=0
      last=$size
    fi
    sleep 0.1
  done
  fail "the sound did not come to rest within 20 s"
}

# The visible windows of the game with this title, counted: a message box carries the main
# window's title too.
windows_named() {
  xdotool search --all --onlyvisible --pid "$child" --name "$1" 2>/dev/null | wc -l
}

# A message box over the main window. Return answers its default: OK, or Нет for a question;
# Escape answers Нет; "Tab space" moves from Нет to Да and presses it.
wait_box() {
  for _ in $(seq 100); do
    [ "$(windows_named '^Morvanta$')" -ge 2 ] && return 0
    sleep 0.1
  done
  fail "no message box appeared ($1)"
}
answer_box() {
  # shellcheck disable=SC2086
  xdotool key $1
  for _ in $(seq 100); do
    [ "$(windows_named '^Morvanta$')" -eq 1 ] && { focus; return 0; }
    sleep 0.1
  done
  fail "the message box stayed open after $1"
}

# The ticks of Легко, Средне, Сложно and Звук as 0 or 1, read from the open Настройки menu. Nothing
# is taken from the default font's metrics: the items' rows are found in the popup itself, as the
# bands of text right of the check column (the separator is a line, too thin for a band), and a tick
# is the dark mark left of an item's text; an unchecked item shows only its background there (the
# first item, highlighted, its blue).
settings_ticks() {
  focus
  xdotool key alt
  # Called as $(settings_ticks): what fails is said on stderr.
  wait_bar_lit "Настройки" >&2
  xdotool key Right Return
  wait_popup "Настройки" >&2
  popup=""
  for w in $(xdotool search --all --onlyvisible --pid "$child" --name '' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && popup=$w
  done
  [ -n "$popup" ] || fail "the Настройки menu is not among the game's windows" >&2
  # xwininfo, as xdotool adds the frame's offset once more under a window manager.
  geometry=$(xwininfo -id "$popup" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')
  # The menu is painted some time after it opens: the screen is grabbed until the menu's light
  # background covers most of it and two grabs in a row show the same there.
  previous=""
  shown=""
  for _ in $(seq 50); do
    import -window root "$work/settings-screen.png"
    /usr/bin/convert "$work/settings-screen.png" -crop "$geometry" +repage "$work/settings.png"
    pixels=$(/usr/bin/convert "$work/settings.png" -depth 8 rgb:- | cksum)
    light=$(/usr/bin/convert "$work/settings.png" -colorspace gray -format '%[fx:round(mean*100)]' info:)
    [ "$light" -gt 60 ] && [ "$pixels" = "$previous" ] && { shown=yes; break; }
    previous=$pixels
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the Настройки menu was never painted" >&2
  xdotool key Escape Escape
  # A pixel is ink where it stands far from its row's background, read near the right edge, which
  # no text of these items reaches.
  ticks=$(/usr/bin/convert "$work/settings.png" -colorspace gray -depth 8 txt:- | awk -F'[,:() ]+' '
    NR > 1 { v[$1, $2] = $4; if ($1 + 1 > w) w = $1 + 1; if ($2 + 1 > h) h = $2 + 1 }
    function ink(x, y) { d = v[x, y] - v[w - 4, y]; return d > 100 || d < -100 }
    END {
      text = int(w / 4)
      bands = 0
      for (y = 0; y <= h; y++) {
        lit = 0
        for (x = text; y < h && x < w - 8; x++) if (ink(x, y)) { lit = 1; break }
        if (lit && !inside) { inside = 1; top = y }
        if (!lit && inside) {
          inside = 0
          if (y - top >= 4) { bands++; first[bands] = top; last[bands] = y - 1 }
        }
      }
      if (bands != 4) { print "bands " bands; exit }
      line = ""
      for (b = 1; b <= 4; b++) {
        dark = 0
        for (y = first[b] - 3; y <= last[b] + 3; y++)
          for (x = 2; x < text - 4; x++) if (y >= 0 && y < h && ink(x, y)) dark++
        line = line (b > 1 ? " " : "") (dark > 4 ? 1 : 0)
      }
      print line
    }')
  case $ticks in bands*) fail "the Настройки menu shows not four items but $ticks" >&2 ;; esac
  focus
  echo "$ticks"
}

# Records files by hand. bytes N...: those byte values; le32 N: a little-endian 32-bit number.
bytes() {
  LC_ALL=C awk 'BEGIN { for (i = 1; i < ARGC; i++) printf "%c", ARGV[i] + 0; exit }' "$@"
}
le32() {
  bytes $(($1 % 256)) $(($1 / 256 % 256)) $(($1 / 65536 % 256)) $(($1 / 16777216))
}
# entry "NAME BYTES" POINTS LINES BLOCKS: one 32-byte entry; the name field is given whole.
entry() {
  name=$1
  shift 1
  # shellcheck disable=SC2086
  bytes $name
  le32 "$1"
  le32 "$2"
  le32 "$3"
}
zeros14="0 0 0 0 0 0 0 0 0 0 0 0 0 0"
# The table a fresh folder gets: ten times "Пусто" with 120, 12, 60 down to 30, 3, 15.
# A table every result beats: ten entries of 0 points.
low_table() {
  for _ in 0 1 2 3 4 5 6 7 8 9; do entry "108 111 119 0 $zeros14 0 0" 0 0 0; done
}
# The points of entry N (0 to 9) of a table file.
points_of_entry() {
  od -An -t d4 -j $((32 * $1 + 20)) -N 4 "$2" | tr -d ' '
}

default_table() {
  for i in 0 1 2 3 4 5 6 7 8 9; do
    entry "207 243 241 242 238 0 $zeros14" $((120 - 10 * i)) $((12 - i)) $((60 - 5 * i))
  done
}
