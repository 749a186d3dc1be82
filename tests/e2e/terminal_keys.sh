#!/bin/sh
# The second keys typed into the real program in a tmux window, each checked by what it does on
# the screen: F11 the octave shift (Shift-F1), F12 the row marks (Ctrl-F1), Ctrl-Shift-F1 and F9
# voices 1 and 9 (Alt-1, Alt-9), Alt-> and Alt-< the song position (Ctrl-PgDn, Ctrl-PgUp), Alt-K
# the quick help (F1).
#   terminal_keys.sh FENNICK
# Exit 77 (skipped) without tmux.
set -u
BIN=$1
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
. "$(dirname "$0")/wait_for.sh"
# Pane row $1 (1-based) as text; the screen sits in a frame, so screen row r is pane row r + 1.
row() { $TMUX_CMD capture-pane -p -t e2e | sed -n "$1p"; }
# The whole pane with its colours.
colours() { $TMUX_CMD capture-pane -p -e -t e2e; }
# Sends the keys $1, then waits until the shell condition $2 holds.
press() {
  $TMUX_CMD send-keys -t e2e $1
  wait_for "$2" 30 || fail "after $1: $3"
}

$TMUX_CMD new-session -d -s e2e -x 100 -y 30 \
  "env TERM=xterm-256color LANG=C.UTF-8 '$BIN' --audio none; sleep 60" || fail "tmux did not start"
wait_for "$TMUX_CMD capture-pane -p -t e2e | grep -q 'Press any key'" 100 || fail "no title screen"
$TMUX_CMD send-keys -t e2e Enter
wait_for "row 6 | grep -q 'Instrument:'" 50 || fail "no main screen"

# Screen row 5 holds the octave indicator; row 6 the voice indicators; row 2 the song position.
press F11 "row 6 | grep -q SHIFT" "no SHIFT indicator"
press F11 "! row 6 | grep -q SHIFT" "the SHIFT indicator stayed"

BEFORE=$(colours)
press F12 '[ "$(colours)" != "$BEFORE" ]' "the rows were not marked"
press F12 '[ "$(colours)" = "$BEFORE" ]' "the marks did not go"

press C-S-F1 "row 7 | grep -q '╔ 00 ╦ Off ══╤ On'" "voice 1 not off"
press C-S-F9 "row 7 | grep -q 'Off ══╗'" "voice 9 not off"
press M-1 "row 7 | grep -q '╔ 00 ╦ On ═══╤ On'" "Alt-1 itself does not switch voice 1 on"

press 'M->' "row 2 | grep -q 'rder   1:'" "Alt-> did not go to song position 1"
press 'M-<' "row 2 | grep -q 'rder   0:'" "Alt-< did not go back to song position 0"
press 'M-.' "row 2 | grep -q 'rder   1:'" "Alt-. did not go to song position 1"
press 'M-,' "row 2 | grep -q 'rder   0:'" "Alt-, did not go back to song position 0"

press M-k "$TMUX_CMD capture-pane -p -t e2e | grep -q -- '- QUICK HELP -'" "no quick help"
press Enter "row 6 | grep -q 'Instrument:'" "the quick help did not close"

$TMUX_CMD send-keys -t e2e C-q
sleep 0.2
$TMUX_CMD send-keys -t e2e y
wait_for "$TMUX_CMD capture-pane -p -t e2e | grep -q '^Version'" 50 || fail "the program did not quit"
echo "PASS"
exit 0
