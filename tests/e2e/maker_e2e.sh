#!/usr/bin/env bash
# The instrument maker in the real terminal program, in tmux: Alt-I opens it over the main
# screen, two values are typed (operator 1 volume 40, attack 12), the instrument is named, Esc
# goes back to the main screen, which shows the name; Alt-S saves the song. The saved file holds
# the edited bytes and the name as instrument 1.
#
# usage: maker_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: maker_e2e.sh PATH/TO/fennick}
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/fnk-maker-e2e-XXXXXX)
socket="fennick-maker-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

song="$work/flute.fnk"
screen="$work/screen.txt"

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$screen" ]]; then
    echo "--- last screen ---" >&2
    cat "$screen" >&2
  fi
  exit 1
}

capture() { tmux -L "$socket" capture-pane -p -t maker >"$screen" 2>/dev/null || true; }

# Waits until the pane shows the fixed text $1 (up to 10 seconds).
wait_for() {
  for _ in $(seq 100); do
    capture
    if grep -qF -- "$1" "$screen"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

keys() { tmux -L "$socket" send-keys -t maker "$@"; }

tmux -L "$socket" -f /dev/null new-session -d -s maker -x 100 -y 30 -c "$work" \
  "TERM=xterm-256color '$fennick' --audio none; echo \"exit code \$?\"; sleep 30"

for _ in $(seq 50); do
  capture
  grep -qF "Press any key" "$screen" && break
  if grep -qF "terminal front end is not built" "$screen"; then
    echo "SKIP: this build has no terminal front end"
    exit 77
  fi
  sleep 0.1
done
wait_for "Press any key"
keys Enter
wait_for "[@O]rder"

keys M-i
wait_for "Instrument maker"
keys -l V40
keys Enter
keys -l A12
keys Enter
keys -l NFlute
keys Enter
wait_for "Flute"
capture
cp "$screen" "$work/maker.txt"
grep -qF "Volume:              [V]   40" "$work/maker.txt" || { cp "$work/maker.txt" "$screen"; fail "the volume is not shown as 40"; }
grep -qF "Attack:              [A]   12" "$work/maker.txt" || { cp "$work/maker.txt" "$screen"; fail "the attack is not shown as 12"; }

keys Escape
wait_for "Instrument:  1 (Flute"
grep -qF "Instrument maker" "$screen" && fail "the main screen was not drawn again"

keys M-s
wait_for "Filename:"
keys -l "$song"
keys Enter
for _ in $(seq 100); do [[ -s "$song" ]] && break; sleep 0.1; done
[[ -s "$song" ]] || fail "no file was written at $song"
sleep 0.3

keys C-q
wait_for "[Y] to quit"
keys y
wait_for "exit code 0"

# Instrument 1 at offset 5: the default instrument with attack 12 (byte 3 C0h) and operator 1's
# scale level 63 - 40 = 23 (byte 9); its name record at 346: length 16, "Flute", 11 blanks.
instrument=$(od -An -tx1 -j 5 -N 11 "$song" | tr -s ' ' | sed 's/^ //')
[[ "$instrument" == "01 00 00 c0 00 f0 f0 00 00 17 3f" ]] || fail "instrument 1 is '$instrument'"
name=$(od -An -tx1 -j 346 -N 17 "$song" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[[ "$name" == "10 46 6c 75 74 65 20 20 20 20 20 20 20 20 20 20 20" ]] || fail "name record 1 is '$name'"
instrument2=$(od -An -tx1 -j 16 -N 11 "$song" | tr -s ' ' | sed 's/^ //')
[[ "$instrument2" == "01 00 00 00 00 f0 f0 00 00 3f 3f" ]] || fail "instrument 2 changed: '$instrument2'"

echo "--- the instrument maker ---"
cat "$work/maker.txt"
echo "PASS"
