#!/usr/bin/env bash
# The Debian package as a user gets it: its files (all under /usr, the copyright file among
# them), its Depends (from the libraries the binary links), and the program unpacked into a
# temporary root without installing it: --version, a render of an installed example and the
# manual page.
#   check_deb.sh PACKAGE.deb PROJECT_VERSION
set -euo pipefail
deb=$1 version=$2
for tool in dpkg-deb man; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(echo "$files" | grep -v -e '^\./usr/' -e '^\./$' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for f in ./usr/bin/fennick ./usr/share/doc/fennick/copyright ./usr/share/man/man1/fennick.1.gz \
         ./usr/share/fennick/template.fnk ./usr/share/fennick/songs/night_drive.fnk \
         ./usr/share/fennick/instruments/flute.ins ./usr/share/bash-completion/completions/fennick \
         ./usr/share/zsh/vendor-completions/_fennick ./usr/share/applications/fennick.desktop \
         ./usr/share/mime/packages/fennick.xml; do
  echo "$files" | grep -qx -- "$f" || fail "the package lacks $f"
done

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libncursesw6 libsndfile1 libsoxr0 librtaudio6 librtmidi6 libasound2; do
  case ", $depends," in
    *", $lib "* | *", $lib,"*) ;;
    *) fail "Depends lacks $lib: $depends" ;;
  esac
done
echo "$depends" | grep -q -e gtest -e benchmark && fail "Depends names a test library: $depends"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"

dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin/fennick"
"$bin" --version | grep -q "^Fennick $version" || fail "--version of the unpacked program"
"$bin" render "$work/root/usr/share/fennick/songs/night_drive.fnk" "$work/night.flac" --seconds 1 \
  || fail "render of an installed example"
[ -s "$work/night.flac" ] || fail "the render wrote nothing"
page=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/fennick.1.gz" 2>&1) || fail "man -l of the installed page"
for heading in NAME SYNOPSIS OPTIONS COMMANDS KEYS FILES ENVIRONMENT "EXIT STATUS"; do
  echo "$page" | grep -q "^$heading" || fail "the manual page has no $heading section"
done
echo "$page" | grep -q "FENNICK_KEYS" || fail "the manual page does not name FENNICK_KEYS"
echo "package: $(echo "$files" | grep -cv '/$') files under /usr; Depends: $depends"
