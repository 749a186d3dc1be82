// A large terminal's extra room: the order list beside the screen and the instruments below it,
// each only where the host has room for it, following the editor and live play.
#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "shell/extra_room_view.h"
#include "support/harness.h"

namespace fennick {
namespace {

namespace key = platform::key;
using testing::Harness;

std::string PanelRow(const platform::TextPanel& panel, int row) {
  std::string text;
  for (int c = 0; c < panel.columns; ++c) text += static_cast<char>(panel.At(row, c).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ExtraRoom, NothingWithoutRoomAndEachPanelFromItsOwnSize) {
  Harness h;
  h.BootAndRun();
  h.Key(key::kTab).Run();
  EXPECT_EQ(h.host.LastExtra().beside.columns, 0) << "no room: no panels";
  EXPECT_EQ(h.host.LastExtra().below.rows, 0);

  // 132 x 43: 49 columns beside the frame, 15 rows below it.
  h.host.SetExtraRoomSize({49, 43, 82, 15});
  h.Key(key::kTab).Run();
  EXPECT_EQ(h.host.LastExtra().beside.columns, shell::kOrderColumns);
  EXPECT_EQ(h.host.LastExtra().below.rows, shell::kInstrumentRows);
  // One column short of the order list, one row short of the instruments.
  h.host.SetExtraRoomSize({shell::kOrderColumns - 1, 43, 82, shell::kInstrumentRows - 1});
  h.Key(key::kTab).Run();
  EXPECT_EQ(h.host.LastExtra().beside.columns, 0);
  EXPECT_EQ(h.host.LastExtra().below.rows, 0);
}

TEST(ExtraRoom, TheWholeOrderListAndTheInstrumentsFollowTheEditor) {
  Harness h;
  h.BootAndRun();
  auto& s = h.tracker.song;
  s.SongLength = 10;
  s.RestartPosition = 2;
  s.OrderList[9] = 0x1F;
  s.NameNumber(3).characters[0] = 'P';
  h.host.SetExtraRoomSize({49, 43, 82, 15});
  h.Ext(key::kCtrlPgDn).Key('+').Run();  // song position 1, instrument 2
  const auto& extra = h.host.LastExtra();
  EXPECT_EQ(PanelRow(extra.beside, 0), "Order list  length 10  restart 2");
  EXPECT_EQ(PanelRow(extra.beside, 1), "  0 00  00 \x10" "00  00  00  00  00  00");
  EXPECT_EQ(PanelRow(extra.beside, 2), "  8 00  1F");
  EXPECT_EQ(extra.beside.At(1, 7).attribute, 0x70) << "the editor's position 1 in inverse";
  EXPECT_EQ(extra.beside.At(2, 7).attribute, 0x07) << "position 9, within the song";
  EXPECT_EQ(PanelRow(extra.below, 0), "Instruments");
  EXPECT_EQ(PanelRow(extra.below, 3).substr(0, 6), "  3 P ");
  EXPECT_EQ(extra.below.At(2, 0).character, 0x10) << "the current instrument, 2, marked";
  EXPECT_EQ(extra.below.At(2, 1).attribute, 0x70);
  EXPECT_EQ(PanelRow(extra.below, 1 + 7).substr(0, 3), "  8");
  EXPECT_EQ(PanelRow(extra.below, 1).substr(20, 3), "  9") << "the second column from 9";
}

TEST(ExtraRoom, LivePlayMarksThePlayingPositionInTheOrderList) {
  Harness h;
  h.BootAndRun();
  h.tracker.song.SongLength = 3;
  h.host.SetExtraRoomSize({49, 43, 82, 15});
  h.Key(key::kCtrlP).Run();
  ASSERT_TRUE(h.tracker.replay.Progress.live);
  const auto& extra = h.host.LastExtra();
  EXPECT_EQ(extra.beside.At(1, 3).attribute, 0x1E) << "position 0 playing: yellow on blue";
  h.Key(key::kCtrlP).Run();
}

}  // namespace
}  // namespace fennick
