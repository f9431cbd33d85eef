#!/bin/sh
# launcher_test.sh BUILD CUES: the installed launcher starts the game in the player's game folder,
# with the installed cues there and its arguments passed on, and wherever else the game could run:
# HOME unset or read-only, XDG_DATA_HOME a file or relative, a read-only game folder, and the private
# folders it falls back to, saying on standard error where records go.
set -eu
build=$1
cues=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" --component morvanta_launcher >/dev/null
program=$(find "$scratch/prefix" -path '*/morvanta/morvanta' -type f | head -n 1)
[ -z "$program" ] || fail "the launcher component installed the program itself"
mkdir -p "$scratch/prefix/libexec/morvanta"
cat >"$scratch/prefix/libexec/morvanta/morvanta" <<'STUB'
#!/bin/sh
{ pwd; echo "$*"; } >"$MORVANTA_TEST_REPORT"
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

# run NAME ENV...: starts the launcher as the player with only the given environment, in a
# folder of its own; leaves the folder the game started in in $started and its standard error in
# $said.
run() {
  name=$1
  shift
  report="$scratch/reports/$name"
  mkdir -m 777 "$scratch/cwd-$name"
  (cd "$scratch/cwd-$name" &&
    as_player env -i PATH="$PATH" MORVANTA_TEST_REPORT="$report" "$@" "$launcher" -x "two words" \
      2>"$scratch/reports/$name.err") ||
    fail "$name: the launcher failed: $(cat "$scratch/reports/$name.err")"
  [ -f "$report" ] || fail "$name: the game was not started"
  [ "$(sed -n 2p "$report")" = "-x two words" ] || fail "$name: arguments not passed on"
  started=$(sed -n 1p "$report")
  said=$(cat "$scratch/reports/$name.err")
}

has_cues() {
  for cue in 2 3 4 5; do
    cmp -s "$cues/$cue.wav" "$1/$cue.wav" || fail "$cue.wav missing in $1"
  done
}

mode_of() { stat -c '%a' "$1"; }

# A session folder of the player's.
mkdir -m 700 "$scratch/run"
chown "$player" "$scratch/run" 2>/dev/null || true
mkdir -m 777 "$scratch/tmp"

# The usual case: the folder under HOME is made, quietly.
mkdir -m 755 "$scratch/home"
chown "$player" "$scratch/home" 2>/dev/null || true
run usual HOME="$scratch/home"
[ "$started" = "$scratch/home/.local/share/morvanta" ] || fail "usual: started in $started"
[ -z "$said" ] || fail "usual: the launcher said: $said"
has_cues "$started"

# A records table already in the game folder survives a start; an older cue is replaced.
mkdir -p "$scratch/home2/.local/share/morvanta"
echo "records" >"$scratch/home2/.local/share/morvanta/scoresb"
echo "old" >"$scratch/home2/.local/share/morvanta/2.wav"
chown -R "$player" "$scratch/home2" 2>/dev/null || true
run keep HOME="$scratch/home2"
[ "$started" = "$scratch/home2/.local/share/morvanta" ] || fail "keep: started in $started"
[ "$(cat "$started/scoresb")" = "records" ] || fail "keep: the records table was touched"
has_cues "$started"

# A relative XDG_DATA_HOME is ignored.
run relative HOME="$scratch/home" XDG_DATA_HOME="data"
[ "$started" = "$scratch/home/.local/share/morvanta" ] || fail "relative XDG_DATA_HOME: started in $started"
[ ! -e "$scratch/cwd-relative/data" ] || fail "relative XDG_DATA_HOME: a folder was made under the working folder"

# HOME unset: the session's folder, and a word about it.
run nohome XDG_RUNTIME_DIR="$scratch/run"
[ "$started" = "$scratch/run/morvanta" ] || fail "no HOME: started in $started"
case "$said" in *"$scratch/run/morvanta"*session*) ;; *) fail "no HOME: the launcher said: $said" ;; esac
has_cues "$started"

# A read-only home.
mkdir -m 555 "$scratch/rohome"
run rohome HOME="$scratch/rohome" XDG_RUNTIME_DIR="$scratch/run"
[ "$started" = "$scratch/run/morvanta" ] || fail "read-only home: started in $started"

# XDG_DATA_HOME naming a file.
echo "not a folder" >"$scratch/datafile"
run datafile HOME="$scratch/home" XDG_DATA_HOME="$scratch/datafile" XDG_RUNTIME_DIR="$scratch/run"
[ "$started" = "$scratch/run/morvanta" ] || fail "XDG_DATA_HOME a file: started in $started"

# A read-only game folder that is there already is used as it is: its tables stay, nothing is said.
mkdir -p "$scratch/rodata/morvanta"
echo "records" >"$scratch/rodata/morvanta/scoresb"
chmod 555 "$scratch/rodata/morvanta"
run rofolder HOME="$scratch/home" XDG_DATA_HOME="$scratch/rodata"
[ "$started" = "$scratch/rodata/morvanta" ] || fail "read-only game folder: started in $started"
[ "$(cat "$scratch/rodata/morvanta/scoresb")" = "records" ] || fail "read-only game folder: the table was touched"
[ -z "$said" ] || fail "read-only game folder: the launcher said: $said"

# No HOME and no session folder: a new private folder, never a fixed name.
run notmp TMPDIR="$scratch/tmp"
case "$started" in "$scratch/tmp/morvanta."?*) ;; *) fail "no session folder: started in $started" ;; esac
[ "$(mode_of "$started")" = 700 ] || fail "the private folder has mode $(mode_of "$started")"
case "$said" in *"$started"*) ;; *) fail "no session folder: the launcher said: $said" ;; esac
has_cues "$started"
run notmp2 TMPDIR="$scratch/tmp"
[ "$started" != "$(sed -n 1p "$scratch/reports/notmp")" ] || fail "two starts shared one private folder"

# A session folder that is not the player's own is not trusted.
if [ "$(id -u)" -eq 0 ]; then
  mkdir -m 777 "$scratch/foreignrun"
  run foreign XDG_RUNTIME_DIR="$scratch/foreignrun" TMPDIR="$scratch/tmp"
  case "$started" in "$scratch/tmp/morvanta."?*) ;; *) fail "a foreign session folder was used: $started" ;; esac
fi

# XDG_DATA_HOME wins over HOME; a moved installation started through a link still finds its parts.
mkdir -m 777 "$scratch/data"
mv "$scratch/prefix" "$scratch/moved"
ln -s "$scratch/moved/bin/morvanta" "$scratch/link"
launcher="$scratch/link"
run moved HOME="$scratch/home" XDG_DATA_HOME="$scratch/data"
[ "$started" = "$scratch/data/morvanta" ] || fail "moved installation: started in $started"
has_cues "$started"

echo "PASS: the launcher starts the game in every environment, in the right folder"
