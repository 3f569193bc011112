// The warp mesh: its reset to the frame, whole-mesh moves and the free
// editing mathematics (free move of the inside, follow-up of the inner
// handles, mirrored edits).
#include <cmath>
#include <new>
#include <stdexcept>

#include "deform/warp_mesh.h"
#include "foundation/maths.h"

// The entries follow the index order of the mesh arrays, and freeMove pairs them by index.
// Reordering either side alone would weight the wrong points.
const _warpnominal kWarpCornerAt[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
const _warpnominal kWarpHandleAt[8] = {{1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {0, 1}};
const _warpnominal kWarpInnerAt[8] = {{1, 1}, {2, 1}, {2, 1}, {2, 2}, {2, 2}, {1, 2}, {1, 2}, {1, 1}};

namespace {

_vec2d add(_vec2d a, _vec2d b) { return {a.x + b.x, a.y + b.y}; }
_vec2d scale(_vec2d a, double k) { return {a.x * k, a.y * k}; }

// The signed shortest turn by x, in (-pi, pi], in single precision.
double wrap(double x) {
  const auto r = raznicaUglov(0.f, float(x));
  return double(r.first) * double(r.second);
}

_vec2d turned(_vec2d p, _vec2d o, double delta) {
  const double r = getgipd(o, p);
  // A point on the centre has no direction to turn, so it stays put.
  if (r == 0) return p;
  const double t = getAlfad(o, p) + delta;
  return {o.x + r * std::cos(t), o.y + r * std::sin(t)};
}

// Each table gives the index of the point across the patch: in X, corner 0 swaps with 1 and handle
// 2 with 7; in Y, corner 0 swaps with 3 and handle 0 with 5. Applying a table twice returns the
// original index.
constexpr int kMirrorCornerX[4] = {1, 0, 3, 2};
constexpr int kMirrorCornerY[4] = {3, 2, 1, 0};
constexpr int kMirrorHandleX[8] = {1, 0, 7, 6, 5, 4, 3, 2};
constexpr int kMirrorHandleY[8] = {5, 4, 3, 2, 1, 0, 7, 6};

}  // namespace

void _warptool::resetPosition(const _vec2d frame[4]) {
  for (int k = 0; k < 4; ++k) corners[k] = frame[k];
  active = true;
  const _vec2d *C = corners;
  handles[0] = lerp(C[0], C[1], 1 / 3.0);
  handles[1] = lerp(C[0], C[1], 2 / 3.0);
  handles[2] = lerp(C[1], C[2], 1 / 3.0);
  handles[3] = lerp(C[1], C[2], 2 / 3.0);
  handles[4] = lerp(C[3], C[2], 2 / 3.0);
  handles[5] = lerp(C[3], C[2], 1 / 3.0);
  // Measured from the bottom corner upwards, so a third here is v = 2/3, as the clockwise
  // numbering requires.
  handles[6] = lerp(C[3], C[0], 1 / 3.0);
  handles[7] = lerp(C[0], C[3], 1 / 3.0);
  const _vec2d A = lerp(C[0], C[3], 1 / 3.0), B = lerp(C[1], C[2], 1 / 3.0);
  const _vec2d E = lerp(C[0], C[3], 2 / 3.0), F = lerp(C[1], C[2], 2 / 3.0);
  // The two handles of a crossing start at the same place and only separate through later edits.
  innerHandles[0] = innerHandles[7] = lerp(A, B, 1 / 3.0);
  innerHandles[1] = innerHandles[2] = lerp(A, B, 2 / 3.0);
  innerHandles[3] = innerHandles[4] = lerp(E, F, 2 / 3.0);
  innerHandles[5] = innerHandles[6] = lerp(E, F, 1 / 3.0);
  // The start copies are the undeformed reference: presets measure arms and angles from them, and
  // calcQuad compares the corners with them.
  for (int k = 0; k < 8; ++k) startHandles[k] = handles[k], startInnerHandles[k] = innerHandles[k];
  for (int k = 0; k < 4; ++k) startCorners[k] = corners[k];
}

bool _warptool::sizeGrid(int32_t c, int32_t r) {
  if (c <= 0 || r <= 0) return false;
  try {
    // A size that is refused returns before this point with the grid untouched. cols and rows are
    // not set here and must agree with the sizes given.
    grid.resize(size_t(c));
    for (_tmpvec& col : grid) col.points.resize(size_t(r));
  } catch (const std::bad_alloc&) {
    // A failure halfway would leave columns of unequal length, so everything is released, the
    // accumulation arrays included.
    clearMemory();
    return false;
  } catch (const std::length_error&) {
    clearMemory();
    return false;
  }
  return true;
}

void _warptool::clearMemory() {
  // Swapping with an empty vector gives the storage back, which clear() would not do.
  std::vector<float>().swap(accum);
  std::vector<float>().swap(weights);
  // With a zero width and height accAt returns -1 for every pixel, so no index into the released
  // arrays is produced.
  accW = accH = 0;
  for (_tmpvec& col : grid) std::vector<_vec2d>().swap(col.points);
  std::vector<_tmpvec>().swap(grid);
}

void _warptool::switchToMode(int m, _vec2d centre, const _vec2d frame[4]) {
  mode = m;
  if (m == 0) return;
  // setForms divides the handle's height by rows / 2, so most presets begin at full bend. Mode 2
  // begins lower: 240 rows put the handle 100 above the centre, a bend of 100 / 120 = 0.83.
  const double h = m == 2 ? rows / 2.4 : double(rows / 2);
  bendHandle = {centre.x, centre.y - h};
  setForms(0, centre, frame);
}

void _warptool::translate(_vec2d d) {
  // In a preset the visible mesh is left alone until setForms rebuilds it from the frame; only the
  // start copies and the bend handle shift.
  const bool preset = mode != 0;
  _vec2d* C = preset ? startCorners : corners;
  _vec2d* H = preset ? startHandles : handles;
  _vec2d* I = preset ? startInnerHandles : innerHandles;
  for (int k = 0; k < 4; ++k) C[k] = add(C[k], d);
  for (int k = 0; k < 8; ++k) H[k] = add(H[k], d), I[k] = add(I[k], d);
  bendHandle = add(bendHandle, d);
}

void _warptool::rotateAbout(_vec2d o, double delta) {
  const bool preset = mode != 0;
  _vec2d* C = preset ? startCorners : corners;
  _vec2d* H = preset ? startHandles : handles;
  _vec2d* I = preset ? startInnerHandles : innerHandles;
  for (int k = 0; k < 4; ++k) C[k] = turned(C[k], o, delta);
  for (int k = 0; k < 8; ++k) H[k] = turned(H[k], o, delta), I[k] = turned(I[k], o, delta);
}

void _warptool::mirrorAbout(_vec2d o, bool horizontal) {
  // Each point is reflected on its own and keeps its index, so after a horizontal flip corner 0
  // lies on the other side. With o.x = 50, x = 20 becomes 80. Live points and start copies are
  // both flipped, whatever the mode.
  auto flip = [&](_vec2d& p) {
    if (horizontal) p.x = 2 * o.x - p.x;
    else p.y = 2 * o.y - p.y;
  };
  for (_vec2d* set : {corners, startCorners})
    for (int k = 0; k < 4; ++k) flip(set[k]);
  for (_vec2d* set : {handles, innerHandles, startHandles, startInnerHandles})
    for (int k = 0; k < 8; ++k) flip(set[k]);
}

// ======== Follow-ups ================================================================

void _warptool::addDop_bezp(int i, _vec2d d) {
  // For a moved edge handle, the matching inner handle on the next parallel curve and the one on
  // the curve after it. Handle 0 on the top row leads to 7 on the second row and 6 on the third.
  static constexpr int nearer[8] = {7, 2, 1, 4, 3, 6, 5, 0};
  static constexpr int farther[8] = {6, 3, 0, 5, 2, 7, 4, 1};
  if (i < 0 || i > 7) return;
  // The follow-up fades with distance from the edge: a move of 100 shifts the near handle by 29.63
  // and the far one by about 3.7.
  innerHandles[nearer[i]] = add(innerHandles[nearer[i]], scale(d, 0.2963));
  innerHandles[farther[i]] = add(innerHandles[farther[i]], scale(d, 0.03703333333333331));
}

void _warptool::addDop_ps(int i, _vec2d d) {
  if (i < 0 || i > 7) return;
  // Flipping the lowest bit pairs 0 with 1, 2 with 3 and so on: the matching handle on the
  // neighbouring inner curve of the same direction, never the other handle of the same crossing.
  const int partner = i ^ 1;
  innerHandles[partner] = add(innerHandles[partner], scale(d, 0.5));
}

// ======== Free move =================================================================

void _warptool::freeMove(_vec2d d) {
  const double u = freeMoveStart.x, v = freeMoveStart.y;
  const double a = 1 / 3.0, b = 2 / 3.0;
  // Each cell by its top-left corner in thirds, with its test.
  struct _cell {
    int x0, y0;
    bool in, centre;
  };
  // u and v are the grab position in patch units, 0 to 1. A grab exactly on one of the four inner
  // crossings satisfies only the centre test, which the presets rely on.
  const _cell cells[9] = {
      {1, 1, a <= u && u <= b && a <= v && v <= b, true},
      {0, 0, u < a && v < a, false},
      {2, 0, u > b && v < a, false},
      {2, 2, u > b && v > b, false},
      {0, 2, u < a && v > b, false},
      {1, 0, a <= u && u < b && v < a, false},
      {1, 2, a <= u && u < b && v > b, false},
      {0, 1, u < a && a < v && v < b, false},
      {2, 1, u >= b && a < v && v < b, false},
  };
  auto inCell = [](const _cell& c, _warpnominal n) {
    return (n.u == c.x0 || n.u == c.x0 + 1) && (n.v == c.y0 || n.v == c.y0 + 1);
  };
  // Distances use the nominal positions, not the bent ones, so the weights do not depend on how
  // far the mesh is already deformed or on the order of the loops.
  auto dist = [&](_warpnominal n) { return std::sqrt((u - n.u / 3.0) * (u - n.u / 3.0) + (v - n.v / 3.0) * (v - n.v / 3.0)); };
  for (const _cell& cell : cells) {
    if (!cell.in) continue;
    for (int k = 0; k < 8; ++k) {
      if (!inCell(cell, kWarpInnerAt[k])) continue;
      const double r = 3 * dist(kWarpInnerAt[k]);
      // Beyond one third of the patch the factor 1 - r would turn negative and push the handle
      // against the drag.
      if (r > 1) continue;
      // A grab on a crossing has r = 0 and moves both its handles by 2.25 d; addDop_ps then gives
      // half of that to their partners. Halfway, in the centre cell, the weight is 0.5 * 2.625 =
      // 1.31.
      const double w = (1 - r) * lerp(2.25, cell.centre ? 3.0 : 3.5, r);
      innerHandles[k] = add(innerHandles[k], scale(d, w));
      addDop_ps(k, scale(d, w));
    }
    for (int k = 0; k < 8; ++k) {
      if (!inCell(cell, kWarpHandleAt[k])) continue;
      const double r = 3 * dist(kWarpHandleAt[k]);
      if (r > 1) continue;
      const double w = (1 - r) * lerp(2.0, 4.5, r);
      handles[k] = add(handles[k], scale(d, w));
      addDop_bezp(k, scale(d, w));
    }
    for (int k = 0; k < 4; ++k) {
      if (!inCell(cell, kWarpCornerAt[k])) continue;
      // Dividing by the square root of 2 measures against the cell's diagonal, so r stays within 1
      // for a grab inside the patch and no cut-off is needed. A grab on the corner itself moves it
      // by exactly d.
      const double r = 3 * dist(kWarpCornerAt[k]) / 1.4142135623730951;
      const double w = (1 - r) * lerp(1.0, 2.5, r);
      corners[k] = add(corners[k], scale(d, w));
    }
  }
}

// ======== Mirrored edits ============================================================

void _warptool::makeSymmetry(int second, _vec2d p, _vec2d q, bool shift, bool alt, const _vec2d frame[4]) {
  useMirrorX = mirrorX || shift;
  useMirrorY = mirrorY || alt;
  if (!useMirrorX && !useMirrorY) return;
  // alpha is the direction of the frame's right side and beta that of the drag, so the mirrored
  // moves follow a rotated frame. The dragged point itself is not moved here, only its partners.
  const double alpha = getAlfad(frame[2], frame[1]);
  const double beta = getAlfad(q, p);
  const double len = getgipd(p, q);
  const int i = handleIndex, k = dragKind;
  auto movePartner = [&](int j, double theta) {
    const _vec2d m{len * std::cos(theta), len * std::sin(theta)};
    if (k == 0) {
      if (j >= 0 && j < 4) corners[j] = add(corners[j], m);
    } else if (j >= 0 && j < 8) {
      handles[j] = add(handles[j], m);
      addDop_bezp(j, m);
    }
  };
  auto partnerX = [&](int j) { return k == 0 ? (j >= 0 && j < 4 ? kMirrorCornerX[j] : -1) : (j >= 0 && j < 8 ? kMirrorHandleX[j] : -1); };
  auto partnerY = [&](int j) { return k == 0 ? (j >= 0 && j < 4 ? kMirrorCornerY[j] : -1) : (j >= 0 && j < 8 ? kMirrorHandleY[j] : -1); };
  // This reflects the drag across the side's direction. In an upright frame alpha is -pi/2, so a
  // drag to the right (beta 0) gives -pi, a move to the left.
  if (second == 0 && useMirrorX) movePartner(partnerX(i), alpha - wrap(beta - alpha));
  if (useMirrorY) {
    // In the nested call pi - beta reverses the horizontal part of the drag before the vertical
    // reflection is applied.
    const double b2 = second == 1 ? double(pi) - beta : beta;
    movePartner(partnerY(i), alpha - wrap(b2 - (alpha + double(pi))));
    if (second == 0 && useMirrorX && partnerX(i) >= 0) {
      // The nested call reads handleIndex, so it is lent the X partner and then restored. Its Y
      // partner is the diagonal point: corner 0 goes to 1, then to 2. second = 1 stops further
      // nesting.
      handleIndex = partnerX(i);
      makeSymmetry(1, p, q, shift, alt, frame);
      handleIndex = i;
    }
  }
}

void _warptool::makeSymmetry_forFreeMove(int second, _vec2d p, _vec2d q, bool shift, bool alt, const _vec2d frame[4]) {
  useMirrorX = mirrorX || shift;
  useMirrorY = mirrorY || alt;
  if (!useMirrorX && !useMirrorY) return;
  const double alpha = getAlfad(frame[2], frame[1]);
  const double beta = getAlfad(q, p);
  const double len = getgipd(p, q);
  const _vec2d grab = freeMoveStart;
  auto polarMove = [&](double theta, _vec2d at) {
    // freeMove takes its grab from freeMoveStart, so the mirrored position is put there for the
    // one call and the real grab is put back afterwards.
    freeMoveStart = at;
    freeMove({len * std::cos(theta), len * std::sin(theta)});
    freeMoveStart = grab;
  };
  if (second == 0 && useMirrorX) polarMove(alpha - wrap(beta - alpha), {1 - grab.x, grab.y});
  if (useMirrorY) {
    const double b2 = second == 1 ? double(pi) - beta : beta;
    polarMove(alpha - wrap(b2 - (alpha + double(pi))), {grab.x, 1 - grab.y});
    if (second == 0 && useMirrorX) {
      // With both mirrors on, the nested call starts from the X image and adds the diagonal one: a
      // grab at (0.2, 0.3) also acts at (0.8, 0.3), (0.2, 0.7) and (0.8, 0.7).
      freeMoveStart = {1 - grab.x, grab.y};
      makeSymmetry_forFreeMove(1, p, q, shift, alt, frame);
      freeMoveStart = grab;
    }
  }
}
