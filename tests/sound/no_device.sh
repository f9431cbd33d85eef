#!/bin/sh
# no_device.sh PROGRAM SOUNDS [LOCALE]: without a sound device and without a sound server, with SDL
# left to pick its driver, three cues in a row leave at most one line on stderr, the game's own, and
# none of the sound library's. Under LOCALE (ru_RU, say, made here for the test) that line is
# still in one language: English, the system's own reason included.
set -eu
program=$1
sounds=$2
language=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  sed 's/^/  stderr: /' "$work/err"
  exit 1
}

# No server to reach: neither PulseAudio nor PipeWire has a socket here, and none is spawned.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$work/no-pulse-server" PULSE_CLIENTCONFIG="$work/client.conf"
echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
export PIPEWIRE_REMOTE="$work/no-pipewire"
# A machine with a card gets an ALSA default that names a card it lacks; without one (CI), ALSA
# reads its own configuration, as the player's machine does.
if ls /dev/snd/pcm* >/dev/null 2>&1; then
  printf 'pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n' >"$work/asound.conf"
  export ALSA_CONFIG_PATH="$work/asound.conf"
fi
if [ -n "$language" ]; then
  # A locale of our own, so that the test needs nothing of the machine's locale set-up.
  mkdir "$work/locales"
  if ! localedef -i "$language" -f UTF-8 "$work/locales/$language.UTF-8" >/dev/null 2>&1; then
    echo "SKIP: the locale $language cannot be made here (localedef and Debian's locales package)"
    exit 77
  fi
  export LOCPATH="$work/locales" LANG="$language.UTF-8" LC_ALL="$language.UTF-8"
  # Only where the system's error texts are translated can they mix with the English sentence.
  if ! ls "$work/no-such-file" 2>&1 | LC_ALL=C grep -q '[^ -~]'; then
    echo "SKIP: the system's error texts are not translated under $language here"
    exit 77
  fi
fi
cp "$sounds/3.wav" "$work/"
cd "$work"
env -u SDL_AUDIODRIVER "$program" 3.wav 3.wav 3.wav >"$work/out" 2>"$work/err" || fail "exit status $?"

if grep -qv '^no-audio$' "$work/out"; then
  echo "SKIP: a sound device opened after all: $(tr '\n' ' ' <"$work/out")"
  exit 77
fi
[ "$(wc -l <"$work/out")" -eq 3 ] || fail "not three results: $(cat "$work/out")"
grep -qv '^Morvanta: no sound device could be opened' "$work/err" && fail "a line on stderr that is not the game's"
[ "$(wc -l <"$work/err")" -le 1 ] || fail "more than one line on stderr"
if [ -n "$language" ]; then
  LC_ALL=C grep -q '[^ -~]' "$work/err" && fail "the line mixes languages under $language"
  if [ ! -s "$work/err" ]; then
    echo "SKIP: no line on stderr to read under $language"
    exit 77
  fi
fi
echo "PASS: no sound device${language:+ under $language}, $(wc -l <"$work/err") line on stderr: $(cat "$work/err")"
