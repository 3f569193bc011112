// Wrap-around mode: splitting and wrapping rectangles and points into the
// canvas of the current document, and the upload of a wrapped rectangle.
#include "document/wrap_around.h"

#include <cmath>
#include <cstdint>

#include "aids/mirror.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "ui/redraw.h"

#include <GL/glew.h>

namespace {

// x brought into 0..n-1 by adding or subtracting n; closed form, so a
// coordinate far outside costs no loop.
inline int wrapCoord(int x, int n) {
  if (n <= 0) return x;
  int r = x % n;
  return r < 0 ? r + n : r;
}

// The smallest k >= 0 with v - k*n <= limit (n > 0).
inline int64_t stepsDownTo(int64_t v, int64_t limit, int64_t n) {
  return v <= limit ? 0 : (v - limit + n - 1) / n;
}

// Step 1 of the split, one axis: bring [a, b) near the canvas side n.
void normaliseSpan(int64_t& a, int64_t& b, int64_t n) {
  // While b > 2n, subtract n from both.
  int64_t k = stepsDownTo(b, 2 * n, n);
  a -= k * n;
  b -= k * n;
  // While a < -n, add n to both.
  k = stepsDownTo(-a, n, n);
  a += k * n;
  b += k * n;
  // Both beyond n: subtract until one is not.
  if (a > n && b > n) {
    k = stepsDownTo(a < b ? a : b, n, n);
    a -= k * n;
    b -= k * n;
  }
  // Both negative: add until one is not.
  if (a < 0 && b < 0) {
    const int64_t m = a > b ? a : b;  // the larger reaches 0 first
    k = (-m + n - 1) / n;
    a += k * n;
    b += k * n;
  }
}

_DOCUMENT* current() { return doc ? &doc[cd] : nullptr; }

}  // namespace

// ---- Splitting the changed rectangle --------------------------------------

int _seamless::splitRect(_rectd r, int W, int H, _rectd out[4]) {
  if (W <= 0 || H <= 0) {
    out[0] = r;
    return 1;
  }
  int64_t x1 = r.x1, x2 = r.x2, y1 = r.y1, y2 = r.y2;
  normaliseSpan(x1, x2, W);
  normaliseSpan(y1, y2, H);
  auto rect = [](int64_t a, int64_t b, int64_t c, int64_t d) {
    return _rectd{int32_t(a), int32_t(b), int32_t(c), int32_t(d)};
  };
  const bool xInside = x1 >= 0 && x2 <= W, yInside = y1 >= 0 && y2 <= H;
  if (xInside && yInside) {
    out[0] = rect(x1, y1, x2, y2);
    return 1;
  }
  if (yInside && x1 < W && W < x2) {
    out[0] = rect(0, y1, x2 - W, y2);
    out[1] = rect(x1, y1, W, y2);
    return 2;
  }
  if (yInside && x1 < 0 && 0 < x2) {
    out[0] = rect(0, y1, x2, y2);
    out[1] = rect(W + x1, y1, W, y2);
    return 2;
  }
  if (xInside && y1 < H && H < y2) {
    out[0] = rect(x1, 0, x2, y2 - H);
    out[1] = rect(x1, y1, x2, H);
    return 2;
  }
  if (xInside && y1 < 0 && 0 < y2) {
    out[0] = rect(x1, 0, x2, y2);
    out[1] = rect(x1, H + y1, x2, H);
    return 2;
  }
  if (x2 - x1 > W || y2 - y1 > H) {
    out[0] = rect(0, 0, W, H);
    return 1;
  }
  int64_t t = 0, D = 0, E = 0, F = H;
  if (x1 < W && W < x2) {
    t = x2 - W;
    D = W - x1;
  } else if (x1 < 0 && 0 < x2) {
    t = x2;
    D = -x1;
  }
  if (y1 < 0 && 0 < y2) {
    E = y2;
    F = H + y1;
  } else if (y1 < H && H < y2) {
    E = y2 - H;
    F = y1;
  }
  out[0] = rect(0, 0, t, E);
  out[1] = rect(W - D, 0, W, E);
  out[2] = rect(W - D, F, W, H);
  out[3] = rect(0, F, t, H);
  return 4;
}

void _seamless::convertPuts() {
  _DOCUMENT* d = current();
  if (!d) return;
  const _canvas& c = d->canvas;
  pieceCount = splitRect(_rectd{c.putx1, c.puty1, c.putx2, c.puty2}, c.width, c.height, pieces);
}

void _seamless::putToLayerTodata() {
  _DOCUMENT* d = current();
  if (!d) return;
  convertPuts();
  _canvas& c = d->canvas;
  for (int i = 0; i < pieceCount; ++i) {
    c.putx1 = pieces[i].x1;
    c.puty1 = pieces[i].y1;
    c.putx2 = pieces[i].x2;
    c.puty2 = pieces[i].y2;
    c.layerToData();
  }
}

// ---- Wrapping rectangles and points ---------------------------------------

void _seamless::wrapSpan(int* a, int* b, int n) {
  if (n <= 0) return;
  bool shifted = false;
  if (*a < 0 && *b < 0 && *a > -n) {
    do {
      *a += n;
      *b += n;
    } while (*a < 0 && *b < 0);
    while (*a > n && *b > n && *b < 2 * n) {
      *a -= n;
      *b -= n;
    }
    shifted = true;
  } else if (*a < 0) {
    *a = 0;
    *b = n;
  } else if (*a > n && *b > n && *b < 2 * n) {
    *a -= n;
    *b -= n;
    shifted = true;
  }
  if (!shifted && *b > n) {
    *a = 0;
    *b = n;
  }
}

void _seamless::convertRectd(int* rx1, int* ry1, int* rx2, int* ry2) const {
  const _DOCUMENT* d = doc ? &doc[cd] : nullptr;
  if (!d) return;
  wrapSpan(rx1, rx2, d->canvas.width);
  wrapSpan(ry1, ry2, d->canvas.height);
}

void _seamless::xyToNewXySimple(int* x, int* y) const {
  const _DOCUMENT* d = doc ? &doc[cd] : nullptr;
  if (!d) return;
  *x = wrapCoord(*x, d->canvas.width);
  *y = wrapCoord(*y, d->canvas.height);
}

void _seamless::xyToTmp(int x, int y, int* offset) const {
  xyToNewXySimple(&x, &y);
  const int W = doc ? doc[cd].canvas.width : 0;
  *offset = (x + W * y) * 4;
}

void _seamless::calculateTmpForVorsTh(float x, float y, int* offset, float* fx, float* fy) const {
  const int W = doc ? doc[cd].canvas.width : 0, H = doc ? doc[cd].canvas.height : 0;
  auto axis = [](float v, int n, float* f) {
    int i = int(v);
    if (n <= 0) return i;
    if (v < 0) {
      // At least once, then until not negative.
      i += n;
      if (i < 0) i = wrapCoord(i, n);
      *f = 1 - std::fabs(*f);
    }
    if (i >= n) i = wrapCoord(i, n);
    return i;
  };
  const int ix = axis(x, W, fx), iy = axis(y, H, fy);
  *offset = (ix + W * iy) * 4;
}

void _seamless::resetRect() {
  x1 = 20000;
  y1 = 20000;
  x2 = -20000;
  y2 = -20000;
}

void _seamless::rectputToRect(_rectd r) {
  if (r.x1 < x1) x1 = r.x1;
  if (r.y1 < y1) y1 = r.y1;
  if (r.x2 > x2) x2 = r.x2;
  if (r.y2 > y2) y2 = r.y2;
}

// ---- Mode switch and seam filler -------------------------------------------

void _seamless::onOff() {
  noteLayerCommand(cd, {kLayerOpSeamless});
  on = on ? 0 : 1;
  if (on && doc && doc[cd].mirror) doc[cd].mirror->on = 0;
  markWndDirty(kWndUp);
}

void _seamless::drawQuad(int dir, double half, int copy, int column, int row) const {
  const _DOCUMENT* d = doc ? &doc[cd] : nullptr;
  if (!d || !d->canvas.textures) return;
  const bool leftColumn = copy == 0 || copy == 3 || copy == 6;
  const bool fillColumn = !leftColumn && column == 0;
  const bool fillRow = copy >= 3 && row == 0;
  if (!fillColumn && !fillRow) return;
  glBindTexture(GL_TEXTURE_2D, d->canvas.textures[column + row * d->canvas.texCountX]);
  const float lo = float(half), hi = float(1 - half);
  // One unit-wide copy of the tile, half a texel outward, under the tile's
  // own model transform.
  auto quad = [&](float dx, float dy) {
    glBegin(GL_QUADS);
    glTexCoord2f(lo, lo);
    glVertex2f(dx, dy);
    glTexCoord2f(hi, lo);
    glVertex2f(dx + 1, dy);
    glTexCoord2f(hi, hi);
    glVertex2f(dx + 1, dy + 1);
    glTexCoord2f(lo, hi);
    glVertex2f(dx, dy + 1);
    glEnd();
  };
  if (fillColumn) quad(float(-half * dir), 0);
  if (fillRow) quad(0, float(-half));
}
