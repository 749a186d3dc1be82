#!/usr/bin/env bash
# Instructions per chip sample of opl-render on the nine-channel script, counted by callgrind:
# (Ir of the full render - Ir of the same script with no samples) / samples.
# Usage: bench/opl2/callgrind.sh [path/to/opl-render]   (build it Release for the figure that counts)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
render="${1:-${here}/../../build/tools/opl_render/opl-render}"
[ -x "$render" ] || { echo "callgrind.sh: no opl-render at $render (pass its path)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="$here/nine_channels.txt"
samples=$(awk '$1 == "s" { n += $2 } END { print n }' "$script")
grep -v '^s ' "$script" > "$work/empty.txt"   # same writes and parsing, zero samples

ir() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$render" "$1" "$work/out.wav" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}
full=$(ir "$script")
base=$(ir "$work/empty.txt")
awk -v f="$full" -v b="$base" -v n="$samples" 'BEGIN {
  printf "samples %d  Ir render %d  Ir baseline %d  instructions per chip sample %.1f\n", n, f, b, (f - b) / n }'
