// The order list and the instruments in a large terminal's extra room.
#include "shell/extra_room_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/cell_editing.h"
#include "editor/live_play.h"
#include "platform/machine.h"
#include "replay/voice.h"
#include "shell/tracker.h"

namespace fennick::shell {

namespace {

constexpr int kPerLine = 8;
constexpr int kInstrumentColumns = 4;
constexpr int kInstrumentWidth = 20;
// Four columns of twenty make 80, so the instrument panel is as wide as the screen it lies under.
constexpr int kInstrumentPanelColumns = kInstrumentColumns * kInstrumentWidth;

constexpr uint8_t kHeading = 0x0F, kText = 0x07, kDim = 0x08, kEditor = 0x70, kPlaying = 0x1E;
constexpr uint8_t kHeld = 0x0E;
constexpr char kRestartMark = '\x10';  // ►
constexpr char kCurrentMark = '\x10';

void FillOrderList(const Tracker& t, platform::TextPanel& panel) {
  const auto& s = t.song;
  const bool live = editor::LivePlaying(t);
  // Outside live play -1 stands for no position: it matches none in the loop below and adds
  // nothing to the count shown.
  const int playing = live ? t.replay.Progress.playedPosition : -1;
  const int editorAt = t.editor.OrderCursor;
  // The list reaches past the song's end when a cursor stands there: with length 12 and the editor
  // at 20, 21 positions are shown on three lines, those from 12 on dimmed.
  const int shown = std::max({static_cast<int>(s.SongLength), editorAt + 1, playing + 1});
  const int lines = (shown + kPerLine - 1) / kPerLine;
  const int room = panel.rows - 1;
  const int focus = (playing >= 0 ? playing : editorAt) / kPerLine;
  // The focus line is kept near the middle, without blank lines at either end: for 16 lines, room
  // for 10 and focus 12, 12 - 5 = 7 is clamped to 6. The clamp needs lines >= room, which the
  // first case ensures.
  const int first = lines <= room ? 0 : std::clamp(focus - room / 2, 0, lines - room);
  panel.Put(0, 0, "Order list  length " + std::to_string(s.SongLength) + "  restart " +
                      std::to_string(s.RestartPosition), kHeading);
  for (int line = first; line < lines && line - first < room; ++line) {
    const int row = 1 + line - first;
    char label[16];
    std::snprintf(label, sizeof label, "%3d", line * kPerLine);
    panel.Put(row, 0, label, kText);
    for (int k = 0; k < kPerLine; ++k) {
      const int position = line * kPerLine + k;
      if (position >= shown) break;
      char text[16];
      std::snprintf(text, sizeof text, "%c%02X", position == s.RestartPosition ? kRestartMark : ' ',
                    s.OrderList[static_cast<size_t>(position)]);
      // Later tests override earlier ones, so a position that is both edited and playing shows as
      // playing.
      uint8_t attribute = position < s.SongLength ? kText : kDim;
      if (position == editorAt) attribute = kEditor;
      if (position == playing) attribute = kPlaying;
      panel.Put(row, 3 + k * 4, text, attribute);
    }
  }
}

void FillInstruments(const Tracker& t, platform::TextPanel& panel) {
  const bool live = editor::LivePlaying(t);
  panel.Put(0, 0, "Instruments", kHeading);
  for (int n = 1; n <= song::kInstrumentCount; ++n) {
    // Numbers run down each column, eight to a column: instrument 9 lands on row 1 at column 20,
    // instrument 31 on row 7 at column 60.
    const int row = 1 + (n - 1) % (kInstrumentRows - 1);
    const int column = ((n - 1) / (kInstrumentRows - 1)) * kInstrumentWidth;
    char label[16];
    std::snprintf(label, sizeof label, "%c%2d ", n == t.editor.CurrentInstrument ? kCurrentMark : ' ', n);
    uint8_t attribute = editor::InstrumentCannotSound(replay::PlayedInstrument(t, n)) ? kDim : kText;
    const auto& held = t.replay.ChannelInstrument;
    // Being held by a voice overrides the dimming, and the current instrument's inverse overrides
    // both.
    if (live && std::find(held.begin(), held.end(), n) != held.end()) attribute = kHeld;
    if (n == t.editor.CurrentInstrument) attribute = kEditor;
    panel.Put(row, column, std::string(label) + std::string(t.song.NameNumber(n).Text()), attribute);
  }
}

}  // namespace

void ShowExtraRoom(Tracker& t) {
  const platform::RoomSize room = t.machine.ExtraRoomSize();
  platform::ExtraRoom& extra = t.machine.Extra();
  // Each panel is decided by itself. Two rows are the least for the order list, since its heading
  // takes one and the scrolling needs at least one line of room.
  if (room.besideColumns >= kOrderColumns && room.besideRows >= 2) {
    extra.beside.Reset(std::min(room.besideColumns, kOrderColumns), room.besideRows);
    FillOrderList(t, extra.beside);
  } else {
    extra.beside.Reset(0, 0);
  }
  if (room.belowColumns >= kInstrumentPanelColumns && room.belowRows >= kInstrumentRows) {
    extra.below.Reset(kInstrumentPanelColumns, kInstrumentRows);
    FillInstruments(t, extra.below);
  } else {
    extra.below.Reset(0, 0);
  }
}

}  // namespace fennick::shell
