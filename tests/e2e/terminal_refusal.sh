#!/bin/sh
# A terminal that cannot move its cursor is refused with one line, before anything is sent to it:
# TERM=dumb, TERM unset, a type terminfo does not know, and an entry without cursor addressing
# (compiled here with tic). Each runs in a tmux window of its own; the window must show that one
# line and nothing else, the exit code is 1 and the terminal's modes are as they were.
#   terminal_refusal.sh FENNICK
# Exit 77 (skipped) without tmux or tic.
set -u
BIN=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }
command -v tic >/dev/null 2>&1 || { echo "tic not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
SOCKET="fennick-e2e-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
cleanup() {
  $TMUX_CMD kill-server >/dev/null 2>&1
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL ($CASE): $*"
  echo "--- screen:"
  $TMUX_CMD capture-pane -p -t "$CASE" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/wait_for.sh"

# A terminal that can clear, ring and move down, but not to a given cell.
mkdir -p "$TMP/terminfo"
cat > "$TMP/nocup.src" <<'SRC'
nocup|a terminal without cursor addressing,
	am, cols#80, lines#24,
	bel=^G, clear=\E[H\E[J, cr=\r, cud1=\n, ind=\n,
SRC
tic -x -o "$TMP/terminfo" "$TMP/nocup.src" || { echo "tic failed"; exit 1; }

# case name, the environment for the program, the words of the refusal
run_case() {
  CASE=$1
  ENVIRONMENT=$2
  WORDS=$3
  DIR="$TMP/$CASE"
  mkdir -p "$DIR"
  cat > "$DIR/run.sh" <<RUN
stty -a > "$DIR/before"
env $ENVIRONMENT "$BIN" --audio none
echo \$? > "$DIR/code.tmp"
stty -a > "$DIR/after"
mv "$DIR/code.tmp" "$DIR/code"
exec sleep 60
RUN
  # tmux itself runs with a usable TERM; only the program gets the case's.
  $TMUX_CMD new-session -d -s "$CASE" -x 200 -y 30 "env LANG=C.UTF-8 sh '$DIR/run.sh'" ||
    fail "tmux did not start"
  wait_for "[ -f '$DIR/code' ]" 100 || fail "the program did not end"
  CODE=$(cat "$DIR/code")
  [ "$CODE" = 1 ] || fail "exit code $CODE, expected 1"
  diff "$DIR/before" "$DIR/after" || fail "the terminal modes differ after the program"
  [ "$($TMUX_CMD display -p -t "$CASE" '#{alternate_on}')" = 0 ] || fail "the alternate screen was entered"
  SCREEN=$($TMUX_CMD capture-pane -p -J -t "$CASE" | grep -v '^$')
  LINES=$(printf '%s\n' "$SCREEN" | wc -l)
  [ "$LINES" = 1 ] || fail "$LINES lines on the screen, expected the one line of the refusal"
  case "$SCREEN" in
    "fennick: $WORDS; Fennick needs a terminal that can move the cursor (such as TERM=xterm-256color)") ;;
    *) fail "the refusal reads: $SCREEN" ;;
  esac
  $TMUX_CMD kill-session -t "$CASE"
  echo "PASS ($CASE)"
}

run_case dumb "TERM=dumb" "the terminal type TERM=dumb has no cursor addressing"
run_case unset "-u TERM" "TERM is not set"
run_case unknown "TERM=no-such-terminal-type" \
  "the terminal type TERM=no-such-terminal-type is unknown here (not in the terminfo database)"
run_case nocup "TERMINFO=$TMP/terminfo TERM=nocup" "the terminal type TERM=nocup has no cursor addressing"
exit 0
