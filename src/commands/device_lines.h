// What the commands print of sound devices and MIDI ports, outside the program's screen: the
// lists, and the refusals that name what there is instead. A device's name is the system's data
// (a sound server's sink description is whatever someone typed), so every line goes out through
// text::PrintLine.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio/audio_output.h"
#include "host/midi/midi_backend.h"
#include "host/midi/midi_keyboard.h"

namespace fennick::commands {

// Each of `lines` through text::PrintLine, the first after `prefix` (a line end inside a line is
// shown as '?', like any control).
void PrintLines(std::FILE* out, std::string_view prefix, const std::vector<std::string>& lines);

// --list-audio: the output devices (from the system's audio library without a `backend`).
void PrintAudioDevices(std::FILE* out, const std::string& logPath,
                       std::shared_ptr<host::AudioBackend> backend = nullptr);
// --list-midi: the MIDI input ports.
void PrintMidiPorts(std::FILE* out, host::MidiBackend& backend);

// True when `options` can be used; otherwise the refusal (with the devices there are) goes to
// `err` as "fennick: ..." lines.
bool CheckAudioOptions(std::FILE* err, const host::AudioOptions& options,
                       std::shared_ptr<host::AudioBackend> backend = nullptr);

// The MIDI keyboard on the port `port` names, or null after "fennick: --midi: ..." lines (the
// ports there are) on `err`.
std::unique_ptr<host::MidiKeyboard> OpenMidiKeyboard(std::FILE* err, host::MidiBackend& backend,
                                                     const std::string& port, host::MidiKeys::Post post);

}  // namespace fennick::commands
