#!/usr/bin/env bash
# The note keys in their US places, in the real terminal: `fennick --keys qwerty` says so on the
# title screen, and in edit mode z enters C-1 and y A-2 (the default layout has them the other
# way round). The notes are checked on the screen and in the saved song.
#
# usage: keys_qwerty_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: keys_qwerty_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin qwerty
song="$work/qwerty.fnk"

e2e_start "FENNICK_KEYS=qwertz '$fennick' --keys qwerty --audio none"

wait_for "Press any key"
grep -qF "Note keys in their US places (--keys qwerty): z is C-1" "$screen" ||
  fail "the title screen does not say the layout"
keys Enter
wait_for "[@O]rder"
keys Space
sleep 0.3
keys -l zy
sleep 0.3
save_as "$song"
capture
cp "$screen" "$work/edited.txt"

quit_with_y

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
