// The pass plans of the GPU mixing, blur and canvas programs: which square
// each reduction or shrinking pass renders, how a dab box's tiles fill the
// blend square, the blur's pass widths, where the canvas program finds a
// tile's diagonal corners and its neighbours.
#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/maths.h"
#include "stroke/mshaders.h"

// ---- Mixing ---------------------------------------------------------------------

std::vector<_gpureduction> _mshaders::reductionPasses(int size) {
  // Each pass divides the side by 4, or by 2 once it is under 32, until it is 16 or less or three
  // passes stand: 100 gives 25, then 12, so squares of 26 and 13.
  std::vector<_gpureduction> passes;
  int u = 4;
  while (size > 16 && passes.size() < 3) {
    if (size < 32) u = 2;
    size /= u;
    const int v = size + 1;
    // The last field is 1 just for a first pass over 50 wide, so from a size of 200 up (200 / 4 +
    // 1 = 51).
    passes.push_back({v, u, passes.empty() && v > 50 ? 1 : 0});
  }
  return passes;
}

std::vector<_gpublendpart> _mshaders::blendParts(float x, float y, int side, int cols, int rows) {
  std::vector<_gpublendpart> parts;
  const int T = kTileSide;
  const int right = int(x) + side, top = int(y) + side;
  const int c0 = int(x) / T, c1 = right / T, r0 = int(y) / T, r1 = top / T;
  for (int row = r0; row <= r1; ++row) {
    for (int col = c0; col <= c1; ++col) {
      // A tile outside the grid is skipped without shifting the others, since each part's place is
      // worked out from x and y and not from the part before.
      if (row < 0 || row >= rows || col < 0 || col >= cols) continue;
      _gpublendpart p{col, row, x - float(col * T), y - float(row * T), 0, 0, 0, 0};
      // The first tile's part starts the square; a later one continues it
      // one texel past where the earlier part's last texel lay.
      if (col == c0) {
        p.vw = std::min(myround(float(T) - p.ox), side);
      } else {
        // Here p.ox is negative and must be used before it is cleared: with x = T - 10 and side
        // 30, the first part is 10 wide and this one has ox = -10, so vx = 11 and vw = 20.
        p.vx = 1 - myround(p.ox);
        p.vw = right - col * T;
        p.ox = 0;
      }
      if (row == r0) {
        p.vh = std::min(myround(float(T) - p.oy), side);
      } else {
        p.vy = 1 - myround(p.oy);
        p.vh = top - row * T;
        p.oy = 0;
      }
      parts.push_back(p);
    }
  }
  return parts;
}

// ---- Blur -------------------------------------------------------------------------

int _mshaders::blurReach(float blur, float size) {
  // Blur 0.5 gives A = 90, so a size of 630 reaches 7. With A at 1 or 0 the reach is half the
  // size, which also keeps the division away from zero.
  const int A = int((1 - blur) * 180);
  return A > 1 ? int(size / float(A)) : int(size / 2);
}

int _mshaders::blurWidths(int a, int steps[5]) {
  if (a <= 0) return 0;
  int best[5] = {1, 1, 1, 1, 1};
  int remainder = 123123123;
  bool exact = false;
  // Searches for five factors whose product is a, else the largest product below it; the first
  // found wins a tie. As f runs from 2 to 5, a reach of 7 ends at 3 * 2 = 6, returned as widths 2
  // and 3.
  for (int i = 1; i <= 11 && !exact; ++i)
    for (int j = 1; j <= 7 && !exact; ++j)
      for (int k = 1; k <= 5 && !exact; ++k)
        for (int l = 1; l <= 5 && !exact; ++l)
          for (int f = 2; f <= 5 && !exact; ++f) {
            const int product = f * i * j * k * l;
            if (product == a) {
              exact = true;
            } else if (product > a || a - product >= remainder) {
              continue;
            } else {
              remainder = a - product;
            }
            const int found[5] = {f, l, k, j, i};
            std::copy(found, found + 5, best);
          }
  // No product lies below a reach of 1: no passes.
  if (!exact && remainder == 123123123) return 0;
  int count = 0;
  for (int v : best)
    if (v != 1) steps[count++] = v;
  std::sort(steps, steps + count);
  return count;
}

void _mshaders::getStepsForBlur(int* count, int* steps) {
  *count = 0;
  if (!brush) return;
  const float size = brush->size.val2;
  const int a = blurReach(brush->blur.val2, size);
  if (a > size) return;
  *count = blurWidths(a, steps);
}

_gpublurplan _mshaders::blurPlan(float blur, float size) {
  _gpublurplan plan;
  const int D = int(size) + 4;
  plan.side = D;
  plan.size = float(D);
  int widths[5] = {};
  int count = 0;
  const int a = blurReach(blur, size);
  if (a <= size) count = blurWidths(a, widths);
  plan.widths.assign(widths, widths + count);
  // These cases keep their widths but get no shrinking passes, and plan.size stays D.
  if (size < 3 || count == 0 || blur <= 0.1f) return plan;
  int o = D;
  for (int w : plan.widths) {
    // Size 630 at blur 0.5 has D = 634 and widths 2 and 3, so squares of 318 and 106; o drops the
    // fraction at each pass, while plan.size keeps it and ends near 105.67.
    o /= w;
    plan.shrink.push_back({o + 1, w, 0});
    plan.size /= float(w);
  }
  return plan;
}

// ---- Canvas -----------------------------------------------------------------------

void _mshaders::cornerCoords(int tile, int cols, float out[4]) {
  // Each tile has four texels in a row of 1024. Tile 5 in a grid of 4 columns looks at tiles 0, 2,
  // 10 and 8, at texels 2, 11, 40 and 33.
  out[0] = float((tile - 1 - cols) * 4 + 2) / 1024.f;
  out[1] = float((tile + 1 - cols) * 4 + 3) / 1024.f;
  out[2] = float((tile + 1 + cols) * 4 + 0) / 1024.f;
  out[3] = float((tile - 1 + cols) * 4 + 1) / 1024.f;
}

// Tile 255 is the last that fits, as 255 * 4 + 3 = 1023.
bool _mshaders::hasCornerTexels(int tile) { return tile >= 0 && tile * 4 + 3 < 1024; }

void _mshaders::tileNeighbours(int tile, int cols, int rows, int out[5]) {
  const int col = tile % cols, row = tile / cols;
  out[0] = tile;
  // A side without a tile gets -1; tile 5 of a 4 by 3 grid gives 5, 6, 9, 4, 1.
  out[1] = col + 1 < cols ? tile + 1 : -1;
  out[2] = row + 1 < rows ? tile + cols : -1;
  out[3] = col > 0 ? tile - 1 : -1;
  out[4] = row > 0 ? tile - cols : -1;
}
