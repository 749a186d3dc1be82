#!/usr/bin/env bash
# The real sound path, end to end: a private PulseAudio server with a null sink, the real
# `fennick` playing a known note through it (the hidden `tone` command: a sine carrier at
# 440 Hz through AudioOutput, RtAudio and soxr), the sink's monitor recorded with parec, and the
# recording checked for the note's pitch (within 1 %) and level.
#   audio_e2e.sh FENNICK AUDIO_ANALYZE
set -euo pipefail
fennick="$1"
analyze="$2"

for tool in pulseaudio parec pactl pacat; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps)"; exit 1; }
done

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=pulse_server.sh
source "$here/pulse_server.sh"
start_pulse_server fennick_e2e

"$fennick" --list-audio | tee "$work/devices.txt"
grep -q "pulse" "$work/devices.txt" || { echo "FAIL: the server's sink is not listed"; exit 1; }

parec --device="$sink.monitor" --format=s16le --rate=48000 --channels=1 --raw \
  --latency-msec=10 > "$work/recording.raw" &
rec_pid=$!
sleep 0.5

"$fennick" tone --seconds 2 --hz 440 --audio-log "$work/audio.log" | tee "$work/tone.txt" &
tone_pid=$!
sleep 1
echo "stream latencies reported by the server while the note plays:"
pactl list sink-inputs | grep -E "application.name|Buffer Latency|Sink Latency" || true
wait "$tone_pid"
sleep 0.5
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true; rec_pid=""

echo "audio log:"; cat "$work/audio.log" 2>/dev/null || true
grep -q "device: pulse" "$work/tone.txt" || { echo "FAIL: the note did not play through the server"; exit 1; }
"$analyze" "$work/recording.raw" 48000 440 0.03 1.5
