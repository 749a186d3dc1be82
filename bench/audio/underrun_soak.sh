#!/usr/bin/env bash
# Underruns over a long run: the real `fennick` plays a steady note (the hidden `tone` command)
# through a private PulseAudio server with a null sink for SECONDS (300 unless told), while the
# sink's monitor is recorded. Prints what the program counted (underruns, device losses) and
# the gaps found in the recording (zero-crossing intervals of the note more than half a sample
# off its period; those within 20 ms of each other count once). Not part of the tests: it takes
# minutes.
#   bench/audio/underrun_soak.sh [--cpus LIST] [--busy N] [--server-realtime]
#                                [SECONDS [FENNICK [AUDIO_ANALYZE]]]
#                                [-- TONE OPTIONS...]
#     --cpus LIST  run the server, the program and the busy loops on these processors only
#                  (taskset's list, e.g. 2,3): a small machine, whatever this one is
#     --busy N     N busy loops alongside, as a build would be
#     --server-realtime  the server at real-time priority, as desktops run theirs (it can when
#                  this runs as root or with a real-time limit)
#   e.g. bench/audio/underrun_soak.sh --cpus 2,3 --busy 3 300 -- --buffer-ms 4
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds=300
fennick="$here/../../build/fennick"
analyze="$here/../../build/tests/e2e/audio_analyze"
cpus=""
busy=0
server_rt=0
positional=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --server-realtime) server_rt=1; shift ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ "${1:-}" = "--" ] && shift
[ ${#positional[@]} -ge 1 ] && seconds="${positional[0]}"
[ ${#positional[@]} -ge 2 ] && fennick="${positional[1]}"
[ ${#positional[@]} -ge 3 ] && analyze="${positional[2]}"
for f in "$fennick" "$analyze"; do
  [ -x "$f" ] || { echo "underrun_soak.sh: no $f (build first, or pass its path)" >&2; exit 1; }
done
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

# shellcheck source=../../tests/e2e/pulse_server.sh
source "$here/../../tests/e2e/pulse_server.sh"
busy_pids=()
extra_cleanup() { for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
[ -n "$cpus" ] && pulse_launcher="taskset -c $cpus"
[ "$server_rt" = 1 ] && pulse_options="--realtime=yes --high-priority=yes"
start_pulse_server fennick_soak >/dev/null
for _ in $(seq "$busy"); do
  "${pin[@]}" sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

# Recorded with a relaxed latency, as nothing here is timed: a monitor read every millisecond
# would make the sink wake that often, which a sink on a sound card does not.
"${pin[@]}" parec --device="$sink.monitor" --format=s16le --rate=48000 --channels=1 --raw \
  --latency-msec=50 > "$work/recording.raw" &
rec_pid=$!
sleep 0.5
echo "playing a 440 Hz note for $seconds s${cpus:+ on processors $cpus}, $busy busy loops$([ "$server_rt" = 1 ] && echo ", the server at real-time priority"): fennick tone $*"
"${pin[@]}" "$fennick" tone --seconds "$seconds" --hz 440 --status --audio-log "$work/audio.log" "$@" > "$work/tone.txt"
sleep 1
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true; rec_pid=""
extra_cleanup
head -n 1 "$work/tone.txt"
tail -n 1 "$work/tone.txt"
echo "audio log:"; sed 's/^/  /' "$work/audio.log"
echo "the recording:"
"$analyze" gaps "$work/recording.raw" 48000 440 | sed 's/^/  /'
