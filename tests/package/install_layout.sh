#!/usr/bin/env bash
# What `cmake --install` puts where, for two prefixes, into a DESTDIR; nothing may land outside
# the prefix. The installed program then finds its data beside itself: it renders the installed
# template and its --version names the project's version.
#   install_layout.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# prefix, then each file that must be there (relative to the prefix)
expected=(
  bin/fennick
  share/man/man1/fennick.1.gz
  share/doc/fennick/copyright
  share/doc/fennick/changelog.gz
  share/fennick/template.fnk
  share/fennick/README.md
  share/fennick/songs/night_drive.fnk
  share/fennick/songs/blue_hour.fnk
  share/fennick/songs/harvest_waltz.fnk
  share/fennick/instruments/acoustic_piano.ins
  share/fennick/instruments/acoustic_piano.sbi
  share/bash-completion/completions/fennick
  share/zsh/vendor-completions/_fennick
  share/applications/fennick.desktop
  share/mime/packages/fennick.xml
)

for prefix in /usr /opt/fennick; do
  root="$work/root$(echo "$prefix" | tr / _)"
  DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
  for f in "${expected[@]}"; do
    [ -f "$root$prefix/$f" ] || fail "$prefix: $f is not installed"
  done
  [ -x "$root$prefix/bin/fennick" ] || fail "$prefix: bin/fennick is not executable"
  outside=$(cd "$root" && find . -type f | grep -v "^\.$prefix/" || true)
  [ -z "$outside" ] || fail "$prefix: installed outside the prefix: $outside"
  stray=$(cd "$root$prefix" && find . -type f | sed 's|^\./||' | grep -v -e '^share/fennick/' | sort)
  want=$(printf '%s\n' "${expected[@]}" | grep -v '^share/fennick/' | sort)
  [ "$stray" = "$want" ] || fail "$prefix: other files than expected: $(diff <(echo "$want") <(echo "$stray") || true)"
  gzip -t "$root$prefix/share/man/man1/fennick.1.gz" || fail "$prefix: the manual page is not gzip"
  grep -q "^Copyright: 2027 The Fennick developers" "$root$prefix/share/doc/fennick/copyright" ||
    fail "$prefix: the copyright file names no copyright holder"
  grep -q "MIT\|Expat" "$root$prefix/share/doc/fennick/copyright" || fail "$prefix: the copyright file names no licence"

  # The installed program, moved nowhere, finds its own data and renders from it.
  "$root$prefix/bin/fennick" --version | grep -q "^Fennick $version" || fail "$prefix: --version"
  "$root$prefix/bin/fennick" render "$root$prefix/share/fennick/template.fnk" "$work/out.wav" --seconds 0.2 \
    2>/dev/null || fail "$prefix: render of the installed template"
  [ -s "$work/out.wav" ] || fail "$prefix: the render wrote nothing"
done
echo "install layout: ${#expected[@]} files in the right places under /usr and /opt/fennick"
