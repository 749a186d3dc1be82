// The vector path: one computation of channels 0-5 in 256-bit vectors, a channel to a 32-bit
// lane (the phase, feedback, modulation and mix arithmetic; the table look-ups one lane at a
// time). Built for x86-64 with AVX2 code in functions of their own, chosen at run time when the
// processor has AVX2.
#include "opl2/lanes.h"
#include "opl2/tables.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define OPL2_HAVE_AVX2_PATH 1
#endif

namespace opl2 {

#ifdef OPL2_HAVE_AVX2_PATH
namespace {

#define OPL2_AVX2 __attribute__((target("avx2"))) inline

OPL2_AVX2 __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
OPL2_AVX2 __m256i Load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
template <class T>
OPL2_AVX2 void Store(T* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Index of the waveform entry at (phase + input) mod 1024.
OPL2_AVX2 __m256i WaveIndex(__m256i phase, __m256i input, __m256i waveBase) {
  return _mm256_add_epi32(_mm256_and_si256(_mm256_add_epi32(phase, input), _mm256_set1_epi32(1023)), waveBase);
}

// The operator values, waveform entry plus attenuation into the signed exp table, looked up one
// channel at a time: a gather's latency is long on some processors (the modulators' values lead
// from one sample to the next, through the feedback), and with six channels it saves little.
OPL2_AVX2 __m256i LookedUpOperator(__m256i waveIndex, const uint32_t* att8) {
  alignas(32) uint32_t i[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(i), waveIndex);
  auto value = [&i, att8](int c) -> int32_t { return tables::kSignedExp[tables::kWaves[i[c]] + att8[c]]; };
  const __m128i lo = _mm_setr_epi32(value(0), value(1), value(2), value(3));
  const __m128i hi = _mm_setr_epi32(value(4), value(5), 0, 0);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

OPL2_AVX2 int32_t Sum(__m256i v) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
}

__attribute__((target("avx2"))) int32_t SixChannels(Lanes& l) {
  static_assert(kVectorChannels == 6 && LaneOf(ModulatorSlot(5)) == 5 && LaneOf(CarrierSlot(5)) == kCarrierLanes + 5);
  constexpr int kCa = kCarrierLanes;
  // Phases from the accumulators before this sample's increment.
  const __m256i accM = Load(l.acc.data()), accC = Load(l.acc.data() + kCa);
  Store(l.acc.data(), _mm256_add_epi32(accM, Load(l.inc.data())));
  Store(l.acc.data() + kCa, _mm256_add_epi32(accC, Load(l.inc.data() + kCa)));
  const __m256i phaseM = _mm256_srli_epi32(accM, 32 - 10), phaseC = _mm256_srli_epi32(accC, 32 - 10);

  // Modulators, with feedback from the last two values.
  const __m256i fb = _mm256_and_si256(_mm256_srav_epi32(Load(l.fbSum.data()), Load(l.fbShift.data())), Load(l.fbMask.data()));
  const __m256i m = LookedUpOperator(WaveIndex(phaseM, fb, Load(l.waveBase.data())), l.att8.data());
  Store(l.fbSum.data(), _mm256_add_epi32(m, Load(l.out1.data())));
  Store(l.out1.data(), m);

  // Carriers, modulated by this computation's modulator values.
  const __m256i modIn = _mm256_and_si256(m, Load(l.modMask.data()));
  const __m256i c = LookedUpOperator(WaveIndex(phaseC, modIn, Load(l.waveBase.data() + kCa)), l.att8.data() + kCa);
  Store(l.out1.data() + kCa, c);

  const __m256i heardM = _mm256_and_si256(m, Load(l.heard.data()));
  const __m256i heardC = _mm256_and_si256(c, Load(l.heard.data() + kCa));
  const __m256i six = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
  return Sum(_mm256_and_si256(_mm256_add_epi32(heardM, heardC), six));
}

}  // namespace
#undef OPL2_AVX2
#endif

LaneKernel VectorKernel() {
#ifdef OPL2_HAVE_AVX2_PATH
  // The processor's features are read once (also for chips made before main, by static objects).
  static const bool kAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  if (kAvx2) return SixChannels;
#endif
  return nullptr;
}

}  // namespace opl2
