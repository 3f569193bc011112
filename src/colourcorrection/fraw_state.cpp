/*
 * Sets up the neutral state of colour correction and takes in two kinds of later change. The
 * constructor centres the sliders, fills the gradient and resets the curves; setPolzunParam then
 * routes a slider id to a global slider or to the current mask and raises recalc. calcMidLum
 * measures the mean brightness of the pixels it is given and keeps it in midLum.
 */
#include <atomic>
#include <cmath>

#include "colourcorrection/fraw.h"

_fraw* fraw = nullptr;

namespace {

void setStop(_gradstop& s, uint8_t r, uint8_t g, uint8_t b, float pos) {
  s.kind = 0;
  s.r = r / 255.0f;
  s.g = g / 255.0f;
  s.b = b / 255.0f;
  s.a = 1;
  s.pos = pos;
}

void raise(int32_t& flag) {
  flag = 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace

_fraw::_fraw() {
  for (_property& p : sliders) p = _property{0.5f, 0.5f, 0, 1};
  // Cold blue through white to red; stops 0 and 1 are the ends.
  tempGradient.count = 6;
  setStop(tempGradient.stops[0], 19, 62, 255, 0);
  setStop(tempGradient.stops[1], 240, 0, 0, 1);
  setStop(tempGradient.stops[2], 49, 150, 254, 0.25f);
  setStop(tempGradient.stops[3], 255, 255, 255, 0.5f);
  setStop(tempGradient.stops[4], 255, 254, 45, 0.65f);
  setStop(tempGradient.stops[5], 255, 138, 0, 0.85f);
  setDefaultGraphs();
}

_fraw::~_fraw() { releaseTables(); }

void _fraw::setPolzunParam(int id, float value) {
  // Snaps to the middle: 0.495 becomes exactly 0.5, which the exact tests in isSectionChanged
  // need.
  if (std::fabs(value - 0.5f) < 0.01f) value = 0.5f;
  _property* p = nullptr;
  if (id >= kSliderIdFirst && id <= kSliderIdLastSlot) {
    p = &sliders[id - kSliderIdFirst];
  } else if (id == kSliderIdFinalChroma) {
    p = &sliders[kSlotFinalChroma];
  } else if (id == kSliderIdFinalSaturation) {
    p = &sliders[kSlotFinalSaturation];
  } else if (id >= kSliderIdHueOffset && id <= kSliderIdMaskShift3) {
    // Without a current mask the move is dropped, and recalc is not raised.
    if (curMask < 0 || curMask >= cnum()) return;
    _colormaskrec& m = masks[size_t(curMask)];
    // The order must follow the slider ids, since the id's offset is the index.
    _property* const byId[4] = {&m.hueOffset, &m.maskShift1, &m.maskShift2, &m.maskShift3};
    p = byId[id - kSliderIdHueOffset];
  } else {
    return;
  }
  p->val = value;
  if (id == kSliderIdFirst) {
    const _rgbaf c = tempGradient.getRgbaf(value);
    tempColor = _rgbaf{c.r * 255, c.g * 255, c.b * 255, 1};
  }
  raise(recalc);
}

void _fraw::calcMidLum(const uint8_t* pixels, int width, int height) {
  double sum = 0, weight = 0;
  if (height > 0 && width > 0) {
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = pixels + i * 4;
      // Weighted by alpha, so transparent pixels do not count.
      const double w = p[3] * 0.0039215686;
      sum += ((0.3 * p[0] + 0.59 * p[1]) + 0.11 * p[2]) * w;
      weight += w;
    }
  }
  // The added 1 avoids dividing by zero when nothing is visible. It also lowers tiny images: one
  // opaque white pixel gives 255 / 2 = 127.5, so midLum is 0.5.
  double m = height > 0 ? sum / (1 + weight) : 0;
  // Keeps midLum between 1/255 and 254/255, never 0 or 1.
  if (m < 1) m = 1;
  if (m > 254) m = 254;
  midLum = float(m / 255);
}
