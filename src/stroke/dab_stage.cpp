// The pixel stage of the round and form dabs: mask weight, texture, paper
// and writer, each run over a whole row of fragments with its dab-wide
// choices taken outside the loop.
#include "stroke/dab_stage.h"

#include <algorithm>
#include <limits>

#include "document/document.h"
#include "document/paper_texture.h"
#include "stroke/dab_lanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CV_DAB_AVX2 1
#endif

namespace {

// ---- What differs between the tips ---------------------------------------------------

// The round tip: opaque from 0.999, a ceiling below 0.999, the colour mix
// rounded to nearest, the hardness noise, the clone alpha capping the stroke.
struct _roundrules {
  static constexpr float kFullAt = 0.999f, kCeilingBelow = 0.999f;
  static constexpr bool kNoise = true;
  static constexpr bool kCloneCapsStroke = true, kCloneCapsMask = false;
  // The mask writer passes over faint pixels like the stroke writer.
  static constexpr bool kMaskTakesFaint = false;
  static float alpha(uint16_t a) { return a * kUnit; }
  static void mix(uint16_t* p, const float C[3], float op, float, float S) {
    const float inv = 1 / S;
    const float wNew = op * inv;
    for (int i = 0; i < 3; ++i) p[i] = mixChannel(p[i], C[i] * 257, wNew);
  }
  static uint16_t strokeAlpha(float A, float S, float M, float tr) {
    const float Anew = std::min(std::max(A, S), M);
    return uint16_t(std::min(Anew * tr, 1.0f) * 65535 + 0.5f);
  }
};

// The form tip: opaque from 0.99, a ceiling below 0.99, the colour mix
// truncated, no noise, the clone alpha capping the mask.
struct _formrules {
  static constexpr float kFullAt = 0.99f, kCeilingBelow = 0.99f;
  static constexpr bool kNoise = false;
  static constexpr bool kCloneCapsStroke = false, kCloneCapsMask = true;
  static constexpr bool kMaskTakesFaint = true;
  static float alpha(uint16_t a) { return a / 65535.0f; }
  static void mix(uint16_t* p, const float C[3], float op, float A, float S) {
    const float wNew = op / S, wOld = (1 - op) * A / S;
    for (int i = 0; i < 3; ++i) p[i] = uint16_t(std::min(C[i] * wNew * 257 + p[i] * wOld, 65535.0f));
  }
  static uint16_t strokeAlpha(float A, float S, float M, float tr) {
    return uint16_t(std::min(std::min(M, std::max(A, S)) * tr, 1.0f) * 65535 + 0.5f);
  }
};

// ---- The writers ----------------------------------------------------------------------

enum class _wmode { normal, direct, directSel };

// A fully opaque pixel replaces the stroke buffer's pixel p: colour c at
// full alpha, or in direct mode at the colour's alpha a0 (full with texture
// mode 50), blended with the old alpha by the selection.
template <_wmode kMode>
inline void overwriteOpaque(const _dabenv& e, uint16_t* p, const float c[3], float a0, int64_t pix) {
  const uint16_t aOld = p[3];
  p[0] = uint16_t(c[0] * 257 + 0.5f);
  p[1] = uint16_t(c[1] * 257 + 0.5f);
  p[2] = uint16_t(c[2] * 257 + 0.5f);
  if constexpr (kMode == _wmode::normal) {
    p[3] = 65535;
  } else {
    float A = e.texMode == 50 ? 65535.0f : float(int(std::clamp(a0, 0.0f, 1.0f) * 65535 + 0.5f));
    if constexpr (kMode == _wmode::directSel) {
      const float s = e.sel[pix] / 255.0f;
      A = float(int(s * A + aOld * (1 - s) + 0.5f));
    }
    p[3] = uint16_t(A);
    keepTouched(p);
  }
}

// The stroke buffer's new alpha in direct mode: the colour's alpha a0 over
// the old alpha A by the opacity op, held under the inverted double-brush
// mask M and blended with the old alpha by the selection.
template <_wmode kMode>
inline uint16_t directAlpha(const _dabenv& e, float op, float a0, float A, float M, int64_t pix) {
  float Q = op * a0 + (1 - op) * A;
  if (M < Q && e.invertMask) Q = M;
  if constexpr (kMode == _wmode::directSel) {
    const float s = e.sel[pix] / 255.0f;
    Q = Q * s + A * (1 - s);
  }
  return uint16_t(std::clamp(Q, 0.0f, 1.0f) * 65535 + 0.5f);
}

// The stroke buffer's write: skipped when faint, overwritten when opaque,
// else mixed, with the ceiling outside direct mode.
template <class K, _wmode kMode, bool kNoise, bool kClone>
void writeRow(const _dabstage& s, const _dabfrag* f, size_t n) {
  const _dabenv& e = s.env();
  const float skipAt = s.skipAt(), fullAt = s.fullAt();
  for (size_t i = 0; i < n; ++i) {
    const _dabfrag& g = f[i];
    const float op = g.op;
    if (op <= skipAt) continue;
    uint16_t* p = e.buf + g.pix * 4;
    const float C[3] = {clamp255(g.C[0]), clamp255(g.C[1]), clamp255(g.C[2])};
    const float tr = g.tr;
    if (op >= fullAt && tr > 0.999f) {
      overwriteOpaque<kMode>(e, p, C, g.a0, g.pix);
      continue;
    }
    float A = K::alpha(p[3]);
    bool rise = true;
    if (kMode == _wmode::normal && tr < K::kCeilingBelow) {
      if (A > tr) {
        rise = false;
      } else if (tr == 0) {
        continue;
      } else {
        A /= tr;
      }
    }
    float S = A + op - A * op;
    if (S == 0) continue;
    K::mix(p, C, op, A, S);
    if constexpr (kNoise) {
      const float u = float(double(xorshf96()) * 0x1p-63);
      if (A / 1.8f > u) S *= 0.99f;
    }
    if constexpr (kClone) S = std::min(S, g.ca);
    if constexpr (kMode == _wmode::normal) {
      if (rise) p[3] = K::strokeAlpha(A, S, g.M, tr);
    } else {
      p[3] = directAlpha<kMode>(e, op, g.a0, A, g.M, g.pix);
      keepTouched(p);
    }
  }
}

// The mask writer of a double brush: the stroke mask rises towards the
// opacity, held under the transparency; the stroke buffer is not touched.
template <class K, bool kClone>
void maskRow(const _dabstage& s, const _dabfrag* f, size_t n) {
  const _dabenv& e = s.env();
  for (size_t i = 0; i < n; ++i) {
    const _dabfrag& g = f[i];
    const float op = g.op;
    if (!K::kMaskTakesFaint && op <= 0.0001f) continue;
    const float m = e.mask[g.pix] / 65535.0f;
    float v = std::min(op + (1 - op) * m, e.tr);
    if constexpr (kClone) v = std::min(v, g.ca);
    e.mask[g.pix] = uint16_t(std::clamp(std::max(m, v), 0.0f, 1.0f) * 65535 + 0.5f);
  }
}

template <class K, _wmode kMode, bool kNoise>
_dabstage::_writer pickClone(bool clone) {
  if constexpr (K::kCloneCapsStroke)
    if (clone) return writeRow<K, kMode, kNoise, true>;
  return writeRow<K, kMode, kNoise, false>;
}

template <class K, _wmode kMode>
_dabstage::_writer pickNoise(bool noise, bool clone) {
  if constexpr (K::kNoise)
    if (noise) return pickClone<K, kMode, true>(clone);
  return pickClone<K, kMode, false>(clone);
}

template <class K>
_dabstage::_writer pickWriter(const _dabenv& e, bool noise) {
  if (e.maskWriter) {
    if constexpr (K::kCloneCapsMask)
      if (e.clone) return maskRow<K, true>;
    return maskRow<K, false>;
  }
  if (!e.direct) return pickNoise<K, _wmode::normal>(noise, e.clone);
  if (e.sel) return pickNoise<K, _wmode::directSel>(noise, e.clone);
  return pickNoise<K, _wmode::direct>(noise, e.clone);
}

// ---- The span path ----------------------------------------------------------------------


#if defined(CV_DAB_AVX2)
// Mixes the whole groups of eight of ops[0..n) into the pixels from p;
// returns how many pixels it wrote.
__attribute__((target("avx2")))
int mixEightRow(const _dabspan& k, const float* ops, int n, uint16_t* p) {
  const _mixeight m8(k);
  int i = 0;
  for (; i + 8 <= n; i += 8, p += 32) mixEight(m8, _mm256_loadu_ps(ops + i), p);
  return i;
}

#endif

bool cpuHasAvx2() {
#if defined(CV_DAB_AVX2)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool wideLanes = cpuHasAvx2();

}  // namespace

bool dabWideLanes() { return wideLanes; }
void setDabWideLanes(bool on) { wideLanes = on && cpuHasAvx2(); }

_dabspan::_dabspan(const float c[3], float ceiling) : tr(ceiling) {
  for (int i = 0; i < 3; ++i) {
    C257[i] = c[i] * 257;
    fast[i] = uint16_t(C257[i] + 0.5f);
  }
}

void _dabspan::run(const float* ops, int n, uint16_t* p) const {
  if (tr > 0.999f) {
    // Without a ceiling every case is one formula, written without
    // branches: cheaper than the branches it replaces.
    int i = 0;
#if defined(CV_DAB_AVX2)
    if (wideLanes) {
      i = mixEightRow(*this, ops, n, p);
      p += 4 * i;
    }
#endif
#if defined(__SSE2__)
    const _mixfour m4(*this);
    for (; i + 4 <= n; i += 4, p += 16) mixFour(m4, ops + i, p);
#endif
    for (; i < n; ++i, p += 4) {
      const float op = ops[i];
      const float A = p[3] * kUnit;
      const float S = A + op - A * op;
      const bool keep = op <= 0.0001f || S == 0;
      const bool full = op >= 0.999f;
      const float inv = 1 / (keep ? 1.0f : S);
      const float wNew = keep ? 0.0f : op * inv;
      for (int c = 0; c < 3; ++c) {
        const uint16_t mixed = mixChannel(p[c], C257[c], wNew);
        p[c] = keep ? p[c] : full ? fast[c] : mixed;
      }
      const uint16_t alpha = uint16_t(std::min(std::max(A, S), 1.0f) * 65535 + 0.5f);
      p[3] = keep ? p[3] : full ? uint16_t(65535) : alpha;
    }
    return;
  }
  for (int i = 0; i < n; ++i, p += 4) {
    const float op = ops[i];
    if (op <= 0.0001f) continue;
    float A = p[3] * kUnit;
    if (A == 0 && tr > 0) {
      // Over an empty pixel the mix is the dab colour itself.
      p[0] = fast[0], p[1] = fast[1], p[2] = fast[2];
      p[3] = uint16_t(std::min(std::min(op, 1.0f) * tr, 1.0f) * 65535 + 0.5f);
      continue;
    }
    // Paint already above the ceiling keeps its alpha.
    bool rise = true;
    if (A > tr) {
      rise = false;
    } else if (tr == 0) {
      continue;
    } else {
      A /= tr;
    }
    const float S = A + op - A * op;
    if (S == 0) continue;
    const float inv = 1 / S;
    const float wNew = op * inv;
    for (int c = 0; c < 3; ++c) p[c] = mixChannel(p[c], C257[c], wNew);
    if (!rise) continue;
    const float Anew = std::min(std::max(A, S), 1.0f);
    p[3] = uint16_t(std::min(Anew * tr, 1.0f) * 65535 + 0.5f);
  }
}

namespace {

// ---- The texture ----------------------------------------------------------------------

template <bool kMirror>
void texelsRow(const _dabenv& e, _dabfrag* f, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    _dabfrag& g = f[i];
    // Seamless points left of or above the canvas move onto the texture's
    // positive side; other points are never negative.
    const int x = g.x < 0 ? wrapInto(g.x, e.tw) : g.x;
    const int y = g.y < 0 ? wrapInto(g.y, e.th) : g.y;
    g.ti = texelIndex<kMirror>(e, x, y);
    g.tv = e.texGrey[g.ti] / 255.0f;
  }
}

// The texture's colour on the fragments' colour: kChannels 1 for the grey
// texture, 3 or 4 for a colour texture (4 with its alpha), in an RGB or a
// LAB document.
template <int kChannels, bool kLab>
void textureColourRow(const _dabenv& e, _dabfrag* f, size_t n) {
  const float k = e.texK;
  for (size_t i = 0; i < n; ++i) {
    _dabfrag& g = f[i];
    float* c = g.C;
    if constexpr (kChannels == 1) {
      const float tv = g.tv;
      if constexpr (!kLab) {
        for (int j = 0; j < 3; ++j) c[j] = c[j] * (1 - k) + tv * c[j] * k;
      } else {
        c[0] = c[0] * (1 - k) + tv * c[0] * k;
      }
    } else {
      const uint8_t* p = e.texColour + size_t(g.ti) * size_t(kChannels);
      float texel[3] = {float(p[0]), float(p[1]), float(p[2])};
      if constexpr (kChannels == 4) {
        const float ta = p[3] / 255.0f;
        g.ta = ta;
        for (int j = 0; j < 3; ++j) texel[j] = float(int(texel[j] * ta + c[j] * (1 - ta)));
      }
      if constexpr (!kLab) {
        for (int j = 0; j < 3; ++j) c[j] = c[j] * (1 - k) + c[j] * texel[j] / 255 * k;
      } else {
        c[0] = c[0] * (1 - k) + texel[0] / 255 * c[0] * k;
        c[1] = c[1] * (1 - k) + std::min(texel[1] * c[1] / 128, 255.0f) * k;
        const float v = (255 - texel[2]) * (255 - c[2]) / 128;
        const float s = v <= 255 ? 255 - v : 0;
        c[2] = c[2] * (1 - k) + k * s;
      }
    }
  }
}

template <int kChannels>
void textureColourRow(const _dabenv& e, _dabfrag* f, size_t n) {
  if (e.lab)
    textureColourRow<kChannels, true>(e, f, n);
  else
    textureColourRow<kChannels, false>(e, f, n);
}

}  // namespace

void textureRow(const _dabenv& e, _dabfrag* f, size_t n) {
  if (e.texMirror)
    texelsRow<true>(e, f, n);
  else
    texelsRow<false>(e, f, n);
  const bool colourTex = e.texColour != nullptr;
  const bool alphaTex = e.texCol && colourTex && e.texChannels == 4;
  if (e.texCol) {
    if (!colourTex)
      textureColourRow<1>(e, f, n);
    else if (alphaTex)
      textureColourRow<4>(e, f, n);
    else
      textureColourRow<3>(e, f, n);
  }
  const float k = e.texK;
  switch (e.texMode) {
    case 3:  // multiply
      if (e.texOp)
        for (size_t i = 0; i < n; ++i) f[i].op *= 1 - f[i].tv * k;
      if (e.texTr)
        for (size_t i = 0; i < n; ++i) f[i].tr *= 1 - f[i].tv * k;
      break;
    case 50:
      if (e.texOp)
        for (size_t i = 0; i < n; ++i) {
          const float op = f[i].op, tv = f[i].tv;
          f[i].op = std::max(0.0f, op * (1 - k) + (op - (1 - op) * tv) * k);
        }
      // With the opacity the texture has just given.
      if (e.texTr)
        for (size_t i = 0; i < n; ++i) {
          const float tr = f[i].tr;
          f[i].tr = std::max(0.0f, (tr - f[i].tv * (1 - f[i].op)) * k + (1 - k) * tr);
        }
      break;
    case 21:  // subtract
      if (e.texOp)
        for (size_t i = 0; i < n; ++i) f[i].op = std::max(0.0f, f[i].op - f[i].tv * k);
      if (e.texTr)
        for (size_t i = 0; i < n; ++i) f[i].tr = std::max(0.0f, f[i].tr - f[i].tv * k);
      break;
    default: break;
  }
  if (alphaTex)
    for (size_t i = 0; i < n; ++i) f[i].tr = (1 - k) * f[i].tr + f[i].ta * f[i].tr * k;
}

void applyTexture(const _dabenv& e, int tx, int ty, float c[3], float& op, float& tr) {
  _dabfrag f;
  f.x = tx, f.y = ty;
  f.op = op, f.tr = tr;
  f.C[0] = c[0], f.C[1] = c[1], f.C[2] = c[2];
  textureRow(e, &f, 1);
  op = f.op, tr = f.tr;
  c[0] = f.C[0], c[1] = f.C[1], c[2] = f.C[2];
}

namespace {
// The fragments of the row being built, kept between dabs so that a dab
// allocates nothing once rows of its width have been seen.
std::vector<_dabfrag>& rowStore() {
  thread_local std::vector<_dabfrag> row;
  return row;
}
}  // namespace

_dabstage::_dabstage(const _dabenv& e, _tipkind kind, bool gradient, bool noise, size_t maxRow)
    : e_(e), row_(rowStore()) {
  if (row_.size() < maxRow) row_.resize(maxRow);
  write_ = kind == _tipkind::round ? pickWriter<_roundrules>(e, noise) : pickWriter<_formrules>(e, noise);
  const float kFullAt = kind == _tipkind::round ? _roundrules::kFullAt : _formrules::kFullAt;
  // Never opaque without a mix: the gradient and a colour texture change the
  // colour, and the mask reader's weight limits the alpha.
  constexpr float kNever = std::numeric_limits<float>::infinity();
  fullAt_ = gradient || e.texCol || e.maskReader ? kNever : kFullAt;
  // The mask reader also mixes pixels it leaves without paint: their alpha
  // is held under the mask.
  skipAt_ = e.maskReader ? -kNever : 0.0001f;
}

void _dabstage::run() {
  _dabfrag* f = row_.data();
  const size_t n = n_;
  n_ = 0;
  if (n == 0) return;
  if (e_.maskReader)
    for (size_t i = 0; i < n; ++i) {
      f[i].M = doubleMaskWeight(e_, f[i].pix);
      f[i].op *= f[i].M;
    }
  if (e_.tex) textureRow(e_, f, n);
  if (e_.paper)
    for (size_t i = 0; i < n; ++i) e_.d->paperTexture.calculate(f[i].x, f[i].y, f[i].op);
  write_(*this, f, n);
}
