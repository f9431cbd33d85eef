#!/bin/sh
# run_game_test.sh TOP: scripts/run-game with stand-ins for the package check, the build and the
# game. The player sees the build only when it fails: a build with nothing to do leaves the game's
# own lines alone on the terminal, the first build says once that it builds, and a failed one shows
# what it said and ends the run with an error. The build's words are kept in build/run-game.log.
set -eu
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  sed 's/^/  output: /' "$work/out"
  exit 1
}

mkdir "$work/scripts" "$work/packaging"
cp "$top/scripts/run-game" "$work/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/scripts/install-deps"
# A build as chatty as the real one; BUILD_FAILS makes it fail as a compiler does.
cat >"$work/scripts/build" <<'BUILD'
#!/bin/sh
dir=$1
for i in $(seq 100); do echo "[ $i%] Built target part$i"; done
if [ -n "${BUILD_FAILS:-}" ]; then
  echo "broken.cpp:1:1: error: it does not build" >&2
  exit 2
fi
mkdir -p "$dir/app"
printf '#!/bin/sh\necho "the game: $*"\n' >"$dir/app/morvanta"
chmod +x "$dir/app/morvanta"
BUILD
printf '#!/bin/sh\nexec "$(dirname "$0")/@MORVANTA_PROGRAM_FROM_LAUNCHER@" "$@"\n' >"$work/packaging/morvanta.in"
chmod +x "$work/scripts/install-deps" "$work/scripts/build"

# run NAME [VAR=VALUE]: runs the script, its output in $work/out, its status in $status.
run() {
  status=0
  env ${2:+"$2"} sh "$work/scripts/run-game" "$1" >"$work/out" 2>&1 || status=$?
}

run first
[ "$status" -eq 0 ] || fail "the first start ended with status $status"
[ "$(cat "$work/out")" = "Building the game into build/release, once: a few minutes.
the game: first" ] || fail "the first start showed more than one line of its own and the game's"
grep -q 'Built target part100' "$work/build/run-game.log" || fail "the build's output is not in build/run-game.log"

run again
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
[ "$(cat "$work/out")" = "the game: again" ] || fail "a start with nothing to build showed the build's output"

run broken BUILD_FAILS=1
[ "$status" -ne 0 ] || fail "a failed build still ended with status 0"
grep -q 'error: it does not build' "$work/out" || fail "a failed build did not show the compiler's error"
grep -q 'Built target part100' "$work/out" || fail "a failed build did not show what it said before"
grep -q 'the game:' "$work/out" && fail "the game started after a failed build"
echo "PASS: run-game shows the build only when it fails"
