#!/bin/sh
# Installs the launcher part of the game into a scratch prefix, puts a stand-in for the program, and
# checks that the launcher starts it in the player's game folder with the installed cues there.
# Arguments: the build folder, the folder of the shipped cues.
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

check_start() {  # expected folder, launcher path
  rm -f "$scratch/report"
  MORVANTA_TEST_REPORT="$scratch/report" "$2" -x "two words" || fail "the launcher failed"
  [ -f "$scratch/report" ] || fail "the program was not started"
  [ "$(sed -n 1p "$scratch/report")" = "$1" ] || fail "started in $(sed -n 1p "$scratch/report"), not in $1"
  [ "$(sed -n 2p "$scratch/report")" = "-x two words" ] || fail "arguments not passed on"
  for cue in 2 3 4 5; do
    cmp -s "$cues/$cue.wav" "$1/$cue.wav" || fail "$cue.wav missing or different in $1"
  done
}

# The default folder under HOME; a records table already there survives a start.
mkdir -p "$scratch/home/.local/share/morvanta"
echo "records" >"$scratch/home/.local/share/morvanta/scoresb"
echo "old" >"$scratch/home/.local/share/morvanta/2.wav"
HOME="$scratch/home" check_start "$scratch/home/.local/share/morvanta" "$scratch/prefix/bin/morvanta"
[ "$(cat "$scratch/home/.local/share/morvanta/scoresb")" = "records" ] || fail "the records table was touched"

# XDG_DATA_HOME wins; a moved installation started through a link still finds its parts.
mv "$scratch/prefix" "$scratch/moved"
ln -s "$scratch/moved/bin/morvanta" "$scratch/link"
HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" check_start "$scratch/data/morvanta" "$scratch/link"

