#!/usr/bin/env bash
# Underruns over a long run: the real `fennick` plays a steady note (the hidden `tone` command)
# through a private PulseAudio server with a null sink for SECONDS (300 unless told), while the
# sink's monitor is recorded. Prints what the program counted (underruns, device losses) and
# the gaps found in the recording (any zero-crossing interval of the note more than half a
# sample off its period). Not part of the tests: it takes minutes.
#   bench/audio/underrun_soak.sh [SECONDS [FENNICK [AUDIO_ANALYZE]]] [-- TONE OPTIONS...]
#   e.g. bench/audio/underrun_soak.sh 300 -- --buffer-ms 2 --periods 4
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds=300
fennick="$here/../../build/fennick"
analyze="$here/../../build/tests/e2e/audio_analyze"
positional=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do positional+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#positional[@]} -ge 1 ] && seconds="${positional[0]}"
[ ${#positional[@]} -ge 2 ] && fennick="${positional[1]}"
[ ${#positional[@]} -ge 3 ] && analyze="${positional[2]}"
for f in "$fennick" "$analyze"; do
  [ -x "$f" ] || { echo "underrun_soak.sh: no $f (build first, or pass its path)" >&2; exit 1; }
done

# shellcheck source=../../tests/e2e/pulse_server.sh
source "$here/../../tests/e2e/pulse_server.sh"
start_pulse_server fennick_soak >/dev/null

"$analyze" record "$sink.monitor" 48000 $((seconds + 3)) "$work/recording.raw" > "$work/record.txt" &
rec_pid=$!
sleep 0.5
echo "playing a 440 Hz note for $seconds s: fennick tone $*"
"$fennick" tone --seconds "$seconds" --hz 440 --status --audio-log "$work/audio.log" "$@" > "$work/tone.txt"
wait "$rec_pid"; rec_pid=""
head -n 1 "$work/tone.txt"
tail -n 1 "$work/tone.txt"
echo "audio log:"; sed 's/^/  /' "$work/audio.log"
echo "the recording:"
"$analyze" gaps "$work/recording.raw" 48000 440 | sed 's/^/  /'
