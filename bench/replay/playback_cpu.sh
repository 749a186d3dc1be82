#!/usr/bin/env bash
# CPU use of the terminal program while a song plays in real time: the real `fennick` in tmux,
# Alt-P, then utime + stime over a number of seconds from /proc. With --sound the program plays
# through a private PulseAudio server with a null sink (the chip is rendered and resampled);
# without it, it runs on the steady clock with --audio none.
#   bench/replay/playback_cpu.sh [--sound] [FENNICK [SONG [SECONDS]]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sound=0
if [ "${1:-}" = "--sound" ]; then sound=1; shift; fi
fennick="${1:-$here/../../build/fennick}"
song="${2:-$here/../../../shared/replay-examples/order_repeat.fnk}"
seconds="${3:-10}"
[ -x "$fennick" ] || { echo "playback_cpu.sh: no fennick at $fennick (pass its path)" >&2; exit 1; }
[ -f "$song" ] || { echo "playback_cpu.sh: no song at $song (pass one)" >&2; exit 1; }

socket="fennick-cpu-$$"
audio=(--audio none)
if [ "$sound" = 1 ]; then
  # shellcheck source=../../tests/e2e/pulse_server.sh
  source "$here/../../tests/e2e/pulse_server.sh"
  extra_cleanup() { tmux -L "$socket" kill-server 2>/dev/null || true; }
  start_pulse_server fennick_cpu >/dev/null
  audio=(--audio default)
else
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
fi

tmux -L "$socket" new-session -d -x 100 -y 30 \
  "env PULSE_SERVER='${PULSE_SERVER:-}' TERM=xterm-256color '$fennick' ${audio[*]} '$song'"
sleep 1
tmux -L "$socket" send-keys x      # the title screen
sleep 0.5
tmux -L "$socket" send-keys M-p    # Alt-P: play the song
sleep 1
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v snd="$sound" 'BEGIN {
  printf "playing %s: %.2f %% of one core over %d s\n", snd ? "through a sound server" : "without sound", 100 * t / hz / s, s }'
tmux -L "$socket" send-keys x C-q y
