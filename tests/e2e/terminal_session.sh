#!/bin/sh
# The real program in a 100 x 30 tmux window: start, keys, the quit prompt on screen, then the
# way out given as the second argument, and the terminal as it was before, window title included.
#   terminal_session.sh FENNICK quit|sigterm|sighup|sigint|sigquit|crash
# quit:    Ctrl-Q, y: exit code 0, the name and version lines printed.
# sigterm, sighup, sigint: the signal while waiting at the prompt, a note typed before it: the
#          same orderly end, the note kept as unsaved work, exit code 128 + the signal's number.
# sigquit: the same orderly end with the work kept, then the program dies of SIGQUIT.
# crash:   SIGSEGV: the terminal is restored before the program dies of it.
# Exit 77 (skipped) without tmux.
set -u
BIN=$1
MODE=${2:-quit}
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
SOCKET="fennick-e2e-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
cleanup() {
  $TMUX_CMD kill-server >/dev/null 2>&1
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  $TMUX_CMD capture-pane -p -t e2e 2>/dev/null
  exit 1
}
# Waits up to $2 tenths of a second for the shell condition $1.
. "$(dirname "$0")/wait_for.sh"

cat > "$TMP/run.sh" <<RUN
ulimit -c 0  # SIGQUIT's core dump is not wanted here
printf '\033]2;the shell before\007'
stty -a > "$TMP/before"
sh -c 'echo \$\$ > "$TMP/pid"; exec "$BIN" --audio none --audio-log "$TMP/audio.log"'
echo \$? > "$TMP/code.tmp"
stty -a > "$TMP/after"
mv "$TMP/code.tmp" "$TMP/code"
exec sleep 120
RUN

$TMUX_CMD new-session -d -s e2e -x 100 -y 30 \
  "env TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME='$TMP/state' sh '$TMP/run.sh'" || fail "tmux did not start"
TTY=$($TMUX_CMD display -p -t e2e '#{pane_tty}')

# The program holds the terminal once its input is raw.
wait_for "[ -s '$TMP/pid' ] && stty -F '$TTY' -a 2>/dev/null | grep -q -- '-icanon'" 100 ||
  fail "the program never put the terminal in raw mode"

title() { $TMUX_CMD display -p -t e2e '#{pane_title}'; }
# The window title names the program while it holds the terminal (and then the song).
wait_for 'case "$(title)" in fennick*) true ;; *) false ;; esac' 50 || fail "window title '$(title)', expected 'fennick'"

# A key for the title screen, then Ctrl-C and Ctrl-Z (keys, not signals: the program must still
# be there), PgDn, Space (edit mode, marked in the title) and Ctrl-Q; the prompt is on the
# screen's row 4, which is pane row 5 inside the frame a 100 x 30 window has room for.
$TMUX_CMD send-keys -t e2e Enter
sleep 0.2
$TMUX_CMD send-keys -t e2e C-c C-z NPage Space
# A note, so that there is unsaved work for a signal to keep.
case "$MODE" in sig*) $TMUX_CMD send-keys -t e2e q ;; esac
$TMUX_CMD send-keys -t e2e C-q
PROMPT='Are you sure? (Unsaved changes will be LOST!!)   [Y] to quit'
wait_for "$TMUX_CMD capture-pane -p -t e2e | sed -n 5p | grep -qF '$PROMPT'" 100 ||
  fail "no quit prompt on pane row 5"
LINE=$($TMUX_CMD capture-pane -p -t e2e | sed -n 5p)
case "$LINE" in
  " $PROMPT"*) ;;
  *) fail "the prompt is not at the frame's first inner column" ;;
esac
case "$(title)" in
  "fennick [EDIT] — untitled.fnk"*) ;;
  *) fail "window title '$(title)' in edit mode" ;;
esac

case "$MODE" in
  quit) $TMUX_CMD send-keys -t e2e y ;;
  sigterm) kill -TERM "$(cat "$TMP/pid")" ;;
  sighup) kill -HUP "$(cat "$TMP/pid")" ;;
  sigint) kill -INT "$(cat "$TMP/pid")" ;;
  sigquit) kill -QUIT "$(cat "$TMP/pid")" ;;
  crash) kill -SEGV "$(cat "$TMP/pid")" ;;
  *) echo "unknown mode $MODE"; exit 2 ;;
esac
wait_for "[ -f '$TMP/code' ]" 100 || fail "the program did not end"

CODE=$(cat "$TMP/code")
case "$MODE" in
  quit) [ "$CODE" = 0 ] || fail "exit code $CODE, expected 0" ;;
  sigterm) [ "$CODE" = 143 ] || fail "exit code $CODE, expected 143 (128 + SIGTERM)" ;;
  sighup) [ "$CODE" = 129 ] || fail "exit code $CODE, expected 129 (128 + SIGHUP)" ;;
  sigint) [ "$CODE" = 130 ] || fail "exit code $CODE, expected 130 (128 + SIGINT)" ;;
  sigquit) [ "$CODE" = 131 ] || fail "exit code $CODE, expected 131 (SIGQUIT)" ;;
  crash) [ "$CODE" = 139 ] || fail "exit code $CODE, expected 139 (SIGSEGV)" ;;
esac
case "$MODE" in
  sig*) [ -s "$TMP/state/fennick/untitled.fnk" ] || fail "the unsaved note was not kept" ;;
esac
diff "$TMP/before" "$TMP/after" || fail "the terminal modes differ after the program"
[ "$(title)" = "the shell before" ] || fail "window title '$(title)' after the end, not the one before"

SCREEN=$($TMUX_CMD capture-pane -p -t e2e)
if [ "$MODE" != crash ]; then
  echo "$SCREEN" | grep -q '^Fennick' || fail "no name line after the end"
  echo "$SCREEN" | grep -q '^Version' || fail "no version line after the end"
  echo "$SCREEN" | grep -qF "$PROMPT" && fail "the program's screen is still shown"
fi
# Nothing of the alternate screen is left and the cursor is visible again.
[ "$($TMUX_CMD display -p -t e2e '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ "$($TMUX_CMD display -p -t e2e '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
echo "PASS ($MODE)"
exit 0
