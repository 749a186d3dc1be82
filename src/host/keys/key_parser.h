// Bytes typed on a Linux terminal turned into the PC's BIOS key codes.
//
// The parser is fed the raw bytes read from the tty together with the time they were read, and
// emits KeyEvents: ASCII codes (printable characters in code page 437, Enter 13, Ctrl-J 10, Tab 9,
// Backspace 8, Esc 27, Ctrl-letters 1..26) or extended keys by scan code (F-keys with Shift, Ctrl
// and Alt, the cursor block, Shift-Tab, Alt-letters and Alt-digits). A few keys that common
// terminals cannot send have a second key that is read as them (F11 is Shift-F1, F12 Ctrl-F1,
// Ctrl-Shift-F1..F9 Alt-1..9, Alt-< and Alt-> Ctrl-PgUp and Ctrl-PgDn, Alt-K F1).
//
// Understood input:
//   - UTF-8 text, mapped to code page 437 (characters it lacks are dropped);
//   - CSI sequences (ESC [ params final) of xterm, VT220 and rxvt: A B C D H F for the cursor
//     keys, P Q R S for F1..F4, Z for Shift-Tab, "n ~" for the editing and function keys, with
//     modifiers as a second parameter (;2 Shift, ;3 Alt, ;5 Ctrl, ...) or as rxvt's suffixes
//     ($ Shift, ^ Ctrl, @ Ctrl-Shift); "code ; mods u" and "27 ; mods ; code ~" for keys
//     reported with their modifiers (Ctrl-Enter among them);
//   - SS3 sequences (ESC O final) of the application cursor and keypad modes, with the
//     modifiers of older VTE and Konsole (ESC O 1 ; 5 P, ESC O 5 P);
//   - the linux console's ESC [ [ A..E for F1..F5;
//   - Alt as an ESC prefix to any of the above.
//
// ESC is both a key and the start of every sequence. A lone ESC stays pending until either more
// bytes arrive (then it is a prefix) or the escape timeout passes with nothing following (then it
// is the Esc key): the caller asks Deadline() and calls Flush() when it has passed. Unknown or
// malformed sequences are swallowed whole rather than leaking their bytes as keys.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace fennick::host {

class KeyParser {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  struct Options {
    // How long an incomplete sequence (a lone ESC above all) may wait for its next byte.
    std::chrono::milliseconds escapeTimeout{30};
    // Keys held at most; more are dropped, as the PC's keyboard buffer drops them when full.
    size_t maxQueuedKeys = 64;
  };

  KeyParser() : KeyParser(Options{}) {}
  explicit KeyParser(Options options) : options_(options) {}

  // Bytes read at `now`. An incomplete sequence whose deadline passed before `now` is resolved
  // first, so late bytes never join a stale ESC.
  void Feed(std::string_view bytes, TimePoint now);
  // Resolves the pending incomplete sequence if its deadline has passed by `now`.
  void Flush(TimePoint now);
  // When the pending incomplete sequence must be resolved; nothing when none is pending.
  std::optional<TimePoint> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  size_t QueuedKeys() const { return keys_.size(); }
  std::optional<platform::KeyEvent> Next();

  const Options& GetOptions() const { return options_; }

 private:
  void Parse();
  void Emit(std::optional<platform::KeyEvent> key);
  void ResolveTimeout();

  Options options_;
  std::string pending_;        // bytes of a sequence not complete yet
  bool discarding_ = false;    // inside an overlong sequence: dropping bytes up to its end
  TimePoint lastByte_{};
  std::deque<platform::KeyEvent> keys_;
};

// The second keys in words, for the manual: each with the bytes xterm sends for it and the key
// it is read as.
struct SecondKeyHelp {
  std::string_view keys;
  std::string_view bytes;
  platform::KeyEvent first;
};
const std::vector<SecondKeyHelp>& SecondKeys();

}  // namespace fennick::host
