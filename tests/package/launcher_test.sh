#!/bin/sh
# launcher_test.sh BUILD CUES NUMBERS: the installed launcher starts the game in the player's game folder,
# with the installed cues there and its arguments passed on, and wherever else the game could run:
# HOME unset, empty or read-only, XDG_DATA_HOME a file or relative, no data folder, a read-only game
# folder, the fixed temporary folder reused by every start and refused when someone else planted
# the name, and the folders it falls back to then, saying on standard error where records go.
set -eu
build=$1
cues=$2
cue_numbers=$3  # of the cue list, "2 3 4 5"
scratch=$(mktemp -d)
# Read-only folders of the cases would stop an ordinary user's rm.
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" --component morvanta_launcher >/dev/null
program=$(find "$scratch/prefix" -path '*/morvanta/morvanta' -type f | head -n 1)
[ -z "$program" ] || fail "the launcher component installed the program itself"
# The game stands in by a script that tells where it started, and saves a record there on request.
mkdir -p "$scratch/prefix/libexec/morvanta"
cat >"$scratch/prefix/libexec/morvanta/morvanta" <<'STUB'
#!/bin/sh
{ pwd; echo "$*"; } >"$MORVANTA_TEST_REPORT"
[ -z "${MORVANTA_TEST_SAVE:-}" ] || echo "$MORVANTA_TEST_SAVE" >>scoresb
STUB
chmod +x "$scratch/prefix/libexec/morvanta/morvanta"
launcher="$scratch/prefix/bin/morvanta"
# A player of their own: root writes anywhere, so read-only folders mean nothing to it.
chmod 755 "$scratch"
mkdir -m 777 "$scratch/reports"
if [ "$(id -u)" -eq 0 ]; then
  player=65534
  as_player() { setpriv --reuid=$player --regid=$player --clear-groups "$@"; }
else
  player=$(id -u)
  as_player() { "$@"; }
fi
own() { chown -R "$player" "$@" 2>/dev/null || true; }

# The player's account entry, with the home each case gives it: the real one would lead the
# launcher into the tester's own home.
mkdir "$scratch/bin"
cat >"$scratch/bin/getent" <<'STUB'
#!/bin/sh
[ "$*" = "passwd $(id -u)" ] || exit 2
echo "player:x:$(id -u):$(id -g)::${MORVANTA_TEST_ACCOUNT_HOME:-/nonexistent}:/bin/sh"
STUB
# On request another user wins the race for the fixed name: a link appears there between the
# launcher's look at the name and its mkdir.
cat >"$scratch/bin/mkdir" <<STUB
#!/bin/sh
for last; do :; done
case \${MORVANTA_TEST_RACE:-}:\$last in ?*:*/morvanta-[0-9]*) ln -s "\$MORVANTA_TEST_RACE" "\$last" ;; esac
exec $(command -v mkdir) "\$@"
STUB
chmod 755 "$scratch/bin" "$scratch/bin/getent" "$scratch/bin/mkdir"

# Temporary folders like /tmp: anyone makes names there, only the owner removes them. A case that
# does not name one gets the last, which must stay empty.
for temp in tmp tmp-planted tmp-unused; do mkdir -m 1777 "$scratch/$temp"; done

# run NAME ENV...: starts the launcher as the player with only the given environment, in a
# folder of its own; leaves the folder the game started in in $started and its standard error in
# $said.
run() {
  name=$1
  shift
  report="$scratch/reports/$name"
  mkdir -m 777 "$scratch/cwd-$name"
  (cd "$scratch/cwd-$name" &&
    as_player env -i PATH="$scratch/bin:$PATH" MORVANTA_TEST_REPORT="$report" TMPDIR="$scratch/tmp-unused" \
      "$@" "$launcher" -x "two words" 2>"$scratch/reports/$name.err") ||
    fail "$name: the launcher failed: $(cat "$scratch/reports/$name.err")"
  [ -f "$report" ] || fail "$name: the game was not started"
  [ "$(sed -n 2p "$report")" = "-x two words" ] || fail "$name: arguments not passed on"
  started=$(sed -n 1p "$report")
  said=$(cat "$scratch/reports/$name.err")
}

# started_in NAME FOLDER: the game started in FOLDER, which holds this installation's cues.
started_in() {
  [ "$started" = "$2" ] || fail "$1: started in $started, not in $2"
  for cue in $cue_numbers; do
    cmp -s "$cues/$cue.wav" "$started/$cue.wav" || fail "$1: $cue.wav missing in $started"
  done
}

# said_like NAME PATTERN: standard error matches the shell pattern; an empty one means silence.
said_like() {
  if [ -z "$2" ]; then
    [ -z "$said" ] || fail "$1: the launcher said: $said"
  else
    # shellcheck disable=SC2254 # the pattern is the point
    case "$said" in $2) ;; *) fail "$1: the launcher said: $said" ;; esac
  fi
}

mode_of() { stat -c '%a' "$1"; }

homes="$scratch/homes"
mkdir -m 755 "$homes"
for home in usual account keep readonly noshare; do mkdir "$homes/$home"; done
mkdir -p "$homes/keep/.local/share/morvanta"
chmod 755 "$homes/keep/.local/share/morvanta"
echo "records" >"$homes/keep/.local/share/morvanta/scoresb"
echo "old" >"$homes/keep/.local/share/morvanta/2.wav"
echo "not a folder" >"$homes/noshare/.local"
echo "not a folder" >"$scratch/datafile"
own "$homes"
chmod 555 "$homes/readonly"

# A folder that lasts, wherever one exists: only a folder other than the usual one is worth a word.
run usual HOME="$homes/usual"
started_in usual "$homes/usual/.local/share/morvanta"
said_like usual ""
# A folder the launcher makes is the player's alone, so no one else can take the game's lock; the
# folders above it are ordinary ones.
[ "$(mode_of "$started")" = 700 ] || fail "usual: the game folder it made has mode $(mode_of "$started")"
[ "$(mode_of "$homes/usual/.local/share")" != 700 ] || fail "usual: the folders above the game folder are 0700 too"
run keep HOME="$homes/keep"
started_in keep "$homes/keep/.local/share/morvanta"
[ "$(cat "$started/scoresb")" = "records" ] || fail "keep: the records table was touched"
# One that is there already keeps its mode, without a word.
[ "$(mode_of "$started")" = 755 ] || fail "keep: the existing game folder's mode became $(mode_of "$started")"
said_like keep ""
run relative HOME="$homes/usual" XDG_DATA_HOME="data"
started_in relative "$homes/usual/.local/share/morvanta"
[ ! -e "$scratch/cwd-relative/data" ] || fail "relative XDG_DATA_HOME: a folder was made under the working folder"
run nohome MORVANTA_TEST_ACCOUNT_HOME="$homes/account"
started_in nohome "$homes/account/.local/share/morvanta"
said_like nohome ""
run emptyhome HOME="" MORVANTA_TEST_ACCOUNT_HOME="$homes/account"
started_in emptyhome "$homes/account/.local/share/morvanta"
run datafile HOME="$homes/usual" XDG_DATA_HOME="$scratch/datafile"
started_in datafile "$homes/usual/.local/share/morvanta"
said_like datafile "*$scratch/datafile/morvanta*$homes/usual/.local/share/morvanta*"
run noshare HOME="$homes/noshare"
started_in noshare "$homes/noshare/.morvanta"
said_like noshare "*$homes/noshare/.morvanta*"
[ "$(mode_of "$started")" = 700 ] || fail "noshare: the game folder it made has mode $(mode_of "$started")"

# A read-only game folder that is there already is used as it is: its tables stay, nothing is said.
mkdir -p "$scratch/rodata/morvanta"
echo "records" >"$scratch/rodata/morvanta/scoresb"
own "$scratch/rodata"
chmod 555 "$scratch/rodata/morvanta"
run rofolder HOME="$homes/usual" XDG_DATA_HOME="$scratch/rodata"
[ "$started" = "$scratch/rodata/morvanta" ] || fail "read-only game folder: started in $started"
[ "$(cat "$scratch/rodata/morvanta/scoresb")" = "records" ] || fail "read-only game folder: the table was touched"
said_like rofolder ""

# No lasting folder at all: the player's fixed private folder under the temporary folder, found
# again by the next start with its records, whatever the reason, the session's folder unused.
fixed="$scratch/tmp/morvanta-$player"
mkdir -m 700 "$scratch/run"
own "$scratch/run"
run rohome HOME="$homes/readonly" TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/run" MORVANTA_TEST_SAVE=first
started_in rohome "$fixed"
said_like rohome "*$fixed*restart*"
[ "$(mode_of "$fixed")" = 700 ] || fail "the fixed folder has mode $(mode_of "$fixed")"
[ "$(stat -c '%u' "$fixed")" = "$player" ] || fail "the fixed folder is not the player's"
run noaccount TMPDIR="$scratch/tmp/" MORVANTA_TEST_SAVE=second
started_in noaccount "$fixed"
said_like noaccount "*kept in $fixed,*"
[ "$(cat "$fixed/scoresb")" = "first
second" ] || fail "the second start did not find the first one's records: $(cat "$fixed/scoresb")"
[ "$(ls -A "$scratch/tmp")" = "morvanta-$player" ] || fail "the temporary folder holds $(ls -A "$scratch/tmp")"
[ -z "$(ls -A "$scratch/run")" ] || fail "the session's folder was used"

# plant KIND: someone was first at the fixed name of the planted temporary folder.
planted="$scratch/tmp-planted/morvanta-$player"
plant() {
  rm -rf "$planted"
  case $1 in
    link) ln -s "$scratch/linked" "$planted" ;;
    file) echo "taken" >"$planted" && own "$planted" ;;
    open) mkdir -m 777 "$planted" && own "$planted" && chmod 777 "$planted" ;;
    # Open to the player, so that only its owner tells it apart.
    foreign) mkdir -m 755 "$planted" ;;
  esac
}
# The folder a planted link leads to is the player's own, which the checks that follow links pass.
mkdir -m 700 "$scratch/linked"
own "$scratch/linked"

# A planted name is refused with a word, and the session's folder takes its place, or else a new
# private folder for this game alone.
kinds="link file open"
[ "$(id -u)" -ne 0 ] || kinds="$kinds foreign"
for kind in $kinds; do
  plant "$kind"
  run "planted-$kind" TMPDIR="$scratch/tmp-planted" XDG_RUNTIME_DIR="$scratch/run"
  started_in "planted $kind" "$scratch/run/morvanta"
  case $kind in link) refusal="*$planted is a link*" ;; *) refusal="*$planted is not a private folder*" ;; esac
  said_like "planted $kind" "$refusal*$scratch/run/morvanta*log out*"
  [ -z "$(ls -A "$scratch/linked")" ] || fail "planted $kind: something was written through the link"
done
rm -rf "$planted"
run raced TMPDIR="$scratch/tmp-planted" XDG_RUNTIME_DIR="$scratch/run" MORVANTA_TEST_RACE="$scratch/linked"
[ -L "$planted" ] || fail "raced: no link was planted"
started_in raced "$scratch/run/morvanta"
said_like raced "*$planted is not a private folder*"
[ -z "$(ls -A "$scratch/linked")" ] || fail "raced: something was written through the link"
plant link
run fresh TMPDIR="$scratch/tmp-planted"
case "$started" in "$scratch/tmp-planted/morvanta."??????????) ;; *) fail "fresh: started in $started" ;; esac
started_in fresh "$started"
[ "$(mode_of "$started")" = 700 ] || fail "the fresh folder has mode $(mode_of "$started")"
said_like fresh "*$started*this game only*"
run fresh2 TMPDIR="$scratch/tmp-planted"
[ "$started" != "$(sed -n 1p "$scratch/reports/fresh")" ] || fail "two starts shared one fresh folder"
# A session folder that is not the player's own is not trusted either.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -m 777 "$scratch/foreignrun"
  run foreignrun TMPDIR="$scratch/tmp-planted" XDG_RUNTIME_DIR="$scratch/foreignrun"
  case "$started" in "$scratch/tmp-planted/morvanta."?*) ;; *) fail "a foreign session folder was used: $started" ;; esac
fi
[ -z "$(ls -A "$scratch/tmp-unused")" ] || fail "a case fell back to the temporary folder: $(ls -A "$scratch/tmp-unused")"

# A game folder that someone else could have made, filled or swapped is never used, nor written
# through: as two real users, so only where the test is root. The player's other files are in
# Documents; the stranger shares a sticky folder like /tmp with the player, or owns the player's
# XDG_DATA_HOME outright.
if [ "$(id -u)" -eq 0 ]; then
  stranger=65533
  victim="$homes/victim"
  mkdir -p "$victim/Documents"
  echo "letter" >"$victim/Documents/2.wav"
  echo "notes" >"$victim/Documents/notes"
  own "$victim"
  documents() { find "$victim/Documents" -printf '%p %s %i\n' | sort; }
  before=$(documents)
  fallback="$victim/.local/share/morvanta"
  mkdir -m 1777 "$scratch/sticky"
  # refused CASE XDG: the launcher says why, takes the usual folder instead, and Documents stays.
  refused() {
    run "$1" HOME="$victim" XDG_DATA_HOME="$2"
    started_in "$1" "$fallback"
    said_like "$1" "*$2/morvanta is *not*$fallback*"
    [ "$(documents)" = "$before" ] || fail "$1: the player's Documents changed: $(documents)"
  }
  # A folder the stranger made, open to all, with links to the player's files in it.
  mkdir -m 777 "$scratch/sticky/morvanta"
  ln -s "$victim/Documents/2.wav" "$scratch/sticky/morvanta/2.wav"
  ln -s "$victim/Documents/notes" "$scratch/sticky/morvanta/scoresb"
  chown -h -R "$stranger" "$scratch/sticky/morvanta"
  refused xdg-planted-folder "$scratch/sticky"
  [ "$(find "$scratch/sticky/morvanta" | wc -l)" = 3 ] || fail "planted folder: something was made in it"
  # The stranger's link to the player's Documents in the game folder's place.
  rm -rf "$scratch/sticky/morvanta"
  ln -s "$victim/Documents" "$scratch/sticky/morvanta"
  chown -h "$stranger" "$scratch/sticky/morvanta"
  refused xdg-planted-link "$scratch/sticky"
  # The stranger's link to the player's Documents as XDG_DATA_HOME itself, where the game folder
  # would be made.
  ln -s "$victim/Documents" "$scratch/sticky/data"
  chown -h "$stranger" "$scratch/sticky/data"
  run xdg-link-above HOME="$victim" XDG_DATA_HOME="$scratch/sticky/data"
  started_in xdg-link-above "$fallback"
  said_like xdg-link-above "*$scratch/sticky/data is another user's link*$fallback*"
  [ "$(documents)" = "$before" ] || fail "xdg-link-above: the player's Documents changed: $(documents)"
  # The stranger owns XDG_DATA_HOME: the player's own game folder made there could be swapped
  # between two starts for a link, or for another folder of the player's.
  mkdir -m 777 "$scratch/strangers"
  chown "$stranger" "$scratch/strangers"
  refused xdg-swapped-first "$scratch/strangers"
  [ ! -e "$scratch/strangers/morvanta" ] || [ -z "$(ls -A "$scratch/strangers/morvanta")" ] ||
    fail "swapped: the game folder in the stranger's folder was written to"
  rm -rf "$scratch/strangers/morvanta"
  ln -s "$victim/Documents" "$scratch/strangers/morvanta"
  refused xdg-swapped-link "$scratch/strangers"
  rm "$scratch/strangers/morvanta"
  mkdir "$scratch/strangers/morvanta"
  own "$scratch/strangers/morvanta"
  chmod 700 "$scratch/strangers/morvanta"
  refused xdg-swapped-folder "$scratch/strangers"
  # The player's own game folder holding a link where a cue goes: the cue replaces the link.
  ln -sf "$victim/Documents/2.wav" "$fallback/2.wav"
  run cue-link HOME="$victim"
  started_in cue-link "$fallback"
  [ ! -L "$fallback/2.wav" ] || fail "cue-link: the link is still there"
  [ "$(documents)" = "$before" ] || fail "cue-link: the player's Documents changed: $(documents)"
fi

# XDG_DATA_HOME wins over HOME; a moved installation started through a link still finds its parts.
mkdir -m 755 "$scratch/data"
own "$scratch/data"
mv "$scratch/prefix" "$scratch/moved"
ln -s "$scratch/moved/bin/morvanta" "$scratch/link"
launcher="$scratch/link"
run moved HOME="$homes/usual" XDG_DATA_HOME="$scratch/data"
started_in moved "$scratch/data/morvanta"

echo "PASS: the launcher starts the game in every environment, in the right folder"
