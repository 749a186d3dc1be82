// The vector path: one computation of channels 0-7 in 256-bit vectors, a channel to a 32-bit
// lane, with the waveform and exp table look-ups gathered. Built for x86-64 with AVX2 code in
// functions of their own, chosen at run time when the processor has AVX2.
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
template <bool Six, class T>
OPL2_AVX2 void Store(T* p, __m256i v) {
  // With six channels, lanes 6 and 7 (channels 6 and 7, run by the rhythm code) keep their value.
  if constexpr (Six) v = _mm256_blend_epi32(v, Load(p), 0xC0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight 16-bit table entries at 32-bit indexes (the tables end in kGatherPad entries, so the
// 32-bit read of the last entry stays inside).
OPL2_AVX2 __m256i GatherWave(__m256i index) {
  const __m256i w = _mm256_i32gather_epi32(reinterpret_cast<const int*>(tables::kWaves.data()), index, 2);
  return _mm256_and_si256(w, _mm256_set1_epi32(0xFFFF));
}
OPL2_AVX2 __m256i GatherSignedExp(__m256i index) {
  const __m256i m = _mm256_i32gather_epi32(reinterpret_cast<const int*>(tables::kSignedExp.data()), index, 2);
  return _mm256_srai_epi32(_mm256_slli_epi32(m, 16), 16);
}

// The operator value: waveform entry at (phase + input) mod 1024, plus the attenuation, into the
// signed exp table.
OPL2_AVX2 __m256i Operator(__m256i phase, __m256i input, __m256i waveBase, __m256i att8) {
  const __m256i index = _mm256_add_epi32(_mm256_and_si256(_mm256_add_epi32(phase, input), _mm256_set1_epi32(1023)), waveBase);
  return GatherSignedExp(_mm256_add_epi32(GatherWave(index), att8));
}

OPL2_AVX2 int32_t Sum(__m256i v) {
  __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
  s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
  return _mm_cvtsi128_si32(s);
}

template <bool Six>
__attribute__((target("avx2"))) LaneMix Channels(Lanes& l) {
  constexpr int kCa = kCarrierLanes;
  // Phases from the accumulators before this sample's increment.
  const __m256i accM = Load(l.acc.data()), accC = Load(l.acc.data() + kCa);
  Store<Six>(l.acc.data(), _mm256_add_epi32(accM, Load(l.inc.data())));
  Store<Six>(l.acc.data() + kCa, _mm256_add_epi32(accC, Load(l.inc.data() + kCa)));
  const __m256i phaseM = _mm256_srli_epi32(accM, 32 - 10), phaseC = _mm256_srli_epi32(accC, 32 - 10);

  // Modulators, with feedback from the last two values.
  const __m256i fb = _mm256_and_si256(_mm256_srav_epi32(Load(l.fbSum.data()), Load(l.fbShift.data())), Load(l.fbMask.data()));
  const __m256i m = Operator(phaseM, fb, Load(l.waveBase.data()), Load(l.att8.data()));
  Store<Six>(l.fbSum.data(), _mm256_add_epi32(m, Load(l.out1.data())));
  Store<Six>(l.out1.data(), m);

  // Carriers, modulated by this computation's modulator values.
  const __m256i modIn = _mm256_and_si256(m, Load(l.modMask.data()));
  const __m256i c = Operator(phaseC, modIn, Load(l.waveBase.data() + kCa), Load(l.att8.data() + kCa));
  Store<Six>(l.out1.data() + kCa, c);

  const __m256i heardM = _mm256_and_si256(m, Load(l.heard.data()));
  const __m256i heardC = _mm256_and_si256(c, Load(l.heard.data() + kCa));
  // Channels 0-5 are heard in their own sample, the carriers of channels 6-8 one sample later.
  const __m256i low6 = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0);
  if constexpr (Six) {
    return {Sum(_mm256_and_si256(_mm256_add_epi32(heardM, heardC), low6)), 0, 0};
  } else {
    const int32_t c6 = _mm256_extract_epi32(heardC, 6), c7 = _mm256_extract_epi32(heardC, 7);
    return {Sum(_mm256_add_epi32(heardM, _mm256_and_si256(heardC, low6))), c6 + c7, c7};
  }
}

constexpr LaneKernels kAvx2 = {Channels<false>, Channels<true>};

}  // namespace
#endif

const LaneKernels* VectorKernels() {
#ifdef OPL2_HAVE_AVX2_PATH
  if (__builtin_cpu_supports("avx2")) return &kAvx2;
#endif
  return nullptr;
}

}  // namespace opl2
