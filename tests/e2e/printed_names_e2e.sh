#!/bin/sh
# The lines the tracker prints after it has given the terminal back name the file unsaved work is
# kept in, and that name comes from the song's file name: a song named with escape sequences
# (OSC ended by BEL and by ST, CSI), C1 controls (raw and as UTF-8), bytes that are not UTF-8 and
# a line end must reach the terminal with '?' in their place. In tmux (100 x 30), standard error
# kept in a file:
#   1. the song loaded, a note typed, Ctrl-Q, y: "unsaved work is kept in ..."
#   2. --recover, Ctrl-Q, y: the same line for the recovered work;
#   3. the recovery folder unusable: "unsaved work could not be kept in ...";
#   4. --recover with a state folder so named and nothing kept: "no unsaved work is kept in ...".
# Every printed line: no byte below 20h (the line may end in CR LF), no DEL, no C1 control, only
# whole UTF-8 characters. The kept file itself keeps the song's name as it is.
#   printed_names_e2e.sh FENNICK SONG
# Exit 77 (skipped) without tmux.
set -u
BIN=$1
SOURCE_SONG=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
SOCKET="fennick-names-$$"
TMUX_CMD="tmux -L $SOCKET -f /dev/null"
cleanup() {
  $TMUX_CMD kill-server >/dev/null 2>&1
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM
SESSION=
fail() {
  echo "FAIL: $*"
  [ -n "$SESSION" ] && { echo "--- screen:"; $TMUX_CMD capture-pane -p -t "$SESSION" 2>/dev/null; }
  exit 1
}
. "$(dirname "$0")/wait_for.sh"

# Every hostile piece in one name; the names are made by printf and handed over in files.
HOSTILE='\033]2;PWNED\007\033]2;ST\033\\\033[2J\033[41m X\233Y\302\233Z\377\376\nW'
SONG="$TMP/$(printf "n${HOSTILE}.fnk")"
printf '%s' "$SONG" > "$TMP/song.name"
cp "$SOURCE_SONG" "$SONG" || fail "no example song to copy"

# Empty when every line of file $1 is safe to show; else where the first control is.
unsafe() {
  od -An -v -tu1 "$1" | awk '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END {
      line = 1; col = 1
      for (i = 0; i < n; i++) {
        c = b[i]
        if (c == 10) { line++; col = 1; continue }
        if (c == 13 && i + 1 < n && b[i + 1] == 10) continue
        len = c < 128 ? 1 : (c >= 194 && c <= 223) ? 2 : (c >= 224 && c <= 239) ? 3 : (c >= 240 && c <= 244) ? 4 : 0
        ok = len > 0 && i + len <= n
        for (k = 1; ok && k < len; k++) ok = b[i + k] >= 128 && b[i + k] <= 191
        if (ok && len == 1) ok = c >= 32 && c != 127
        if (ok && len == 2 && c == 194) ok = b[i + 1] >= 160
        if (!ok) { printf "line %d, character %d: byte %02Xh\n", line, col, c; exit }
        i += len - 1; col++
      }
    }'
}

# Runs the program with arguments $3... in session $1 with XDG_STATE_HOME=$2 ("$SONG" in the
# arguments is the song), its standard error in $TMP/$1.err, its exit code in $TMP/$1.code.
start() {
  SESSION=$1
  printf '%s' "$2" > "$TMP/$SESSION.state"
  shift 2
  cat > "$TMP/$SESSION.sh" <<RUN
export XDG_STATE_HOME="\$(cat '$TMP/$SESSION.state')"
SONG="\$(cat '$TMP/song.name')"
"$BIN" --audio none $* 2> "$TMP/$SESSION.err"
echo \$? > "$TMP/$SESSION.tmp"
mv "$TMP/$SESSION.tmp" "$TMP/$SESSION.code"
exec sleep 120
RUN
  $TMUX_CMD new-session -d -s "$SESSION" -x 100 -y 30 \
    "env TERM=xterm-256color LANG=C.UTF-8 sh '$TMP/$SESSION.sh'" || fail "tmux did not start"
}
ended() { wait_for "[ -f '$TMP/$SESSION.code' ]" 100 || fail "$SESSION: the program did not end"; }
on_screen() { wait_for "$TMUX_CMD capture-pane -p -t '$SESSION' | grep -qF -- '$1'" 100 || fail "$SESSION: no '$1'"; }
# Past the title screen, a note in edit mode, Ctrl-Q, y.
note_and_quit() {
  on_screen "Press any key"
  $TMUX_CMD send-keys -t "$SESSION" Enter
  on_screen "[@O]rder"
  $TMUX_CMD send-keys -t "$SESSION" Space q C-q
  on_screen "[Y] to quit"
  $TMUX_CMD send-keys -t "$SESSION" y
  ended
}
# The one line of $TMP/$1.err: it must start with $2 and be safe.
check_line() {
  err="$TMP/$1.err"
  [ "$(wc -l < "$err")" = 1 ] || fail "$1: not one line on standard error: $(od -c "$err" | head -20)"
  problem=$(unsafe "$err")
  [ -z "$problem" ] || fail "$1: a control reached the terminal ($problem): $(od -An -c "$err")"
  grep -qF -- "$2" "$err" || fail "$1: the line does not say '$2': $(cat "$err")"
}

STATE="$TMP/state"
KEPT="$STATE/fennick/$(basename "$SONG")"

# 1. The song's unsaved work kept at the quit, under the song's own name.
start quit "$STATE" '"$SONG"'
note_and_quit
[ -s "$KEPT" ] || fail "the work was not kept under the song's name"
check_line quit "fennick: unsaved work is kept in $STATE/fennick/n?]2;PWNED?"

# 2. The kept work recovered and quit unsaved again.
start recover "$STATE" --recover
note_and_quit
check_line recover "fennick: unsaved work is kept in $STATE/fennick/n?]2;PWNED?"

# 3. Where the recovery folder should be there is a file: nothing can be kept, and it says so.
BAD_STATE="$TMP/$(printf "st${HOSTILE}")"
mkdir -p "$BAD_STATE"
: > "$BAD_STATE/fennick"
start unkept "$BAD_STATE" '"$SONG"'
note_and_quit
check_line unkept "fennick: unsaved work could not be kept in $TMP/st?]2;PWNED?"

# 4. Nothing kept in a state folder so named.
start none "$TMP/$(printf "empty${HOSTILE}")" --recover
ended
[ "$(cat "$TMP/none.code")" = 1 ] || fail "--recover with nothing kept: exit code $(cat "$TMP/none.code")"
check_line none "fennick: no unsaved work is kept in $TMP/empty?]2;PWNED?"
echo "PASS"
exit 0
