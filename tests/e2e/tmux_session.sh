# Sourced by the tmux tests of the real terminal program: a private tmux server with one session,
# and what a test needs to read its screen and type into it.
#
#   e2e_begin NAME     skips (exit 77) without tmux; makes the work folder $work (removed at
#                      the end, with the server) and names the session NAME
#   e2e_start CMD      runs CMD in a 100 x 30 session in $work; when CMD ends, the pane says
#                      "exit code N" and stays 30 s for the test to read it
#   e2e_restart        ends the session and its server; the next e2e_start gets a new server
#   e2e_title_screen   waits for the title screen, passes it, waits for the main screen
#   capture            the pane's text into $screen
#   wait_for TEXT      until the pane shows TEXT (10 s at most), else fail
#   wait_gone TEXT     until the pane no longer shows TEXT (10 s at most), else fail
#   keys ARGS...       tmux send-keys into the session
#   save_as PATH       Alt-S, PATH typed, Enter; waits for the file
#   quit_with_y        Ctrl-Q, y; waits for exit code 0
#   fail MESSAGE       says why, shows the last screen, exits 1

e2e_begin() {
  command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
  e2e_name=$1
  work=$(mktemp -d "/tmp/fnk-$1-e2e-XXXXXX")
  socket="fennick-$1-$$"
  screen="$work/screen.txt"
  e2e_servers="$socket"
  trap 'for s in $e2e_servers; do tmux -L "$s" kill-server 2>/dev/null || true; done; rm -rf "$work"' EXIT
}

e2e_restart() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  # A server that is still going away must not be reused: the next one has a name of its own.
  socket="$socket-again"
  e2e_servers="$e2e_servers $socket"
}

e2e_start() {
  tmux -L "$socket" -f /dev/null new-session -d -s "$e2e_name" -x 100 -y 30 -c "$work" \
    "XDG_STATE_HOME='$work/state' TERM=xterm-256color $*; echo \"exit code \$?\"; sleep 30"
}

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$screen" ]]; then
    echo "--- last screen ---" >&2
    cat "$screen" >&2
  fi
  exit 1
}

capture() { tmux -L "$socket" capture-pane -p -t "$e2e_name" >"$screen" 2>/dev/null || true; }

wait_for() {
  for _ in $(seq 100); do
    capture
    if grep -qF -- "$1" "$screen"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

wait_gone() {
  for _ in $(seq 100); do
    capture
    grep -qF -- "$1" "$screen" || return 0
    sleep 0.1
  done
  fail "the screen still shows: $1"
}

keys() { tmux -L "$socket" send-keys -t "$e2e_name" "$@"; }

e2e_title_screen() {
  wait_for "Press any key"
  keys Enter
  wait_for "[@O]rder"
}

save_as() {
  # Alt-S as the terminal sends it: Esc and the letter together.
  keys M-s
  wait_for "Filename:"
  keys -l "$1"
  keys Enter
  for _ in $(seq 100); do [[ -s "$1" ]] && break; sleep 0.1; done
  [[ -s "$1" ]] || fail "no file was written at $1"
  sleep 0.3
}

quit_with_y() {
  keys C-q
  wait_for "[Y] to quit"
  keys y
  wait_for "exit code 0"
}
