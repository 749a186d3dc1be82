// The effect of one channel's cell for one tick: arpeggio, slides, portamento, volume slide,
// release, position jump, set volume, pattern break and set speed.
#pragma once

namespace fennick::replay {
struct ReplayContext;
}

namespace fennick::replay {

// The effect numbers as the quick help names them.
namespace effect {
constexpr int kArpeggio = 0x0, kSlideUp = 0x1, kSlideDown = 0x2, kPortamento = 0x3;
constexpr int kVolumeSlide5 = 0x5, kVolumeSlide6 = 0x6, kRelease = 0x8, kVolumeSlide = 0xA;
constexpr int kPositionJump = 0xB, kSetVolume = 0xC, kPatternBreak = 0xD, kSetSpeed = 0xF;
}  // namespace effect

// Carries out the effect in the WorkPattern's cell (row, channel) for tick 0 (right after the
// cell's note and instrument were handled) or one of the ticks 1..Speed. Effect numbers
// beyond 15, which only a damaged file can hold, do nothing.
void ApplyEffect(ReplayContext& t, int channel, int row, int tick);

}  // namespace fennick::replay
