// What every format of song/ gives back: a status, the reason when it is not Ok (one sentence
// for the user, without the file name), and the contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace fennick::song {

enum class FormatStatus : uint8_t {
  Ok,
  NotThisFormat,  // not a file of this format, or a version this program does not read
  Damaged,        // the format is recognised but the file is cut short or its counts are impossible
  CannotRead,     // the bytes could not be had (file system, memory)
  TooLarge,       // a write whose result would not fit the format
};

template <class Contents>
struct FormatResult {
  FormatStatus status = FormatStatus::Ok;
  std::string reason;  // set for every status but Ok
  Contents contents{};
  bool Ok() const { return status == FormatStatus::Ok; }

  static FormatResult Refused(FormatStatus status, std::string reason) {
    FormatResult r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
  }
};

// "1 byte", "27 bytes": sizes in the reasons and notes of every format.
inline std::string ByteCount(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace fennick::song
