#!/usr/bin/env bash
# Instructions per chip sample on a chip script (the nine-channel one unless another is named),
# counted by callgrind over Chip::Generate alone (parsing, register writes and the WAV writer are
# not collected): Ir inside Generate / samples.
# Usage: bench/opl2/callgrind.sh [path/to/opl-render [script.txt]]
#   (build it RelWithDebInfo or Release for the figure that counts; bench/opl2/rhythm.txt is the
#   rhythm-mode script). OPL2_PATH=scalar|vector in the environment picks the chip's path.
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
[ "$samples" -gt 0 ] || { echo "callgrind.sh: $script has no samples" >&2; exit 1; }

valgrind --tool=callgrind --toggle-collect='opl2::Chip::Generate(*' --callgrind-out-file="$work/cg.out" \
  "$render" "$script" "$work/out.wav" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
awk -v name="$(basename "$script")" -v ir="$ir" -v n="$samples" 'BEGIN {
  printf "%s: samples %d  Ir in Chip::Generate %d  instructions per chip sample %.1f\n", name, n, ir, ir / n }'
