// The render command line: options, the output files, the progress bar.
#include "commands/render_command.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "commands/song_render.h"
#include "commands/sound_file.h"
#include "opl2/timing.h"
#include "opl2/script.h"
#include "opl2/wav.h"
#include "platform/dos.h"

namespace fennick::commands {

namespace {

// The sound file and the register script, opened only once the song has loaded.
class FileSink : public RenderSink {
 public:
  FileSink(const RenderCommandLine& cl, bool rf64) : cl_(cl), rf64_(rf64) {}

  bool Begin(std::string& error) override {
    sound_ = std::make_unique<SoundFileWriter>(cl_.outPath, cl_.format, opl2::kSampleRate,
                                                     opl2::kWavSampleRate, cl_.rate);
    sound_->SetWavLimit(rf64_, cl_.wavLimitBytes);
    if (!sound_->Open(error)) return false;
    if (cl_.scriptPath) {
      std::string header = "fennick render " + cl_.render.songPath;
      if (cl_.render.frames) header += " frames=" + std::to_string(*cl_.render.frames);
      if (cl_.render.seconds) header += " seconds=" + std::to_string(*cl_.render.seconds);
      header += " mute=";
      if (cl_.render.mute.empty()) header += "-";
      for (size_t i = 0; i < cl_.render.mute.size(); ++i) {
        if (i) header += ',';
        header += std::to_string(cl_.render.mute[i] + 1);
      }
      script_.emplace(header);
    }
    return true;
  }

  bool RegisterWrite(uint64_t sample, uint8_t reg, uint8_t value, std::string&) override {
    if (script_) script_->Write(sample, reg, value);
    return true;
  }

  bool Samples(const int16_t* samples, size_t count, std::string& error) override {
    return sound_->Write(samples, count, error);
  }

  // The script is written whole, the way a save is (never half a file under its name).
  bool Finish(std::string& error) {
    if (script_) {
      const std::string& text = script_->Text();
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      if (int code = platform::Dos().WriteFileSafely(*cl_.scriptPath, {bytes, text.size()}); code != 0) {
        error = *cl_.scriptPath + ": cannot write: " + platform::DosErrorText(code);
        return false;
      }
    }
    return sound_->Finish(error);
  }

  bool TooBigForWav() const { return sound_ && sound_->TooBigForWav(); }

 private:
  const RenderCommandLine& cl_;
  bool rf64_;
  std::unique_ptr<SoundFileWriter> sound_;
  std::optional<opl2::ScriptWriter> script_;
};

class ProgressBar {
 public:
  ProgressBar() : enabled_(isatty(STDERR_FILENO) == 1) {}
  ~ProgressBar() { Clear(); }
  void Show(const RenderProgress& p) {
    if (!enabled_) return;
    const int filled = static_cast<int>(p.fraction * kWidth);
    const int seconds = static_cast<int>(static_cast<double>(p.chipSamples) / opl2::kSampleRate);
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
    std::fprintf(stderr, "\r%*s\r", kWidth + 40, "");
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  static constexpr int kWidth = 30;
  bool enabled_;
  bool shown_ = false;
  int lastFilled_ = -1, lastSeconds_ = -1;
};

}  // namespace

int RunRender(const RenderCommandLine& cl) {
  std::string error;
  RenderResult result;
  // A WAV that turns out too long for its 32-bit sizes is rendered again as RF64.
  for (bool rf64 : {false, true}) {
    FileSink sink(cl, rf64);
    ProgressBar bar;
    result = RenderSong(cl.render, sink, [&bar](const RenderProgress& p) { bar.Show(p); });
    bar.Clear();
    if (!result.ok && sink.TooBigForWav()) continue;
    if (result.ok && !sink.Finish(error)) {
      result.ok = false;
      result.error = error;
    }
    break;
  }
  if (!result.ok) {
    std::fprintf(stderr, "fennick render: %s\n", result.error.c_str());
    return 1;
  }
  for (const auto& w : result.warnings) {
    std::fprintf(stderr, "fennick render: %s: %s\n", cl.render.songPath.c_str(), w.c_str());
  }
  return 0;
}

}  // namespace fennick::commands
