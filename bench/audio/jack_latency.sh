#!/usr/bin/env bash
# The sound path through a JACK server: a private jackd on the dummy driver (PERIOD frames at
# 48 kHz, 128 unless told), `fennick --audio jack`, and tests/e2e/jack_record connected to the
# program's output port. Prints
#   - key-to-sound: the tracker in tmux with a sine instrument, KEYS note keys (20 unless told)
#     sent with tmux send-keys, each timed from the moment send-keys returned to the first
#     sound at the recorder (on the server's frame clock); each key, the median and the range;
#   - a soak: a steady note (the hidden `tone` command) for SECONDS (300 unless told), with the
#     xruns the server reported, the underruns the program counted, the gaps found in the
#     recording (as bench/audio/underrun_soak.sh finds them), and the CPU the program and the
#     server used while it played;
#   - the CPU of the tracker playing a song through the server for 10 s.
# Not part of the tests: it takes minutes. The machine's other work shows in the figures: the
# server's own reports of whose cycle ran late are printed, and `--baseline` runs the soak's
# recorder alone on a second server at the same time, for the xruns the machine causes with
# no program playing.
#   bench/audio/jack_latency.sh [--period N] [--keys N] [--soak SECONDS] [--song SONG] [--baseline]
#                               [FENNICK [JACK_RECORD [AUDIO_ANALYZE]]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
# First of all: it may start this script again in a /dev/shm of its own.
# shellcheck source=../../tests/e2e/jack_server.sh
source "$root/tests/e2e/jack_server.sh"
period=128
keys=20
soak=300
song="$root/examples/songs/night_drive.fnk"
baseline=0
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --period) period="$2"; shift 2 ;;
    --keys) keys="$2"; shift 2 ;;
    --soak) soak="$2"; shift 2 ;;
    --song) song="$2"; shift 2 ;;
    --baseline) baseline=1; shift ;;
    *) positional+=("$1"); shift ;;
  esac
done
fennick="${positional[0]:-$root/build/fennick}"
record="${positional[1]:-$root/build/tests/e2e/jack_record}"
analyze="${positional[2]:-$root/build/tests/e2e/audio_analyze}"
for f in "$fennick" "$record" "$analyze"; do
  [ -x "$f" ] || { echo "jack_latency.sh: no $f (build first, or pass its path)" >&2; exit 1; }
done

echo "== key-to-sound, $keys keys, $period-frame periods at 48000 Hz"
JACK_E2E_KEYS="$keys" "$root/tests/e2e/jack_e2e.sh" "$fennick" "$record" "$analyze" preview "$period" \
  "$root/tests/data/e2e/sine.fnk" | grep -E "^(jackd|recorded [0-9.]* s at|key|FAIL)" || true

start_jack_server bench "$period" >/dev/null
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "== a steady note for $soak s"
base_pid=""
base_rec=""
if [ "$baseline" = 1 ]; then
  base_name="$JACK_DEFAULT_SERVER-baseline"
  JACK_DEFAULT_SERVER="$base_name" jackd --realtime -d dummy -r 48000 -p "$period" > "$work/baseline-jackd.log" 2>&1 &
  base_pid=$!
  sleep 1
  JACK_DEFAULT_SERVER="$base_name" "$record" "system:capture_1" "$((soak + 1))" "$work/baseline.raw" > "$work/baseline.txt" &
  base_rec=$!
  extra_cleanup() { [ -n "$base_pid" ] && kill "$base_pid" 2>/dev/null || true; tmux -L "${socket:-none}" kill-server 2>/dev/null || true; }
fi
"$record" "Fennick:outport 0" "$((soak + 1))" "$work/recording.raw" > "$work/record.txt" &
rec_pid=$!
"$fennick" tone --seconds "$soak" --hz 440 --status --audio jack --audio-log "$work/audio.log" > "$work/tone.txt" &
tone_pid=$!
sleep 1
tone_before=$(ticks "$tone_pid"); jack_before=$(ticks "$jack_pid"); t0=$(date +%s.%N)
sleep "$((soak - 2))"
tone_after=$(ticks "$tone_pid"); jack_after=$(ticks "$jack_pid"); t1=$(date +%s.%N)
wait "$tone_pid"
wait "$rec_pid" || true; rec_pid=""
tail -n 1 "$work/tone.txt"
grep "^recorded" "$work/record.txt"
awk -v a=$((tone_after - tone_before)) -v j=$((jack_after - jack_before)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
  s = t1 - t0; printf "CPU while playing: fennick %.2f %% of one core, jackd %.2f %% (over %.0f s)\n", 100 * a / hz / s, 100 * j / hz / s, s }'
echo "audio log:"; grep -v "alsa:" "$work/audio.log" | sed 's/^/  /'
# Whose cycle ran late, as the server tells it: a client "not finished, state = Triggered" was
# woken and never got the processor in time (the scheduler, not its own work).
echo "the server's xrun reports:"
grep -E "XRun" "$work/jackd.log" | sed 's/XRun = [0-9]* usec/XRun = N usec/' | sort | uniq -c | sed 's/^/  /' || true
if [ -n "$base_rec" ]; then
  wait "$base_rec" || true
  echo "the baseline (a second server, the recorder alone, at the same time): $(grep '^recorded' "$work/baseline.txt" | sed 's/.*; //')"
fi
echo "the recording:"
"$analyze" gaps "$work/recording.raw" 48000 440 | sed 's/^/  /'

echo "== the tracker playing $(basename "$song") for 10 s"
socket="fennick-jack-cpu-$$"
extra_cleanup() { [ -n "$base_pid" ] && kill "$base_pid" 2>/dev/null || true; tmux -L "$socket" kill-server 2>/dev/null || true; }
tmux -L "$socket" new-session -d -x 100 -y 30 \
  "env JACK_DEFAULT_SERVER='$JACK_DEFAULT_SERVER' HOME='$HOME' TERM=xterm-256color '$fennick' --audio jack '$song'"
sleep 1
tmux -L "$socket" send-keys x      # the title screen
sleep 0.5
tmux -L "$socket" send-keys M-p    # Alt-P: play the song
sleep 1
pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
before=$(ticks "$pid"); jack_before=$(ticks "$jack_pid")
sleep 10
after=$(ticks "$pid"); jack_after=$(ticks "$jack_pid")
awk -v t=$((after - before)) -v j=$((jack_after - jack_before)) -v hz="$hz" 'BEGIN {
  printf "CPU while playing the song: fennick %.2f %% of one core, jackd %.2f %%\n", 10 * t / hz, 10 * j / hz }'
tmux -L "$socket" send-keys x C-q y
