// When unsaved work goes to the recovery store, and what is said when it cannot.
#include "shell/autosave.h"

#include "editor/status_display.h"
#include "platform/cp437.h"
#include "shell/tracker.h"
#include "song/module_file.h"
#include "widgets/message_line.h"

namespace fennick::shell {

namespace {

// Other prompts on the message row blank at least this many columns, so a message left standing
// there is always cleared by the next one.
constexpr size_t kStandingMessageWidth = 69;

void SayFailure(Tracker& t, const RecoveryFailure& failure) {
  widgets::ShowStandingMessage(t.machine,
                               widgets::FitMessage("Autosave failed: ", platform::Utf8ToCp437(failure.path),
                                                   ": " + platform::Utf8ToCp437(failure.reason) + ", retrying",
                                                   kStandingMessageWidth),
                               kStandingMessageWidth);
  t.shell.MessageStanding = true;
  editor::PlaceEditCursor(t);
}

}  // namespace

void ShowHostNotices(Tracker& t) {
  bool shown = false;
  while (const auto notice = t.machine.HostSide().TakeNotice()) {
    // Only the newest stays on the row; each one rings.
    widgets::ShowStandingMessage(t.machine, platform::Utf8ToCp437(*notice), kStandingMessageWidth);
    shown = true;
    t.shell.MessageStanding = true;
  }
  if (shown) editor::PlaceEditCursor(t);
}

std::string RecoveryName(const Tracker& t) {
  const std::string& name = t.history.DocumentName();
  if (name.empty() || name == "." || name == "..") return std::string(kUntitledName);
  return name;
}

void KeepUnsavedWork(Tracker& t) {
  auto& s = t.shell;
  if (!s.Recovery) return;
  const uint64_t state = t.history.CurrentState();
  const bool modified = t.history.Modified();
  if (state != s.RecoveryState || modified != s.RecoveryModified) {
    s.RecoveryState = state;
    s.RecoveryModified = modified;
    if (modified) {
      s.Recovery->WriteLater(song::WriteModule(t.history.CommittedSong()), RecoveryName(t), kAutosaveDelay);
    } else {
      s.Recovery->Discard();
    }
  }
  const RecoveryFailure failure = s.Recovery->TakeFailure();
  if (failure.Failed()) SayFailure(t, failure);
}

void KeepUnsavedWorkBeforeExit(Tracker& t) {
  auto& s = t.shell;
  if (!s.Recovery) return;
  t.history.CloseAll(t);
  if (t.history.Modified()) {
    s.FinalRecovery = s.Recovery->WriteNow(song::WriteModule(t.history.CommittedSong()), RecoveryName(t));
  } else {
    s.Recovery->Discard();
  }
}

}  // namespace fennick::shell
