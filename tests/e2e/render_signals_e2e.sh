#!/bin/sh
# A real `fennick render` process signalled in the middle of its work: SIGTERM, SIGINT and SIGHUP
# while the mix is written, and SIGTERM while the stems are written into a folder the render
# made. Each time the process ends with 128 + the signal, nothing it began is left in the output's
# folder (whatever its unfinished files are named), the output that was there before is
# unchanged, and the folders it made are gone.
#   render_signals_e2e.sh FENNICK SONG
set -u
BIN=$1
SONG=$2
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() {
  echo "FAIL: $*"
  ls -laR "$TMP"
  exit 1
}
WAIT_STEP=0.05
. "$(dirname "$0")/wait_for.sh"
# A file over 1 MB under folder $1 other than the old output (a render well under way, whatever
# its unfinished file is named).
growing() {
  find "$1" -type f ! -path "$OUT" -size +1000k 2>/dev/null | grep -q .
}

mkdir "$TMP/out"
OUT="$TMP/out/out.wav"
printf 'the old output\n' > "$OUT"

# Signal $1 (TERM, INT, HUP; number $2) once a file under folder $3 grows; the render's other
# arguments follow. A shell starts a background job with SIGINT ignored: the render gets the
# signals' default dispositions, as from an interactive shell.
signalled() {
  name=$1
  number=$2
  folder=$3
  shift 3
  env --default-signal=TERM,INT,HUP "$BIN" render "$SONG" "$OUT" "$@" 2> "$TMP/err" &
  pid=$!
  wait_for "growing '$folder'" 600 || { kill -KILL "$pid"; fail "$name: the render never got under way"; }
  kill -"$name" "$pid"
  wait "$pid"
  code=$?
  [ "$code" = $((128 + number)) ] || fail "$name: exit code $code, expected $((128 + number))"
  grep -q "stopped by SIG$name" "$TMP/err" || fail "$name: it did not say so: $(cat "$TMP/err")"
  [ "$(cat "$OUT")" = "the old output" ] || fail "$name: the old output was changed"
  leftover=$(find "$TMP/out" ! -path "$TMP/out" ! -path "$OUT")
  [ -z "$leftover" ] || fail "$name: left behind: $leftover"
}

signalled TERM 15 "$TMP/out" --loops 1000
signalled INT 2 "$TMP/out" --loops 1000
signalled HUP 1 "$TMP/out" --loops 1000

# The mix is complete and the first stem under way in a folder two levels new; both folders go.
signalled TERM 15 "$TMP/out/made" --loops 3 --stems "$TMP/out/made/stems"
echo "PASS"
exit 0
