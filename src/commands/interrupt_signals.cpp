// The interrupting signals noted in a flag the command looks at.
#include "commands/interrupt_signals.h"

namespace fennick::commands {
namespace {

// Written by the handler, so process-wide by nature: the one piece of state signals need.
volatile std::sig_atomic_t& SeenSignal() {
  static volatile std::sig_atomic_t seen = 0;
  return seen;
}

void OnInterrupt(int signal) {
  // Installed with SA_RESETHAND: the next one takes the default action.
  if (!SeenSignal()) SeenSignal() = signal;
}

}  // namespace

InterruptSignals::InterruptSignals() {
  SeenSignal() = 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction old {};
    sigaction(kSignals[i], nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
  }
}

InterruptSignals::~InterruptSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

int InterruptSignals::Seen() const { return SeenSignal(); }

const char* InterruptSignals::Name(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace fennick::commands
