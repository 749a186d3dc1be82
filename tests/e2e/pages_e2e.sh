#!/usr/bin/env bash
# The two pages in the real terminal program, in tmux: each opened, changed and left, the change
# seen on the main screen (or the page opened again), and one Alt-Z taking it back.
#   Ctrl-O: pattern 3A typed at song position 0; the header names it, Alt-Z brings back 0.
#   Ctrl-N: instrument 1 (named Flute in the maker) copied onto instrument 2; Alt-Z empties it.
#
# usage: pages_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: pages_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin pages

e2e_start "'$fennick' --audio none"
e2e_title_screen
wait_for "Pattern [@O]rder   0:  0"

keys C-o
wait_for "ORDER LIST"
keys -l 3a
wait_for "0►3A  00"
keys Escape
wait_for "Pattern [@O]rder   0: 58"
grep -qF "ORDER LIST" "$screen" && fail "the main screen was not drawn again"
keys M-z
wait_for "Pattern [@O]rder   0:  0"

keys M-i
wait_for "Instrument maker"
keys -l NFlute
keys Enter
wait_for "Flute"
keys Escape
wait_for "Instrument:  1 (Flute"

keys C-n
wait_for "INSTRUMENTS"
keys F3 Down F4
wait_for "    2 Flute"
keys Escape
wait_gone "INSTRUMENTS"
keys M-z
keys C-n
wait_for "INSTRUMENTS"
capture
grep -qF "    2 Flute" "$screen" && fail "one undo did not take the copy back"
grep -qF "1 Flute" "$screen" || fail "instrument 1 lost its name"
keys Escape
wait_gone "INSTRUMENTS"

quit_with_y
echo "PASS"
