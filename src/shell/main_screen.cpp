// The main screen's header: the six template rows, the status values written into them, the menu
// highlight painted as attribute bytes, the spectrum panel set up before playback, and the two
// places the hardware cursor goes.
#include "shell/main_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "replay/frame_clock.h"
#include "replay/note_spectrum.h"
#include "editor/live_play.h"
#include "editor/status_display.h"
#include "shell/tracker.h"
#include "song/song.h"

namespace fennick::shell {

namespace {

constexpr int kLightGrey = 7;
constexpr int kBlack = 0;
constexpr uint8_t kNormalAttribute = 0x07;
constexpr uint8_t kHighlightAttribute = 0x1F;  // white on blue

constexpr char kVerticalLine = '\xB3';  // │
// The spectrum's rows: light red, yellow, light green, light green.
constexpr std::array<int, 4> kSpectrumColours = {12, 14, 10, 10};

// Rows 1 to 5 of the header, 80 characters each (CP437; these hold no line drawing).
constexpr std::array<std::string_view, 5> kHeaderRows = {
    "Pattern [@O]rder   0:  0   [@P]lay Song      [@L]oad   [^L]oad Amiga            ",
    "L[@E]ngth          0       Play Pa[@T]tern   [@S]ave   [^S]ave Compr.           ",
    "[@R]estart         0       [@I]nstruments..  [^Q]uit   [@C]onfigure             ",
    "                                                                                ",
    "Instrument: xx (xxxxxxxxxxxxxxxx) [@1-@9] Voice On/Off         Playtime   :     ",
};
static_assert(kHeaderRows[0].size() == 80 && kHeaderRows[1].size() == 80 &&
              kHeaderRows[2].size() == 80 && kHeaderRows[3].size() == 80 &&
              kHeaderRows[4].size() == 80);

// Row 6: the top edge of the pattern box. The corner at column 2, the row-number column's
// divider at 7, one tee per channel divider (15, 23, ..., 71), the corner at 79; the blanks at
// 4-5 and 9-12 + 8c are where the pattern number and the voice indicators go.
std::string PatternBoxTop() {
  std::string row = " \xC9    \xCB";  // columns 1..7
  for (int c = 0; c < 9; ++c) row += c < 8 ? "    \xCD\xCD\xCD\xD1" : "    \xCD\xCD\xCD\xBB ";
  return row;
}

// A menu code's row is code div 4 + 1; its columns follow from code mod 4.
constexpr std::array<std::array<int, 2>, 4> kMenuColumns = {
    {{1, 16}, {27, 44}, {45, 53}, {55, 70}}};
constexpr uint16_t kMenuItems = 12;

void PaintMenuItem(Tracker& t, uint8_t attribute) {
  const uint16_t code = t.shell.MenuHighlight;
  if (code >= kMenuItems) return;
  const int row = code / 4;  // 0-based screen row
  const auto& columns = kMenuColumns[code % 4];
  for (int c = columns[0]; c <= columns[1]; ++c) t.Video().PutAttribute(row, c - 1, attribute);
}

}  // namespace

void DrawMainScreen(Tracker& t) {
  auto& con = t.Con();
  con.ConsoleGoto(1, 1);
  con.SetTextBackground(kBlack);
  con.SetTextColour(kLightGrey);
  for (std::string_view row : kHeaderRows) con.ConsoleWrite(row);
  con.ConsoleWrite(PatternBoxTop());
  editor::ShowPatternNumber(t);
  editor::ShowInstrument(t);
  replay::DrawPlayClock(t);
  con.ConsoleGoto(18, 2);
  con.ConsoleWrite(static_cast<long>(t.song.SongLength), 3);
  con.ConsoleGoto(18, 3);
  con.ConsoleWrite(static_cast<long>(t.song.RestartPosition), 3);
  editor::ShowOrderPosition(t);
  for (int channel = 0; channel < song::kChannels; ++channel)
    replay::DrawVoiceIndicator(t, channel);
  editor::ShowShiftIndicator(t);
  HighlightMenuItem(t);
}

void HighlightMenuItem(Tracker& t) { PaintMenuItem(t, kHighlightAttribute); }

void UnhighlightMenuItem(Tracker& t) { PaintMenuItem(t, kNormalAttribute); }

void ShowLivePlayback(Tracker& t) {
  replay::DrawPlayClock(t);
  // The spectrum's frame and colours again: a message on its bottom row has blanked them.
  const int rows = t.shell.MessageStanding || t.editor.NoticeShown ? 3 : 4;
  auto& video = t.Video();
  for (int row = 0; row < rows; ++row) {
    video.Put(row, 42, {static_cast<uint8_t>(kVerticalLine), kLightGrey});
    video.PutCharacter(row, 43, ' ');
    for (int column = 43; column < 80; ++column) {
      video.PutAttribute(row, column, static_cast<uint8_t>(kSpectrumColours[static_cast<size_t>(row)]));
    }
  }
  replay::DrawSpectrum(t, rows);
  editor::ShowPlayingRow(t);
}

void ClearSpectrum(Tracker& t) {
  t.replay.NoteHit.fill(0);
  t.replay.BarLevel.fill(0);
  auto& con = t.Con();
  for (int row = 1; row <= 4; ++row) {
    con.ConsoleGoto(43, row);
    con.SetTextColour(kLightGrey);
    con.ConsoleWrite(kVerticalLine);
    con.SetTextColour(kSpectrumColours[static_cast<size_t>(row - 1)]);
    con.ConsoleWrite(std::string(37, ' '));
  }
  con.SetTextColour(kLightGrey);
  editor::PlaceEditCursor(t);
}

}  // namespace fennick::shell
