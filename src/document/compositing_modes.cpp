// The blend modes of the composite, eight pixels a step on a processor with
// AVX2 and four pixels a step on any other: a layer of one of these modes
// laid over an opaque backdrop gives the bytes of the one-pixel blend
// (stroke/blend_modes.cpp) with the weights a layer job passes it,
// a = alpha x f and b = 1 - a.
//
// A step holds each colour channel of its pixels in a register of its own
// (lanes of float, int32 or double), so the alpha channel costs no lanes.
// Each lane keeps the one-pixel blend's operations in their order and
// precision: a float step stays float, a step with K is double, integer
// divisions become float divisions whose quotients truncate to the same
// integers. Where the blend branches, both sides are computed and the lane
// picks its result, so a run has no branch on the pixel; soft light looks
// its value before the mix up in a table of the byte pairs. Hard light,
// multiply and overlay, and on the eight-pixel step screen and exclusion,
// mix in float, which truncates as the double lanes do wherever the value
// lies clear of an integer, and go over a step's channel in double where a
// lane's does not. One source of
// lanes serves both steps: the lane count is a template argument, and the
// eight-pixel runs are compiled for AVX2 (without FMA: a fused multiply-add
// rounds once where the blend rounds twice). Dissolve draws the library
// generator's numbers a run at a time.
//
// Contents: lane types | per-channel lanes | whole-pixel lanes | the step
//           | dissolve | the runs | the tables
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>  // declares the gather builtins of the eight-pixel step
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "stroke/blend_modes.h"

// The lane helpers take and return vectors wider than the baseline's
// registers; they are always inlined into the runs, so no call passes one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

using namespace composite;

composite::_modeweights::_modeweights(float f) : f(f), hardLightWhite{} {
  // The one-pixel blend's T(d x b + hi x a) with d = 255 and hi = 255, for
  // the weights the float lanes take (see runOf).
  if (!(f >= 0 && 255.f * f <= 1)) return;
  for (int alpha = 0; alpha < 256; ++alpha) {
    const float a = float(alpha) * f, b = 1 - a;
    hardLightWhite[alpha] = int32_t(double(255 * b) + 255.0 * double(a)) & 255;
  }
}

namespace {

// ---- Lane types ------------------------------------------------------------

template <int N>
struct _lanes {
  typedef float F __attribute__((vector_size(4 * N)));
  typedef int32_t I __attribute__((vector_size(4 * N)));
  typedef double D __attribute__((vector_size(8 * N)));
  typedef int64_t W __attribute__((vector_size(8 * N)));  // masks of double lanes
};

#define CV_LANES                                     \
  using F [[maybe_unused]] = typename _lanes<N>::F; \
  using I [[maybe_unused]] = typename _lanes<N>::I; \
  using D [[maybe_unused]] = typename _lanes<N>::D; \
  using W [[maybe_unused]] = typename _lanes<N>::W
#define CV_INLINE [[gnu::always_inline]] inline
// The eight-pixel runs' instructions (no FMA: see above).
#if defined(__x86_64__) || defined(__i386__)
#define CV_EIGHT_TARGET __attribute__((target("avx2")))
#else
#define CV_EIGHT_TARGET
#endif

// The one-pixel blend's byte constant, slightly below 1/255.
constexpr double K = 0.0039215686;

template <class To, class From>
CV_INLINE To cvt(From v) {
  return __builtin_convertvector(v, To);  // float to int truncates toward zero
}

template <class V, class S>
CV_INLINE V splat(S v) {
  return V{} + v;
}

// std::max and std::min on float lanes, with their choice between equals:
// the processor's maximum and minimum of (y, x), which take the second
// operand unless the first is greater (smaller), in one instruction where
// the compiler would compare and blend. Clang asks a builtin's target of
// the function it is written in, not of the run it is inlined into, so its
// builds (the fuzz targets) take the plain forms, which choose alike.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
#define CV_LANE_BUILTINS 1
#else
#define CV_LANE_BUILTINS 0
#endif
template <class F>
CV_INLINE F maxOf(F x, F y) {
#if CV_LANE_BUILTINS
  if constexpr (sizeof(F) == 32) return __builtin_ia32_maxps256(y, x);
  if constexpr (sizeof(F) == 16) return __builtin_ia32_maxps(y, x);
#endif
  return x < y ? y : x;
}
template <class F>
CV_INLINE F minOf(F x, F y) {
#if CV_LANE_BUILTINS
  if constexpr (sizeof(F) == 32) return __builtin_ia32_minps256(y, x);
  if constexpr (sizeof(F) == 16) return __builtin_ia32_minps(y, x);
#endif
  return y < x ? y : x;
}

// Whether any lane holds a bit: one test of the whole register on the
// eight-pixel step (gcc; clang takes the four-lane form twice).
template <class I>
CV_INLINE bool anySet(I v) {
#if CV_LANE_BUILTINS
  if constexpr (sizeof(I) == 32) {
    typedef long long Q __attribute__((vector_size(32)));
    return !__builtin_ia32_ptestz256(Q(v), Q(v));
  }
#endif
#if defined(__SSE2__)
  __m128i acc = _mm_setzero_si128();
  for (size_t i = 0; i < sizeof(I) / 16; ++i) {
    __m128i part;
    std::memcpy(&part, reinterpret_cast<const char*>(&v) + 16 * i, 16);
    acc = _mm_or_si128(acc, part);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi32(acc, _mm_setzero_si128())) != 0xffff;
#else
  for (size_t i = 0; i < sizeof(I) / sizeof(v[0]); ++i)
    if (v[i]) return true;
  return false;
#endif
}

// One channel of the pixels of a step: source and backdrop as integers and
// as floats (every value exact); and the step's weights, a once more in
// double precision.
template <int N>
struct _channel {
  CV_LANES;
  I s, d;
  F sf, df;
};
template <int N>
struct _weights {
  CV_LANES;
  F a, b;
  D A;
};

// Soft light's g - D for each backdrop byte, D = d x K: the polynomial up
// to D = 0.25 (the bytes below 64), the square root above.
struct _softLightRise {
  double v[256];
  _softLightRise() {
    for (int d = 0; d < 256; ++d) {
      const double D = d * K;
      const double g = D <= 0.25 ? ((16 * D - 12) * D + 4) * D : std::sqrt(D);
      v[d] = g - D;
    }
  }
  double operator[](int d) const { return v[d]; }
};
const _softLightRise softLightRise;

// Soft light's m x 255 for every pair of bytes, the source byte high,
// worked out once with the one-pixel blend's operations: the lanes mix it
// in double as they are.
const double* softLightTable() {
  struct _table {
    double v[256 * 256];
    _table() {
      for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) {
          const double S = s * K, D = d * K;
          const double m = S < 0.5 ? D - (1 - 2 * S) * D * (1 - D) : D + (2 * S - 1) * softLightRise[d];
          v[s << 8 | d] = m * 255;
        }
    }
  };
  static const _table table;
  return table.v;
}

// The entries of a table of doubles for the lanes' bytes: two gathers of
// four on the eight-pixel step, loads one by one on the other.
template <int N>
CV_INLINE typename _lanes<N>::D lookUp(const double* table, typename _lanes<N>::I index) {
  CV_LANES;
#if CV_LANE_BUILTINS
  if constexpr (N == 8) {
    typedef double D4 __attribute__((vector_size(32)));
    typedef int32_t I4 __attribute__((vector_size(16)));
    typedef int64_t W4 __attribute__((vector_size(32)));
    const I4 lo = __builtin_shufflevector(index, index, 0, 1, 2, 3);
    const I4 hi = __builtin_shufflevector(index, index, 4, 5, 6, 7);
    const D4 every = D4(W4{-1, -1, -1, -1});
    const D4 a = __builtin_ia32_gathersiv4df(D4{}, table, lo, every, 8);
    const D4 b = __builtin_ia32_gathersiv4df(D4{}, table, hi, every, 8);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
  }
#endif
  D r;
  for (int i = 0; i < N; ++i) r[i] = table[index[i]];
  return r;
}

// The entries of a table of int32 for the lanes' indices: one gather on
// the eight-pixel step, loads one by one on the other.
template <int N>
CV_INLINE typename _lanes<N>::I lookUpInt(const int32_t* table, typename _lanes<N>::I index) {
  CV_LANES;
#if CV_LANE_BUILTINS
  if constexpr (N == 8) return __builtin_ia32_gathersiv8si(I{}, table, index, splat<I>(-1), 4);
#endif
  I r;
  for (int i = 0; i < N; ++i) r[i] = table[index[i]];
  return r;
}

// float(v x K) of a byte v in float: K split into a head of 16 bits, whose
// product with a byte is exact, and the rest; the sum rounds as the double
// product does, for every byte.
constexpr double kHead = double(int64_t(K * 8388608.0)) / 8388608.0;
constexpr float kHigh = float(kHead), kLow = float(K - kHead);
constexpr bool splitMatchesDouble() {
  for (int v = 0; v < 256; ++v)
    if (float(v) * kHigh + float(v) * kLow != float(v * K)) return false;
  return true;
}
static_assert(splitMatchesDouble(), "the split of K must give float(v x K) for every byte");

// ---- Per-channel lanes ---------------------------------------------------------
// The int32 each lane truncates to; the step keeps its low byte, as the
// one-pixel blend's byte conversion does.

template <int M, int N>
CV_INLINE typename _lanes<N>::I channelLanes(const _channel<N>& c, const _weights<N>& w) {
  CV_LANES;
  const I s = c.s, d = c.d;
  const F sf = c.sf, df = c.df, a = w.a, b = w.b;
  const D A = w.A;
  const I zero = splat<I>(0), i255 = splat<I>(255);
  const F f255 = splat<F>(255.f);
  if constexpr (M == 2) {  // darken
    return s < d ? cvt<I>(sf * a + df * b) : d;
  } else if constexpr (M == 3) {  // multiply
    return cvt<I>(cvt<D>(df * b) + A * (cvt<D>(sf * df) * K));
  } else if constexpr (M == 4 || M == 5) {  // colour burn, linear burn
    const I k = cvt<I>(sf * a + f255 * b) & 255;
    if constexpr (M == 5) {
      const I v = d + k - 255;
      return v < zero ? zero : v;
    } else {
      // (255 - d) x 255 over k: a quotient that is no integer lies 1/k or
      // more below the next one, beyond the float division's rounding, so
      // it truncates as the integer division does. A lane with k = 0
      // divides by 1 and takes the other result.
      const I q = cvt<I>((f255 - df) * f255 / cvt<F>(k == 0 ? splat<I>(1) : k));
      const I burnt = 255 - q;
      return k == 0 ? (d == 255 ? i255 : zero) : (burnt < zero ? zero : burnt);
    }
  } else if constexpr (M == 7) {  // lighten
    return d < s ? cvt<I>(sf * a + df * b) : d;
  } else if constexpr (M == 8) {  // screen
    return cvt<I>(cvt<D>(df * b) + A * (255 - cvt<D>((f255 - sf) * (f255 - df)) * K));
  } else if constexpr (M == 9) {  // colour dodge
    // 255 x d over m truncates as the integer division does (see burn).
    const F h = sf * a;
    const I m = cvt<I>(f255 - h) & 255;
    const I q = cvt<I>(f255 * df / cvt<F>(m < 1 ? splat<I>(1) : m));
    return ((h == f255) | (m < 1)) ? i255 : (q < i255 ? q : i255);
  } else if constexpr (M == 10) {  // linear dodge
    const I v = cvt<I>(df + sf * a);
    return v < i255 ? v : i255;
  } else if constexpr (M == 12 || M == 14) {  // overlay, hard light
    // lo = p x K and hi = 255 - q x K for the exact products p and q; the
    // lane picks in float, as 0 + p x K and 255 + (-q) x K give the same
    // doubles.
    const F p = 2.f * sf * df;
    const F q = M == 12 ? (splat<F>(510.f) - 2.f * df) * (f255 - sf) : 2.f * (f255 - sf) * (f255 - df);
    const I up = M == 12 ? d >= 128 : s >= 128;
    const D t = cvt<D>(up ? f255 : splat<F>(0.f)) + cvt<D>(up ? -q : p) * K;
    return cvt<I>(cvt<D>(df * b) + t * A);
  } else if constexpr (M == 13) {  // soft light
    return cvt<I>(cvt<D>(df * b) + lookUp<N>(softLightTable(), s << 8 | d) * A);
  } else if constexpr (M == 15) {  // vivid light
    // One product, one division and one truncation for both halves: above
    // 128, l = (2s - 256) x a and 255d / (255 - l), at most 255; below,
    // l = 2s x a + 255 x b and 255 - (65025 - 255d) / l, clamped to 0..255.
    // A divisor of 0 (l = 255 above, l = 0 below) gives 255 above and, as
    // colour burn with k = 0, 255 for a backdrop of 255 below, else 0.
    const I up = s >= 128;
    const F l = cvt<F>(2 * s - (up & 256)) * a;
    const F divisor = up ? f255 - l : l + f255 * b;
    const F quotient = (up ? f255 * df : splat<F>(65025.f) - f255 * df) / divisor;
    const F below = minOf(maxOf(f255 - quotient, splat<F>(0.f)), f255);  // std::clamp
    const I r = cvt<I>(up ? minOf(quotient, f255) : below);
    return divisor == 0 ? (up | (d == 255)) & i255 : r;
  } else if constexpr (M == 16) {  // linear light
    // Both sides add to (2s - 256) x a above 128 and 2s x a below: the
    // lane takes its product and its addend, d above and 255 x b below,
    // for one sum and one truncation. Above it is capped at 255; below,
    // its byte k gives d + k - 255, at least 0.
    const I up = s >= 128;
    const I v = cvt<I>(cvt<F>(2 * s - (up & 256)) * a + (up ? df : f255 * b));
    const I dark = d + (v & 255) - 255;
    return up ? (v < i255 ? v : i255) & 255 : (dark < zero ? zero : dark);
  } else if constexpr (M == 17) {  // pin light
    const I up = s >= 128;
    const I q = up ? 2 * s - 256 : 2 * s;
    const I take = up ? d < q : q < d;
    return take ? cvt<I>(cvt<F>(q) * a + df * b) : d;
  } else if constexpr (M == 18) {  // hard mix
    const F db = df * b;
    return cvt<I>(255 - s < d ? db + f255 * a : db);
  } else if constexpr (M == 19) {  // difference
    return cvt<I>(F(I(sf * a - df) & 0x7fffffff));
  } else if constexpr (M == 20) {  // exclusion
    const F sa = sf * a;
    return cvt<I>(cvt<D>(df + sa) - cvt<D>(cvt<F>(2 * d) * sa) * K);
  } else if constexpr (M == 21) {  // subtract
    const I v = cvt<I>(df - sf * a);
    return v < zero ? zero : v;
  } else if constexpr (M == 22) {  // divide
    F q = s != 0 ? f255 * df / sf : df;
    q = q < 0 ? splat<F>(0.f) : (f255 < q ? f255 : q);  // std::clamp
    return cvt<I>(q * a + df * b);
  } else {
    static_assert(M < 0, "no lanes for this mode");
  }
}

// ---- Whole-pixel lanes ---------------------------------------------------------
// Darker and lighter colour decide once for the pixel; hue, saturation,
// colour and luminosity work on the three channels scaled to 0..1.

template <int N>
struct _colour {
  CV_LANES;
  F c[3];
};

template <int N>
CV_INLINE typename _lanes<N>::F lumOf(const _colour<N>& x) {
  return 0.3f * x.c[0] + 0.59f * x.c[1] + 0.11f * x.c[2];
}
template <int N>
CV_INLINE typename _lanes<N>::F largest(const _colour<N>& x) {
  return maxOf(maxOf(x.c[0], x.c[1]), x.c[2]);
}
template <int N>
CV_INLINE typename _lanes<N>::F smallest(const _colour<N>& x) {
  return minOf(minOf(x.c[0], x.c[1]), x.c[2]);
}

// The channels of x lay in 0..1 before setLum moved them all by one delta
// (bytes x K, or setSat's 0, s and at most s), and rounding keeps their
// order: a delta below 0 leaves the largest at most 1 and one above 0 the
// smallest at least 0, so a pixel never needs both of the blend's steps.
// Each lane picks the factors of its step (below 0: L over L - n, else
// 1 - L over m - L), and the three channels divide once where the two
// steps would divide twice. Where no step applies (a colour inside 0..1,
// or one an ulp off grey, whose denominator is 0) the lane's division is
// dropped; a step of colours inside 0..1 is passed over before the
// luminosity is taken.
template <int N>
CV_INLINE void clipColor(_colour<N>& x) {
  CV_LANES;
  const F n = smallest(x), m = largest(x);
  const I below = n < 0;
  if (!anySet(below | (m > 1))) return;
  const F L = lumOf(x);
  const F scale = below ? L : 1 - L, over = below ? L - n : m - L;
  const I clipped = (over != 0) & ((n < 0) | (m > 1));
  for (int i = 0; i < 3; ++i) x.c[i] = clipped ? L + (x.c[i] - L) * scale / over : x.c[i];
}

template <int N>
CV_INLINE void setLum(_colour<N>& x, typename _lanes<N>::F l) {
  CV_LANES;
  const F delta = l - lumOf(x);
  for (int i = 0; i < 3; ++i) x.c[i] += delta;
  clipColor(x);
}

template <int N>
CV_INLINE void setSat(_colour<N>& x, typename _lanes<N>::F s) {
  CV_LANES;
  const F mx = largest(x), mn = smallest(x);
  // The maximum channel is the first that equals the largest value, the
  // minimum the first other one that equals the smallest, and the middle
  // one holds the median. The middle one becomes (median - smallest) x s
  // over (largest - smallest), one division for the three; that is 0 where
  // it equals the smallest, as the minimum becomes, so every channel but
  // the maximum becomes 0 where it equals the smallest and that value
  // otherwise. The maximum becomes s, or 0 where all three are equal.
  const I max0 = x.c[0] == mx, max1 = ~max0 & (x.c[1] == mx), max2 = ~(max0 | max1);
  const I isMax[3] = {max0, max1, max2};
  const F median = maxOf(minOf(x.c[0], x.c[1]), minOf(maxOf(x.c[0], x.c[1]), x.c[2]));
  const F mid = (median - mn) * s / (mx - mn);
  const F top = F(I(s) & (mx > mn));
  for (int i = 0; i < 3; ++i) x.c[i] = isMax[i] ? top : F(I(mid) & ~(x.c[i] == mn));
}

template <int M, int N>
CV_INLINE void pixelLanes(const _channel<N>* ch, const _weights<N>& w, typename _lanes<N>::I* r) {
  CV_LANES;
  if constexpr (M == 6 || M == 11) {  // darker colour, lighter colour
    // The luminosities as exact hundredths: where two differ, by 0.01 or
    // more, the double sums (off by far less) compare the same way. Equal
    // ones of different colours compare as the doubles do. The difference
    // is taken channel by channel, in integers below 2^24 at every step, so
    // exact in float; equal luminosities are rare, so the colours are
    // compared only in a step that has some.
    const F k = 30.f * (ch[0].df - ch[0].sf) + 59.f * (ch[1].df - ch[1].sf) + 11.f * (ch[2].df - ch[2].sf);
    I take = M == 6 ? k > 0 : k < 0;
    const I same = k == 0;
    if (anySet(same)) {
      const I tie = same & ((ch[0].s != ch[0].d) | (ch[1].s != ch[1].d) | (ch[2].s != ch[2].d));
      if (anySet(tie)) {
        const D ld = 0.3 * cvt<D>(ch[0].d) + 0.59 * cvt<D>(ch[1].d) + 0.11 * cvt<D>(ch[2].d);
        const D ls = 0.3 * cvt<D>(ch[0].s) + 0.59 * cvt<D>(ch[1].s) + 0.11 * cvt<D>(ch[2].s);
        take = cvt<I>(M == 6 ? ld > ls : ld < ls);
      }
    }
    for (int c = 0; c < 3; ++c)
      r[c] = take ? cvt<I>(ch[c].sf * w.a + ch[c].df * w.b) : ch[c].d;
  } else {  // hue, saturation, colour, luminosity
    _colour<N> S, Dc;
    for (int c = 0; c < 3; ++c) {
      S.c[c] = ch[c].sf * kHigh + ch[c].sf * kLow;
      Dc.c[c] = ch[c].df * kHigh + ch[c].df * kLow;
    }
    _colour<N> R;
    if constexpr (M == 23) {
      R = S;
      setSat(R, largest(Dc) - smallest(Dc));
      setLum(R, lumOf(Dc));
    } else if constexpr (M == 24) {
      R = Dc;
      setSat(R, largest(S) - smallest(S));
      setLum(R, lumOf(Dc));
    } else if constexpr (M == 25) {
      R = S;
      setLum(R, lumOf(Dc));
    } else {
      R = Dc;
      setLum(R, lumOf(S));
    }
    for (int c = 0; c < 3; ++c) r[c] = cvt<I>(ch[c].df * w.b + R.c[c] * w.a * 255.f);
  }
}

constexpr bool wholePixel(int m) { return m == 6 || m == 11 || (m >= 23 && m <= 26); }

// ---- The step --------------------------------------------------------------

// Hard light in float for the pixels sv over dv with weights a (flip holds
// 255 in each colour byte of sv of 128 or more, else 0), and the
// lanes whose bytes may differ from the double lanes' in `unsure`. Where
// the source byte is 128 or more, hi = 255 - 2(255 - s)(255 - d) K is
// 255 - lo of the flipped bytes 255 - s and 255 - d, and the mix
// d x b + hi x a is 255 less the mix of the flipped ones; so each channel
// mixes lo of its own or of its flipped bytes, v = d' + a (2 s'd' K - d'),
// and the high side takes 255 - v. For 0 <= a <= 1 this lies within 8e-5
// of the double result (2^-23 relative from the product with K, 2^-17
// from each of the four roundings of values below 256, and d x b taken as
// d (1 - a) against float(d x float(1 - a)): 2 x 7.6e-6). So where no
// integer lies within 2^-12 of v it truncates as the double result does;
// below 1 both give 0. A lane with a = 0 gives the backdrop on both sides.
template <int N>
CV_INLINE typename _lanes<N>::I hardLightFloat(typename _lanes<N>::I sv, typename _lanes<N>::I dv,
                                               typename _lanes<N>::I flip, typename _lanes<N>::F a,
                                               typename _lanes<N>::I* unsure) {
  CV_LANES;
  const I f255 = I(splat<F>(255.f)), sign = splat<I>(0x7fffffff);
  const F margin = splat<F>(0x1p-12f);
  const I sp = sv ^ flip, dp = dv ^ flip;
  I out = dv & int32_t(0xff000000u);
  const I some = a != 0;
  for (int c = 0; c < 3; ++c) {
    const F s1 = cvt<F>((sp >> (8 * c)) & 255), d1 = cvt<F>((dp >> (8 * c)) & 255);
    const F lo = s1 * d1 * float(2 * K);
    const F mixed = d1 + a * (lo - d1);
    const F top = F((flip << (24 - 8 * c)) >> 31 & f255);  // 255 on the high side, else 0
    const F v = F(I(top - mixed) & sign) + margin;  // |top - mixed|, exact in float
    const I r = cvt<I>(v);
    unsure[c] = (v - cvt<F>(r) < 2 * margin) & (r > 0) & some;
    out |= r << (8 * c);  // 0..255: v stays below 256
  }
  return out;
}

// The channels of `out` that a float step of mode M left unsure, from the
// double lanes.
template <int N, int M = 14>
CV_INLINE typename _lanes<N>::I hardLightDouble(typename _lanes<N>::I sv, typename _lanes<N>::I dv,
                                                typename _lanes<N>::F a, const typename _lanes<N>::I* unsure,
                                                typename _lanes<N>::I out) {
  CV_LANES;
  _weights<N> w;
  w.a = a;
  w.b = 1 - a;
  w.A = cvt<D>(a);
  for (int c = 0; c < 3; ++c) {
    if (!anySet(unsure[c])) continue;
    _channel<N> ch;
    ch.s = (sv >> (8 * c)) & 255;
    ch.d = (dv >> (8 * c)) & 255;
    ch.sf = cvt<F>(ch.s);
    ch.df = cvt<F>(ch.d);
    const I exact = (channelLanes<M, N>(ch, w) & 255) << (8 * c);
    out = unsure[c] ? (out & ~(255 << (8 * c))) | exact : out;
  }
  return out;
}

// Multiply by a white source and screen by a black one, the channels
// whose flipped source byte is 255: the mix lies within 2e-5 of the
// backdrop byte d, nearly always too near for the float lanes, and it
// truncates to d or d - 1 by the sign of its distance from d. With
// 255 K = 1 - e and d' the flipped backdrop byte, the double mix is
// T(d x b) + a (d' - d' e) in multiply (d' = d) and T(d x b) + a (255 - d'
// + d' e) in screen, so the distance is (T(d x b) - d x b) + d (a + b - 1)
// -+ a d' e. The first term is exact in float with b split in two halves
// whose products with a byte are exact, the second is b's own rounding,
// exact too; the sum lies within 3e-12 of the distance, and the double mix
// within 1e-13 of its value. Lanes nearer to d than 2^-36 (as a = 0 and
// a black backdrop in multiply) keep what the float lanes said of them.
template <int N, int M>
CV_INLINE typename _lanes<N>::I nearBackdrop(typename _lanes<N>::I sv, typename _lanes<N>::I dv,
                                             typename _lanes<N>::I flip, typename _lanes<N>::F a,
                                             typename _lanes<N>::I* unsure, typename _lanes<N>::I out) {
  CV_LANES;
  const I sp = sv ^ flip, dp = dv ^ flip;
  const F b = 1 - a;
  const F rounding = (b - 1) + a;
  const F bh = F(I(b) & ~255), bl = b - bh;  // 16 and 8 bits
  const float e = float(1 - 255 * K);
  for (int c = 0; c < 3; ++c) {
    const I edge = (((sp >> (8 * c)) & 255) == 255) & unsure[c];
    if (!anySet(edge)) continue;
    const I d = (dv >> (8 * c)) & 255;
    const F df = cvt<F>(d);
    const F below = (df * b - df * bh) - df * bl;  // T(d x b) - d x b
    const F side = a * cvt<F>((dp >> (8 * c)) & 255) * e;
    const F distance = below + df * rounding + (M == 3 ? -side : side);
    const I sure = edge & (F(I(distance) & 0x7fffffff) >= 0x1p-36f);
    out = sure ? (out & ~(255 << (8 * c))) | ((d + (distance < 0)) << (8 * c)) : out;
    unsure[c] &= ~sure;
  }
  return out;
}

// N pixels of src over dst with mode M; the target's alpha stays.
template <int M, int N>
CV_INLINE void step(const uint8_t* src, uint8_t* dst, float f) {
  CV_LANES;
  typedef uint32_t U __attribute__((vector_size(4 * N)));
  I sv, dv;
  std::memcpy(&sv, src, sizeof sv);
  const I alphaMask = splat<I>(int32_t(0xff000000u));
  const I alpha = I(U(sv) >> 24);
  // Pixels the layer leaves clear: weights 0 and 1 keep every mode's
  // backdrop, so a step of them changes nothing.
  if (!anySet(alpha)) return;
  std::memcpy(&dv, dst, sizeof dv);
  _weights<N> w;
  w.a = cvt<F>(alpha) * f;
  w.b = 1 - w.a;
  w.A = cvt<D>(w.a);
  _channel<N> ch[3];
  for (int c = 0; c < 3; ++c) {
    ch[c].s = (sv >> (8 * c)) & 255;
    ch[c].d = (dv >> (8 * c)) & 255;
    ch[c].sf = cvt<F>(ch[c].s);
    ch[c].df = cvt<F>(ch[c].d);
  }
  I r[3];
  if constexpr (wholePixel(M)) {
    pixelLanes<M, N>(ch, w, r);
  } else {
    for (int c = 0; c < 3; ++c) r[c] = channelLanes<M, N>(ch[c], w);
  }
  I out = dv & alphaMask;
  for (int c = 0; c < 3; ++c) out |= (r[c] & 255) << (8 * c);
  std::memcpy(dst, &out, sizeof out);
}

// n pixels by steps of N, the last ones through a padded step.
template <int N, class Step>
CV_INLINE void stepsOf(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, float f, Step step) {
  int i = 0;
  for (; i + N <= n; i += N) step(src + 4 * i, dst + 4 * i, f);
  if (i < n) {
    uint8_t s[4 * N] = {}, d[4 * N] = {};
    const size_t bytes = size_t(n - i) * 4;
    std::memcpy(s, src + 4 * i, bytes);
    std::memcpy(d, dst + 4 * i, bytes);
    step(s, d, f);
    std::memcpy(dst + 4 * i, d, bytes);
  }
}

// Hard light's step in float, for weights in 0..1, giving the bytes of
// step<14>. A white backdrop under a source of 128 or more mixes to 255 or
// just below it, so those channels take their byte from the weights'
// table by alpha; the channels with another lane that may round otherwise
// go again in double.
template <int N>
CV_INLINE void hardLightStep(const uint8_t* src, uint8_t* dst, float f, const int32_t* white) {
  CV_LANES;
  typedef uint8_t B __attribute__((vector_size(4 * N)));
  I sv, dv;
  std::memcpy(&sv, src, sizeof sv);
  if (!anySet(sv & int32_t(0xff000000u))) return;
  std::memcpy(&dv, dst, sizeof dv);
  const I alpha = (sv >> 24) & 255;
  const F a = cvt<F>(alpha) * f;
  const I high = (sv >> 7) & 0x010101;
  const I flip = (high << 8) - high;  // 255 in each colour byte of a source of 128 or more
  I unsure[3];
  I out = hardLightFloat<N>(sv, dv, flip, a, unsure);
  // The channels of a white backdrop under a source of 128 or more.
  const I whiteHigh = I(B(dv) == 255) & flip;
  if (anySet(whiteHigh)) {
    const I byAlpha = lookUpInt<N>(white, alpha) * 0x010101;
    out = (out & ~whiteHigh) | (byAlpha & whiteHigh);
    for (int c = 0; c < 3; ++c) unsure[c] &= ~((whiteHigh << (24 - 8 * c)) >> 31);
  }
  if (anySet(unsure[0] | unsure[1] | unsure[2])) out = hardLightDouble<N>(sv, dv, a, unsure, out);
  std::memcpy(dst, &out, sizeof out);
}

// Hard light's steps in float over n pixels, the last ones through the
// double step.
template <int N>
CV_INLINE void hardLightSteps(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
                              const _modeweights& w) {
  const int whole = n / N * N;
  for (int i = 0; i < whole; i += N) hardLightStep<N>(src + 4 * i, dst + 4 * i, w.f, w.hardLightWhite);
  if (whole < n) stepsOf<N>(src + 4 * whole, dst + 4 * whole, n - whole, w.f, step<14, N>);
}

// The float mix of multiply, screen, overlay and exclusion, for weights
// in 0..1, giving the bytes of step<M>. Each channel mixes its value v in
// float with the double lanes' operations in their order: d x b and, in
// exclusion, d + s x a and 2d x (s x a) are the double lanes' own floats;
// the products with K take aK = a x float(K) (2K in overlay), one rounding
// more for the integer product of the bytes. Against the double result v
// is off by at most 3 x 2^-24 of a product below 256 (4.6e-5; exclusion's
// below 510 with one rounding less, 6.1e-5) and 2^-17 for each of at most
// three roundings of values below 256: 7e-5 in all. With a margin of
// 2^-13, of which adding it may round away 2^-17, where v - 2^-13 and
// v + 2^-13 truncate alike v truncates as the double result does; `differ`
// gets the channel bytes where they do not. A lane with a = 0 gives its
// backdrop byte, and in exclusion one whose product is 0 (a = 0, a black
// source or backdrop) the double result itself, so it truncates without
// the margin and never goes again.
template <int N, int M>
CV_INLINE typename _lanes<N>::I floatMix(typename _lanes<N>::I sv, typename _lanes<N>::I dv,
                                         typename _lanes<N>::F a, typename _lanes<N>::I& differ) {
  CV_LANES;
  const F b = 1 - a, aK = a * float(M == 12 ? 2 * K : K), a255 = a * 255.f;
  const F f255 = splat<F>(255.f), margin = splat<F>(0x1p-13f);
  I out = dv & int32_t(0xff000000u);
  differ = splat<I>(0);
  for (int c = 0; c < 3; ++c) {
    const I d = (dv >> (8 * c)) & 255;
    const F sf = cvt<F>((sv >> (8 * c)) & 255), df = cvt<F>(d);
    F v, m = margin;
    if constexpr (M == 3) {  // multiply
      v = df * b + sf * df * aK;
    } else if constexpr (M == 8) {  // screen
      v = df * b + (a255 - (f255 - sf) * (f255 - df) * aK);
    } else if constexpr (M == 12) {  // overlay
      v = df * b + (d >= 128 ? a255 - (f255 - sf) * (f255 - df) * aK : sf * df * aK);
    } else {  // exclusion
      const F sa = sf * a, twice = cvt<F>(2 * d) * sa;
      m = F(I(margin) & (twice != 0));
      v = (df + sa) - twice * float(K);
    }
    // Both 0..255: v stays below 256, and above -1.
    const I r = cvt<I>(v + m) << (8 * c);
    out |= r;
    differ |= r ^ (cvt<I>(v - m) << (8 * c));
  }
  if constexpr (M != 20) differ &= a != 0;
  return out;
}

// A white backdrop in screen and overlay mixes to 255 or just below it,
// d x b + 255 x a as hard light's does: its channels take their byte from
// the weights' table by alpha.
template <int N, int M>
CV_INLINE void floatMixWhite(typename _lanes<N>::I dv, typename _lanes<N>::I alpha, const int32_t* white,
                             typename _lanes<N>::I& out, typename _lanes<N>::I& differ) {
  CV_LANES;
  typedef uint8_t B __attribute__((vector_size(4 * N)));
  if constexpr (M == 8 || M == 12) {
    const I whiteBack = I(B(dv) == 255) & 0xffffff;
    if (anySet(whiteBack)) {
      const I byte = lookUpInt<N>(white, alpha);
      out = (out & ~whiteBack) | ((byte | byte << 8 | byte << 16) & whiteBack);
      differ &= ~whiteBack;
    }
  }
}

// The float mix again for a step with a channel it left unsure: the white
// source of multiply and black source of screen by their distance from the
// backdrop, the rest of the unsure channels in double.
template <int N, int M>
CV_INLINE void floatMixAgain(const uint8_t* src, uint8_t* dst, float f, const int32_t* white) {
  CV_LANES;
  I sv, dv, differ;
  std::memcpy(&sv, src, sizeof sv);
  std::memcpy(&dv, dst, sizeof dv);
  const I alpha = (sv >> 24) & 255;
  const F a = cvt<F>(alpha) * f;
  I out = floatMix<N, M>(sv, dv, a, differ);
  floatMixWhite<N, M>(dv, alpha, white, out, differ);
  I unsure[3];
  for (int c = 0; c < 3; ++c) unsure[c] = ((differ >> (8 * c)) & 255) != 0;
  if constexpr (M == 3 || M == 8)
    out = nearBackdrop<N, M>(sv, dv, splat<I>(M == 8 ? 0xffffff : 0), a, unsure, out);
  if (anySet(unsure[0] | unsure[1] | unsure[2])) out = hardLightDouble<N, M>(sv, dv, a, unsure, out);
  std::memcpy(dst, &out, sizeof out);
}

// Out of the runs' loops, so that the registers of the float step are not
// spent on what only the few unsure steps need.
template <int M>
[[gnu::noinline]] void floatMixAgainFour(const uint8_t* src, uint8_t* dst, float f, const int32_t* white) {
  floatMixAgain<4, M>(src, dst, f, white);
}
template <int M>
[[gnu::noinline]] CV_EIGHT_TARGET void floatMixAgainEight(const uint8_t* src, uint8_t* dst, float f,
                                                          const int32_t* white) {
  floatMixAgain<8, M>(src, dst, f, white);
}

// The float step: the bytes of floatMix where it is sure of every lane,
// else the step again out of line.
template <int N, int M>
CV_INLINE void floatMixStep(const uint8_t* src, uint8_t* dst, float f, const int32_t* white) {
  CV_LANES;
  I sv, dv, differ;
  std::memcpy(&sv, src, sizeof sv);
  if (!anySet(sv & int32_t(0xff000000u))) return;
  std::memcpy(&dv, dst, sizeof dv);
  const I alpha = (sv >> 24) & 255;
  const F a = cvt<F>(alpha) * f;
  I out = floatMix<N, M>(sv, dv, a, differ);
  if (anySet(differ)) {
    floatMixWhite<N, M>(dv, alpha, white, out, differ);
    if (anySet(differ)) {
      if constexpr (N == 8)
        floatMixAgainEight<M>(src, dst, f, white);
      else
        floatMixAgainFour<M>(src, dst, f, white);
      return;
    }
  }
  std::memcpy(dst, &out, sizeof out);
}

template <int N, int M>
CV_INLINE void floatMixSteps(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
                             const _modeweights& w) {
  const int whole = n / N * N;
  for (int i = 0; i < whole; i += N) floatMixStep<N, M>(src + 4 * i, dst + 4 * i, w.f, w.hardLightWhite);
  if (whole < n) stepsOf<N>(src + 4 * whole, dst + 4 * whole, n - whole, w.f, step<M, N>);
}

template <int M, int N>
CV_INLINE void runOf(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, const _modeweights& w) {
  // Hard light, multiply, screen, overlay and exclusion mix in float where
  // every weight a = alpha x f of the run lies in 0..1 (NaN fails the
  // test); the white table is filled for them. On the four-pixel step,
  // which looks the white bytes up one by one, with no gather, and has no
  // three-operand instructions, the float mixes of screen and exclusion
  // ran slower than their double lanes, which they keep there.
  if constexpr (M == 14)
    if (w.f >= 0 && 255.f * w.f <= 1) return hardLightSteps<N>(src, dst, n, w);
  if constexpr (M == 3)
    if (w.f >= 0 && 255.f * w.f <= 1) return floatMixSteps<N, 3>(src, dst, n, w);
  if constexpr (M == 8 && N == 8)
    if (w.f >= 0 && 255.f * w.f <= 1) return floatMixSteps<N, 8>(src, dst, n, w);
  if constexpr (M == 12)
    if (w.f >= 0 && 255.f * w.f <= 1) return floatMixSteps<N, 12>(src, dst, n, w);
  if constexpr (M == 20 && N == 8)
    if (w.f >= 0 && 255.f * w.f <= 1) return floatMixSteps<N, 20>(src, dst, n, w);
  stepsOf<N>(src, dst, n, w.f, step<M, N>);
}

// ---- Dissolve ------------------------------------------------------------------
// One draw of the library's rand() per pixel, in the order of the pixels, as
// the one-pixel blend draws. The C library's generator is an additive one
// over 31 words: each number is the word 31 places back plus the one 3
// places back, halved. A run works out its numbers from the words the last
// run left the library and hands the library the words that follow them
// (setstate, which hands back the state it held, its read position written
// into its first word). Where that state is not the one the last run left,
// as it was handed over (the program drew, seeded or set a state of its own
// meanwhile), the run works its numbers out again from the state the
// library held and hands over the words that follow those: either way
// rand() and srand anywhere in the program go on as if the run had called
// rand() once a pixel. Where the library keeps its state otherwise
// (checked once, against rand() itself), the run calls it.

constexpr int kRandDegree = 31, kRandType = 3, kRandTypes = 5, kRandSeparation = 3;

// A state as setstate takes it: 5 x read position + type, then the words.
struct _randstate {
  int32_t words[1 + kRandDegree];
};

// The words in the order they were made, oldest first, from a state: the
// next number adds the word at the write position, 31 back, to the one 3
// places before it. Returns the write position, or -1 for a state of
// another kind.
int unroll(const int32_t* state, uint32_t* x) {
  const int32_t head = state[0];
  if (head < 0 || head % kRandTypes != kRandType || head / kRandTypes >= kRandDegree) return -1;
  const int front = (head / kRandTypes + kRandSeparation) % kRandDegree;
  // The ring twice over, so that the words from any position lie in a row
  // (copies of a fixed size, which the compiler does in registers).
  uint32_t twice[2 * kRandDegree];
  std::memcpy(twice, state + 1, sizeof(int32_t) * kRandDegree);
  std::memcpy(twice + kRandDegree, state + 1, sizeof(int32_t) * kRandDegree);
  std::memcpy(x, twice + front, sizeof(int32_t) * kRandDegree);
  return front;
}

// A run's words: x[1 .. 32) the 31 before the run, oldest first, and the
// run's own from x[32] on, in whole rows of 32 (x[0] is not read).
constexpr int kDrawChunk = 256;
constexpr int kDrawWords = 32 + kDrawChunk;

typedef uint32_t _words4 __attribute__((vector_size(16)));

// Words 1..3 of a and word 0 of b: one align in the eight-pixel runs'
// instructions, two byte shifts and an or in the baseline's, where the
// compiler would otherwise shuffle the words one by one.
template <int N>
CV_INLINE _words4 wordsAcross(_words4 a, _words4 b) {
#if defined(__SSE2__)
  if constexpr (N == 4)
    return _words4(_mm_or_si128(_mm_srli_si128(__m128i(a), 4), _mm_slli_si128(__m128i(b), 12)));
#endif
  return __builtin_shufflevector(a, b, 1, 2, 3, 4);
}

// Makes x[32 .. 32 + n), rounded up to whole rows of 32 words, from the 31
// before them: x[i] = x[i - 31] + x[i - 3], four words at a time. A block's
// words 31 back, A, lie in the two blocks 8 and 7 before it, all made
// already; the sums 3 back run inside the block, so that block word j is
// A[j] + A[j - 3] (the latter inside the block, for j = 3) plus the word of
// the block before, P, that the chain of threes starts from: P[1 + j % 3].
// Additions wrap as the library's 32-bit ones do, so the order they are
// taken in changes no word. (Blocks of four at both steps: each block waits
// for the one before it, and shuffles across the halves of an eight-word
// register take longer than the additions they feed. Eight blocks a pass,
// so that each block stays in its register.) The words before the run are
// read from `before` (x[0 .. 32) or a copy of it).
template <int N>
CV_INLINE void makeWords(uint32_t* x, int n, const uint32_t* before) {
  _words4 h[16];  // the pass's blocks, after the eight before them
  std::memcpy(h, before, 8 * sizeof h[0]);
  const _words4 zero{};
  for (int k = 0; k < n; k += 32) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      const _words4 a = wordsAcross<N>(h[j], h[j + 1]);
      h[j + 8] = a + wordsAcross<N>(zero, a) + __builtin_shufflevector(h[j + 7], h[j + 7], 1, 2, 3, 1);
      std::memcpy(x + 32 + k + 4 * j, &h[j + 8], sizeof h[0]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) h[j] = h[j + 8];
  }
}

// The state that follows a run of n words: the last 31 (from x[n + 1]),
// oldest first, and the positions that read them in that order, the write
// position at the first word and the read position 3 behind it. The library
// draws from it what it would from its own ring, which holds the same
// words turned about by the write position: the run hands over a copy of
// its words as they lie, with no turn that depends on n.
constexpr int32_t kRandFrontFirst = kRandTypes * (kRandDegree - kRandSeparation) + kRandType;

void leave(const uint32_t* x, int n, _randstate& to) {
  std::memcpy(to.words, x + n, sizeof to.words);
  to.words[0] = kRandFrontFirst;
}

// A state for the library to hold while a run has its words: any valid one.
_randstate spareState() {
  _randstate s{};
  s.words[0] = kRandType;
  uint32_t v = 0x9e3779b9u;
  for (int i = 1; i <= kRandDegree; ++i) s.words[i] = int32_t(v = v * 1664525u + 1013904223u);
  return s;
}

// Whether the words read and made here give rand()'s numbers and, from the
// state left after them, its numbers after those: on states of its own,
// seeded by srand, so the program's sequence is put back as it was.
bool drawsMatchLibrary() {
  static _randstate probe = spareState(), other = spareState(), worked;
  char* const old = setstate(reinterpret_cast<char*>(probe.words));
  if (!old) return false;
  bool same = true;
  for (const unsigned seed : {1u, 880u, 0x80000000u}) {
    std::srand(seed);
    // A few calls move the read position away from 0; then the state as a
    // run would find it.
    for (unsigned k = 0; k < seed % 7 + 5; ++k) std::rand();
    setstate(reinterpret_cast<char*>(other.words));
    constexpr int kProbe = 100, kAfter = 40;
    uint32_t x[32 + (kProbe + 31) / 32 * 32] = {};
    if (unroll(probe.words, x + 1) < 0) {
      same = false;
      break;
    }
    makeWords<4>(x, kProbe, x);
    leave(x, kProbe, worked);
    setstate(reinterpret_cast<char*>(probe.words));
    for (int i = 0; i < kProbe; ++i) same = same && std::rand() == int32_t(x[32 + i] >> 1);
    int after[kAfter];
    for (int& v : after) v = std::rand();
    setstate(reinterpret_cast<char*>(worked.words));
    for (const int v : after) same = same && std::rand() == v;
    setstate(reinterpret_cast<char*>(probe.words));
  }
  setstate(old);
  return same;
}

std::mutex randLock;

// Whether two states are the same words at the same positions.
bool sameState(const _randstate& a, const _randstate& b) {
  uint32_t diff = 0;
  for (int i = 0; i <= kRandDegree; ++i) diff |= uint32_t(a.words[i] ^ b.words[i]);
  return diff == 0;
}

bool drawsAreOurs() {
  static const bool ours = [] {
    const std::lock_guard<std::mutex> hold(randLock);
    return drawsMatchLibrary();
  }();
  return ours;
}

// What the last run handed the library: it holds ring[at] (at -1 before
// the first run) unless the program has handed it another state since;
// and that state as it was handed over, its words in the order they were
// made. A run makes its guess in the other ring, which the library does
// not hold, and where the guess fails hands over the words it works out
// again in the ring the last run left (read by then).
struct alignas(32) _randheld {
  _randstate ring[2] = {spareState(), spareState()};
  _randstate left{};
  int at = -1;
};

_randheld& randHeld() {
  static _randheld held;
  return held;
}

// Makes the library's next n numbers (n up to kDrawChunk) in x from x[32]
// on, as words (the numbers are the words halved), and leaves the library
// the state after them: true where they were worked out here, false where
// the caller must call rand(). Runs take their turns; a run calls setstate
// once where the library still holds what the last run left it, else
// twice (a thread calling rand() in between draws from the guess).
template <int N>
CV_INLINE bool drawRand(uint32_t* x, int n) {
  if (!drawsAreOurs()) return false;
  _randheld& h = randHeld();
  const std::lock_guard<std::mutex> hold(randLock);
  const int into = h.at == 0 ? 1 : 0;
  _randstate& guess = h.ring[into];
  const _randstate before = guess;
  if (h.at >= 0) {
    const uint32_t* const last = reinterpret_cast<const uint32_t*>(h.left.words);
    if (n < kRandDegree) std::memcpy(x, last, sizeof h.left);  // the state after keeps some
    makeWords<N>(x, n, last);
    leave(x, n, guess);
  }
  char* const old = setstate(reinterpret_cast<char*>(guess.words));
  if (!old) return false;
  int at = into;
  if (h.at < 0 || old != reinterpret_cast<char*>(h.ring[h.at].words) || !sameState(h.ring[h.at], h.left)) {
    // Where the library held the guess's ring after all (the program handed
    // it back), its words are those from before the guess; setstate wrote
    // its read position.
    if (old == reinterpret_cast<char*>(guess.words))
      std::memcpy(guess.words + 1, before.words + 1, sizeof(int32_t) * kRandDegree);
    if (unroll(reinterpret_cast<const int32_t*>(old), x + 1) < 0) {
      setstate(old);
      return false;
    }
    makeWords<N>(x, n, x);
    at = 1 - into;
    leave(x, n, h.ring[at]);
    setstate(reinterpret_cast<char*>(h.ring[at].words));
  }
  h.at = at;
  h.left = h.ring[at];
  return true;
}

// rand() % 255 for numbers below 2^31: 256 is 1 modulo 255, so the bytes'
// sum leaves the same remainder. The bytes are summed in pairs in the
// halves of each lane, then the halves (one multiply-add of 16-bit pairs
// where there is one), and the sum, at most 1020, is folded once and the
// 255 or more left over taken off.
typedef short _halves8 __attribute__((vector_size(16)));
typedef short _halves16 __attribute__((vector_size(32)));

template <class I>
CV_INLINE I modulo255(I v) {
  I r = (v & 0x00ff00ff) + ((v >> 8) & 0x00ff00ff);
#if CV_LANE_BUILTINS
  if constexpr (sizeof(I) == 32)
    r = I(__builtin_ia32_pmaddwd256(_halves16(r), splat<_halves16>(short(1))));
  else
    r = I(__builtin_ia32_pmaddwd128(_halves8(r), splat<_halves8>(short(1))));
#else
  r = (r & 0xffff) + (r >> 16);
#endif
  r = (r & 255) + (r >> 8);
  return r - ((r > 254) & 255);
}

// N pixels of src over dst by their words (the draws are the words halved).
template <int N>
CV_INLINE void dissolveStep(const uint8_t* src, uint8_t* dst, const uint32_t* words, float f) {
  CV_LANES;
  typedef uint32_t U __attribute__((vector_size(4 * N)));
  const I colour = splat<I>(0xffffff);
  I sv, dv;
  U w;
  std::memcpy(&sv, src, sizeof sv);
  std::memcpy(&dv, dst, sizeof dv);
  std::memcpy(&w, words, sizeof w);
  const F a = cvt<F>(I(U(sv) >> 24)) * f;
  const I take = a * 255.f > cvt<F>(modulo255(I(w >> 1)));
  const I out = dv ^ ((sv ^ dv) & (take & colour));  // the colour of src where taken
  std::memcpy(dst, &out, sizeof out);
}

template <int N>
CV_INLINE void dissolveOf(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, float f) {
  alignas(32) uint32_t x[kDrawWords];
  for (int start = 0; start < n; start += kDrawChunk) {
    const int m = n - start < kDrawChunk ? n - start : kDrawChunk;
    const uint8_t* const s = src + 4 * start;
    uint8_t* const d = dst + 4 * start;
    if (!drawRand<N>(x, m)) {
      for (int i = 0; i < n - start; ++i) {
        const float a = s[4 * i + 3] * f;
        if (a * 255 > std::rand() % 255) std::memcpy(d + 4 * i, s + 4 * i, 3);
      }
      return;
    }
    const uint32_t* const words = x + 32;
    int i = 0;
    for (; i + N <= m; i += N) dissolveStep<N>(s + 4 * i, d + 4 * i, words + i, f);
    if (i < m) {  // the last pixels through a padded step (their block of words is whole)
      uint8_t ps[4 * N] = {}, pd[4 * N] = {};
      const size_t bytes = size_t(m - i) * 4;
      std::memcpy(ps, s + 4 * i, bytes);
      std::memcpy(pd, d + 4 * i, bytes);
      dissolveStep<N>(ps, pd, words + i, f);
      std::memcpy(d + 4 * i, pd, bytes);
    }
  }
}

// ---- The runs ------------------------------------------------------------------

template <int M>
void runFour(const uint8_t* src, uint8_t* dst, int n, const _modeweights& w) {
  if constexpr (M == 1)
    dissolveOf<4>(src, dst, n, w.f);
  else
    runOf<M, 4>(src, dst, n, w);
}

template <int M>
CV_EIGHT_TARGET void runEight(const uint8_t* src, uint8_t* dst, int n, const _modeweights& w) {
  if constexpr (M == 1)
    dissolveOf<8>(src, dst, n, w.f);
  else
    runOf<M, 8>(src, dst, n, w);
}

// The normal mix of the plain run: trunc(d x b + s x a + 0.5), a copy where
// a reaches 0.999, over the whole steps of n pixels; a run at a factor
// under which no alpha reaches the copy threshold looks for none. Each
// colour channel stays at its place in the pixel: masked out of it, byte c
// of place k reads as c x 2^8k, exact in float, and every product and sum
// of its mix (the half scaled alike) is the one-channel value times 2^8k,
// rounded the same, as none comes near float's smallest or largest numbers
// (for any factor but a subnormal one). The one-channel mix lies in
// 0..256, so the truncation holds the byte at its place with the bits of
// the scaled fraction below it, which the place's mask drops: no shifts
// take the channels out of the pixels and put them back.
template <int N, bool Copies>
CV_INLINE int plainSteps(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, float f) {
  CV_LANES;
  typedef uint32_t U __attribute__((vector_size(4 * N)));
  const I alphaMask = splat<I>(int32_t(0xff000000u));
  int i = 0;
  for (; i + N <= n; i += N) {
    I sv, dv;
    std::memcpy(&sv, src + 4 * i, sizeof sv);
    const I alpha = I(U(sv) >> 24);
    if (!anySet(alpha)) continue;  // a = 0, b = 1: the target stays
    std::memcpy(&dv, dst + 4 * i, sizeof dv);
    const F x = cvt<F>(alpha) * f;
    F a = x, b = 1 - x;
    if constexpr (Copies) {
      const I copy = x >= 0.999f;
      if (anySet(copy)) {
        if (!anySet(~copy)) {  // the layer's colour under the target's alpha
          const I out = (sv & ~alphaMask) | (dv & alphaMask);
          std::memcpy(dst + 4 * i, &out, sizeof out);
          continue;
        }
        a = copy ? splat<F>(1.f) : x;
        b = copy ? splat<F>(0.f) : b;
      }
    }
    I out = dv & alphaMask;
    for (int k = 0; k < 3; ++k) {
      const I place = splat<I>(255 << (8 * k));
      const F sc = cvt<F>(sv & place), dc = cvt<F>(dv & place);
      const I mixed = cvt<I>(dc * b + sc * a + 0.5f * float(1 << (8 * k)));
      out |= k == 0 ? mixed : mixed & place;  // the byte of place 0 has no fraction below it
    }
    std::memcpy(dst + 4 * i, &out, sizeof out);
  }
  return i;
}

// The plain run's steps of N pixels; returns how many pixels they wrote.
// x = alpha x f grows with alpha, so 255 x f tells whether any reaches the
// copy threshold.
template <int N>
CV_INLINE int plainOf(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, float f) {
  if (255.f * f < 0.999f) return plainSteps<N, false>(src, dst, n, f);
  return plainSteps<N, true>(src, dst, n, f);
}

// ---- The tables ------------------------------------------------------------------

// By mode number, each step: the run, or null where the row blend does the
// work (normal has the plain run).
template <template <int> class Run>
struct _table {
  _moderun runs[blendModeCount];
  template <int M>
  constexpr void fill() {
    if constexpr (M < blendModeCount) {
      if constexpr (M == 0)
        runs[M] = nullptr;
      else
        runs[M] = Run<M>::run;
      fill<M + 1>();
    }
  }
  constexpr _table() : runs{} { fill<0>(); }
};

template <int M>
struct _four {
  static constexpr _moderun run = runFour<M>;
};
template <int M>
struct _eight {
  static constexpr _moderun run = runEight<M>;
};

constexpr _table<_four> kFour;
constexpr _table<_eight> kEight;

// The modes whose LAB variant the row blend takes in a LAB document.
constexpr bool hasLabVariant(int m) {
  return m == 3 || m == 5 || m == 6 || m == 8 || m == 10 || m == 11;
}

}  // namespace

_moderun composite::modeRunFor(int mode, bool lab) {
  if (mode < 0 || mode >= blendModeCount) return nullptr;
  // The LAB variants are the row blend's.
  if (hasLabVariant(mode) && lab) return nullptr;
  return compositeWideLanes() ? kEight.runs[mode] : kFour.runs[mode];
}

int composite::plainRunFour(const uint8_t* src, uint8_t* dst, int n, float f) {
  return plainOf<4>(src, dst, n, f);
}
