// What the CPU dabs share among themselves: the per-dab snapshot of the
// document buffers and brush switches, the texture lookup and the layer
// pixel read. Internal to the dab files of the stroke engine.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "document/document.h"

class _DOCUMENT;
class _layer;

// Marsaglia's 96-bit xorshift, seeded once for the whole run and never
// reseeded: the hardness noise pattern depends on everything painted before.
uint64_t xorshf96();

// Everything a dab reads that stays fixed for the whole dab, taken once.
struct _dabenv {
  _DOCUMENT* d = nullptr;
  int W = 0, H = 0;
  uint16_t* buf = nullptr;         // stroke buffer, 4 channels
  uint16_t* mask = nullptr;        // stroke mask
  const uint8_t* sel = nullptr;    // selection bytes, null without a selection
  bool direct = false, seamless = false, aa = true, lab = false;
  bool maskMode = false, maskWriter = false, maskReader = false;
  bool clone = false, paper = false, invertMask = false;
  float opacity = 0;               // current opacity, 0..255
  float tr = 1;                    // current transparency
  float dblEffect = 1;
  // Brush texture; `tex` is off when its prepared buffer is missing.
  bool tex = false, texOp = false, texTr = false, texCol = false, texMirror = false;
  const uint8_t* texGrey = nullptr;
  const uint8_t* texColour = nullptr;  // null for grey textures
  int texChannels = 1;
  int tw = 1, th = 1;
  int texMode = 3;
  float texK = 0;
  int texOffX = 0, texOffY = 0;

  _dabenv() = default;
  // Takes the snapshot of doc[cd] and `brush` for the drawing brush `cm`,
  // each field written once: the dab paths take one per dab.
  struct _now {};
  explicit _dabenv(_now);
  // The same snapshot into an existing environment.
  void init() { *this = _dabenv(_now{}); }
  size_t pixels() const { return size_t(W) * size_t(H); }
};

// Wraps v into 0..n - 1 (n > 0), for any v.
inline int wrapInto(int v, int n) {
  v %= n;
  return v < 0 ? v + n : v;
}

// The texel of canvas point (tx, ty) (unwrapped, may be negative): offsets,
// repetition and, with kMirror, mirrored repeats applied. Returns its index.
template <bool kMirror>
inline int texelIndex(const _dabenv& e, int tx, int ty) {
  tx += e.texOffX;
  ty += e.texOffY;
  // Floor division keeps points left of or above the origin on the texture.
  int qx = tx / e.tw, qy = ty / e.th;
  tx -= qx * e.tw;
  ty -= qy * e.th;
  if (tx < 0) tx += e.tw, --qx;
  if (ty < 0) ty += e.th, --qy;
  if constexpr (kMirror) {
    if (qx & 1) tx = e.tw - tx - 1;
    if (qy & 1) ty = e.th - ty - 1;
  }
  return tx + e.tw * ty;
}

inline int texelIndex(const _dabenv& e, int tx, int ty) {
  return e.texMirror ? texelIndex<true>(e, tx, ty) : texelIndex<false>(e, tx, ty);
}

// The weight the double brush's mask leaves a pixel of the second brush.
// Only with e.maskReader on.
inline float doubleMaskWeight(const _dabenv& e, int64_t pix) {
  float L = e.mask[pix] / 65535.0f;
  if (!e.invertMask) L = 1 - L;
  return 1 - L * e.dblEffect;
}

// The canvas point the texture is read at: (x, y), or, with seamless wrapping
// on, the dab's unwrapped point (sx, sy) moved onto the texture's positive side.
inline void texturePoint(const _dabenv& e, int& x, int& y, int sx, int sy) {
  if (!e.seamless) return;
  x = sx, y = sy;
  while (x < 0) x += e.tw;
  while (y < 0) y += e.th;
}

inline float clamp255(float v) { return std::min(std::max(v, 0.0f), 255.0f); }

// One step of the stroke buffer's alpha. The round dab reads the alpha as
// a product, not a quotient, in every mix, so its plain and general loops
// read the same alpha.
constexpr float kUnit = 1 / 65535.0f;

// One colour channel of the round dab's mix: the old value moved towards the
// dab colour c257 (0..65535) by the new paint's weight w. The old paint's
// weight is 1 - w, so one product does the work of two.
inline uint16_t mixChannel(uint16_t old, float c257, float w) {
  const float o = old;
  return uint16_t(std::min(o + (c257 - o) * w + 0.5f, 65535.0f));
}

// The brush texture at canvas point (tx, ty) acting on the colour c, the
// opacity op and the transparency tr, by the texture mode and what the
// texture affects. Only with e.tex on.
void applyTexture(const _dabenv& e, int tx, int ty, float c[3], float& op, float& tr);

// The layer's pixel at canvas (x, y) inside the canvas. False when the layer
// has no tile there; out then holds what the tile would read as (transparent
// black, or the background of a mask).
bool layerPixel(const _layer& l, int x, int y, uint8_t out[4]);
