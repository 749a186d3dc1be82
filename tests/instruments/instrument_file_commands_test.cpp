// Alt-S and Alt-L in the instrument maker: the files on disk, the refusals that leave the maker,
// the song and the chip as they were, and the round trip through both formats.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instruments/param_cursor.h"
#include "platform/keys.h"
#include "song/instrument_params.h"
#include "support/harness.h"
#include "support/message_lines.h"

namespace fennick {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using song::Instrument;
using testing::Harness;
using Bytes = std::vector<uint8_t>;

// A fresh directory per test, the machine's current directory, removed afterwards.
class InstrumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The array must be writable: mkdtemp puts the directory's real name over the six X's in
    // place.
    char pattern[] = "/tmp/fnk-ins-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    h.BootAndRun();
    // The names typed in the maker are mostly relative and resolve against this directory, while
    // PathOf gives the tests the absolute path of the same file.
    ASSERT_EQ(h.machine.Files().ChangeDirectory(dir_), 0);
  }
  // This runs even when an assertion in SetUp failed. The error code overload keeps a failed
  // removal from throwing, and links are removed themselves, not followed.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
  // A file that cannot be opened gives no bytes, so a missing file fails the caller's comparison.
  Bytes Read(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The unnamed stream is closed at the end of the statement, so the bytes are in the file when
  // this returns.
  void Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
  }
  void Open() { h.Ext(key::kAltI).Run(); }
  void Save(const std::string& name) { h.Ext(key::kAltS).Type(name).Key(key::kEnter).Run(); }
  // Alt-L through the file requester: the mask "*.ins" edited to "*" (so every file is listed),
  // then the name typed to highlight it. `beforeEnter` runs while the requester waits.
  void Load(const std::string& name, const std::function<void()>& beforeEnter = {}) {
    h.Ext(key::kAltL);
    // One Backspace for each of the five characters of "*.ins".
    for (int i = 0; i < 5; ++i) h.Key(key::kBackspace);
    h.Type("*").Key(key::kEnter).Type(name).Run();
    // The keys before this have been run but the last Enter has not been sent, so the callback can
    // still change the disk under the listed name. The default is an empty function, which would
    // throw if called.
    if (beforeEnter) beforeEnter();
    h.Key(key::kEnter).Run();
  }
  // A reference to the live state: a test that compares before and after has to copy what it needs
  // first.
  instruments::MakerState& Maker() { return h.tracker.maker; }

  std::string dir_;
  Harness h;
};

// The expected file is the eleven instrument bytes, one length byte and the name. Callers pass
// fifteen characters to reach 11 + 1 + 15 = 27 bytes; nothing is padded here.
Bytes OurFile(const Instrument& instrument, uint8_t length, std::string_view characters) {
  Bytes bytes(instrument.bytes.begin(), instrument.bytes.end());
  bytes.push_back(length);
  bytes.insert(bytes.end(), characters.begin(), characters.end());
  return bytes;
}

TEST_F(InstrumentFileTest, SavesTheTwentySevenBytesUnderTheNameExactlyAsTyped) {
  Open();
  Save("plain");
  EXPECT_EQ(Read("plain"), OurFile(song::DefaultInstrument, 16, std::string(15, ' ')));
  // Both end columns count, so 3 to 26 is 24 characters: 21 of message and three blanks.
  EXPECT_EQ(h.Text(20, 3, 26), "Saved plain, 27 bytes   ") << "the prompt line says what was written";
  EXPECT_EQ(Maker().ParamCursor, instruments::kSavePosition);

  // N selects the name field and is not part of the name, as the saved "Oboe" shows.
  h.Type("NOboe").Key(key::kEnter).Run();
  Save("oboe.ins");
  EXPECT_EQ(Read("oboe.ins"), OurFile(song::DefaultInstrument, 16, "Oboe           "));
  EXPECT_FALSE(fs::exists(PathOf("oboe.ins.ins")));

  // Esc and an empty name write nothing.
  h.Ext(key::kAltS).Type("none").Key(key::kEsc).Ext(key::kAltS).Key(key::kEnter).Run();
  EXPECT_FALSE(fs::exists(PathOf("none")));
  // The two files are plain and oboe.ins. Counting also catches a file written under an unexpected
  // name after the empty entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(InstrumentFileTest, ASaveThroughALinkWritesTheFileItLeadsTo) {
  fs::create_directory(PathOf("real"));
  fs::create_symlink("real/oboe.ins", PathOf("oboe.ins"));
  Open();
  Save("oboe.ins");
  EXPECT_EQ(Read("real/oboe.ins"), OurFile(song::DefaultInstrument, 16, std::string(15, ' ')));
  // A save that put a new file in place of the name would pass a check of the contents read
  // through the link, but would leave a regular file here.
  EXPECT_TRUE(fs::is_symlink(PathOf("oboe.ins")));
}

TEST_F(InstrumentFileTest, ANameEndingInSbiInAnyCaseWritesTheInterchangeFile) {
  Open();
  h.Type("V63").Key(key::kEnter).Type("NHorn").Key(key::kEnter).Run();
  Save("horn.SbI");
  const Bytes sbi = Read("horn.SbI");
  ASSERT_EQ(sbi.size(), 52u);
  // The name is closed by a zero right after its last letter, without the blanks that pad it in
  // the other format.
  EXPECT_EQ(Bytes(sbi.begin(), sbi.begin() + 9), (Bytes{'S', 'B', 'I', 0x1A, 'H', 'o', 'r', 'n', 0}));
  // The sound data starts at byte 36, after the 4-byte mark and the 32-byte name; two bytes for
  // register 20h come first, so 38 is operator 1's level. The chip counts attenuation, so volume
  // 63 is stored as 0.
  EXPECT_EQ(sbi[38], 0x00) << "register 40h: operator 1 at full volume";
}

TEST_F(InstrumentFileTest, AFailedSaveSaysWhyOnThePromptLineAndChangesNothing) {
  fs::create_directory(PathOf("taken"));
  // The link points to itself, so opening it fails with a loop error.
  fs::create_symlink("loop.ins", PathOf("loop.ins"));
  Open();
  h.Type("V30").Key(key::kEnter).Run();
  const auto before = Maker().EditBuffer;
  struct Case {
    const char* typed;
    const char* message;
  };
  std::vector<Case> cases = {{"nodir/x.ins", "Cannot save nodir/x.ins: path not found"},
                             {"taken", "Cannot save taken: access denied"},
                             {"loop.ins", "Cannot save loop.ins: symbolic link loop"}};
  // On Linux this device can be opened but refuses the data written to it for lack of space, which
  // tests a failure later than the open. Systems without it skip the case.
  if (fs::exists("/dev/full")) cases.push_back({"/dev/full", "Cannot save /dev/full: disk full"});
  for (const Case& c : cases) {
    const int bells = h.host.Bells();
    Save(c.typed);
    // Columns 3 to 49 hold 47 characters. The loop message has 40, so seven blanks must follow; a
    // message longer than 47 would make the unsigned count wrap.
    EXPECT_EQ(h.Text(20, 3, 49), c.message + std::string(47 - std::string(c.message).size(), ' '));
    EXPECT_EQ(h.host.Bells(), bells + 1);
    EXPECT_EQ(Maker().EditBuffer, before);
    EXPECT_FALSE(h.Ended());
  }
  // The two entries are the directory and the link made at the start of the test.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no file left behind";
  // The maker goes on: a note key replaces the message with its name.
  h.Type("q").Run();
  EXPECT_EQ(h.Text(20, 3, 49), "C-2" + std::string(44, ' '));
}

TEST_F(InstrumentFileTest, ANameTypedAfterAFailureStandsOnABlankPromptLine) {
  Open();
  Save("no-such-folder/a-sound-with-a-long-name.ins");
  ASSERT_EQ(h.Text(20, 45, 49), "found") << h.Text(20, 3, 49);  // the message fills the line
  h.Ext(key::kAltS).Type("abc").Run();
  // Three letters and 44 blanks fill the 47 columns, so any rest of the long message would show.
  EXPECT_EQ(h.Text(20, 3, 49), "abc" + std::string(44, ' '));
  h.Key(key::kEsc).Run();
}

TEST_F(InstrumentFileTest, LoadingReplacesTheWorkingCopiesAndSendsThemButNotTheSong) {
  const Instrument piano{{0x31, 0x21, 0x01, 0xF2, 0xF3, 0x35, 0x16, 0x00, 0x01, 0x4F, 0x00}};
  Write("piano.ins", OurFile(piano, 20, "Grand piano    "));
  Open();
  Load("piano.ins");
  EXPECT_EQ(Maker().EditBuffer, piano);
  EXPECT_EQ(Maker().Values, song::UnpackParams(piano));
  EXPECT_EQ(Maker().NameBuffer.length, 16) << "a length above 16 is taken as 16";
  EXPECT_EQ(h.Text(18, 28, 43), "Grand piano     ");
  // The first byte, 0x31, shifted right by one is 24; bits 3-1 alone would give 0.
  EXPECT_EQ(h.Text(16, 30, 31), "24") << "feedback from the whole of bits 7-1";
  EXPECT_EQ(h.tracker.replay.OplShadow[0xC0], 0x31);
  EXPECT_EQ(h.tracker.replay.OplShadow[0x43], 0x00);
  // What the load mended is said on the prompt line, the file named.
  const auto mended = testing::TakeApart(testing::ReadMessageLines(h, 20, 3, 49, true), "Mended", "");
  // Skips the six letters of "Mended" and the blank after them.
  EXPECT_TRUE(testing::ShowsName(mended.head.substr(7), PathOf("piano.ins"))) << mended.head;
  EXPECT_EQ(mended.words, "name length 20 taken as 16");
  EXPECT_EQ(h.tracker.song.InstrumentNumber(1), song::DefaultInstrument);
  h.Key(key::kEsc).Run();
  EXPECT_EQ(h.tracker.song.InstrumentNumber(1), piano) << "stored unchanged on leaving";
}

TEST_F(InstrumentFileTest, AFileThatCannotBeUsedIsRefusedAndLeavesEverythingAsItWas) {
  // Parentheses make 26 bytes of 0x11, one short of the 27 needed; braces would make a vector of
  // two bytes.
  Write("short.ins", Bytes(26, 0x11));
  Bytes shortSbi(40, 0x22);
  shortSbi[0] = 'S';
  shortSbi[1] = 'B';
  shortSbi[2] = 'I';
  shortSbi[3] = 0x1A;
  Write("short.sbi", shortSbi);
  // Set before the maker opens, so that the name is in its working copy and can be checked again
  // after leaving.
  h.tracker.song.NameNumber(1).characters[0] = 'K';
  Open();
  // An edit not yet stored in the song, so a refused load that reset the working copy would be
  // noticed.
  h.Type("V12").Key(key::kEnter).Run();
  const auto maker = Maker();
  const auto song = h.tracker.song.Instruments;
  struct Case {
    const char* typed;
    const char* message;
  };
  // A file removed while the requester shows it.
  Write("missing.ins", Bytes(27, 0));
  for (Case c : {Case{"short.ins", "file too short: 26 bytes, needs 27"},
                 Case{"short.sbi", "SBI file too short: 40 bytes, needs 47"},
                 Case{"missing.ins", "cannot read: file not found"}}) {
    const int bells = h.host.Bells();
    // Cleared for each case, so the empty check below covers this load alone.
    h.host.ClearOplWrites();
    const std::string typed = c.typed;
    Load(c.typed, [&] {
      if (typed == "missing.ins") fs::remove(PathOf(typed));
    });
    // The requester gives the full path: the lines keep its start, the file's own name and the
    // whole reason.
    const auto parts = testing::TakeApart(testing::ReadMessageLines(h, 20, 3, 49, true), "", "");
    EXPECT_TRUE(testing::ShowsName(parts.head, PathOf(typed))) << parts.head;
    EXPECT_EQ(parts.words, c.message);
    EXPECT_EQ(h.host.Bells(), bells + 1);
    EXPECT_EQ(Maker().EditBuffer, maker.EditBuffer);
    EXPECT_EQ(Maker().NameBuffer, maker.NameBuffer);
    EXPECT_EQ(Maker().Values, maker.Values);
    EXPECT_TRUE(h.host.OplWrites().empty()) << "the chip keeps the edited sound";
    EXPECT_EQ(h.tracker.song.Instruments, song);
  }
  h.Key(key::kEsc).Run();
  EXPECT_EQ(h.tracker.song.NameNumber(1).characters[0], 'K');
}

// Every byte value of the eleven through the maker's keys and the disk: saved as SBI, loaded
// into another slot, saved as our file, loaded again.
TEST_F(InstrumentFileTest, BothFormatsRoundTripThroughTheMaker) {
  auto& song = h.tracker.song;
  const Instrument odd{{0xFF, 0xFE, 0x80, 0x7F, 0x01, 0x00, 0xAA, 0xFF, 0x55, 0xC3, 0x3C}};
  // Put into the song before the maker opens, which takes its working copy from there.
  song.InstrumentNumber(1) = odd;
  Open();
  h.Type("NWeird one").Key(key::kEnter).Run();
  Save("weird.sbi");
  h.Type("+").Run();
  Load("weird.sbi");
  EXPECT_EQ(Maker().EditBuffer, odd);
  Save("weird.ins");
  h.Type("+").Run();
  Load("weird.ins");
  EXPECT_EQ(Maker().EditBuffer, odd);
  h.Key(key::kEsc).Run();
  // Slot 1 holds the original, slot 2 came through SBI and slot 3 through the maker's own format,
  // each stored when the maker moved on or was left.
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(song.InstrumentNumber(n), odd) << n;
    EXPECT_EQ(song.NameNumber(n).Text(), "Weird one       ") << n;
  }
}

// F5 in the load's requester plays the highlighted file's instrument before anything is loaded;
// leaving the requester puts the edited sound back on the channel.
TEST_F(InstrumentFileTest, F5InTheLoadRequesterPlaysTheHighlightedFile) {
  Instrument bright = song::DefaultInstrument;
  // The two sounds differ in this one byte, which is how the register writes below are told apart.
  bright[Instrument::ModCharacteristic] = 0x21;
  Write("bright.ins", OurFile(bright, 16, "Bright         "));
  Open();
  const Instrument edited = Maker().EditBuffer;
  h.Ext(key::kAltL);
  for (int i = 0; i < 5; ++i) h.Key(key::kBackspace);
  h.Type("*").Key(key::kEnter).Type("bright").Run();
  // Finds a write anywhere in the log, whatever its order, so the log is cleared before each key
  // whose effect is checked.
  auto wrote = [&](uint8_t reg, uint8_t value) {
    for (const auto& w : h.host.OplWrites()) {
      if (w.reg == reg && w.value == value) return true;
    }
    return false;
  };
  h.host.ClearOplWrites();
  h.Ext(key::kF5).Run();
  EXPECT_TRUE(wrote(0x20, 0x21)) << "the file's sound goes to channel 1's modulator";
  // Bit 0x20 of register B0h is channel 1's key-on.
  EXPECT_EQ(h.tracker.replay.OplShadow[0xB0] & 0x20, 0x20) << "and its note sounds";
  EXPECT_EQ(Maker().EditBuffer, edited) << "nothing is loaded yet";
  h.host.ClearOplWrites();
  h.Key(key::kEsc).Run();
  EXPECT_EQ(Maker().EditBuffer, edited);
  EXPECT_TRUE(wrote(0x20, edited[Instrument::ModCharacteristic])) << "the edited sound is back";
}

}  // namespace
}  // namespace fennick
