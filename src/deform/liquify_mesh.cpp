// The liquify mesh: the buckets that index points by layer tile, building the
// regular mesh, the brush with its four modes, falloff and edge damping, and
// the dab spacing liquify imposes on the stroke engine.
#include <algorithm>
#include <cmath>

#include "deform/liquify.h"
#include "document/tile_grid.h"
#include "foundation/maths.h"

using namespace tilegrid;

// ---- Buckets -------------------------------------------------------------------------

void _liquify::allocBuckets() { buckets.assign(size_t(gridSlots), {}); }

// Afterwards buckets.empty() holds, which makes getMessage return early and remakeGrid allocate
// again.
void _liquify::freeBuckets() { std::vector<std::vector<int32_t>>().swap(buckets); }

void _liquify::emptyBuckets() {
  for (std::vector<int32_t>& b : buckets) b.clear();
}

// A position outside the layer grid is kept in the nearest border tile, so
// every point stays listed and every index is a valid slot.
void _liquify::getNxNy2(float x, float y, int& tx, int& ty) {
  auto tileOf = [](float v) {
    // Negated so that NaN lands in tile 0 instead of reaching the conversion to int.
    if (!(v > -float(gridMargin))) return 0;
    if (v >= float(gridPixels - gridMargin)) return gridTiles - 1;
    return std::clamp((int(v) + gridMargin) >> tileShift, 0, gridTiles - 1);
  };
  tx = tileOf(x);
  ty = tileOf(y);
}

int _liquify::getNxNy(float x, float y) {
  int tx, ty;
  getNxNy2(x, y, tx, ty);
  return (ty << gridShift) + tx;
}

int _liquify::getNewPixN() {
  // The new point goes into the bucket of curTile, which the caller sets beforehand. Growing
  // points can move its storage, so references to earlier points must not be used after this call.
  const int n = pointCount;
  points.emplace_back();
  _liqpix& p = points.back();
  // 0 is a valid index, not the -1 that means no neighbour, so the caller has to set all four
  // links.
  p.right = p.down = p.left = p.up = 0;
  ++pointCount;
  if (curTile >= 0 && size_t(curTile) < buckets.size()) buckets[size_t(curTile)].push_back(n);
  return n;
}

void _liquify::addLineHor(int a, int b) {
  // Both directions are set together, but former neighbours are not updated. Putting m between a
  // and b takes two calls, (a, m) and (m, b).
  points[size_t(a)].right = b;
  points[size_t(b)].left = a;
}

void _liquify::addLineVert(int a, int b) {
  points[size_t(a)].down = b;
  points[size_t(b)].up = a;
}

float _liquify::gipl(int a, int b) const {
  const _liqpix& p = points[size_t(a)];
  const _liqpix& q = points[size_t(b)];
  const float dx = p.x - q.x, dy = p.y - q.y;
  // The square of the distance, so limits must be squared too: an offset of 3 and 4 gives 25.
  return dx * dx + dy * dy;
}

// Finds the cell whose top left corner is n, where sides may carry extra points. It goes right to
// the first point with a link down, down to the first with a link left, then left to the first
// with a link up. The corners are complete only when it returns true.
bool _liquify::getRectN(int n, int& tl, int& tr, int& br, int& bl) const {
  auto valid = [this](int i) { return i >= 0 && i < pointCount; };
  if (!valid(n)) return false;
  tl = n;
  // Each walk is bounded by the mesh size so that a broken chain never loops.
  int guard = pointCount;
  int i = points[size_t(n)].right;
  while (valid(i) && points[size_t(i)].down < 0 && guard-- > 0) i = points[size_t(i)].right;
  if (!valid(i) || guard <= 0) return false;
  tr = i;
  i = points[size_t(tr)].down;
  while (valid(i) && points[size_t(i)].left < 0 && guard-- > 0) i = points[size_t(i)].down;
  if (!valid(i) || guard <= 0) return false;
  br = i;
  i = points[size_t(br)].left;
  while (valid(i) && points[size_t(i)].up < 0 && guard-- > 0) i = points[size_t(i)].left;
  if (!valid(i) || guard <= 0) return false;
  bl = i;
  return true;
}

// ---- The regular mesh ------------------------------------------------------------------

void _liquify::remakeGrid(_rectd r) {
  // An inverted rectangle gives an empty mesh. Only the size is taken from r: srcX and srcY must
  // be set already, as the positions below start from them.
  srcW = std::max(0, r.x2 - r.x1);
  srcH = std::max(0, r.y2 - r.y1);
  if (buckets.empty()) allocBuckets();
  emptyBuckets();
  points.clear();
  const size_t n = size_t(srcW) * size_t(srcH);
  points.resize(n);
  // Without a source copy of sufficient size the mesh is still built, but its colours are not
  // filled in.
  const bool haveSource = srcPixels.size() >= n * 4;
  for (int i = 0; i < srcH; ++i) {
    // Neighbours in a row mostly share a tile, so the bucket is looked up only when the tile
    // changes. The pointer stays valid because buckets itself is not resized here.
    int lastBucket = -1;
    std::vector<int32_t>* bucket = nullptr;
    for (int j = 0; j < srcW; ++j) {
      const int k = i * srcW + j;
      _liqpix& p = points[size_t(k)];
      if (haveSource) {
        const uint8_t* s = &srcPixels[size_t(k) * 4];
        p.r = s[0];
        p.g = s[1];
        p.b = s[2];
        p.a = s[3];
      }
      p.x = p.sx = float(srcX + j);
      p.y = p.sy = float(srcY + i);
      const int b = getNxNy(p.x, p.y);
      if (b != lastBucket) {
        bucket = &buckets[size_t(b)];
        lastBucket = b;
      }
      bucket->push_back(k);
      // Points are numbered row by row. In a mesh 3 wide and 3 high, point 4 has 5 to the right, 7
      // below, 3 to the left and 1 above.
      p.right = j < srcW - 1 ? k + 1 : -1;
      p.down = i < srcH - 1 ? k + srcW : -1;
      p.left = j > 0 ? k - 1 : -1;
      p.up = i > 0 ? k - srcW : -1;
    }
  }
  pointCount = int32_t(n);
  // Refinement may at most quadruple the mesh, plus a margin for small areas.
  insertBudget = int64_t(n) * 4 + 4000000;
}

// A point the brush moves stays on the layer grid, so that the commit never
// reaches beyond the tiles a layer has.
namespace {

void keepOnGrid(_liqpix& p) {
  // The upper limit is the last pixel on the grid, one less than the exclusive bound that the
  // frame may reach.
  constexpr float lo = -float(gridMargin), hi = float(gridPixels - gridMargin - 1);
  p.x = std::clamp(p.x, lo, hi);
  p.y = std::clamp(p.y, lo, hi);
}

}  // namespace

// ---- Spacing -------------------------------------------------------------------------

float _liquify::spacingFor(float v) { return v >= 1 ? 19.8f : 20 * v; }

// ---- The brush -------------------------------------------------------------------------

void _liquify::getMessage(float px, float py, const _point* raw, int n, float size, float opacity,
                          float spacing) {
  if (!active || framing || buckets.empty()) return;
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  const float r = 0.5f * size;
  if (!oldSet) {
    oldX = px;
    oldY = py;
    oldSet = true;
  }
  float step;
  // For the first two dabs the direction comes from the raw stroke point and the strength from the
  // spacing; later dabs use the distance from the previous one.
  if ((n == 1 || n == 2) && raw) {
    oldX = float(raw[n - 1].x);
    oldY = float(raw[n - 1].y);
    step = spacing;
  } else {
    step = std::hypot(px - oldX, py - oldY);
    if (n == 0 && mode == 0) {
      // A stroke with no raw point yet starts from the dab itself.
      oldX = raw ? float(raw[0].x) : px;
      oldY = raw ? float(raw[0].y) : py;
      return;
    }
  }
  const float d0 = std::hypot(px - oldX, py - oldY);
  // Mode 0 does nothing without movement, while the other modes also work on the spot.
  if (d0 == 0 && mode == 0) return;
  const float alfa = getAlfa(oldX, oldY, px, py);
  oldX = px;
  oldY = py;
  const float A = float(step * std::cos(double(alfa)));
  const float B = float(step * std::sin(double(alfa)));

  const float R = d0 + r;
  const int xlo = int(px - R), xhi = int(px + R), ylo = int(py - R), yhi = int(py + R);
  const float h = hardness.val;
  // The falloff exponent runs from 0.5 at hardness 0 through 1 at 0.5 to 2 at 1; both formulas
  // meet at 1. A higher exponent keeps more strength away from the centre.
  const float e = h < 0.5f ? h + 0.5f : 2 * h;

  int tx1, ty1, tx2, ty2;
  getNxNy2(float(xlo), float(ylo), tx1, ty1);
  getNxNy2(float(xhi), float(yhi), tx2, ty2);
  // Undo records the tiles before a point moves, with one more tile on each side than the loop
  // below visits.
  for (int ty = std::max(0, ty1 - 1); ty <= std::min(gridTiles - 1, ty2 + 1); ++ty)
    for (int tx = std::max(0, tx1 - 1); tx <= std::min(gridTiles - 1, tx2 + 1); ++tx)
      undo.addlBufBefore(*this, (ty << gridShift) + tx);

  const float ds = dscale > 0 ? dscale : 1;
  // The frame is kept at full scale and the mesh at the reduced one, hence the division. The right
  // and bottom edges lie 1 lower because the frame's end is exclusive.
  const float edges[4] = {float(int(arectInt[0] / ds)), float(int(arectInt[1] / ds)),
                          float(int(arectInt[2] / ds - 1)), float(int(arectInt[3] / ds - 1))};
  const float L = 40 / ds;
  // At opacity 255 the centre of the dab gets a share of 0.4.
  const float K = opacity * 0.4f / 255;
  const bool alt = altHeld && altHeld();
  const float r2 = r * r;

  for (int ty = ty1; ty <= ty2; ++ty)
    for (int tx = tx1; tx <= tx2; ++tx) {
      for (const int32_t idx : buckets[size_t((ty << gridShift) + tx)]) {
        if (idx < 0 || idx >= pointCount) continue;
        _liqpix& p = points[size_t(idx)];
        if (!(p.x >= float(xlo) && p.x <= float(xhi) && p.y >= float(ylo) && p.y <= float(yhi))) continue;
        const float dx = p.x - px, dy = p.y - py;
        const float d2 = dx * dx + dy * dy;
        // This also keeps the division by r below valid, since with a radius of 0 no point passes.
        if (!(d2 < r2)) continue;
        const float f = std::pow(std::sqrt(d2) / r, e);
        float P = (1 - f) * K;
        if (edgeDamp) {
          const float coord[4] = {p.x, p.y, p.x, p.y};
          for (int k = 0; k < 4; ++k) {
            const float g = std::fabs(edges[k] - coord[k]);
            // Each nearby edge multiplies the share, and closer than 3 pixels nothing moves. With
            // L at 40, a distance of 20 leaves a quarter, and in a corner 20 from two edges a
            // sixteenth.
            if (g < L) P = g < 3 ? 0 : P * g * g / (L * L);
          }
        }
        if (mode == 0) {
          // A and B are the dab's own step, so points are dragged along by a share of it.
          p.x += A * P;
          p.y += B * P;
          keepOnGrid(p);
          continue;
        }
        if (mode < 1 || mode > 3) continue;
        // A point at the very centre has no direction: it stays.
        if (dx == 0 && dy == 0) continue;
        // atan covers only the right half plane, so pi is added for points left of the centre.
        // With dx at 0 the quotient is infinite and gives a quarter turn up or down.
        double beta = std::atan(double(dy) / double(dx));
        if (dx < 0) beta += M_PI;
        double angle = beta;
        // Mode 1 moves points away from the centre, 3 towards it and 2 at right angles to the
        // radius; alt reverses each. The distance is P pixels, whatever the length of the step.
        if (mode == 1) angle = alt ? beta + M_PI : beta;
        else if (mode == 3) angle = alt ? beta : beta + M_PI;
        else angle = alt ? beta + M_PI + M_PI / 2 : beta + M_PI / 2;
        p.x = float(p.x + P * std::cos(angle));
        p.y = float(p.y + P * std::sin(angle));
        keepOnGrid(p);
      }
    }
}
