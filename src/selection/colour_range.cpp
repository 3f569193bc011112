// Colour range: tolerances, weights, the preview source and the selection.
#include "selection/colour_range.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/colours.h"
#include "foundation/lab_tables.h"
#include "selection/selection_ops.h"

using namespace tilegrid;

// Selects canvas pixels by how close their hue, saturation and brightness come to a set of sample
// colours. start fixes the colour mode and first sample, makeData shrinks or enlarges the source
// into a square preview, and calculate weighs that preview again after each slider or sample
// change. confirm does not use the preview: it weighs every canvas pixel afresh through the same
// sourceAt, hsbOf and weightOf. The tolerances must be current before weightOf is called, which is
// why calculate and confirm both begin with calculateMinsSpads.
_colorrange crange;

void _colorrange::calculateMinsSpads() {
  const _property* ranges[3] = {&hueRange, &satRange, &briRange};
  const float soft = 1 - softness.val;
  for (int c = 0; c < 3; ++c) {
    tolUp[c] = (ranges[c]->val - 0.5f) * 2;
    tolDown[c] = (0.5f - ranges[c]->min) * 2;
    fallUp[c] = (std::pow(tolUp[c], 0.3f) + 0.1f) * soft;
    fallDown[c] = (std::pow(tolDown[c], 0.3f) + 0.1f) * soft;
    // Tolerance and falloff together may not pass 1, the greatest distance a channel can have. A
    // tolerance of 0.9 therefore leaves a falloff of at most 0.1.
    if (tolUp[c] + fallUp[c] > 1) fallUp[c] = 1 - tolUp[c];
    if (tolDown[c] + fallDown[c] > 1) fallDown[c] = 1 - tolDown[c];
  }
}

namespace {

// Multiplies w by the falloff of distance d on one side; false when the
// colour lies beyond the falloff (weight 0).
inline bool falloff(float d, float tol, float fall, float& w) {
  if (d < tol) return true;
  const float past = d - tol;
  // The test on fall also guards the division below. With tolerance 0.2 and falloff 0.1, a
  // distance of 0.25 halves the weight.
  if (past > fall || fall <= 0) return false;
  w *= (fall - past) / fall;
  return true;
}

}  // namespace

// Within one sample the three channel factors multiply, and one channel out of reach drops that
// sample. The samples then add up, so a colour near two of them can reach full weight, capped at
// 1.
float _colorrange::weightOf(const _hsb& c) const {
  float sum = 0;
  for (const _hsb& s : samples) {
    float w = 1;
    float a = c.h, b = s.h;
    // Hue is a circle, so the smaller angle is raised by a full turn: 350 against a sample at 10
    // compares as 350 and 370, which is 20 degrees below the sample.
    if (std::fabs(a - b) > 180) (a < b ? a : b) += 360;
    const bool below0 = a < b;
    if (!falloff(std::fabs(a - b) / 180, below0 ? tolDown[0] : tolUp[0], below0 ? fallDown[0] : fallUp[0], w))
      continue;
    const bool below1 = s.s > c.s;
    if (!falloff(std::fabs(c.s - s.s), below1 ? tolDown[1] : tolUp[1], below1 ? fallDown[1] : fallUp[1], w))
      continue;
    const bool below2 = s.b > c.b;
    if (!falloff(std::fabs(c.b - s.b), below2 ? tolDown[2] : tolUp[2], below2 ? fallDown[2] : fallUp[2], w))
      continue;
    sum += w;
  }
  sum = std::min(1.0f, sum);
  return invertWeights ? 1 - sum : sum;
}

_hsb _colorrange::hsbOf(_rgba c) const {
  _hsb out;
  if (lab)
    _mlab::LAB255toHSBcoords(c.r, c.g, c.b, &out);
  else
    RGB2HSV(out, c);
  return out;
}

_rgba _colorrange::sourceAt(const _DOCUMENT& d, int x, int y) const {
  const size_t at = (size_t(y) * d.canvas.width + size_t(x)) * 4;
  if (!fromLayer) {
    if (!d.renderdata) return {0, 0, 0, 0};
    const uint8_t* p = d.renderdata + at;
    return {p[0], p[1], p[2], 255};
  }
  const _layer& l = d.layers[d.currentLayer];
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  const uint8_t* t = nullptr;
  // Positions off the tile grid and tiles without pixels both end as a null p, handled separately
  // for masks and ordinary layers.
  if (gx >= 0 && gy >= 0 && gx < gridPixels && gy < gridPixels)
    t = l.tiles[int(gx >> tileShift) + (int(gy >> tileShift) << gridShift)].pixels;
  const uint8_t* p = t ? t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4 : nullptr;
  if (l.isMask) {
    // An empty mask pixel still means a grey, so it is returned opaque and takes part in the
    // comparison.
    if (!p || p[3] == 0) {
      const uint8_t g = l.maskBlack ? 0 : 255;
      return {g, g, g, 255};
    }
    const uint8_t g = uint8_t(getGammacor(p));
    return {g, g, g, 255};
  }
  if (!p) return {0, 0, 0, 0};
  return {p[0], p[1], p[2], p[3]};
}

void _colorrange::start(_rgba mainColour) {
  if (!doc || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  if (d.quickMask.on) d.quickMask.Confirm(true);
  // Set before the first hsbOf call, which reads it to choose the conversion.
  lab = d.isColorModeLAB();
  samples.assign(1, hsbOf(mainColour));
  active = true;
  previewRGBA.assign(size_t(previewSize) * previewSize * 4, 0);
  makeData();
  calculate();
}

void _colorrange::setPolzunParam(float value, _property& p) {
  // The first value of a drag decides which handle moves, and the choice holds until endDrag.
  // Dragging the upper handle past the middle to 0.3 therefore stops it at 0.5 instead of moving
  // the lower one.
  if (newDrag) {
    newDrag = false;
    if (value < 0.5f) {
      dragUpper = false;
      return;
    }
    dragUpper = true;
  }
  if (dragUpper)
    p.val = std::max(0.5f, value);
  else
    p.min = std::min(0.5f, value);
  calculate();
}

void _colorrange::pickCvet(_rgba colour, bool add) {
  if (add || addSamples) {
    // With the list full, a further colour is ignored and the existing samples stay.
    if (int(samples.size()) >= kMaxSamples) return;
    samples.push_back(hsbOf(colour));
  } else {
    samples.assign(1, hsbOf(colour));
  }
  calculate();
}

void _colorrange::makeData() {
  if (!doc || !doc[cd].isOpen()) return;
  const _DOCUMENT& d = doc[cd];
  const int W = int(d.canvas.width), H = int(d.canvas.height), N = previewSize;
  sourceRGBA.assign(size_t(N) * N * 4, 0);
  sourceHSB.assign(size_t(N) * N, _hsb{});
  if (W <= 0 || H <= 0) return;
  const float f = float(N) / float(std::max(W, H));
  // Small canvases are enlarged by nearest pixel: a longer side of 256 gives f = 2, so preview
  // column 100 reads canvas column 50. Cells beyond the shorter side keep alpha 0.
  if (f >= 1) {
    const float g = 1 / f;
    for (int j = 0; j < N; ++j)
      for (int k = 0; k < N; ++k) {
        const int x = int(float(k) * g), y = int(float(j) * g);
        if (x >= W || y >= H) continue;
        const _rgba c = sourceAt(d, x, y);
        uint8_t* o = &sourceRGBA[(size_t(j) * N + k) * 4];
        o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
      }
  } else {
    // Every canvas pixel spread over four preview pixels by its bilinear
    // weights; colour only from pixels that have alpha.
    std::vector<float> acc(size_t(N) * N * 4, 0), wsum(size_t(N) * N * 2, 0);
    for (int y = 0; y < H - 1; ++y) {
      const float fy = float(y) * f;
      const int py = int(fy);
      if (py >= N - 1) continue;
      const float ty = fy - float(py);
      for (int x = 0; x < W - 1; ++x) {
        const float fx = float(x) * f;
        const int px = int(fx);
        // The spread also writes to column px + 1, so px must stay below the last column; rows
        // follow the same rule.
        if (px >= N - 1) continue;
        const float tx = fx - float(px);
        const _rgba c = sourceAt(d, x, y);
        const float wts[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
        const size_t at[4] = {size_t(py) * N + px, size_t(py) * N + px + 1, size_t(py + 1) * N + px,
                              size_t(py + 1) * N + px + 1};
        for (int q = 0; q < 4; ++q) {
          float* a = &acc[at[q] * 4];
          a[3] += float(c.a) * wts[q];
          wsum[at[q] * 2 + 1] += wts[q];
          if (c.a == 0) continue;
          a[0] += float(c.r) * wts[q], a[1] += float(c.g) * wts[q], a[2] += float(c.b) * wts[q];
          wsum[at[q] * 2] += wts[q];
        }
      }
    }
    for (size_t i = 0; i < size_t(N) * N; ++i) {
      for (int c = 0; c < 3; ++c)
        sourceRGBA[i * 4 + c] = wsum[i * 2] > 0 ? uint8_t(std::min(255.0f, acc[i * 4 + c] / wsum[i * 2])) : 0;
      sourceRGBA[i * 4 + 3] = wsum[i * 2 + 1] > 0 ? uint8_t(std::min(255.0f, acc[i * 4 + 3] / wsum[i * 2 + 1])) : 0;
    }
  }
  for (size_t i = 0; i < sourceHSB.size(); ++i) {
    const uint8_t* p = &sourceRGBA[i * 4];
    sourceHSB[i] = hsbOf({p[0], p[1], p[2], 255});
  }
}

void _colorrange::calculate() {
  calculateMinsSpads();
  const size_t n = sourceHSB.size();
  previewRGBA.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &sourceRGBA[i * 4];
    uint8_t* o = &previewRGBA[i * 4];
    o[0] = s[0], o[1] = s[1], o[2] = s[2];
    // Weight becomes preview alpha, scaled by the source's own. The Lab conversion comes after and
    // affects only what is shown, since the weights use sourceHSB.
    o[3] = uint8_t(int(weightOf(sourceHSB[i]) * float(s[3])));
    if (lab) _mlab::LAB2RGB_table(o);
  }
}

void _colorrange::confirm() {
  if (!active || !doc || !doc[cd].isOpen()) return cancel();
  _DOCUMENT& d = doc[cd];
  recordSelectStep(11);
  d.cut.outlineHidden = 0;
  calculateMinsSpads();
  const int W = int(d.canvas.width), H = int(d.canvas.height);
  const size_t n = size_t(W) * size_t(H);
  uint8_t* fresh = new (std::nothrow) uint8_t[std::max<size_t>(n, 1)];
  if (!fresh) return cancel();
  const uint8_t* old = d.selection && d.selectionActive ? d.selection : nullptr;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = size_t(y) * W + x;
      const _rgba c = sourceAt(d, x, y);
      // Transparent pixels have no meaningful colour, so they skip the comparison and count as no
      // match.
      const float w = c.a == 0 ? (invertWeights ? 1.0f : 0.0f) : weightOf(hsbOf(c));
      const float v = w * 255;
      uint8_t out = uint8_t(int(v));
      // With an old value of 200 and a new one of 100, adding gives 255 and subtracting gives 100.
      // Without an old selection, adding acts as replacing and subtracting selects nothing.
      if (combineMode == 1)
        out = old ? uint8_t(std::min(255, int(v + float(old[i])))) : out;
      else if (combineMode == 2)
        out = old ? uint8_t(std::max(0, int(float(old[i]) - v))) : 0;
      fresh[i] = out;
    }
  // Clears the samples, so it may only run once all weights are computed. The finished mask is
  // then handed to installSelection and not freed here.
  cancel();
  d.installSelection(fresh, {0, 0, W, H}, 0, int64_t(n));
}

void _colorrange::cancel() {
  // Swapping with an empty vector gives the memory back, which clear alone would not do.
  std::vector<uint8_t>().swap(sourceRGBA);
  std::vector<_hsb>().swap(sourceHSB);
  std::vector<uint8_t>().swap(previewRGBA);
  active = false;
  samples.clear();
}
