/*
 * Converts between sample vectors and 16-bit mono PCM WAV files, holding the whole file in memory
 * both ways. Writing goes through small helpers that store little-endian bytes and return the
 * advanced pointer, so their calls must follow the order of the header's fields. Reading walks the
 * chunks after the 12-byte RIFF header and takes the first data chunk that comes after an accepted
 * format chunk.
 */
#include "opl2/wav.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace opl2 {
namespace {

uint8_t* Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  return p + 2;
}
uint8_t* Put32(uint8_t* p, uint32_t v) { return Put16(Put16(p, v & 0xFFFF), v >> 16); }
uint8_t* PutTag(uint8_t* p, const char (&tag)[5]) {
  std::memcpy(p, tag, 4);
  return p + 4;
}
uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// Closes the file on the early returns; unique_ptr does not call it for a null pointer.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
  constexpr size_t kHeaderBytes = 44;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  // The whole file is laid out in one buffer and written with one call.
  std::vector<uint8_t> b(kHeaderBytes + dataBytes);
  uint8_t* p = PutTag(b.data(), "RIFF");
  // The RIFF size leaves out the first 8 bytes, the tag and this field: 44 - 8 = 36 plus the
  // samples.
  p = Put32(p, 36 + dataBytes);
  p = PutTag(p, "WAVE");
  p = PutTag(p, "fmt ");
  p = Put32(p, 16);
  p = Put16(p, 1);         // PCM
  p = Put16(p, 1);         // mono
  p = Put32(p, rate);
  p = Put32(p, rate * 2);  // bytes per second
  p = Put16(p, 2);         // block align
  p = Put16(p, 16);        // bits per sample
  p = PutTag(p, "data");
  p = Put32(p, dataBytes);
  if constexpr (std::endian::native == std::endian::little) {
    if (dataBytes) std::memcpy(p, samples.data(), dataBytes);
  } else {
    for (int16_t s : samples) p = Put16(p, static_cast<uint16_t>(s));
  }
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) return false;
  // Buffered bytes may fail to reach the disk only here, so the result counts. release() keeps the
  // deleter from closing the file a second time.
  return std::fclose(f.release()) == 0;
}

bool ReadWav(const std::string& path, std::vector<int16_t>& samples, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) b.insert(b.end(), chunk, chunk + n);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = path + ": not a WAV file";
    return false;
  }
  bool haveFormat = false;
  for (size_t pos = 12; pos + 8 <= b.size();) {
    const uint32_t size = Get32(b.data() + pos + 4);
    const uint8_t* body = b.data() + pos + 8;
    if (pos + 8 + size > b.size()) break;
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16) {
      if (Get16(body) != 1 || Get16(body + 2) != 1 || Get16(body + 14) != 16) {
        error = path + ": not 16-bit mono PCM";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0 && haveFormat) {
      // An odd last byte is dropped.
      samples.resize(size / 2);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Get16(body + 2 * i));
      return true;
    }
    // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 + 1 =
    // 26.
    pos += 8 + size + (size & 1);
  }
  error = path + ": no audio data";
  return false;
}

}  // namespace opl2
