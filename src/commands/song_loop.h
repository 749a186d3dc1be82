// Where a render's sound repeats itself: a stretch that ends exactly where the song goes on into
// one of its passes and begins where the replay was in the same state, so that playing it again
// and again is playing the song on.
#pragma once

#include <optional>

#include "commands/song_render.h"
#include "platform/host.h"

namespace fennick::commands {

struct SongLoop {
  platform::PcClock start = 0, end = 0;
  // The times a player plays the loop, the first included, for the render's passes; 0 when no
  // pass count was asked for.
  int loops = 0;
};

// The loop of a render played to its end that ends at the earliest pass start, beginning at the
// earliest row of the first pass or pass start in the same state. With a pass count the loop
// must make up the render's passes exactly: the start of the pass after the last lies a whole
// number of loops after the loop's start. None when a limit ended the render or no such states
// are equal.
std::optional<SongLoop> FindSongLoop(const RenderResult& result, std::optional<int> passes);

}  // namespace fennick::commands
