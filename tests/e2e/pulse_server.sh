# Sourced by the sound-path tests: a private PulseAudio server with a null sink, its runtime
# directory, home and socket in a temporary directory, so that nothing of the user's session is
# touched or used. Sets `work`, `sink`, PULSE_SERVER and the pids the cleanup stops; the server
# is stopped by its own pid when the script exits. Skips the test (exit 77) when the server
# cannot run here.
#   start_pulse_server SINK_NAME
#   stop_pulse_server; launch_pulse_server    (the server goes away and comes back)
# `pulse_launcher`, when set, runs the server (a command that execs it, such as taskset), and
# `pulse_options` are more options for it.

work="$(mktemp -d)"
pa_pid=""
rec_pid=""
keep_pid=""
extra_cleanup() { :; }
cleanup() {
  extra_cleanup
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

start_pulse_server() {
  sink="$1"
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse.sock"
  launch_pulse_server
}

# The server itself, on the socket start_pulse_server chose: for a start, or to come back after
# stop_pulse_server.
launch_pulse_server() {
  local socket="${PULSE_SERVER#unix:}"
  # shellcheck disable=SC2086  # lists of words: "taskset -c 2,3", "--realtime=yes"
  ${pulse_launcher:-} pulseaudio ${pulse_options:-} --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disable-shm=yes \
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
    # Installed but unable to run here (no permission for its runtime, a sandbox): nothing to test.
    echo "SKIP: the PulseAudio server did not start"
    cat "$work/pulseaudio.log" 2>/dev/null || true
    exit 77
  fi
  echo "pulseaudio running (pid $pa_pid) at $PULSE_SERVER"
  # An idle null sink only wakes every couple of seconds: a silent stream keeps it running, as a
  # sound card's clock keeps a real sink running.
  pacat --playback --raw --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
    --device="$sink" /dev/zero &
  keep_pid=$!
  # A new null sink renders its first two seconds at once, before any stream asks for less, and
  # takes nothing from a stream until real time has caught up with them: wait for that, as a
  # stream on a sink that has been running plays at once.
  for _ in $(seq 50); do
    local latency
    latency=$(pactl list sinks 2>/dev/null | sed -n 's/^[[:space:]]*Latency: \([0-9]*\) usec.*/\1/p' | head -n 1)
    [ -n "$latency" ] && [ "$latency" -lt 50000 ] && break
    sleep 0.1
  done
}

# The server goes away, as a crashed or restarted one does: its clients' connections break.
stop_pulse_server() {
  for pid in "$keep_pid" "$pa_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  keep_pid=""
  pa_pid=""
}
