// Spectrum bars and voice switches.
#include "replay/note_spectrum.h"

#include "replay/voice.h"
#include "replay/replay_context.h"

namespace fennick::replay {

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kLowerHalf = 220;
constexpr uint8_t kFullBlock = 219;
constexpr uint8_t kDoubleLine = 205;
}  // namespace

// Splits the level into full cells of 16 and a remainder that shapes the cell above them. Level 40
// gives full 2 and part 8: blank, lower half, full, full.
void BarCharacters(uint8_t level, uint8_t out[4]) {
  const int full = level / 16;
  const int part = level % 16;
  // Level 64 needs this early exit: with full at 4 the code below would put its zero remainder in
  // the top cell as a blank.
  if (full >= 4) {
    for (int i = 0; i < 4; ++i) out[i] = kFullBlock;
    return;
  }
  int i = 0;
  for (; i < 3 - full; ++i) out[i] = kBlank;
  out[i++] = part == 0 ? kBlank : part <= 8 ? kLowerHalf : kFullBlock;
  for (; i < 4; ++i) out[i] = kFullBlock;
}

void UpdateSpectrum(ReplayContext& t) {
  auto& r = t.replay;
  for (int n = 1; n <= song::kNoteCount; ++n) {
    auto& bar = r.BarLevel[static_cast<size_t>(n)];
    auto& hit = r.NoteHit[static_cast<size_t>(n)];
    // The fall comes before the comparison, so a new hit shows at its whole height: bar 10 with
    // hit 30 becomes 30. The hit then drops to 29 and sinks along with the bar instead of holding
    // it up.
    if (bar > 0) --bar;
    if (hit > bar) bar = hit;
    if (hit > 0) --hit;
  }
  if (t.listener) t.listener->SpectrumChanged();
}

void DrawSpectrum(ReplayContext& t, int rows) {
  auto& video = t.Video();
  for (int n = 1; n <= song::kNoteCount; ++n) {
    uint8_t cells[4];
    BarCharacters(t.replay.BarLevel[static_cast<size_t>(n)], cells);
    // `rows` must not exceed 4, the size of `cells`.
    for (int row = 0; row < rows; ++row) video.PutCharacter(row, 43 + n, cells[row]);
  }
}

void DrawVoiceIndicator(ReplayContext& t, int channel) {
  auto& con = t.Con();
  con.ConsoleGoto(9 + 8 * channel, 6);
  con.SetTextColour(7);
  if (t.replay.ChannelEnabled[static_cast<size_t>(channel)] == 1) {
    const char on[] = {'O', 'n', ' ', static_cast<char>(kDoubleLine)};
    con.ConsoleWrite(std::string_view(on, 4));
  } else {
    // The fourth cell becomes a blank: a gap in the frame line.
    con.SetTextColour(8);
    con.ConsoleWrite("Off ");
  }
  con.SetTextColour(7);
}

void ToggleVoice(ReplayContext& t, int channel) {
  auto& enabled = t.replay.ChannelEnabled[static_cast<size_t>(channel)];
  enabled = enabled == 0 ? 1 : 0;
  if (enabled == 1) {
    // The next instrument number in the channel loads the instrument again.
    t.replay.ChannelInstrument[static_cast<size_t>(channel)] = 0;
  } else {
    // The sequencer skips disabled channels, so no later cell would end a note still sounding
    // here.
    SilenceVoice(t, channel);
  }
  if (t.listener) t.listener->VoiceSwitched(channel);
}

}  // namespace fennick::replay
