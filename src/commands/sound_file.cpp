// The sound file of the render command: libsndfile for WAV and FLAC, libsoxr for
// a rate other than the chip's.
#include "commands/sound_file.h"

#include <sndfile.h>
#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "platform/file_replacement.h"

namespace fennick::commands {

namespace {

// The parameter is a copy, changed in place and returned, so the caller's string keeps its case.
// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a name shorter than
  // the suffix, such as "a" against ".wav".
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string FileErrorText(int err) {
  switch (err) {
    case ENOENT: return "no such directory";
    case ENOTDIR: return "a part of the path is not a directory";
    case EACCES:
    case EPERM: return "not allowed";
    case EROFS: return "read-only file system";
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota exceeded";
    case EISDIR: return "is a directory";
    case ENXIO:
    case EPIPE: return "no program reads from this pipe";
    case ELOOP: return "symbolic link loop";
    case EFBIG: return "file too large for the file system";
    case ENAMETOOLONG: return "name too long";
    case EIO: return "input/output error on the device";
    case ENOMEM: return "not enough memory";
    default: {
      std::string text = std::strerror(err);
      // The text follows a prefix such as "cannot write: ", so its first letter is lowered to
      // match the phrases above.
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

bool SoundFormatFor(const std::string& path, SoundFormat& format) {
  // Only this copy is lowered, so "SONG.WAV" is accepted while the path itself keeps its spelling.
  // When no extension matches, `format` is left as the caller set it.
  const std::string lower = Lower(path);
  if (EndsWith(lower, ".wav")) {
    format = SoundFormat::Wav;
    return true;
  }
  if (EndsWith(lower, ".flac")) {
    format = SoundFormat::Flac;
    return true;
  }
  if (EndsWith(lower, ".vgm")) {
    format = SoundFormat::Vgm;
    return true;
  }
  return false;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  platform::FileReplacement file;
  if (int err = file.Open(path)) {
    error = path + ": cannot create: " + FileErrorText(err);
    return false;
  }
  // Commit runs only if Write returned 0. Both results go into the same `err`, so the message
  // below names whichever step failed.
  if (int err = file.Write(bytes); err != 0 || (err = file.Commit()) != 0) {
    error = path + ": cannot write: " + FileErrorText(err);
    return false;
  }
  return true;
}

namespace {

// A sound file made in memory, through libsndfile's virtual I/O.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t position = 0;

  static MemoryFile& Of(void* data) { return *static_cast<MemoryFile*>(data); }
  static sf_count_t Length(void* data) { return static_cast<sf_count_t>(Of(data).bytes.size()); }
  // A position past the end is allowed and only a negative one is refused. The vector doesn't grow
  // until Write is called there.
  static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    MemoryFile& m = Of(data);
    const sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? Length(data) : 0;
    if (base + offset < 0) return -1;
    m.position = base + offset;
    return m.position;
  }
  static sf_count_t Read(void* out, sf_count_t count, void* data) {
    MemoryFile& m = Of(data);
    // Seek can leave the position beyond the end, where the difference is negative; the clamp
    // turns that into a read of 0 bytes.
    const sf_count_t left = std::max<sf_count_t>(0, Length(data) - m.position);
    const sf_count_t n = std::min(count, left);
    if (n > 0) std::memcpy(out, m.bytes.data() + m.position, static_cast<size_t>(n));
    m.position += n;
    return n;
  }
  static sf_count_t Write(const void* in, sf_count_t count, void* data) {
    MemoryFile& m = Of(data);
    const auto end = static_cast<size_t>(m.position + count);
    // The vector grows only when the write passes its end, so going back to rewrite a header keeps
    // what follows. With 52 bytes held, 4 bytes written at position 4 leave the size at 52, while
    // 8 written at 52 make it 60. A gap left by a seek is filled with zeros.
    if (end > m.bytes.size()) m.bytes.resize(end);
    std::memcpy(m.bytes.data() + m.position, in, static_cast<size_t>(count));
    m.position += count;
    return count;
  }
  static sf_count_t Tell(void* data) { return Of(data).position; }
};

// Writes all of `bytes` to standard output; false with the reason.
bool WriteToStandardOutput(std::span<const uint8_t> bytes, std::string& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the data. If 4096 of 10000 bytes are taken, the next pass
    // offers the remaining 5904 from offset 4096.
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so it is reported as a full disk instead of with a stale
      // code. It also ends the loop, which would otherwise never advance.
      error = std::string("standard output: cannot write: ") +
              (n < 0 && errno == EPIPE ? std::string("the program reading it has gone") : FileErrorText(n < 0 ? errno : ENOSPC));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

struct SoundFileWriter::Impl {
  std::string path;
  platform::FileReplacement out;
  std::string title;
  std::unique_ptr<MemoryFile> memory;  // the file made for standard output
  SF_VIRTUAL_IO memoryIo{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
  SoundFormat format;
  double inputRate;
  uint32_t labelRate, outputRate;
  SNDFILE* file = nullptr;
  soxr_t resampler = nullptr;
  std::vector<int16_t> converted;
  bool rf64 = false;
  uint64_t wavLimitBytes = kWavLimitBytes;
  // Counts samples handed to the library at two bytes each, not the encoded size, so for FLAC it
  // isn't the file's length.
  uint64_t dataBytes = 0;
  bool tooBigForWav = false;

  // The tags, set before the first sample so that they go into the header.
  void Tag() {
    if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
    sf_set_string(file, SF_STR_SOFTWARE, "Fennick");
  }

  bool Put(const int16_t* samples, size_t count, std::string& error) {
    // A resampler pass may produce nothing, and that counts as success.
    if (count == 0) return true;
    // The block is checked before any of it is written, and is refused whole. With a limit of 100
    // and 96 bytes written, 2 samples fit exactly, but 3 would make 102 and fail. FLAC and RF64
    // skip the check.
    if (format == SoundFormat::Wav && !rf64 && dataBytes + 2 * count > wavLimitBytes) {
      tooBigForWav = true;
      error = path + ": the sound is too long for a WAV file";
      return false;
    }
    // Cleared so that a value left by an earlier call isn't given as the reason when the library
    // fails without a system error.
    errno = 0;
    if (sf_write_short(file, samples, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count)) {
      error = path + ": cannot write: " + (errno != 0 ? FileErrorText(errno) : std::string("the sound library failed"));
      return false;
    }
    dataBytes += 2 * count;
    return true;
  }

  // Runs the resampler over `count` input samples (nullptr: flush) and writes what comes out.
  bool Resample(const int16_t* samples, size_t count, std::string& error) {
    const bool flush = samples == nullptr;
    size_t offered = count;
    for (;;) {
      // Room for the expected output plus 64 spare samples, and never under 4096. Offering 10000
      // samples from 50000 Hz to 100000 Hz gives 20064. A flush offers 0 and so gets 4096 a pass.
      const size_t room = std::max<size_t>(4096, static_cast<size_t>(std::ceil(
                                                     static_cast<double>(offered) * outputRate / inputRate)) + 64);
      converted.resize(room);
      size_t used = 0, produced = 0;
      // A null input tells soxr that no more samples will come, so it releases what its filter
      // still holds. Outside a flush, `samples` stays non-null even once `offered` reaches 0.
      soxr_error_t e = soxr_process(resampler, flush ? nullptr : samples, flush ? 0 : offered, &used,
                                    converted.data(), room, &produced);
      if (e) {
        error = path + ": resampling failed: " + e;
        return false;
      }
      if (!Put(converted.data(), produced, error)) return false;
      if (flush) {
        // One pass may not empty the filter, so flushing repeats until a pass gives nothing.
        if (produced == 0) return true;
        continue;
      }
      samples += used;
      offered -= used;
      // A completely filled buffer may mean that more output is waiting, so the loop runs again
      // even when all input has been used.
      if (offered == 0 && produced < room) return true;
    }
  }
};

SoundFileWriter::SoundFileWriter(std::string path, SoundFormat format, double inputRate, uint32_t labelRate,
                                 uint32_t outputRate)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = std::move(path);
  impl_->format = format;
  impl_->inputRate = inputRate;
  impl_->labelRate = labelRate;
  impl_->outputRate = outputRate;
}

void SoundFileWriter::SetTitle(std::string title) { impl_->title = std::move(title); }

void SoundFileWriter::SetWavLimit(bool rf64, uint64_t wavLimitBytes) {
  impl_->rf64 = rf64;
  impl_->wavLimitBytes = wavLimitBytes;
}

bool SoundFileWriter::TooBigForWav() const { return impl_->tooBigForWav; }

uint64_t SoundFileWriter::Clipped() const {
  // Without a resampler the samples reach the library unchanged, so there is nothing to count.
  if (!impl_->resampler) return 0;
  const size_t* clips = soxr_num_clips(impl_->resampler);
  return clips ? *clips : 0;
}

SoundFileWriter::~SoundFileWriter() {
  if (impl_->resampler) soxr_delete(impl_->resampler);
  // Closing can still write through `memory` or the descriptor of `out`. It is done in the
  // destructor's body, before impl_ and those members are destroyed.
  if (impl_->file) sf_close(impl_->file);
}

bool SoundFileWriter::Open(std::string& error) {
  Impl& m = *impl_;
  // The whole-number label is compared, not `inputRate`, which may have a fraction. With an input
  // rate of 49715.9 and a label of 49716, asking for 49716 passes the samples through untouched.
  // When resampling does happen, the exact `inputRate` sets the ratio.
  const bool resample = m.outputRate != m.labelRate;
  if (resample) {
    soxr_error_t e = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // one thread: the same bytes every run
    m.resampler = soxr_create(m.inputRate, m.outputRate, 1, &e, &io, &quality, &runtime);
    if (!m.resampler) {
      error = m.path + ": cannot resample to " + std::to_string(m.outputRate) + " Hz: " + (e ? e : "unknown error");
      return false;
    }
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(m.outputRate);
  info.channels = 1;
  const int major = m.format == SoundFormat::Flac ? SF_FORMAT_FLAC : m.rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
  info.format = major | SF_FORMAT_PCM_16;
  if (m.path == kStandardOutput) {
    m.memory = std::make_unique<MemoryFile>();
    // The library keeps the MemoryFile pointer for its callbacks, so `memory` must outlive `file`.
    m.file = sf_open_virtual(&m.memoryIo, SFM_WRITE, &info, m.memory.get());
    if (!m.file) {
      error = std::string("standard output: ") + sf_strerror(nullptr);
      return false;
    }
    m.Tag();
    return true;
  }
  // Opened here, so that a failure has its reason; a pipe without a reader is refused at once.
  if (int err = m.out.Open(m.path)) {
    error = m.path + ": cannot create: " + FileErrorText(err);
    return false;
  }
  // The descriptor stays the replacement's: it is synced and renamed after the library is done.
  errno = 0;
  m.file = sf_open_fd(m.out.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (!m.file) {
    error = m.path + ": cannot write: " + (errno != 0 ? FileErrorText(errno) : std::string("the sound library refused it"));
    m.out.Abandon();
    return false;
  }
  m.Tag();
  return true;
}

bool SoundFileWriter::Write(const int16_t* samples, size_t count, std::string& error) {
  Impl& m = *impl_;
  if (m.resampler) return m.Resample(samples, count, error);
  return m.Put(samples, count, error);
}

bool SoundFileWriter::Finish(std::string& error) {
  Impl& m = *impl_;
  // The filter's last samples must reach the file before it is closed. If this fails, `file` stays
  // open for the destructor to close.
  if (m.resampler && !m.Resample(nullptr, 0, error)) return false;
  errno = 0;
  const int closed = sf_close(m.file);
  // Cleared even when closing failed, so the destructor doesn't close the same handle again.
  m.file = nullptr;
  if (closed != 0) {
    error = m.path + ": cannot write: " + (errno != 0 ? FileErrorText(errno) : std::string(sf_error_number(closed)));
    return false;
  }
  // The bytes are sent only after sf_close, which completes the header in memory. `out` was never
  // opened on this path, so there is nothing to commit.
  if (m.memory) return WriteToStandardOutput(m.memory->bytes, error);
  // Reached only when flushing and closing have both succeeded, so a failure in either leaves the
  // file uncommitted.
  if (int err = m.out.Commit()) {
    error = m.path + ": cannot write: " + FileErrorText(err);
    return false;
  }
  return true;
}

}  // namespace fennick::commands
