#!/bin/sh
# The screen as a terminal shows it, cell by cell with its colours: the program in an 80 x 25
# tmux pane (xterm-256color), `tmux capture-pane -e -N` (characters and SGR colours) compared by
# capture_cells (every cell's character, background and attributes, and the foreground of every
# drawn character) with golden captures of the same screens:
#   title.txt  the title screen of a song loaded from the command line;
#   main.txt   the main screen after a key;
#   moved.txt  after 20 Down keys (the pattern view scrolled row by row), 7 Right keys and Space
#              (edit mode);
# and a song played for a moment and stopped: the pane then must be what a full redraw of the
# same screen gives (SIGCONT: the program gives the terminal back and takes it again, drawing
# everything), so the drawing of only what changed has left every cell right.
#   screen_capture_e2e.sh FENNICK CAPTURE_CELLS SONG GOLDEN_DIR [--update]
# (--update writes the goldens)
# Exit 77 (skipped) without tmux.
set -u
BIN=$1
CELLS=$2
SONG=$3
GOLDEN=$4
UPDATE=${5:-}
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
SOCKET="fennick-capture-$$"
printf 'set -g status off\n' > "$TMP/tmux.conf"
TMUX_CMD="tmux -L $SOCKET -f $TMP/tmux.conf"
cleanup() {
  $TMUX_CMD kill-server >/dev/null 2>&1
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*"
  exit 1
}
capture() { $TMUX_CMD capture-pane -e -N -p -t cap; }
# Until the pane holds still for 0.3 s (the program has drawn what the keys asked for).
settled() {
  previous=
  for _ in $(seq 50); do
    sleep 0.3
    now=$(capture)
    [ -n "$previous" ] && [ "$now" = "$previous" ] && { printf '%s\n' "$now" > "$1"; return 0; }
    previous=$now
  done
  fail "the pane never held still"
}
wait_for() {
  for _ in $(seq 100); do
    $TMUX_CMD capture-pane -p -t cap | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the pane never showed: $1"
}
compare() {
  settled "$TMP/$1"
  if [ "$UPDATE" = --update ]; then
    cp "$TMP/$1" "$GOLDEN/$1"
  else
    "$CELLS" "$GOLDEN/$1" "$TMP/$1" > "$TMP/diff" || fail "$1 differs from the golden capture: $(cat "$TMP/diff")"
  fi
}

cp "$SONG" "$TMP/song.fnk"
$TMUX_CMD new-session -d -s cap -x 80 -y 25 -c "$TMP" \
  "echo \$\$ > '$TMP/pid'; exec env TERM=xterm-256color LANG=C.UTF-8 XDG_STATE_HOME='$TMP/state' '$BIN' --audio none song.fnk" ||
  fail "tmux did not start"
[ "$($TMUX_CMD display -p -t cap '#{pane_width}x#{pane_height}')" = 80x25 ] || fail "the pane is not 80 x 25"

wait_for "Press any key"
compare title.txt
$TMUX_CMD send-keys -t cap Enter
wait_for "[@O]rder"
compare main.txt
for _ in $(seq 20); do $TMUX_CMD send-keys -t cap Down; done
for _ in $(seq 7); do $TMUX_CMD send-keys -t cap Right; done
$TMUX_CMD send-keys -t cap Space
compare moved.txt

# Played and stopped: what the changes left on the pane against a full redraw of it.
$TMUX_CMD send-keys -t cap M-p
sleep 1.5
$TMUX_CMD send-keys -t cap Escape
settled "$TMP/played.txt"
kill -CONT "$(cat "$TMP/pid")"
settled "$TMP/redrawn.txt"
"$CELLS" "$TMP/redrawn.txt" "$TMP/played.txt" > "$TMP/diff" ||
  fail "after playback the pane differs from a full redraw: $(cat "$TMP/diff")"
grep -qF "[@O]rder" "$TMP/played.txt" || fail "not back on the main screen after playback"
echo "PASS"
exit 0
