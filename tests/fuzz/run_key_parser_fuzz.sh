#!/bin/sh
# Builds the key parser's fuzz target with clang and runs it for a bounded time.
#   tests/fuzz/run_key_parser_fuzz.sh [SECONDS] [BUILD_DIR]
set -eu
SECONDS_TO_RUN=${1:-20}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${2:-/tmp/build-fennick-fuzz}
CXX_FOR_FUZZ=${CXX_FOR_FUZZ:-clang++}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX_FOR_FUZZ" -DFENNICK_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target fuzz_key_parser
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$HERE"/corpus/key_parser/* "$WORK"/ 2>/dev/null || true
"$BUILD/tests/fuzz/fuzz_key_parser" -max_total_time="$SECONDS_TO_RUN" -max_len=256 "$WORK"
