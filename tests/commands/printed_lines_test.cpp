// Lines printed outside the program's screen never carry a terminal control: a file, device or
// port named with escape sequences, C1 controls, bytes that are not UTF-8 or a line end is
// shown with '?' in their place on every path that prints such a name (the commands' messages,
// the command line's own errors, the device lists and refusals, --recover), and the name is
// still there to be read.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/device_lines.h"
#include "host/audio_fake_backend.h"
#include "host/midi_fake_backend.h"
#include "song/module_file.h"
#include "support/temp_dir.h"
#include "text/printable.h"

namespace fennick {
namespace {

struct Hostile {
  const char* what;
  // Goes into file names and, through c_str, into environment variables, so an entry can hold
  // neither "/" nor a zero byte.
  std::string bytes;
};

// Where a hex escape is followed by 2J the literal is split: \x takes as many hex digits as
// follow, so "\x9b2J" would read as the single escape 9b2.
const std::vector<Hostile>& HostileNames() {
  static const std::vector<Hostile> names = {
      {"OSC ended by BEL", "\x1b]2;PWNED\x07"},
      {"OSC ended by ST", "\x1b]2;PWNED\x1b\\"},
      {"CSI clear and red", "\x1b[2J\x1b[41m X"},
      {"raw C1 CSI byte", "\x9b" "2J"},
      {"C1 CSI as UTF-8", "\xc2\x9b" "2J"},
      {"invalid UTF-8", "\xff\xfe\xc3("},
      {"embedded newline", "a\nb\rc"},
  };
  return names;
}

// Empty when every line of `printed` (a line may end in CR LF) holds no C0 control, no DEL, no
// C1 control and only whole UTF-8 characters; else what was found where.
std::string Unsafe(const std::string& printed) {
  size_t lineStart = 0;
  for (size_t i = 0; i < printed.size();) {
    const auto b = static_cast<uint8_t>(printed[i]);
    // LF and CR LF end a line; a CR on its own falls through and is reported as a control below.
    if (b == '\n' || (b == '\r' && i + 1 < printed.size() && printed[i + 1] == '\n')) {
      i += b == '\r' ? 2 : 1;
      lineStart = i;
      continue;
    }
    // The lead byte tells the length; 0 marks a byte that can't begin a character, such as 0x9B on
    // its own or 0xFF.
    const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    // The length is checked against the end first, so the loop never reads past a character cut
    // short.
    bool whole = length != 0 && i + length <= printed.size();
    for (size_t k = 1; whole && k < length; ++k) {
      const auto c = static_cast<uint8_t>(printed[i + k]);
      whole = (c & 0xC0) == 0x80;
      // Each following byte adds six bits: C2 9B starts as 0x02 and becomes 0x02 * 64 + 0x1B =
      // 0x9B, a C1 control, although the two bytes are well-formed UTF-8.
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!whole || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      // Without a further line end find gives npos; the count is then larger than the text, and
      // substr stops at its end.
      return "byte " + std::to_string(b) + " at " + std::to_string(i - lineStart) + " of the line \"" +
             printed.substr(lineStart, printed.find('\n', lineStart) - lineStart) + "\"";
    }
    i += length;
  }
  return "";
}

struct Printed {
  int code;
  std::string out, err;
};

// Runs the command in this process with both streams caught. Each capture must be collected before
// the next call, since googletest allows one at a time per stream.
Printed RunFennick(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  const int code = commands::RunCommandLine(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {code, out, ::testing::internal::GetCapturedStderr()};
}

// What a function printing to a FILE* printed.
template <typename F>
std::string PrintedBy(F print) {
  char* buffer = nullptr;
  size_t size = 0;
  // The buffer and size can be relied on once the stream is flushed or closed, so the text is
  // copied after fclose; the buffer comes from malloc and is freed here.
  FILE* out = open_memstream(&buffer, &size);
  print(out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

struct PrintedLinesTest : ::testing::Test {
  testing::TempDir dir{"printed"};
  std::string song;
  void SetUp() override {
    // The member named song doesn't get in the way: a name before :: is looked up among
    // namespaces, types and templates alone.
    song::Song s;
    s.Patterns.slots[0] = std::make_unique<song::Pattern>();
    s.Patterns.PatternCount = 1;
    s.Patterns[0].At(0, 0) = song::PatternCell{13, 1, 0, 0, 0};
    s.Patterns[0].At(1, 0) = song::PatternCell{0, 0, 0x0D, 0, 0};
    const auto bytes = song::WriteModule(s);
    song = dir / "song.fnk";
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
};

// Two checks work together on each output: Unsafe decodes it without the help of text::Printable,
// and the search in stderr proves the name was shown, since a message that left the name out would
// pass Unsafe.
TEST_F(PrintedLinesTest, TheCommandsShowHostileFileNamesSafely) {
  for (const Hostile& h : HostileNames()) {
    SCOPED_TRACE(h.what);
    const std::string name = "n" + h.bytes + ".fnk";
    const std::string shown = text::Printable(name);
    // Not created by the test, so that opening an output file in it fails.
    const std::string missingDir = dir / ("d" + h.bytes);
    struct Case {
      const char* path;
      std::vector<std::string> args;
      // Looked for anywhere in stderr, so a part of the path is enough, such as the file's own
      // name.
      std::string shownName;
    };
    const std::vector<Case> cases = {
        {"render, the song not found", {"render", dir / name, dir / "o.wav"}, shown},
        {"render, the output's folder missing", {"render", song, missingDir + "/o.wav"}, text::Printable(missingDir)},
        {"render --opl-script, its folder missing",
         {"render", song, dir / "o.wav", "--opl-script", missingDir + "/o.txt"}, text::Printable(missingDir)},
        {"render to VGM, the output's folder missing", {"render", song, missingDir + "/o.vgm"}, text::Printable(missingDir)},
        {"render, clipped samples counted in a file so named",
         {"render", song, dir / ("o" + h.bytes + ".wav"), "--gain", "40", "--rate", "48000"},
         text::Printable("o" + h.bytes + ".wav")},
        {"render --stems into a file", {"render", song, dir / "o.wav", "--stems", song}, "song.fnk"},
        {"import, the MOD not found", {"import", dir / ("m" + h.bytes + ".mod"), dir / "o.fnk"},
         text::Printable("m" + h.bytes + ".mod")},
        {"import --instruments, the song not found",
         {"import", dir / "x.mod", dir / "o.fnk", "--instruments", dir / name}, shown},
        {"compress, the song not found", {"compress", dir / name, dir / "o.fnc"}, shown},
        {"compress, the output's folder missing", {"compress", song, missingDir + "/o.fnc"}, text::Printable(missingDir)},
        {"the command line, an unknown option", {"--bogus" + h.bytes}, text::Printable("--bogus" + h.bytes)},
        {"the command line, a bad value", {"render", song, dir / "o.wav", "--seconds", h.bytes},
         text::Printable(h.bytes)},
        {"the command line, a second song", {dir / name, dir / "b.fnk"}, shown},
    };
    for (const Case& c : cases) {
      const Printed p = RunFennick(c.args);
      EXPECT_EQ(Unsafe(p.err), "") << c.path;
      EXPECT_EQ(Unsafe(p.out), "") << c.path;
      EXPECT_NE(p.err.find(c.shownName), std::string::npos) << c.path << ": " << p.err;
    }
  }
}

// An environment variable set for one test, and put back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv gave.
    if (const char* before = std::getenv(name)) saved_ = before;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Not copied: the name must outlive the object, as the string literals used here do.
  const char* name_;
  // Without a value when the variable was not set, which the destructor answers with unsetenv; a
  // variable set to an empty string is put back as such.
  std::optional<std::string> saved_;
};

TEST_F(PrintedLinesTest, HostileEnvironmentValuesAreShownSafely) {
  for (const Hostile& h : HostileNames()) {
    SCOPED_TRACE(h.what);
    {
      // --recover names the state folder, which comes from XDG_STATE_HOME.
      const std::string state = dir / ("state" + h.bytes);
      const ScopedEnv env("XDG_STATE_HOME", state);
      const Printed p = RunFennick({"--recover"});
      EXPECT_EQ(p.code, 1);
      EXPECT_EQ(p.err, "fennick: no unsaved work is kept in " + text::Printable(state) + "/fennick\n");
    }
    {
      // A key layout that is not one, refused before the tracker starts.
      const ScopedEnv env("FENNICK_KEYS", "qw" + h.bytes);
      const Printed p = RunFennick({});
      EXPECT_EQ(p.code, 1);
      EXPECT_EQ(p.err, "fennick: FENNICK_KEYS: takes qwertz or qwerty, not \"" + text::Printable("qw" + h.bytes) + "\"\n");
    }
  }
}

TEST(PrintedDeviceLines, HostileDeviceAndPortNamesAreShownSafely) {
  for (const Hostile& h : HostileNames()) {
    SCOPED_TRACE(h.what);
    auto audio = std::make_shared<testing::FakeBackend>();
    audio->deviceName = "Sink" + h.bytes;
    testing::FakeMidi midi;
    midi.ports = {{"alsa", 0, "Keys" + h.bytes}};
    host::AudioOptions named;
    named.mode = host::AudioOptions::Mode::Named;
    // The fake backend has no device of this name, so the check must refuse it and list what is
    // there.
    named.device = "gone" + h.bytes;
    // The spacing is that of the printed list, so a change of its columns has to be made here as
    // well.
    const std::string sink = text::Printable(" 0  fake   Sink" + h.bytes);
    const std::string port = text::Printable(" 0  alsa  Keys" + h.bytes);
    struct Path {
      const char* what;
      std::string printed;
      std::string listed;  // the device's line, as it must be shown
    };
    // The lambdas run while this list is built, so the expectations inside them are checked before
    // the loop looks at the text.
    const std::vector<Path> paths = {
        {"--list-audio", PrintedBy([&](FILE* out) { commands::PrintAudioDevices(out, "", audio); }), sink},
        {"--audio NAME refused",
         PrintedBy([&](FILE* err) { EXPECT_FALSE(commands::CheckAudioOptions(err, named, audio)); }), sink},
        {"--list-midi", PrintedBy([&](FILE* out) { commands::PrintMidiPorts(out, midi); }), port},
        {"--midi NAME refused", PrintedBy([&](FILE* err) {
           EXPECT_EQ(commands::OpenMidiKeyboard(err, midi, "gone" + h.bytes, [](platform::KeyEvent) {}), nullptr);
         }),
         port},
    };
    for (const Path& p : paths) {
      EXPECT_EQ(Unsafe(p.printed), "") << p.what;
      // The line end right after the name shows that the entry stays on one line, even for the
      // name that holds a newline.
      EXPECT_NE(p.printed.find(p.listed + "\n"), std::string::npos) << p.what << ": " << p.printed;
    }
  }
}

}  // namespace
}  // namespace fennick
