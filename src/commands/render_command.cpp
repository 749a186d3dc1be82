// The render command line: options, the output files, the progress bar.
#include "commands/render_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "commands/interrupt_signals.h"
#include "commands/output_level.h"
#include "commands/song_loop.h"
#include "commands/song_render.h"
#include "commands/sound_file.h"
#include "commands/vgm_file.h"
#include "opl2/script.h"
#include "opl2/timing.h"
#include "opl2/wav.h"
#include "platform/file_replacement.h"
#include "shell/program.h"
#include "text/printable.h"

namespace fennick::commands {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInterrupted = "interrupted";

// False, with the render's error, once an interrupting signal has come: the render stops there.
bool Going(const InterruptSignals& interrupt, std::string& error) {
  if (!interrupt.Seen()) return true;
  error = kInterrupted;
  return false;
}

// Builds the script's heading from the options that were given. For a.fnk with 2 passes and mute
// {0, 2} it is "fennick render a.fnk loops=2 mute=1,3": channels count from 0 inside and from 1 in
// the text, and "-" stands for none muted.
std::string ScriptHeader(const RenderCommandLine& cl) {
  std::string header = "fennick render " + cl.render.songPath;
  if (cl.render.frames) header += " frames=" + std::to_string(*cl.render.frames);
  if (cl.render.seconds) header += " seconds=" + std::to_string(*cl.render.seconds);
  if (cl.render.passes) header += " loops=" + std::to_string(*cl.render.passes);
  header += " mute=";
  if (cl.render.mute.empty()) header += "-";
  for (size_t i = 0; i < cl.render.mute.size(); ++i) {
    if (i) header += ',';
    header += std::to_string(cl.render.mute[i] + 1);
  }
  return header;
}

// The register script, kept while the render runs and written whole at the end, the way a save
// is (never half a file under its name).
class ScriptFile {
 public:
  // Without `wanted` the path is dropped even if the command line has one; Write and Finish then
  // do nothing and succeed.
  ScriptFile(const RenderCommandLine& cl, bool wanted) : path_(wanted ? cl.scriptPath : std::nullopt) {
    if (path_) script_.emplace(ScriptHeader(cl));
  }
  void Write(platform::PcClock clock, uint8_t reg, uint8_t value) {
    if (script_) script_->Write(ChipSampleOf(clock), reg, value);
  }
  bool Finish(std::string& error) {
    if (!script_) return true;
    const std::string& text = script_->Text();
    return WriteWholeFile(*path_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
  }

 private:
  std::optional<std::string> path_;
  std::optional<opl2::ScriptWriter> script_;
};

// The sound file (and the script), opened only once the song has loaded.
class SoundSink : public RenderSink {
 public:
  SoundSink(const RenderCommandLine& cl, std::string path, bool withScript, bool rf64,
            const InterruptSignals& interrupt)
      : cl_(cl), path_(std::move(path)), script_(cl, withScript), rf64_(rf64), interrupt_(interrupt) {}

  bool Begin(std::string& error) override {
    sound_ = std::make_unique<SoundFileWriter>(path_, cl_.format, opl2::kSampleRate, opl2::kWavSampleRate, cl_.rate);
    sound_->SetWavLimit(rf64_, cl_.wavLimitBytes);
    sound_->SetTitle(RenderTitle(cl_));
    if (!sound_->Open(error)) return false;
    const auto fadeSamples =
        static_cast<uint64_t>(std::llround(cl_.fadeSeconds.value_or(0) * opl2::kSampleRate));
    level_ = std::make_unique<OutputLevel>(cl_.gainDb, fadeSamples,
                                           [this](const int16_t* s, size_t n, std::string& e) {
                                             return sound_->Write(s, n, e);
                                           });
    return true;
  }

  bool RegisterWrite(platform::PcClock clock, uint8_t reg, uint8_t value, std::string& error) override {
    script_.Write(clock, reg, value);
    return Going(interrupt_, error);
  }

  bool Samples(const int16_t* samples, size_t count, std::string& error) override {
    return Going(interrupt_, error) && level_->Write(samples, count, error);
  }

  // level_ goes first, since it still holds the faded end of the sound and sends it into sound_,
  // which must be open until then. The first failure stops the chain, so the sound file is not
  // finished when the script cannot be written.
  bool Finish(std::string& error) {
    return level_->Finish(error) && script_.Finish(error) && sound_->Finish(error);
  }

  // sound_ and level_ are null until Begin has run, and this may be asked after a render that
  // failed before that.
  bool TooBigForWav() const { return sound_ && sound_->TooBigForWav(); }
  // Samples can be clipped in two places, by the gain and in the file writer; the sum covers both.
  uint64_t Clipped() const { return (level_ ? level_->Clipped() : 0) + (sound_ ? sound_->Clipped() : 0); }

 private:
  const RenderCommandLine& cl_;
  std::string path_;
  ScriptFile script_;
  bool rf64_;
  const InterruptSignals& interrupt_;
  std::unique_ptr<SoundFileWriter> sound_;
  std::unique_ptr<OutputLevel> level_;
};

// The register writes for a VGM file (and the script).
class VgmSink : public RenderSink {
 public:
  VgmSink(const RenderCommandLine& cl, bool withScript, const InterruptSignals& interrupt)
      : script_(cl, withScript), interrupt_(interrupt) {}
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(platform::PcClock clock, uint8_t reg, uint8_t value, std::string& error) override {
    writes.push_back({clock, reg, value});
    script_.Write(clock, reg, value);
    return Going(interrupt_, error);
  }
  bool Samples(const int16_t*, size_t, std::string&) override { return true; }
  bool FinishScript(std::string& error) { return script_.Finish(error); }

  std::vector<VgmWrite> writes;

 private:
  ScriptFile script_;
  const InterruptSignals& interrupt_;
};

// Writes nothing: a render that only measures the song.
class NullSink : public RenderSink {
 public:
  explicit NullSink(const InterruptSignals& interrupt) : interrupt_(interrupt) {}
  bool Begin(std::string&) override { return true; }
  bool RegisterWrite(platform::PcClock, uint8_t, uint8_t, std::string& error) override {
    return Going(interrupt_, error);
  }
  bool Samples(const int16_t*, size_t, std::string&) override { return true; }

 private:
  const InterruptSignals& interrupt_;
};

// How long the render will be, from a run of the song without the chip's sound (fast).
RenderResult Measure(const RenderOptions& render, const InterruptSignals& interrupt) {
  RenderOptions options = render;
  options.chipSound = false;
  NullSink sink(interrupt);
  return RenderSong(options, sink);
}

std::string MinutesAndSeconds(double seconds) {
  const auto whole = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

// The progress line on a terminal's stderr: the song time rendered and the whole, and the pass
// when there are several. Shown once the render has taken a second, so that a short one leaves
// the terminal as it was; cleared at the end.
class ProgressLine {
 public:
  ProgressLine(std::string name, double totalSeconds, int passes)
      : enabled_(isatty(STDERR_FILENO) == 1 && totalSeconds > 0), name_(std::move(name)),
        total_(MinutesAndSeconds(totalSeconds)), passes_(passes), start_(std::chrono::steady_clock::now()) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const RenderProgress& p) {
    if (!enabled_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    const int seconds = static_cast<int>(static_cast<double>(p.chipSamples) / opl2::kSampleRate);
    if (shown_ && seconds == lastSeconds_ && p.pass == lastPass_) return;
    lastSeconds_ = seconds;
    lastPass_ = p.pass;
    std::string line = "fennick render: " + name_ + "  " + MinutesAndSeconds(seconds) + " of " + total_;
    if (passes_ > 1) line += "  pass " + std::to_string(std::min(p.pass, passes_)) + " of " + std::to_string(passes_);
    line = text::Printable(line, 200);
    const size_t width = std::max(line.size(), shownWidth_);
    std::fprintf(stderr, "\r%-*s", static_cast<int>(width), line.c_str());
    std::fflush(stderr);
    shownWidth_ = width;
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  bool enabled_;
  std::string name_, total_;
  int passes_;
  std::chrono::steady_clock::time_point start_;
  bool shown_ = false;
  size_t shownWidth_ = 0;
  int lastSeconds_ = -1, lastPass_ = -1;
};

// What the progress line needs to know of the whole render: measured first, on a terminal.
struct RenderPlan {
  double totalSeconds = 0;  // 0: not measured, no progress line
  int passes = 1;
};

RenderPlan PlanFor(const RenderOptions& options, const std::optional<RenderResult>& measured) {
  RenderPlan plan;
  plan.passes = options.passes.value_or(1);
  if (measured) plan.totalSeconds = static_cast<double>(measured->chipSamples) / opl2::kSampleRate;
  return plan;
}

struct SoundRender {
  RenderResult result;
  // The file, complete but not yet under its name (Finish puts it there).
  std::unique_ptr<SoundSink> sink;
};

// One sound file of the song as `options` play it.
SoundRender RenderSoundFile(const RenderCommandLine& cl, const RenderOptions& options, const std::string& path,
                            bool withScript, const RenderPlan& plan, const InterruptSignals& interrupt) {
  SoundRender r;
  // A WAV that turns out too long for its 32-bit sizes is rendered again as RF64 (not for
  // standard output, which is refused before it comes to that).
  for (bool rf64 : {false, true}) {
    r.sink = std::make_unique<SoundSink>(cl, path, withScript, rf64, interrupt);
    ProgressLine line(fs::path(path).filename().string(), plan.totalSeconds, plan.passes);
    r.result = RenderSong(options, *r.sink, [&line](const RenderProgress& p) { line.Show(p); });
    line.Clear();
    if (!r.result.ok && r.sink->TooBigForWav() && path != kStandardOutput && !interrupt.Seen()) continue;
    break;
  }
  return r;
}

void ReportClipping(const RenderCommandLine& cl, const std::string& path, uint64_t clipped) {
  if (clipped == 0) return;
  char figures[96];
  std::snprintf(figures, sizeof figures, ": %llu samples clipped at a gain of %g dB",
                static_cast<unsigned long long>(clipped), cl.gainDb);
  text::PrintLine(stderr, "fennick render: " + path + figures);
}

// Guards the clean-up after a failure: an output path such as /dev/null is not a regular file and
// must not be removed.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Fail(const std::string& error) {
  text::PrintLine(stderr, "fennick render: " + error);
  return 1;
}

// A render a signal stopped: its unfinished files are gone (the sinks remove them), the
// caller is told as a shell would tell it. What went to standard output has gone.
int Interrupted(const RenderCommandLine& cl, int signal) {
  const bool files = cl.outPath != kStandardOutput || cl.stemsDir || cl.scriptPath;
  text::PrintLine(stderr, std::string("fennick render: stopped by ") + InterruptSignals::Name(signal) +
                              (files ? "; the files it had begun are removed" : ""));
  return 128 + signal;
}

void Warn(const RenderCommandLine& cl, const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) text::PrintLine(stderr, "fennick render: " + cl.render.songPath + ": " + w);
}

// The folders a `create_directories(dir)` would make, deepest first: those a failed render
// takes away again.
std::vector<fs::path> MissingFolders(const fs::path& dir) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = fs::absolute(dir, ec).lexically_normal(); !p.empty() && p != p.root_path();
       p = p.parent_path()) {
    if (fs::exists(fs::symlink_status(p, ec))) break;
    missing.push_back(p);
  }
  return missing;
}

// Without a pass count, how far the render plays on to find where the song settles into a loop.
constexpr int kPassesSearched = 10;

// The register writes of the song as `options` play it, with the progress line on a terminal.
RenderResult RenderWrites(const RenderCommandLine& cl, const RenderOptions& options, VgmSink& sink,
                          const InterruptSignals& interrupt) {
  std::optional<RenderResult> measured;
  if (isatty(STDERR_FILENO) == 1) measured = Measure(options, interrupt);
  const RenderPlan plan = PlanFor(options, measured);
  ProgressLine line(fs::path(cl.outPath).filename().string(), plan.totalSeconds, plan.passes);
  RenderResult result = RenderSong(options, sink, [&line](const RenderProgress& p) { line.Show(p); });
  line.Clear();
  return result;
}

std::string NoLoopReason(std::optional<int> passes) {
  const std::string within = passes ? (*passes == 1 ? std::string("the one pass played")
                                                    : "the " + std::to_string(*passes) + " passes played")
                                    : std::to_string(kPassesSearched) + " passes";
  return "no loop is marked: within " + within +
         " the song never comes back to a row in the state it was in there, so the file holds " +
         (passes && *passes > 1 ? "them" : "one pass") + " in full";
}

int RunVgmRender(const RenderCommandLine& cl, const InterruptSignals& interrupt) {
  RenderOptions options = cl.render;
  options.chipSound = false;
  // The render as asked, which the script holds. A loop is only marked where the replay comes
  // back to a state it was in; a fade can only be written into a sound that ends, and a tail
  // rings out after the last pass, so with either every pass is written out.
  const bool whole = cl.fadeSeconds || cl.render.tailSeconds > 0;
  VgmSink sink(cl, true, interrupt);
  const RenderResult result = RenderWrites(cl, options, sink, interrupt);
  if (interrupt.Seen()) return Interrupted(cl, interrupt.Seen());
  if (!result.ok) return Fail(result.error);
  const bool loopWanted = !whole && !result.endedByLimit;
  std::optional<SongLoop> loop = loopWanted ? FindSongLoop(result, cl.render.passes) : std::nullopt;
  std::vector<VgmWrite> writes = std::move(sink.writes);
  if (loopWanted && !loop && !cl.render.passes) {
    // The first pass holds no loop: the song may settle into one from the start of a later pass.
    options.passes = kPassesSearched;
    VgmSink longer(cl, false, interrupt);
    const RenderResult more = RenderWrites(cl, options, longer, interrupt);
    if (interrupt.Seen()) return Interrupted(cl, interrupt.Seen());
    if (!more.ok) return Fail(more.error);
    loop = FindSongLoop(more, std::nullopt);
    if (loop) writes = std::move(longer.writes);
  }

  VgmContent content;
  content.endClock = result.endClock;
  if (loop) {
    // The file ends where the song goes on into its next pass; what it plays after the loop's
    // last time round (the final silencing) has no place in it.
    writes.erase(std::lower_bound(writes.begin(), writes.end(), loop->end,
                                  [](const VgmWrite& w, platform::PcClock c) { return w.clock < c; }),
                 writes.end());
    content.endClock = loop->end;
    content.loopClock = loop->start;
    content.loops = loop->loops;
  }
  content.writes = std::move(writes);
  if (cl.fadeSeconds) {
    const auto fade = static_cast<platform::PcClock>(std::llround(*cl.fadeSeconds * platform::kPcClockHz));
    content.fadeStart = result.endClock - std::min(result.endClock, fade);
  }
  content.title = RenderTitle(cl);
  content.program = shell::kProgramName;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!BuildVgm(content, bytes, error)) return Fail(cl.outPath + ": " + error);
  if (!sink.FinishScript(error) || !WriteWholeFile(cl.outPath, bytes, error)) return Fail(error);
  Warn(cl, result.warnings);
  if (loopWanted && !loop) {
    text::PrintLine(stderr, "fennick render: " + cl.render.songPath + ": " + NoLoopReason(cl.render.passes));
  }
  return 0;
}

}  // namespace

std::string RenderTitle(const RenderCommandLine& cl) {
  return cl.title ? *cl.title : fs::path(cl.render.songPath).stem().string();
}

int RunRender(const RenderCommandLine& cl) {
  const InterruptSignals interrupt;
  if (cl.format == SoundFormat::Vgm) return RunVgmRender(cl, interrupt);
  if (cl.stemsDir) {
    struct stat st {};
    if (stat(cl.stemsDir->c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Fail(*cl.stemsDir + ": is not a directory");
    } else if (errno != ENOENT) {
      return Fail(*cl.stemsDir + ": " + FileErrorText(errno));  // made below when missing
    }
  }
  const bool toStdout = cl.outPath == kStandardOutput;
  if (toStdout && isatty(STDOUT_FILENO) == 1) {
    return Fail("standard output is a terminal, not the place for sound: redirect it to a file or pipe it to a "
                "player (fennick render SONG.fnk - | aplay)");
  }
  // Measured first when a progress line is wanted, or when a WAV to a pipe must be known to fit
  // its 32-bit sizes before a byte is written.
  std::optional<RenderResult> measured;
  if (isatty(STDERR_FILENO) == 1 || (toStdout && cl.format == SoundFormat::Wav)) {
    measured = Measure(cl.render, interrupt);
    if (interrupt.Seen()) return Interrupted(cl, interrupt.Seen());
    if (!measured->ok) return Fail(measured->error);
  }
  if (toStdout && cl.format == SoundFormat::Wav && measured) {
    const double outputSamples = static_cast<double>(measured->chipSamples) * cl.rate / opl2::kSampleRate;
    if (2 * outputSamples + 64 > static_cast<double>(cl.wavLimitBytes)) {
      return Fail("standard output: the sound (" + MinutesAndSeconds(outputSamples / cl.rate) +
                  ") is too long for a WAV file's 32-bit sizes, and a pipe cannot take the RF64 form a file "
                  "would get: write it to a file, or use --format flac");
    }
  }
  const RenderPlan plan = PlanFor(cl.render, measured);
  // Every file is rendered completely before any is put under its name, so that a failure or a
  // signal leaves the files there were as they were, and takes away the folders it made.
  std::vector<std::pair<std::string, SoundRender>> files;
  const std::vector<fs::path> madeFolders = cl.stemsDir ? MissingFolders(*cl.stemsDir) : std::vector<fs::path>{};
  auto failed = [&](std::string error) {
    files.clear();  // the unfinished files go with their writers
    for (const auto& folder : madeFolders) {
      std::error_code ec;
      fs::remove(folder, ec);  // an empty folder only
    }
    return interrupt.Seen() ? Interrupted(cl, interrupt.Seen()) : Fail(error);
  };

  files.emplace_back(cl.outPath, RenderSoundFile(cl, cl.render, cl.outPath, true, plan, interrupt));
  const RenderResult mixResult = files.back().second.result;
  if (!mixResult.ok) return failed(mixResult.error);

  if (cl.stemsDir) {
    std::error_code ec;
    fs::create_directories(*cl.stemsDir, ec);
    if (ec) return failed(*cl.stemsDir + ": cannot create: " + FileErrorText(ec.value()));
    const fs::path out(cl.outPath);
    for (int k = 0; k < 9; ++k) {
      if (!(mixResult.channelsUsed & (1u << k))) continue;
      RenderOptions options = cl.render;
      options.soundingChannels = static_cast<uint16_t>(1u << k);
      const std::string path = (fs::path(*cl.stemsDir) / (out.stem().string() + "-" + std::to_string(k + 1) +
                                                           out.extension().string()))
                                   .string();
      files.emplace_back(path, RenderSoundFile(cl, options, path, false, plan, interrupt));
      if (!files.back().second.result.ok) return failed(files.back().second.result.error);
    }
    if (mixResult.channelsUsed == 0) {
      text::PrintLine(stderr, "fennick render: " + cl.render.songPath + ": no channel plays a note, so there are no stems");
    }
  }
  if (interrupt.Seen()) return failed(kInterrupted);
  // All complete: each under its name. One that cannot be put there takes the others away.
  std::vector<std::string> placed;
  for (auto& [path, file] : files) {
    std::string error;
    if (!file.sink->Finish(error)) {
      for (const auto& p : placed) {
        if (p == kStandardOutput) continue;
        // The file a link led to, not the link.
        std::string target;
        if (platform::ResolveWriteTarget(p, target) == 0 && IsRegularFile(target)) std::remove(target.c_str());
      }
      return failed(error);
    }
    placed.push_back(path);
  }
  Warn(cl, mixResult.warnings);
  for (const auto& [path, file] : files) ReportClipping(cl, path, file.sink->Clipped());
  return 0;
}

}  // namespace fennick::commands
