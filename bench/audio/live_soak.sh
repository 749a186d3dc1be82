#!/usr/bin/env bash
# Gaps during live editing: the real tracker runs in tmux through a private PulseAudio server
# with a null sink (the sink's monitor recorded), plays a song live whose first pattern starts a
# held sine (C-2, 130.1 Hz) and whose second, empty pattern then loops, and is typed into at 20
# keys a second for SECONDS (300 unless told): cursor moves and effect digits in a silent
# channel, so the sound stays one steady note. Prints what the program counted (the audio log)
# and the gaps found in the recording, as underrun_soak.sh does. Not part of the tests: it takes
# minutes.
#   bench/audio/live_soak.sh [--server-realtime] [SECONDS [FENNICK [AUDIO_ANALYZE]]]
#                            [-- TRACKER OPTIONS...]
#     --server-realtime  the server at real-time priority, as desktops run theirs
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
server_rt=0
if [ "${1:-}" = "--server-realtime" ]; then server_rt=1; shift; fi
positional=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do positional+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
seconds=${positional[0]:-300}
fennick=${positional[1]:-$here/../../build/fennick}
analyze=${positional[2]:-$here/../../build/tests/e2e/audio_analyze}
for f in "$fennick" "$analyze"; do
  [ -x "$f" ] || { echo "live_soak.sh: no $f (build first, or pass its path)" >&2; exit 1; }
done
for tool in pulseaudio parec pactl tmux python3; do
  command -v "$tool" >/dev/null || { echo "live_soak.sh: $tool is not installed" >&2; exit 1; }
done

# shellcheck source=../../tests/e2e/pulse_server.sh
source "$here/../../tests/e2e/pulse_server.sh"
tmux_socket="fennick-live-soak-$$"
extra_cleanup() { tmux -L "$tmux_socket" kill-server 2>/dev/null || true; }
[ "$server_rt" = 1 ] && pulse_options="--realtime=yes --high-priority=yes"
start_pulse_server fennick_live_soak >/dev/null

# The song: the sine instrument of the tests, C-2 at row 0 of pattern 0, pattern 1 empty, the
# order 0 1 with the restart at position 1, so the note is started once and held.
song="$work/held.fnk"
python3 - "$here/../../tests/data/e2e/sine.fnk" "$song" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read()[:1103])
data[842], data[843] = 0, 1            # the order list
data[1097:1099] = (2).to_bytes(2, "little")  # two patterns
data[1099], data[1100] = 2, 1          # song length 2, restart position 1
patterns = bytearray(2 * 2880)
patterns[0:5] = bytes([13, 1, 0, 0, 0])
open(sys.argv[2], "wb").write(bytes(data + patterns))
PY

parec --device="$sink.monitor" --format=s16le --rate=48000 --channels=1 --raw \
  --latency-msec=50 > "$work/recording.raw" &
rec_pid=$!
sleep 0.5

tmux -L "$tmux_socket" new-session -d -s fennick -x 100 -y 30 \
  "env PULSE_SERVER='$PULSE_SERVER' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' HOME='$HOME' TERM=xterm-256color \
   '$fennick' --audio default --audio-log '$work/audio.log' $* '$song'; sleep 30"
send() { tmux -L "$tmux_socket" send-keys -t fennick "$@"; }
for _ in $(seq 100); do
  tmux -L "$tmux_socket" capture-pane -p -t fennick | grep -q "Press any key" && break
  sleep 0.1
done
send x
sleep 1
# Channel 5, the first parameter digit, edit mode on; then live play. The held note starts with
# row 0; after pattern 0 (64 rows, about 9 s) the empty pattern 1 loops.
send Tab Tab Tab Tab Right Right Right Space C-p
sleep 10
echo "editing live for $seconds s at 20 keys a second$([ "$server_rt" = 1 ] && echo ", the server at real-time priority"): fennick $*"
keys=(1 Up 2 Up 3 Up 0 Down Down Up)
end=$(( $(date +%s) + seconds ))
i=0
while [ "$(date +%s)" -lt "$end" ]; do
  send "${keys[$((i % ${#keys[@]}))]}"
  i=$((i + 1))
  sleep 0.04
done
tmux -L "$tmux_socket" capture-pane -p -t fennick > "$work/screen.txt"
echo "$i keys typed; $(grep -o 'Playtime *[0-9:]*' "$work/screen.txt") of live play"
send C-p
sleep 1
send C-q y
sleep 1
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true; rec_pid=""
echo "audio log:"; sed 's/^/  /' "$work/audio.log"
echo "the recording:"
"$analyze" gaps "$work/recording.raw" 48000 130.1 | sed 's/^/  /'
