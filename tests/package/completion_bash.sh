#!/usr/bin/env bash
# The bash completion as a user meets it: commands, options of the command typed, the values of
# an option, and the files a command takes. Skipped where bash-completion is not installed.
#   completion_bash.sh COMPLETION_FILE
set -uo pipefail
source /usr/share/bash-completion/bash_completion 2>/dev/null || { echo "SKIP: no bash-completion"; exit 77; }
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch a.fnk b.wav c.txt d.mod
status=0
# the words typed | the completions expected
check() {
  local line=$1 want=$2
  read -ra COMP_WORDS <<<"$line"
  [[ "$line" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _fennick
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line': '$got', not '$want'"
    status=1
  fi
}
check "fennick " "a.fnk compress import render"
check "fennick --k" "--keys"
check "fennick --keys " "qwerty qwertz"
check "fennick render a.fnk --t" "--tail --title"
check "fennick render a.fnk " "a.fnk b.wav"
check "fennick render a.fnk - --format " "flac wav"
check "fennick import " "a.fnk d.mod"
check "fennick compress --m" "--mute"
[ $status -eq 0 ] && echo "bash completion: all cases"
exit $status
