// Finding the loop among the states a render took.
#include "commands/song_loop.h"

#include <vector>

namespace fennick::commands {

std::optional<SongLoop> FindSongLoop(const RenderResult& r, std::optional<int> passes) {
  if (!r.ok || r.endedByLimit || r.passStarts.size() < 2) return std::nullopt;
  const std::vector<StateAt>& starts = r.passStarts;
  const StateAt& last = starts.back();
  for (size_t j = 1; j < starts.size(); ++j) {
    const StateAt& end = starts[j];
    // The loop's start: a row of the first pass (then the loop holds the rest of it), or the
    // start of a later pass (the first pass begins like no other: a frame already signalled, the
    // effect memory reset, the voices silenced, so a song may settle only a pass or more on).
    std::vector<const StateAt*> from;
    for (const StateAt& row : r.firstPassRows) from.push_back(&row);
    for (size_t k = 1; k < j; ++k) from.push_back(&starts[k]);
    for (const StateAt* start : from) {
      if (start->clock >= end.clock || !(start->state == end.state)) continue;
      if (!passes) return SongLoop{start->clock, end.clock, 0};
      // From the start on the song repeats the loop over and over; the render's passes end
      // where it has done so a whole number of times.
      const platform::PcClock length = end.clock - start->clock;
      if (last.clock < end.clock || (last.clock - start->clock) % length != 0 || !(last.state == end.state)) continue;
      return SongLoop{start->clock, end.clock, static_cast<int>((last.clock - start->clock) / length)};
    }
  }
  return std::nullopt;
}

}  // namespace fennick::commands
