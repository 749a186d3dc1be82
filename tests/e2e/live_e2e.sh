#!/usr/bin/env bash
# The real terminal program in tmux, live play: Ctrl-P starts the song and the play clock runs; a
# note typed in edit mode while it runs goes in and the clock runs on; Ctrl-P stops, the note is
# in the saved song. Then Ctrl-T, the instrument maker opened and left: the clock still runs.
#
# usage: live_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: live_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin live
song="$work/live.fnk"

# The play clock of the header, as mm:ss.
play_clock() {
  capture
  grep -o 'Playtime *[0-9][0-9]:[0-9][0-9]' "$screen" | grep -o '[0-9][0-9]:[0-9][0-9]' || true
}

# Waits until the clock shows something other than $1 (5 s at most).
clock_moves_from() {
  for _ in $(seq 50); do
    local now
    now=$(play_clock)
    [[ -n "$now" && "$now" != "$1" ]] && return 0
    sleep 0.1
  done
  fail "the play clock stayed at $1"
}

e2e_start "'$fennick' --audio none"
e2e_title_screen

keys C-p
wait_for "Playtime 00:01"
keys Space
sleep 0.2
keys -l q
sleep 0.2
before=$(play_clock)
clock_moves_from "$before"
keys C-p
sleep 0.3
stopped=$(play_clock)
sleep 1.2
[[ "$(play_clock)" == "$stopped" ]] || fail "the clock runs on after the stop"
keys Space
sleep 0.2
save_as "$song"

keys C-t
wait_for "Playtime 00:01"
keys M-i
wait_for "Instrument maker"
sleep 1.2
keys Escape
wait_gone "Instrument maker"
before=$(play_clock)
clock_moves_from "$before"
keys C-t
sleep 0.3

quit_with_y

# The saved song: the note q (C-2, 13) with instrument 1 in one cell of pattern 0's channel 0,
# on the row that was playing, and nothing else in the pattern.
size=$(stat -c %s "$song")
[[ "$size" -eq $((1103 + 2880)) ]] || fail "file size $size, expected $((1103 + 2880))"
found=no
for row in $(seq 0 63); do
  cell=$(od -An -tu1 -j $((1103 + row * 45)) -N 5 "$song" | tr -s ' ' | sed 's/^ //')
  [[ "$cell" == "13 1 0 0 0" ]] && found=yes
done
[[ "$found" == yes ]] || fail "the typed note is not in channel 0 of the saved pattern"
set_bytes=$(od -An -tu1 -v -j 1103 "$song" | tr -s ' ' '\n' | grep -v '^0*$' | grep -c . || true)
[[ "$set_bytes" -eq 2 ]] || fail "$set_bytes bytes of the pattern are set, expected 2"
echo "PASS"
