#!/usr/bin/env bash
# Instructions per chip sample (callgrind over Chip::Generate, see callgrind.sh) for the
# nine-channel and rhythm scripts and for each example song's register stream, as `fennick render
# --opl-script` writes it.
# Usage: bench/opl2/figures.sh [build-dir]      (a RelWithDebInfo or Release build; default build/)
#   OPL2_PATH=scalar|vector picks the chip's path, as for callgrind.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
build="${1:-$top/build}"
render="$build/tools/opl_render/opl-render"
fennick="$build/fennick"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/callgrind.sh" "$render" "$here/nine_channels.txt"
"$here/callgrind.sh" "$render" "$here/rhythm.txt"
[ -x "$fennick" ] || { echo "figures.sh: no $fennick, example songs skipped" >&2; exit 0; }
for song in "$top"/examples/songs/*.fnk; do
  name="$(basename "$song" .fnk)"
  "$fennick" render "$song" "$work/$name.wav" --opl-script "$work/$name.txt" >/dev/null 2>&1
  "$here/callgrind.sh" "$render" "$work/$name.txt"
done
