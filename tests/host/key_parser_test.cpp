// The terminal's key bytes to PC key codes: the sequences of the common terminals, the Esc
// timeout on both sides, UTF-8 text, and input that must produce no key at all.
#include "host/keys/key_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace fennick::host {
namespace {

using platform::KeyEvent;
using namespace std::chrono_literals;
namespace key = platform::key;

// A key expected by its character code; X below stands for an extended key, known by its PC scan
// code. The same number means different keys in the two: A(65) is the letter A, X(65) is F7.
constexpr KeyEvent A(uint8_t code) { return KeyEvent::Ascii(code); }
constexpr KeyEvent X(uint8_t scan) { return KeyEvent::Extended(scan); }

// A made-up time from which the tests count their offsets, so timeouts are checked exactly and
// nothing sleeps or reads a clock.
const KeyParser::TimePoint kStart = KeyParser::TimePoint{} + 1000s;

// Takes keys until Next gives none. This empties the caller's parser, so a second call shows just
// the keys made since.
std::vector<KeyEvent> Drain(KeyParser& parser) {
  std::vector<KeyEvent> keys;
  while (auto k = parser.Next()) keys.push_back(*k);
  return keys;
}

// Bytes arriving in one read, then enough silence for anything pending to resolve.
std::vector<KeyEvent> Parse(const std::string& bytes, KeyParser::Options options = {}) {
  // A new parser for each call, so bytes left pending by one case cannot change the next.
  KeyParser parser(options);
  parser.Feed(bytes, kStart);
  // One second is far past the default 30 ms timeout. Without this step an Esc at the end of the
  // bytes would stay pending and be missing from the result.
  parser.Flush(kStart + 1s);
  return Drain(parser);
}

// Keys as text, so that a failed comparison can be read: A('a') and X(72) give "97 x72 ", no keys
// give "". The x keeps equal scan and character codes apart. Just the code that identifies the key
// is written, so a difference in the scan code of a plain key goes unnoticed.
std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string s;
  for (const auto& k : keys) {
    if (k.IsExtended()) s += 'x';
    s += std::to_string(k.IsExtended() ? k.scan : k.ascii);
    s += ' ';
  }
  return s;
}

// A plain literal converted to the string ends at its first zero byte, so a case that needs one
// must build it with an explicit length. The name becomes part of the test's name: letters and
// digits, unique within its table.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> keys;
};

class SequenceTest : public ::testing::TestWithParam<Case> {};

TEST_P(SequenceTest, GivesTheKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(Describe(Parse(c.bytes)), Describe(c.keys)) << c.name;
}

// Names each test after its case instead of the running number gtest would give it.
std::string PrintName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Enter arrives as CR, which leaves LF free to mean Ctrl-Enter. Both 0x7F and 0x08 give Backspace,
// code 8. The zero byte is expected as extended key 3, since a character code of 0 would not
// identify a key.
INSTANTIATE_TEST_SUITE_P(
    PlainBytes, SequenceTest,
    ::testing::Values(
        Case{"Printable", "aZ5 ~", {A('a'), A('Z'), A('5'), A(' '), A('~')}},
        Case{"EnterIsCarriageReturn", "\r", {A(key::kEnter)}},
        Case{"CtrlJIsCtrlEnter", "\n", {A(key::kCtrlEnter)}},
        Case{"Tab", "\t", {A(key::kTab)}},
        Case{"BackspaceBothWays", std::string("\x7f\x08"), {A(8), A(8)}},
        Case{"CtrlLetters", std::string("\x01\x03\x11\x13\x1a"), {A(1), A(3), A(17), A(19), A(26)}},
        Case{"CtrlBracketsAndSpace", std::string("\x1c\x1d", 2) + std::string(1, '\0'),
             {A(28), A(29), X(3)}}),
    PrintName);

// Scan codes run on from F1: 59 plain, 84 with Shift, 94 with Ctrl, 104 with Alt. The modifier
// parameter is 1 plus Shift 1, Alt 2, Ctrl 4. So ESC [17;5~ is F6 (17, as 16 is skipped) with
// Ctrl: 94 + 5 = 99. With 8 all three are held and Alt decides, giving 104. F13 to F20 count as
// Shift with the key ten lower: 25~ is F13, so Shift-F3, 84 + 2 = 86.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, SequenceTest,
    ::testing::Values(
        Case{"Ss3F1toF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
        Case{"TildeF5toF10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
             {X(63), X(64), X(65), X(66), X(67), X(68)}},
        Case{"Vt220F1toF4", "\x1b[11~\x1b[14~", {X(59), X(62)}},
        Case{"LinuxConsoleF1toF5", "\x1b[[A\x1b[[C\x1b[[E", {X(59), X(61), X(63)}},
        Case{"XtermShift", "\x1b[1;2P\x1b[1;2S\x1b[15;2~\x1b[21;2~", {X(84), X(87), X(88), X(93)}},
        Case{"XtermCtrl", "\x1b[1;5P\x1b[17;5~\x1b[21;5~", {X(94), X(99), X(103)}},
        Case{"XtermAlt", "\x1b[1;3Q\x1b[20;3~", {X(105), X(112)}},
        Case{"AltWinsOverCtrlAndShift", "\x1b[1;8P", {X(104)}},
        Case{"OldXtermSs3Modifier", "\x1bO5P\x1bO2R", {X(94), X(86)}},
        Case{"RxvtCtrlSuffix", "\x1b[11^\x1b[21^", {X(94), X(103)}},
        Case{"Vt220ShiftedAreF13toF20", "\x1b[25~\x1b[29~\x1b[34~", {X(86), X(89), X(93)}},
        Case{"AltFunctionKeyByEscPrefix", "\x1b\x1bOP", {X(104)}}),
    PrintName);

// The final letters run up, down, right, left, but the arrow cases list D before C, hence 75
// before 77. Modifier 6 is Shift with Ctrl, and Ctrl wins: 141, not the Shift-Up key. Lower-case
// finals carry the modifier in the letter itself: ESC [a is Shift-Up, while ESC O c is Ctrl-Right.
INSTANTIATE_TEST_SUITE_P(
    CursorBlock, SequenceTest,
    ::testing::Values(
        Case{"Arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {X(72), X(80), X(75), X(77)}},
        Case{"ApplicationArrows", "\x1bOA\x1bOD", {X(72), X(75)}},
        Case{"HomeEndAllForms", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
             {X(71), X(79), X(71), X(79), X(71), X(79), X(71), X(79)}},
        Case{"EditingKeys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
        Case{"CtrlPageKeys", "\x1b[5;5~\x1b[6;5~", {X(key::kCtrlPgUp), X(key::kCtrlPgDn)}},
        Case{"RxvtCtrlPageKeys", "\x1b[5^\x1b[6^", {X(key::kCtrlPgUp), X(key::kCtrlPgDn)}},
        Case{"ShiftedArrowsSelect", "\x1b[1;2A\x1b[a\x1b[1;2B\x1b[1;2D\x1b[1;2C\x1b[1;6A",
             {X(key::kShiftUp), X(key::kShiftUp), X(key::kShiftDown), X(key::kShiftLeft),
              X(key::kShiftRight), X(141)}},
        Case{"CtrlArrows", "\x1b[1;5D\x1bOc", {X(115), X(116)}},
        Case{"AltArrowByEscPrefix", "\x1b\x1b[A", {X(152)}},
        Case{"ShiftTab", "\x1b[Z", {X(key::kShiftTab)}}),
    PrintName);

// The literals are split after \x1b where a digit follows, because a hex escape would swallow that
// digit. Keys reported by code come in two forms with the arguments in opposite order:
// code;modifier u, and 27;modifier;code ~. Ctrl turns a letter into its control code, so 99;5 is
// 'c' with Ctrl, 99 - 96 = 3.
INSTANTIATE_TEST_SUITE_P(
    AltAndModifiedKeys, SequenceTest,
    ::testing::Values(
        Case{"AltLettersEitherCase", "\x1bq\x1bP\x1bo\x1bl\x1bm",
             {X(key::kAltQ), X(key::kAltP), X(key::kAltO), X(key::kAltL), X(key::kAltM)}},
        Case{"AltDigits", "\x1b" "1\x1b" "9\x1b" "0", {X(key::kAlt1), X(key::kAlt9), X(key::kAlt0)}},
        Case{"AltEnterAndBackspace", "\x1b\r\x1b\x7f", {X(28), X(14)}},
        Case{"CtrlEnterKittyForm", "\x1b[13;5u", {A(key::kCtrlEnter)}},
        Case{"CtrlEnterModifyOtherKeys", "\x1b[27;5;13~", {A(key::kCtrlEnter)}},
        Case{"CtrlLetterReportedByCode", "\x1b[99;5u\x1b[113;5u", {A(3), A(17)}},
        Case{"AltLetterReportedByCode", "\x1b[27;3;112~\x1b[112;3u", {X(key::kAltP), X(key::kAltP)}},
        Case{"ShiftLetterReportedByCode", "\x1b[97;2u", {A('A')}},
        Case{"EscReportedByCode", "\x1b[27u", {A(key::kEsc)}},
        Case{"KeypadApplicationMode", "\x1bOM\x1bOk\x1bOm\x1bOp\x1bOy", {A(13), A('+'), A('-'), A('0'), A('9')}}),
    PrintName);

// The two glyphs of low codes sit at 1 and 13 in CP437; passed on as characters they would act as
// Ctrl-A and Enter. A broken character must not take its neighbour along: 0xC3 needs a
// continuation byte, gets '(' and is dropped, but '(' stays a key. 0xED 0xA0 0x80 encodes a
// surrogate, and the overlong forms both spell '/' in too many bytes.
INSTANTIATE_TEST_SUITE_P(
    Text, SequenceTest,
    ::testing::Values(
        Case{"Utf8ToCp437", "\xc3\xa9\xc2\xbd\xe2\x95\x90\xe2\x96\x88", {A(0x82), A(0xAB), A(0xCD), A(0xDB)}},
        Case{"CharacterWithoutCp437IsDropped", "x\xe2\x82\xac" "y", {A('x'), A('y')}},
        Case{"GlyphsOfLowCodesAreNotControls", "\xe2\x98\xba\xe2\x99\xaa", {}},
        Case{"InvalidUtf8Dropped", "\xff\xc3(\x80\xed\xa0\x80z", {A('('), A('z')}},
        Case{"OverlongUtf8Dropped", "\xc0\xaf\xe0\x80\xaf" "a", {A('a')}}),
    PrintName);

// The letter after a swallowed sequence shows that the parser stops at the right byte, neither
// leaking parameters as text nor eating what follows. The cursor report ends in R, which also ends
// F3 in the ESC O form, yet gives no key. Modifiers 0 and 999 must not fall back to a plain arrow.
// Alt with 0x01 counts as Alt-A.
INSTANTIATE_TEST_SUITE_P(
    NoWrongKeys, SequenceTest,
    ::testing::Values(
        Case{"UnknownCsiSwallowed", "\x1b[99~\x1b[1;5X\x1b[200~a", {A('a')}},
        Case{"RepliesSwallowed", "\x1b[?62;22c\x1b[>1;2;3c\x1b[12;40R", {}},
        Case{"FocusAndMouseAreNotKeys", "\x1b[I\x1b[O\x1b[<0;3;4M", {}},
        Case{"ControlByteCutsSequenceAndCounts", "\x1b[1;\r", {A(13)}},
        Case{"EscCutsSequenceAndStartsAnother", "\x1b[12\x1b[A", {X(72)}},
        Case{"OverlongSequenceSwallowedToItsEnd",
             "\x1b[" + std::string(300, '1') + ";5~b", {A('b')}},
        Case{"BadModifierSwallowed", "\x1b[1;0A\x1b[1;999A", {}},
        Case{"AltWithUnmappableCharacterDropped", "\x1b\xc3\xa9\x1b\x01", {X(key::kAltA)}}),
    PrintName);

// Second keys: what a terminal that cannot send a key the program binds can send instead.
INSTANTIATE_TEST_SUITE_P(
    SecondKeys, SequenceTest,
    ::testing::Values(
        Case{"F11IsShiftF1AndF12IsCtrlF1", "\x1b[23~\x1b[24~", {X(key::kShiftF1), X(key::kCtrlF1)}},
        Case{"ModifiedF11AndF12StayThemselves", "\x1b[23;2~\x1b[24;5~\x1b[23;3~", {X(135), X(138), X(139)}},
        Case{"CtrlShiftF1toF9AreTheVoiceKeys", "\x1b[1;6P\x1b[1;6S\x1b[15;6~\x1b[20;6~",
             {X(key::kAlt1), X(key::kAlt1 + 3), X(key::kAlt1 + 4), X(key::kAlt9)}},
        Case{"CtrlShiftF10StaysCtrlF10", "\x1b[21;6~", {X(103)}},
        Case{"CtrlAltShiftF1StaysAltF1", "\x1b[1;8P", {X(key::kAltF1)}},
        Case{"AltLessAndGreaterAreTheSongPositionKeys", "\x1b,\x1b<\x1b.\x1b>",
             {X(key::kCtrlPgUp), X(key::kCtrlPgUp), X(key::kCtrlPgDn), X(key::kCtrlPgDn)}},
        Case{"AltCommaReportedByCode", "\x1b[44;3u\x1b[27;3;46~", {X(key::kCtrlPgUp), X(key::kCtrlPgDn)}},
        Case{"AltKIsQuickHelp", "\x1bk\x1bK", {X(key::kF1), X(key::kF1)}}),
    PrintName);

// What the common terminals send for the keys that some of them cannot deliver (their terminfo
// entries, the Linux console's default keymap, and tmux as measured), each read as the PC key it
// stands for. Where a terminal sends a key as another one, that is the PC key it gives.
INSTANTIATE_TEST_SUITE_P(
    Terminals, SequenceTest,
    ::testing::Values(
        Case{"XtermAndVteShiftF1CtrlF1", "\x1b[1;2P\x1b[1;5P", {X(key::kShiftF1), X(key::kCtrlF1)}},
        Case{"XtermAndVteCtrlPageKeys", "\x1b[5;5~\x1b[6;5~", {X(key::kCtrlPgUp), X(key::kCtrlPgDn)}},
        Case{"XtermAndVteFunctionKeys",
             "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
             {X(59), X(60), X(61), X(62), X(63), X(64), X(65), X(66), X(67), X(68)}},
        Case{"OlderVteShiftF1CtrlF1CtrlShiftF1", "\x1bO1;2P\x1bO1;5P\x1bO1;6P",
             {X(key::kShiftF1), X(key::kCtrlF1), X(key::kAlt1)}},
        Case{"KonsoleShiftF1CtrlF1CtrlShiftF1", "\x1bO2P\x1bO5P\x1bO6P",
             {X(key::kShiftF1), X(key::kCtrlF1), X(key::kAlt1)}},
        Case{"TmuxCtrlShiftF9AndAltDigits", "\x1b[20;6~\x1b" "1\x1b" "9",
             {X(key::kAlt9), X(key::kAlt1), X(key::kAlt9)}},
        Case{"LinuxConsoleFunctionKeys", "\x1b[[A\x1b[[E\x1b[17~\x1b[21~",
             {X(key::kF1), X(key::kF5), X(key::kF6), X(68)}},
        Case{"LinuxConsoleShiftF1toF3", "\x1b[23~\x1b[24~\x1b[25~",
             {X(key::kShiftF1), X(key::kCtrlF1), X(86)}},
        Case{"LinuxConsoleCtrlF1AndCtrlPgUpArePlain", "\x1b[[A\x1b[5~", {X(key::kF1), X(key::kPgUp)}},
        Case{"LinuxConsoleAltKeys", "\x1b" "1\x1b,\x1b.\x1bk", {X(key::kAlt1), X(key::kCtrlPgUp), X(key::kCtrlPgDn), X(key::kF1)}},
        Case{"RxvtShiftedFunctionAndInsertKeys", "\x1b[23~\x1b[24~\x1b[25~\x1b[2$",
             {X(key::kShiftF1), X(key::kCtrlF1), X(86), X(82)}}),
    PrintName);

// ------------------------------------------------------------ the Esc question, both ways

TEST(EscapeTimeout, LoneEscIsEscOnlyAfterTheTimeout) {
  KeyParser parser;  // 30 ms
  parser.Feed("\x1b", kStart);
  // Stops the test here if nothing is pending, since the next line dereferences the deadline.
  ASSERT_TRUE(parser.Deadline());
  EXPECT_EQ(*parser.Deadline(), kStart + 30ms);
  parser.Flush(kStart + 29ms);
  EXPECT_FALSE(parser.HasKey());
  // The limit is inclusive: at exactly 30 ms the Esc is due, one millisecond earlier it was not.
  parser.Flush(kStart + 30ms);
  EXPECT_EQ(Describe(Drain(parser)), Describe({A(key::kEsc)}));
  EXPECT_FALSE(parser.Deadline());
}

TEST(EscapeTimeout, ByteWithinTheTimeoutMakesAnAltKey) {
  KeyParser parser;
  parser.Feed("\x1b", kStart);
  parser.Feed("x", kStart + 10ms);
  // The Alt key is ready as soon as its byte is fed, with no Flush, and nothing is left to wait
  // for.
  EXPECT_EQ(Describe(Drain(parser)), Describe({X(key::kAltX)}));
  EXPECT_FALSE(parser.Deadline());
}

TEST(EscapeTimeout, ByteAfterTheTimeoutIsAKeyOfItsOwn) {
  // No Flush in between (the host was busy): the late byte still does not join the stale ESC.
  KeyParser parser;
  parser.Feed("\x1b", kStart);
  // Feed must settle what has run out before it takes the new byte: 200 ms is past the 30 ms, so
  // this is Esc and then x, not Alt-X.
  parser.Feed("x", kStart + 200ms);
  EXPECT_EQ(Describe(Drain(parser)), Describe({A(key::kEsc), A('x')}));
}

TEST(EscapeTimeout, SequenceSplitAcrossReadsIsOneKey) {
  KeyParser parser;
  parser.Feed("\x1b", kStart);
  parser.Feed("[", kStart + 5ms);
  parser.Feed("6", kStart + 10ms);
  EXPECT_FALSE(parser.HasKey());
  EXPECT_EQ(*parser.Deadline(), kStart + 40ms);  // counted from the last byte
  // Within the 40 ms deadline that the previous byte set; the final ~ completes the key without a
  // Flush.
  parser.Feed("~", kStart + 20ms);
  EXPECT_EQ(Describe(Drain(parser)), Describe({X(key::kPgDn)}));
}

TEST(EscapeTimeout, TimeoutResolvesPrefixesAsAltKeys) {
  // ESC O is both the start of SS3 and Alt-O (order list): with nothing after it, it is Alt-O.
  EXPECT_EQ(Describe(Parse("\x1bO")), Describe({X(key::kAltO)}));
  EXPECT_EQ(Describe(Parse("\x1b[")), Describe({X(26)}));
  EXPECT_EQ(Describe(Parse("\x1b\x1b")), Describe({X(1)}));
  // A sequence cut off for good, or half a UTF-8 character, gives nothing.
  EXPECT_EQ(Describe(Parse("\x1b[1;5")), "");
  // Two of the three bytes of a box-drawing character.
  EXPECT_EQ(Describe(Parse("\xe2\x95")), "");
}

TEST(EscapeTimeout, EscBeforeEscSequenceIsAltOfThatKey) {
  // Two Escs typed apart are two Escs; back to back they are one Alt-prefixed key.
  KeyParser parser;
  parser.Feed("\x1b", kStart);
  parser.Flush(kStart + 40ms);
  parser.Feed("\x1b", kStart + 100ms);
  // Each Flush comes 40 ms after its Esc, so the first is already a key when the second arrives.
  parser.Flush(kStart + 140ms);
  EXPECT_EQ(Describe(Drain(parser)), Describe({A(27), A(27)}));
}

TEST(KeyQueue, DropsKeysBeyondItsSize) {
  KeyParser::Options options;
  options.maxQueuedKeys = 4;
  // Eight keys are fed before the first is taken out, so the queue reaches its limit of 4. The
  // test checks how many remain, not which.
  EXPECT_EQ(Parse("abcdefgh", options).size(), 4u);
}

TEST(KeyQueue, ParsingIsIndependentOfHowBytesAreSplit) {
  // Every sequence of the tables, fed one byte at a time within the timeout, gives the same keys
  // as fed whole.
  const std::string stream =
      "a\x1b[1;5P\x1b" "OA\x1b[[B\xc3\xa9\x1b[13;5u\x1bq\x1b[5^\x1b[27;3;112~\r\x1b\x1b[A";
  KeyParser parser;
  for (size_t i = 0; i < stream.size(); ++i) {
    // Byte i arrives at i ms. The whole stream takes longer than 30 ms, but the timeout counts
    // from the last byte, and each gap is 1 ms.
    parser.Feed(stream.substr(i, 1), kStart + std::chrono::milliseconds(i));
  }
  parser.Flush(kStart + 10s);
  EXPECT_EQ(Describe(Drain(parser)), Describe(Parse(stream)));
  // The comparison above would also hold if both ways lost the same keys; the count of 11, one for
  // each key in the stream, rules that out.
  EXPECT_EQ(Parse(stream).size(), 11u);
}

}  // namespace
}  // namespace fennick::host
