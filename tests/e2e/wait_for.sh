# Sourced by the sh end-to-end scripts:
#   wait_for CONDITION TRIES   evaluates CONDITION every WAIT_STEP seconds (0.1 unless set) until
#                              it holds (status 0) or TRIES looks have failed (status 1).
wait_for() {
  n=0
  while ! eval "$1"; do
    n=$((n + 1))
    [ "$n" -ge "$2" ] && return 1
    sleep "${WAIT_STEP:-0.1}"
  done
  return 0
}
