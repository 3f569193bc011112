// The round dab: one stamp of a round tip accumulated into the document's
// 16-bit stroke buffer (or, for the mask-writing partner of a double brush,
// into the stroke mask). The layer itself is only touched when the stroke
// engine merges the buffer at the end of the stroke.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/trycatch.h"
#include "stroke/clone_source.h"
#include "stroke/dab_internal.h"
#include "stroke/dab_lanes.h"
#include "stroke/dab_stage.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The built-in soft edge (no hardness curve), exactly: the opacity factor at
// distance sqrt(d2) for edge start h0 and reach c0. Tiny brushes (c0 below
// 2.89) always take it; larger ones use it only next to a write threshold.
inline float builtinEdge(float d2, float c0, float h0) {
  const float u = std::sqrt(d2) / c0;
  if (u < h0) return 1;
  const float v = (u - h0) / (1 - h0);
  float f = std::exp(-v * v / 0.181202f);
  if (c0 < 2.89f) {  // tiny brushes would vanish without the boost
    if (u < 0.3f) f *= 1 - (0.4f - u) / 0.4f * 0.5f;
    f = std::min(1.0f, f * (2.89f / c0) * (2.89f / c0));
  }
  return f;
}

// ---------------------------------------------------------------------------
// The fast soft edge. A library exp per rim pixel dominated big dabs, so the
// edge of brushes from c0 = 2.89 up uses a polynomial exponential, good to a
// few parts in 10^7, written twice with the same operations in the same order:
// once for one pixel (the general loop) and once four pixels wide (the plain
// loop), so both loops give the same bits. IEEE single operations and the
// correctly rounded square root make the two agree lane for lane.
// ---------------------------------------------------------------------------

constexpr float kLog2e = 1.44269504f;
constexpr float kLn2Hi = 0.693359375f, kLn2Lo = -2.12194440e-4f;
constexpr float kExpP[6] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                            4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
constexpr float kNegEdgeK = -1 / 0.181202f;

// exp(x) for x <= 0; below -87 it returns exp(-87), far under every threshold.
inline float expNeg(float x) {
  x = std::max(x, -87.0f);
  // Truncating t - 0.5 rounds t <= 0 to nearest: |r| stays within ln2 / 2.
  const int n = int(x * kLog2e - 0.5f);
  const float fn = float(n);
  const float r = x - fn * kLn2Hi - fn * kLn2Lo;
  // Estrin's order: shorter chains of dependent products than Horner's.
  const float r2 = r * r;
  const float p = ((kExpP[0] * r + kExpP[1]) * r2 + (kExpP[2] * r + kExpP[3])) * r2 + (kExpP[4] * r + kExpP[5]);
  return (p * r2 + r + 1) * std::bit_cast<float>((n + 127) << 23);
}

// The soft edge's constants, taken once per dab.
struct _softedge {
  float c0, h0, invC0, invSoft;
  _softedge(float c, float h) : c0(c), h0(h), invC0(1 / c), invSoft(1 / (1 - h)) {}
};

inline float softFactor(const _softedge& s, float d2) {
  const float u = std::sqrt(d2) * s.invC0;
  const float v = std::max(u - s.h0, 0.0f) * s.invSoft;
  return expNeg(v * v * kNegEdgeK);
}

// A write compares op with 0.0001 (skip) and 0.999 (overwrite); there a
// difference of a few parts in 10^7 would flip the choice and change the
// pixel by far more than one step, so an op that lands next to either is
// taken again through the exact edge.
inline bool nearThreshold(float op) {
  return std::fabs(op - 0.999f) < 1e-5f || std::fabs(op - 0.0001f) < 1e-8f;
}

inline float softOp(const _softedge& s, float op, float d2) {
  const float o = op * softFactor(s, d2);
  return nearThreshold(o) ? op * builtinEdge(d2, s.c0, s.h0) : o;
}

#if defined(__SSE2__)
// The four-wide exponential's constants, held by the loops that call it
// once per group: built in the loop, each would be loaded and spread over
// the lanes again for every group.
struct _expfour {
  __m128 floor, log2e, half, ln2Hi, ln2Lo, p[6], one;
  __m128i bias;
  _expfour()
      : floor(_mm_set1_ps(-87.0f)), log2e(_mm_set1_ps(kLog2e)), half(_mm_set1_ps(0.5f)), ln2Hi(_mm_set1_ps(kLn2Hi)),
        ln2Lo(_mm_set1_ps(kLn2Lo)), one(_mm_set1_ps(1.0f)), bias(_mm_set1_epi32(127)) {
    for (int i = 0; i < 6; ++i) p[i] = _mm_set1_ps(kExpP[i]);
  }
};

// expNeg4 with its constants from k: the same operations in the same order.
inline __m128 expNeg4(const _expfour& k, __m128 x) {
  x = _mm_max_ps(x, k.floor);
  const __m128i n = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(x, k.log2e), k.half));
  const __m128 fn = _mm_cvtepi32_ps(n);
  const __m128 r = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(fn, k.ln2Hi)), _mm_mul_ps(fn, k.ln2Lo));
  const __m128 r2 = _mm_mul_ps(r, r);
  const auto lin = [&](int i) { return _mm_add_ps(_mm_mul_ps(k.p[i], r), k.p[i + 1]); };
  const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(lin(0), r2), lin(2)), r2), lin(4));
  const __m128 e = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p, r2), r), k.one);
  const __m128i bits = _mm_slli_epi32(_mm_add_epi32(n, k.bias), 23);
  return _mm_mul_ps(e, _mm_castsi128_ps(bits));
}

inline __m128 expNeg4(__m128 x) {
  x = _mm_max_ps(x, _mm_set1_ps(-87.0f));
  const __m128i n = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(x, _mm_set1_ps(kLog2e)), _mm_set1_ps(0.5f)));
  const __m128 fn = _mm_cvtepi32_ps(n);
  const __m128 r =
      _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(fn, _mm_set1_ps(kLn2Hi))), _mm_mul_ps(fn, _mm_set1_ps(kLn2Lo)));
  const __m128 r2 = _mm_mul_ps(r, r);
  const auto lin = [&](int i) { return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kExpP[i]), r), _mm_set1_ps(kExpP[i + 1])); };
  const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(lin(0), r2), lin(2)), r2), lin(4));
  const __m128 e = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p, r2), r), _mm_set1_ps(1.0f));
  const __m128i bits = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23);
  return _mm_mul_ps(e, _mm_castsi128_ps(bits));
}
#endif

// The opacity of columns a4..b4 - 1 of one row (a4 and b4 multiples of 4,
// dxs padded to b4): the dab's opacity times the soft edge, -1 beyond the
// reach. With checkEdge off no op of the dab can come near a threshold.
void softRow(const _softedge& s, const float* dxs, float dy2, float rr, float dabOpacity, bool checkEdge, int a4,
             int b4, float* ops) {
#if defined(__SSE2__)
  const __m128 vdy2 = _mm_set1_ps(dy2), vrr = _mm_set1_ps(rr), vop = _mm_set1_ps(dabOpacity);
  const __m128 vInvC0 = _mm_set1_ps(s.invC0), vh0 = _mm_set1_ps(s.h0), vInvSoft = _mm_set1_ps(s.invSoft);
  const __m128 vk = _mm_set1_ps(kNegEdgeK), zero = _mm_setzero_ps(), beyond = _mm_set1_ps(-1.0f);
  const auto group = [&](int i) {
    const __m128 d2 = _mm_add_ps(_mm_loadu_ps(dxs + i), vdy2);
    const __m128 u = _mm_mul_ps(_mm_sqrt_ps(d2), vInvC0);
    const __m128 v = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(u, vh0), zero), vInvSoft);
    const __m128 o = _mm_mul_ps(vop, expNeg4(_mm_mul_ps(_mm_mul_ps(v, v), vk)));
    const __m128 in = _mm_cmplt_ps(d2, vrr);
    const __m128 out = _mm_or_ps(_mm_and_ps(in, o), _mm_andnot_ps(in, beyond));
    _mm_storeu_ps(ops + i, out);
    if (checkEdge) {
      const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
      const __m128 near = _mm_or_ps(
          _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out, _mm_set1_ps(0.999f)), absMask), _mm_set1_ps(1e-5f)),
          _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out, _mm_set1_ps(0.0001f)), absMask), _mm_set1_ps(1e-8f)));
      if (_mm_movemask_ps(near))
        for (int j = i; j < i + 4; ++j)
          if (nearThreshold(ops[j])) ops[j] = dabOpacity * builtinEdge(dxs[j] + dy2, s.c0, s.h0);
    }
  };
  // Two independent groups per turn: the edge is one long chain of
  // dependent steps, and rows are short.
  int i = a4;
  for (; i + 8 <= b4; i += 8) group(i), group(i + 4);
  if (i < b4) group(i);
#else
  for (int i = a4; i < b4; ++i) {
    const float d2 = dxs[i] + dy2;
    ops[i] = d2 < rr ? checkEdge ? softOp(s, dabOpacity, d2) : dabOpacity * softFactor(s, d2) : -1.0f;
  }
#endif
}

#if defined(CV_DAB_AVX2)
// The same row eight pixels per step where the processor has AVX2: the
// four-wide operations lane for lane, without FMA, which would round
// differently.
__attribute__((target("avx2")))
inline __m256 expNeg8(__m256 x) {
  x = _mm256_max_ps(x, _mm256_set1_ps(-87.0f));
  const __m256i n =
      _mm256_cvttps_epi32(_mm256_sub_ps(_mm256_mul_ps(x, _mm256_set1_ps(kLog2e)), _mm256_set1_ps(0.5f)));
  const __m256 fn = _mm256_cvtepi32_ps(n);
  const __m256 r = _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(fn, _mm256_set1_ps(kLn2Hi))),
                                 _mm256_mul_ps(fn, _mm256_set1_ps(kLn2Lo)));
  const __m256 r2 = _mm256_mul_ps(r, r);
  const auto lin = [&](int i) __attribute__((target("avx2"))) {
    return _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(kExpP[i]), r), _mm256_set1_ps(kExpP[i + 1]));
  };
  const __m256 p = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(lin(0), r2), lin(2)), r2), lin(4));
  const __m256 e = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p, r2), r), _mm256_set1_ps(1.0f));
  const __m256i bits = _mm256_slli_epi32(_mm256_add_epi32(n, _mm256_set1_epi32(127)), 23);
  return _mm256_mul_ps(e, _mm256_castsi256_ps(bits));
}

__attribute__((target("avx2")))
void softRowWide(const _softedge& s, const float* dxs, float dy2, float rr, float dabOpacity, bool checkEdge,
                 int a4, int b4, float* ops) {
  const __m256 vdy2 = _mm256_set1_ps(dy2), vrr = _mm256_set1_ps(rr), vop = _mm256_set1_ps(dabOpacity);
  const __m256 vInvC0 = _mm256_set1_ps(s.invC0), vh0 = _mm256_set1_ps(s.h0), vInvSoft = _mm256_set1_ps(s.invSoft);
  const __m256 vk = _mm256_set1_ps(kNegEdgeK), zero = _mm256_setzero_ps(), beyond = _mm256_set1_ps(-1.0f);
  const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256 hi = _mm256_set1_ps(0.999f), lo = _mm256_set1_ps(0.0001f);
  const __m256 hiNear = _mm256_set1_ps(1e-5f), loNear = _mm256_set1_ps(1e-8f);
  int i = a4;
  for (; i + 8 <= b4; i += 8) {
    const __m256 d2 = _mm256_add_ps(_mm256_loadu_ps(dxs + i), vdy2);
    const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(d2), vInvC0);
    const __m256 v = _mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(u, vh0), zero), vInvSoft);
    const __m256 o = _mm256_mul_ps(vop, expNeg8(_mm256_mul_ps(_mm256_mul_ps(v, v), vk)));
    const __m256 in = _mm256_cmp_ps(d2, vrr, _CMP_LT_OS);
    const __m256 out = choose8(in, o, beyond);
    _mm256_storeu_ps(ops + i, out);
    if (checkEdge) {
      const __m256 near = _mm256_or_ps(
          _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(out, hi), absMask), hiNear, _CMP_LT_OS),
          _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(out, lo), absMask), loNear, _CMP_LT_OS));
      if (_mm256_movemask_ps(near))
        for (int j = i; j < i + 8; ++j)
          if (nearThreshold(ops[j])) ops[j] = dabOpacity * builtinEdge(dxs[j] + dy2, s.c0, s.h0);
    }
  }
  if (i < b4) softRow(s, dxs, dy2, rr, dabOpacity, checkEdge, i, b4, ops);
}

// The plain dab's constants for the fused rows below, taken once per dab.
struct _edgeeight {
  __m256 rr, op, invC0, h0, invSoft;
  __attribute__((target("avx2")))
  _edgeeight(const _softedge& s, float rrIn, float dabOpacity)
      : rr(_mm256_set1_ps(rrIn)), op(_mm256_set1_ps(dabOpacity)), invC0(_mm256_set1_ps(s.invC0)),
        h0(_mm256_set1_ps(s.h0)), invSoft(_mm256_set1_ps(s.invSoft)) {}
};

// Whether any of eight opacities lies next to a write threshold, as
// nearThreshold tells for one.
__attribute__((target("avx2")))
inline bool nearEight(__m256 out) {
  const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
  const __m256 near = _mm256_or_ps(
      _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(out, _mm256_set1_ps(0.999f)), absMask), _mm256_set1_ps(1e-5f),
                    _CMP_LT_OS),
      _mm256_cmp_ps(_mm256_and_ps(_mm256_sub_ps(out, _mm256_set1_ps(0.0001f)), absMask), _mm256_set1_ps(1e-8f),
                    _CMP_LT_OS));
  return _mm256_movemask_ps(near) != 0;
}

// The opacities of the eight pixels whose squared column distances start at
// dxs, as softRowWide gives them.
__attribute__((target("avx2")))
inline __m256 edgeEight(const _edgeeight& k, const _softedge& s, const float* dxs, __m256 vdy2, float dy2,
                        float dabOpacity, bool checkEdge) {
  const __m256 d2 = _mm256_add_ps(_mm256_loadu_ps(dxs), vdy2);
  const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(d2), k.invC0);
  const __m256 v = _mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(u, k.h0), _mm256_setzero_ps()), k.invSoft);
  const __m256 o = _mm256_mul_ps(k.op, expNeg8(_mm256_mul_ps(_mm256_mul_ps(v, v), _mm256_set1_ps(kNegEdgeK))));
  const __m256 in = _mm256_cmp_ps(d2, k.rr, _CMP_LT_OS);
  const __m256 out = choose8(in, o, _mm256_set1_ps(-1.0f));
  if (!checkEdge || !nearEight(out)) return out;
  alignas(32) float ops[8];
  _mm256_store_ps(ops, out);
  for (int j = 0; j < 8; ++j)
    if (nearThreshold(ops[j])) ops[j] = dabOpacity * builtinEdge(dxs[j] + dy2, s.c0, s.h0);
  return _mm256_load_ps(ops);
}

// Which of the sixteen columns whose squared distances start at dxs the
// reach test lets in (bit i for column i), by the same sum and comparison
// as the edge makes.
__attribute__((target("avx2")))
inline unsigned insideSixteen(const float* dxs, float dy2, float rr) {
  const __m256 vdy2 = _mm256_set1_ps(dy2), vrr = _mm256_set1_ps(rr);
  const auto in8 = [&](int i) __attribute__((target("avx2"))) {
    return unsigned(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_add_ps(_mm256_loadu_ps(dxs + i), vdy2), vrr, _CMP_LT_OS)));
  };
  return in8(0) | in8(8) << 8;
}

// The rows of the plain dab without a ceiling, eight pixels per step. The
// edge and the mix of a group are one long chain of dependent steps, and
// the processor overlaps only what its window holds: a row of three groups
// or more runs each step over all its groups before the next (stages);
// shorter rows put each group's opacities straight into its mix, two groups
// per turn, the last of a row paired with the first of the next (groups
// never share a pixel).
class _fusedrows {
 public:
  __attribute__((target("avx2")))
  _fusedrows(const _softedge& soft, float rr, float dabOpacity, const _dabspan& writer, bool aa, bool checkEdge)
      : k_(soft, rr, dabOpacity), m8_(writer), soft_(soft), dabOpacity_(dabOpacity), aa_(aa), checkEdge_(checkEdge) {}
  // The stages' three arrays, each of the dab's padded width.
  void scratch(float* ops, float* d2s, float* xs) { ops_ = ops, d2s_ = d2s, xs_ = xs; }
  // Groups from column s to s + 8 n of the row whose squared column
  // distances are dxs and whose pixels start at row. Columns [ca, cb) lie
  // in the hard core, where the edge is exactly 1; columns outside the
  // row's reach come out unchanged.
  __attribute__((target("avx2")))
  void row(const float* dxs, float dy2, int s, int n, int ca, int cb, uint16_t* row) {
    if (aa_ && n >= kStagedFrom) {
      stages(dxs, dy2, s, n, ca, cb, row);
      return;
    }
    const auto group = [&](int i) { return _group{dxs + i, dy2, aa_ && i >= ca && i + 8 <= cb, row + 4 * i}; };
    int g = 0, i = s;
    if (held_ && n > 0) {
      const _group next = group(i);
      pair(pending_, next);
      held_ = false, ++g, i += 8;
    }
    for (; g + 2 <= n; g += 2, i += 16) pair(group(i), group(i + 8));
    if (g < n) pending_ = group(i), held_ = true;
  }
  // A row in three passes over its groups: the edge up to its exponential,
  // the exponential, the mix; the same operations as opOf and mixEight.
  __attribute__((target("avx2")))
  void stages(const float* dxs, float dy2, int s, int n, int ca, int cb, uint16_t* row) const {
    const __m256 vdy2 = _mm256_set1_ps(dy2), zero = _mm256_setzero_ps(), k = _mm256_set1_ps(kNegEdgeK);
    const __m256 beyond = _mm256_set1_ps(-1.0f);
    const int e = s + 8 * n;
    for (int i = s; i < e; i += 8) {
      // The hard core and settled groups need no edge; a settled group is
      // marked by an exponent argument above 0, which the edge never gives.
      if (i >= ca && i + 8 <= cb) continue;
      if (settledEight(m8_, row + 4 * i)) {
        xs_[i] = 1;
        continue;
      }
      const __m256 d2 = _mm256_add_ps(_mm256_loadu_ps(dxs + i), vdy2);
      const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(d2), k_.invC0);
      const __m256 v = _mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(u, k_.h0), zero), k_.invSoft);
      _mm256_storeu_ps(d2s_ + i, d2);
      _mm256_storeu_ps(xs_ + i, _mm256_mul_ps(_mm256_mul_ps(v, v), k));
    }
    for (int i = s; i < e; i += 8) {
      if (i >= ca && i + 8 <= cb) {
        _mm256_storeu_ps(ops_ + i, k_.op);
        continue;
      }
      if (xs_[i] > 0) {
        _mm256_storeu_ps(ops_ + i, beyond);
        continue;
      }
      const __m256 o = _mm256_mul_ps(k_.op, expNeg8(_mm256_loadu_ps(xs_ + i)));
      const __m256 in = _mm256_cmp_ps(_mm256_loadu_ps(d2s_ + i), k_.rr, _CMP_LT_OS);
      const __m256 out = choose8(in, o, beyond);
      _mm256_storeu_ps(ops_ + i, out);
      if (checkEdge_ && nearEight(out))
        for (int j = i; j < i + 8; ++j)
          if (nearThreshold(ops_[j])) ops_[j] = dabOpacity_ * builtinEdge(dxs[j] + dy2, soft_.c0, soft_.h0);
    }
    for (int i = s; i < e; i += 8) mixEight(m8_, _mm256_loadu_ps(ops_ + i), row + 4 * i);
  }
  // All rows ky0..ky1 - 1 of a dab of at most two groups' width whose
  // groups all fit in its canvas rows (padded columns from its first,
  // `base`, rows `stride` pixels apart). Each row's exact ends come from one
  // mask and are cut into fours; two fours, of one row or of two, make one
  // group of eight, so short rows waste fewer lanes than whole groups of
  // eight would. The groups then go through the edge and the mix in passes
  // over all of them, as the stages of a long row do. The edge is worked
  // out over the hard core too, where it comes out as exactly 1, as the
  // core's shortcut gives.
  __attribute__((target("avx2")))
  void narrowDab(const float* dxs, float rr, float fy, int ky0, int ky1, int padded, uint16_t* base,
                 int64_t stride) const {
    _groupbatch b;
    bool holding = false;
    for (int ky = ky0; ky < ky1; ++ky) {
      const float dy = float(ky) + 1 - fy;
      const float dy2 = dy * dy;
      if (!(rr - dy2 > 0)) continue;
      const unsigned m = insideSixteen(dxs, dy2, rr);
      if (!m) continue;
      const int a1 = std::countr_zero(m), b1 = 32 - std::countl_zero(m);
      const int n4 = (b1 - a1 + 3) >> 2;
      const int s = std::min(a1, padded - 4 * n4);
      uint16_t* row = base + int64_t(ky) * stride * 4;
      const __m128 vdy2 = _mm_set1_ps(dy2);
      for (int i = s; i < s + 4 * n4; i += 4) {
        uint16_t* p = row + 4 * i;
        if (settledFour(m8_, p)) continue;
        _mm_store_ps(b.d2s[b.n] + (holding ? 4 : 0), _mm_add_ps(_mm_loadu_ps(dxs + i), vdy2));
        b.at[b.n][holding] = p;
        holding = !holding;
        // A dab cut to a few columns by the canvas edge may have many rows.
        if (!holding && ++b.n == _groupbatch::kMax) draw(b);
      }
    }
    alignas(32) uint16_t spare[16] = {};
    if (holding) {
      // The last four alone: its partner lies beyond the reach, on pixels
      // of its own.
      _mm_store_ps(b.d2s[b.n] + 4, _mm_set1_ps(1e30f));
      b.at[b.n][1] = spare;
      ++b.n;
    }
    draw(b);
  }
  // Writes the group still waiting for a partner.
  __attribute__((target("avx2")))
  void flush() {
    if (held_ && !settledEight(m8_, pending_.p)) mixEight(m8_, opOf(pending_), pending_.p);
    held_ = false;
  }

 private:
  struct _group {
    const float* dx;
    float dy2;
    bool core;
    uint16_t* p;
  };
  // Groups of eight gathered from fours, each with its squared distances
  // and the pixels of its two fours.
  struct _groupbatch {
    static constexpr int kMax = 32;
    alignas(32) float d2s[kMax][8];
    alignas(32) float ops[kMax][8];
    uint16_t* at[kMax][2];
    int n = 0;
  };
  // The batch's groups through the edge up to its exponential, the
  // exponential and the mix, each pass over all of them; empties the batch.
  __attribute__((target("avx2")))
  void draw(_groupbatch& b) const {
    const int groups = b.n;
    b.n = 0;
    const __m256 beyond = _mm256_set1_ps(-1.0f);
    if (!aa_) {
      for (int g = 0; g < groups; ++g)
        _mm256_store_ps(b.ops[g], choose8(_mm256_cmp_ps(_mm256_load_ps(b.d2s[g]), k_.rr, _CMP_LT_OS), k_.op, beyond));
    } else {
      const __m256 zero = _mm256_setzero_ps(), k = _mm256_set1_ps(kNegEdgeK);
      for (int g = 0; g < groups; ++g) {
        const __m256 d2 = _mm256_load_ps(b.d2s[g]);
        const __m256 u = _mm256_mul_ps(_mm256_sqrt_ps(d2), k_.invC0);
        const __m256 v = _mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(u, k_.h0), zero), k_.invSoft);
        _mm256_store_ps(b.ops[g], _mm256_mul_ps(_mm256_mul_ps(v, v), k));
      }
      for (int g = 0; g < groups; ++g) {
        float* ops = b.ops[g];
        const __m256 o = _mm256_mul_ps(k_.op, expNeg8(_mm256_load_ps(ops)));
        const __m256 in = _mm256_cmp_ps(_mm256_load_ps(b.d2s[g]), k_.rr, _CMP_LT_OS);
        const __m256 out = choose8(in, o, beyond);
        _mm256_store_ps(ops, out);
        if (checkEdge_ && nearEight(out))
          for (int j = 0; j < 8; ++j)
            if (nearThreshold(ops[j])) ops[j] = dabOpacity_ * builtinEdge(b.d2s[g][j], soft_.c0, soft_.h0);
      }
    }
    for (int g = 0; g < groups; ++g) mixFours(m8_, _mm256_load_ps(b.ops[g]), b.at[g][0], b.at[g][1]);
  }
  __attribute__((target("avx2")))
  void pair(const _group& a, const _group& b) const {
    const bool settledA = settledEight(m8_, a.p), settledB = settledEight(m8_, b.p);
    if (settledA || settledB) {
      if (!settledA) mixEight(m8_, opOf(a), a.p);
      if (!settledB) mixEight(m8_, opOf(b), b.p);
      return;
    }
    const __m256 op0 = opOf(a), op1 = opOf(b);
    mixEight(m8_, op0, a.p);
    mixEight(m8_, op1, b.p);
  }
  __attribute__((target("avx2")))
  __m256 opOf(const _group& g) const {
    const __m256 vdy2 = _mm256_set1_ps(g.dy2);
    if (!aa_) {
      const __m256 in = _mm256_cmp_ps(_mm256_add_ps(_mm256_loadu_ps(g.dx), vdy2), k_.rr, _CMP_LT_OS);
      return choose8(in, k_.op, _mm256_set1_ps(-1.0f));
    }
    if (g.core) return k_.op;
    return edgeEight(k_, soft_, g.dx, vdy2, g.dy2, dabOpacity_, checkEdge_);
  }
  _edgeeight k_;
  _mixeight m8_;
  const _softedge& soft_;
  float dabOpacity_;
  bool aa_, checkEdge_;
  _group pending_{};
  bool held_ = false;
  float *ops_ = nullptr, *d2s_ = nullptr, *xs_ = nullptr;
  static constexpr int kStagedFrom = 3;
};

#endif

#if defined(__SSE2__)
// The rows of the plain dab without a ceiling four pixels per step, where
// the eight-pixel rows are off: the edge (softRow's, lane for lane) only
// over the fours the row's reach touches and the mix can change, as the
// eight-pixel rows do, and no writer to set up per row. A pixel beyond the
// reach takes an opacity of 0, which the mix keeps as it is, as it keeps a
// faint one.
class _fusedfours {
 public:
  // checkEdge: some op may land next to a write threshold; nearFaint: next
  // to the faint one (otherwise only the opaque one is in reach). ownPaint:
  // look for paint of the dab's own colour, which the mix cannot change.
  _fusedfours(const _softedge& soft, float rr, float dabOpacity, const _dabspan& writer, bool aa, bool checkEdge,
              bool nearFaint, bool ownPaint)
      : m4_(writer), soft_(soft), rr_(_mm_set1_ps(rr)), op_(_mm_set1_ps(dabOpacity)),
        invC0_(_mm_set1_ps(soft.invC0)), h0_(_mm_set1_ps(soft.h0)), invSoft_(_mm_set1_ps(soft.invSoft)),
        k_(_mm_set1_ps(kNegEdgeK)), beyond_(_mm_setzero_ps()), absMask_(_mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))),
        hi_(_mm_set1_ps(0.999f)), hiNear_(_mm_set1_ps(1e-5f)), lo_(_mm_set1_ps(0.0001f)), loNear_(_mm_set1_ps(1e-8f)),
        nearOpaque_(_mm_set1_ps(0.9989f)), dabOpacity_(dabOpacity), aa_(aa), checkEdge_(checkEdge),
        nearFaint_(nearFaint), opaqueCore_(dabOpacity >= 0.999f) {
    m4_.settles = m4_.settles && ownPaint;
    // Where only the opaque threshold is in reach, no op comes near it
    // from the distance where the exact edge falls to 0.9988, a margin far
    // beyond the fast edge's error and the near test's bound of 0.9989.
    if (checkEdge && !nearFaint && dabOpacity > 0.9988f && soft.h0 >= 0 && soft.h0 < 1) {
      const double v = std::sqrt(-0.181202 * std::log(0.9988 / double(dabOpacity)));
      const double d = double(soft.c0) * (double(soft.h0) + v * (1 - double(soft.h0)));
      quietFrom_ = float(d * d * 1.0001);
    }
  }
  // Fours from column s to s + 4 n of the row whose squared column
  // distances are dxs and whose pixels start at row. Columns [ca, cb) lie
  // in the hard core, where the edge is exactly 1; columns outside the
  // row's reach come out unchanged. The edge of all the fours is worked
  // out into `ops` (the dab's padded width) before any is mixed: a four's
  // edge and mix are one long chain of dependent steps, which the
  // processor overlaps across fours only as far as its window holds.
  void row(const float* dxs, float dy2, int s, int n, int ca, int cb, uint16_t* row, float* ops) const {
    const __m128 vdy2 = _mm_set1_ps(dy2);
    const int e = s + 4 * n;
    // The fours wholly inside the hard core, [c0, c1): those from the first
    // at or after ca to the last that ends by cb.
    int c0 = e, c1 = e;
    if (aa_ && cb - ca >= 4) {
      c0 = std::max(s, s + ((ca - s + 3) & ~3));
      c1 = std::min(e, s + ((cb - s) & ~3));
      if (c0 >= c1) c0 = c1 = e;
    }
    // A row whose every pixel lies beyond quietFrom_ has no op near a
    // threshold.
    edgeFours(dxs, vdy2, dy2, s, c0, c1, e, row, ops, checkEdge_ && dy2 < quietFrom_);
    if (!opaqueCore_) {
      for (int i = c0; i < c1; i += 4) _mm_storeu_ps(ops + i, settledFour(m4_, row + 4 * i) ? beyond_ : op_);
      for (int i = s; i < e; i += 4) mixFour<true>(m4_, ops + i, row + 4 * i);
      return;
    }
    // At an opaque dab's opacity the core's fours are opaque whatever they
    // held, as the mix would write them.
    for (int i = s; i < c0; i += 4) mixFour<true>(m4_, ops + i, row + 4 * i);
    for (int i = c0; i < c1; i += 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * i), m4_.opaque);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * i + 8), m4_.opaque);
    }
    for (int i = c1; i < e; i += 4) mixFour<true>(m4_, ops + i, row + 4 * i);
  }
  // All rows ky0..ky1 - 1 of a dab at most sixteen columns wide whose fours
  // all fit in its canvas rows (padded columns from its first, `base`, rows
  // `stride` pixels apart), as the rows above would draw them: each row's
  // exact ends from one mask, cut into fours; then the fours of many rows
  // go through the edge and the mix in two passes over all of them, so a
  // small dab pays the set-up of a row once. The edge is worked out over
  // the hard core too, where it comes out as exactly 1, as the core's
  // shortcut gives.
  void narrowDab(const float* dxs, float rr, float fy, int ky0, int ky1, int padded, uint16_t* base,
                 int64_t stride) const {
    _fourbatch b;
    const __m128 vrr = _mm_set1_ps(rr);
    const __m128 d0 = _mm_loadu_ps(dxs), d1 = _mm_loadu_ps(dxs + 4), d2 = _mm_loadu_ps(dxs + 8),
                 d3 = _mm_loadu_ps(dxs + 12);
    for (int ky = ky0; ky < ky1; ++ky) {
      const float dy = float(ky) + 1 - fy;
      const float dy2 = dy * dy;
      if (!(rr - dy2 > 0)) continue;
      const __m128 vdy2 = _mm_set1_ps(dy2);
      const __m128 s0 = _mm_add_ps(d0, vdy2), s1 = _mm_add_ps(d1, vdy2), s2 = _mm_add_ps(d2, vdy2),
                   s3 = _mm_add_ps(d3, vdy2);
      const unsigned m = unsigned(_mm_movemask_ps(_mm_cmplt_ps(s0, vrr))) |
                         unsigned(_mm_movemask_ps(_mm_cmplt_ps(s1, vrr))) << 4 |
                         unsigned(_mm_movemask_ps(_mm_cmplt_ps(s2, vrr))) << 8 |
                         unsigned(_mm_movemask_ps(_mm_cmplt_ps(s3, vrr))) << 12;
      if (!m) continue;
      const int a1 = std::countr_zero(m), b1 = 32 - std::countl_zero(m);
      const int n4 = (b1 - a1 + 3) >> 2;
      const int s = std::min(a1, padded - 4 * n4);
      uint16_t* row = base + int64_t(ky) * stride * 4;
      // A dab cut to a few columns by the canvas edge may have many rows:
      // the batch is drawn when the next row's fours might not fit.
      if (b.n + n4 > _fourbatch::kMax) draw(b);
      for (int i = s; i < s + 4 * n4; i += 4) {
        uint16_t* p = row + 4 * i;
        const int match = matchFour(m4_, p);
        if (settledMatch(match)) continue;
        _mm_store_ps(b.d2s[b.n], _mm_add_ps(_mm_loadu_ps(dxs + i), vdy2));
        b.sameColour[b.n] = sameColourMatch(match);
        b.at[b.n++] = p;
      }
    }
    draw(b);
  }

 private:
  // Fours gathered from the rows of a small dab, each with its squared
  // distances and its pixels.
  struct _fourbatch {
    static constexpr int kMax = 32;
    alignas(16) float d2s[kMax][4];
    alignas(16) float ops[kMax][4];
    uint16_t* at[kMax];
    bool sameColour[kMax];  // the four's pixels hold the dab's colour
    int n = 0;
  };
  // The batch's fours through the edge, then the mix; empties the batch.
  void draw(_fourbatch& b) const {
    const int n = b.n;
    b.n = 0;
    // Eight fours at a time through the edge, then four, then two, as the
    // rows take them.
    int g = 0;
    const auto edge = [&](auto width) {
      constexpr int N = decltype(width)::value;
      __m128 d2[N], out[N];
      for (int j = 0; j < N; ++j) d2[j] = _mm_load_ps(b.d2s[g + j]);
      const bool near = edgeGroup<N>(d2, out, checkEdge_);
      for (int j = 0; j < N; ++j) _mm_store_ps(b.ops[g + j], out[j]);
      if (near)
        for (int h = g; h < g + N; ++h)
          for (int j = 0; j < 4; ++j)
            if (nearThreshold(b.ops[h][j])) b.ops[h][j] = dabOpacity_ * builtinEdge(b.d2s[h][j], soft_.c0, soft_.h0);
      g += N;
    };
    if (aa_) {
      while (g + 8 <= n) edge(std::integral_constant<int, 8>{});
      if (g + 4 <= n) edge(std::integral_constant<int, 4>{});
      if (g + 2 <= n) edge(std::integral_constant<int, 2>{});
    }
    for (; g < n; ++g) {
      const __m128 d2 = _mm_load_ps(b.d2s[g]);
      _mm_store_ps(b.ops[g], aa_ ? edgeOf(d2, b.d2s[g], nullptr, 0) : _mm_and_ps(_mm_cmplt_ps(d2, rr_), op_));
    }
    for (int g = 0; g < n; ++g) {
      if (b.sameColour[g])
        mixFourAlpha(m4_, _mm_load_ps(b.ops[g]), b.at[g]);
      else
        mixFour(m4_, _mm_load_ps(b.ops[g]), b.at[g]);
    }
  }
  // The opacities of the row's fours from s to e but the core's [c0, c1)
  // into ops, a four the mix cannot change marked as beyond the reach. The
  // fours go through the edge two at a time, their steps side by side: each
  // is one long chain of dependent steps, and the processor overlaps two
  // chains only as far as its window holds both.
  __attribute__((always_inline)) void edgeFours(const float* dxs, __m128 vdy2, float dy2, int s, int c0, int c1,
                                                int e, const uint16_t* row, float* ops, bool check) const {
    const auto next = [&](int i) { return i + 4 == c0 ? c1 : i + 4; };
    const int first = s == c0 ? c1 : s;
    if (!aa_) {
      for (int i = first; i < e; i = next(i))
        _mm_storeu_ps(ops + i, settledFour(m4_, row + 4 * i) ? beyond_ : opOf(dxs + i, vdy2, dy2, false));
      return;
    }
    if (!m4_.settles) {
      // No four to pass over: eight side by side as they come, then four,
      // then two.
      int at[8], got = 0;
      for (int i = first; i < e; i = next(i)) {
        at[got++] = i;
        if (got == 8) edgeFoursAt<8>(dxs, at, vdy2, dy2, ops, check), got = 0;
      }
      int h = 0;
      if (got - h >= 4) edgeFoursAt<4>(dxs, at + h, vdy2, dy2, ops, check), h += 4;
      if (got - h >= 2) edgeFoursAt<2>(dxs, at + h, vdy2, dy2, ops, check), h += 2;
      if (got > h) _mm_storeu_ps(ops + at[h], opOf(dxs + at[h], vdy2, dy2, false));
      return;
    }
    int held = -1;
    for (int i = first; i < e; i = next(i)) {
      if (settledFour(m4_, row + 4 * i)) {
        _mm_storeu_ps(ops + i, beyond_);
      } else if (held < 0) {
        held = i;
      } else {
        const int at[2] = {held, i};
        edgeFoursAt<2>(dxs, at, vdy2, dy2, ops, check);
        held = -1;
      }
    }
    if (held >= 0) _mm_storeu_ps(ops + held, opOf(dxs + held, vdy2, dy2, false));
  }
  // edgeOf's opacities, before the threshold check, of the N fours at
  // squared distances d2[0..N) into out: the same operations, those of the
  // fours side by side. Each four's edge is one long chain of dependent
  // steps; the processor overlaps as many chains as its window holds, so
  // more of them written side by side keep it busy. True where some lane
  // may lie next to a threshold.
  template <int N>
  __attribute__((always_inline)) bool edgeGroup(const __m128* d2, __m128* out, bool check) const {
    const _expfour& k = exp_;
    __m128 in[N], x[N];
    for (int j = 0; j < N; ++j) in[j] = _mm_cmplt_ps(d2[j], rr_);
    for (int j = 0; j < N; ++j) x[j] = _mm_mul_ps(_mm_sqrt_ps(d2[j]), invC0_);
    for (int j = 0; j < N; ++j) x[j] = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(x[j], h0_), _mm_setzero_ps()), invSoft_);
    for (int j = 0; j < N; ++j) x[j] = _mm_max_ps(_mm_mul_ps(_mm_mul_ps(x[j], x[j]), k_), k.floor);
    // expNeg4, step for step.
    __m128i n[N];
    __m128 r[N], r2[N], p[N];
    for (int j = 0; j < N; ++j) n[j] = _mm_cvttps_epi32(_mm_sub_ps(_mm_mul_ps(x[j], k.log2e), k.half));
    for (int j = 0; j < N; ++j) {
      const __m128 fn = _mm_cvtepi32_ps(n[j]);
      r[j] = _mm_sub_ps(_mm_sub_ps(x[j], _mm_mul_ps(fn, k.ln2Hi)), _mm_mul_ps(fn, k.ln2Lo));
    }
    for (int j = 0; j < N; ++j) r2[j] = _mm_mul_ps(r[j], r[j]);
    const auto lin = [&](int i, int j) { return _mm_add_ps(_mm_mul_ps(k.p[i], r[j]), k.p[i + 1]); };
    for (int j = 0; j < N; ++j)
      p[j] = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(lin(0, j), r2[j]), lin(2, j)), r2[j]), lin(4, j));
    for (int j = 0; j < N; ++j) {
      const __m128 e = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p[j], r2[j]), r[j]), k.one);
      const __m128i bits = _mm_slli_epi32(_mm_add_epi32(n[j], k.bias), 23);
      out[j] = _mm_and_ps(in[j], _mm_mul_ps(op_, _mm_mul_ps(e, _mm_castsi128_ps(bits))));
    }
    if (!check || !maybeNear<N>(out)) return false;
    __m128 near = _mm_setzero_ps();
    for (int j = 0; j < N; ++j)
      near = _mm_or_ps(near, _mm_or_ps(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out[j], hi_), absMask_), hiNear_),
                                       _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out[j], lo_), absMask_), loNear_)));
    return _mm_movemask_ps(near) != 0;
  }
  // Whether a lane of the opacities o[0..N) may lie next to a threshold:
  // where the faint one is out of reach, only lanes close below the opaque
  // one or above it can, a quick test that passes over most fours of the rim.
  template <int N>
  __attribute__((always_inline)) bool maybeNear(const __m128* o) const {
    if (nearFaint_) return true;
    __m128 above = _mm_setzero_ps();
    for (int j = 0; j < N; ++j) above = _mm_or_ps(above, _mm_cmpgt_ps(o[j], nearOpaque_));
    return _mm_movemask_ps(above) != 0;
  }
  // edgeOf for the N fours of a row from columns at[0..N) into ops, side by
  // side.
  template <int N>
  __attribute__((always_inline)) void edgeFoursAt(const float* dxs, const int* at, __m128 vdy2, float dy2,
                                                  float* ops, bool check) const {
    __m128 d2[N], out[N];
    for (int j = 0; j < N; ++j) d2[j] = _mm_add_ps(_mm_loadu_ps(dxs + at[j]), vdy2);
    const bool near = edgeGroup<N>(d2, out, check);
    for (int j = 0; j < N; ++j) _mm_storeu_ps(ops + at[j], out[j]);
    if (!near) return;
    for (int j = 0; j < N; ++j)
      for (int c = at[j]; c < at[j] + 4; ++c)
        if (nearThreshold(ops[c])) ops[c] = dabOpacity_ * builtinEdge(dxs[c] + dy2, soft_.c0, soft_.h0);
  }
  __m128 opOf(const float* dx, __m128 vdy2, float dy2, bool core) const {
    const __m128 d2 = _mm_add_ps(_mm_loadu_ps(dx), vdy2);
    if (!aa_) return _mm_and_ps(_mm_cmplt_ps(d2, rr_), op_);
    if (core) return op_;
    return edgeOf(d2, nullptr, dx, dy2);
  }
  // The soft edge of the four pixels at squared distances d2 (0 beyond the
  // reach); an opacity next to a write threshold is taken again through
  // the exact edge, at the distance d2s[j], or dx[j] + dy2 without d2s (the
  // same sums as the lanes of d2).
  __m128 edgeOf(__m128 d2, const float* d2s, const float* dx, float dy2) const {
    const __m128 in = _mm_cmplt_ps(d2, rr_);
    const __m128 u = _mm_mul_ps(_mm_sqrt_ps(d2), invC0_);
    const __m128 v = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(u, h0_), _mm_setzero_ps()), invSoft_);
    const __m128 o = _mm_mul_ps(op_, expNeg4(exp_, _mm_mul_ps(_mm_mul_ps(v, v), k_)));
    const __m128 out = _mm_and_ps(in, o);
    if (!checkEdge_ || !maybeNear<1>(&out)) return out;
    const __m128 near = _mm_or_ps(_mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out, hi_), absMask_), hiNear_),
                                  _mm_cmplt_ps(_mm_and_ps(_mm_sub_ps(out, lo_), absMask_), loNear_));
    if (!_mm_movemask_ps(near)) return out;
    alignas(16) float ops[4];
    _mm_store_ps(ops, out);
    for (int j = 0; j < 4; ++j)
      if (nearThreshold(ops[j]))
        ops[j] = dabOpacity_ * builtinEdge(d2s ? d2s[j] : dx[j] + dy2, soft_.c0, soft_.h0);
    return _mm_load_ps(ops);
  }
  _mixfour m4_;
  const _softedge& soft_;
  __m128 rr_, op_, invC0_, h0_, invSoft_, k_, beyond_, absMask_, hi_, hiNear_, lo_, loNear_, nearOpaque_;
  _expfour exp_;
  float dabOpacity_;
  bool aa_, checkEdge_, nearFaint_;
  float quietFrom_ = std::numeric_limits<float>::max();
  bool opaqueCore_;  // the dab's opacity counts as opaque: so does its core
};
#endif

// The squared distance from which the soft edge leaves every pixel an
// opacity below the faint threshold (0.0001, where the mix keeps the pixel
// as it is), for an edge from h0 of reach c0 at dab opacity op; FLT_MAX
// where the edge may not fall that far. Small dabs reach well past it, and
// the columns between cost as much as the ones painted. Worked out for an
// opacity of 0.99 times the threshold, which leaves a margin many times
// the error of the fast edge and of its inputs, so no pixel beyond it could
// have been written.
float faintFrom(float c0, float h0, float op) {
  if (!(h0 >= 0 && h0 < 1 && op > 0)) return std::numeric_limits<float>::max();
  // ln(0.99e-4 / op); a library log only for dabs below full opacity.
  const double t = -0.181202 * (std::log(0.99e-4) - (op == 1 ? 0.0 : std::log(double(op))));
  if (!(t > 0)) return std::numeric_limits<float>::max();
  const double d = double(c0) * (double(h0) + std::sqrt(t) * (1 - double(h0)));
  return float(d * d);
}

// The common dab: a plain colour without pick-up, clone, gradient, texture,
// paper, double-brush mask, direct mode or noise. The same arithmetic as the
// general loop below, with the per-pixel switches hoisted out, the squared
// column distances taken once per dab, each row cut to the columns the
// reach can touch and written by the stage's span path.
struct _plaindab {
  uint16_t* buf;
  int W, ix, iy, kx0, kx1, ky0, ky1;
  float fx, fy, rr, c0, h0, dabOpacity, tr;
  bool aa;
  float C[3];  // the dab colour, 0..255
};

void plainDab(const _plaindab& k) {
  const int span = k.kx1 - k.kx0;
  if (span <= 0) return;
  // Whole groups of four, and of eight for the fused rows.
  const int padded = (span + 7) & ~7;
  constexpr int kLocal = 1032;
  float local[4][kLocal];
  float* dxs = local[0];
  float* ops = local[1];
  float* heap = nullptr;
  if (padded > kLocal) {
    heap = new float[size_t(padded) * 4];
    dxs = heap, ops = heap + padded;
  }
  for (int i = 0; i < span; ++i) {
    const float dx = float(k.kx0 + i) + 1 - k.fx;
    dxs[i] = dx * dx;
  }
  // Padding lies far beyond the reach, so whole groups of four stay valid;
  // a dab of one group pads a second, which the two-group mask reads.
  for (int i = span; i < std::max(padded, 16); ++i) dxs[i] = 1e30f;
  const _softedge soft(k.c0, k.h0);
  const _dabspan writer(k.C, k.tr);
  // A dab of another colour than the dab before it finds next to none of
  // its own paint under it, which the mix would leave as it is: such a dab
  // does not look for it.
  static thread_local uint64_t lastColour = ~uint64_t(0);
  const uint64_t colour = uint64_t(writer.fast[0]) | uint64_t(writer.fast[1]) << 16 | uint64_t(writer.fast[2]) << 32;
  const bool ownPaint = colour == lastColour;
  lastColour = colour;
  auto* edgeRow = softRow;
#if defined(CV_DAB_AVX2)
  if (dabWideLanes()) edgeRow = softRowWide;
#endif
  const float dabOpacity = k.dabOpacity;
  // Below this the edge is certainly full strength: no root needed.
  const float inner2 = k.h0 > 0 ? k.h0 * k.c0 * k.h0 * k.c0 * 0.9999f : -1;
  const bool aa = k.aa;
  // Whether the edge can bring op next to a threshold at all: op runs from
  // dabOpacity down to dabOpacity times the edge at the reach.
  const float faint = aa ? faintFrom(k.c0, k.h0, dabOpacity) : k.rr;
  // Whether the edge can bring op next to the faint threshold: it does
  // where the faint distance cuts the reach, and otherwise where the edge
  // at the reach comes close to it.
  const bool nearFaint =
      aa && (!(k.rr < faint) || dabOpacity * builtinEdge(k.rr, k.c0, k.h0) * 0.99f < 0.0001f + 2e-8f);
  const bool checkEdge = aa && (dabOpacity > 0.999f - 2e-5f || nearFaint);
  const float rr = std::min(k.rr, faint);
  // The fused rows' groups may reach past the dab's columns, onto pixels
  // beyond the reach that come out unchanged, as far as the canvas row
  // allows.
  const int fusedSpan = k.ix + k.kx0 + padded <= k.W ? padded : span;
  // The hard core's columns [ca, cb) of a row, for the fused rows.
  const auto coreOf = [&](float dy2, int& ca, int& cb) {
    ca = cb = 0;
    if (aa && inner2 > dy2) {
      const float wc = std::sqrt(inner2 - dy2) - 1;
      if (wc > 0) {
        ca = int(k.fx - 1 - wc) + 1 - k.kx0;
        cb = int(k.fx - 1 + wc) - 1 - k.kx0;
      }
    }
  };
#if defined(CV_DAB_AVX2)
  // Rows without a ceiling go eight pixels per step from the edge straight
  // into the mix.
  const bool fused = dabWideLanes() && k.tr > 0.999f;
  // Built in place only when taken: an optional would clear its storage
  // first, a cost every small dab pays. Nothing to destroy.
  alignas(32) unsigned char rowsStore[sizeof(_fusedrows)];
  _fusedrows* rows = nullptr;
  static_assert(std::is_trivially_destructible_v<_fusedrows>);
  if (fused) {
    rows = new (rowsStore) _fusedrows(soft, rr, dabOpacity, writer, aa, checkEdge);
    rows->scratch(ops, heap ? heap + 2 * padded : local[2], heap ? heap + 3 * padded : local[3]);
  }
#endif
#if defined(__SSE2__)
#if !defined(CV_DAB_AVX2)
  constexpr bool fused = false;
#endif
  // Without the eight-pixel rows, rows without a ceiling go four pixels per
  // step from the edge straight into the mix.
  const bool fourRows = !fused && k.tr > 0.999f;
  alignas(16) unsigned char foursStore[sizeof(_fusedfours)];
  _fusedfours* fours = nullptr;
  static_assert(std::is_trivially_destructible_v<_fusedfours>);
  if (fourRows) fours = new (foursStore) _fusedfours(soft, rr, dabOpacity, writer, aa, checkEdge, nearFaint, ownPaint);
  // Writes the row's pixels [a1, b1) through the four-pixel rows, in whole
  // fours; false where they would pass the canvas row's end.
  const auto fourRow = [&](int a1, int b1, float dy2, int ky) {
    const int n4 = (b1 - a1 + 3) >> 2;
    const int s = std::min(a1, fusedSpan - 4 * n4);
    if (s < 0) return false;
    int ca, cb;
    coreOf(dy2, ca, cb);
    fours->row(dxs, dy2, s, n4, ca, cb, k.buf + (int64_t(k.iy + ky) * k.W + k.ix + k.kx0) * 4, ops);
    return true;
  };
#endif
#if defined(CV_DAB_AVX2)
  const bool twoGroups = padded <= 16;
  // Writes the row's pixels [a1, b1) through the fused rows, in whole
  // groups; false where the groups would pass the canvas row's end.
  const auto fusedRow = [&](int a1, int b1, float dy2, int ky) {
    const int n8 = (b1 - a1 + 7) >> 3;
    const int s = std::min(a1, fusedSpan - 8 * n8);
    if (s < 0) return false;
    int ca, cb;
    coreOf(dy2, ca, cb);
    rows->row(dxs, dy2, s, n8, ca, cb, k.buf + (int64_t(k.iy + ky) * k.W + k.ix + k.kx0) * 4);
    return true;
  };
#endif
#if defined(CV_DAB_AVX2)
  if (fused && twoGroups && fusedSpan == padded) {
    rows->narrowDab(dxs, rr, k.fy, k.ky0, k.ky1, padded, k.buf + (int64_t(k.iy) * k.W + k.ix + k.kx0) * 4, k.W);
    delete[] heap;
    return;
  }
#endif
#if defined(__SSE2__)
  if (fourRows && padded <= 16 && fusedSpan == padded) {
    fours->narrowDab(dxs, rr, k.fy, k.ky0, k.ky1, padded, k.buf + (int64_t(k.iy) * k.W + k.ix + k.kx0) * 4, k.W);
    delete[] heap;
    return;
  }
#endif
  for (int ky = k.ky0; ky < k.ky1; ++ky) {
    const float dy = float(ky) + 1 - k.fy;
    const float dy2 = dy * dy;
    // d2 = dx^2 + dy2 >= dy2, so a row whose dy2 already reaches rr has no
    // pixel to paint; otherwise only columns within sqrt(rr - dy2) of the
    // centre can, and one spare column each side absorbs rounding.
    const float reach = rr - dy2;
    if (!(reach > 0)) continue;
#if defined(CV_DAB_AVX2)
    // A dab of two groups' width finds the exact ends of a row (the pixels
    // the reach test lets in, by the same sum and comparison as the edge
    // makes) in one mask over all its columns; the padding never passes.
    if (fused && twoGroups) {
      const unsigned m = insideSixteen(dxs, dy2, rr);
      if (!m) continue;
      if (fusedRow(std::countr_zero(m), 32 - std::countl_zero(m), dy2, ky)) continue;
    }
#endif
#if defined(__SSE2__)
    // The same one mask over the columns of a narrow dab, four at a time.
    if (fourRows && padded <= 16) {
      const __m128 vdy2 = _mm_set1_ps(dy2), vrr = _mm_set1_ps(rr);
      unsigned m = 0;
      for (int i = 0; i < 16; i += 4)
        m |= unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_loadu_ps(dxs + i), vdy2), vrr))) << i;
      if (!m) continue;
      if (fourRow(std::countr_zero(m), 32 - std::countl_zero(m), dy2, ky)) continue;
    }
#endif
    const float w = std::sqrt(reach) + 1;
    // Truncation lies within one of floor and ceil: one more spare column
    // each side keeps the span wide enough without a library call per row.
    const int a = std::max(k.kx0, int(k.fx - 1 - w) - 1) - k.kx0;
    int b = std::min(k.kx1, int(k.fx - 1 + w) + 2) - k.kx0;
    if (a >= b) continue;
#if defined(CV_DAB_AVX2)
    if (fused && !twoGroups) {
      // The exact ends of the row, from the spare columns inwards.
      int a1 = a, b1 = b;
      while (a1 < b1 && !(dxs[a1] + dy2 < rr)) ++a1;
      while (b1 > a1 && !(dxs[b1 - 1] + dy2 < rr)) --b1;
      if (a1 >= b1) continue;
      if (fusedRow(a1, b1, dy2, ky)) continue;
    }
#endif
#if defined(__SSE2__)
    if (fourRows) {
      // The exact ends of the row, from the spare columns inwards: the
      // first four columns of each end in one mask, where the row has them.
      int a1 = a, b1 = b;
      unsigned first = 0, last = 0;
      if (b - a >= 4) {
        const __m128 vdy2 = _mm_set1_ps(dy2), vrr = _mm_set1_ps(rr);
        first = unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_loadu_ps(dxs + a), vdy2), vrr)));
        last = unsigned(_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_loadu_ps(dxs + b - 4), vdy2), vrr)));
      }
      if (first && last) {
        a1 = a + std::countr_zero(first);
        b1 = b - 4 + 32 - std::countl_zero(last);
      } else {
        while (a1 < b1 && !(dxs[a1] + dy2 < rr)) ++a1;
        while (b1 > a1 && !(dxs[b1 - 1] + dy2 < rr)) --b1;
      }
      if (a1 >= b1) continue;
      if (fourRow(a1, b1, dy2, ky)) continue;
    }
#endif
    // Whole groups of four where the row allows: the extra pixels lie beyond
    // the reach and come out unchanged.
    b = std::min(span, a + ((b - a + 3) & ~3));
    // Opacity of the row first, in one branch-free pass; -1 marks pixels
    // beyond the reach.
    if (aa) {
      const int a4 = a & ~3, b4 = (b + 3) & ~3;
      // Inside the hard core (d2 < inner2, one spare column each side) the
      // edge is exactly 1: those groups of four skip the exponential.
      int ca4 = b4, cb4 = b4;
      if (inner2 > dy2) {
        const float wc = std::sqrt(inner2 - dy2) - 1;
        if (wc > 0) {
          const int ca = int(k.fx - 1 - wc) + 1 - k.kx0;
          const int cb = int(k.fx - 1 + wc) - 1 - k.kx0;
          ca4 = std::max((ca + 3) & ~3, a4);
          cb4 = std::min(cb & ~3, b4);
          if (ca4 >= cb4) ca4 = cb4 = b4;
        }
      }
      edgeRow(soft, dxs, dy2, rr, dabOpacity, checkEdge, a4, ca4, ops);
      std::fill(ops + ca4, ops + cb4, dabOpacity);
      edgeRow(soft, dxs, dy2, rr, dabOpacity, checkEdge, cb4, b4, ops);
    } else {
      for (int i = a; i < b; ++i) ops[i] = dxs[i] + dy2 < rr ? dabOpacity : -1.0f;
    }
    writer.run(ops + a, b - a, k.buf + (int64_t(k.iy + ky) * k.W + k.ix + k.kx0 + a) * 4);
  }
#if defined(CV_DAB_AVX2)
  if (rows) rows->flush();
#endif
  delete[] heap;
}

// The dab itself, once putCircle has found a stroke buffer and a brush.
void roundDab(_DOCUMENT& d, float x, float y, float r, float g, float b, float a) {
  const _dabenv e(_dabenv::_now{});
  const int W = e.W, H = e.H;
  if (W <= 0 || H <= 0) return;
  if (shad.Enable(1)) {
    shad.antialiasing = e.aa ? 1 : 0;
    shad.drawShader_Circle(x, y, _rgbaf{r, g, b, a});
    d.needUpload.store(1);
    return;
  }

  float a0 = a;
  float C[3] = {clamp255(r), clamp255(g), clamp255(b)};
  a = clamp255(a);

  const float size = brush->size.val2;
  const float R = size / 2;
  const bool blurPick =
      brush->blur.val2 < 0.99f && (cm == 0 || !e.maskMode) && brush->colorAmount.val2 != 1;
  const float opacity255 = e.opacity / 255;
  float dabOpacity = e.opacity * a / 255;

  if (brush->hardnessCurveOn && !brush->falloff) brush->makeCircleFade();
  const float* falloff = brush->hardnessCurveOn ? brush->falloff : nullptr;
  const int ix = int(x), iy = int(y);
  const float fx = x - float(ix), fy = y - float(iy);

  const int lo = int(-R - 3), hi = int(R + 3);
  int kx0 = lo, kx1 = hi, ky0 = lo, ky1 = hi;
  if (!e.seamless) {
    // Clip to whole canvas columns and rows: a pixel past the right edge
    // must not spill into the start of the next row.
    kx0 = std::max(lo, -ix), kx1 = std::min(hi, W - ix);
    ky0 = std::max(lo, -iy), ky1 = std::min(hi, H - iy);
  }

  const float rr = e.aa ? (R + 2) * (R + 2) : R * R;
  const float c0 = R + 0.6f;
  const float h0 = std::min((c0 - 2.89f) / c0, brush->hardness.val2);
  const int gradMode = brush->gradientMode;
  const bool noise = brush->hardnessNoise;

  if (!blurPick && !e.clone && gradMode == -1 && !e.tex && !e.paper && !e.maskReader &&
      !e.maskWriter && !e.direct && !noise && !e.seamless && !falloff && c0 >= 2.89f) {
    _plaindab k{e.buf, W, ix, iy, kx0, kx1, ky0, ky1, fx, fy, rr, c0, h0, dabOpacity, e.tr, e.aa,
                {C[0], C[1], C[2]}};
    plainDab(k);
    d.needUpload.store(1);
    return;
  }

  // What only the general loop needs, taken once the plain dab is ruled out.
  const float q = 1 / ((size / 400) * (size / 400));
  const float angle = brush->angle.val2 * float(M_PI) / 180;
  const float sn = std::sin(angle), cs = std::cos(angle);
  const float e2 = (R - R / 20 - 2) * (R - R / 20 - 2);
  const float gm = brush->gradientPos.val2;
  const _softedge soft(c0, h0);
  const int64_t bufEnd = int64_t(4) * W * H - 3;

  // The colour every pixel starts from: the dab colour, or the colour the
  // blur grid last gave.
  float Cpick[3] = {C[0], C[1], C[2]};
  _dabstage stage(e, _tipkind::round, gradMode != -1, noise, size_t(std::max(kx1 - kx0, 0)));
  for (int ky = ky0; ky < ky1; ++ky) {
    const float dy = float(ky) + 1 - fy;
    const float dy2 = dy * dy;
    int row = iy + ky;
    if (e.seamless) row = wrapInto(row, H);
    for (int kx = kx0; kx < kx1; ++kx) {
      const float dx = float(kx) + 1 - fx;
      const float d2 = dx * dx + dy2;
      if (!(d2 < rr)) continue;
      int col = ix + kx;
      if (e.seamless) col = wrapInto(col, W);
      const int64_t pix = int64_t(row) * W + col;
      if (pix * 4 < 0 || pix * 4 >= bufEnd) continue;

      if (blurPick) {
        float pa = 0;
        mazok[cm].blur.calculateCurquadPut(dx + R + 3, dy + R + 3, 2 * (R + 3));
        mazok[cm].blur.calculateColor(Cpick[0], Cpick[1], Cpick[2], pa);
        a0 = pa;
        dabOpacity = opacity255 * pa;
      }
      _dabfrag& f = stage.add(pix, ix + kx, iy + ky);
      float* Cf = f.C;
      Cf[0] = Cpick[0], Cf[1] = Cpick[1], Cf[2] = Cpick[2];
      f.a0 = a0;
      float op = dabOpacity;
      if (e.direct && e.texMode != 50) op = opacity255;
      if (falloff) op *= falloff[std::min(int(d2 * q), kFalloffLast - 1)];
      if (e.clone) {
        myclone.calculate(int(pix * 4), Cf[0], Cf[1], Cf[2], f.ca);
        op *= f.ca;
      }
      if (gradMode != -1) {
        float t;
        if (gradMode == 0) {
          t = d2 / rr;
        } else {
          const float cx = float(kx - kx0), cy = float(ky - ky0);
          t = std::fabs(R - (cs * (R - (cx + 1 - fx)) - sn * (R - (cy + 1 - fy)))) / size;
        }
        _rgbaf G = brush->grad.getRgbaf(t);
        if (e.lab) {
          uint8_t px[4] = {uint8_t(clamp255(G.r * 255)), uint8_t(clamp255(G.g * 255)),
                           uint8_t(clamp255(G.b * 255)), 255};
          _mlab::RGB2LAB_table(px);
          G.r = px[0] / 255.0f, G.g = px[1] / 255.0f, G.b = px[2] / 255.0f;
        }
        Cf[0] = 255 * G.r * gm + Cf[0] * (1 - gm);
        Cf[1] = 255 * G.g * gm + Cf[1] * (1 - gm);
        Cf[2] = 255 * G.b * gm + Cf[2] * (1 - gm);
        op *= G.a;
      }
      if (e.aa) {
        if (falloff) {
          if (size < 100 && (d2 > e2 || size < 20)) {
            const float ee = std::min(1 + 0.0075f * d2, 3.0f);
            const float rim = R - ee;
            if (d2 > rim * rim) op = std::max(0.0f, op * (1 - (std::sqrt(d2) - rim) / ee));
          }
        } else {
          op = c0 >= 2.89f ? softOp(soft, op, d2) : op * builtinEdge(d2, c0, h0);
        }
      }
      f.op = op;
    }
    stage.run();
  }
  d.needUpload.store(1);
}

}  // namespace

void _layer::putCircle(float x, float y, float r, float g, float b, float a) {
  _DOCUMENT& d = doc[cd];
  if (!d.ldataf || !brush) return;
  _trail::around("putCircle", [&] { roundDab(d, x, y, r, g, b, a); });
}
