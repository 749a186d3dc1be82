// Minimal 16-bit mono PCM WAV reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace opl2 {

// WAV files carry the chip's rate rounded to 49716 Hz.
constexpr uint32_t kWavSampleRate = 49716;

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = kWavSampleRate);
// Reads a 16-bit PCM mono file; returns false (with a reason) for anything else.
bool ReadWav(const std::string& path, std::vector<int16_t>& samples, std::string& error);

}  // namespace opl2
