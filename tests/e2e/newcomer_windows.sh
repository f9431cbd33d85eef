#!/bin/sh
# newcomer_windows.sh PROGRAM [openbox]: what a new player meets on a real X display, on the bare
# server or under the openbox window manager: the menu bar's keyboard mode shows and Escape gives
# the keys back; held keys do not answer a box, nor do the arrows in a question; Escape closes the
# records window and About and the game has the keys again; boxes are wide; modal windows offer no
# minimise or maximise and do not stay minimised; the main window cannot be maximised; the main
# window and About are centred by their frames; help opens beside the game, whole on the screen,
# and Escape closes it; the records window shown after a record has the keys, and once Escape has
# closed it, the game has them.
set -eu
program=$1
manager=${2:-}

if [ -z "${MORVANTA_TEST_DISPLAY:-}" ]; then
  echo "SKIP: MORVANTA_TEST_DISPLAY is not set (run the script through own_display.sh, as ctest does)"
  exit 77
fi
if [ -n "$manager" ] && ! command -v "$manager" >/dev/null; then
  echo "SKIP: $manager is not installed"
  exit 77
fi
export DISPLAY="$MORVANTA_TEST_DISPLAY"
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"

work=$(mktemp -d)
wm=""
game=""
watcher=""
cleanup() {
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"

fail() {
  echo "FAIL${manager:+ (under $manager)}: $*"
  exit 1
}

if [ -n "$manager" ]; then
  # A configuration of its own, so that nothing of the user's is read.
  mkdir -p "$work/config"
  XDG_CONFIG_HOME="$work/config" "$manager" --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

start_game() {
  "$program" >"$work/game.log" 2>&1 &
  game=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$game" --name '^Morvanta$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no main window appeared"
  until_true painted "$window" || fail "the main window was never painted"
  xdotool windowfocus --sync "$window"
}

stop_game() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
}

grab() { xwd -id "$1" -silent | /usr/bin/convert xwd:- "$2"; }

# until_true COMMAND...: runs the command until it succeeds, for a while; 1 if it never did.
until_true() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# painted WINDOW: the window shows a picture, not one flat colour, and the same on two grabs in a
# row (a window is painted some time after it is mapped).
painted() {
  grab "$1" "$work/painted.png" 2>/dev/null || return 1
  [ "$(/usr/bin/convert "$work/painted.png" -format '%k' info:)" -gt 1 ] || return 1
  sleep 0.1
  grab "$1" "$work/painted-again.png" 2>/dev/null || return 1
  [ "$(/usr/bin/convert "$work/painted.png" -depth 8 rgb:- | cksum)" = \
    "$(/usr/bin/convert "$work/painted-again.png" -depth 8 rgb:- | cksum)" ]
}

# gone WINDOW: the window is no longer among the game's visible ones.
gone() {
  ! others | grep -q "^$1\$"
}

# changed_or_gone WINDOW FILE: the window shows other pixels than the grab FILE, or it has gone.
changed_or_gone() {
  gone "$1" && return 0
  grab "$1" "$work/now.png" 2>/dev/null || return 1
  [ "$(/usr/bin/convert "$2" -depth 8 rgb:- | cksum)" != "$(/usr/bin/convert "$work/now.png" -depth 8 rgb:- | cksum)" ]
}

# A popup menu of the game is open: a visible window that no window manager frames (the type a
# popup announces is not the same each time it opens).
popup_open() {
  for w in $(xdotool search --all --onlyvisible --pid "$game" --name '' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}

# The visible windows of the game other than the main window, one id a line.
others() {
  xdotool search --onlyvisible --pid "$game" --name '.' 2>/dev/null | grep -v "^$window\$" || true
}

wait_for_other() {
  for _ in $(seq 50); do
    other=$(others | head -n 1)
    [ -n "$other" ] && return 0
    sleep 0.1
  done
  fail "$1 did not open"
}

# Pixels of the main window's menu bar (its top 19 rows) in the style's highlight: blue, not grey.
highlighted_in_bar() {
  grab "$window" "$work/bar.png"
  /usr/bin/convert "$work/bar.png" -crop 420x19+0+0 +repage -depth 8 txt:- |
    awk -F'[(),]+' 'NR > 1 { r = $3; g = $4; b = $5; if (b > r + 60 && b > 150) n++ } END { print n + 0 }'
}
bar_lit() { [ "$(highlighted_in_bar)" -gt 100 ]; }
bar_dark() { [ "$(highlighted_in_bar)" -eq 0 ]; }

# One character per well square, as the smoke test reads it.
well_text() {
  grab "$window" "$work/well.png"
  height=$(/usr/bin/convert "$work/well.png" -format '%h' info:)
  /usr/bin/convert "$work/well.png" -crop "260x400+10+$((height - 410))" +repage -filter point -sample 13x20! -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { cell[$1, $2] = ($0 ~ /#000000/) ? "." : "#" }
      END { for (y = 0; y < 20; y++) { line = ""; for (x = 0; x < 13; x++) line = line cell[x, y]; print line } }'
}

# centred NAME WINDOW: the window's frame (the window manager's extents around the client, none on
# the bare server) stands centred on the screen, to the pixel that halving an odd size loses; else
# `placed` says where it stands.
centred() {
  eval "$(xwininfo -id "$2" | awk '/Absolute upper-left X/ { print "x=" $NF } /Absolute upper-left Y/ { print "y=" $NF }
    /Width:/ { print "w=" $NF } /Height:/ { print "h=" $NF }')"
  extents=$(xprop -id "$2" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<EXTENTS
${extents:-0,0,0,0}
EXTENTS
  set -- "$1" $(xwininfo -root | sed -n 's/.*-geometry \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  dx=$((2 * (x - left) + w + left + right - $2))
  dy=$((2 * (y - top) + h + top + bottom - $3))
  placed="client ${w}x$h+$x+$y, frame extents ${extents:-none}"
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}
# expect_centred NAME WINDOW: ... comes to stand so (a window manager frames and places it a moment
# after it is mapped).
expect_centred() {
  until_true centred "$1" "$2" || fail "$1 is not centred by its frame: $placed"
}

# --- The menu bar's keyboard mode ---
start_game
expect_centred "the main window" "$window"
[ "$(highlighted_in_bar)" -eq 0 ] || fail "a menu title is highlighted before Alt"
xdotool key alt
until_true bar_lit || true
lit=$(highlighted_in_bar)
cp "$work/bar.png" "$work/bar-alt.png"
[ "$lit" -gt 100 ] || fail "after a tap of Alt no menu title is highlighted ($lit pixels)"
# The highlight is on the first title, "Игра", in the left quarter of the bar.
left=$(/usr/bin/convert "$work/bar-alt.png" -crop 100x19+0+0 +repage -depth 8 txt:- |
  awk -F'[(),]+' 'NR > 1 { if ($5 > $3 + 60 && $5 > 150) n++ } END { print n + 0 }')
[ "$left" -eq "$lit" ] || fail "the highlight is not on the first title"
before=$(well_text)
well_moved() { [ "$(well_text)" != "$before" ]; }
# Escape comes after the arrow: once the highlight has gone, the arrow has been handled.
xdotool key Left
xdotool key Escape
until_true bar_dark || fail "Escape left a title highlighted"
[ "$(well_text)" = "$before" ] || fail "in keyboard mode an arrow reached the board"
xdotool key Left
until_true well_moved || fail "after Escape the board does not answer the arrows"

# --- The main window: the window manager reads no maximise ---
hints=$(xprop -id "$window" _MOTIF_WM_HINTS WM_NORMAL_HINTS)
functions=$(echo "$hints" | sed -n 's/^_MOTIF_WM_HINTS.* = 0x[0-9a-f]*, \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
[ -n "$functions" ] || fail "the main window carries no Motif hints"
set -- $functions
[ $(($1 & 0x10)) -eq 0 ] && [ $(($2 & 0x40)) -eq 0 ] || fail "the main window offers maximise: $hints"
[ $(($1 & 0x08)) -ne 0 ] || fail "the main window offers no minimise: $hints"
minimum=$(echo "$hints" | sed -n 's/.*minimum size: //p')
maximum=$(echo "$hints" | sed -n 's/.*maximum size: //p')
[ -n "$minimum" ] && [ "$minimum" = "$maximum" ] || fail "the main window is not of fixed size: $hints"
if [ -n "$manager" ]; then
  allowed=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
  case "$allowed" in *MAXIMIZE*) fail "$manager allows maximising the main window: $allowed" ;; esac
fi

# --- A held key does not answer the question; a fresh press does ---
# How long the key is held, before the question and while it is up, is what is tested here.
xdotool keydown space
sleep 0.8
xdotool key ctrl+n
wait_for_other "the question"
box=$other
sleep 1.2
xdotool keyup space
# Tab, after the release, moves the focus to the other button: once the box shows that, it has
# handled the release too, and it is still there unless Space answered it.
grab "$box" "$work/question.png"
xdotool key Tab
until_true changed_or_gone "$box" "$work/question.png" || fail "the question did not move its focus on Tab"
others | grep -q "^$box\$" || fail "a held Space answered the question"
width=$(xwininfo -id "$box" | sed -n 's/.*Width: //p')
[ "$width" -ge 180 ] || fail "the question box is $width pixels wide"
hints=$(xprop -id "$box" _MOTIF_WM_HINTS)
set -- $(echo "$hints" | sed -n 's/.* = 0x[0-9a-f]*, \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
[ $(($1 & 0x18)) -eq 0 ] && [ $(($2 & 0x60)) -eq 0 ] || fail "the question box offers minimise or maximise: $hints"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
until_true gone "$box" || fail "Escape did not answer the question"

# --- In the question the arrows choose nothing: Left and Return keep the running game ---
xdotool windowfocus --sync "$window"
before=$(well_text)
xdotool key ctrl+n
wait_for_other "the question"
box=$other
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Left
xdotool key Return
until_true gone "$box" || fail "Return did not answer the question"
# Help by F1 comes after the answer: once it is open, a new game would be on the board.
xdotool windowfocus --sync "$window"
xdotool key F1
wait_for_other "help after the question"
xdotool windowfocus --sync "$other" 2>/dev/null || true
xdotool key Escape
until_true gone "$other" || fail "Escape did not close help after the question"
[ "$(well_text)" = "$before" ] || fail "Left and Return in the question started a new game"

# --- Escape closes the records window and About; the game answers the keys again at once ---
for shown in records About; do
  xdotool windowfocus --sync "$window"
  xdotool key alt
  until_true bar_lit || fail "Alt highlighted no title on the way to $shown"
  if [ "$shown" = records ]; then xdotool key Return; else xdotool key Right Right Return; fi
  until_true popup_open || fail "no menu opened on the way to $shown"
  if [ "$shown" = records ]; then xdotool key Down Return; else xdotool key Up Return; fi
  wait_for_other "$shown"
  opened=$other
  until_true painted "$opened" || fail "$shown was never painted"
  xdotool windowfocus --sync "$opened" 2>/dev/null || true
  xdotool key Escape
  until_true gone "$opened" || fail "Escape did not close $shown"
  # No click and no focusing by the test: the game takes the keys back by itself.
  before=$(well_text)
  xdotool key Left
  until_true well_moved || fail "after $shown closed the board does not answer the arrows"
done

# --- A held Enter settles pieces to the end of the game; the notice waits for a fresh press ---
xdotool windowfocus --sync "$window"
xdotool keydown Return
wait_for_other "the game-over notice"
box=$other
# The key stays held this long with the notice up: the length of the hold is what is tested.
sleep 1.5
others | grep -q "^$box\$" || fail "the held Enter dismissed the game-over notice"
xdotool keyup Return
# The mouse pressed on OK, after the release, shows the button down: once the box shows that, it
# has handled the release too. Let go beside the button, the press clicks nothing.
width=$(xwininfo -id "$box" | sed -n 's/.*Width: //p')
height=$(xwininfo -id "$box" | sed -n 's/.*Height: //p')
grab "$box" "$work/notice.png"
xdotool mousemove --window "$box" $((width - 51)) $((height - 24)) mousedown 1
until_true changed_or_gone "$box" "$work/notice.png" || fail "the notice's OK did not show the mouse's press"
xdotool mousemove --window "$box" 10 10 mouseup 1
others | grep -q "^$box\$" || fail "releasing Enter dismissed the game-over notice"
[ "$width" -ge 180 ] || fail "the notice is $width pixels wide"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
until_true gone "$box" || fail "a fresh Enter did not answer the notice"

# --- About: no minimise or maximise; minimised anyway, it comes back ---
xdotool windowfocus --sync "$window"
xdotool key alt
until_true bar_lit || fail "Alt highlighted no title on the way to About"
xdotool key Right Right Return
until_true popup_open || fail "no menu opened on the way to About"
xdotool key Up Return
wait_for_other "About"
about=$other
expect_centred "About" "$about"
hints=$(xprop -id "$about" _MOTIF_WM_HINTS)
set -- $(echo "$hints" | sed -n 's/.* = 0x[0-9a-f]*, \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
[ $(($1 & 0x18)) -eq 0 ] && [ $(($2 & 0x60)) -eq 0 ] || fail "About offers minimise or maximise: $hints"
if [ -n "$manager" ]; then
  # A watcher of About's map events, which shows that it listens by logging a property set on About.
  xev -id "$about" -event structure -event property >"$work/about-events.txt" 2>&1 &
  watcher=$!
  listening() {
    xprop -id "$about" -f _MORVANTA_TEST_WATCH 8s -set _MORVANTA_TEST_WATCH on
    grep -q '^PropertyNotify' "$work/about-events.txt"
  }
  until_true listening || fail "the watcher of About's events did not start"
  xdotool windowminimize "$about"
  unmapped() { grep -q '^UnmapNotify' "$work/about-events.txt"; }
  until_true unmapped || fail "$manager did not minimise About"
  mapped_again() { sed -n '/^UnmapNotify/,$p' "$work/about-events.txt" | grep -q '^MapNotify'; }
  until_true mapped_again || fail "About stays minimised while it blocks the game"
  kill "$watcher" 2>/dev/null || true
  watcher=""
  xwininfo -id "$about" | grep -q 'IsViewable' || fail "About stays minimised while it blocks the game"
fi
stop_game

# --- Help: beside the game or centred on it, whole on the screen; Escape closes it ---
start_game
xdotool key F1
wait_for_other "help"
help=$other
screen=$(xwininfo -root | sed -n 's/.*-geometry \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
# help_placed: help stands whole on the screen (else `misplaced` says so) and beside the game.
help_placed() {
  eval "$(xdotool getwindowgeometry --shell "$help" | sed 's/^/HELP_/')"
  eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/MAIN_/')"
  set -- $screen
  misplaced="help is not whole on the screen"
  [ "$HELP_X" -ge 0 ] && [ "$HELP_Y" -ge 0 ] && [ $((HELP_X + HELP_WIDTH)) -le "$1" ] &&
    [ $((HELP_Y + HELP_HEIGHT)) -le "$2" ] || return 1
  misplaced="help covers the game on a screen with room beside it"
  [ $((HELP_X + HELP_WIDTH)) -le "$MAIN_X" ] || [ "$HELP_X" -ge $((MAIN_X + MAIN_WIDTH)) ]
}
# The window manager may still be placing it.
until_true help_placed || fail "$misplaced"
xprop -id "$help" WM_TRANSIENT_FOR | grep -q 'window id' && fail "help is bound above the game"
xdotool windowfocus --sync "$help"
xdotool key Escape
until_true gone "$help" || fail "Escape did not close help"
# The game has the keys again without anyone clicking it.
before=$(well_text)
xdotool key Left
until_true well_moved || fail "after help closed the board does not answer the arrows"
stop_game

# --- After a record: the records window shown then has the keys, Escape closes it after a click
# into it, and the game has the keys again ---
# A table of ten empty entries of 0 points: every game enters it.
head -c 320 /dev/zero >scoresb
start_game
xdotool keydown Return
wait_for_other "the name dialog"
xdotool keyup Return
dialog=$other
until_true painted "$dialog" || fail "the name dialog was never painted"
xdotool mousemove --window "$dialog" 89 71 click 1
records_shown() {
  records=$(others | grep -vx "$dialog" | head -n 1)
  [ -n "$records" ]
}
until_true records_shown || fail "no records window after the name dialog's OK"
has_keys() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
until_true has_keys "$records" || fail "the records window shown after a record does not have the keys"
until_true painted "$records" || fail "the records window was never painted"
# A click on its picture, away from the labels, as a player reading the table makes.
xdotool mousemove --window "$records" 4 4 click 1
xdotool key Escape
until_true gone "$records" || fail "Escape did not close the records window shown after a record"
until_true has_keys "$window" || fail "after the records window closed the keys went to $(xdotool getwindowfocus), not the game"
stop_game

echo "PASS${manager:+ (under $manager)}: keyboard mode shows, held keys answer nothing, boxes and help are placed and framed as they should be"
