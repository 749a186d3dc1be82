#!/usr/bin/env bash
# The sound path through a JACK server, end to end: a private jackd on the dummy driver (no
# sound card), the real `fennick --audio jack`, and a recording client (jack_record) connected to
# the program's output port.
#   jack_e2e.sh FENNICK JACK_RECORD AUDIO_ANALYZE MODE [PERIOD] [SONG]
#     play     the hidden `tone` command's note arrives at the recorder at its pitch and level;
#              the program's ports are connected to the server's playback ports; a clean exit
#     list     --list-audio lists the server's output; `--audio default` does not take it; with
#              the server gone nothing is listed of it and `--audio jack` is refused
#     restart  the server goes away while the note plays and comes back: one notice each time,
#              the stream opened again and the note heard after it
#     preview  the tracker in tmux: note keys with edit mode off, each heard at the recorder;
#              prints key-to-sound for each key, their median and range, and the xruns; the
#              tracker quits with exit code 0
set -euo pipefail
fennick="$1"
record="$2"
analyze="$3"
mode="$4"
period="${5:-128}"
song="${6:-}"

for tool in jackd jack_lsp; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps)"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=jack_server.sh
source "$here/jack_server.sh"
start_jack_server "e2e-$mode" "$period"
fail() { echo "FAIL: $*"; exit 1; }
port="Fennick:outport 0"

case "$mode" in
play)
  "$record" "$port" 3 "$work/recording.raw" > "$work/record.txt" &
  rec_pid=$!
  "$fennick" tone --seconds 1.5 --hz 440 --audio jack --audio-log "$work/audio.log" > "$work/tone.txt" &
  tone_pid=$!
  sleep 1
  jack_lsp -c > "$work/connections.txt"
  wait "$tone_pid" || fail "the tone did not end with exit code 0"
  wait "$rec_pid" || true; rec_pid=""
  cat "$work/tone.txt" "$work/record.txt"
  echo "audio log:"; cat "$work/audio.log" 2>/dev/null || true
  grep -q "^Output: JACK, system, 48000 Hz" "$work/tone.txt" || fail "the output in use is not described"
  grep -q "playing through jack system @ 48000 Hz, $period frames" "$work/audio.log" || fail "the server's period is not the stream's"
  grep -A2 "^Fennick:outport 0" "$work/connections.txt" | grep -q "system:playback_1" ||
    fail "the program's port is not connected to the server's playback"
  grep -q "^recording Fennick:outport 0" "$work/record.txt" || fail "the recorder never saw the program's port"
  "$analyze" "$work/recording.raw" 48000 440 0.03 1.0
  ;;
list)
  "$fennick" --list-audio | tee "$work/devices.txt"
  grep -q "jack   system  48000 Hz" "$work/devices.txt" || fail "the server's output is not listed"
  # The default output is the sound server or the card, as without JACK: none here.
  "$fennick" tone --seconds 0.3 --audio default > "$work/default.txt"
  cat "$work/default.txt"
  grep -q "^Output:" "$work/default.txt" || fail "the output in use is not described"
  if grep -q "^Output: JACK" "$work/default.txt"; then fail "--audio default took the JACK server"; fi
  stop_jack_server
  "$fennick" --list-audio | tee "$work/devices.txt"
  if grep -q "jack" "$work/devices.txt"; then fail "a server that is gone is listed"; fi
  if "$fennick" tone --seconds 0.3 --audio jack > "$work/out.txt" 2> "$work/err.txt"; then
    fail "--audio jack was taken without a server"
  fi
  cat "$work/err.txt"
  grep -q 'no output device "jack"' "$work/err.txt" || fail "the refusal does not say what is missing"
  [ ! -s "$work/out.txt" ] || fail "something played before the refusal"
  echo "OK"
  ;;
restart)
  "$fennick" tone --seconds 12 --hz 440 --status --audio jack --audio-log "$work/audio.log" > "$work/tone.txt" &
  tone_pid=$!
  sleep 2.5
  stop_jack_server
  echo "server stopped"
  sleep 3.5
  launch_jack_server
  for _ in $(seq 60); do
    grep -q "^notice: Sound back" "$work/tone.txt" && break
    sleep 0.1
  done
  "$record" "$port" 1.5 "$work/recording.raw"
  wait "$tone_pid" || fail "the tone did not end with exit code 0"
  cat "$work/tone.txt"
  echo "audio log:"; cat "$work/audio.log"
  grep -q "^notice: Sound lost: JACK system" "$work/tone.txt" || fail "no notice of the sound lost"
  grep -q "^notice: Sound back: JACK system" "$work/tone.txt" || fail "no notice of the sound back"
  [ "$(grep -c '^notice:' "$work/tone.txt")" -eq 2 ] || fail "one notice each time, no more"
  grep -q "device losses 1; opens 2" "$work/tone.txt" || fail "the stream was not opened again"
  "$analyze" "$work/recording.raw" 48000 440 0.03 1.0
  ;;
preview)
  command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
  keys="${JACK_E2E_KEYS:-5}"
  tmux_socket="fennick-jack-$$"
  extra_cleanup() { tmux -L "$tmux_socket" kill-server 2>/dev/null || true; }
  screen() { tmux -L "$tmux_socket" capture-pane -p -t fennick; }
  wait_for() {
    for _ in $(seq 100); do
      screen | grep -q -- "$1" && return 0
      sleep 0.1
    done
    echo "FAIL: never saw '$1' on the screen:"; screen; exit 1
  }
  tmux -L "$tmux_socket" new-session -d -s fennick -x 100 -y 30 \
    "env JACK_DEFAULT_SERVER='$JACK_DEFAULT_SERVER' HOME='$HOME' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' TERM=xterm-256color \
     '$fennick' --audio jack --audio-log '$work/audio.log' '$song'; echo \"exit code \$?\"; sleep 30"
  wait_for "Press any key"
  tmux -L "$tmux_socket" send-keys -t fennick x
  wait_for "Instrument:  1 (sine"
  # Edit mode is off: q previews C-2, Ctrl-J releases it; a key every 0.6 s.
  send="tmux -L '$tmux_socket' send-keys -t fennick"
  timed=()
  for i in $(seq 0 $((keys - 1))); do
    timed+=(--key-at "$(awk -v i="$i" 'BEGIN { print 0.5 + 0.6 * i }')" "$send q")
    timed+=(--run-at "$(awk -v i="$i" 'BEGIN { print 0.8 + 0.6 * i }')" "$send C-j")
  done
  seconds=$(awk -v k="$keys" 'BEGIN { print 0.8 + 0.6 * k }')
  set +e
  "$record" "$port" "$seconds" "$work/recording.raw" "${timed[@]}" | tee "$work/record.txt"
  status=${PIPESTATUS[0]}
  set -e
  tmux -L "$tmux_socket" send-keys -t fennick C-q
  wait_for "Are you sure"
  tmux -L "$tmux_socket" send-keys -t fennick y
  wait_for "exit code 0"
  echo "audio log:"; cat "$work/audio.log" 2>/dev/null || true
  grep -q "playing through jack system" "$work/audio.log" || fail "the tracker did not play through the server"
  [ "$status" -eq 0 ] || fail "a key was not heard"
  # The first note alone (keyed on at 0.5 s, released at 0.8 s), for its pitch and level.
  head -c $((48000 * 2 * 85 / 100)) "$work/recording.raw" > "$work/first.raw"
  "$analyze" "$work/first.raw" 48000 130.1 0.03 0.2
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
