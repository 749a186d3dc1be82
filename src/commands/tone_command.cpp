// The tone command: the register writes of a plain sine note on channel 0, stamped like the
// program's own (one write every 43 PC clocks), through AudioOutput in real time.
#include "commands/tone_command.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "commands/device_lines.h"
#include "host/audio/audio_output.h"
#include "opl2/timing.h"
#include "text/printable.h"

namespace fennick::commands {
using host::AudioOptions;
using host::AudioOutput;
namespace {

constexpr platform::PcClock kWriteSpacing = 43;  // one program-level register write

struct Note {
  int fnum;
  int block;
};

// The block and frequency number nearest to `hz` (frequency = fnum * rate / 2^(20 - block)).
Note NoteFor(double hz) {
  for (int block = 0; block < 8; ++block) {
    const double fnum = hz * std::ldexp(1.0, 20 - block) / opl2::kSampleRate;
    if (fnum < 1023.5) return {static_cast<int>(std::lround(fnum)), block};
  }
  return {1023, 7};
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void PrintNotices(AudioOutput& output) {
  while (auto notice = output.TakeNotice()) text::PrintLine(stdout, "notice: " + *notice);
}

}  // namespace

int RunTone(const ToneOptions& tone) {
  const AudioOptions& options = tone.audio;
  const double seconds = tone.seconds;
  const double hz = tone.hz;
  const bool status = tone.status;
  if (!CheckAudioOptions(stderr, options)) return 1;

  AudioOutput output(options);
  output.Start();
  text::PrintLine(stdout, output.Describe());
  const Note note = NoteFor(hz);
  const uint8_t keyOn = static_cast<uint8_t>(0x20 | (note.block << 2) | (note.fnum >> 8));
  const struct {
    uint8_t reg, value;
  } writes[] = {
      {0x20, 0x01}, {0x40, 0x3F}, {0x60, 0xF0}, {0x80, 0x0F},  // modulator: silent
      {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x0F},  // carrier: sustained, full level
      {0xC0, 0x01},                                            // additive, no feedback
      {0xA0, static_cast<uint8_t>(note.fnum & 0xFF)}, {0xB0, keyOn},
  };
  // The note comes half a second in, as a key comes to a program whose sound is running: the
  // first buffers of a stream go at once, to fill the server's queue.
  platform::PcClock t = output.WaitUntil(platform::kPcClockHz / 2, std::chrono::seconds(2));
  const int64_t keyOnNs = MonotonicNs();
  for (const auto& w : writes) {
    output.OplWrite(t, w.reg, w.value);
    t += kWriteSpacing;
  }
  std::printf("key-on at %lld ns\n", static_cast<long long>(keyOnNs));
  const platform::PcClock keyOnAt = t - kWriteSpacing;
  const auto length = static_cast<platform::PcClock>(seconds * platform::kPcClockHz);
  platform::PcClock nextStatus = keyOnAt;
  for (;;) {
    const platform::PcClock now = output.WaitUntil(std::min(keyOnAt + length, nextStatus), std::chrono::seconds(1));
    PrintNotices(output);
    if (status && now >= nextStatus) {
      char time[32], counts[96];
      std::snprintf(time, sizeof time, "t=%.2f s", static_cast<double>(now) / platform::kPcClockHz);
      std::snprintf(counts, sizeof counts, " losses=%llu opens=%llu underruns=%llu",
                    static_cast<unsigned long long>(output.DeviceLosses()),
                    static_cast<unsigned long long>(output.DeviceOpens()),
                    static_cast<unsigned long long>(output.Underruns()));
      text::PrintLine(stdout, std::string(time) + " device=" +
                                  (output.HasDevice() ? output.DeviceDescription() : "(none)") + counts);
      nextStatus += platform::kPcClockHz;
    }
    if (now >= keyOnAt + length) break;
  }
  t = std::max(output.Now(), keyOnAt + length);
  output.OplWrite(t, 0xB0, static_cast<uint8_t>(keyOn & ~0x20));
  output.WaitUntil(t + platform::kPcClockHz / 5, std::chrono::seconds(2));
  PrintNotices(output);
  char head[96], tail[128];
  std::snprintf(head, sizeof head, "tone: %.2f Hz (block %d, fnum %d) for %.2f s; device: ",
                note.fnum * opl2::kSampleRate / std::ldexp(1.0, 20 - note.block), note.block, note.fnum, seconds);
  std::snprintf(tail, sizeof tail, "; lead %.1f ms; underruns %llu; device losses %llu; opens %llu",
                static_cast<double>(output.Lead()) * 1000.0 / platform::kPcClockHz,
                static_cast<unsigned long long>(output.Underruns()),
                static_cast<unsigned long long>(output.DeviceLosses()),
                static_cast<unsigned long long>(output.DeviceOpens()));
  text::PrintLine(stdout, std::string(head) + (output.DeviceOpens() ? output.DeviceDescription() : "none") + tail);
  output.Stop();
  return 0;
}

}  // namespace fennick::commands
