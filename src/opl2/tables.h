// The chip's ROMs and the tables derived from them, all computed at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace opl2::tables {

// Log-sin ROM read from the die: LS[i] = round(-log2(sin((i + 1/2) * pi / 512)) * 256), a quarter
// sine in 1/256-octave attenuation steps.
inline constexpr std::array<uint16_t, 256> kLogSin = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013, 979, 949, 920, 894, 869,
    846, 825, 804, 785, 767, 749, 732, 717, 701, 687, 672, 659, 646, 633, 621, 609,
    598, 587, 576, 566, 556, 546, 536, 527, 518, 509, 501, 492, 484, 476, 468, 461,
    453, 446, 439, 432, 425, 418, 411, 405, 399, 392, 386, 380, 375, 369, 363, 358,
    352, 347, 341, 336, 331, 326, 321, 316, 311, 307, 302, 297, 293, 289, 284, 280,
    276, 271, 267, 263, 259, 255, 251, 248, 244, 240, 236, 233, 229, 226, 222, 219,
    215, 212, 209, 205, 202, 199, 196, 193, 190, 187, 184, 181, 178, 175, 172, 169,
    167, 164, 161, 159, 156, 153, 151, 148, 146, 143, 141, 138, 136, 134, 131, 129,
    127, 125, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 98, 96,
    94, 92, 91, 89, 87, 85, 83, 82, 80, 78, 77, 75, 74, 72, 70, 69,
    67, 66, 64, 63, 62, 60, 59, 57, 56, 55, 53, 52, 51, 49, 48, 47,
    46, 45, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
    29, 28, 27, 26, 25, 24, 23, 23, 22, 21, 20, 20, 19, 18, 17, 17,
    16, 15, 15, 14, 13, 13, 12, 12, 11, 10, 10, 9, 9, 8, 8, 7,
    7, 7, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2,
    2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,};

// Exp ROM: X[i] = round((2^(i/256) - 1) * 1024); the hidden leading one makes the significand
// 1024 + X.
inline constexpr std::array<uint16_t, 256> kExp = {
    0, 3, 6, 8, 11, 14, 17, 20, 22, 25, 28, 31, 34, 37, 40, 42,
    45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81, 84, 87, 90,
    93, 96, 99, 102, 105, 108, 111, 114, 117, 120, 123, 126, 130, 133, 136, 139,
    142, 145, 148, 152, 155, 158, 161, 164, 168, 171, 174, 177, 181, 184, 187, 190,
    194, 197, 200, 204, 207, 210, 214, 217, 220, 224, 227, 231, 234, 237, 241, 244,
    248, 251, 255, 258, 262, 265, 268, 272, 276, 279, 283, 286, 290, 293, 297, 300,
    304, 308, 311, 315, 318, 322, 326, 329, 333, 337, 340, 344, 348, 352, 355, 359,
    363, 367, 370, 374, 378, 382, 385, 389, 393, 397, 401, 405, 409, 412, 416, 420,
    424, 428, 432, 436, 440, 444, 448, 452, 456, 460, 464, 468, 472, 476, 480, 484,
    488, 492, 496, 501, 505, 509, 513, 517, 521, 526, 530, 534, 538, 542, 547, 551,
    555, 560, 564, 568, 572, 577, 581, 585, 590, 594, 599, 603, 607, 612, 616, 621,
    625, 630, 634, 639, 643, 648, 652, 657, 661, 666, 670, 675, 680, 684, 689, 693,
    698, 703, 708, 712, 717, 722, 726, 731, 736, 741, 745, 750, 755, 760, 765, 770,
    774, 779, 784, 789, 794, 799, 804, 809, 814, 819, 824, 829, 834, 839, 844, 849,
    854, 859, 864, 869, 874, 880, 885, 890, 895, 900, 906, 911, 916, 921, 927, 932,
    937, 942, 948, 953, 959, 964, 969, 975, 980, 986, 991, 996, 1002, 1007, 1013, 1018,};

// Attenuations at or above this many log units give magnitude 0.
inline constexpr int kSilentLog = 3072;
// Largest envelope attenuation an operator can have, in envelope units: level 511, TL 63 (252),
// KSL 6 dB/oct at the top key (4 * 56) and deep tremolo (26).
inline constexpr int kMaxAttenuation = 511 + 252 + 224 + 26;
// Log attenuations the operator path forms: a waveform entry (up to kSilentLog) + 8 * attenuation.
inline constexpr int kLogRange = kSilentLog + 8 * kMaxAttenuation + 1;

// Log to linear: M(t) = floor(2 * (1024 + X[255 - t mod 256]) / 2^floor(t / 256)), 0 from 3072 on.
constexpr int LogToLinear(int t) {
  return t >= kSilentLog ? 0 : (2 * (1024 + kExp[255 - (t & 255)])) >> (t >> 8);
}

// The operator value in one look-up: entries [0, kLogRange) give +M(t), entries from
// kNegativeHalf on give the ones' complement -M(t) - 1 of the negative half-wave.
inline constexpr int kNegativeHalf = kLogRange;
inline constexpr std::array<int16_t, 2 * kLogRange> kSignedExp = [] {
  std::array<int16_t, 2 * kLogRange> m{};
  for (int t = 0; t < kLogRange; ++t) {
    m[t] = static_cast<int16_t>(LogToLinear(t));
    m[kNegativeHalf + t] = static_cast<int16_t>(~LogToLinear(t));
  }
  return m;
}();

// Waveforms per 10-bit phase, as offsets into kSignedExp: the log-sin value, kSilentLog in the
// silent parts (an exact, positive 0), plus kNegativeHalf on the negative half-wave of the sine.
// The four waveforms one after the other: waveform WS at offset 1024 * WS.
inline constexpr int kWaveLength = 1024;
inline constexpr std::array<uint16_t, 4 * kWaveLength> kWaves = [] {
  std::array<uint16_t, 4 * kWaveLength> w{};
  for (int phase = 0; phase < kWaveLength; ++phase) {
    const int i = phase & 255;
    const bool mirror = phase & 256;  // quarters 1 and 3 read the ROM backwards
    const bool upper = phase & 512;   // second half of the cycle
    const int ls = kLogSin[mirror ? 255 - i : i];
    w[0 * kWaveLength + phase] = static_cast<uint16_t>(ls + (upper ? kNegativeHalf : 0));  // sine
    w[1 * kWaveLength + phase] = static_cast<uint16_t>(upper ? kSilentLog : ls);           // half-sine
    w[2 * kWaveLength + phase] = static_cast<uint16_t>(ls);                                // abs-sine
    w[3 * kWaveLength + phase] = static_cast<uint16_t>(mirror ? kSilentLog : kLogSin[i]);  // pulse-sine
  }
  return w;
}();

// MULT index -> doubled multiplier (1/2, 1 .. 10, 10, 12, 12, 15, 15).
inline constexpr std::array<uint8_t, 16> kMultiplier2 = {1, 2, 4, 6, 8, 10, 12, 14,
                                                         16, 18, 20, 20, 24, 24, 30, 30};

// Key-scale level base by F-number bits 9-6, in 0.75 dB units (6 dB/octave curve).
inline constexpr std::array<uint8_t, 16> kKslBase = {0, 24, 32, 37, 40, 43, 45, 47,
                                                     48, 50, 51, 52, 53, 54, 55, 56};

// Envelope step sizes. The shared counter gives each sample a context (p, q = T mod 4, lambda =
// 1 + trailing zeros of T, or 0 for T = 0 or more than 12 zeros); a row per context holds the step
// size code s (0 = no step, 1..3 = +1/+2/+4 or attack divisor 8/4/2) for every effective rate
// 0..63, and column 64 (a rate register of 0, or an attack that never steps) is always 0.
inline constexpr int kNoStep = 64;
// Column 65 reads kAttention in every row: a slot parked there takes the full envelope path in
// every sample, whatever the counter says.
inline constexpr int kAttentionColumn = 65;
inline constexpr uint8_t kAttention = 0x80;
inline constexpr int kStepColumns = 66;
inline constexpr int kLambdas = 14;
constexpr int StepRowIndex(int p, int q, int lambda) { return (p * 4 + q) * kLambdas + lambda; }
inline constexpr std::array<std::array<uint8_t, kStepColumns>, 2 * 4 * kLambdas> kEnvSteps = [] {
  // d(L, q): the extra step of rates 12-15 for these (L, q) pairs.
  constexpr uint8_t kExtra[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
  std::array<std::array<uint8_t, kStepColumns>, 2 * 4 * kLambdas> rows{};
  for (int p = 0; p < 2; ++p)
    for (int q = 0; q < 4; ++q)
      for (int lambda = 0; lambda < kLambdas; ++lambda) {
        auto& row = rows[StepRowIndex(p, q, lambda)];
        for (int r = 0; r < 64; ++r) {
          const int big = r >> 2, low = r & 3;
          int s;
          if (big <= 11) {
            const int sum = big + lambda;
            s = p && (sum == 12 || (sum == 13 && low >= 2) || (sum == 14 && (low & 1))) ? 1 : 0;
          } else {
            s = big - 12 + kExtra[low][q];
            if (s > 3) s = 3;
            if (s == 0) s = p;
          }
          row[r] = static_cast<uint8_t>(s);
        }
        row[kNoStep] = 0;
        row[kAttentionColumn] = kAttention;
      }
  return rows;
}();

// Per row, the columns 0-63 whose step is not 0 (bit c for column c).
inline constexpr std::array<uint64_t, 2 * 4 * kLambdas> kStepColumnsOfRow = [] {
  std::array<uint64_t, 2 * 4 * kLambdas> masks{};
  for (std::size_t row = 0; row < masks.size(); ++row)
    for (int c = 0; c < 64; ++c)
      if (kEnvSteps[row][c]) masks[row] |= uint64_t{1} << c;
  return masks;
}();
static_assert(kNoStep == 64 && kAttentionColumn == 65, "columns 64 and 65 are never and always stepping");

}  // namespace opl2::tables
