// The blur brush's grid of quads: gathered under a dab, averaged, mixed
// with the colour carried from the previous dab, and interpolated back.
#include "stroke/blur_accumulator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "brush/brush_globals.h"
#include "foundation/foundation_globals.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

// The quads are plain records; the buffers are allocated untouched so
// that the engines cost no page until a blur dab uses them.
_blurquad* allocQuads() {
  void* p = std::malloc(sizeof(_blurquad) * size_t(_blur::maxQuads));
  if (!p) throw std::bad_alloc();
  return static_cast<_blurquad*>(p);
}

int roundi(float v) { return int(std::floor(v + 0.5f)); }

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Both buffers start with undefined contents; resetQuadsToZero clears the cells of the current
// grid before they can serve as sums.
_blur::_blur() : quads(allocQuads()), prevQuads(allocQuads()) {}

_blur::~_blur() {
  std::free(quads);
  std::free(prevQuads);
}

// Less blur gives more quads per side, limited by the dab size and maxSide. Blur 0.75 and size 40
// give 45 by blur but 33 by size, so 33 before the maxSide limit. The size limit comes after the
// minimum of 2, so size 2 gives a single quad, and size 1 gives 0, meaning no grid.
int32_t _blur::sideFor(float blur, float size) {
  int n = int(std::floor((1 - blur) * 180));
  if (n < 2) n = 2;
  const int bySize = int(std::floor(size / 1.2f));
  if (n > bySize) n = bySize;
  if (n > maxSide) n = maxSide;
  return bySize < 1 ? 0 : n;
}

void _blur::resetQuadsToZero(float size) {
  const int n = sideFor(brush ? brush->blur.val2 : 1, size);
  if (n < 1) {
    // No quad fits a dab this small: the grid is empty, so gathering and
    // painting do nothing instead of addressing quads that are not there.
    gridSide = 0;
    quadCount = 0;
    curQuad = 0;
    return;
  }
  gridSide = n;
  quadCount = n * n;
  // Only the cells in use are cleared, which also resets their weights and both validity flags.
  std::memset(static_cast<void*>(quads), 0, sizeof(_blurquad) * size_t(quadCount));
}

// Selects the quad that holds a point of the dab square, stored row by row. With four quads per
// side and size 100, the point (60, 30) is column 2, row 1, so index 6.
void _blur::calculateCurquadBlend(float x, float y, float size) {
  const int n = gridSide;
  if (n < 1 || size <= 0) {
    curQuad = 0;
    return;
  }
  curQuad = n * cellFor(y, size, n) + cellFor(x, size, n);
}

int32_t _blur::cellFor(float v, float size, int32_t n) {
  // A pixel on the far edge of the square belongs to the last quad.
  return clampi(int(std::floor((v / size) * float(n))), 0, n - 1);
}

// Selects the quad as the gathering does, and also keeps its column, row and the position inside
// it for calculateColor, which must come after this call. In a grid of four over size 100, x = 60
// gives column 2 and fraction 0.4.
void _blur::calculateCurquadPut(float x, float y, float size) {
  const int n = gridSide;
  if (n < 1 || size <= 0) {
    curQuad = quadCol = quadRow = 0;
    quadFracX = quadFracY = 0;
    return;
  }
  const float fx = x / size * float(n), fy = y / size * float(n);
  quadCol = clampi(int(std::floor(fx)), 0, n - 1);
  quadRow = clampi(int(std::floor(fy)), 0, n - 1);
  quadFracX = fx - std::floor(fx);
  quadFracY = fy - std::floor(fy);
  if (quadFracX < 0) quadFracX = 0;
  if (quadFracY < 0) quadFracY = 0;
  curQuad = quadCol + n * quadRow;
}

// Null means there is no grid or no quad selected within it, so callers must check the result.
_blurquad* _blur::current() {
  if (quadCount < 1 || curQuad < 0 || curQuad >= quadCount) return nullptr;
  return &quads[curQuad];
}

// Turns the sums gathered in the quads into final colours in place, then keeps the grid for the
// next dab. It must run once per gathered dab, since a second run would divide the averages again.
void _blur::calculateAfter(_rgbaf colour) {
  const int n = gridSide;
  if (n < 1 || !brush) return;
  _brush& b = *brush;
  const int64_t drawn = mazok[cm == 1 ? 1 : 0].pointsDrawn;
  const bool past = drawn > 1;
  const bool pickUp = b.pickUp != 0;
  const float h = b.hale.val2;
  const float L = b.colorAmount.val2;
  const float refill = b.colorRefill.val2;
  const int p = prevGridSide > 0 ? prevGridSide : 1;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      _blurquad& q = quads[i * n + j];
      // 1. Averages.
      if (strokeSameAlphaWeights(b)) q.alphaWeight = q.colorWeight;
      const float div = q.alphaWeight;
      // Alpha and colour have separate weights, so a quad can have a valid alpha while its colour
      // sum has no weight and is left undivided.
      if (div != 0) {
        if (q.colorWeight != 0) {
          q.r /= q.colorWeight;
          q.g /= q.colorWeight;
          q.b /= q.colorWeight;
        }
        q.a /= div;
        q.valid = 1;
      } else {
        q.a = 0;
        q.valid = q.carriedValid = 0;
      }
      // 2., 3.
      if (pickUp && firstDab) {
        q.r = maincolor.r;
        q.g = maincolor.g;
        q.b = maincolor.b;
        q.a = 1;
        q.valid = 1;
      }
      if (dilurfl) q.a *= 0.5f + 0.5f * b.blending.val2;
      const float m = q.a;
      float F = m;
      bool mixNow = false;
      // 4. Carry-over from the previous dab's grid.
      if (past || (pickUp && !firstDab)) {
        // With a hale of 0.99 or more nothing is fetched from the previous grid.
        if (h < 0.99f) {
          // The two grids may differ in side, so the nearest old cell is used. Going from 2 to 4
          // per side, columns 0 to 3 read old columns 0, 1, 1, 1, the last one through the clamp.
          const int pc = clampi(roundi(float(j) * float(p) / float(n)), 0, p - 1);
          const int pr = clampi(roundi(float(i) * float(p) / float(n)), 0, p - 1);
          const _blurquad& o = prevQuads[pr * p + pc];
          q.valid = o.valid;
          q.carriedValid = o.carriedValid;
          std::memcpy(q.carried, o.carried, sizeof(q.carried));
          // A quad that gathered no alpha carries its own values instead of the old ones, and
          // mixNow skips the steps that would replace them.
          if (m == 0 && !dilurfl && !pickUp) {
            q.carriedValid = 0;
            q.carried[0] = q.r;
            q.carried[1] = q.g;
            q.carried[2] = q.b;
            q.carried[3] = m;
            F = m;
            mixNow = true;
          }
        }
      } else {
        q.carriedValid = 0;
      }
      if (!mixNow) {
        // 5., 6.
        if (!past && pickUp) {
          const float bc[4] = {b.brushColor.r, b.brushColor.g, b.brushColor.b, b.brushColor.a};
          for (int k = 0; k < 4; ++k) q.carried[k] = bc[k] * refill + q.carried[k] * (1 - refill);
        }
        if (q.carriedValid) {
          F = q.carried[3];
        } else {
          q.carried[0] = q.r;
          q.carried[1] = q.g;
          q.carried[2] = q.b;
          q.carried[3] = m;
          F = m;
        }
      }
      // 7. Mix with the carried colour by the hale.
      float* ch[3] = {&q.r, &q.g, &q.b};
      for (int k = 0; k < 3; ++k) {
        // A nearly transparent side gives no colour: the carried one is used alone when this quad
        // is empty, the quad's own when the carried alpha is. Otherwise hale 0.25 with own 200 and
        // carried 100 gives 125.
        if (m < 0.001f)
          *ch[k] = q.carried[k];
        else {
          const float c = F < 0.001f ? *ch[k] : q.carried[k];
          *ch[k] = *ch[k] * h + c * (1 - h);
        }
        // Stored before the dab colour is mixed in, so the next dab inherits only the picked-up
        // colour.
        q.carried[k] = *ch[k];
      }
      q.carriedValid = 1;
      const float a2 = (1 - h) * F + m * h;
      q.a = q.carried[3] = a2;
      // 9. Mix in the dab colour by the colour amount.
      const float A = colour.a;
      const float kc[3] = {colour.r, colour.g, colour.b};
      if (a2 != 0) {
        q.valid = 1;
        const float bc[3] = {b.brushColor.r, b.brushColor.g, b.brushColor.b};
        for (int k = 0; k < 3; ++k) {
          // The dab colour counts less the more opaque the quad is, and not at all at a2 = 1. With
          // A = 1, a2 = 0.5, dab 0 and quad 240 the mean is 80, and the result 80 * 0.5 + 120 =
          // 160.
          float v = ((kc[k] * A + *ch[k] * a2) / (a2 + A)) * (1 - a2) + *ch[k] * a2;
          if (b.brushColor.a > 0.001f) v = v * (1 - L) + bc[k] * L;
          *ch[k] = v;
        }
        q.a = a2 * (1 - L) + L * b.brushColor.a;
      } else {
        q.r = kc[0];
        q.g = kc[1];
        q.b = kc[2];
        q.a = L * A;
      }
    }
  }
  // The carried values and flags travel with the whole records, and prevGridSide must be stored
  // with them because it is the row stride for reading them.
  std::memcpy(static_cast<void*>(prevQuads), quads, sizeof(_blurquad) * size_t(n) * size_t(n));
  prevGridSide = n;
  if (past) firstDab = 0;
}

// Interpolates the colour at the point set by calculateCurquadPut from the selected quad and its
// neighbours.
void _blur::calculateColor(float& r, float& g, float& b, float& a) {
  const int n = gridSide;
  if (n < 1 || curQuad < 0 || curQuad >= quadCount) return;  // no grid: the colour stays
  const _blurquad& c = quads[curQuad];
  const float fx = quadFracX, fy = quadFracY;
  const int row = quadRow, col = quadCol;
  // A neighbour outside the grid or without valid data is replaced by the centre quad of its row,
  // so borders and empty quads do not darken the result.
  auto at = [&](int rr, int cc, const _blurquad& fallback) -> const _blurquad& {
    if (rr < 0 || rr >= n || cc < 0 || cc >= n) return fallback;
    const _blurquad& q = quads[rr * n + cc];
    return q.valid ? q : fallback;
  };
  auto rowMix = [&](const _blurquad& centre, int rr, float out[4]) {
    const _blurquad& l = at(rr, col - 1, centre);
    const _blurquad& rq = at(rr, col + 1, centre);
    const float lv[4] = {l.r, l.g, l.b, l.a}, rv[4] = {rq.r, rq.g, rq.b, rq.a};
    const float cv[4] = {centre.r, centre.g, centre.b, centre.a};
    // The centre always has half the weight and the sides share the rest: fx = 0.25 gives left
    // 0.375, centre 0.5, right 0.125.
    for (int k = 0; k < 4; ++k) out[k] = (lv[k] * (1 - fx) + rv[k] * fx + cv[k]) / 2;
  };
  float M[4], T[4], B[4];
  rowMix(c, row, M);
  if (row > 0 && quads[(row - 1) * n + col].valid)
    rowMix(quads[(row - 1) * n + col], row - 1, T);
  else
    std::memcpy(T, M, sizeof(M));
  // With no valid quad below, the upper row is used again, which is itself the middle row when
  // there is none above.
  if (row + 1 < n && quads[(row + 1) * n + col].valid)
    rowMix(quads[(row + 1) * n + col], row + 1, B);
  else
    std::memcpy(B, T, sizeof(T));
  float v[4];
  for (int k = 0; k < 4; ++k) v[k] = (T[k] * (1 - fy) + B[k] * fy + M[k]) / 2;
  // Colour channels are rounded to whole values, while alpha keeps its fraction.
  r = float(roundi(v[0]));
  g = float(roundi(v[1]));
  b = float(roundi(v[2]));
  a = v[3];
}
