// Writing the chip's samples to a sound file: WAV or FLAC (chosen by the name's extension),
// 16-bit mono, at the chip's own rate or resampled to another. Every file is written as a save
// is (platform/file_replacement.h): through its links, under a temporary name beside the target
// renamed onto it only when complete (a device or a pipe, such as /dev/null, is written in
// place).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fennick::commands {

// The output name that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

// What an output name asks for: a sound file, or a VGM file of the register writes.
enum class SoundFormat { Wav, Flac, Vgm };

// The most sound data a plain WAV file can describe (its sizes are 32-bit), less its header.
inline constexpr uint64_t kWavLimitBytes = 0xFFFFFFFFull - 1024;

// An errno value in the words a user reads: "disk full", "not allowed", "is a directory".
std::string FileErrorText(int err);

// The format an output name asks for; false for a name with another extension.
bool SoundFormatFor(const std::string& path, SoundFormat& format);

// Writes `bytes` as the whole file `path`, the way a sound file is written (under its name only
// once complete); false with "PATH: cannot ...: reason".
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

class SoundFileWriter {
 public:
  // `inputRate` is the rate of the samples given to Write; `outputRate` the file's rate (the
  // samples are resampled when they differ). `labelRate` is the rate written into the header
  // when no resampling is done.
  SoundFileWriter(std::string path, SoundFormat format, double inputRate, uint32_t labelRate, uint32_t outputRate);
  ~SoundFileWriter();  // removes an unfinished temporary file
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // A WAV output is written as plain WAV until its data would pass `wavLimitBytes`; the write
  // then fails and TooBigForWav says so, and the caller starts again with `rf64` on (the sizes of
  // an RF64 file are 64-bit). Call before Open.
  void SetWavLimit(bool rf64, uint64_t wavLimitBytes);
  bool TooBigForWav() const;

  // The song's title and Fennick as the software, in the file's tags (WAV LIST INFO, FLAC
  // Vorbis comments). Call before Open.
  void SetTitle(std::string title);

  // A path of kStandardOutput makes the file in memory (a WAV's sizes and a FLAC's stream
  // information are written last, which a pipe cannot take) and Finish writes it to stdout.
  bool Open(std::string& error);
  // Samples the resampler had to clip (its output can overshoot a full-scale input).
  uint64_t Clipped() const;
  bool Write(const int16_t* samples, size_t count, std::string& error);
  // Flushes the resampler, closes the file and puts it under its name.
  bool Finish(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fennick::commands
