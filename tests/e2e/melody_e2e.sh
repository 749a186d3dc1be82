#!/usr/bin/env bash
# The real terminal program in tmux: the title, edit mode, five notes typed on the note
# keyboard, Alt-S with a file name, the pattern view showing the notes, Ctrl-Q and y. Then the
# saved file: 1103 + 2880 bytes, the notes in pattern 0's first five cells of channel 0.
#
# usage: melody_e2e.sh PATH/TO/fennick
set -euo pipefail

fennick=${1:?usage: melody_e2e.sh PATH/TO/fennick}
source "$(dirname "$0")/tmux_session.sh"
e2e_begin melody
song="$work/melody.fnk"

e2e_start "'$fennick' --audio none"

e2e_title_screen
keys Space
sleep 0.3
keys -l qwert
sleep 0.3
save_as "$song"
capture
cp "$screen" "$work/edited.txt"

quit_with_y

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
