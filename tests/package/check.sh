#!/bin/sh
# check.sh DEB: the Debian package holds exactly the game's files, its metadata and desktop entry
# validate, and lintian reports no error. The tools come from the test group of the package list.
set -eu
deb=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
./usr/games/morvanta
./usr/libexec/morvanta/morvanta
./usr/share/applications/invalid.morvanta.Morvanta.desktop
./usr/share/doc/morvanta/changelog.gz
./usr/share/doc/morvanta/copyright
./usr/share/icons/hicolor/128x128/apps/morvanta.png
./usr/share/icons/hicolor/16x16/apps/morvanta.png
./usr/share/icons/hicolor/24x24/apps/morvanta.png
./usr/share/icons/hicolor/256x256/apps/morvanta.png
./usr/share/icons/hicolor/32x32/apps/morvanta.png
./usr/share/icons/hicolor/48x48/apps/morvanta.png
./usr/share/icons/hicolor/64x64/apps/morvanta.png
./usr/share/icons/hicolor/scalable/apps/morvanta.svg
./usr/share/man/man6/morvanta.6.gz
./usr/share/metainfo/invalid.morvanta.Morvanta.metainfo.xml
LIST
# One wave file for each cue of the game's list.
sed -n 's|^[ \t]*MORVANTA_CUE([A-Za-z]*, *\([0-9]*\)).*|./usr/share/morvanta/sounds/\1.wav|p' "$top/game/sound_cues.h" >"$work/cues"
[ -s "$work/cues" ] || fail "no sound cue found in game/sound_cues.h"
sort -o "$work/expected" "$work/expected" "$work/cues"
diff "$work/expected" "$work/files" || fail "the package's files are not the list (expected <, packed >)"

# The hand-written dependency stays beside what dpkg-shlibdeps found.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libqt6widgets6 libc6; do
  case " $depends," in *" $library "*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
# Qt's Russian texts come with the translations, a recommendation: the game runs without them.
[ "$(dpkg-deb -f "$deb" Recommends)" = "qt6-translations-l10n" ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "The Morvanta team <morvanta@morvanta.invalid>" ] || fail "Maintainer"

dpkg-deb -x "$deb" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/invalid.morvanta.Morvanta.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"
desktop-file-validate "$work/root/usr/share/applications/invalid.morvanta.Morvanta.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
# The program's windows carry the entry's name as their X11 class (its Wayland app id is the same
# name), and the entry says so, as desktops match the class against StartupWMClass.
grep -qx 'StartupWMClass=invalid.morvanta.Morvanta' "$work/root/usr/share/applications/invalid.morvanta.Morvanta.desktop" ||
  fail "the desktop entry does not name the program's window class"
# Qt keeps its string literals as UTF-16.
strings -e l "$work/root/usr/libexec/morvanta/morvanta" | grep -qx 'invalid\.morvanta\.Morvanta' ||
  fail "the program does not carry the desktop entry's name"
# The launcher finds the program and the cues through its relative paths.
sh -n "$work/root/usr/games/morvanta" || fail "the launcher is not a shell script"
grep -q '\.\./libexec/morvanta/morvanta' "$work/root/usr/games/morvanta" || fail "the launcher does not point at the program"

lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"
echo "PASS: the package's files, dependencies, metadata and desktop entry; lintian reports no error"
