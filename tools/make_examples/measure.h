// Figures of a sound or a song, measured on the chip's samples of a headless render: what the
// sound set is tuned by (peak level, decay, spectrum) without listening.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"

namespace fennick::examples {

// The chip's samples of a render of `song` (written to a file in `workDir`), with `seconds`
// as the render's limit when given (0: to the song's end). Throws with the render's reason.
// `mute` lists channels 0..8 switched off.
std::vector<int16_t> RenderSamples(const song::Song& song, const std::string& workDir, double seconds,
                                   const std::vector<int>& mute = {});

// dBFS of the largest sample magnitude (-inf for silence).
double PeakDb(const std::vector<int16_t>& samples, size_t from = 0, size_t count = SIZE_MAX);
double RmsDb(const std::vector<int16_t>& samples, size_t from, size_t count);

// Prints, for every sound of the set, its peak on C-1, C-2 and C-3, its level over time with a
// release after about one second, and the strongest partials near its start and after half a
// second; then every example song's length and peak.
int PrintMeasurements(const std::string& workDir);

}  // namespace fennick::examples
