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

work="$(mktemp -d)"
pa_pid=""
rec_pid=""
keep_pid=""
cleanup() {
  for pid in "$rec_pid" "$keep_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  if [ -n "$pa_pid" ]; then
    kill "$pa_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pa_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pa_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A server of our own: its runtime directory, home and socket in the temporary directory, so
# that nothing of the user's session is touched or used.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
socket="$XDG_RUNTIME_DIR/pulse.sock"
export PULSE_SERVER="unix:$socket"
sink=fennick_e2e
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
  --load="module-null-sink sink_name=$sink rate=48000" \
  --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
  --log-target=file:"$work/pulseaudio.log" &
pa_pid=$!
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$pa_pid" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "FAIL: the PulseAudio server did not start"
  cat "$work/pulseaudio.log" 2>/dev/null || true
  exit 1
fi
echo "pulseaudio running (pid $pa_pid) at $PULSE_SERVER"

# An idle null sink only wakes every couple of seconds: a silent stream keeps it running, as a
# sound card's clock keeps a real sink running.
pacat --playback --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
  --device="$sink" /dev/zero &
keep_pid=$!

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
