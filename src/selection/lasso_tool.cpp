// The lasso's path while it is drawn: presses, the freehand pointer, the
// release and the keys of an open path.
#include "selection/lasso_tool.h"

#include <cmath>

#include "document/document.h"

namespace {

void appendPoint(_cut& c, double x, double y) {
  c.lassoPts.push_back(x);
  c.lassoPts.push_back(y);
}

double distanceTo(const _cut& c, int i, double x, double y) {
  return std::hypot(x - c.lassoPts[size_t(i) * 2], y - c.lassoPts[size_t(i) * 2 + 1]);
}

// The first vertex after the last one, uncounted: the path is closed.
void closeAndSelect(_DOCUMENT& d, int variant) {
  d.cut.lassoOpen = 0;
  d.selectLasso(variant);
}

}  // namespace

void lassoPress(_DOCUMENT& d, double x, double y, float zoom, bool polygonClick, bool polygonalToggle,
                int variant) {
  _cut& c = d.cut;
  if (!c.lassoOpen) {
    c.lassoCmdSeen = 0;
    c.lassoPts.clear();
    c.lassoOpen = 1;
  }
  c.lassoPolygonal = polygonalToggle;
  if (!polygonClick) return;
  const int n = c.lassoCount();
  if (n == 0) {
    appendPoint(c, x, y);
    return;
  }
  if (distanceTo(c, n - 1, x, y) < 1) return;
  if (distanceTo(c, 0, x, y) <= 6.0 / std::max(zoom, 1e-6f)) {
    closeAndSelect(d, variant);
    return;
  }
  appendPoint(c, x, y);
}

void lassoFollow(_DOCUMENT& d, double x, double y) {
  _cut& c = d.cut;
  if (!c.lassoOpen || c.lassoPolygonal) return;
  const int n = c.lassoCount();
  if (n == 0 || distanceTo(c, n - 1, x, y) >= 1) appendPoint(c, x, y);
}

void lassoRelease(_DOCUMENT& d, bool polygonalToggle, bool altHeld, int variant) {
  _cut& c = d.cut;
  if (polygonalToggle || !c.lassoOpen) return;
  if (altHeld && c.lassoCmdSeen) {
    c.lassoPolygonal = 1;
    return;
  }
  closeAndSelect(d, variant);
}

bool lassoKey(_DOCUMENT& d, int key, double x, double y, int variant) {
  _cut& c = d.cut;
  if (!c.lassoOpen) return false;
  switch (key) {
    case kLassoKeyEnter:
      appendPoint(c, x, y);
      closeAndSelect(d, variant);
      break;
    case kLassoKeyBack:
      if (c.lassoCount() <= 1) {
        c.lassoPts.clear();
        c.lassoOpen = 0;
      } else {
        c.lassoPts.resize(c.lassoPts.size() - 2);
      }
      break;
    case kLassoKeyEscape:
      c.lassoPts.clear();
      c.lassoOpen = 0;
      break;
    default: break;
  }
  return true;
}
