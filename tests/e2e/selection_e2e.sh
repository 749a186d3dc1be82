#!/usr/bin/env bash
# The selection in the real terminal program, in tmux: Shift with the arrows as tmux sends them
# selects (the message line says what), Del clears the cells in one step and Alt-Z brings them
# back; Alt-B makes the plain arrows select.
#
# usage: selection_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: selection_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin selection

e2e_start "'$fennick' --audio none"
e2e_title_screen

# Edit mode, four notes down channel 1 (C-2 D-2 E-2 F-2), back to row 0.
keys Space
keys -l qwer
keys F5
wait_for "█   0  C-2"
keys S-Down S-Down
wait_for "Selected and copied rows 0-2 of channel 1"
keys Delete
wait_for "Cleared rows 0-2 of channel 1"
wait_for "  3 ║F-2"
grep -qF "C-2" "$screen" && fail "the selection's notes are still there"
keys M-z
wait_gone "Cleared rows"
wait_for "  0 ║C-2"

keys M-b Down Down
wait_for "Selected and copied rows 2-4 of channel 1"

quit_with_y
echo "PASS"
