#!/usr/bin/env bash
# The instrument maker in the real terminal program, in tmux: Alt-I opens it over the main
# screen, two values are typed (operator 1 volume 40, attack 12), the instrument is named, Esc
# goes back to the main screen, which shows the name; Alt-S saves the song. The saved file holds
# the edited bytes and the name as instrument 1.
#
# usage: maker_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: maker_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin maker
song="$work/flute.fnk"

e2e_start "'$fennick' --audio none"

e2e_title_screen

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

save_as "$song"

quit_with_y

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
