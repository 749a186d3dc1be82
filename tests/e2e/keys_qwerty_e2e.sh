#!/usr/bin/env bash
# The note keys in their US places, in the real terminal: `fennick --keys qwerty` says so on the
# title screen, and in edit mode z enters C-1 and y A-2 (the default layout has them the other
# way round). The notes are checked on the screen and in the saved song.
#
# usage: keys_qwerty_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: keys_qwerty_e2e.sh PATH/TO/fennick}
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/fnk-e2e-XXXXXX)
socket="fennick-qwerty-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

song="$work/qwerty.fnk"
screen="$work/screen.txt"

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$screen" ]]; then
    echo "--- last screen ---" >&2
    cat "$screen" >&2
  fi
  exit 1
}

capture() { tmux -L "$socket" capture-pane -p -t qwerty >"$screen" 2>/dev/null || true; }

# Waits until the pane shows the fixed text $1 (up to 10 seconds).
wait_for() {
  for _ in $(seq 100); do
    capture
    if grep -qF -- "$1" "$screen"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

keys() { tmux -L "$socket" send-keys -t qwerty "$@"; }

# FENNICK_KEYS names the other layout: the option wins.
tmux -L "$socket" -f /dev/null new-session -d -s qwerty -x 100 -y 30 -c "$work" \
  "TERM=xterm-256color FENNICK_KEYS=qwertz '$fennick' --keys qwerty --audio none; echo \"exit code \$?\"; sleep 30"

wait_for "Press any key"
grep -qF "Note keys in their US places (--keys qwerty): z is C-1" "$screen" ||
  fail "the title screen does not say the layout"
keys Enter
wait_for "[@O]rder"
keys Space
sleep 0.3
keys -l zy
sleep 0.3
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

# The two notes in the pattern view.
for note in C-1 A-2; do
  grep -qF -- "$note" "$work/edited.txt" || { cp "$work/edited.txt" "$screen"; fail "note $note not on the screen"; }
done

# The song: z then y went into rows 0 and 1 of channel 1, with instrument 1.
expected=("1 1 0 0 0" "22 1 0 0 0")
for row in 0 1; do
  cell=$(od -An -tu1 -j $((1103 + row * 45)) -N 5 "$song" | tr -s ' ' | sed 's/^ //')
  [[ "$cell" == "${expected[$row]}" ]] || fail "row $row cell is '$cell', expected '${expected[$row]}'"
done

echo "PASS"
