#!/bin/sh
# no_device.sh PROGRAM SOUNDS: without a sound device and without a sound server, with SDL left to
# pick its driver, three cues in a row leave at most one line on stderr, the game's own, and none
# of the sound library's.
set -eu
program=$1
sounds=$2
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
echo "PASS: no sound device, $(wc -l <"$work/err") line on stderr: $(cat "$work/err")"
