#!/usr/bin/env bash
# Instructions per chip sample of opl-render on a chip script (the nine-channel one unless another
# is named), counted by callgrind: (Ir of the full render - Ir of the same script with no samples)
# / samples.
# Usage: bench/opl2/callgrind.sh [path/to/opl-render [script.txt]]
#   (build it RelWithDebInfo or Release for the figure that counts; bench/opl2/rhythm.txt is the
#   rhythm-mode script)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
render="${1:-${here}/../../build/tools/opl_render/opl-render}"
[ -x "$render" ] || { echo "callgrind.sh: no opl-render at $render (pass its path)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="${2:-${here}/nine_channels.txt}"
[ -r "$script" ] || { echo "callgrind.sh: cannot read script $script" >&2; exit 1; }
samples=$(awk '$1 == "s" { n += $2 } END { print n }' "$script")
grep -v '^s ' "$script" > "$work/empty.txt"   # same writes and parsing, zero samples

ir() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$render" "$1" "$work/out.wav" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}
full=$(ir "$script")
base=$(ir "$work/empty.txt")
awk -v name="$(basename "$script")" -v f="$full" -v b="$base" -v n="$samples" 'BEGIN {
  printf "%s: samples %d  Ir render %d  Ir baseline %d  instructions per chip sample %.1f\n", name, n, f, b, (f - b) / n }'
