// The terminal host: raw tty input through the key parser, output through TerminalScreen, time
// from the audio clock, and the signal handling that always gives the terminal back.
#include "host/terminal/terminal_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>
#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

#include "host/keys/key_parser.h"
#include "host/terminal/terminal_screen.h"
#include "host/terminal/terminal_type.h"
#include "host/terminal/window_title.h"
#include "platform/cp437.h"
#include "text/printable.h"

namespace fennick::host {
namespace {

using platform::PcClock;

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
// The tty is read only while fewer keys than this wait; the rest stay in the kernel's buffer (a
// burst of keys, a paste), so none is lost. One read of up to 4 KB fits in the parser's queue.
constexpr size_t kReadBelowQueuedKeys = 32;
constexpr size_t kInputChunk = 4096;
// Keys posted from elsewhere beyond this many waiting are dropped (a flood of MIDI notes while
// the program is busy is not worth replaying).
constexpr size_t kMostPostedKeys = 256;
constexpr std::array<int, 4> kShutdownSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Asks xterm (and tmux) to report keys such as Ctrl-Enter with their modifiers, and stops it.
constexpr std::string_view kReportModifiedKeys = "\x1b[>4;1m";
constexpr std::string_view kStopReportingModifiedKeys = "\x1b[>4m";
// xterm itself (not the many terminals that call themselves xterm) sends Alt-key by default as
// the key's code with the eighth bit set, which is a different character in UTF-8; while the
// program runs it is asked for Esc before the key (metaSendsEscape, altSendsEscape, saved and
// restored with XTSAVE and XTRESTORE), and to take the window title as UTF-8.
constexpr std::string_view kXtermEnter = "\x1b[?1036;1039s\x1b[?1036;1039h\x1b[>2t";
constexpr std::string_view kXtermLeave = "\x1b[?1036;1039r\x1b[>2T";

// What the signal handlers need, and all they may touch. Signals are process-wide, so this is
// the one piece of process-wide state of the host: filled by Open before the handlers are
// installed, emptied by Close after they are removed.
struct SignalContext {
  volatile sig_atomic_t active = 0;    // the terminal is held: restore it on a crash
  volatile sig_atomic_t shutdown = 0;  // the SIGTERM, SIGHUP, SIGINT or SIGQUIT seen, or 0
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int wakeFd = -1;                     // write end of the self-pipe
  int realStderr = -1;                 // standard error as it was before Open
  int quietStderr = -1;                // where standard error goes while the terminal is held
  termios saved{};
  termios raw{};
  const char* leave = nullptr;         // bytes that take the terminal out of the program's screen
  size_t leaveLength = 0;
};

SignalContext& Signals() {
  static SignalContext context;
  return context;
}

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void Wake() {
  SignalContext& c = Signals();
  if (c.wakeFd >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(c.wakeFd, &byte, 1);
  }
}

// Async-signal-safe: the terminal as it was, standard error back.
void RestoreFromSignal() {
  SignalContext& c = Signals();
  if (!c.active) return;
  if (c.leave) WriteAll(kOutputFd, c.leave, c.leaveLength);
  tcsetattr(kInputFd, TCSANOW, &c.saved);
  if (c.realStderr >= 0) dup2(c.realStderr, 2);
}

void OnShutdownSignal(int signal) {
  int savedErrno = errno;
  SignalContext& c = Signals();
  if (c.shutdown) {
    // Asked a second time: the orderly way out did not come; leave now, terminal first.
    RestoreFromSignal();
    c.active = 0;
    ::signal(signal, SIG_DFL);
    raise(signal);
  }
  c.shutdown = signal;
  Wake();
  errno = savedErrno;
}

void OnCrashSignal(int signal) {
  // Installed with SA_RESETHAND | SA_NODEFER: the default action is back, and raising the
  // signal again ends the program with it (a core dump where the system keeps them).
  RestoreFromSignal();
  Signals().active = 0;
  raise(signal);
}

void OnResize(int) {
  int savedErrno = errno;
  Signals().resized = 1;
  Wake();
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  Signals().continued = 1;
  Wake();
  errno = savedErrno;
}

// A stop asked from outside (kill -TSTP; Ctrl-Z is a key): give the terminal back, stop, and
// take it again when continued.
void OnStop(int) {
  int savedErrno = errno;
  SignalContext& c = Signals();
  RestoreFromSignal();
  struct sigaction mine {}, fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGTSTP, &fallback, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  if (c.active) {
    if (c.quietStderr >= 0) dup2(c.quietStderr, 2);
    tcsetattr(kInputFd, TCSANOW, &c.raw);
  }
  c.continued = 1;
  Wake();
  errno = savedErrno;
}

std::chrono::nanoseconds PcClocksToTime(uint64_t clocks) {
  constexpr uint64_t kCap = uint64_t{platform::kPcClockHz} * 10;  // never sleep over 10 s at once
  uint64_t c = std::min(clocks, kCap);
  return std::chrono::nanoseconds(c * 1'000'000'000ULL / platform::kPcClockHz);
}

bool StartsWith(const char* text, std::string_view prefix) {
  return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

struct TerminalHost::Impl {
  Impl(AudioOutput& a, std::string path) : audio(a), stderrPath(std::move(path)) {}

  AudioOutput& audio;
  std::string stderrPath;
  bool open = false;
  bool hangup = false;
  bool timerWorks = false;  // key waits end at their deadline too (live play)
  int pipeRead = -1;
  bool pipeReadable = true;  // a wake-up byte may wait in the self-pipe
  std::unique_ptr<TerminalScreen> screen;
  KeyParser parser;
  bool reportModifiedKeys = false;
  bool xterm = false;
  WindowTitle title;
  std::string document;
  bool editMode = false;
  int endingSignal = 0;
  std::string leave;
  std::array<struct sigaction, kShutdownSignals.size()> oldShutdown{};
  std::array<struct sigaction, kCrashSignals.size()> oldCrash{};
  struct sigaction oldResize {}, oldStop {}, oldContinue {};
  // The last screen presented, drawn again after a resize or a continue.
  bool presented = false;
  platform::VideoMemory lastVideo;
  platform::ExtraRoom lastExtra;
  platform::ScreenCursor lastCursor;
  uint8_t lastBorder = 0;
  // Keys posted by other threads, taken after the terminal's own.
  std::mutex postedMutex;
  std::deque<platform::KeyEvent> posted;
  bool accepting = false;  // the terminal is held: posted keys are taken and wake the wait
  std::function<void(std::span<const uint8_t>)> noteKeysListener;

  void AcceptPostedKeys(bool on);
  std::optional<platform::KeyEvent> NextPostedKey();
  bool HasPostedKey();

  void InstallHandlers();
  void RemoveHandlers();
  void RedirectStderr();
  void RestoreStderr();
  void ReleaseTerminal();
  // The terminal's own modes the program sets beside curses (modified keys, xterm's Alt, the
  // saved window title), on and off.
  std::string ModesOn();
  std::string ModesOff() const;
  void ShowTitle();
  void Service();
  void ReadInput();
  void DrainWakePipe();
};

void TerminalHost::Impl::InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnShutdownSignal;
  for (size_t i = 0; i < kShutdownSignals.size(); ++i) {
    sigaction(kShutdownSignals[i], &action, &oldShutdown[i]);
  }
  action.sa_handler = OnCrashSignal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &action, &oldCrash[i]);
  }
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, &oldResize);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, &oldStop);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, &oldContinue);
}

void TerminalHost::Impl::RemoveHandlers() {
  for (size_t i = 0; i < kShutdownSignals.size(); ++i) {
    sigaction(kShutdownSignals[i], &oldShutdown[i], nullptr);
  }
  for (size_t i = 0; i < kCrashSignals.size(); ++i) sigaction(kCrashSignals[i], &oldCrash[i], nullptr);
  sigaction(SIGWINCH, &oldResize, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
  sigaction(SIGCONT, &oldContinue, nullptr);
}

void TerminalHost::Impl::RedirectStderr() {
  SignalContext& c = Signals();
  int target = -1;
  if (!stderrPath.empty()) {
    target = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (target < 0) target = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (target < 0) return;
  std::fflush(stderr);
  c.realStderr = fcntl(2, F_DUPFD_CLOEXEC, 3);
  c.quietStderr = target;
  dup2(target, 2);
}

void TerminalHost::Impl::RestoreStderr() {
  SignalContext& c = Signals();
  std::fflush(stderr);
  if (c.realStderr >= 0) {
    dup2(c.realStderr, 2);
    close(c.realStderr);
  }
  if (c.quietStderr >= 0) close(c.quietStderr);
  c.realStderr = c.quietStderr = -1;
}

std::string TerminalHost::Impl::ModesOn() {
  std::string on = title.Enter();
  if (xterm) on += kXtermEnter;
  if (reportModifiedKeys) on += kReportModifiedKeys;
  return on;
}

std::string TerminalHost::Impl::ModesOff() const {
  std::string off = title.Leave();
  if (xterm) off += kXtermLeave;
  if (reportModifiedKeys) off += kStopReportingModifiedKeys;
  return off;
}

void TerminalHost::Impl::ShowTitle() {
  std::string bytes = title.Show(document, editMode);
  if (!bytes.empty()) WriteAll(kOutputFd, bytes.data(), bytes.size());
}

void TerminalHost::Impl::AcceptPostedKeys(bool on) {
  std::lock_guard lock(postedMutex);
  accepting = on;
  posted.clear();
}

std::optional<platform::KeyEvent> TerminalHost::Impl::NextPostedKey() {
  std::lock_guard lock(postedMutex);
  if (posted.empty()) return std::nullopt;
  platform::KeyEvent key = posted.front();
  posted.pop_front();
  return key;
}

bool TerminalHost::Impl::HasPostedKey() {
  std::lock_guard lock(postedMutex);
  return !posted.empty();
}

void TerminalHost::Impl::ReleaseTerminal() {
  if (!open) return;
  AcceptPostedKeys(false);  // before the wake-up pipe closes
  SignalContext& c = Signals();
  if (c.shutdown && !endingSignal) endingSignal = c.shutdown;
  std::string off = ModesOff();
  WriteAll(kOutputFd, off.data(), off.size());
  screen.reset();  // endwin: normal screen, cursor and attributes back
  tcsetattr(kInputFd, TCSADRAIN, &c.saved);
  c.active = 0;
  RemoveHandlers();
  RestoreStderr();
  close(c.wakeFd);
  close(pipeRead);
  c.wakeFd = pipeRead = -1;
  c.leave = nullptr;
  c.leaveLength = 0;
  c.shutdown = 0;
  c.resized = 0;
  c.continued = 0;
  open = false;
}

void TerminalHost::Impl::DrainWakePipe() {
  char buffer[64];
  while (read(pipeRead, buffer, sizeof buffer) > 0) {
  }
}

// Signals seen since the last look: a resize or a continue redraws, a shutdown unwinds.
void TerminalHost::Impl::Service() {
  SignalContext& c = Signals();
  if (pipeReadable) {
    DrainWakePipe();
    pipeReadable = false;
  }
  if (c.continued) {
    c.continued = 0;
    screen->Suspend();
    screen->Resume();
    tcsetattr(kInputFd, TCSANOW, &c.raw);
    std::string on = ModesOn();
    WriteAll(kOutputFd, on.data(), on.size());
    c.resized = 1;  // the size may have changed while stopped
  }
  if (c.resized) {
    c.resized = 0;
    winsize size{};
    if (ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      screen->Resize(size.ws_row, size.ws_col);
    } else {
      screen->Invalidate();
    }
    if (presented) {
      screen->Present(lastVideo, lastCursor, lastBorder);
      screen->PresentExtra(lastExtra);
    }
    ShowTitle();
  }
  if (c.shutdown || hangup) {
    if (!endingSignal) endingSignal = c.shutdown ? static_cast<int>(c.shutdown) : SIGHUP;
    throw platform::ShutdownRequested{};
  }
}

void TerminalHost::Impl::ReadInput() {
  char buffer[kInputChunk];
  while (parser.QueuedKeys() < kReadBelowQueuedKeys) {
    ssize_t n = read(kInputFd, buffer, sizeof buffer);
    if (n > 0) {
      parser.Feed(std::string_view(buffer, static_cast<size_t>(n)), KeyParser::Clock::now());
      if (static_cast<size_t>(n) < sizeof buffer) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) hangup = true;
    break;
  }
  parser.Flush(KeyParser::Clock::now());
}

TerminalHost::TerminalHost(AudioOutput& audio, std::string stderrPath)
    : impl_(std::make_unique<Impl>(audio, std::move(stderrPath))) {}

TerminalHost::~TerminalHost() { impl_->ReleaseTerminal(); }

bool TerminalHost::Open(std::string& error) {
  Impl& m = *impl_;
  SignalContext& c = Signals();
  if (m.open || c.wakeFd >= 0) {
    error = "the terminal is already in use";
    return false;
  }
  if (auto problem = TerminalTypeProblem()) {
    error = *problem;
    return false;
  }
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(kInputFd, &c.saved) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  m.pipeRead = fds[0];
  c.wakeFd = fds[1];
  c.shutdown = 0;
  c.resized = 0;
  c.continued = 0;
  m.hangup = false;
  m.endingSignal = 0;
  // Handlers before curses starts, so that curses installs none of its own.
  m.InstallHandlers();
  m.RedirectStderr();

  m.screen = TerminalScreen::Open(stdout, stdin, nullptr, error);
  if (!m.screen) {
    m.RemoveHandlers();
    m.RestoreStderr();
    close(fds[0]);
    close(fds[1]);
    c.wakeFd = m.pipeRead = -1;
    tcsetattr(kInputFd, TCSADRAIN, &c.saved);
    return false;
  }
  const char* term = std::getenv("TERM");
  m.reportModifiedKeys = StartsWith(term, "xterm") || StartsWith(term, "tmux");
  m.xterm = StartsWith(term, "xterm") && std::getenv("XTERM_VERSION") != nullptr;
  m.title = WindowTitle(m.screen->HasWindowTitle());
  m.editMode = false;
  m.leave = m.ModesOff() + m.screen->LeaveSequence();
  c.leave = m.leave.c_str();
  c.leaveLength = m.leave.size();

  KeyParser::Options options;
  if (const char* delay = std::getenv("ESCDELAY")) {
    int ms = std::atoi(delay);
    if (ms >= 5 && ms <= 1000) options.escapeTimeout = std::chrono::milliseconds(ms);
  }
  options.maxQueuedKeys = kReadBelowQueuedKeys + kInputChunk;
  m.parser = KeyParser(options);

  // Raw input: every key is a byte for the parser, nothing is a signal, a flow stop or a line.
  termios raw{};
  tcgetattr(kInputFd, &raw);
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(kInputFd, TCSANOW, &raw);
  c.raw = raw;
  c.active = 1;
  std::string on = m.ModesOn();
  WriteAll(kOutputFd, on.data(), on.size());
  m.open = true;
  m.presented = false;
  m.ShowTitle();
  m.AcceptPostedKeys(true);
  return true;
}

void TerminalHost::Close(const platform::VideoMemory& finalScreen, platform::ScreenCursor cursor) {
  if (!impl_->open) return;
  impl_->ReleaseTerminal();
  // The lines the program wrote last, from the top down to the cursor's row.
  int lastRow = cursor.Visible() ? cursor.row : platform::VideoMemory::kRows - 1;
  std::vector<std::string> lines;
  for (int r = 0; r <= lastRow; ++r) {
    std::string row;
    for (int col = 0; col < platform::VideoMemory::kColumns; ++col) {
      row += static_cast<char>(finalScreen.Get(r, col).character);
    }
    size_t end = row.find_last_not_of(std::string_view(" \0\xff", 3));
    row.erase(end == std::string::npos ? 0 : end + 1);
    lines.push_back(text::Printable(platform::Cp437ToUtf8(row)));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  std::fflush(stdout);
  WriteAll(kOutputFd, out.data(), out.size());
}

void TerminalHost::Present(const platform::VideoMemory& video, platform::ScreenCursor cursor,
                           uint8_t borderColour) {
  Impl& m = *impl_;
  if (!m.open) return;
  m.lastVideo = video;
  m.lastCursor = cursor;
  m.lastBorder = borderColour;
  m.presented = true;
  m.screen->Present(video, cursor, borderColour);
  // The border is blue while edit mode is on; the title says so where no frame shows it.
  m.editMode = borderColour != 0;
  m.ShowTitle();
}

platform::RoomSize TerminalHost::ExtraRoomSize() const {
  return impl_->open ? impl_->screen->Room() : platform::RoomSize{};
}

void TerminalHost::PresentExtra(const platform::ExtraRoom& room) {
  Impl& m = *impl_;
  if (!m.open) return;
  if (!(m.lastExtra == room)) m.lastExtra = room;
  m.screen->PresentExtra(room);
}

void TerminalHost::Bell() {
  if (impl_->open) impl_->screen->Bell();
}

std::optional<platform::KeyEvent> TerminalHost::PollKey(PcClock) {
  Impl& m = *impl_;
  if (!m.open) return std::nullopt;
  m.Service();
  m.ReadInput();
  if (auto key = m.parser.Next()) return key;
  return m.NextPostedKey();
}

void TerminalHost::SetTimerWorksDuringKeyWaits(bool on) { impl_->timerWorks = on; }

PcClock TerminalHost::WaitUntil(PcClock now, PcClock until, bool wakeOnKey) {
  Impl& m = *impl_;
  if (!m.open) return std::max(now, m.audio.Now());
  bool inputReadable = true;  // not known before the first poll
  for (;;) {
    m.Service();
    if (inputReadable) {
      m.ReadInput();
    } else {
      m.parser.Flush(KeyParser::Clock::now());
    }
    if (wakeOnKey && (m.parser.HasKey() || m.HasPostedKey())) break;
    // While the program waits for a key nothing else happens, so the timer interrupts that fall
    // due meanwhile need not wake it one by one: the machine takes them, merged, when the key
    // arrives (the frame flag is a flag, not a counter). This keeps an idle tracker asleep.
    PcClock t = m.audio.Now();
    const bool keepUntil = !wakeOnKey || m.timerWorks;
    if (keepUntil && t >= until) break;
    std::optional<std::chrono::nanoseconds> timeout;
    if (keepUntil && until != platform::kForever) timeout = PcClocksToTime(until - t);
    if (auto deadline = m.parser.Deadline()) {
      auto left = std::max(std::chrono::nanoseconds(0),
                           std::chrono::duration_cast<std::chrono::nanoseconds>(
                               *deadline - KeyParser::Clock::now()));
      timeout = timeout ? std::min(*timeout, left) : left;
    }
    timespec ts{};
    if (timeout) {
      ts.tv_sec = static_cast<time_t>(timeout->count() / 1'000'000'000);
      ts.tv_nsec = static_cast<long>(timeout->count() % 1'000'000'000);
    }
    // With the queue full the tty is not watched (it would stay readable); the queue drains
    // only when the program reads keys, which it does not while it waits here.
    bool watchInput = m.parser.QueuedKeys() < kReadBelowQueuedKeys;
    pollfd fds[2] = {{watchInput ? kInputFd : -1, POLLIN, 0}, {m.pipeRead, POLLIN, 0}};
    int ready = ppoll(fds, 2, timeout ? &ts : nullptr, nullptr);
    if (ready < 0) {  // a signal: look at everything again
      inputReadable = m.pipeReadable = true;
      continue;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) m.hangup = true;
    inputReadable = fds[0].revents & POLLIN;
    if (fds[1].revents & POLLIN) m.pipeReadable = true;
  }
  return std::max(now, m.audio.Now());
}

void TerminalHost::OplWrite(PcClock clock, uint8_t reg, uint8_t value) {
  impl_->audio.OplWrite(clock, reg, value);
}

void TerminalHost::SetDocumentTitle(std::string_view document) {
  Impl& m = *impl_;
  m.document = std::string(document);
  if (m.open) m.ShowTitle();
}

void TerminalHost::SetNoteKeys(std::span<const uint8_t> keysByNote) {
  if (impl_->noteKeysListener) impl_->noteKeysListener(keysByNote);
}

void TerminalHost::SetNoteKeysListener(std::function<void(std::span<const uint8_t>)> listener) {
  impl_->noteKeysListener = std::move(listener);
}

void TerminalHost::PostKey(platform::KeyEvent key) {
  Impl& m = *impl_;
  std::lock_guard lock(m.postedMutex);
  if (!m.accepting || m.posted.size() >= kMostPostedKeys) return;
  m.posted.push_back(key);
  Wake();
}

int TerminalHost::EndingSignal() const { return impl_->endingSignal; }

std::optional<std::string> TerminalHost::TakeNotice() { return impl_->audio.TakeNotice(); }

}  // namespace fennick::host
