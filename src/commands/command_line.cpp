// The command line, parsed once for every command.
#include "commands/command_line.h"

#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <cstdio>
#include <memory>

#include "commands/build_info.h"
#include "commands/data_directory.h"
#include "commands/device_lines.h"
#include "commands/file_commands.h"
#include "commands/render_command.h"
#include "commands/tone_command.h"
#include "commands/tracker_command.h"
#include "commands/vgm_file.h"
#include "editor/note_layout.h"
#include "host/audio/audio_output.h"
#include "host/midi/midi_keyboard.h"
#include "shell/program.h"
#include "text/printable.h"

namespace fennick::commands {

namespace {

// Turns the words after the program's name into one filled Parsed and hands its parts to a single
// Run function or a listing. Options are bound by reference to fields of Parsed, so parsing fills
// them directly, and each check answers with empty text to accept a value or with a message to
// refuse it. Rules that span several options come after app.parse but inside the same try, so
// their errors are printed in the same way. Only then is the work chosen: a command word first,
// then --version and the two listings, and otherwise the tracker.
constexpr double kMostSeconds = 1e6;
// Range compares as double, which holds this count exactly.
constexpr uint64_t kMostFrames = 1000000000ULL;
constexpr int kMostLoops = 1000;
// The fade limit also bounds --tail. The gain limit counts in both directions, so --gain runs from
// -60 to 60.
constexpr double kMostFadeSeconds = 600, kMostGainDb = 60;
// AddAudioOptions also spells these limits out as "1..500" for the help, so the two change
// together.
constexpr int kFewestBufferMs = 1, kMostBufferMs = 500;

// Whether a name leads to a directory; a name that cannot be looked up (missing, a link loop)
// is left to the writer, which says why.
bool IsDirectory(const std::string& path) {
  struct stat st{};
  // stat follows links, so a link that leads to a directory counts as one.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sound options the tracker and the tone command share.
void AddAudioOptions(CLI::App& app, host::AudioOptions& audio) {
  // Called for the tracker and again for the tone command, each with its own AudioOptions. The
  // callback keeps a reference to `audio`, which therefore has to live until parsing is over.
  app.add_option_function<std::string>(
         "--audio",
         [&audio](const std::string& v) {
           // "--audio --buffer-ms 4" names no device: the next option is not its value.
           if (v.empty() || v[0] == '-') throw CLI::ValidationError("--audio", "needs a value: default, none or a device");
           if (v == "none") {
             audio.mode = host::AudioOptions::Mode::None;
           } else if (v == "default") {
             audio.mode = host::AudioOptions::Mode::Default;
           } else {
             // Any other word is taken as a device name without looking it up here; "jack" from
             // the help takes this path too.
             audio.mode = host::AudioOptions::Mode::Named;
             audio.device = v;
           }
         },
         "where the sound goes: default, none, or a device from --list-audio")
      ->type_name("default|none|jack|DEVICE");
  app.add_option("--buffer-ms", audio.bufferMs, "the sound device's buffer in milliseconds")
      ->check(CLI::Validator(
          [](const std::string& v) -> std::string {
            try {
              size_t used = 0;
              // stoi stops at the first character that is not a digit, so `used` has to reach the
              // end: "4ms" gives n = 4 but used = 1 of 3 and is refused. Text without a number, or
              // one too big for int, throws and falls through to the same message.
              const int n = std::stoi(v, &used);
              if (used == v.size() && n >= kFewestBufferMs && n <= kMostBufferMs) return {};
            } catch (...) {
            }
            return "takes " + std::to_string(kFewestBufferMs) + " to " + std::to_string(kMostBufferMs) +
                   " milliseconds, not \"" + v + "\"";
          },
          "1..500", "buffer"))
      ->type_name("N");
  app.add_option("--audio-log", audio.logPath, "a file for the sound libraries' messages")->type_name("FILE");
}

// A limit as a person writes it: 1000000, 0.5.
std::string Number(double x) {
  char text[32];
  // Fifteen digits keep 1000000 as it is, where a plain %g would write 1e+06, and %g adds no
  // trailing zeros to 0.5.
  std::snprintf(text, sizeof text, "%.15g", x);
  return text;
}

// A number check that names its limits when they are the reason.
CLI::Validator Range(double lowest, double highest, const std::string& unit, bool lowestIncluded = true) {
  // The limits and the unit are captured by value because the validator is used long after this
  // function has returned.
  return CLI::Validator(
      [=](const std::string& v) -> std::string {
        char* end = nullptr;
        const double x = std::strtod(v.c_str(), &end);
        // strtod on an empty string leaves `end` at the terminator, as a full match would, so
        // emptiness is tested separately. A rest such as the "x" in "5x" is refused through `end`;
        // "inf", "nan" and an overflowing 1e999 are refused by isfinite.
        if (v.empty() || *end != '\0' || !std::isfinite(x)) return "takes a number of " + unit + ", not \"" + v + "\"";
        if (x > highest) return "takes at most " + Number(highest) + " " + unit + ", not " + v;
        // With lowestIncluded false the limit itself is refused: --seconds 0 gets "takes more than
        // 0 seconds", while --tail 0 passes.
        if (x < lowest || (!lowestIncluded && x == lowest)) {
          return std::string("takes ") + (lowestIncluded ? "at least " : "more than ") +
                 Number(lowest) + " " + unit + ", not " + v;
        }
        return {};
      },
      "", unit);
}

// Turns voices counted from 1 into channels counted from 0: "1,5" appends 0 and 4. Order and
// duplicates are kept. On a bad item the channels before it have already been appended, so a
// caller has to drop the list when this returns false, as AddMuteOption does by throwing.
bool ParseVoices(const std::string& text, std::vector<int>& channels) {
  size_t start = 0;
  // The comparison includes the end of the text so that a trailing comma is noticed: for "1," the
  // second round starts at 2, finds an empty item and refuses it.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.size() != 1 || item[0] < '1' || item[0] > '9') return false;
    channels.push_back(item[0] - '1');
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !channels.empty();
}

void AddMuteOption(CLI::App& app, std::vector<int>& mute) {
  app.add_option_function<std::string>(
         "--mute",
         [&mute](const std::string& v) {
           if (!ParseVoices(v, mute)) {
             throw CLI::ValidationError("--mute", "takes voices 1 to 9 separated by commas, not \"" + v + "\"");
           }
         },
         "voices switched off, e.g. 1,5")
      ->type_name("1,5");
}

// The note keys' layout: --keys, else FENNICK_KEYS, else the default.
void AddKeysOption(CLI::App& app, std::optional<editor::NoteLayout>& layout) {
  app.add_option_function<std::string>(
         "--keys",
         [&layout](const std::string& v) {
           // `layout` stays empty when --keys is not given, and RunCommandLine takes that as the
           // sign to ask the environment.
           layout = editor::NoteLayoutNamed(v);
           if (!layout) throw CLI::ValidationError("--keys", "takes qwertz or qwerty, not \"" + v + "\"");
         },
         "where the note keys are: qwertz (the default, y is C-1) or qwerty (US, z is C-1); "
         "else FENNICK_KEYS")
      ->type_name("qwertz|qwerty");
}

// The layout the environment asks for when the command line names none; false with the reason
// for a value that is not a layout.
bool LayoutFromEnvironment(editor::NoteLayout& layout, std::string& error) {
  const char* value = std::getenv("FENNICK_KEYS");
  // Unset and empty both mean no wish: `layout` keeps the value the caller put in it.
  if (!value || !*value) return true;
  if (auto named = editor::NoteLayoutNamed(value)) {
    layout = *named;
    return true;
  }
  error = std::string("FENNICK_KEYS: takes qwertz or qwerty, not \"") + value + "\"";
  return false;
}

// Holds the options of every command, although one run uses only some of them.
struct Parsed {
  TrackerOptions tracker;
  std::vector<std::string> songs;
  std::optional<editor::NoteLayout> keys;
  bool listMidi = false;
  bool listAudio = false;
  bool version = false;
  RenderCommandLine render;
  ToneOptions tone;
  ImportOptions import;
  CompressOptions compress;
  // Kept apart from render.format so that the checks after the parse can tell whether --format was
  // given at all; beside a file name it is an error.
  std::optional<SoundFormat> renderFormat;  // --format, for standard output
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
  // Declared before `app`, whose options and callbacks refer into it, so that it is destroyed
  // after them.
  Parsed p;
  CLI::App app{"Fennick: a keyboard-driven music tracker for the OPL2 FM synthesizer", "fennick"};
  app.set_help_flag("-h,--help", "show this help and exit");
  // Gathered in a list although one song is the most allowed, so that the check after the parse
  // can count the songs and quote the first two.
  app.add_option("song", p.songs, "a song to open")->type_name("SONG.fnk");
  app.add_flag("--recover", p.tracker.recover, "open the unsaved work an earlier run kept (the newest)");
  AddAudioOptions(app, p.tracker.audio);
  app.add_flag("--list-audio", p.listAudio, "list the sound devices and exit");
  AddKeysOption(app, p.keys);
  app.add_option("--midi", p.tracker.midiPort, "play notes from a MIDI keyboard: a port from --list-midi")
      ->type_name("PORT");
  app.add_flag("--list-midi", p.listMidi, "list the MIDI input ports and exit");
  app.add_flag("--version", p.version, "print the version and exit");

  CLI::App* render = app.add_subcommand("render", "play a song into a sound file, without the screen");
  render->set_help_flag("-h,--help", "show this help and exit");
  render->add_option("song", p.render.render.songPath, "the song")->required()->type_name("SONG.fnk");
  render->add_option("out", p.render.outPath,
                     "the file to write: sound (.wav, .flac) or register writes (.vgm); - for standard output")
      ->required()
      ->type_name("OUT.wav|OUT.flac|OUT.vgm|-");
  render->add_option_function<std::string>(
         "--format",
         [&p](const std::string& v) {
           if (v == "wav") {
             p.renderFormat = SoundFormat::Wav;
           } else if (v == "flac") {
             p.renderFormat = SoundFormat::Flac;
           } else {
             throw CLI::ValidationError("--format", "takes wav or flac, not \"" + v + "\"");
           }
         },
         "what goes to standard output (-): wav (the default) or flac")
      ->type_name("wav|flac");
  render->add_option("--tail", p.render.render.tailSeconds,
                     "after the last row, let the notes ring for S seconds before the voices are silenced")
      ->check(Range(0, kMostFadeSeconds, "seconds"))
      ->type_name("S");
  render->add_option("--title", p.render.title, "the title in the file's tags (default: the song's file name)")
      ->type_name("TEXT");
  render->add_option("--rate", p.render.rate, "sample rate of the file in Hz")
      ->check(Range(1000, 768000, "Hz"))
      ->type_name("HZ");
  auto* seconds = render->add_option("--seconds", p.render.render.seconds, "stop after this much sound")
                      ->check(Range(0, kMostSeconds, "seconds", false))
                      ->type_name("S");
  auto* frames = render->add_option("--frames", p.render.render.frames, "stop after this many frames")
                     ->check(Range(1, static_cast<double>(kMostFrames), "frames"))
                     ->type_name("N");
  // Both set where the rendering stops, so giving the two together is an error.
  seconds->excludes(frames);
  AddMuteOption(*render, p.render.render.mute);
  render->add_option("--opl-script", p.render.scriptPath, "also write the chip's register writes as a script")
      ->type_name("FILE");
  render->add_option("--loops", p.render.render.passes,
                     "play the song N times, each time again from where it goes back to (for .vgm: the "
                     "loops a player is asked for)")
      ->check(CLI::Validator(
          [](const std::string& v) -> std::string {
            try {
              size_t used = 0;
              const int n = std::stoi(v, &used);
              if (used == v.size() && n >= 1 && n <= kMostLoops) return {};
            } catch (...) {
            }
            return "takes 1 to " + std::to_string(kMostLoops) + " passes of the song, not \"" + v + "\"";
          },
          "1.." + std::to_string(kMostLoops), "loops"))
      ->type_name("N");
  render->add_option("--fade", p.render.fadeSeconds, "fade the last S seconds out")
      ->check(Range(0, kMostFadeSeconds, "seconds", false))
      ->type_name("S");
  render->add_option("--gain", p.render.gainDb, "scale the sound by DB decibels; clipped samples are counted")
      ->check(Range(-kMostGainDb, kMostGainDb, "dB"))
      ->type_name("DB");
  render->add_option("--stems", p.render.stemsDir, "also write one sound file per channel played into DIR")
      ->type_name("DIR");
  // Runs at the end of app.parse, when the options of render are filled in, and what it throws
  // lands in the handlers below. An output name without a known format is passed over here; the
  // check after the parse words that error.
  render->callback([&p, render] {
    // A VGM file holds register writes: there is no sound in it to scale, resample or split.
    if (!SoundFormatFor(p.render.outPath, p.render.format) || p.render.format != SoundFormat::Vgm) return;
    for (const char* option : {"--rate", "--gain", "--stems"}) {
      if (render->count(option) > 0) throw CLI::ValidationError(option, "is for .wav and .flac files, not .vgm");
    }
    // The general limit of kMostLoops has been checked by now; this is the further one for VGM
    // files, and it is waived when --fade is given.
    if (p.render.render.passes && *p.render.render.passes > kVgmMostLoops && !p.render.fadeSeconds) {
      throw CLI::ValidationError("--loops", "a VGM file asks for at most " + std::to_string(kVgmMostLoops) +
                                                " loops, not " + std::to_string(*p.render.render.passes));
    }
  });

  CLI::App* import = app.add_subcommand("import", "bring the patterns and order list of an Amiga MOD into a new song");
  import->set_help_flag("-h,--help", "show this help and exit");
  import->add_option("mod", p.import.modPath, "the MOD file (4 or 8 channels)")->required()->type_name("IN.mod");
  import->add_option("out", p.import.outPath, "the song to write")->required()->type_name("OUT.fnk");
  import->add_option("--instruments", p.import.instrumentsFrom, "take the instruments, names and frame rate of this song")
      ->type_name("FROM.fnk");

  CLI::App* compress = app.add_subcommand("compress", "write the compressed form of a song, as Ctrl-S does");
  compress->set_help_flag("-h,--help", "show this help and exit");
  compress->add_option("song", p.compress.songPath, "the song")->required()->type_name("SONG.fnk");
  compress->add_option("out", p.compress.outPath, "the compressed file to write")->required()->type_name("OUT");
  AddMuteOption(*compress, p.compress.mute);

  CLI::App* tone = app.add_subcommand("tone", "");  // checks the sound path; not in the help
  // An empty group name is what makes CLI11 leave the command out of the help.
  tone->group("");
  AddAudioOptions(*tone, p.tone.audio);
  tone->add_option("--seconds", p.tone.seconds)->check(Range(0, 3600, "seconds", false));
  tone->add_option("--hz", p.tone.hz)->check(Range(20, 6000, "Hz"));
  tone->add_flag("--status", p.tone.status);
  tone->add_option("--periods", p.tone.audio.periods)->check(CLI::Range(1, 8));

  // Where a new piece starts (set after the commands, which would inherit it): the data found beside the program (installed, unpacked or built).
  if (const std::string data = DataDirectory(); !data.empty()) {
    app.footer("The template for a new song: " + text::Printable(data) + "/template.fnk\n(the example songs and "
               "instruments are beside it; the manual: man fennick)");
  }
  // CLI11's parse takes a vector with the last word first, since it consumes words from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    // Comes before the check of the name's ending, so that an existing folder "songs" is reported
    // as a directory and not as a name without .wav.
    if (render->parsed() && IsDirectory(p.render.outPath)) {
      throw CLI::ValidationError(p.render.outPath, "is a directory");
    }
    if (render->parsed() && p.render.outPath == kStandardOutput) {
      // There is no file name to take a format from, so --format decides, or WAV without it. VGM
      // cannot be reached this way, as --format takes only wav and flac.
      p.render.format = p.renderFormat.value_or(SoundFormat::Wav);
      if (p.render.stemsDir) throw CLI::ValidationError("--stems", "needs an output file to name the stems after, not -");
    } else if (render->parsed()) {
      if (!SoundFormatFor(p.render.outPath, p.render.format)) {
        throw CLI::ValidationError(p.render.outPath, "the output name must end in .wav, .flac or .vgm, or be -");
      }
      if (p.renderFormat) {
        throw CLI::ValidationError("--format", "is for standard output (-); a file's format comes from its name");
      }
    }
    // In "fennick a.fnk render b.fnk out.wav" the first name lands in p.songs; it is reported as
    // an unexpected word instead of being dropped silently.
    if (app.got_subcommand(render) || app.got_subcommand(tone) || app.got_subcommand(import) ||
        app.got_subcommand(compress)) {
      // a song before the command word would be taken by the tracker's positional
      if (!p.songs.empty()) throw CLI::ExtrasError({p.songs.front()});
    }
    if (p.tracker.recover && !p.songs.empty()) {
      throw CLI::ValidationError("--recover", "opens the kept work; no song can be given with it");
    }
    if (p.songs.size() > 1) {
      throw CLI::ValidationError("song", "only one song is taken, not " + std::to_string(p.songs.size()) +
                                             " (\"" + p.songs[0] + "\", \"" + p.songs[1] + "\"...)");
    }
  } catch (const CLI::CallForHelp&) {
    // This handler has to stay ahead of the next one: CallForHelp derives from ParseError, and the
    // other way round a request for help would be printed as an error with exit code 1.
    const CLI::App* asked = &app;
    // The tone command is not in the list, so asking it for help prints the program's main page.
    for (const CLI::App* sub : {render, import, compress}) {
      if (sub->parsed()) asked = sub;
    }
    std::printf("%s", asked->help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string command;
    // The leading space lets the same text serve both forms: "fennick render: ..." with a command
    // and "fennick: ..." without.
    for (const CLI::App* sub : {render, import, compress}) {
      if (sub->parsed()) command = " " + sub->get_name();
    }
    std::string what = e.what();
    // CLI11 would speak of a missing argument in its own terms; these lines name both files the
    // command needs, whichever is absent.
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
      if (render->parsed()) what = "a song file and an output file are needed";
      if (import->parsed()) what = "a MOD file and an output song are needed";
      if (compress->parsed()) what = "a song file and an output file are needed";
    }
    // CLI11's words echo what was typed, which may be anything.
    text::PrintLine(stderr, "fennick" + command + ": " + what);
    text::PrintLine(stderr, "try fennick" + command + " --help");
    return 1;
  }

  // A command word wins over the flags below: with "--version render a.fnk b.wav" the song is
  // rendered and no version is printed.
  if (app.got_subcommand(render)) return RunRender(p.render);
  if (app.got_subcommand(import)) return RunImport(p.import);
  if (app.got_subcommand(compress)) return RunCompress(p.compress);
  if (app.got_subcommand(tone)) return RunTone(p.tone);
  if (p.version) {
    std::printf("%s %s\n", shell::kProgramName, BuildDescription());
    return 0;
  }
  if (p.listAudio) {
    PrintAudioDevices(stdout, p.tracker.audio.logPath);
    return 0;
  }
  if (p.listMidi) {
    PrintMidiPorts(stdout, *host::MakeRtMidiBackend());
    return 0;
  }
  if (!p.songs.empty()) p.tracker.start.songPath = p.songs.front();
  // The environment is read only here, on the way to the tracker and without --keys, so a bad
  // FENNICK_KEYS does not stop the other commands or the listings.
  if (p.keys) {
    p.tracker.start.keyLayout = *p.keys;
  } else if (std::string error; !LayoutFromEnvironment(p.tracker.start.keyLayout, error)) {
    text::PrintLine(stderr, "fennick: " + error);
    return 1;
  }
  return RunTracker(p.tracker);
}

}  // namespace fennick::commands
