// Framing the area to liquify: its start, the panel's presets, the memory
// estimate and the drag steps of the frame.
#include <algorithm>
#include <cmath>

#include "deform/liquify.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"

using namespace tilegrid;

namespace {

// The frame never leaves the layer grid.
float gridClamp(float v) {
  // The grid begins gridMargin pixels left of and above the canvas origin, hence the shifted
  // limits.
  return std::clamp(v, float(-gridMargin), float(gridPixels - gridMargin));
}

}  // namespace

void _liquify::initArect(const _rectd& b, int W, int H) {
  framing = true;
  // The frame starts as the union of canvas and content. A canvas of 800 by 600 with content from
  // (-50, 20) to (700, 650) gives (-50, 0) to (800, 650), if the grid allows it.
  arect[0] = gridClamp(float(std::min(b.x1, 0)));
  arect[1] = gridClamp(float(std::min(b.y1, 0)));
  arect[2] = gridClamp(float(std::max(b.x2, W)));
  arect[3] = gridClamp(float(std::max(b.y2, H)));
}

void _liquify::fitTo(int which) {
  if (!doc || cd < 0 || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  if (which == 0) {
    arect[0] = arect[1] = 0;
    arect[2] = float(d.canvas.width);
    arect[3] = float(d.canvas.height);
    return;
  }
  const _rectd b = d.getLbundleRect();
  // Empty content leaves the frame as it was.
  if (b.x1 >= b.x2 || b.y1 >= b.y2) return;
  arect[0] = gridClamp(float(b.x1));
  arect[1] = gridClamp(float(b.y1));
  arect[2] = gridClamp(float(b.x2));
  arect[3] = gridClamp(float(b.y2));
}

float _liquify::memoryEstimate(const float r[4]) {
  // Width times height times 40, over 1024 twice: a frame of 1024 by 1024 gives 40. The absolute
  // values make the order of the corners irrelevant.
  return std::fabs(r[2] - r[0]) * 40 * (1.f / 1024) * (std::fabs(r[3] - r[1]) * (1.f / 1024));
}

float _liquify::draftEstimate(int W, int H, _rectd bundle) {
  // Doubles keep large products from overflowing, and an inverted box counts as empty.
  const double full = double(std::max(W, 0)) * double(std::max(H, 0));
  const double content = double(std::max(bundle.x2 - bundle.x1, 0)) * double(std::max(bundle.y2 - bundle.y1, 0));
  // Two canvas-sized copies and one of the content, at 4 bytes a pixel, as createAndCopyNewDoc
  // allocates them. A canvas of 1024 by 1024 with content of 512 by 512 gives 9.
  return float((2 * full + content) * 4 / (1024.0 * 1024.0));
}

bool _liquify::checkMemory() {
  float estimate = memoryEstimate(arect);
  // A reduced draft is made from three full-size copies of the source: what
  // lies below, the content and what lies above.
  if (dscale != 1 && doc && cd >= 0 && doc[cd].isOpen()) {
    _DOCUMENT& d = doc[cd];
    _rectd b = d.getLbundleRect();
    const bool loneMask = d.bundle.slots.size() == 1 && d.layers[d.bundle.slots[0]].isMask;
    if (loneMask) b = _rectd{0, 0, d.canvas.width, d.canvas.height};
    estimate += draftEstimate(d.canvas.width, d.canvas.height, b);
  }
  if (estimate > 3000) {
    if (liqui.message) liqui.message(L"Too large area. Please reduce size.");
    return false;
  }
  return true;
}

int _liquify::labelMegabytes(const float r[4]) {
  const int w = std::abs(int(r[2] - r[0]));
  // The first division is on integers, so the label can fall below memoryEstimate: 25 by 4096
  // shows 0 where the estimate is about 3.9.
  return int(float((w * 40) / 1024) * (std::fabs(r[3] - r[1]) / 1024));
}

void _liquify::dragFrame(int tool, int handle, float dx, float dy) {
  if (!framing || !std::isfinite(dx) || !std::isfinite(dy)) return;
  float& x1 = arect[0];
  float& y1 = arect[1];
  float& x2 = arect[2];
  float& y2 = arect[3];
  // Kept so that a refused step can be undone whole; the frame is never left half moved.
  const float old[4] = {x1, y1, x2, y2};
  if (tool == 66) {
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
  } else if (tool == 65) {
    // Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom
    // and left edges.
    switch (handle) {
      case 0: x1 += dx; y1 += dy; break;
      case 1: x2 += dx; y1 += dy; break;
      case 2: x2 += dx; y2 += dy; break;
      case 3: x1 += dx; y2 += dy; break;
      case 4: y1 += dy; break;
      case 5: x2 += dx; break;
      case 6: y2 += dy; break;
      case 7: x1 += dx; break;
      default: break;
    }
    // The frame stays at least 1 pixel wide and high, which also keeps a handle from crossing to
    // the other side.
    if (x1 > x2 - 1 || y1 > y2 - 1) {
      std::copy(old, old + 4, arect);
      return;
    }
  } else {
    return;
  }
  // A move that would carry the frame off the layer grid is not made.
  for (int i = 0; i < 4; ++i)
    if (arect[i] != gridClamp(arect[i])) {
      std::copy(old, old + 4, arect);
      return;
    }
}
