// The separable blend modes of the composite, four pixels (sixteen lanes) a
// step: a layer of one of these modes laid over an opaque backdrop gives the
// bytes of the row blend (stroke/blend_modes.cpp) with the weights a layer
// job passes it, a = alpha x f and b = 1 - a.
//
// Each lane keeps the row blend's operations in their order and precision:
// a float step stays float, a step with K is double (two halves of two
// lanes), integer divisions become divisions whose quotients truncate to the
// same integers. Where the row blend branches, both sides are computed and
// the lane picks its result, so a run has no branch on the pixel.
//
// Contents: lane types | per-mode lanes | the run | the table
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "stroke/blend_modes.h"

using namespace composite;

composite::_modeweights::_modeweights(float f) {
  for (int v = 0; v < 256; ++v) {
    const float x = v * f;
    for (int c = 0; c < 4; ++c) {
      a[v][c] = x;
      b[v][c] = 1 - x;
      wide[v][c] = x;
    }
  }
}

#if defined(__SSE2__)

namespace {

// ---- Lane types ------------------------------------------------------------

typedef float f4 __attribute__((vector_size(16)));
typedef int32_t i4 __attribute__((vector_size(16)));
typedef double d2 __attribute__((vector_size(16)));

// The row blend's byte constant, slightly below 1/255.
constexpr double K = 0.0039215686;

inline f4 toFloat(i4 v) { return _mm_cvtepi32_ps(__m128i(v)); }
// Truncation toward zero, as a cast to int32_t does.
inline i4 toInt(f4 v) { return i4(_mm_cvttps_epi32(v)); }
inline i4 sel(i4 m, i4 x, i4 y) { return (x & m) | (y & ~m); }
inline f4 self(i4 m, f4 x, f4 y) { return f4(sel(m, i4(x), i4(y))); }
inline i4 imin(i4 x, i4 y) { return sel(x < y, x, y); }
inline i4 imax(i4 x, i4 y) { return sel(x > y, x, y); }
// std::min(hi, v), std::clamp(v, 0, 255) on floats.
inline f4 fminOf(f4 hi, f4 v) { return self(v < hi, v, hi); }
inline f4 fclamp255(f4 v) {
  const f4 zero = {0, 0, 0, 0}, top = {255, 255, 255, 255};
  return self(v < zero, zero, self(top < v, top, v));
}

// Four lanes in double precision, as two halves; enough operators to write
// the formulas as the row blend does.
struct D4 {
  d2 lo, hi;
  D4(d2 l, d2 h) : lo(l), hi(h) {}
  explicit D4(f4 v) : lo(_mm_cvtps_pd(v)), hi(_mm_cvtps_pd(_mm_movehl_ps(v, v))) {}
  explicit D4(double v) : lo(d2{v, v}), hi(d2{v, v}) {}
};
inline D4 operator+(D4 x, D4 y) { return {x.lo + y.lo, x.hi + y.hi}; }
inline D4 operator-(D4 x, D4 y) { return {x.lo - y.lo, x.hi - y.hi}; }
inline D4 operator*(D4 x, D4 y) { return {x.lo * y.lo, x.hi * y.hi}; }
inline D4 operator*(D4 x, double k) { return x * D4(k); }
inline D4 operator-(double k, D4 x) { return D4(k) - x; }
inline D4 operator+(double k, D4 x) { return D4(k) + x; }
inline D4 sqrtOf(D4 x) { return {_mm_sqrt_pd(x.lo), _mm_sqrt_pd(x.hi)}; }
inline i4 toInt(D4 v) {
  return i4(_mm_unpacklo_epi64(_mm_cvttpd_epi32(v.lo), _mm_cvttpd_epi32(v.hi)));
}

// One pixel of the step: source and backdrop channels as integers and as
// floats (every value exact), the pixel's weights.
struct _px {
  i4 s, d;
  f4 sf, df, a, b;
  const double* wide;  // a in double precision
  D4 A() const { return {_mm_load_pd(wide), _mm_load_pd(wide + 2)}; }
};

inline i4 splat(int v) { return i4{v, v, v, v}; }
inline f4 splatf(float v) { return f4{v, v, v, v}; }

// ---- Per-mode lanes ----------------------------------------------------------
// The int32 each lane truncates to; the run keeps its low byte, as the row
// blend's byte conversion does.

template <int M>
inline i4 lanes(const _px& p) {
  const i4 s = p.s, d = p.d;
  const f4 sf = p.sf, df = p.df, a = p.a, b = p.b;
  const f4 f255 = splatf(255);
  if constexpr (M == 2) {  // darken
    return sel(s < d, toInt(sf * a + df * b), d);
  } else if constexpr (M == 3) {  // multiply
    return toInt(D4(df * b) + p.A() * (D4(sf * df) * K));
  } else if constexpr (M == 4 || M == 5) {  // colour burn, linear burn
    const i4 k = toInt(sf * a + f255 * b) & 255;
    if constexpr (M == 5) return imax(splat(0), d + k - 255);
    // (255 - d) x 255 over k: a quotient that is no integer lies 1/k or more
    // below the next one, beyond the float division's rounding, so it
    // truncates as the integer division does. A lane with k = 0 divides by
    // 1 and takes the other result.
    const i4 q = toInt((f255 - df) * f255 / toFloat(sel(k == 0, splat(1), k)));
    const i4 burnt = imax(splat(0), 255 - q);
    return sel(k == 0, sel(d == 255, splat(255), splat(0)), burnt);
  } else if constexpr (M == 7) {  // lighten
    return sel(d < s, toInt(sf * a + df * b), d);
  } else if constexpr (M == 8) {  // screen
    return toInt(D4(df * b) + p.A() * (255 - D4((f255 - sf) * (f255 - df)) * K));
  } else if constexpr (M == 9) {  // colour dodge
    // 255 x d over m truncates as the integer division does (see burn).
    const f4 h = sf * a;
    const i4 m = toInt(f255 - h) & 255;
    const i4 q = imin(splat(255), toInt(f255 * df / toFloat(sel(m < 1, splat(1), m))));
    return sel((h == f255) | (m < 1), splat(255), q);
  } else if constexpr (M == 10) {  // linear dodge
    return imin(splat(255), toInt(df + sf * a));
  } else if constexpr (M == 12 || M == 14) {  // overlay, hard light
    const f4 two = splatf(2);
    const D4 lo = D4(two * sf * df) * K;
    const D4 db(df * b), A = p.A();
    if constexpr (M == 12) {
      const D4 hi = 255 - D4((splatf(510) - two * df) * (f255 - sf)) * K;
      return sel(d >= 128, toInt(db + hi * A), toInt(db + lo * A));
    } else {
      const D4 hi = 255 - D4(two * (f255 - sf) * (f255 - df)) * K;
      return sel(s >= 128, toInt(db + hi * A), toInt(db + lo * A));
    }
  } else if constexpr (M == 13) {  // soft light
    const D4 S = D4(sf) * K, D = D4(df) * K;
    const D4 dark = D - (1 - S * 2.0) * D * (1 - D);
    const D4 poly = ((D * 16.0 - D4(12.0)) * D + D4(4.0)) * D;
    const D4 lightPoly = D + (S * 2.0 - D4(1.0)) * (poly - D);
    const D4 lightRoot = D + (S * 2.0 - D4(1.0)) * (sqrtOf(D) - D);
    const D4 db(df * b), A = p.A();
    // S < 0.5 and D <= 0.25 hold for the bytes below 128 and 64.
    return sel(s < 128, toInt(db + dark * 255.0 * A),
               sel(d < 64, toInt(db + lightPoly * 255.0 * A), toInt(db + lightRoot * 255.0 * A)));
  } else if constexpr (M == 15) {  // vivid light
    const f4 l1 = toFloat(2 * s - 256) * a;
    const f4 q1 = f255 * df / (f255 - l1);
    const i4 r1 = sel(l1 == f255, splat(255), sel(q1 > f255, splat(255), toInt(q1)));
    const f4 l2 = toFloat(2 * s) * a + f255 * b;
    const f4 q2 = f255 - (splatf(65025) - f255 * df) / l2;
    const i4 r2 = sel(l2 == splatf(0), sel(d == 255, splat(255), splat(0)), toInt(fclamp255(q2)));
    return sel(s >= 128, r1, r2);
  } else if constexpr (M == 16) {  // linear light
    const i4 light = imin(splat(255), toInt(df + toFloat(2 * s - 256) * a));
    const i4 k = toInt(toFloat(2 * s) * a + f255 * b) & 255;
    const i4 dark = imax(splat(0), d + k - 255);
    return sel(s >= 128, light & 255, dark);
  } else if constexpr (M == 17) {  // pin light
    const i4 up = s >= 128;
    const i4 q = sel(up, 2 * s - 256, 2 * s);
    const i4 take = sel(up, d < q, q < d);
    return sel(take, toInt(toFloat(q) * a + df * b), d);
  } else if constexpr (M == 18) {  // hard mix
    const f4 db = df * b;
    return toInt(self(255 - s < d, db + f255 * a, db));
  } else if constexpr (M == 19) {  // difference
    return toInt(f4(i4(sf * a - df) & splat(0x7fffffff)));
  } else if constexpr (M == 20) {  // exclusion
    const f4 sa = sf * a;
    return toInt(D4(df + sa) - D4(toFloat(2 * d) * sa) * K);
  } else if constexpr (M == 21) {  // subtract
    return imax(splat(0), toInt(df - sf * a));
  } else if constexpr (M == 22) {  // divide
    const f4 q = self(s != 0, f255 * df / sf, df);
    return toInt(fclamp255(q) * a + df * b);
  } else {
    static_assert(M < 0, "no lanes for this mode");
  }
}

// ---- The run ---------------------------------------------------------------

template <int M>
inline void step(const uint8_t* src, uint8_t* dst, const _modeweights& w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i s16[2] = {_mm_unpacklo_epi8(sv, zero), _mm_unpackhi_epi8(sv, zero)};
  const __m128i d16[2] = {_mm_unpacklo_epi8(dv, zero), _mm_unpackhi_epi8(dv, zero)};
  // The alpha lane keeps the backdrop's byte: the caller owns it.
  const i4 alphaLane = {0, 0, 0, -1};
  i4 r[4];
  for (int p = 0; p < 4; ++p) {
    _px x;
    x.s = i4(p & 1 ? _mm_unpackhi_epi16(s16[p >> 1], zero) : _mm_unpacklo_epi16(s16[p >> 1], zero));
    x.d = i4(p & 1 ? _mm_unpackhi_epi16(d16[p >> 1], zero) : _mm_unpacklo_epi16(d16[p >> 1], zero));
    x.sf = toFloat(x.s);
    x.df = toFloat(x.d);
    const int alpha = src[4 * p + 3];
    x.a = _mm_load_ps(w.a[alpha]);
    x.b = _mm_load_ps(w.b[alpha]);
    x.wide = w.wide[alpha];
    r[p] = sel(alphaLane, x.d, lanes<M>(x) & 255);
  }
  // Every lane lies in 0..255, so the saturating packs keep it.
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(__m128i(r[0]), __m128i(r[1])),
                                          _mm_packs_epi32(__m128i(r[2]), __m128i(r[3])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), packed);
}

template <int M>
void modeRun(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
             const _modeweights& w) {
  int i = 0;
  for (; i + 4 <= n; i += 4) step<M>(src + 4 * i, dst + 4 * i, w);
  if (i < n) {  // the last one to three pixels through a padded step
    uint8_t s[16] = {}, d[16] = {};
    const size_t bytes = size_t(n - i) * 4;
    std::memcpy(s, src + 4 * i, bytes);
    std::memcpy(d, dst + 4 * i, bytes);
    step<M>(s, d, w);
    std::memcpy(dst + 4 * i, d, bytes);
  }
}

// ---- The table ---------------------------------------------------------------

// By mode number: the run, or null where the row blend does the work
// (normal has the plain run, dissolve draws at random, darker and lighter
// colour and the last four modes mix whole pixels).
constexpr _moderun kRuns[blendModeCount] = {
    nullptr,      nullptr,      modeRun<2>,  modeRun<3>,  modeRun<4>,  modeRun<5>,
    nullptr,      modeRun<7>,   modeRun<8>,  modeRun<9>,  modeRun<10>, nullptr,
    modeRun<12>,  modeRun<13>,  modeRun<14>, modeRun<15>, modeRun<16>, modeRun<17>,
    modeRun<18>,  modeRun<19>,  modeRun<20>, modeRun<21>, modeRun<22>, nullptr,
    nullptr,      nullptr,      nullptr};

// The modes whose LAB variant the row blend takes in a LAB document.
constexpr bool hasLabVariant(int m) { return m == 3 || m == 5 || m == 8 || m == 10; }

}  // namespace

_moderun composite::modeRunFor(int mode, bool lab) {
  if (mode < 0 || mode >= blendModeCount) return nullptr;
  // The LAB variants are the row blend's.
  if (hasLabVariant(mode) && lab) return nullptr;
  return kRuns[mode];
}

#else

_moderun composite::modeRunFor(int, bool) { return nullptr; }

#endif
