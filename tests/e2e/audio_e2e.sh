#!/usr/bin/env bash
# The real sound path, end to end: a private PulseAudio server with a null sink, the real
# `fennick` playing a known note through it (the hidden `tone` command: a sine carrier at
# 440 Hz through AudioOutput, RtAudio and soxr), the sink's monitor recorded (with the time of
# every sample), and the recording checked for the note's pitch (within 1 %) and level. Prints
# the time from the key-on write to the first sound at the monitor.
#   audio_e2e.sh FENNICK AUDIO_ANALYZE [play|refuse|restart]
#     play     the note, its pitch, level and latency (the default)
#     refuse   a named device that is not there, and an audio log that cannot be written, are
#              refused before anything plays; --list-audio lists the server's sink
#     restart  the server goes away while the note plays and comes back: one notice each
#              time, the device opened again and the note heard after it
set -euo pipefail
fennick="$1"
analyze="$2"
mode="${3:-play}"

for tool in pulseaudio parec pactl pacat; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=pulse_server.sh
source "$here/pulse_server.sh"
start_pulse_server fennick_e2e
fail() { echo "FAIL: $*"; exit 1; }

case "$mode" in
play)
  "$analyze" record "$sink.monitor" 48000 3.5 "$work/recording.raw" &
  rec_pid=$!
  sleep 0.5
  "$fennick" tone --seconds 2 --hz 440 --audio-log "$work/audio.log" | tee "$work/tone.txt" &
  tone_pid=$!
  sleep 1
  echo "stream latencies reported by the server while the note plays:"
  pactl list sink-inputs | grep -E "application.name|Buffer Latency|Sink Latency" || true
  wait "$tone_pid"
  wait "$rec_pid"; rec_pid=""
  echo "audio log:"; cat "$work/audio.log" 2>/dev/null || true
  grep -q "^Output: PulseAudio, Null Output, 48000 Hz" "$work/tone.txt" || fail "the output in use is not described"
  grep -q "device: pulse" "$work/tone.txt" || fail "the note did not play through the server"
  key_ns=$(sed -n 's/^key-on at \([0-9]*\) ns$/\1/p' "$work/tone.txt")
  [ -n "$key_ns" ] || fail "the tone did not say when it keyed the note on"
  "$analyze" latency "$work/recording.raw" 48000 "$key_ns" | sed 's/key reached the terminal/key-on write/; s/ (.*after it was sent)//'
  "$analyze" "$work/recording.raw" 48000 440 0.03 1.5
  ;;
refuse)
  "$fennick" --list-audio | tee "$work/devices.txt"
  grep -q "pulse" "$work/devices.txt" || fail "the server's sink is not listed"
  if "$fennick" tone --seconds 0.5 --audio "no such device" > "$work/out.txt" 2> "$work/err.txt"; then
    fail "a device that is not there was taken"
  fi
  cat "$work/err.txt"
  grep -q 'no output device "no such device"; the devices are' "$work/err.txt" || fail "the refusal does not name the device"
  grep -q "pulse  Null Output" "$work/err.txt" || fail "the refusal does not list the devices"
  [ ! -s "$work/out.txt" ] || fail "something played before the refusal"
  mkdir "$work/logs"
  if "$fennick" tone --seconds 0.5 --audio-log "$work/logs" 2> "$work/err.txt"; then
    fail "a directory was taken as the audio log"
  fi
  cat "$work/err.txt"
  grep -q "cannot write the audio log $work/logs: is a directory" "$work/err.txt" || fail "the refusal does not say why"
  echo "OK"
  ;;
restart)
  "$fennick" tone --seconds 14 --hz 440 --status --audio-log "$work/audio.log" > "$work/tone.txt" &
  tone_pid=$!
  sleep 2.5
  stop_pulse_server
  echo "server stopped"
  # Away for two of the device thread's attempts to open it again.
  sleep 4.5
  launch_pulse_server
  # The device thread tries again every 2 s: the note is back within a few seconds of the server
  # (waited for, not assumed, so a busy machine does not record the silence before it).
  for _ in $(seq 60); do
    grep -q "^notice: Sound back" "$work/tone.txt" && break
    sleep 0.1
  done
  sleep 0.3
  "$analyze" record "$sink.monitor" 48000 1.5 "$work/recording.raw"
  wait "$tone_pid"
  cat "$work/tone.txt"
  echo "audio log:"; cat "$work/audio.log"
  grep -q "^notice: Sound lost: PulseAudio Null Output" "$work/tone.txt" || fail "no notice of the sound lost"
  grep -q "^notice: Sound back: PulseAudio Null Output" "$work/tone.txt" || fail "no notice of the sound back"
  [ "$(grep -c '^notice:' "$work/tone.txt")" -eq 2 ] || fail "one notice each time, no more"
  grep -q "device losses 1; opens 2" "$work/tone.txt" || fail "the device was not opened again"
  [ "$(grep -c 'no device:' "$work/audio.log")" -eq 1 ] || fail "no device is logged once, not every retry"
  "$analyze" "$work/recording.raw" 48000 440 0.03 1.0
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
