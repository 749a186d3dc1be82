#!/bin/sh
# Runs every fuzz target of a build (made with -DFENNICK_FUZZ=ON and clang) for a bounded time,
# each from its seed corpus in tests/fuzz/corpus/NAME (copied: finds never land in the tree).
#   tests/fuzz/run_all.sh BUILD_DIR [SECONDS_EACH]
set -eu
BUILD=$1
SECONDS_EACH=${2:-30}
HERE=$(cd "$(dirname "$0")" && pwd)
found=0
for target in "$BUILD"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target" | sed 's/^fuzz_//')
  work=$(mktemp -d)
  cp "$HERE/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${SECONDS_EACH}s"
  "$target" -max_total_time="$SECONDS_EACH" -max_len=65536 -print_final_stats=1 "$work" 2>&1 | tail -3
  rm -rf "$work"
done
[ "$found" = 1 ] || { echo "no fuzz targets in $BUILD/tests/fuzz" >&2; exit 1; }
