// The render command line: options, the output files, the progress bar.
#include "host/headless/render_command.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "host/headless/song_render.h"
#include "host/headless/sound_file.h"
#include "opl2/timing.h"
#include "opl2/wav.h"

namespace fennick::shell {

namespace {

// Turns the words after "render" into a CommandLine, runs the song through host::RenderSong and
// reports the outcome on stderr and in the exit code. FileSink takes what the renderer hands over:
// samples go to the sound file, and register writes become lines of text if a script was asked
// for. ProgressBar draws on stderr meanwhile and is wiped before a message is printed. The sink's
// Finish runs only after a render that succeeded.
constexpr const char* kUsage =
    "usage: fennick render SONG.fnk OUT.wav|OUT.flac [--rate HZ] [--seconds S | --frames N]\n"
    "                      [--mute 1,5] [--opl-script FILE]\n";

struct CommandLine {
  host::RenderOptions render;
  std::string outPath;
  host::SoundFormat format = host::SoundFormat::Wav;
  uint32_t rate = opl2::kWavSampleRate;
  std::optional<std::string> scriptPath;
};

// Takes decimal digits only, so a sign, a space or a point is refused. Nineteen digits always fit
// in 64 bits, which keeps strtoull from overflowing. `out` is also set when the value is above
// `max`, so it counts only if the result is true.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  out = std::strtoull(text.c_str(), nullptr, 10);
  return out <= max;
}

// Voices are stored counted from 0: "1,5" adds 0 and 4. An empty item, as in "1,,5", is refused by
// ParseUnsigned. The list is added to, not replaced, so a second --mute extends the first.
bool ParseMute(const std::string& text, std::vector<int>& channels) {
  size_t start = 0;
  // With `<=`, a trailing comma gives one more, empty item and so is refused: for "1," the second
  // round starts at 2, the size of the text.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint64_t voice = 0;
    if (!ParseUnsigned(item, 9, voice) || voice < 1) return false;
    channels.push_back(static_cast<int>(voice) - 1);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !channels.empty();
}

// Fills `cl`; on a fault returns false with the reason.
bool Parse(const std::vector<std::string>& args, CommandLine& cl, std::string& error) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word whatever it looks like and moves `i` past it, so the loop does not read
    // it again as an option or a file name.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--rate") {
      uint64_t rate = 0;
      if (!value(v)) return false;
      if (!ParseUnsigned(v, 768000, rate) || rate < 1000) {
        error = "--rate takes a rate in Hz from 1000 to 768000, not \"" + v + "\"";
        return false;
      }
      cl.rate = static_cast<uint32_t>(rate);
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      char* end = nullptr;
      const double s = std::strtod(v.c_str(), &end);
      // `*end` refuses text after the number, such as "10s". The isfinite test is needed because
      // strtod also reads "nan", which neither comparison would catch.
      if (v.empty() || *end != '\0' || !std::isfinite(s) || s <= 0 || s > 1e6) {
        error = "--seconds takes a number of seconds above 0, not \"" + v + "\"";
        return false;
      }
      cl.render.seconds = s;
    } else if (a == "--frames") {
      uint64_t n = 0;
      if (!value(v)) return false;
      if (!ParseUnsigned(v, 1000000000ULL, n) || n == 0) {
        error = "--frames takes a number of frames from 1, not \"" + v + "\"";
        return false;
      }
      cl.render.frames = n;
    } else if (a == "--mute") {
      if (!value(v)) return false;
      if (!ParseMute(v, cl.render.mute)) {
        error = "--mute takes voices 1 to 9 separated by commas, not \"" + v + "\"";
        return false;
      }
    } else if (a == "--opl-script") {
      if (!value(v)) return false;
      cl.scriptPath = v;
    } else if (a.size() > 1 && a[0] == '-') {
      // A word of just "-" does not get here; it counts as a file name.
      error = "unknown option " + a;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  // Checked after the loop, so the order of the options does not matter.
  if (cl.render.seconds && cl.render.frames) {
    error = "--seconds and --frames cannot be given together";
    return false;
  }
  if (positional.size() != 2) {
    error = positional.size() < 2 ? "a song file and an output file are needed" : "too many file names";
    return false;
  }
  cl.render.songPath = positional[0];
  cl.outPath = positional[1];
  if (!host::SoundFormatFor(cl.outPath, cl.format)) {
    error = cl.outPath + ": the output name must end in .wav or .flac";
    return false;
  }
  return true;
}

// High digit first: 189 gives "bd".
std::string Hex2(uint8_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[v >> 4], kDigits[v & 15]};
}

// The sound file and the register script, opened only once the song has loaded.
class FileSink : public host::RenderSink {
 public:
  explicit FileSink(const CommandLine& cl) : cl_(cl) {}

  bool Begin(std::string& error) override {
    sound_ = std::make_unique<host::SoundFileWriter>(cl_.outPath, cl_.format, opl2::kSampleRate,
                                                     opl2::kWavSampleRate, cl_.rate);
    if (!sound_->Open(error)) return false;
    if (cl_.scriptPath) {
      script_ = std::make_unique<host::TextFileWriter>(*cl_.scriptPath);
      if (!script_->Open(error)) return false;
      // The script opens with a line such as "# fennick render a.fnk frames=100 mute=1,5". Voices
      // are counted from 1 again here, and "-" stands for none muted.
      std::string header = "# fennick render " + cl_.render.songPath;
      if (cl_.render.frames) header += " frames=" + std::to_string(*cl_.render.frames);
      if (cl_.render.seconds) header += " seconds=" + std::to_string(*cl_.render.seconds);
      header += " mute=";
      if (cl_.render.mute.empty()) header += "-";
      for (size_t i = 0; i < cl_.render.mute.size(); ++i) {
        header += (i ? "," : "") + std::to_string(cl_.render.mute[i] + 1);
      }
      text_ = header + "\n";
    }
    return true;
  }

  // Time in the script is relative: an "s" line gives the samples passed since the last such line,
  // and writes at the same sample share it. Writes at 0, 0 and 100 give two "w" lines, "s 100" and
  // a third "w" line.
  bool RegisterWrite(uint64_t sample, uint8_t reg, uint8_t value, std::string& error) override {
    if (!script_) return true;
    if (sample > lastSample_) {
      text_ += "s " + std::to_string(sample - lastSample_) + "\n";
      lastSample_ = sample;
    }
    text_ += "w " + Hex2(reg) + " " + Hex2(value) + "\n";
    // Text is gathered up to 64 KiB before it goes to the file; Finish writes what is left.
    if (text_.size() >= 1 << 16) return FlushText(error);
    return true;
  }

  bool Samples(const int16_t* samples, size_t count, std::string& error) override {
    return sound_->Write(samples, count, error);
  }

  // Needs a Begin that succeeded, since sound_ is null before it. The text still held must go out
  // before the script is finished.
  bool Finish(std::string& error) {
    if (script_ && (!FlushText(error) || !script_->Finish(error))) return false;
    return sound_->Finish(error);
  }

 private:
  // Callers check script_ first. The text is dropped only once it has been written.
  bool FlushText(std::string& error) {
    if (!script_->Write(text_, error)) return false;
    text_.clear();
    return true;
  }

  // A reference, so the CommandLine must outlive the sink.
  const CommandLine& cl_;
  std::unique_ptr<host::SoundFileWriter> sound_;
  std::unique_ptr<host::TextFileWriter> script_;
  std::string text_;
  uint64_t lastSample_ = 0;
};

class ProgressBar {
 public:
  // Without a terminal on stderr nothing is drawn, which keeps the bar out of logs and pipes.
  ProgressBar() : enabled_(isatty(STDERR_FILENO) == 1) {}
  ~ProgressBar() { Clear(); }
  void Show(const host::RenderProgress& p) {
    if (!enabled_) return;
    // The fraction has to lie between 0 and 1: 0.5 fills 15 of the 30 cells.
    const int filled = static_cast<int>(p.fraction * kWidth);
    // This is time within the song, counted in chip samples, not time spent rendering.
    const int seconds = static_cast<int>(static_cast<double>(p.chipSamples) / opl2::kSampleRate);
    // Redraws only when a cell or a second changes; a new position alone waits for the next of
    // these.
    if (filled == lastFilled_ && seconds == lastSeconds_) return;
    lastFilled_ = filled;
    lastSeconds_ = seconds;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %d:%02d  position %d of %d ", bar.c_str(), seconds / 60, seconds % 60,
                 p.positionsPlayed, p.songLength);
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    // Overwrites the line with 70 blanks, 30 for the cells and 40 for the text around them, then
    // returns to its start.
    std::fprintf(stderr, "\r%*s\r", kWidth + 40, "");
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  static constexpr int kWidth = 30;
  bool enabled_;
  bool shown_ = false;
  // No real value is -1, so the first Show draws.
  int lastFilled_ = -1, lastSeconds_ = -1;
};

}  // namespace

int RunRenderCommand(const std::vector<std::string>& args) {
  CommandLine cl;
  std::string error;
  if (!Parse(args, cl, error)) {
    std::fprintf(stderr, "fennick render: %s\n%s", error.c_str(), kUsage);
    return 1;
  }
  FileSink sink(cl);
  ProgressBar bar;
  host::RenderResult result = host::RenderSong(cl.render, sink, [&bar](const host::RenderProgress& p) { bar.Show(p); });
  bar.Clear();
  // A failure to finish the files is put into the result, so it is reported and returned like a
  // failed render.
  if (result.ok && !sink.Finish(error)) {
    result.ok = false;
    result.error = error;
  }
  if (!result.ok) {
    std::fprintf(stderr, "fennick render: %s\n", result.error.c_str());
    return 1;
  }
  // Warnings leave the exit code at 0.
  for (const auto& w : result.warnings) {
    std::fprintf(stderr, "fennick render: %s: %s\n", cl.render.songPath.c_str(), w.c_str());
  }
  return 0;
}

}  // namespace fennick::shell
