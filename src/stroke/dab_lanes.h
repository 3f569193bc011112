// The four- and eight-pixel mixes of the round dab's span path (SSE2 and
// AVX2), shared by the span writer and the plain round dab's fused rows:
// the colour constants taken once per dab, then one call per group of four
// or eight pixels. Internal to the dab files of the stroke engine.
#pragma once
#include <cstdint>
#include <cstring>

#include "stroke/dab_internal.h"
#include "stroke/dab_stage.h"

#if defined(__SSE2__)
#include <emmintrin.h>

// Four pixels of the ceiling-free mix at once, lanes = pixels, with the same
// operations in the same order as the span writer's one-pixel loop, so a pixel
// comes out the same whichever of the two draws it.
inline __m128 choose(__m128 m, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }

// What the four-pixel mix keeps for the whole dab.
struct _mixfour {
  __m128 c257[3];
  __m128i fast[3];  // the plain colour, as the pack wants it
  __m128i opaque;   // two pixels of the plain colour at full alpha
  __m128i colour;   // the same pixels with alpha 0
  __m128 pixel257;  // one pixel of the colour times 257, 65535 for alpha
  // One pixel of `opaque` as one number: most fours of a new colour differ
  // from it in their first pixel.
  uint64_t opaqueBits;
  // Whether the mix leaves a pixel of `opaque` as it is at any opacity, as
  // for the eight-pixel mix.
  bool settles;
  explicit _mixfour(const _dabspan& k) {
    const uint16_t* f = k.fast;
    settles = 65535 * kUnit == 1.0f;
    for (int c = 0; c < 3; ++c) settles = settles && k.C257[c] == float(f[c]);
    for (int c = 0; c < 3; ++c) {
      c257[c] = _mm_set1_ps(k.C257[c]);
      fast[c] = _mm_set1_epi32(int(f[c]) - 32768);
    }
    opaque = _mm_set_epi16(int16_t(0xffff), int16_t(f[2]), int16_t(f[1]), int16_t(f[0]), int16_t(0xffff),
                           int16_t(f[2]), int16_t(f[1]), int16_t(f[0]));
    colour = _mm_set_epi16(0, int16_t(f[2]), int16_t(f[1]), int16_t(f[0]), 0, int16_t(f[2]), int16_t(f[1]),
                           int16_t(f[0]));
    pixel257 = _mm_setr_ps(k.C257[0], k.C257[1], k.C257[2], 65535.0f);
    opaqueBits = uint64_t(f[0]) | uint64_t(f[1]) << 16 | uint64_t(f[2]) << 32 | uint64_t(0xffff) << 48;
  }
  // The mix's constants, loaded once per dab rather than per group.
  __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f), top = _mm_set1_ps(65535.0f);
  __m128 unit = _mm_set1_ps(kUnit), faint = _mm_set1_ps(0.0001f), opaqueAt = _mm_set1_ps(0.999f);
  __m128i bias = _mm_set1_epi32(32768), flip = _mm_set1_epi16(int16_t(0x8000)), fullAlpha = _mm_set1_epi32(65535);
  __m128i fullWords = _mm_set1_epi16(-1);  // every bit of every 16-bit value
};

// The mix of four pixels below: kAnyFull when some lane is opaque, kAnyKeep
// when some lane keeps its pixel. Without either, the choices for those
// lanes give back their other operand, so they are left out: the bytes are
// the same.
// kOpaqueOld: every pixel's alpha is full, which reads as exactly 1, so
// A * op is op and every lane comes out with a full alpha again (a mixed
// lane's max(A, S) is at least 1, an opaque lane takes it, a kept lane
// keeps it).
template <bool kAnyFull, bool kAnyKeep, bool kOpaqueOld>
__attribute__((always_inline)) inline void mixFourLanes(const _mixfour& m4, __m128 op, __m128 full, __m128 keep,
                                                        const __m128 old[3], __m128i a32, uint16_t* p) {
  static_assert(65535 * kUnit == 1.0f);
  const __m128 one = m4.one;
  __m128 A, S, old3;
  if constexpr (kOpaqueOld) {
    S = _mm_sub_ps(_mm_add_ps(one, op), op);
  } else {
    old3 = _mm_cvtepi32_ps(a32);
    A = _mm_mul_ps(old3, m4.unit);
    S = _mm_sub_ps(_mm_add_ps(A, op), _mm_mul_ps(A, op));
  }
  __m128 wNew;
  if constexpr (kAnyKeep) {
    const __m128 inv = _mm_div_ps(one, choose(keep, one, S));
    // A weight of 0 keeps a channel to the bit.
    wNew = _mm_andnot_ps(keep, _mm_mul_ps(op, inv));
  } else {
    wNew = _mm_mul_ps(op, _mm_div_ps(one, S));
  }
  const __m128i fullI = _mm_castps_si128(full);
  __m128i out[4];
  for (int c = 0; c < 3; ++c) {
    // The mix stays below 65536 wherever it is kept, so truncating alone
    // gives what the one-pixel loop's clamp gives.
    const __m128 m = _mm_add_ps(_mm_add_ps(old[c], _mm_mul_ps(_mm_sub_ps(m4.c257[c], old[c]), wNew)), m4.half);
    const __m128i v = _mm_sub_epi32(_mm_cvttps_epi32(m), m4.bias);
    if constexpr (kAnyFull)
      out[c] = _mm_or_si128(_mm_and_si128(fullI, m4.fast[c]), _mm_andnot_si128(fullI, v));
    else
      out[c] = v;
  }
  if constexpr (kOpaqueOld) {
    out[3] = _mm_set1_epi32(65535 - 32768);
  } else {
    __m128 alpha = _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(A, S), one), m4.top), m4.half);
    if constexpr (kAnyFull) alpha = choose(full, m4.top, alpha);
    if constexpr (kAnyKeep) alpha = choose(keep, old3, alpha);
    out[3] = _mm_sub_epi32(_mm_cvttps_epi32(alpha), m4.bias);
  }
  // Back to RGBA pixels; values are 0..65535, shifted into the signed
  // range for the saturating pack and back.
  const __m128i rgOut = _mm_xor_si128(_mm_packs_epi32(out[0], out[1]), m4.flip);
  const __m128i baOut = _mm_xor_si128(_mm_packs_epi32(out[2], out[3]), m4.flip);
  const __m128i u0 = _mm_unpacklo_epi16(rgOut, baOut), u1 = _mm_unpackhi_epi16(rgOut, baOut);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_unpacklo_epi16(u0, u1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_unpackhi_epi16(u0, u1));
}

// The mix below for four pixels from p that hold the dab's own colour
// (sameColourMatch), when m4 settles: they keep it whatever their weights,
// as the move towards it is zero, so only their alphas are worked out, by
// the same operations.
inline void mixFourAlpha(const _mixfour& m4, __m128 op, uint16_t* p) {
  const __m128 faint = _mm_cmple_ps(op, m4.faint);
  const int faintLanes = _mm_movemask_ps(faint);
  if (faintLanes == 15) return;
  const __m128 full = _mm_cmpge_ps(op, m4.opaqueAt);
  const int fullLanes = _mm_movemask_ps(full);
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  // Each pixel's alpha into the 32-bit lane of the pixel.
  const __m128i a32 = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_srli_epi64(lo, 48)),
                                                      _mm_castsi128_ps(_mm_srli_epi64(hi, 48)), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128 one = m4.one;
  const __m128 old3 = _mm_cvtepi32_ps(a32);
  const __m128 A = _mm_mul_ps(old3, m4.unit);
  const __m128 S = _mm_sub_ps(_mm_add_ps(A, op), _mm_mul_ps(A, op));
  __m128 alpha = _mm_add_ps(_mm_mul_ps(_mm_min_ps(_mm_max_ps(A, S), one), m4.top), m4.half);
  if (fullLanes) alpha = choose(full, m4.top, alpha);
  if (faintLanes) alpha = choose(faint, old3, alpha);
  // Back beside the colour: the upper 16 bits of the pixel's second half.
  const __m128i shifted = _mm_slli_epi32(_mm_cvttps_epi32(alpha), 16), zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(m4.colour, _mm_unpacklo_epi32(zero, shifted)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_or_si128(m4.colour, _mm_unpackhi_epi32(zero, shifted)));
}

// mixFourLanes<false, false, true> for four pixels lo, hi (two each) in the
// order they lie: each pixel's four channels in one vector, so nothing is
// moved between pixels but each pixel's weight. The alpha lane moves
// towards 65535 from 65535, which gives back the full alpha the other mix
// writes; the colour lanes take the same operations as there.
__attribute__((always_inline)) inline void mixFourOpaque(const _mixfour& m4, __m128 op, __m128i lo, __m128i hi,
                                                         uint16_t* p) {
  const __m128 one = m4.one;
  const __m128 S = _mm_sub_ps(_mm_add_ps(one, op), op);
  // For every op from 0.0001 to 0.999, S is 1 or the float just below it,
  // whose reciprocals are 1 and the float just above it: 1 / S is picked
  // from the two without a division.
  const __m128 inv = _mm_castsi128_ps(_mm_sub_epi32(_mm_castps_si128(one), _mm_castps_si128(_mm_cmplt_ps(S, one))));
  const __m128 wNew = _mm_mul_ps(op, inv);
  const __m128i zero = _mm_setzero_si128(), w = _mm_castps_si128(wNew);
  const auto pixel = [&](__m128i px, int lane) {
    const __m128 old = _mm_cvtepi32_ps(px);
    const __m128 wl = _mm_castsi128_ps(lane == 0   ? _mm_shuffle_epi32(w, 0x00)
                                       : lane == 1 ? _mm_shuffle_epi32(w, 0x55)
                                       : lane == 2 ? _mm_shuffle_epi32(w, 0xaa)
                                                   : _mm_shuffle_epi32(w, 0xff));
    const __m128 m = _mm_add_ps(_mm_add_ps(old, _mm_mul_ps(_mm_sub_ps(m4.pixel257, old), wl)), m4.half);
    return _mm_sub_epi32(_mm_cvttps_epi32(m), m4.bias);
  };
  const __m128i v0 = pixel(_mm_unpacklo_epi16(lo, zero), 0), v1 = pixel(_mm_unpackhi_epi16(lo, zero), 1);
  const __m128i v2 = pixel(_mm_unpacklo_epi16(hi, zero), 2), v3 = pixel(_mm_unpackhi_epi16(hi, zero), 3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(_mm_packs_epi32(v0, v1), m4.flip));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), _mm_xor_si128(_mm_packs_epi32(v2, v3), m4.flip));
}

// kInOrder: fours whose lanes are all mixed over paint of full alpha take
// mixFourOpaque, worth its test where most fours do (the rows of a big dab
// over old paint), not in the rim of a small one.
template <bool kInOrder = false>
__attribute__((always_inline)) inline void mixFour(const _mixfour& m4, __m128 op, uint16_t* p) {
  // Nothing to write: the ends of a row beyond the reach.
  const __m128 faint = _mm_cmple_ps(op, m4.faint);
  const int faintLanes = _mm_movemask_ps(faint);
  if (faintLanes == 15) return;
  const __m128 full = _mm_cmpge_ps(op, m4.opaqueAt);
  const int fullLanes = _mm_movemask_ps(full);
  if (fullLanes == 15) {
    // Four opaque pixels: written without reading what was there.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), m4.opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), m4.opaque);
    return;
  }
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  const __m128i zero = _mm_setzero_si128();
  const __m128 none = _mm_setzero_ps();
  // Every lane mixed: over old paint of full alpha (the alphas of pixels 0
  // and 2, 1 and 3 together have all their bits set) in pixel order.
  const bool mixedAll = (faintLanes | fullLanes) == 0;
  if (kInOrder && mixedAll &&
      (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(lo, hi), m4.fullWords)) & 0xc0c0) == 0xc0c0) {
    mixFourOpaque(m4, op, lo, hi, p);
    return;
  }
  // Split the four RGBA pixels into one vector per channel.
  const __m128i t0 = _mm_unpacklo_epi16(lo, hi), t1 = _mm_unpackhi_epi16(lo, hi);
  const __m128i rg = _mm_unpacklo_epi16(t0, t1), ba = _mm_unpackhi_epi16(t0, t1);
  const __m128 old[3] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(rg, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(rg, zero)),
                         _mm_cvtepi32_ps(_mm_unpacklo_epi16(ba, zero))};
  const __m128i a32 = _mm_unpackhi_epi16(ba, zero);
  if (mixedAll) {
    mixFourLanes<false, false, false>(m4, op, none, none, old, a32, p);
    return;
  }
  // A lane keeps its pixel when faint or when nothing is there to mix, and
  // S = 0 only where op and A are both 0: the faint lanes are the kept ones.
  if (faintLanes == 0) {
    if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a32, m4.fullAlpha))) == 15)
      mixFourLanes<true, false, true>(m4, op, full, none, old, a32, p);
    else
      mixFourLanes<true, false, false>(m4, op, full, none, old, a32, p);
    return;
  }
  if (fullLanes == 0)
    mixFourLanes<false, true, false>(m4, op, full, faint, old, a32, p);
  else
    mixFourLanes<true, true, false>(m4, op, full, faint, old, a32, p);
}
template <bool kInOrder = false>
__attribute__((always_inline)) inline void mixFour(const _mixfour& m4, const float* opIn, uint16_t* p) {
  mixFour<kInOrder>(m4, _mm_loadu_ps(opIn), p);
}

// Which 16-bit values of the four pixels from p match the dab's colour at
// full alpha (pixels 0 and 2, 1 and 3 together), a byte mask; 0 where the
// colour does not settle.
inline int matchFour(const _mixfour& m4, const uint16_t* p) {
  if (!m4.settles) return 0;
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(q), m4.opaque),
                                     _mm_cmpeq_epi16(_mm_loadu_si128(q + 1), m4.opaque));
  return _mm_movemask_epi8(same);
}
// From matchFour: all four pixels opaque in the dab's colour, where the
// mix cannot change them; all four of the dab's colour at any alpha.
inline bool settledMatch(int match) { return match == 0xffff; }
inline bool sameColourMatch(int match) { return (match & 0x3f3f) == 0x3f3f; }

// Whether the four pixels from p are all opaque in the dab's own colour
// where the mix cannot change them.
inline bool settledFour(const _mixfour& m4, const uint16_t* p) {
  if (!m4.settles) return false;
  uint64_t first;
  std::memcpy(&first, p, sizeof first);
  if (first != m4.opaqueBits) return false;
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(q), m4.opaque),
                                     _mm_cmpeq_epi16(_mm_loadu_si128(q + 1), m4.opaque));
  return _mm_movemask_epi8(same) == 0xffff;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CV_DAB_AVX2 1

// The four-pixel mix's operations, lane for lane, on two 128-bit halves at
// once. AVX2 alone, no FMA: a fused multiply-add would round differently
// from the narrow path.
// m ? a : b for lane masks m (all bits of a lane set or clear), in one step.
__attribute__((target("avx2")))
inline __m256 choose8(__m256 m, __m256 a, __m256 b) { return _mm256_blendv_ps(b, a, m); }
__attribute__((target("avx2")))
inline __m256i choose8(__m256i m, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, m); }

// What the eight-pixel mix keeps for the whole dab.
struct _mixeight {
  __m256 c257[3];
  __m256i fast[3];
  __m256i opaque;  // four pixels of the plain colour at full alpha
  // Whether the mix leaves a pixel of `opaque` as it is at any opacity: the
  // colour lands on whole 16-bit steps (so the move towards it is zero) and
  // a full alpha reads as exactly 1 (so the alpha stays full).
  bool settles;
  __attribute__((target("avx2")))
  explicit _mixeight(const _dabspan& k) {
    settles = 65535 * kUnit == 1.0f;
    for (int c = 0; c < 3; ++c) {
      c257[c] = _mm256_set1_ps(k.C257[c]);
      fast[c] = _mm256_set1_epi32(k.fast[c]);
      settles = settles && k.C257[c] == float(k.fast[c]);
    }
    const int16_t f0 = int16_t(k.fast[0]), f1 = int16_t(k.fast[1]), f2 = int16_t(k.fast[2]), o = int16_t(0xffff);
    opaque = _mm256_setr_epi16(f0, f1, f2, o, f0, f1, f2, o, f0, f1, f2, o, f0, f1, f2, o);
  }
};

// Whether the eight pixels from p are all opaque in the dab's own colour
// where the mix cannot change them: whatever their opacities, mixEight
// would write back the same bytes, so their edge need not be worked out.
__attribute__((target("avx2")))
inline bool settledEight(const _mixeight& m8, const uint16_t* p) {
  if (!m8.settles) return false;
  const __m256i* q = reinterpret_cast<const __m256i*>(p);
  const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(q), m8.opaque),
                                        _mm256_cmpeq_epi16(_mm256_loadu_si256(q + 1), m8.opaque));
  return _mm256_movemask_epi8(same) == -1;
}

// The same for the four pixels from p.
__attribute__((target("avx2")))
inline bool settledFour(const _mixeight& m8, const uint16_t* p) {
  if (!m8.settles) return false;
  const __m256i same = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), m8.opaque);
  return _mm256_movemask_epi8(same) == -1;
}

// The mix of mixFours below once the pixels are read: kAnyFull when some
// lane is opaque, kAnyKeep when some lane keeps its pixel; without either,
// the choices for those lanes give back their other operand and are left
// out, for the same bytes.
template <bool kAnyFull, bool kAnyKeep>
__attribute__((target("avx2"), always_inline)) inline void mixFoursLanes(const _mixeight& m8, __m256 op, __m256 full,
                                                                        __m256 keep, const __m256 old[4], __m256 A,
                                                                        __m256 S, __m256i* q0, __m256i* q1) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 top = _mm256_set1_ps(65535.0f), half = _mm256_set1_ps(0.5f);
  __m256 wNew;
  if constexpr (kAnyKeep) {
    const __m256 inv = _mm256_div_ps(one, choose8(keep, one, S));
    wNew = _mm256_andnot_ps(keep, _mm256_mul_ps(op, inv));
  } else {
    wNew = _mm256_mul_ps(op, _mm256_div_ps(one, S));
  }
  const __m256i fullI = _mm256_castps_si256(full);
  __m256i out[4];
  for (int c = 0; c < 3; ++c) {
    const __m256 m =
        _mm256_add_ps(_mm256_add_ps(old[c], _mm256_mul_ps(_mm256_sub_ps(m8.c257[c], old[c]), wNew)), half);
    if constexpr (kAnyFull)
      out[c] = choose8(fullI, m8.fast[c], _mm256_cvttps_epi32(m));
    else
      out[c] = _mm256_cvttps_epi32(m);
  }
  __m256 alpha = _mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(A, S), one), top), half);
  if constexpr (kAnyFull) alpha = choose8(full, top, alpha);
  if constexpr (kAnyKeep) alpha = choose8(keep, old[3], alpha);
  out[3] = _mm256_cvttps_epi32(alpha);
  // Values are 0..65535: the unsigned saturating pack keeps them as they are.
  const __m256i rgOut = _mm256_packus_epi32(out[0], out[1]);
  const __m256i baOut = _mm256_packus_epi32(out[2], out[3]);
  const __m256i u0 = _mm256_unpacklo_epi16(rgOut, baOut), u1 = _mm256_unpackhi_epi16(rgOut, baOut);
  _mm256_storeu_si256(q0, _mm256_unpacklo_epi16(u0, u1));
  _mm256_storeu_si256(q1, _mm256_unpackhi_epi16(u0, u1));
}

// Mixes four pixels from p0 and four from p1 (4 channels each, the two
// fours apart) by their opacities opIn, lanes 0-3 for p0 and 4-7 for p1: a
// negative or faint opacity leaves its pixel alone.
__attribute__((target("avx2")))
inline void mixFours(const _mixeight& m8, __m256 opIn, uint16_t* p0, uint16_t* p1) {
  const __m256 faint = _mm256_set1_ps(0.0001f);
  const int faintLanes = _mm256_movemask_ps(_mm256_cmp_ps(opIn, faint, _CMP_LE_OS));
  if (faintLanes == 255) return;
  // Each 128-bit half of the unpacks below works on two pixels of each
  // load: the lanes hold pixels 0 1 4 5 | 2 3 6 7, and so must the opacity.
  const __m256 op = _mm256_permutevar8x32_ps(opIn, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
  const __m256 full = _mm256_cmp_ps(op, _mm256_set1_ps(0.999f), _CMP_GE_OS);
  const int fullLanes = _mm256_movemask_ps(full);
  __m256i* q0 = reinterpret_cast<__m256i*>(p0);
  __m256i* q1 = reinterpret_cast<__m256i*>(p1);
  if (fullLanes == 255) {
    _mm256_storeu_si256(q0, m8.opaque);
    _mm256_storeu_si256(q1, m8.opaque);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_loadu_si256(q0), hi = _mm256_loadu_si256(q1);
  const __m256i t0 = _mm256_unpacklo_epi16(lo, hi), t1 = _mm256_unpackhi_epi16(lo, hi);
  const __m256i rg = _mm256_unpacklo_epi16(t0, t1), ba = _mm256_unpackhi_epi16(t0, t1);
  const __m256 old[4] = {
      _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(rg, zero)), _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(rg, zero)),
      _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(ba, zero)), _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(ba, zero))};
  const __m256 A = _mm256_mul_ps(old[3], _mm256_set1_ps(kUnit));
  const __m256 S = _mm256_sub_ps(_mm256_add_ps(A, op), _mm256_mul_ps(A, op));
  // S = 0 only where op and A are both 0: the faint test covers it.
  if (faintLanes == 0) {
    const __m256 none = _mm256_setzero_ps();
    if (fullLanes == 0)
      mixFoursLanes<false, false>(m8, op, none, none, old, A, S, q0, q1);
    else
      mixFoursLanes<true, false>(m8, op, full, none, old, A, S, q0, q1);
    return;
  }
  const __m256 keep = _mm256_cmp_ps(op, faint, _CMP_LE_OS);
  if (fullLanes == 0)
    mixFoursLanes<false, true>(m8, op, full, keep, old, A, S, q0, q1);
  else
    mixFoursLanes<true, true>(m8, op, full, keep, old, A, S, q0, q1);
}

// Mixes eight pixels from p by their opacities opIn, in pixel order.
__attribute__((target("avx2")))
inline void mixEight(const _mixeight& m8, __m256 opIn, uint16_t* p) { mixFours(m8, opIn, p, p + 16); }

#endif
