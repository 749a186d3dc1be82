# Sourced by the JACK sound-path tests (before anything else they do): a private JACK server on
# the dummy driver (no sound card), under a server name of its own (JACK_DEFAULT_SERVER) with its
# own home and runtime directory in a temporary directory, so that parallel runs never meet each
# other or the user's own server.
# Sets `work`, JACK_DEFAULT_SERVER and the pid the cleanup stops; the server is stopped by its
# own pid when the script exits. Skips the test (exit 77) when jackd is not installed or cannot
# run here.
#   start_jack_server NAME PERIOD       (frames per period at 48 kHz, e.g. 128 or 64)
#   stop_jack_server; launch_jack_server    (the server goes away and comes back)
# `jack_launcher`, when set, runs the server (a command that execs it, such as taskset).

# JACK 2 names its clients' sockets and semaphores in /dev/shm after the client and the user
# alone, not the server: the same client on two servers at once (two runs, each with Fennick
# and the recorder) would meet there and break both servers. Each run gets a /dev/shm of its
# own, in a mount namespace of its own (as root, or in a user namespace where the system allows
# one); the script starts again inside it, the server and every client it starts with it.
if [ -z "${FENNICK_JACK_OWN_SHM:-}" ]; then
  for how in -m -rm; do
    if unshare "$how" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm' 2>/dev/null; then
      exec unshare "$how" env FENNICK_JACK_OWN_SHM=1 \
        bash -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' bash "$0" "$@"
    fi
  done
fi

work="$(mktemp -d)"
jack_pid=""
rec_pid=""
extra_cleanup() { :; }
cleanup() {
  extra_cleanup
  [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null && wait "$rec_pid" 2>/dev/null || true
  stop_jack_server
  rm -rf "$work"
}
trap cleanup EXIT

start_jack_server() {
  command -v jackd >/dev/null || { echo "SKIP: jackd is not installed (scripts/install-deps)"; exit 77; }
  jack_period="$2"
  export JACK_DEFAULT_SERVER="fennick-$1-$$"
  export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  # No sound server of the session either: `--audio default` finds nothing of the user's.
  export PULSE_SERVER="unix:$work/no-pulse.sock"
  launch_jack_server
}

# The server itself, under the name start_jack_server chose: for a start, or to come back after
# stop_jack_server. Real-time where the system allows it (root, or an audio group's limits),
# as musicians run it; otherwise at normal priority.
launch_jack_server() {
  local realtime=(--no-realtime)
  if [ "$(ulimit -r 2>/dev/null || echo 0)" = unlimited ] || [ "$(id -u)" -eq 0 ]; then realtime=(--realtime); fi
  # Servers of other names share the user's JACK registry in /dev/shm: one started at the same
  # moment as another now and then gives up at once. It is started again, a moment later.
  local attempt
  for attempt in 1 2 3 4; do
    # shellcheck disable=SC2086  # a list of words: "taskset -c 2,3"
    ${jack_launcher:-} jackd "${realtime[@]}" --name "$JACK_DEFAULT_SERVER" \
      -d dummy -r 48000 -p "$jack_period" > "$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
      jack_lsp 2>/dev/null | grep -q "^system:playback_1$" && break
      kill -0 "$jack_pid" 2>/dev/null || break
      sleep 0.1
    done
    jack_lsp 2>/dev/null | grep -q "^system:playback_1$" && break
    stop_jack_server
    sleep "0.$((RANDOM % 5 + 2))"
  done
  if [ -z "$jack_pid" ]; then
    echo "SKIP: the JACK server did not start"
    cat "$work/jackd.log" 2>/dev/null || true
    exit 77
  fi
  echo "jackd running (pid $jack_pid) as $JACK_DEFAULT_SERVER, ${jack_period}-frame periods at 48000 Hz"
}

# The server goes away, as a crashed or restarted one does: its clients are shut down.
stop_jack_server() {
  [ -n "$jack_pid" ] || return 0
  kill "$jack_pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$jack_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
  jack_pid=""
}
