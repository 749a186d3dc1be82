// The real sound device: RtAudio's PulseAudio, ALSA and JACK outputs. Nothing RtAudio, libasound
// or their servers print reaches the terminal: warnings are switched off, errors come through
// the error callbacks into the audio log.
#include <alsa/asoundlib.h>

#include <RtAudio.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include <pthread.h>
#include <sched.h>

#include "host/audio/audio_device.h"

namespace fennick::host {
namespace {

// RtAudio's and libasound's error callbacks carry no context of their own. The stream being
// served, or the one being opened or closed, is the context of the thread doing it: the
// stream's own thread while it calls back, the device thread while it opens and closes.
thread_local StreamEvents* tlsEvents = nullptr;

// PulseAudio's own real-time priority is 5 unless configured otherwise.
constexpr int kStreamPriority = 4;

class EventsScope {
 public:
  explicit EventsScope(StreamEvents* events) : saved_(tlsEvents) { tlsEvents = events; }
  ~EventsScope() { tlsEvents = saved_; }
  EventsScope(const EventsScope&) = delete;
  EventsScope& operator=(const EventsScope&) = delete;

 private:
  StreamEvents* saved_;
};

bool MeansStreamLost(RtAudioError::Type type, const std::string& text) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
    // A failing write is the server or the device gone; an underrun is reported the same way
    // by the ALSA output and is not.
    return text.find("write error") != std::string::npos &&
           text.find("underrun") == std::string::npos;
  }
  return true;
}

void OnRtAudioError(RtAudioError::Type type, const std::string& text) {
  if (!tlsEvents) return;
  tlsEvents->Log("rtaudio: " + text);
  if (MeansStreamLost(type, text)) tlsEvents->Failed(text);
}

void OnAlsaError(const char* file, int line, const char* function, int err, const char* format, ...) {
  if (!tlsEvents) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char lineText[768];
  std::snprintf(lineText, sizeof lineText, "alsa: %s:%d (%s): %s%s%s", file ? file : "?", line,
                function ? function : "?", text, err ? ": " : "", err ? snd_strerror(err) : "");
  tlsEvents->Log(lineText);
}

struct DeviceEntry {
  RtAudio::Api api;
  unsigned id;
  std::string name;
  bool isDefault;
  unsigned preferredRate;
  unsigned channels;
};

std::string ApiLabel(RtAudio::Api api) {
  switch (api) {
    case RtAudio::LINUX_PULSE: return "pulse";
    case RtAudio::LINUX_ALSA: return "alsa";
    case RtAudio::UNIX_JACK: return "jack";
    default: return RtAudio::getApiName(api);
  }
}

std::string SystemName(RtAudio::Api api) {
  switch (api) {
    case RtAudio::LINUX_PULSE: return "PulseAudio";
    case RtAudio::LINUX_ALSA: return "ALSA";
    case RtAudio::UNIX_JACK: return "JACK";
    default: return RtAudio::getApiDisplayName(api);
  }
}

std::unique_ptr<RtAudio> MakeRtAudio(RtAudio::Api api, StreamEvents& log) {
  try {
    auto rt = std::make_unique<RtAudio>(api);
    rt->showWarnings(false);
    return rt;
  } catch (const std::exception& e) {
    log.Log(std::string("rtaudio: ") + e.what());
    return nullptr;
  }
}

// The output devices of one API, in RtAudio's numbering.
std::vector<DeviceEntry> DevicesOf(RtAudio::Api api, StreamEvents& log) {
  std::vector<DeviceEntry> out;
  auto rt = MakeRtAudio(api, log);
  if (!rt) return out;
  try {
    const unsigned count = rt->getDeviceCount();
    for (unsigned i = 0; i < count; ++i) {
      RtAudio::DeviceInfo info = rt->getDeviceInfo(i);
      if (info.probed && info.outputChannels > 0)
        out.push_back({api, i, info.name, info.isDefaultOutput, info.preferredSampleRate, info.outputChannels});
    }
  } catch (const std::exception& e) {
    log.Log(std::string("rtaudio: ") + e.what());
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Compiled(RtAudio::Api api) {
  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

std::vector<DeviceEntry> AllDevices(StreamEvents& log) {
  std::vector<DeviceEntry> all;
  for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
    if (!Compiled(api)) continue;
    auto devices = DevicesOf(api, log);
    all.insert(all.end(), devices.begin(), devices.end());
  }
  return all;
}

// "--audio jack": the running JACK server's output. RtAudio's JACK devices are the server's
// clients that take sound; the server's own playback ports ("system", its driver's) come
// first, then the first client with two inputs. The stream's two ports are connected to that
// device's first two inputs when it starts.
bool MeansJack(const std::string& wanted) { return Lower(wanted) == "jack"; }

std::optional<DeviceEntry> SelectJack(StreamEvents& log) {
  if (!Compiled(RtAudio::UNIX_JACK)) return std::nullopt;
  const auto devices = DevicesOf(RtAudio::UNIX_JACK, log);
  for (const auto& d : devices)
    if (d.name == "system" && d.channels >= 2) return d;
  for (const auto& d : devices)
    if (d.channels >= 2) return d;
  return std::nullopt;
}

// --audio DEVICE: a number from the list, a device's name, "API name", or a part of either.
std::optional<DeviceEntry> Select(const std::vector<DeviceEntry>& all, const std::string& wanted) {
  if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const unsigned long n = std::stoul(wanted);
    if (n < all.size()) return all[n];
    return std::nullopt;
  }
  for (const auto& d : all)
    if (d.name == wanted || ApiLabel(d.api) + " " + d.name == wanted) return d;
  const std::string w = Lower(wanted);
  for (const auto& d : all)
    if (Lower(ApiLabel(d.api) + " " + d.name).find(w) != std::string::npos) return d;
  return std::nullopt;
}

// The calling thread (the stream's) at a real-time priority where the system allows it (root,
// or a user with a real-time limit, as audio groups have): a buffer of a few milliseconds then
// survives a busy machine. Just below the priority sound servers take for themselves, so that
// the server this thread waits on is never held up by it. A thread that is real-time already
// keeps its priority. Returns a line for the log.
std::string RaisePriority() {
  int policy = SCHED_OTHER;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 && policy != SCHED_OTHER) {
    // A server's own real-time thread (JACK calls back on one): left as it is.
    return "the stream's thread runs at real-time priority " + std::to_string(param.sched_priority);
  }
  param.sched_priority = std::clamp(kStreamPriority, sched_get_priority_min(SCHED_RR), sched_get_priority_max(SCHED_RR));
  const int error = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  if (error == 0) return "the stream's thread runs at real-time priority " + std::to_string(param.sched_priority);
  return std::string("the stream's thread runs at normal priority (real-time: ") + std::strerror(error) + ")";
}

class RtStream : public AudioStream {
 public:
  RtStream(std::unique_ptr<RtAudio> rt, StreamEvents& events, unsigned rate, const DeviceEntry& d)
      : rt_(std::move(rt)),
        events_(events),
        rate_(rate),
        name_(ApiLabel(d.api) + " " + d.name),
        system_(SystemName(d.api)),
        device_(d.name),
        api_(d.api) {}

  ~RtStream() override {
    EventsScope scope(&events_);
    try {
      if (rt_->isStreamRunning()) rt_->abortStream();
    } catch (const std::exception& e) {
      events_.Log(std::string("rtaudio: ") + e.what());
    }
    try {
      if (rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception& e) {
      events_.Log(std::string("rtaudio: ") + e.what());
    }
  }

  bool Open(unsigned deviceId, int bufferMs, int periods, std::string& error) {
    EventsScope scope(&events_);
    RtAudio::StreamParameters params;
    params.deviceId = deviceId;
    params.nChannels = 2;
    params.firstChannel = 0;
    RtAudio::StreamOptions options;
    // What the server or the driver may queue: PulseAudio takes it as the stream's whole
    // latency, its own sink's share included.
    options.numberOfBuffers = static_cast<unsigned>(std::max(1, periods));
    options.streamName = "Fennick";
    frames_ = std::max(32u, static_cast<unsigned>(static_cast<uint64_t>(rate_) * bufferMs / 1000));
    try {
      rt_->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate_, &frames_, &RtStream::Callback,
                      this, &options, &OnRtAudioError);
      if (!rt_->isStreamOpen()) {
        error = "the stream did not open";
        return false;
      }
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    return true;
  }

  bool Start(std::string& error) override {
    EventsScope scope(&events_);
    try {
      rt_->startStream();
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    return true;
  }

  unsigned Rate() const override { return rate_; }
  unsigned BufferFrames() const override { return frames_; }
  std::string Name() const override { return name_; }
  std::string System() const override { return system_; }
  std::string Device() const override { return device_; }
  bool SteadyPeriods() const override { return api_ == RtAudio::UNIX_JACK; }

 private:
  static int Callback(void* output, void*, unsigned frames, double, RtAudioStreamStatus status,
                      void* self) {
    auto* s = static_cast<RtStream*>(self);
    tlsEvents = &s->events_;
    if (!s->scheduled_) {
      s->scheduled_ = true;
      s->events_.Log(RaisePriority());
    }
    const bool go = s->events_.Render(static_cast<float*>(output), frames,
                                      (status & RTAUDIO_OUTPUT_UNDERFLOW) != 0);
    return go ? 0 : 2;  // 2: abort at once, without draining
  }

  std::unique_ptr<RtAudio> rt_;
  StreamEvents& events_;
  unsigned rate_;
  unsigned frames_ = 0;
  bool scheduled_ = false;  // the callback thread's priority was seen to
  std::string name_;
  std::string system_;
  std::string device_;
  RtAudio::Api api_;
};

class RtAudioBackend : public AudioBackend {
 public:
  RtAudioBackend() { snd_lib_error_set_handler(&OnAlsaError); }

  std::vector<std::string> List(StreamEvents& log) override {
    EventsScope scope(&log);
    std::vector<std::string> lines;
    auto all = AllDevices(log);
    for (size_t i = 0; i < all.size(); ++i) {
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "%2zu  %-5s  ", i, ApiLabel(all[i].api).c_str());
      std::string line = prefix + all[i].name;
      if (all[i].preferredRate) line += "  " + std::to_string(all[i].preferredRate) + " Hz";
      if (all[i].isDefault) line += "  (default)";
      lines.push_back(line);
    }
    return lines;
  }

  bool Has(const std::string& wanted, StreamEvents& log) override {
    EventsScope scope(&log);
    if (MeansJack(wanted)) return SelectJack(log).has_value();
    return Select(AllDevices(log), wanted).has_value();
  }

  std::unique_ptr<AudioStream> Open(const AudioOptions& options, StreamEvents& events,
                                    std::string& error) override {
    EventsScope scope(&events);
    std::vector<DeviceEntry> candidates;
    if (options.mode == AudioOptions::Mode::Named) {
      auto chosen = MeansJack(options.device) ? SelectJack(events) : Select(AllDevices(events), options.device);
      if (!chosen) {
        error = "no output device \"" + options.device + "\"";
        return nullptr;
      }
      candidates.push_back(*chosen);
    } else {
      // The sound server first, then the sound card itself.
      for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        auto devices = DevicesOf(api, events);
        auto d = std::find_if(devices.begin(), devices.end(), [](const DeviceEntry& e) { return e.isDefault; });
        if (d == devices.end() && !devices.empty()) d = devices.begin();
        if (d != devices.end()) candidates.push_back(*d);
      }
      if (candidates.empty()) {
        error = "no output device";
        return nullptr;
      }
    }
    for (const DeviceEntry& d : candidates) {
      auto rt = MakeRtAudio(d.api, events);
      if (!rt) continue;
      // The device's own rate, so that the server or the driver converts nothing.
      const unsigned rate = d.preferredRate ? d.preferredRate : 48000;
      // The device list of an API is made when it is counted.
      try {
        rt->getDeviceCount();
      } catch (const std::exception& e) {
        events.Log(std::string("rtaudio: ") + e.what());
      }
      auto stream = std::make_unique<RtStream>(std::move(rt), events, rate, d);
      std::string why;
      if (stream->Open(d.id, options.bufferMs, options.periods, why)) return stream;
      error = ApiLabel(d.api) + " " + d.name + ": " + why;
      events.Log("open failed: " + error);
    }
    return nullptr;
  }
};

}  // namespace

std::shared_ptr<AudioBackend> MakeRtAudioBackend() { return std::make_shared<RtAudioBackend>(); }

}  // namespace fennick::host
