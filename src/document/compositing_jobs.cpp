// The worker jobs that composite one layer: 0 into the display composite,
// 1 into the underlayer, 7 the finish of a clipping group, 8 into an export
// buffer. Each reads its parameters from the pool's vectors in the order the
// publishers write them, walks its share of tiles (rows for job 7) and works
// a row of a tile at a time; the path is chosen once per job, the blend mode
// once per job for the modes' runs (compositing_modes.cpp), once per row for
// the rest (clipping groups, the LAB variants).
//
// Contents: tile walk | job 0 | job 1 | job 7 | job 8
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CV_COMPOSITE_AVX2 1
#endif

#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "stroke/blend_modes.h"

using namespace composite;

namespace {

constexpr int kTile = 128;

inline uint8_t T(float v) { return uint8_t(int32_t(v)); }
inline uint8_t T(double v) { return uint8_t(int32_t(v)); }

// ---- Tile walk -------------------------------------------------------------

// Calls row(src, x, y, n) for every run of n pixels, canvas (x, y) onwards,
// that a tile of this worker's share puts inside [cx1, cx2) x [cy1, cy2);
// src is null for a missing tile (visited only when visitMissing).
template <class Row>
void walkTiles(const _layer& l, const _walk& w, int k, bool visitMissing, const _covers* cov,
               int cx1, int cy1, int cx2, int cy2, Row&& row) {
  if (cx1 >= cx2 || cy1 >= cy2) return;
  const _jobshare share = jobShare(w.count(), k);
  int number = 0;
  for (int r = 0; r < w.tileRows; ++r) {
    if (!(r * kTile >= w.y1 - kTile && r * kTile <= w.y2 + kTile)) continue;
    for (int c = 0; c < w.tileCols; ++c) {
      if (!(c * kTile >= w.x1 - kTile && c * kTile <= w.x2 + kTile)) continue;
      const int mine = number++;
      if (mine < share.from || mine >= share.to) continue;
      const int64_t gc = int64_t(w.tileCol0) + c, gr = int64_t(w.tileRow0) + r;
      const uint8_t* tile = tileAt(l, gc, gr);
      if (!tile && !visitMissing) continue;
      if (cov && cov->covered(gc * kTile - l.offsetX, gr * kTile - l.offsetY)) continue;
      const int tx = c * kTile - w.subX, ty = r * kTile - w.subY;
      const int xa = std::max(tx, cx1), xb = std::min(tx + kTile, cx2);
      const int ya = std::max(ty, cy1), yb = std::min(ty + kTile, cy2);
      if (xa >= xb || ya >= yb) continue;
      for (int y = ya; y < yb; ++y)
        row(tile ? tile + ((y - ty) * kTile + (xa - tx)) * 4 : nullptr, xa, y, xb - xa);
    }
  }
}

// ---- Pixel runs shared by jobs 0 and 1 --------------------------------------

#if defined(CV_COMPOSITE_AVX2)
// The plain run's whole groups of eight pixels, a channel of eight pixels a
// register; returns how many pixels it wrote. The weights are worked out in
// the lanes from f with the table's float operations (alpha x f, its copy
// threshold, 1 - a), and each colour channel takes the same products and sums
// in the same order, so the bytes are those of the four-pixel step; the
// alpha byte, which the table's weights keep, is kept as it is. AVX2 alone,
// no FMA: a fused multiply-add would round once where the narrow step rounds
// twice.
__attribute__((target("avx2")))
int plainRunEight(const uint8_t* __restrict src, uint8_t* __restrict dst, int n, float f) {
  const __m256 fv = _mm256_set1_ps(f), one = _mm256_set1_ps(1.f), half = _mm256_set1_ps(0.5f);
  const __m256 threshold = _mm256_set1_ps(0.999f);
  const __m256i alphaByte = _mm256_set1_epi32(int32_t(0xff000000u));
  // Byte c of each pixel alone in the pixel's lane (the shuffle picks bytes
  // within each 128-bit half; 0x80 picks zero).
  __m256i channel[3];
  for (int c = 0; c < 3; ++c) {
    const int32_t z = int32_t(0x80808000u) + c;
    channel[c] = _mm256_setr_epi32(z, z + 4, z + 8, z + 12, z, z + 4, z + 8, z + 12);
  }
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    // Eight transparent pixels leave the target as it is (a = 0, b = 1).
    if (_mm256_testz_si256(s, alphaByte)) continue;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
    const __m256 x = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(s, 24)), fv);
    const __m256 copy = _mm256_cmp_ps(x, threshold, _CMP_GE_OQ);
    // Eight copies: the layer's colour under the target's alpha.
    if (_mm256_movemask_ps(copy) == 0xff) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i),
                          _mm256_blendv_epi8(s, d, alphaByte));
      continue;
    }
    const __m256 a = _mm256_blendv_ps(x, one, copy);
    const __m256 b = _mm256_andnot_ps(copy, _mm256_sub_ps(one, x));
    __m256i out = _mm256_and_si256(d, alphaByte);
    for (int c = 0; c < 3; ++c) {
      const __m256 sc = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(s, channel[c]));
      const __m256 dc = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(d, channel[c]));
      const __m256 mix = _mm256_add_ps(_mm256_mul_ps(dc, b), _mm256_mul_ps(sc, a));
      // Every lane lies in 0..255, so it fills its byte alone.
      out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(mix, half)), 8 * c));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), out);
  }
  return i;
}

#endif

bool cpuHasAvx2() {
#if defined(CV_COMPOSITE_AVX2)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool wideLanes = cpuHasAvx2();

}  // namespace

bool composite::compositeWideLanes() { return wideLanes; }
void composite::setCompositeWideLanes(bool on) { wideLanes = on && cpuHasAvx2(); }

// Lays src over dst by alpha x f, copying where that reaches 0.999. Without
// branches on the pixel: at alpha 0 the mix gives trunc(d + 0.5) = d, the
// pixel unchanged. A layer tile never overlaps the composite.
void composite::plainRunReference(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
                                  float f) {
  for (int i = 0; i < n * 4; i += 4) {
    const float a = src[i + 3] * f, b = 1 - a;
    const bool copy = a >= 0.999f;
    for (int c = 0; c < 3; ++c) {
      const uint8_t mixed = T(dst[i + c] * b + src[i + c] * a + 0.5f);
      dst[i + c] = copy ? src[i + c] : mixed;
    }
  }
}

composite::_plainweights::_plainweights(float f) : f(f) {
  for (int v = 0; v < 256; ++v) {
    const float x = v * f;
    // The copy: trunc(d x 0 + s x 1 + 0.5) is s, as the reference copies.
    const bool copy = x >= 0.999f;
    for (int c = 0; c < 3; ++c) {
      a[v][c] = copy ? 1.f : x;
      b[v][c] = copy ? 0.f : 1 - x;
    }
    a[v][3] = 0;  // trunc(d x 1 + s x 0 + 0.5) is d
    b[v][3] = 1;
  }
}

// The same products and sums in the same order as the reference, so the
// bytes agree; four pixels (sixteen float lanes) a step.
void composite::plainRun(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
                         const _plainweights& w) {
  int i = 0;
#if defined(CV_COMPOSITE_AVX2)
  if (wideLanes) i = plainRunEight(src, dst, n, w.f);
#endif
  i += plainRunFour(src + 4 * i, dst + 4 * i, n - i, w.f);
  for (; i < n; ++i) {
    const float* a = w.a[src[4 * i + 3]];
    const float* b = w.b[src[4 * i + 3]];
    for (int c = 0; c < 4; ++c)
      dst[4 * i + c] = T(dst[4 * i + c] * b[c] + src[4 * i + c] * a[c] + 0.5f);
  }
}

namespace {

// Blends src over dst with the layer's mode by alpha x f; a clipping base
// instead records 255 - coverage in its group buffer and blends fully.
// With skipClear a transparent base pixel is left as it is.
void generalRun(int mode, bool lab, const uint8_t* src, uint8_t* dst, int n, float f,
                uint8_t* clipEntry, bool skipClear) {
  float wa[kTile], wb[kTile];
  for (int i = 0; i < n; ++i) {
    const float a = src[4 * i + 3] * f;
    if (clipEntry) {
      if (a == 0 && skipClear) {
        wa[i] = 0;  // weights 0 and 1 leave every mode's backdrop as it is
        wb[i] = 1;
        continue;
      }
      clipEntry[4 * i + 3] = T(255 - a * 255);
      wa[i] = 1;
      wb[i] = 0;
    } else {
      wa[i] = a;
      wb[i] = 1 - a;
    }
  }
  blendRowMode(mode, lab, src, dst, n, wa, wb);
}

// Mixes dst back toward the group snapshot where the mask is dark.
void maskRun(const uint8_t* src, uint8_t* dst, const uint8_t* entry, int n, float op,
             float missing) {
  for (int i = 0; i < n; ++i, dst += 4, entry += 4) {
    const float J = src ? lum(src + 4 * i) : missing;
    const float t = J * op + (1 - op);
    const float u = 1 - t;
    dst[0] = T(dst[0] * t + entry[0] * u + 0.5f);
    dst[1] = T(dst[1] * t + entry[1] * u + 0.5f);
    dst[2] = T(dst[2] * t + entry[2] * u + 0.5f);
  }
}

// Tints dst with the quick-mask colour by w.
inline void tint(uint8_t* dst, float w) {
  const float b = 1 - w;
  dst[0] = T(dst[0] * b + job.qmColour[0] * w);
  dst[1] = T(dst[1] * b + job.qmColour[1] * w);
  dst[2] = T(dst[2] * b + job.qmColour[2] * w);
}

inline float strokeLum(const uint16_t* s) {
  return float((0.299 * s[0] + 0.587 * s[1] + 0.114 * s[2]) / 65535.0);
}

// ---- Job 0 parameters --------------------------------------------------------

struct _p0 {
  int x1, y1, x2, y2, tileCol0, tileRow0, tileRows, tileCols, subX, subY;
  int live, slot, maskEntry, clipBase, plain, gpuStroke, tileCount;
  float f, K;
};

_p0 readJob0() {
  const std::vector<int32_t>& p = mthr.intParams;
  _p0 r{};
  if (p.size() < 17 || mthr.floatParams.size() < 2) {
    r.slot = -1;
    return r;
  }
  r = _p0{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12],
          p[13], p[14], p[15], p[16], mthr.floatParams[0], mthr.floatParams[1]};
  return r;
}

_walk walkOf(int x1, int y1, int x2, int y2, int tc, int tr, int rows, int cols, int sx, int sy) {
  _walk w;
  w.x1 = x1;
  w.y1 = y1;
  w.x2 = x2;
  w.y2 = y2;
  w.tileCol0 = tc;
  w.tileRow0 = tr;
  w.tileRows = rows;
  w.tileCols = cols;
  w.subX = sx;
  w.subY = sy;
  return w;
}

// The live stroke over one run of the current layer (the layer pixel the
// stroke will leave, laid over the composite).
struct _live {
  _DOCUMENT& d;
  const _layer& l;
  const _p0& p;
  uint8_t* clipEntry;  // base of the clipping entry at canvas (0, 0), or null
  const uint8_t* maskEntry;

  void run(const uint8_t* src, int x, int y, int n) {
    const int W = d.canvas.width;
    const size_t off = size_t(y) * size_t(W) + size_t(x);
    uint8_t* dst = job.target + off * 4;
    uint16_t* stroke = d.ldataf + off * 4;
    const uint8_t* sel = d.selectionActive && d.selection ? d.selection + off : nullptr;
    const float missing = l.maskBlack ? 0.f : 1.f;
    float cv[kTile];
    for (int i = 0; i < n; ++i) {
      cv[i] = float(stroke[4 * i + 3] / 65535.0);
      if (sel && !job.mixing) cv[i] = float(cv[i] * (sel[i] * K8));
    }
    if (d.quickMask.on) {  // painting the quick mask
      for (int i = 0; i < n; ++i) {
        const float J = src ? lum(src + 4 * i) : missing;
        const float t = J * (1 - cv[i]);
        const float J2 = job.eraser ? cv[i] + t : strokeLum(stroke + 4 * i) * cv[i] + t;
        tint(dst + 4 * i, (1 - J2) * p.K * job.qmOpacity);
      }
      return;
    }
    if (maskEntry) {  // painting a mask
      const uint8_t* e = maskEntry + off * 4;
      for (int i = 0; i < n; ++i) {
        const float J = src ? lum(src + 4 * i) : missing;
        const float t = J * (1 - cv[i]);
        const float J2 = job.eraser ? t : t + cv[i] * strokeLum(stroke + 4 * i);
        const float u = (1 - J2) * p.K, b = 1 - u;
        uint8_t* q = dst + 4 * i;
        q[0] = T(q[0] * b + e[4 * i] * u);
        q[1] = T(q[1] * b + e[4 * i + 1] * u);
        q[2] = T(q[2] * b + e[4 * i + 2] * u);
      }
      return;
    }
    if (job.eraser && !src) return;  // nothing to erase

    uint8_t res[kTile * 4];
    float alpha[kTile], h[kTile];
    if (src)
      std::memcpy(res, src, size_t(n) * 4);
    else
      std::memset(res, 0, size_t(n) * 4);
    for (int i = 0; i < n; ++i) h[i] = float(res[4 * i + 3] * K8);

    if (job.eraser) {
      for (int i = 0; i < n; ++i) {
        float a = h[i] * (1 - cv[i]);
        if (a < 0.001f) a = 0;
        alpha[i] = a * p.K;
      }
    } else if (job.mixing) {
      for (int i = 0; i < n; ++i) {
        uint16_t* s = stroke + 4 * i;
        uint8_t* r = res + 4 * i;
        if (isUntouched(s)) {
          alpha[i] = h[i] * p.K;
          continue;
        }
        if (sel && sel[i] == 0) {  // outside the selection the layer stays
          alpha[i] = h[i] * p.K;
          continue;
        }
        alpha[i] = l.preserveopacity ? h[i] * p.K : float(s[3] / 65535.0) * p.K;
        if (!sel) {
          for (int c = 0; c < 3; ++c) r[c] = uint8_t(int(s[c] / 257.0 + 0.5));
          continue;
        }
        const float sv = float(sel[i] * K8);
        if (s[3] == 0)
          for (int c = 0; c < 3; ++c) s[c] = uint16_t(r[c] * 257);
        for (int c = 0; c < 3; ++c) {
          const int sc = int(s[c] / 257.0 + 0.5);
          const int base = r[3] == 0 ? sc : r[c];
          r[c] = T(base * (1 - sv) + sc * sv);
        }
      }
    } else {
      float wa[kTile], wb[kTile];
      for (int i = 0; i < n; ++i) {
        if (cv[i] > 0) {
          const float a2 = cv[i] + h[i] - cv[i] * h[i];
          wa[i] = cv[i] / a2;
          wb[i] = (1 - cv[i]) * h[i] / a2;
          alpha[i] = (l.preserveopacity && h[i] < a2 ? h[i] : a2) * p.K;
        } else {
          wa[i] = 0;  // weights 0 and 1: the layer pixel stays
          wb[i] = 1;
          alpha[i] = h[i] * p.K;
        }
      }
      blendfRowMode(job.strokeMode, d.isColorModeLAB(), stroke, res, n, wa, wb, h);
    }

    // The resulting layer pixel over the composite, with the layer's mode.
    float wa[kTile], wb[kTile];
    for (int i = 0; i < n; ++i) {
      if (clipEntry) {
        clipEntry[(off + i) * 4 + 3] = T(255 - alpha[i] * 255);
        wa[i] = 1;
        wb[i] = 0;
      } else {
        wa[i] = alpha[i];
        wb[i] = 1 - alpha[i];
      }
    }
    blendRowMode(job.layerMode, d.isColorModeLAB(), res, dst, n, wa, wb);
  }
};

}  // namespace

// ---- Job 0: one layer into the display composite ------------------------------

void _DOCUMENT::addLayer_coreTHREAD(int k) {
  const _p0 p = readJob0();
  _DOCUMENT* d = job.d;
  if (!d || !d->layers || p.slot < 0 || p.slot >= kLayerSlots || !job.target) return;
  const _layer& l = d->layers[p.slot];
  const int W = d->canvas.width, H = d->canvas.height;
  const _walk w = walkOf(p.x1, p.y1, p.x2, p.y2, p.tileCol0, p.tileRow0, p.tileRows, p.tileCols,
                         p.subX, p.subY);
  const int cx1 = std::max(0, p.x1), cy1 = std::max(0, p.y1);
  const int cx2 = std::min(W, p.x2), cy2 = std::min(H, p.y2);
  uint8_t* const out = job.target;
  auto dstAt = [&](int x, int y) { return out + (size_t(y) * size_t(W) + size_t(x)) * 4; };
  uint8_t* maskBuf = p.maskEntry >= 0 && p.maskEntry < d->clipsCount ? d->clips[p.maskEntry].buffer : nullptr;
  uint8_t* clipBuf = p.clipBase >= 0 && p.clipBase < d->clipsCount ? d->clips[p.clipBase].buffer : nullptr;
  const float missing = l.maskBlack ? 0.f : 1.f;

  if (d->quickMask.on && !p.live) {  // quick-mask view
    const uint8_t* preview = job.transformPreview ? d->cutPreview : nullptr;
    walkTiles(l, w, k, true, nullptr, cx1, cy1, cx2, cy2, [&](const uint8_t* src, int x, int y, int n) {
      uint8_t* dst = dstAt(x, y);
      const uint8_t* pv = preview ? preview + (size_t(y) * size_t(W) + size_t(x)) * 4 : nullptr;
      for (int i = 0; i < n; ++i) {
        float J = src ? lum(src + 4 * i) : missing;
        if (pv) {
          const uint8_t* q = pv + 4 * i;
          const float pa = float(q[3] * K8);
          const int pl = int(0.299f * q[0] + 0.587f * q[1] + 0.114f * q[2] + 0.5f);
          J = pl / 255.0f * pa + J * (1 - pa);
        }
        tint(dst + 4 * i, p.K * (1 - J) * job.qmOpacity);
      }
    });
    return;
  }
  if (maskBuf && !p.live) {  // a mask over its group's snapshot
    const _covers cov(*d, p.slot, d->layersCount);
    walkTiles(l, w, k, true, &cov, cx1, cy1, cx2, cy2, [&](const uint8_t* src, int x, int y, int n) {
      const size_t off = (size_t(y) * size_t(W) + size_t(x)) * 4;
      maskRun(src, out + off, maskBuf + off, n, p.K, missing);
    });
    return;
  }
  if (p.live) {
    if (!d->ldataf) return;
    _live lv{*d, l, p, clipBuf, maskBuf};
    walkTiles(l, w, k, true, nullptr, cx1, cy1, cx2, cy2,
              [&](const uint8_t* src, int x, int y, int n) { lv.run(src, x, y, n); });
    return;
  }
  const _covers cov(*d, p.slot, d->layersCount);
  if (p.plain) {
    const _plainweights pw(p.f);
    walkTiles(l, w, k, false, &cov, cx1, cy1, cx2, cy2, [&](const uint8_t* src, int x, int y, int n) {
      plainRun(src, dstAt(x, y), n, pw);
    });
    return;
  }
  if (const _moderun run = clipBuf ? nullptr : modeRunFor(job.layerMode, d->isColorModeLAB())) {
    const _modeweights mw(p.f);
    walkTiles(l, w, k, false, &cov, cx1, cy1, cx2, cy2, [&](const uint8_t* src, int x, int y, int n) {
      run(src, dstAt(x, y), n, mw);
    });
    return;
  }
  walkTiles(l, w, k, false, &cov, cx1, cy1, cx2, cy2, [&](const uint8_t* src, int x, int y, int n) {
    const size_t off = (size_t(y) * size_t(W) + size_t(x)) * 4;
    generalRun(job.layerMode, d->isColorModeLAB(), src, out + off, n, p.f, clipBuf ? clipBuf + off : nullptr, false);
  });
}

// ---- Job 1: one layer into the underlayer ------------------------------------

composite::_stackjob composite::stackJob;

namespace {

// A part of a layer tile that meets one canvas tile: rows ya..yb - 1 and
// columns xa..xb - 1 of the canvas, the tile's top left at (tx, ty).
struct _segment {
  const uint8_t* tile;
  const _stackentry* entry;
  int64_t tx, ty;
  int xa, xb, ya, yb;
  const uint8_t* row(int y) const { return tile + ((y - ty) * kTile + (xa - tx)) * 4; }
};

// How many rows ahead of the blend the layer pixels are fetched. Each
// layer tile is a block of its own, read a row at a time beside the other
// layers' blocks, so the processor's own prefetch keeps stopping at their
// ends and page edges while the blend waits on memory.
constexpr int kRowsAhead = 8;

// Job 1 with a stack: every listed layer over each canvas tile of the rows
// of tiles this worker takes (each row filled with the background first
// when asked). Each layer visits the tiles of its own grid that meet the canvas tile,
// skipping missing and covered ones as the one-layer walk does, so every
// pixel sees the same runs in the same order.
//
// The canvas tile is copied into a block of its own, its rows side by
// side, and each layer goes over the whole block before the next: a layer
// tile is then read from its start to its end, one stream the processor's
// prefetch follows, while the 64 KB block stays in the second-level cache
// (the canvas tile's own rows, a canvas width apart, fall on few cache sets
// and would be fetched again for each layer). A dissolve layer draws the
// generator's numbers in the order its pixels are laid, so a stack with one
// keeps the order of rows through every layer.
void rebuildStack(_DOCUMENT& d, uint8_t* out, int k) {
  const int W = d.canvas.width, H = d.canvas.height;
  if (W <= 0 || H <= 0) return;
  const int rows = (H + kTile - 1) / kTile, cols = (W + kTile - 1) / kTile;
  // A layer meets at most four of its tiles per canvas tile. On the stack,
  // as a worker may not allocate.
  _segment segments[kLayerSlots * 4];
  if (stackJob.layers.size() > size_t(kLayerSlots)) return;
  // One tile row of the background, copied under each canvas row (of row
  // 0 the fill writes only the columns asked, whatever the canvas width).
  alignas(16) uint8_t background[kTile * 4];
  if (stackJob.fill) d.fillRectByBgc(background, 0, 0, kTile, 1);
  bool byBlock = true;
  for (const _stackentry& e : stackJob.layers)
    if (d.layers[e.slot].blendmode == 1) byBlock = false;  // dissolve
  alignas(64) uint8_t block[kTile * kTile * 4];
  int serial = 0;  // on the calling thread (k = -1) the rows in order
  for (;;) {
    const int br = k < 0 ? serial++ : stackJob.nextRow.fetch_add(1);
    if (br >= rows) break;
    for (int bc = 0; bc < cols; ++bc) {
      const int X1 = bc * kTile, Y1 = br * kTile;
      const int X2 = std::min(X1 + kTile, W), Y2 = std::min(Y1 + kTile, H);
      int count = 0;
      for (const _stackentry& e : stackJob.layers) {
        const _layer& l = d.layers[e.slot];
        const int64_t r1 = floorDiv128(Y1 + l.offsetY), r2 = floorDiv128(Y2 - 1 + l.offsetY);
        const int64_t c1 = floorDiv128(X1 + l.offsetX), c2 = floorDiv128(X2 - 1 + l.offsetX);
        for (int64_t gr = r1; gr <= r2; ++gr)
          for (int64_t gc = c1; gc <= c2; ++gc) {
            const uint8_t* tile = tileAt(l, gc, gr);
            if (!tile) continue;
            const int64_t tx = gc * kTile - l.offsetX, ty = gr * kTile - l.offsetY;
            if (e.covers.covered(tx, ty)) continue;
            const int xa = int(std::max<int64_t>(tx, X1)), xb = int(std::min<int64_t>(tx + kTile, X2));
            const int ya = int(std::max<int64_t>(ty, Y1)), yb = int(std::min<int64_t>(ty + kTile, Y2));
            segments[count++] = _segment{tile, &e, tx, ty, xa, xb, ya, yb};
          }
      }
      if (byBlock) {
        const size_t rowBytes = size_t(X2 - X1) * 4;
        for (int y = Y1; y < Y2; ++y) {
          uint8_t* const to = block + size_t(y - Y1) * kTile * 4;
          std::memcpy(to, stackJob.fill ? background : out + (size_t(y) * size_t(W) + size_t(X1)) * 4, rowBytes);
        }
        for (int j = 0; j < count; ++j) {
          const _segment& g = segments[j];
          const _stackentry& e = *g.entry;
          const int n = g.xb - g.xa;
          for (int y = g.ya; y < g.yb; ++y) {
            uint8_t* const at = block + (size_t(y - Y1) * kTile + size_t(g.xa - X1)) * 4;
            if (e.run)
              e.run(g.row(y), at, n, e.modeWeights);
            else
              plainRun(g.row(y), at, n, e.weights);
          }
        }
        for (int y = Y1; y < Y2; ++y)
          std::memcpy(out + (size_t(y) * size_t(W) + size_t(X1)) * 4, block + size_t(y - Y1) * kTile * 4, rowBytes);
        continue;
      }
      // With dissolve, a row at a time through every layer: the canvas row
      // stays in the first-level cache from the first layer to the last. A
      // layer's tiles share no pixel, so each pixel still takes the layers
      // bottom first.
      for (int y = Y1; y < Y2; ++y) {
        uint8_t* const row = out + size_t(y) * size_t(W) * 4;
        if (stackJob.fill) std::memcpy(row + size_t(X1) * 4, background, size_t(X2 - X1) * 4);
        for (int j = 0; j < count; ++j) {
          const _segment& g = segments[j];
          if (y < g.ya || y >= g.yb) continue;
          if (y + kRowsAhead < g.yb) {
            const uint8_t* ahead = g.row(y + kRowsAhead);
            for (int b = 0; b < (g.xb - g.xa) * 4; b += 64) __builtin_prefetch(ahead + b);
          }
          const _stackentry& e = *g.entry;
          if (e.run)
            e.run(g.row(y), row + size_t(g.xa) * 4, g.xb - g.xa, e.modeWeights);
          else
            plainRun(g.row(y), row + size_t(g.xa) * 4, g.xb - g.xa, e.weights);
        }
      }
    }
  }
}

}  // namespace

void _DOCUMENT::makeUnderLayer_coreTHREAD(int k) {
  const std::vector<int32_t>& p = mthr.intParams;
  _DOCUMENT* d = job.d;
  if (!stackJob.layers.empty()) {
    if (d && d->layers && job.target) rebuildStack(*d, job.target, k);
    return;
  }
  if (p.size() < 12 || mthr.floatParams.size() < 2 || !d || !d->layers || !job.target) return;
  const int slot = p[7], maskEntry = p[8], clipBase = p[9], plain = p[10];
  const bool full = p[6] != 0;
  if (slot < 0 || slot >= kLayerSlots) return;
  const float f = mthr.floatParams[0], op = mthr.floatParams[1];
  const _layer& l = d->layers[slot];
  const int W = d->canvas.width, H = d->canvas.height;
  int x1 = 0, y1 = 0, x2 = W, y2 = H;
  if (!full) {
    x1 = std::max(0, d->canvas.putx1);
    y1 = std::max(0, d->canvas.puty1);
    x2 = std::min(W, d->canvas.putx2);
    y2 = std::min(H, d->canvas.puty2);
  }
  const _walk w = walkOf(full ? 0 : d->canvas.putx1, full ? 0 : d->canvas.puty1,
                         full ? W : d->canvas.putx2, full ? H : d->canvas.puty2, p[0], p[1], p[2],
                         p[3], p[4], p[5]);
  uint8_t* const out = job.target;
  uint8_t* maskBuf = maskEntry >= 0 && maskEntry < d->clipsCount ? d->clips[maskEntry].buffer : nullptr;
  uint8_t* clipBuf = clipBase >= 0 && clipBase < d->clipsCount ? d->clips[clipBase].buffer : nullptr;

  // Only layers that are in the underlayer can cover.
  const _covers cov(*d, slot, d->splitPosition());
  if (maskBuf) {
    const float missing = l.maskBlack ? 0.f : 1.f;
    walkTiles(l, w, k, true, &cov, x1, y1, x2, y2, [&](const uint8_t* src, int x, int y, int n) {
      const size_t off = (size_t(y) * size_t(W) + size_t(x)) * 4;
      maskRun(src, out + off, maskBuf + off, n, op, missing);
    });
    return;
  }
  if (plain) {
    const _plainweights pw(f);
    walkTiles(l, w, k, false, &cov, x1, y1, x2, y2, [&](const uint8_t* src, int x, int y, int n) {
      plainRun(src, out + (size_t(y) * size_t(W) + size_t(x)) * 4, n, pw);
    });
    return;
  }
  if (const _moderun run = clipBuf ? nullptr : modeRunFor(job.layerMode, d->isColorModeLAB())) {
    const _modeweights mw(f);
    walkTiles(l, w, k, false, &cov, x1, y1, x2, y2, [&](const uint8_t* src, int x, int y, int n) {
      run(src, out + (size_t(y) * size_t(W) + size_t(x)) * 4, n, mw);
    });
    return;
  }
  walkTiles(l, w, k, false, &cov, x1, y1, x2, y2, [&](const uint8_t* src, int x, int y, int n) {
    const size_t off = (size_t(y) * size_t(W) + size_t(x)) * 4;
    float wa[kTile], wb[kTile];
    for (int i = 0; i < n; ++i) {
      const float a = src[4 * i + 3] * f;
      if (a == 0) {
        wa[i] = 0;  // untouched: weights 0 and 1 keep every mode's backdrop
        wb[i] = 1;
      } else if (clipBuf) {
        clipBuf[off + 4 * i + 3] = T(255 - a * 255);
        wa[i] = 1;
        wb[i] = 0;
      } else {
        wa[i] = a;
        wb[i] = 1 - a;
      }
    }
    blendRowMode(job.layerMode, d->isColorModeLAB(), src, out + off, n, wa, wb);
  });
}

// ---- Job 7: finishing a clipping group ----------------------------------------

void _DOCUMENT::addLayerAfter_coreTHREAD(int k) {
  const std::vector<int32_t>& p = mthr.intParams;
  _DOCUMENT* d = job.d;
  if (p.empty() || !d || !job.target) return;
  const int entry = p[0];
  if (entry < 0 || entry >= d->clipsCount || !d->clips[entry].buffer) return;
  const uint8_t* e = d->clips[entry].buffer;
  const int W = d->canvas.width, H = d->canvas.height;
  const int x1 = std::max(0, d->canvas.putx1), x2 = std::min(W, d->canvas.putx2);
  const int y1 = std::max(0, d->canvas.puty1), y2 = std::min(H, d->canvas.puty2);
  if (x1 >= x2 || y1 >= y2) return;
  const _jobshare rows = jobShare(y2 - y1, k);
  for (int y = y1 + rows.from; y < y1 + rows.to; ++y) {
    const size_t off = (size_t(y) * size_t(W) + size_t(x1)) * 4;
    uint8_t* dst = job.target + off;
    const uint8_t* g = e + off;
    for (int i = 0; i < (x2 - x1) * 4; i += 4) {
      const float ev = float(1 - g[i + 3] * K8), u = 1 - ev;
      dst[i] = T(dst[i] * ev + g[i] * u);
      dst[i + 1] = T(dst[i + 1] * ev + g[i + 1] * u);
      dst[i + 2] = T(dst[i + 2] * ev + g[i + 2] * u);
    }
  }
}

// ---- Job 8: one layer into an export buffer ------------------------------------

void _DOCUMENT::makeUnderLayerFlPng_coreTHREAD(int k) {
  const std::vector<int32_t>& p = mthr.intParams;
  if (p.size() < 14 || mthr.floatParams.empty() || !doc) return;
  const int di = p[0];
  if (di < 0 || di >= kDocumentCount) return;
  _DOCUMENT* d = &doc[di];
  uint8_t* const out = gtemp.buf1;
  const int slot = p[7], maskEntry = p[8], clipBase = p[9], rw = p[12], rh = p[13];
  if (!d->layers || !out || slot < 0 || slot >= kLayerSlots || rw <= 0 || rh <= 0) return;
  const float f = mthr.floatParams[0];
  const _layer& l = d->layers[slot];
  _walk w = walkOf(0, 0, 0, 0, p[1], p[2], p[3], p[4], p[5], p[6]);
  const int tileCount = w.tileRows * w.tileCols;
  const _jobshare share = jobShare(tileCount, k);
  const bool isMask = maskEntry >= 0 && maskEntry < d->clipsCount;
  const _clipgroup* base = clipBase >= 0 && clipBase < d->clipsCount && d->clips[clipBase].owner == slot
                               ? &d->clips[clipBase]
                               : nullptr;
  const float missing = l.maskBlack ? 0.f : 1.f;
  const float op = 255 * f;
  const int mode = job.layerMode;
  const _moderun run = l.clipping ? modeRunFor(mode, d->isColorModeLAB()) : nullptr;
  const _modeweights mw(run ? f : 0);
  for (int number = share.from; number < share.to; ++number) {
    const int r = number / w.tileCols, c = number % w.tileCols;
    const uint8_t* tile = tileAt(l, int64_t(w.tileCol0) + c, int64_t(w.tileRow0) + r);
    if (!tile && !isMask) continue;
    const int tx = c * kTile - w.subX, ty = r * kTile - w.subY;
    const int xa = std::max(tx, 0), xb = std::min(tx + kTile, rw);
    const int ya = std::max(ty, 0), yb = std::min(ty + kTile, rh);
    if (xa >= xb || ya >= yb) continue;
    const int n = xb - xa;
    for (int y = ya; y < yb; ++y) {
      const size_t off = (size_t(y) * size_t(rw) + size_t(xa)) * 4;
      uint8_t* o = out + off;
      const uint8_t* src = tile ? tile + ((y - ty) * kTile + (xa - tx)) * 4 : nullptr;
      if (isMask) {
        for (int i = 0; i < n; ++i) {
          const float m = src ? lum(src + 4 * i) : missing;
          o[4 * i + 3] = T(o[4 * i + 3] * (1 - op + m * op));
        }
        continue;
      }
      if (base) {
        // The group buffer matches the export rectangle; a smaller one
        // (not made for this export) is left alone.
        const bool fits = base->buffer && off + size_t(n) * 4 <= base->bufferBytes;
        for (int i = 0; i < n; ++i) {
          const float a = src[4 * i + 3] * f;
          if (a == 0) continue;
          if (fits) base->buffer[off + 4 * i + 3] = T(255 - a * 255);
          o[4 * i] = src[4 * i];
          o[4 * i + 1] = src[4 * i + 1];
          o[4 * i + 2] = src[4 * i + 2];
        }
        continue;
      }
      float wa[kTile], wb[kTile], wo[kTile];
      if (run) {
        run(src, o, n, mw);
        continue;
      }
      if (l.clipping) {
        for (int i = 0; i < n; ++i) {
          wa[i] = src[4 * i + 3] * f;
          wb[i] = 1 - wa[i];
        }
        blendRowMode(mode, d->isColorModeLAB(), src, o, n, wa, wb);
        continue;
      }
      uint8_t na[kTile];
      for (int i = 0; i < n; ++i) {
        const float a = src[4 * i + 3] * f;
        const float O = float(o[4 * i + 3] * K8);
        na[i] = o[4 * i + 3];
        wo[i] = O;
        if (a == 0) {
          wa[i] = 0;  // the output pixel stays
          wb[i] = 1;
          continue;
        }
        const float P = a + O - a * O;
        wa[i] = a / P;
        wb[i] = (1 - a) * O / P;
        const int alpha = int32_t(P * 255);
        na[i] = uint8_t(alpha == 254 ? 255 : alpha);
      }
      blendfRowMode(mode, d->isColorModeLAB(), src, o, n, wa, wb, wo);
      for (int i = 0; i < n; ++i) o[4 * i + 3] = na[i];
    }
  }
}
