#!/usr/bin/env bash
# Loading through the file requester in the real terminal, in tmux: a song is started from a
# file on the command line and saved under a second name; the tracker is started again on the
# empty song, Alt-L opens the requester, the mask is taken with Enter, the song is chosen by
# typing its name, and a third save gives exactly the same bytes as the first.
#
# usage: load_e2e.sh PATH/TO/fennick SONG.fnk
set -euo pipefail

fennick=${1:?usage: load_e2e.sh PATH/TO/fennick SONG.fnk}
source_song=${2:?usage: load_e2e.sh PATH/TO/fennick SONG.fnk}
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/fnk-e2e-XXXXXX)
socket="fennick-load-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$source_song" "$work/piece.fnk"
screen="$work/screen.txt"

fail() {
  echo "FAIL: $*" >&2
  [[ -f "$screen" ]] && { echo "--- last screen ---" >&2; cat "$screen" >&2; }
  exit 1
}
capture() { tmux -L "$socket" capture-pane -p -t load >"$screen" 2>/dev/null || true; }
wait_for() {
  for _ in $(seq 100); do
    capture
    grep -qF -- "$1" "$screen" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
# Waits until the pane no longer shows $1.
wait_gone() {
  for _ in $(seq 100); do
    capture
    grep -qF -- "$1" "$screen" || return 0
    sleep 0.1
  done
  fail "the screen still shows: $1"
}
keys() { tmux -L "$socket" send-keys -t load "$@"; }
run() {
  tmux -L "$socket" -f /dev/null new-session -d -s load -x 100 -y 30 -c "$work" \
    "XDG_STATE_HOME='$work/state' TERM=xterm-256color '$fennick' --audio none $1; echo \"exit code \$?\"; sleep 30"
  wait_for "Press any key"
  keys Enter
  wait_for "[@O]rder"
}
save_as() {
  keys M-s
  wait_for "Filename:"
  keys -l "$1"
  keys Enter
  for _ in $(seq 100); do [[ -s "$work/$1" ]] && break; sleep 0.1; done
  [[ -s "$work/$1" ]] || fail "no file was written at $1"
  sleep 0.2
}
quit() {
  keys C-q
  wait_for "[Y] to quit"
  keys y
  wait_for "exit code 0"
  tmux -L "$socket" kill-server 2>/dev/null || true
}

run piece.fnk
save_as first.fnk
quit

run ""
keys M-l
wait_for "*.fnk"
keys Enter
wait_for "piece.fnk"
keys -l PIECE
sleep 0.2
keys Enter
wait_gone "Path:"
sleep 0.3
save_as second.fnk
quit

cmp "$work/first.fnk" "$work/second.fnk" || fail "the song saved after the load differs from the one before"
echo "PASS: a song loaded through the requester saves to the same $(stat -c %s "$work/first.fnk") bytes"
