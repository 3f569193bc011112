// The tip form resized to the dab, turned to its angle, squeezed and
// flipped (formBuf), and shifted by the dab's sub-pixel position (formBufAa).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "aids/mirror.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "foundation/foundation_globals.h"
#include "stroke/mazok.h"

namespace {

// Builds the tip bitmap the dab code reads. scalebrForm2() makes formBuf for a dab, with angle,
// squeeze, flips and mirroring, while scalebrForm() makes a plainer build in the same buffer; each
// marks the other's cache record as stale. Antialiasing() comes after a build and spreads formBuf
// into formBufAa by the fraction of the dab's position. Shrinking pushes source pixels into the
// target and enlarging pulls target pixels from the source, so neither leaves holes. With symmetry
// on, finished builds are also stored and copied back when the same settings return.
struct _formsrc {
  const uint8_t* pixels = nullptr;
  int side = 0;
  int channels = 1;
};

// Forward splat of every source pixel inside the form's circle into an
// n x n target, for shrinking.
void shrinkInto(const _formsrc& src, int n, float k, float centre, float phi, float xs, float ys,
                uint8_t* dst) {
  // Several source pixels land on one target cell, so values and weights are gathered apart and
  // divided at the end. A cell nothing reached has weight 0 and becomes 0.
  const int S = src.side, c = src.channels;
  std::vector<float> value(size_t(n) * n * c, 0.f), weight(size_t(n) * n * c, 0.f);
  const float half = S / 2.f, cs = std::cos(phi), sn = std::sin(phi);
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      if ((x - half) * (x - half) + (y - half) * (y - half) >= half * half) continue;
      // The offset runs from the pixel to the centre, a half turn from the usual sense; the 180
      // degrees in the callers' angles cancels it.
      const float dx = (half - x) * xs, dy = (half - y) * ys;
      const float tx = cs * k * dx - sn * k * dy + centre;
      const float ty = sn * k * dx + cs * k * dy + centre;
      // Floor rather than a cast, because points left of or above the target are negative and a
      // cast would round them towards 0.
      const int ix = int(std::floor(tx)), iy = int(std::floor(ty));
      const float fx = tx - ix, fy = ty - iy;
      const float w4[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
      const uint8_t* p = src.pixels + (size_t(y) * S + x) * c;
      const bool clear = c == 4 && p[3] == 0;
      for (int q = 0; q < 4; ++q) {
        const int px = ix + ox[q], py = iy + oy[q];
        if (px < 0 || py < 0 || px >= n || py >= n) continue;
        const size_t at = (size_t(py) * n + px) * c;
        // Alpha is handled first, so that the break skips just the colours. A clear pixel then
        // lowers the alpha of its cell but does not darken it: red 200 beside a clear pixel stays
        // 200.
        for (int ch = c - 1; ch >= 0; --ch) {
          if (clear && ch < 3) break;  // a transparent pixel adds no colour
          value[at + ch] += p[ch] * w4[q];
          weight[at + ch] += w4[q];
        }
      }
    }
  }
  for (size_t i = 0; i < value.size(); ++i)
    dst[i] = weight[i] != 0 ? uint8_t(std::fmin(255.f, value[i] / weight[i])) : 0;
}

// Inverse bilinear sampling of every target pixel inside the circle of
// radius r, for enlarging.
void enlargeInto(const _formsrc& src, int n, float k, float r, float theta, float xs, float ys,
                 uint8_t* dst) {
  const int S = src.side, c = src.channels;
  // theta is the reverse of the phi given to shrinkInto(), since this maps target to source.
  // Change the two angles together, or the form will jump as its size passes that of the source.
  const float cs = std::cos(theta), sn = std::sin(theta);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      uint8_t* out = dst + (size_t(y) * n + x) * c;
      if ((x - r) * (x - r) + (y - r) * (y - r) > r * r + 1) {
        std::memset(out, 0, size_t(c));
        continue;
      }
      const float dx = r - x, dy = r - y;
      // The rotation is undone first and the squeeze second, as shrinkInto() squeezes before it
      // turns. r / k is the centre of the source.
      float sx = (dx * cs - dy * sn) / (k * xs) + r / k;
      float sy = (dx * sn + dy * cs) / (k * ys) + r / k;
      // Points beyond the source take its edge pixels, and the second sample falls back on the
      // first at the last row or column, so no read leaves the bitmap.
      sx = sx < 0 ? 0 : (sx > S - 1 ? S - 1 : sx);
      sy = sy < 0 ? 0 : (sy > S - 1 ? S - 1 : sy);
      const int x0 = int(sx), y0 = int(sy);
      const int x1 = x0 + 1 < S ? x0 + 1 : x0, y1 = y0 + 1 < S ? y0 + 1 : y0;
      const float fx = sx - x0, fy = sy - y0;
      const uint8_t* p00 = src.pixels + (size_t(y0) * S + x0) * c;
      const uint8_t* p10 = src.pixels + (size_t(y0) * S + x1) * c;
      const uint8_t* p01 = src.pixels + (size_t(y1) * S + x0) * c;
      const uint8_t* p11 = src.pixels + (size_t(y1) * S + x1) * c;
      for (int ch = 0; ch < c; ++ch)
        out[ch] = uint8_t((p00[ch] * (1 - fx) + p10[ch] * fx) * (1 - fy) +
                          (p01[ch] * (1 - fx) + p11[ch] * fx) * fy);
    }
  }
}

// A squeeze of 0 would divide by zero in the inverse mapping: it stays a
// hair from zero with its sign.
float safeScale(float v) {
  if (std::fabs(v) >= 0.001f) return v;
  return v < 0 ? -0.001f : 0.001f;
}

// The copies' form builds kept: two for each position of the symmetry, in
// at most this many bytes.
constexpr size_t kSymmetryFormBytes = size_t(128) << 20;

// At least 1, even with no mirror or nothing placed, so the limit on stored builds never drops to
// 0.
size_t symmetryPositions() {
  const _mirror* m = doc && cd >= 0 && cd < kDocumentCount ? doc[cd].mirror : nullptr;
  return m ? size_t(std::max(m->placedCount(), 1)) : 1;
}

bool mirrorOn() {
  return doc && cd >= 0 && doc[cd].isOpen() && doc[cd].mirror && doc[cd].mirror->on;
}
bool mirrorReflect() { return mirrorOn() && doc[cd].mirror->flipCurrent; }
bool viewMirrored() { return doc && cd >= 0 && doc[cd].isOpen() && doc[cd].mirrorView; }

void ensureLoaded() {
  // Loading may leave no bitmap, so the callers test square and side after this call.
  if (brform && !brform->loaded) brform->loadData(brform->fullPath);
}

}  // namespace

void _mazok::scalebrForm2(float, float) {
  if (!brush || !brform) return;
  ensureLoaded();
  if (!brform->square || brform->side < 1) return;
  _trail trail("scalebrForm2");
  _brush& b = *brush;
  const float s = b.size.val2 > 0.5f ? b.size.val2 : 0.5f;
  const int N = brform->side;
  _formsrc src{brform->square, N, brform->channels};
  // A smaller copy that still exceeds the dab saves work: at size 20 the splat walks 32 x 32
  // pixels instead of, say, 256 x 256. If a copy is absent the next larger one is tried, and the
  // full form is the last resort.
  if (s < 32 && N > 32 && brform->copy32) src = {brform->copy32, 32, brform->channels};
  else if (s < 64 && N > 64 && brform->copy64) src = {brform->copy64, 64, brform->channels};
  else if (s < 128 && N > 128 && brform->copy128) src = {brform->copy128, 128, brform->channels};

  const float squeezeSum = b.squeeze.val2 + b.squeeze2.val2;
  const uint8_t mirror = mirrorReflect() ? 1 : 0;
  const bool symmetry = mirrorOn();
  // Both the engine's and the brush's record of the size must agree, because scalebrForm() spoils
  // the brush's one when it reuses formBuf. Symmetry skips this test, as its copies take turns in
  // the one buffer.
  if (formBuf && s == formCacheSize && s == b.formCacheSize && b.angle.val2 == formCacheAngle &&
      b.formIndex == b.formCacheId && squeezeSum == formCacheSqueeze && !symmetry &&
      mirror == formCacheMirror && b.formsdvig.flipX == formCacheFlipX &&
      b.formsdvig.flipY == formCacheFlipY)
    return;
  // What the build in formBuf was made for.
  auto keepCacheKey = [&] {
    formCacheSize = b.formCacheSize = s;
    formCacheAngle = b.angle.val2;
    formCacheSqueeze = squeezeSum;
    b.formCacheId = b.formIndex;
    formCacheMirror = mirror;
    formCacheFlipX = b.formsdvig.flipX;
    formCacheFlipY = b.formsdvig.flipY;
    // Makes scalebrForm() rebuild next time, since formBuf now holds a dab build.
    previewFormId = -1;
  };
  // With symmetry on, a copy's earlier build of this stroke, if it has one.
  _formbuild wanted;
  if (symmetry) {
    // Builds match on the source pointer, the flag bits and the bytes of the seven floats. A
    // reflected copy with flipY set has flags 1 + 4 = 5, or 13 in a mirrored view.
    wanted.source = src.pixels;
    const float key[7] = {s, b.angle.val2, float(b.formIndex), b.squeeze.val2, b.squeeze2.val2,
                          b.formsdvig.offsetAngle, float(src.side)};
    std::memcpy(wanted.key, key, sizeof key);
    wanted.flags = uint8_t(mirror | b.formsdvig.flipX << 1 | b.formsdvig.flipY << 2 |
                           (viewMirrored() ? 8 : 0));
    // The copies come in the same order every dab: the search starts after
    // the last build found.
    const size_t count = symmetryForms.size();
    // The start may equal count, and the remainder brings it back: after a find at 3 of 4 builds
    // the search begins at 0. An empty store never enters the loop, so there is no division by
    // zero.
    for (size_t i = 0; i < count; ++i) {
      const size_t at = (symmetryFormNext + i) % count;
      const _formbuild& f = symmetryForms[at];
      if (f.source != wanted.source || f.flags != wanted.flags ||
          std::memcmp(f.key, wanted.key, sizeof wanted.key) != 0)
        continue;
      symmetryFormNext = at + 1;
      // Every build takes (side + 30) squared times channels bytes, so an equal side and channel
      // count mean the old buffer fits.
      if (!formBuf || brformSide != f.side || formCacheChannels != f.channels) {
        delete[] formBuf;
        formBuf = new uint8_t[f.pixels.size()];
      }
      std::memcpy(formBuf, f.pixels.data(), f.pixels.size());
      brformSide = f.side;
      formCacheChannels = f.channels;
      keepCacheKey();
      return;
    }
  }
  keepCacheKey();

  // Dabs under 10 pixels are drawn small inside a 10-pixel square: at size 4, A is 10 and q is
  // 0.4, so the form fills 4 of the 10 pixels.
  const float A = s > 10 ? s : 10;
  const float k = A / float(src.side);
  const float r = s < 10 ? 5 : s / 2;
  const float q = s < 10 ? s / 10 : 1;
  // offsetAngle is in radians and is added as it is, while the brush angle is in degrees and is
  // converted.
  float D = b.formsdvig.offsetAngle;
  if (viewMirrored()) D = -D;
  const float base = (b.angle.val2 + 180) * pi / 180;
  float xs = b.squeeze.val2 * q;
  if (viewMirrored()) xs = -xs;
  float ys = b.squeeze2.val2 * q;
  float theta;
  // A reflection reverses the sense of rotation, so the extra angle changes sign along with the
  // vertical scale.
  if (mirror) {
    theta = base + D;
    ys = -ys;
  } else {
    theta = base - D;
  }
  if (b.formsdvig.flipX) xs = -xs;
  if (b.formsdvig.flipY) ys = -ys;
  xs = safeScale(xs);
  ys = safeScale(ys);

  const int n = int(std::floor(A));
  const int c = src.channels;
  delete[] formBuf;
  // Rows lie n cells apart at the front of the buffer; the 30 extra per side is spare room behind
  // them, zeroed.
  formBuf = new uint8_t[size_t(n + 30) * size_t(n + 30) * size_t(c)]();
  brformSide = n;
  formCacheChannels = c;
  if (src.side > A) {
    const float phi = (180 - b.angle.val2) * pi / 180 + (mirror ? -D : D);
    shrinkInto(src, n, k, A / 2, phi, xs, ys, formBuf);
  } else {
    enlargeInto(src, n, k, r, theta, xs, ys, formBuf);
  }
  // A stroke with pressure-driven sizes or angles makes new builds all the
  // time: the store stays as large as a few dabs' copies need.
  if (symmetry) {
    const size_t bytes = size_t(n + 30) * size_t(n + 30) * size_t(c);
    // The store is emptied whole at two builds per position, or when the builds, counted at the
    // new one's size, would pass the byte limit. At 1000 pixels and 4 channels a build takes
    // 4,243,600 bytes, so 31 fit.
    if (symmetryForms.size() >= 2 * symmetryPositions() ||
        (symmetryForms.size() + 1) * bytes > kSymmetryFormBytes) {
      symmetryForms.clear();
      symmetryFormNext = 0;
    }
    // A build larger than the whole limit is used for this dab but not stored.
    if (bytes <= kSymmetryFormBytes) {
      wanted.side = n;
      wanted.channels = c;
      wanted.pixels.assign(formBuf, formBuf + bytes);
      symmetryForms.push_back(std::move(wanted));
    }
  }
}

void _mazok::Antialiasing(float x, float y) {
  if (!brush || !formBuf) return;
  _trail trail("Antialiasing");
  // putbrForm() makes the same call before it takes the whole-pixel position, and the fraction
  // used here has to belong to that position.
  brush->formsdvig.calculate(x, y);
  const float s = brush->size.val2;
  const bool small = s < 10;
  const float r = small ? 5 : s / 2;
  // Makes up for putbrForm() subtracting a whole half-size. At size 25 and x = 100.2 the true left
  // edge is 87.7, but the dab starts at 88; here h0 is 0.5, so fx is 0.7 and cx is 0, which puts
  // the form at 88 - 1 + 0.7 = 87.7.
  const float h0 = small ? 1 : 1 - (s / 2 - std::floor(s / 2));
  int w = small ? 10 : int(std::floor(s));
  // Keeps the loops inside formBuf if it was built for a smaller size.
  if (w > brformSide) w = brformSide;
  const int c = formCacheChannels;
  // A cell can move by one whole pixel and spill into the next, so columns reach w + 1.
  // putbrForm() works out the same stride for itself.
  const int stride = w + 2;
  delete[] formBufAa;
  formBufAa = new uint8_t[size_t(w + 12) * size_t(w + 12) * size_t(c)]();
  formAaStride = stride;

  auto shift = [h0](float v) {
    const float a = std::fabs(v);
    const float fr = a - std::floor(a);
    return (v < 0 ? 1 - fr : fr) + h0;
  };
  float fx = shift(x), fy = shift(y);
  int cx = 0, cy = 0;
  while (fx >= 1) {
    fx -= 1;
    ++cx;
  }
  while (fy >= 1) {
    fy -= 1;
    ++cy;
  }
  // The sum reaches 2 for a negative whole coordinate with h0 = 1; a second step would go past the
  // border column.
  if (cx > 1) cx = 1;
  if (cy > 1) cy = 1;
  const float w4[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
  const int src = brformSide;
  if (c == 1) {
    for (int j = 0; j < w; ++j)
      for (int i = 0; i < w; ++i) {
        if ((i - r) * (i - r) + (j - r) * (j - r) > r * r - 1) continue;
        const uint8_t v = formBuf[size_t(j) * src + i];
        if (!v) continue;
        for (int q = 0; q < 4; ++q) {
          uint8_t& t = formBufAa[size_t(j + cy + oy[q]) * stride + size_t(i + cx + ox[q])];
          // Each share is cut to a whole number, so a flat area loses a little: 255 split 0.7 to
          // 0.3 gives 178 + 76 = 254.
          const int sum = t + int(w4[q] * v);
          t = uint8_t(sum > 255 ? 255 : sum);
        }
      }
    return;
  }
  const size_t cells = size_t(w + 12) * size_t(w + 12) * size_t(c);
  std::vector<float> value(cells, 0.f), weight(cells, 0.f);
  for (int j = 0; j < w; ++j)
    for (int i = 0; i < w; ++i) {
      if ((i - r) * (i - r) + (j - r) * (j - r) > r * r - 1) continue;
      const uint8_t* p = formBuf + (size_t(j) * src + i) * c;
      for (int q = 0; q < 4; ++q) {
        const size_t at = (size_t(j + cy + oy[q]) * stride + size_t(i + cx + ox[q])) * c;
        for (int ch = c - 1; ch >= 0; --ch) {
          // Colours hidden under zero alpha must not tint their neighbours.
          if (ch < 3 && p[3] == 0) break;
          value[at + ch] += p[ch] * w4[q];
          weight[at + ch] += ch == 3 ? 1.f : w4[q];
        }
      }
    }
  // Alpha is the weighted sum (coverage); colours are the weighted mean.
  for (size_t i = 0; i < cells; i += size_t(c)) {
    // An opaque pixel of colour 200 that covers 0.3 of a cell gives alpha 76 and still colour 200.
    for (int ch = 0; ch < c; ++ch) {
      if (ch == 3)
        formBufAa[i + 3] = uint8_t(std::fmin(255.f, value[i + 3]));
      else
        formBufAa[i + ch] = weight[i + ch] != 0 ? uint8_t(value[i + ch] / weight[i + ch]) : 0;
    }
  }
}

void _mazok::scalebrForm(float mode, float) {
  if (!brush) return;
  if (!brform || !brform->loaded) {
    // An index outside the list leaves brform as it was, and the test below ends the call if that
    // is no usable form.
    if (brush->formIndex >= 0 && brush->formIndex < int(brformf.size()))
      brform = &brformf[size_t(brush->formIndex)];
    ensureLoaded();
  }
  if (!brform || !brform->square || brform->side < 1) return;
  _brush& b = *brush;
  const float s = b.size.val2 >= 1 ? b.size.val2 : 1;
  if (formBuf && b.angle.val2 == b.lastAngle && s == formCacheSize && b.formIndex == previewFormId &&
      formCacheChannels == brform->channels)
    return;
  previewFormId = b.formIndex;
  formCacheSize = s;
  b.formCacheSize = -1;  // formBuf no longer holds the dab build
  const int N = brform->side, c = brform->channels;
  const _formsrc src{brform->square, N, c};
  const float k = s / float(N);
  float offset = 0;
  // Each flip turns the offset angle round, so two flips cancel. The bitmap itself is not flipped
  // or squeezed here, and mode 33 leaves the offset out.
  if (mode != 33) {
    offset = b.formsdvig.offsetAngle;
    if (b.formsdvig.flipX) offset = -offset;
    if (b.formsdvig.flipY) offset = -offset;
  }
  const int n = s < N ? myround(s) : int(std::floor(s));
  delete[] formBuf;
  formBuf = new uint8_t[size_t(n + 30) * size_t(n + 30) * size_t(c)]();
  brformSide = n;
  formCacheChannels = c;
  if (s < N)
    shrinkInto(src, n, k, s / 2, (180 - b.angle.val2) * pi / 180 - offset, 1, 1, formBuf);
  else
    enlargeInto(src, n, k, s / 2, (b.angle.val2 + 180) * pi / 180 - offset, 1, 1, formBuf);
}
