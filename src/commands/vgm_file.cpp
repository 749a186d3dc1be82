// The VGM writer: header, command stream, loop and GD3 tag.
#include "commands/vgm_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace fennick::commands {

namespace {

// Header fields (offsets from the start of the file). Offsets stored in the header count from
// the field that holds them.
constexpr size_t kHeaderSize = 0x80;
constexpr size_t kEofOffset = 0x04, kVersion = 0x08, kGd3Offset = 0x14, kTotalSamples = 0x18,
                 kLoopOffset = 0x1C, kLoopSamples = 0x20, kDataOffset = 0x34, kYm3812Clock = 0x50,
                 kLoopModifier = 0x7F;
constexpr uint32_t kVersion151 = 0x151;

constexpr uint8_t kWriteYm3812 = 0x5A, kWaitN = 0x61, kWait735 = 0x62, kWait882 = 0x63, kEnd = 0x66,
                  kWaitShort = 0x70;  // 0x7n waits n + 1

constexpr int kLoudest = 0, kQuietest = 63;  // operator attenuation in 0.75 dB steps

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void Append32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// UTF-8 to the GD3 tag's UTF-16LE, with its terminator; a byte that is not UTF-8 becomes U+FFFD.
void AppendUtf16(std::vector<uint8_t>& b, const std::string& s) {
  auto unit = [&b](uint32_t u) {
    b.push_back(static_cast<uint8_t>(u & 0xFF));
    b.push_back(static_cast<uint8_t>(u >> 8));
  };
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1Fu : extra == 2 ? c & 0x0Fu : c & 0x07u;
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if (ok && extra > 0) {
      static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
      if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      unit(0xFFFD);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  unit(0);
}

std::vector<uint8_t> Gd3Tag(const VgmContent& c) {
  std::vector<uint8_t> strings;
  // Track, track (original language), game, game, system, system, author, author, date,
  // converted by, notes.
  const std::array<const std::string*, 11> fields{&c.title, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, &c.program, nullptr};
  for (const std::string* f : fields) AppendUtf16(strings, f ? *f : std::string());
  std::vector<uint8_t> tag{'G', 'd', '3', ' '};
  Append32(tag, 0x100);
  Append32(tag, static_cast<uint32_t>(strings.size()));
  tag.insert(tag.end(), strings.begin(), strings.end());
  return tag;
}

// An operator's total-level register (40h + operator offset): its channel and whether it is
// the channel's carrier; false for the offsets no operator has.
bool LevelRegister(uint8_t reg, int& channel, bool& carrier) {
  if (reg < 0x40 || reg > 0x55) return false;
  const int offset = reg - 0x40;
  const int column = offset % 8;
  if (column > 5) return false;
  channel = (offset / 8) * 3 + column % 3;
  carrier = column >= 3;
  return true;
}

// The command stream, with the register file it leaves the chip in.
class Stream {
 public:
  explicit Stream(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  void WaitTo(uint64_t sample) {
    while (sample > at_) {
      const uint64_t n = sample - at_;
      if (n == 735) {
        bytes_.push_back(kWait735);
      } else if (n == 882) {
        bytes_.push_back(kWait882);
      } else if (n <= 16) {
        bytes_.push_back(static_cast<uint8_t>(kWaitShort + n - 1));
      } else if (n <= 32) {
        bytes_.push_back(kWaitShort + 15);
        bytes_.push_back(static_cast<uint8_t>(kWaitShort + n - 17));
      } else {
        const auto step = static_cast<uint16_t>(std::min<uint64_t>(n, 0xFFFF));
        bytes_.push_back(kWaitN);
        bytes_.push_back(static_cast<uint8_t>(step & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(step >> 8));
        at_ += step;
        continue;
      }
      at_ = sample;
    }
  }

  void Write(uint8_t reg, uint8_t value) {
    bytes_.push_back(kWriteYm3812);
    bytes_.push_back(reg);
    bytes_.push_back(value);
    regs_[reg] = value;
  }

  // Writes `value` unless the register already holds it.
  void Update(uint8_t reg, uint8_t value) {
    if (regs_[reg] != value) Write(reg, value);
  }

  const std::array<uint8_t, 256>& Registers() const { return regs_; }
  size_t Offset() const { return bytes_.size(); }
  uint64_t At() const { return at_; }

 private:
  std::vector<uint8_t>& bytes_;
  uint64_t at_ = 0;
  std::array<uint8_t, 256> regs_{};  // the chip's registers start at 0
};

// The song's own register values, and the fade's attenuation laid over the audible operators'
// levels: the carrier always, the modulator too when the channel adds the two (C0h bit 0).
class Fader {
 public:
  explicit Fader(Stream& s) : s_(s) {}

  void SongWrite(uint8_t reg, uint8_t value) {
    song_[reg] = value;
    int channel = 0;
    bool carrier = false;
    if (LevelRegister(reg, channel, carrier)) {
      s_.Write(reg, Faded(reg));
    } else {
      s_.Write(reg, value);
      // A change of connection makes the modulator heard or unheard.
      if (reg >= 0xC0 && reg <= 0xC8) UpdateLevels();
    }
  }

  void SetAttenuation(int steps) {
    attenuation_ = steps;
    UpdateLevels();
  }

 private:
  uint8_t Faded(uint8_t reg) const {
    int channel = 0;
    bool carrier = false;
    const uint8_t v = song_[reg];
    LevelRegister(reg, channel, carrier);
    const bool heard = carrier || (song_[static_cast<size_t>(0xC0 + channel)] & 1);
    if (!heard || attenuation_ == kLoudest) return v;
    return static_cast<uint8_t>((v & 0xC0) | std::min(kQuietest, (v & 0x3F) + attenuation_));
  }

  void UpdateLevels() {
    for (int reg = 0x40; reg <= 0x55; ++reg) {
      int channel = 0;
      bool carrier = false;
      if (LevelRegister(static_cast<uint8_t>(reg), channel, carrier)) {
        s_.Update(static_cast<uint8_t>(reg), Faded(static_cast<uint8_t>(reg)));
      }
    }
  }

  Stream& s_;
  std::array<uint8_t, 256> song_{};
  int attenuation_ = kLoudest;
};

// The clocks at which the fade's attenuation reaches 1, 2, ... 63 steps: the amplitude falls in
// a straight line from 1 at `start` to 0 at `end`, and each step is 0.75 dB.
std::vector<platform::PcClock> FadeSteps(platform::PcClock start, platform::PcClock end) {
  std::vector<platform::PcClock> at;
  const double span = static_cast<double>(end - start);
  for (int k = 1; k <= kQuietest; ++k) {
    // The attenuation rounds to k once the amplitude is below (k - 0.5) steps.
    const double amplitude = std::pow(10.0, -(k - 0.5) * 0.75 / 20.0);
    const auto clock = end - static_cast<platform::PcClock>(std::floor(amplitude * span));
    at.push_back(std::clamp(clock, start, end));
  }
  return at;
}

}  // namespace

bool BuildVgm(const VgmContent& c, std::vector<uint8_t>& bytes, std::string& error) {
  constexpr uint64_t kMost32 = std::numeric_limits<uint32_t>::max();
  const uint64_t total = VgmSampleAt(c.endClock);
  if (total > kMost32) {
    error = "the sound is too long for a VGM file";
    return false;
  }
  bytes.assign(kHeaderSize, 0);
  Stream stream(bytes);
  Fader fader(stream);
  const std::vector<platform::PcClock> steps =
      c.fadeStart ? FadeSteps(std::min(*c.fadeStart, c.endClock), c.endClock) : std::vector<platform::PcClock>{};
  size_t nextStep = 0;
  auto fadeUpTo = [&](platform::PcClock clock) {
    while (nextStep < steps.size() && steps[nextStep] <= clock) {
      stream.WaitTo(VgmSampleAt(steps[nextStep]));
      fader.SetAttenuation(static_cast<int>(++nextStep));
    }
  };

  // The loop's length is rounded as a whole, so that each time round lasts the song's stretch
  // to within half a wait; its start is placed back from the end by that much. A loop without a
  // wait in it would hold a player for ever.
  const uint64_t loopLength =
      c.loopClock && *c.loopClock < c.endClock ? VgmSampleAt(c.endClock - *c.loopClock) : 0;
  const bool looped = loopLength > 0 && !c.fadeStart;
  std::optional<size_t> loopOffset;
  uint64_t loopAt = 0;
  std::array<uint8_t, 256> loopRegisters{};
  auto markLoop = [&] {
    stream.WaitTo(total - loopLength);
    loopOffset = stream.Offset();
    loopAt = stream.At();
    loopRegisters = stream.Registers();
  };
  for (const VgmWrite& w : c.writes) {
    if (looped && !loopOffset && w.clock >= *c.loopClock) markLoop();
    fadeUpTo(w.clock);
    stream.WaitTo(VgmSampleAt(w.clock));
    if (c.fadeStart) {
      fader.SongWrite(w.reg, w.value);
    } else {
      stream.Write(w.reg, w.value);
    }
  }
  if (looped && !loopOffset) markLoop();
  fadeUpTo(c.endClock);
  stream.WaitTo(total);
  if (loopOffset) {
    // Back to the registers the loop began with: the operators and channels first, the key-ons
    // last, so a note keyed on again takes its instrument's envelope.
    const auto& now = stream.Registers();
    for (int pass = 0; pass < 2; ++pass) {
      for (int reg = 0; reg < 256; ++reg) {
        const bool keyRegister = reg >= 0xB0 && reg <= 0xB8;
        if (keyRegister == (pass == 1) && now[static_cast<size_t>(reg)] != loopRegisters[static_cast<size_t>(reg)]) {
          stream.Write(static_cast<uint8_t>(reg), loopRegisters[static_cast<size_t>(reg)]);
        }
      }
    }
  }
  bytes.push_back(kEnd);
  const size_t gd3 = bytes.size();
  const std::vector<uint8_t> tag = Gd3Tag(c);
  bytes.insert(bytes.end(), tag.begin(), tag.end());
  if (bytes.size() > kMost32) {
    error = "the register writes are too many for a VGM file";
    return false;
  }

  bytes[0] = 'V';
  bytes[1] = 'g';
  bytes[2] = 'm';
  bytes[3] = ' ';
  Put32(bytes, kEofOffset, static_cast<uint32_t>(bytes.size() - kEofOffset));
  Put32(bytes, kVersion, kVersion151);
  Put32(bytes, kGd3Offset, static_cast<uint32_t>(gd3 - kGd3Offset));
  Put32(bytes, kTotalSamples, static_cast<uint32_t>(total));
  if (loopOffset) {
    Put32(bytes, kLoopOffset, static_cast<uint32_t>(*loopOffset - kLoopOffset));
    Put32(bytes, kLoopSamples, static_cast<uint32_t>(total - loopAt));
    bytes[kLoopModifier] = static_cast<uint8_t>(std::clamp(c.loops, 0, kVgmMostLoops) * 8);
  }
  Put32(bytes, kDataOffset, static_cast<uint32_t>(kHeaderSize - kDataOffset));
  Put32(bytes, kYm3812Clock, kVgmChipClock);
  return true;
}

}  // namespace fennick::commands
