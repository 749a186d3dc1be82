#!/bin/sh
# Unsaved work in the real terminal (tmux, 100 x 30): notes typed into a new song reach the
# recovery file ten seconds later while the program runs on; one more note and a SIGHUP, and the
# file holds it at once; the next start says on its title screen that the work is kept; a
# `fennick --recover` shows the notes and keeps the file when quit unsaved; a save then removes
# it.
#   recovery_e2e.sh FENNICK
# Exit 77 (skipped) without tmux.
set -u
BIN=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
STATE="$TMP/state"
KEPT="$STATE/fennick/untitled.fnk"
SOCKET="fennick-recovery-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
cleanup() {
  $TMUX_CMD kill-server >/dev/null 2>&1
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
SESSION=
fail() {
  echo "FAIL: $*"
  [ -n "$SESSION" ] && { echo "--- screen:"; $TMUX_CMD capture-pane -p -t "$SESSION" 2>/dev/null; }
  exit 1
}
. "$(dirname "$0")/wait_for.sh"
# The byte at offset $2 of file $1, in decimal.
byte_at() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }
screen() { $TMUX_CMD capture-pane -p -t "$SESSION"; }

# Starts the program with arguments $2... in a session named $1; its pid in $TMP/$1.pid, its exit
# code in $TMP/$1.code when it ends, and returns once it holds the terminal.
start() {
  SESSION=$1
  shift
  cat > "$TMP/$SESSION.sh" <<RUN
sh -c 'echo \$\$ > "$TMP/$SESSION.pid"; exec "$BIN" --audio none $*'
echo \$? > "$TMP/$SESSION.tmp"
mv "$TMP/$SESSION.tmp" "$TMP/$SESSION.code"
exec sleep 120
RUN
  $TMUX_CMD new-session -d -s "$SESSION" -x 100 -y 30 \
    "env TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME='$STATE' sh '$TMP/$SESSION.sh'" || fail "tmux did not start"
  tty=$($TMUX_CMD display -p -t "$SESSION" '#{pane_tty}')
  wait_for "[ -s '$TMP/$SESSION.pid' ] && stty -F '$tty' -a 2>/dev/null | grep -q -- '-icanon'" 100 ||
    fail "$SESSION: the program never put the terminal in raw mode"
}
ended() { wait_for "[ -f '$TMP/$SESSION.code' ]" 100 || fail "$SESSION: the program did not end"; }
quit() {
  $TMUX_CMD send-keys -t "$SESSION" C-q
  sleep 0.2
  $TMUX_CMD send-keys -t "$SESSION" y
  ended
}

# 1. A new song: edit mode, C-2 on row 0 and D-2 on row 1 of voice 1.
start first
$TMUX_CMD send-keys -t first Enter
sleep 0.2
$TMUX_CMD send-keys -t first Space q w
# Nothing is written at once; ten seconds after the last note the file is there, the program
# still running.
sleep 2
[ -e "$KEPT" ] && fail "the recovery file was written before ten seconds had passed"
wait_for "[ -s '$KEPT' ]" 150 || fail "no recovery file $KEPT ten seconds after the change"
kill -0 "$(cat "$TMP/first.pid")" 2>/dev/null || fail "the program ended"
[ "$(byte_at "$KEPT" 1103)" = 13 ] || fail "row 0 of the kept song does not hold C-2"
[ "$(byte_at "$KEPT" 1148)" = 15 ] || fail "row 1 of the kept song does not hold D-2"
ls -a "$STATE/fennick" | grep -q '^\.untitled' && fail "a temporary file was left"

# 2. E-2 on row 2, and the terminal hangs up at once: the file holds it without the ten seconds.
$TMUX_CMD send-keys -t first e
sleep 0.3
kill -HUP "$(cat "$TMP/first.pid")"
ended
# 128 + SIGHUP's number: the run was ended by the signal, in order.
[ "$(cat "$TMP/first.code")" = 129 ] || fail "exit code $(cat "$TMP/first.code") after SIGHUP, expected 129"
[ "$(byte_at "$KEPT" 1193)" = 17 ] || fail "the SIGHUP did not keep E-2 on row 2"

# 3. The next start says so on its title screen; a quit with nothing unsaved leaves the file.
start second
wait_for "screen | grep -q 'Unsaved work of untitled.fnk from'" 50 || fail "the title screen does not tell of the kept work"
screen | grep -q 'Start  fennick --recover  to open it.' || fail "the title screen does not say how to open it"
$TMUX_CMD send-keys -t second Enter
sleep 0.2
quit
[ -s "$KEPT" ] || fail "a clean quit removed another run's kept work"

# 4. --recover shows the three notes; quitting it unsaved keeps the file and says where.
start third --recover
$TMUX_CMD send-keys -t third Enter
wait_for "screen | sed -n 17p | grep -q 'C-21'" 50 || fail "the recovered song does not show C-2 on row 0"
screen | sed -n 18p | grep -q 'D-21' || fail "no D-2 on row 1"
screen | sed -n 19p | grep -q 'E-21' || fail "no E-2 on row 2"
quit
screen | grep -q "unsaved work is kept in $KEPT" || fail "the quit did not say where the work is kept"
[ -s "$KEPT" ] || fail "quitting the unsaved recovered song removed its file"

# 5. --recover again, and a save: the recovery file goes.
start fourth --recover
$TMUX_CMD send-keys -t fourth Enter
sleep 0.3
$TMUX_CMD send-keys -t fourth M-s
sleep 0.2
$TMUX_CMD send-keys -t fourth "$TMP/saved.fnk" Enter
wait_for "[ -s '$TMP/saved.fnk' ]" 50 || fail "the save did not write $TMP/saved.fnk"
wait_for "[ ! -e '$KEPT' ]" 50 || fail "the save did not remove the recovery file"
[ "$(byte_at "$TMP/saved.fnk" 1193)" = 17 ] || fail "the saved song lacks the recovered E-2"
quit
[ "$(cat "$TMP/fourth.code")" = 0 ] || fail "exit code $(cat "$TMP/fourth.code")"
echo "PASS"
exit 0
