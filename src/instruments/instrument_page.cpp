// The instruments page's drawing and keys.
#include "instruments/instrument_page.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/cell_editing.h"
#include "editor/live_play.h"
#include "editor/status_display.h"
#include "instruments/instrument_file_commands.h"
#include "instruments/instrument_maker.h"
#include "instruments/instruments_context.h"
#include "platform/keys.h"
#include "replay/voice.h"

namespace fennick::instruments {

namespace {

namespace key = platform::key;

// Sixteen entries a column take rows 4 to 19, directly above the status line on row 20; a longer
// column would run into it.
constexpr int kFirstRow = 4;
constexpr int kPerColumn = 16;
constexpr int kColumnWidth = 38;
constexpr int kFirstColumn = 3;

constexpr uint8_t kTitle = 0x1F;
constexpr uint8_t kText = 0x07;
constexpr uint8_t kSounding = 0x0F;
constexpr uint8_t kSilent = 0x08;
constexpr uint8_t kCursor = 0x1E;
constexpr char kCurrentMark = '\x10';  // ►

// Cuts as well as fills: text longer than `width` loses its end, and shorter text gets blanks that
// wipe what an earlier drawing left in those cells.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// New bytes for instrument `number`: every channel holding the old ones takes them before its
// next note (live play's, or the next note key's).
void InstrumentReplaced(InstrumentsContext& t, int number) {
  auto& r = t.replay;
  for (size_t k = 0; k < r.ChannelInstrument.size(); ++k) {
    if (r.ChannelInstrument[k] != number) continue;
    if (editor::LivePlaying(t)) {
      // The channel keeps its number here and is only flagged: when 7 is pasted over while
      // channels 0 and 3 hold it, both get the flag.
      r.ReloadBeforeNote[k] = 1;
    } else {
      // Instruments count from 1, so 0 matches none of them and the channel no longer passes for
      // one that holds this instrument.
      r.ChannelInstrument[k] = 0;
    }
  }
}

}  // namespace

InstrumentListPage::InstrumentListPage(InstrumentsContext& t) : t_(t), cursor_(t.editor.CurrentInstrument) {
  // Draw and Key use the cursor as an instrument number without checking it, so it must start
  // within 1..31; a current instrument of 0 gives 1.
  cursor_ = std::clamp(cursor_, 1, song::kInstrumentCount);
}

void InstrumentListPage::Draw() {
  editor::ClearPage(t_);
  editor::PutText(t_, 1, 1, Padded(" INSTRUMENTS    current " + std::to_string(t_.editor.CurrentInstrument),
                                   platform::VideoMemory::kColumns),
                  kTitle);
  for (int n = 1; n <= song::kInstrumentCount; ++n) DrawEntry(n);
  editor::PutText(t_, 22, 2, "Space hear it   Enter make it current   Alt-I instrument maker", kText);
  editor::PutText(t_, 23, 2, "F3 copy   F4 paste here (bytes and name)   Esc back", kText);
  editor::PutText(t_, 24, 2, "Dark grey: cannot sound (carrier attack 0 or level 63)", kText);
  DrawStatus();
}

void InstrumentListPage::DrawEntry(int number) {
  // Number 20 has index 19, which puts it on row 4 + 19 % 16 = 7 at column 3 + 1 * 38 = 41.
  const int index = number - 1;
  const int row = kFirstRow + index % kPerColumn;
  const int column = kFirstColumn + (index / kPerColumn) * kColumnWidth;
  char label[8];
  std::snprintf(label, sizeof label, "%c%2d ", number == t_.editor.CurrentInstrument ? kCurrentMark : ' ', number);
  std::string text = label + std::string(t_.song.NameNumber(number).Text());
  uint8_t attribute =
      editor::InstrumentCannotSound(replay::PlayedInstrument(t_, number)) ? kSilent : kSounding;
  if (number == cursor_) attribute = kCursor;
  editor::PutText(t_, row, column, Padded(text, kColumnWidth - 2), attribute);
}

void InstrumentListPage::DrawStatus() {
  std::string status = " Instrument " + std::to_string(cursor_);
  if (copied_) status += "   copied: " + std::to_string(copyFrom_) + " (F4 pastes it here)";
  editor::PutText(t_, 20, 1, Padded(status, platform::VideoMemory::kColumns), kText);
}

// Takes any number and clamps it, so the arrow keys need no checks: Left on 5 asks for -11 and
// lands on 1, Right on 20 asks for 36 and lands on 31.
void InstrumentListPage::Move(int to) {
  to = std::clamp(to, 1, song::kInstrumentCount);
  const int from = cursor_;
  // Set before either entry is drawn, because DrawEntry picks the highlight by comparing with
  // cursor_; otherwise the entry being left would stay highlighted.
  cursor_ = to;
  DrawEntry(from);
  DrawEntry(cursor_);
  DrawStatus();
}

bool InstrumentListPage::Key(platform::KeyEvent key) {
  const platform::KeyEvent k = platform::PlainArrow(key);
  if (k.IsExtended()) {
    switch (k.scan) {
      case key::kUp: Move(cursor_ - 1); break;
      case key::kDown: Move(cursor_ + 1); break;
      case key::kLeft: Move(cursor_ - kPerColumn); break;
      case key::kRight: Move(cursor_ + kPerColumn); break;
      case key::kHome: Move(1); break;
      case key::kEnd: Move(song::kInstrumentCount); break;
      case key::kAltI:
        // The maker edits CurrentInstrument, so this comes first. Stepping there moves the current
        // number but not cursor_: opened on 5 and stepped up twice, the page returns with the mark
        // on 7 and the cursor on 5.
        t_.editor.CurrentInstrument = static_cast<uint8_t>(cursor_);
        InstrumentMaker(t_);
        editor::CommitPageChange(t_);
        Draw();
        break;
      case key::kF3:
        copied_ = true;
        copyFrom_ = cursor_;
        // Held by value in the page, so later edits of the source instrument do not change the
        // copy, and it goes when the page object does.
        copyBytes_ = replay::PlayedInstrument(t_, cursor_);
        copyName_ = t_.song.NameNumber(cursor_);
        DrawStatus();
        break;
      case key::kF4:
        if (!copied_) break;
        t_.song.InstrumentNumber(cursor_) = copyBytes_;
        t_.song.NameNumber(cursor_) = copyName_;
        InstrumentReplaced(t_, cursor_);
        editor::CommitPageChange(t_);
        DrawEntry(cursor_);
        break;
      default: break;
    }
    return true;
  }
  switch (k.ascii) {
    case key::kEsc: return false;
    case key::kEnter:
      t_.editor.CurrentInstrument = static_cast<uint8_t>(cursor_);
      editor::ShowInstrument(t_);
      return false;
    case key::kSpace:
      PlayInstrumentPreview(t_, replay::PlayedInstrument(t_, cursor_), cursor_);
      break;
    default: break;
  }
  return true;
}

}  // namespace fennick::instruments
