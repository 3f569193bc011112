// The 27 blend modes: one formula per mode, shared by the one-pixel entry
// points and the row entry points, so the two can never disagree.
//
// Contents
//   1. Arithmetic helpers (K, truncation, mix)
//   2. Colour functions of the non-separable modes
//   3. Per-channel formulas of the separable modes
//   4. Whole-pixel formulas and the mode result h
//   5. Mode dispatch (the one switch)
//   6. Entry points
//
// Results are defined by float and double arithmetic followed by truncation;
// each formula keeps its exact operation order and precision (a float step
// stays float, a step with K is double), so results match to the byte. The
// branch-free rewrites below (pick, T0, T255) give the same bytes.
#include "stroke/blend_modes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "document/document.h"
#include "document/document_globals.h"
#include "stroke/stroke_globals.h"

namespace {

// ---- 1. Arithmetic helpers -----------------------------------------------

// Slightly below 1/255 on purpose: the results are defined with it (a white
// source at full opacity in multiply gives d - 1).
constexpr double K = 0.0039215686;
// 16-bit stroke-buffer channel to the 0..255 scale, not rounded: 65535
// becomes 254.99996.
constexpr float k16 = 0.00389105f;

// Truncation toward zero; the byte keeps the low 8 bits.
template <class X>
inline unsigned char T(X x) {
  return static_cast<unsigned char>(static_cast<int32_t>(x));
}

// T(x) for x <= 255, else 255; and T(x) for x >= 0, else 0. Clamped after
// the truncation, which gives the same bytes without a branch.
inline unsigned char T255(float x) {
  return static_cast<unsigned char>(std::min(255, static_cast<int32_t>(x)));
}
inline unsigned char T0(float x) {
  return static_cast<unsigned char>(std::max(0, static_cast<int32_t>(x)));
}

// c ? x : y for bytes, computing both sides, so the choice, which follows
// the picture's colours, costs no mispredicted branch.
inline unsigned char pick(bool c, unsigned char x, unsigned char y) {
  return static_cast<unsigned char>(y ^ ((x ^ y) & -static_cast<int>(c)));
}
// The same for a value that is worked on further.
template <class X>
inline X pickValue(bool c, X x, X y) {
  const X v[2] = {y, x};
  return v[c];
}

// mix(x) = T(x*a + d*b), in the precision x brings.
template <class X>
inline unsigned char mix(X x, int d, float a, float b) {
  return T(x * a + d * b);
}

template <class V>
inline constexpr bool wideSource = std::is_same_v<V, float>;

// ---- 2. Colour functions -------------------------------------------------

inline float maxOf(const float* c) { return std::max(std::max(c[0], c[1]), c[2]); }
inline float minOf(const float* c) { return std::min(std::min(c[0], c[1]), c[2]); }
inline float lumOf(const float* c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

inline void clipColor(float* c) {
  const float L = lumOf(c), n = minOf(c), x = maxOf(c);
  // Rounding in the luminosity can make a grey colour's L differ from its
  // channels by an ulp; the divisions are taken only when they are defined,
  // otherwise the channels stay (a grey colour needs no clipping).
  if (n < 0 && L - n != 0)
    for (int i = 0; i < 3; ++i) c[i] = L + (c[i] - L) * L / (L - n);
  if (x > 1 && x - L != 0)
    for (int i = 0; i < 3; ++i) c[i] = L + (c[i] - L) * (1 - L) / (x - L);
}

inline void setLum(float* c, float l) {
  const float delta = l - lumOf(c);
  for (int i = 0; i < 3; ++i) c[i] += delta;
  clipColor(c);
}

inline void setSat(float* c, float s) {
  const float mx = maxOf(c), mn = minOf(c);
  const int imax = c[0] == mx ? 0 : (c[1] == mx ? 1 : 2);
  int imin = 0;
  for (int i = 0; i < 3; ++i)
    if (i != imax && c[i] == mn) {
      imin = i;
      break;
    }
  const int imid = 3 - imax - imin;
  if (mx > mn) {
    c[imid] = (c[imid] - mn) * s / (mx - mn);
    c[imax] = s;
  } else {
    c[imid] = 0;
    c[imax] = 0;
  }
  c[imin] = 0;
}

// ---- 3. Per-channel formulas ---------------------------------------------
// s is the source channel (int for an 8-bit source, float for a 16-bit one),
// d the backdrop byte. C is the channel index, which only the LAB variants
// look at.

template <int M, bool LAB, int C, class V>
inline unsigned char channel(V s, int d, float a, float b) {
  constexpr bool wide = wideSource<V>;
  if constexpr (M == 2) {  // darken
    return pick(s < d, mix(s, d, a, b), static_cast<unsigned char>(d));
  } else if constexpr (M == 3 && LAB && C == 1) {  // multiply, LAB a
    if constexpr (wide) {
      const float v = s * d / 128.0f;
      return mix(std::min(255.0f, v), d, a, b);
    } else {
      const int v = (s * d) >> 7;
      return mix(std::min(255, v), d, a, b);
    }
  } else if constexpr (M == 3 && LAB && C == 2) {  // multiply, LAB b
    const float t = static_cast<float>((255 - s) * (255 - d)) / 128.0f;
    const float v = t > 255 ? 0.0f : 255 - t;
    return T(v * a + d * b);
  } else if constexpr (M == 3) {  // multiply
    return T(d * b + a * (s * d * K));
  } else if constexpr (M == 4) {  // colour burn
    const int k = T(s * a + 255 * b);
    if (k == 0) return d == 255 ? 255 : 0;
    return static_cast<unsigned char>(std::max(0, 255 - ((255 - d) * 255) / k));
  } else if constexpr (M == 5 && LAB && C == 0) {  // linear burn, LAB L
    return mix(std::min<V>(s, d), d, a, b);
  } else if constexpr (M == 10 && LAB && C == 0) {  // linear dodge, LAB L
    return T255(d * b + s * a);
  } else if constexpr ((M == 5 || M == 10) && LAB) {  // linear burn / dodge, LAB a, b
    return mix(std::clamp<V>(s + d - 128, 0, 255), d, a, b);
  } else if constexpr (M == 5) {  // linear burn
    const int k = T(s * a + 255 * b);
    return static_cast<unsigned char>(std::max(0, d + k - 255));
  } else if constexpr (M == 7) {  // lighten
    return pick(d < s, mix(s, d, a, b), static_cast<unsigned char>(d));
  } else if constexpr (M == 8 && LAB && C == 1) {  // screen, LAB a: as multiply
    return channel<3, true, 1>(s, d, a, b);
  } else if constexpr (M == 8 && LAB && C == 2) {  // screen, LAB b
    if constexpr (wide) {
      return channel<3, true, 2>(s, d, a, b);
    } else {
      const int t = ((255 - s) * (255 - d)) >> 7;
      const int v = t > 255 ? 0 : 255 - t;
      return T(v * a + d * b);
    }
  } else if constexpr (M == 8) {  // screen
    return T(d * b + a * (255 - (255 - s) * (255 - d) * K));
  } else if constexpr (M == 9) {  // colour dodge
    const float h = s * a;
    if (h == 255) return 255;
    const int m = T(255 - h);
    if (m < 1) return 255;
    return static_cast<unsigned char>(std::min(255, (255 * d) / m));
  } else if constexpr (M == 10) {  // linear dodge
    return T255(d + s * a);
  } else if constexpr (M == 12) {  // overlay
    const double hi = 255 - (510 - 2 * d) * (255 - s) * K, lo = 2 * s * d * K;
    return T(d * b + pickValue(d >= 128, hi, lo) * a);
  } else if constexpr (M == 13) {  // soft light
    const double S = s * K, D = d * K;
    double m;
    if (S < 0.5) {
      m = D - (1 - 2 * S) * D * (1 - D);
    } else {
      const double g = D <= 0.25 ? ((16 * D - 12) * D + 4) * D : std::sqrt(D);
      m = D + (2 * S - 1) * (g - D);
    }
    return T(d * b + m * 255 * a);
  } else if constexpr (M == 14) {  // hard light
    const double hi = 255 - 2 * (255 - s) * (255 - d) * K, lo = 2 * s * d * K;
    return T(d * b + pickValue(s >= 128, hi, lo) * a);
  } else if constexpr (M == 15) {  // vivid light
    if (s >= 128) {
      const float l = (2 * s - 256) * a;
      if (l == 255) return 255;
      const float q = 255 * d / (255 - l);
      return q > 255 ? 255 : T(q);
    }
    const float l = 2 * s * a + 255 * b;
    if (l == 0) return d == 255 ? 255 : 0;
    const float q = 255 - (65025 - 255 * d) / l;
    return T(std::clamp(q, 0.0f, 255.0f));
  } else if constexpr (M == 16) {  // linear light
    const unsigned char light = T255(d + (2 * s - 256) * a);
    const int k = T(2 * s * a + 255 * b);
    const auto dark = static_cast<unsigned char>(std::max(0, d + k - 255));
    return pick(s >= 128, light, dark);
  } else if constexpr (M == 17) {  // pin light
    const V p = s >= 128 ? 2 * s - 256 : 2 * s;
    const bool take = s >= 128 ? d < p : p < d;
    return pick(take, mix(p, d, a, b), static_cast<unsigned char>(d));
  } else if constexpr (M == 18) {  // hard mix
    return T(pickValue(255 - s < d, d * b + 255 * a, d * b));
  } else if constexpr (M == 19) {  // difference
    return T(std::fabs(s * a - d));
  } else if constexpr (M == 20) {  // exclusion
    return T(d + s * a - 2 * d * (s * a) * K);
  } else if constexpr (M == 21) {  // subtract
    return T0(d - s * a);
  } else if constexpr (M == 22) {  // divide
    const float q = s != 0 ? static_cast<float>(255 * d) / s : static_cast<float>(d);
    return T(std::clamp(q, 0.0f, 255.0f) * a + d * b);
  } else {
    static_assert(M < 0, "no per-channel formula for this mode");
  }
}

// ---- 4. Whole-pixel formulas and the mode result -------------------------

// The backdrop luminosity of darker and lighter colour, in double precision
// on the 0..255 values.
template <class V>
inline double lum8(const V* c) {
  return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

constexpr bool hasLabVariant(int m) {
  return m == 3 || m == 5 || m == 6 || m == 8 || m == 10 || m == 11;
}

// Number of the stand-in mode for blendmode values outside 0..26: its
// result is the backdrop.
constexpr int backdropMode = blendModeCount;

// h: the three bytes the mode gives for source s over backdrop d (before the
// backdrop-alpha mix of blendf). All channels are read before h is written,
// so h may alias d.
template <int M, bool LAB, class V>
inline void modeResult(const V* s, const unsigned char* dp, unsigned char* h, float a,
                       float b) {
  const int d[3] = {dp[0], dp[1], dp[2]};
  if constexpr (M == backdropMode) {
    for (int c = 0; c < 3; ++c) h[c] = static_cast<unsigned char>(d[c]);
  } else if constexpr (M == 0) {
    for (int c = 0; c < 3; ++c) h[c] = T(d[c] * b + s[c] * a + 0.5f);
  } else if constexpr (M == 1) {  // dissolve: a is only the probability
    const bool take = a * 255 > std::rand() % 255;
    for (int c = 0; c < 3; ++c) h[c] = take ? T(s[c]) : static_cast<unsigned char>(d[c]);
  } else if constexpr (M == 6 || M == 11) {  // darker / lighter colour
    bool take;
    if constexpr (LAB)
      take = M == 6 ? s[0] < d[0] : d[0] < s[0];
    else
      take = M == 6 ? lum8(d) > lum8(s) : lum8(d) < lum8(s);
    for (int c = 0; c < 3; ++c)
      h[c] = pick(take, mix(s[c], d[c], a, b), static_cast<unsigned char>(d[c]));
  } else if constexpr (M >= 23 && M <= 26) {  // hue, saturation, colour, luminosity
    float S[3], D[3], R[3];
    for (int c = 0; c < 3; ++c) {
      S[c] = static_cast<float>(s[c] * K);
      D[c] = static_cast<float>(d[c] * K);
    }
    if constexpr (M == 23) {
      std::copy(S, S + 3, R);
      setSat(R, maxOf(D) - minOf(D));
      setLum(R, lumOf(D));
    } else if constexpr (M == 24) {
      std::copy(D, D + 3, R);
      setSat(R, maxOf(S) - minOf(S));
      setLum(R, lumOf(D));
    } else if constexpr (M == 25) {
      std::copy(S, S + 3, R);
      setLum(R, lumOf(D));
    } else {
      std::copy(D, D + 3, R);
      setLum(R, lumOf(S));
    }
    for (int c = 0; c < 3; ++c) h[c] = T(d[c] * b + R[c] * a * 255);
  } else {
    h[0] = channel<M, LAB, 0>(s[0], d[0], a, b);
    h[1] = channel<M, LAB, 1>(s[1], d[1], a, b);
    h[2] = channel<M, LAB, 2>(s[2], d[2], a, b);
  }
}

// ---- 5. Mode dispatch ----------------------------------------------------

template <int M>
using Mode = std::integral_constant<int, M>;

// The colour mode of the current document picks the LAB variants, except
// for the rows with the mode given, which are told the composited
// document's. Blending also happens before the documents exist (previews
// built at start-up) and then works in RGB.
inline bool currentDocumentLAB() { return doc != nullptr && doc[cd].isColorModeLAB(); }

template <int M, class F>
inline void withLab(bool lab, F& f) {
  if constexpr (hasLabVariant(M)) {
    if (lab) {
      f(Mode<M>{}, std::true_type{});
      return;
    }
  }
  f(Mode<M>{}, std::false_type{});
}

// Calls f(Mode<M>, LAB) once for `mode`: per pixel in the one-pixel entry
// points, once per row in the row entry points. Mode 0 is tested first; a
// mode outside 0..26 (negative ones too) becomes the backdrop mode.
template <class F>
inline void withMode(int32_t mode, bool lab, F&& f) {
  if (mode == 0) {
    f(Mode<0>{}, std::false_type{});
    return;
  }
  switch (static_cast<uint32_t>(mode)) {
#define CV_BLEND_CASE(n) \
  case n:                \
    withLab<n>(lab, f);  \
    return;
    CV_BLEND_CASE(1) CV_BLEND_CASE(2) CV_BLEND_CASE(3) CV_BLEND_CASE(4) CV_BLEND_CASE(5)
    CV_BLEND_CASE(6) CV_BLEND_CASE(7) CV_BLEND_CASE(8) CV_BLEND_CASE(9) CV_BLEND_CASE(10)
    CV_BLEND_CASE(11) CV_BLEND_CASE(12) CV_BLEND_CASE(13) CV_BLEND_CASE(14) CV_BLEND_CASE(15)
    CV_BLEND_CASE(16) CV_BLEND_CASE(17) CV_BLEND_CASE(18) CV_BLEND_CASE(19) CV_BLEND_CASE(20)
    CV_BLEND_CASE(21) CV_BLEND_CASE(22) CV_BLEND_CASE(23) CV_BLEND_CASE(24) CV_BLEND_CASE(25)
    CV_BLEND_CASE(26)
#undef CV_BLEND_CASE
    default:
      f(Mode<backdropMode>{}, std::false_type{});
      return;
  }
}

// ---- One pixel, for a chosen mode ----------------------------------------

template <int M, bool LAB>
inline void blendPixel(const unsigned char* src, unsigned char* dst, float a, float b) {
  if constexpr (M == backdropMode) return;
  const int s[3] = {src[0], src[1], src[2]};
  modeResult<M, LAB>(s, dst, dst, a, b);
}

template <int M, bool LAB, class V>
inline void blendfPixel(const V* s, unsigned char* dst, float a, float b, float alpha) {
  unsigned char n[3];
  for (int c = 0; c < 3; ++c) n[c] = T(dst[c] * b + s[c] * a + 0.5f);
  if constexpr (M == 0) {
    for (int c = 0; c < 3; ++c) dst[c] = n[c];
  } else {
    unsigned char h[3];
    modeResult<M, LAB>(s, dst, h, a, b);
    for (int c = 0; c < 3; ++c) dst[c] = T(h[c] * alpha + n[c] * (1 - alpha) + 0.5f);
  }
}

inline void load8(const unsigned char* src, int* s) {
  s[0] = src[0];
  s[1] = src[1];
  s[2] = src[2];
}

inline void load16(const unsigned short* src, float* s) {
  s[0] = src[0] * k16;
  s[1] = src[1] * k16;
  s[2] = src[2] * k16;
}

int32_t currentMode() { return blendmode.load(std::memory_order_relaxed); }

}  // namespace

// ---- 6. Entry points -----------------------------------------------------

float Max(float* c) { return maxOf(c); }
float Min(float* c) { return minOf(c); }
float Lum(float* c) { return lumOf(c); }
float Sat(float* c) { return maxOf(c) - minOf(c); }
void ClipColor(float* c) { clipColor(c); }
void SetLum(float* c, float l) { setLum(c, l); }
void SetSat(float* c, float s) { setSat(c, s); }

void blend(const unsigned char* src, unsigned char* dst, float a, float b) {
  withMode(currentMode(), currentDocumentLAB(), [&](auto m, auto lab) {
    blendPixel<decltype(m)::value, decltype(lab)::value>(src, dst, a, b);
  });
}

void blendf(const unsigned char* src, unsigned char* dst, float a, float b, float alpha) {
  withMode(currentMode(), currentDocumentLAB(), [&](auto m, auto lab) {
    int s[3];
    load8(src, s);
    blendfPixel<decltype(m)::value, decltype(lab)::value>(s, dst, a, b, alpha);
  });
}

void blendf(const unsigned short* src, unsigned char* dst, float a, float b, float alpha) {
  withMode(currentMode(), currentDocumentLAB(), [&](auto m, auto lab) {
    float s[3];
    load16(src, s);
    blendfPixel<decltype(m)::value, decltype(lab)::value>(s, dst, a, b, alpha);
  });
}

void blendRow(const unsigned char* src, unsigned char* dst, int count, float a, float b) {
  withMode(currentMode(), currentDocumentLAB(), [&](auto m, auto lab) {
    for (int i = 0; i < count; ++i)
      blendPixel<decltype(m)::value, decltype(lab)::value>(src + 4 * i, dst + 4 * i, a, b);
  });
}

void blendRow(const unsigned char* src, unsigned char* dst, int count, const float* a,
              const float* b) {
  blendRowMode(currentMode(), currentDocumentLAB(), src, dst, count, a, b);
}

void blendRowMode(int32_t mode, bool labDoc, const unsigned char* src, unsigned char* dst,
                  int count, const float* a, const float* b) {
  withMode(mode, labDoc, [&](auto m, auto lab) {
    for (int i = 0; i < count; ++i)
      blendPixel<decltype(m)::value, decltype(lab)::value>(src + 4 * i, dst + 4 * i, a[i],
                                                           b[i]);
  });
}

void blendfRow(const unsigned char* src, unsigned char* dst, int count, const float* a,
               const float* b, const float* alpha) {
  blendfRowMode(currentMode(), currentDocumentLAB(), src, dst, count, a, b, alpha);
}

void blendfRowMode(int32_t mode, bool labDoc, const unsigned char* src, unsigned char* dst,
                   int count, const float* a, const float* b, const float* alpha) {
  withMode(mode, labDoc, [&](auto m, auto lab) {
    for (int i = 0; i < count; ++i) {
      int s[3];
      load8(src + 4 * i, s);
      blendfPixel<decltype(m)::value, decltype(lab)::value>(s, dst + 4 * i, a[i], b[i],
                                                            alpha[i]);
    }
  });
}

void blendfRow(const unsigned short* src, unsigned char* dst, int count, const float* a,
               const float* b, const float* alpha) {
  blendfRowMode(currentMode(), currentDocumentLAB(), src, dst, count, a, b, alpha);
}

void blendfRowMode(int32_t mode, bool labDoc, const unsigned short* src, unsigned char* dst,
                   int count, const float* a, const float* b, const float* alpha) {
  withMode(mode, labDoc, [&](auto m, auto lab) {
    for (int i = 0; i < count; ++i) {
      float s[3];
      load16(src + 4 * i, s);
      blendfPixel<decltype(m)::value, decltype(lab)::value>(s, dst + 4 * i, a[i], b[i],
                                                            alpha[i]);
    }
  });
}
