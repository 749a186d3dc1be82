#!/usr/bin/env bash
# A note previewed from the keyboard of the real tracker, heard through a private PulseAudio
# server with a null sink: the tracker runs in tmux with a song whose instrument 1 is a plain
# sine, the note key "q" (C-2, 130.1 Hz) is pressed with edit mode off, and the sink's monitor is
# recorded (with the time of every sample) and checked for the note's pitch and level. Prints the
# time from the key to the first sound at the monitor.
#   preview_e2e.sh FENNICK AUDIO_ANALYZE SONG
set -euo pipefail
fennick="$1"
analyze="$2"
song="$3"

for tool in pulseaudio parec pactl pacat tmux; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=pulse_server.sh
source "$here/pulse_server.sh"
tmux_socket="fennick-preview-$$"
extra_cleanup() { tmux -L "$tmux_socket" kill-server 2>/dev/null || true; }
start_pulse_server fennick_preview

screen() { tmux -L "$tmux_socket" capture-pane -p -t fennick; }
wait_for() {
  for _ in $(seq 100); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: never saw '$1' on the screen:"; screen; exit 1
}

tmux -L "$tmux_socket" new-session -d -s fennick -x 100 -y 30 \
  "env PULSE_SERVER='$PULSE_SERVER' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' HOME='$HOME' TERM=xterm-256color \
   '$fennick' --audio default --audio-log '$work/audio.log' '$song'; sleep 30"
wait_for "Press any key"
tmux -L "$tmux_socket" send-keys -t fennick x
wait_for "Instrument:  1 (sine"

# Edit mode is off: the key previews C-2.
"$analyze" record "$sink.monitor" 48000 3 "$work/recording.raw" \
  --key-at 0.5 "tmux -L '$tmux_socket' send-keys -t fennick q"
tmux -L "$tmux_socket" send-keys -t fennick C-q
wait_for "Are you sure"
tmux -L "$tmux_socket" send-keys -t fennick y

echo "audio log:"; cat "$work/audio.log" 2>/dev/null || true
grep -q "playing through pulse" "$work/audio.log" || { echo "FAIL: the tracker did not play through the server"; exit 1; }
"$analyze" latency "$work/recording.raw" 48000
"$analyze" "$work/recording.raw" 48000 130.1 0.03 0.5
