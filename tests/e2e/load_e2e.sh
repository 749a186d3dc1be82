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
source "$(dirname "$0")/tmux_session.sh"
e2e_begin load
cp "$source_song" "$work/piece.fnk"

e2e_start "'$fennick' --audio none piece.fnk"
e2e_title_screen
save_as "$work/first.fnk"
quit_with_y
e2e_restart

e2e_start "'$fennick' --audio none"
e2e_title_screen
keys M-l
wait_for "*.fnk"
keys Enter
wait_for "piece.fnk"
keys -l PIECE
sleep 0.2
keys Enter
wait_gone "Path:"
sleep 0.3
save_as "$work/second.fnk"
quit_with_y

cmp "$work/first.fnk" "$work/second.fnk" || fail "the song saved after the load differs from the one before"
echo "PASS: a song loaded through the requester saves to the same $(stat -c %s "$work/first.fnk") bytes"
