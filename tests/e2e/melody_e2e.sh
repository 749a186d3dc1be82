#!/usr/bin/env bash
# The real terminal program in tmux: the title, edit mode, five notes typed on the note
# keyboard, Alt-S with a file name, the pattern view showing the notes, Ctrl-Q and y. Then the
# saved file: 1103 + 2880 bytes, the notes in pattern 0's first five cells of channel 0.
#
# usage: melody_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: melody_e2e.sh PATH/TO/fennick}
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/fnk-e2e-XXXXXX)
socket="fennick-melody-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

song="$work/melody.fnk"
screen="$work/screen.txt"

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$screen" ]]; then
    echo "--- last screen ---" >&2
    cat "$screen" >&2
  fi
  exit 1
}

capture() { tmux -L "$socket" capture-pane -p -t melody >"$screen" 2>/dev/null || true; }

# Waits until the pane shows the fixed text $1 (up to 10 seconds).
wait_for() {
  for _ in $(seq 100); do
    capture
    if grep -qF -- "$1" "$screen"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

keys() { tmux -L "$socket" send-keys -t melody "$@"; }

tmux -L "$socket" -f /dev/null new-session -d -s melody -x 100 -y 30 -c "$work" \
  "TERM=xterm-256color XDG_STATE_HOME='$work/state' '$fennick' --audio none; echo \"exit code \$?\"; sleep 30"

for _ in $(seq 50); do
  capture
  grep -qF "Press any key" "$screen" && break
  # A build whose terminal front end is still the placeholder cannot run this test.
  if grep -qF "terminal front end is not built" "$screen"; then
    echo "SKIP: this build has no terminal front end"
    exit 77
  fi
  sleep 0.1
done
wait_for "Press any key"
keys Enter
wait_for "[@O]rder"
keys Space
sleep 0.3
keys -l qwert
sleep 0.3
# Alt-S as the terminal sends it: ESC and the letter together.
keys M-s
wait_for "Filename:"
keys -l "$song"
keys Enter
for _ in $(seq 100); do [[ -s "$song" ]] && break; sleep 0.1; done
[[ -s "$song" ]] || fail "no file was written at $song"
sleep 0.3
capture
cp "$screen" "$work/edited.txt"

keys C-q
wait_for "[Y] to quit"
keys y
wait_for "exit code 0"

# The screen while editing: the five notes in the pattern view, the prompt row erased.
for note in C-2 D-2 E-2 F-2 G-2; do
  grep -qF -- "$note" "$work/edited.txt" || { cp "$work/edited.txt" "$screen"; fail "note $note not on the screen"; }
done
if grep -qF "Filename:" "$work/edited.txt"; then
  cp "$work/edited.txt" "$screen"
  fail "the prompt row was not erased"
fi

# The file: one pattern, the notes q w e r t = 13 15 17 18 20 with instrument 1 on rows 0..4.
size=$(stat -c %s "$song")
[[ "$size" -eq $((1103 + 2880)) ]] || fail "file size $size, expected $((1103 + 2880))"
[[ "$(head -c 4 "$song")" == "FnKt" ]] || fail "no signature"
header=$(od -An -tu1 -j 1097 -N 6 "$song" | tr -s ' ' | sed 's/^ //')
[[ "$header" == "1 0 1 0 50 0" ]] || fail "header bytes 1097..1102 are '$header'"
expected=(13 15 17 18 20)
for row in 0 1 2 3 4; do
  cell=$(od -An -tu1 -j $((1103 + row * 45)) -N 5 "$song" | tr -s ' ' | sed 's/^ //')
  [[ "$cell" == "${expected[$row]} 1 0 0 0" ]] || fail "row $row cell is '$cell'"
done
# Nothing else in the pattern: the five notes and their instrument numbers are its only bytes.
set_bytes=$(od -An -tu1 -v -j 1103 "$song" | tr -s ' ' '\n' | grep -v '^0*$' | grep -c . || true)
[[ "$set_bytes" -eq 10 ]] || fail "$set_bytes bytes of the pattern are set, expected 10"

echo "--- the screen after the save ---"
cat "$work/edited.txt"
echo "PASS"
