// Evaluation of the warp mesh into the per-pixel grid: the mesh is cut into
// nine sub-patches at the thirds, and every lifted pixel lands on the mean
// of its column curve and its row curve inside its sub-patch. Also the
// bilinear source map of gizmo mode and the bounds of the control points.
#include <algorithm>
#include <cmath>

#include "deform/warp_mesh.h"
#include "foundation/maths.h"
#include "stroke/beziers.h"

namespace {

_vec2d add(_vec2d a, _vec2d b) { return {a.x + b.x, a.y + b.y}; }
_vec2d sub(_vec2d a, _vec2d b) { return {a.x - b.x, a.y - b.y}; }

// The part of c on [t1, t2] (t1 < t2, both in the thirds).
_beziercurve piece(const _beziercurve& c, double t1, double t2) {
  // t2 has to be re-expressed on the remainder left by the first cut: for [1/3, 2/3], b covers
  // [1/3, 1], so the second cut falls at (1/3) / (2/3) = 0.5.
  _beziercurve a, b;
  if (t1 <= 0) {
    if (t2 >= 1) return c;
    _warptool::divBezier(c, &a, &b, t2);
    return a;
  }
  _warptool::divBezier(c, &a, &b, t1);
  if (t2 >= 1) return b;
  _beziercurve x, y;
  _warptool::divBezier(b, &x, &y, (t2 - t1) / (1 - t1));
  return x;
}

_vec2d at(const _beziercurve& c, double t) { return Beziers(c.p[0], c.p[1], c.p[2], c.p[3], t); }

}  // namespace

// Repeated interpolation: a, m, e lie on the control polygon, b and d on the lines between them,
// and both halves share mid, so they join without a gap. first must not point at c itself, because
// P[3] is read again after *first is written.
void _warptool::divBezier(const _beziercurve& c, _beziercurve* first, _beziercurve* second, double t) {
  const _vec2d *P = c.p;
  const _vec2d a = lerp(P[0], P[1], t), m = lerp(P[1], P[2], t), e = lerp(P[2], P[3], t);
  const _vec2d b = lerp(a, m, t), d = lerp(m, e, t);
  const _vec2d mid = Beziers(P[0], P[1], P[2], P[3], t);
  *first = {{P[0], a, b, mid}};
  *second = {{mid, d, e, P[3]}};
}

void _warptool::calculate() {
  // The bounds start inverted so that the first evaluated point replaces them. If the grid is too
  // small for cols x rows, no point is evaluated and the rectangle stays inverted, with outw =
  // -1999980 after the margin.
  outx1 = outy1 = 1000000;
  outx2 = outy2 = -1000000;
  const _vec2d *C = corners, *H = handles, *I = innerHandles;
  _beziercurve row[4], col[4];
  row[0] = {{C[0], H[0], H[1], C[1]}};
  // Handles are numbered clockwise, so the bottom row and the left column take theirs in reverse.
  // That makes each row run left to right and each column top to bottom, as the cutting into
  // thirds expects.
  row[3] = {{C[3], H[5], H[4], C[2]}};
  col[0] = {{C[0], H[7], H[6], C[3]}};
  col[3] = {{C[1], H[2], H[3], C[2]}};
  // The inner curves end on the outer ones, so the four outer curves must be filled in first. Rows
  // take the inner handles 7, 2, 6, 3 and columns 0, 5, 1, 4, which keeps the two handles of a
  // crossing independent.
  row[1] = {{at(col[0], 1 / 3.0), I[7], I[2], at(col[3], 1 / 3.0)}};
  row[2] = {{at(col[0], 2 / 3.0), I[6], I[3], at(col[3], 2 / 3.0)}};
  col[1] = {{at(row[0], 1 / 3.0), I[0], I[5], at(row[3], 1 / 3.0)}};
  col[2] = {{at(row[0], 2 / 3.0), I[1], I[4], at(row[3], 2 / 3.0)}};
  // Only the first column's length is tested; this relies on sizeGrid giving every column the same
  // length.
  if (int64_t(grid.size()) >= cols && cols > 0 && rows > 0 && int64_t(grid[0].points.size()) >= rows) {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) {
        const double u1 = i / 3.0, u2 = (i + 1) / 3.0, v1 = k / 3.0, v2 = (k + 1) / 3.0;
        const _beziercurve sides[4] = {piece(row[k], u1, u2), piece(col[i + 1], v1, v2), piece(row[k + 1], u1, u2),
                                       piece(col[i], v1, v2)};
        calcQuad(sides, u1, u2, v1, v2);
      }
  }
  outx1 -= 10, outy1 -= 10, outx2 += 10, outy2 += 10;
  outw = outx2 - outx1;
  outh = outy2 - outy1;
}

void _warptool::calcQuad(const _beziercurve* sides, double a, double b, double c, double d) {
  // An inner row and an inner column need not meet exactly at their crossing, so each corner is
  // taken from one curve: the top row, the right column twice, then the bottom row.
  const _vec2d q[4] = {sides[0].p[0], sides[1].p[0], sides[1].p[3], sides[2].p[0]};
  // Clockwise order again, which is why the bottom and left sides hand over their second handle
  // first.
  const _vec2d h[8] = {sides[0].p[1], sides[0].p[2], sides[1].p[1], sides[1].p[2],
                       sides[2].p[2], sides[2].p[1], sides[3].p[2], sides[3].p[1]};
  calcQuad(q, h, a, b, c, d);
}

void _warptool::calcQuad(const _vec2d* C, const _vec2d* H, double a, double, double c, double) {
  // Adding 0.5 before the cut absorbs rounding in a * 3, so 1/3 gives 1 and 2/3 gives 2.
  const int third = std::clamp(int(a * 3 + 0.5), 0, 2), rthird = std::clamp(int(c * 3 + 0.5), 0, 2);
  int nc, nr, c0, r0;
  double dc, dr;
  if (!fast) {
    // The last third takes whatever the two rounded ones leave, so the columns always add up: 10
    // columns split into 3, 3, 4 and 8 into 3, 3, 2.
    const int K = int(0.5 + cols / 3.0), R = int(0.5 + rows / 3.0);
    nc = third < 2 ? K : cols - 2 * K;
    nr = rthird < 2 ? R : rows - 2 * R;
    c0 = third * K, r0 = rthird * R;
    dc = nc, dr = nr;
  } else {
    // Coarse lines are counted instead of pixels and packed from index 0 of the grid: 100 columns
    // at step 10 give 3, 3 and 4 lines.
    const int Kf = int(cols / 3.0 / step), Rf = int(rows / 3.0 / step);
    nc = third < 2 ? Kf : int(cols / step) - 2 * Kf;
    nr = rthird < 2 ? Rf : int(rows / step) - 2 * Rf;
    c0 = third * Kf, r0 = rthird * Rf;
    // The last coarse line has to reach the far edge, so four lines are divided by 3 and get 0,
    // 1/3, 2/3, 1. Otherwise the edge of the preview would be missing.
    dc = third == 2 ? nc - 1 : nc;
    dr = rthird == 2 ? nr - 1 : nr;
  }
  if (nc <= 0 || nr <= 0) return;
  // Keeps the writes inside the grid; dc and dr keep the uncapped span, so the parameters do not
  // stretch.
  nc = std::min(nc, cols - c0);
  nr = std::min(nr, rows - r0);
  if (nc <= 0 || nr <= 0) return;
  bool moved = false;
  // Once a corner has moved more than 2 from its start, the final column and row are put exactly
  // on the mesh edge. Without this, a last third of 4 columns ends at 3/4.
  if (!fast)
    for (int k = 0; k < 4; ++k) moved = moved || getgipd(corners[k], startCorners[k]) > 2.0;
  // A single coarse line in the last third has no span (divisor 0): it
  // sits on the far side of the sub-patch, so every grid point is a number.
  auto param = [&](int i, int n, double div, bool last) {
    if (div <= 0 || (moved && last && i == n - 1)) return 1.0;
    return std::min(1.0, i / div);
  };
  std::vector<double> ts(static_cast<size_t>(nc)), ss(static_cast<size_t>(nr));
  for (int i = 0; i < nc; ++i) ts[size_t(i)] = param(i, nc, dc, third == 2);
  for (int j = 0; j < nr; ++j) ss[size_t(j)] = param(j, nr, dr, rthird == 2);
  // The mean of the column curve at t and the row curve at s.
  std::vector<_beziercurve> rowCurves(static_cast<size_t>(nr));
  for (int j = 0; j < nr; ++j) {
    const double s = ss[size_t(j)];
    const _vec2d L = Beziers(C[0], H[7], H[6], C[3], s), Q = Beziers(C[1], H[2], H[3], C[2], s);
    // The row curve at height s starts on the left side and ends on the right side. Its inner
    // points are offset from those ends by a blend of the top and bottom handle arms, weighted by
    // s.
    rowCurves[size_t(j)] = {{L, add(L, lerp(sub(H[0], C[0]), sub(H[5], C[3]), s)),
                             add(Q, lerp(sub(H[1], C[1]), sub(H[4], C[2]), s)), Q}};
  }
  for (int i = 0; i < nc; ++i) {
    const double t = ts[size_t(i)];
    const _vec2d A = Beziers(C[0], H[0], H[1], C[1], t), Z = Beziers(C[3], H[5], H[4], C[2], t);
    // The same construction across: the column curve at t hangs between top and bottom, its arms
    // blended from the left and right sides.
    const _vec2d A1 = add(A, lerp(sub(H[7], C[0]), sub(H[2], C[1]), t));
    const _vec2d Z1 = add(Z, lerp(sub(H[6], C[3]), sub(H[3], C[2]), t));
    std::vector<_vec2d>& column = grid[size_t(c0 + i)].points;
    for (int j = 0; j < nr; ++j) {
      const double s = ss[size_t(j)];
      const _vec2d v = Beziers(A, A1, Z1, Z, s);
      const _beziercurve& rc = rowCurves[size_t(j)];
      const _vec2d h = Beziers(rc.p[0], rc.p[1], rc.p[2], rc.p[3], t);
      const _vec2d p{(v.x + h.x) / 2, (v.y + h.y) / 2};
      column[size_t(r0 + j)] = p;
      // The limit of 2e9 keeps the conversion to int defined and leaves room for the margin of 10
      // added in calculate. The cut toward zero can lose up to one pixel, which that margin also
      // covers.
      if (p.x < outx1) outx1 = int(std::max(p.x, -2e9));
      if (p.y < outy1) outy1 = int(std::max(p.y, -2e9));
      if (p.x > outx2) outx2 = int(std::min(p.x, 2e9));
      if (p.y > outy2) outy2 = int(std::min(p.y, 2e9));
    }
  }
}

void _warptool::calcGizmo(const _vec2d* q, int w, int h) {
  // Cleared first, so each early return leaves the map switched off.
  gizmoOn = false;
  if (!q || w <= 0 || h <= 0) return;
  double mx = 1000000, my = 1000000;
  for (int k = 0; k < 4; ++k) mx = std::min(mx, q[k].x), my = std::min(my, q[k].y);
  const double xs[4] = {0, double(w), double(w), 0}, ys[4] = {0, 0, double(h), double(h)};
  // Rows (1, x y, x, y | x', y'), solved by elimination with partial pivoting.
  double m[4][6];
  for (int k = 0; k < 4; ++k) {
    m[k][0] = 1, m[k][1] = xs[k] * ys[k], m[k][2] = xs[k], m[k][3] = ys[k];
    m[k][4] = q[k].x - mx, m[k][5] = q[k].y - my;
  }
  // The row swap is essential: after the first column is cleared, the x y term is zero in every
  // row but that of corner (w, h), so the second pivot would otherwise be 0.
  for (int col = 0; col < 4; ++col) {
    int best = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[best][col])) best = r;
    if (std::fabs(m[best][col]) < 1e-12) return;
    if (best != col)
      for (int k = 0; k < 6; ++k) std::swap(m[col][k], m[best][k]);
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // The factor is taken before the loop, whose first pass overwrites m[r][col]. Rows above the
      // pivot are cleared too, so the solution is a plain division by the diagonal.
      const double f = m[r][col] / m[col][col];
      for (int k = col; k < 6; ++k) m[r][k] -= f * m[col][k];
    }
  }
  for (int k = 0; k < 4; ++k) gizmoMap[k] = m[k][4] / m[k][k], gizmoMap[4 + k] = m[k][5] / m[k][k];
  gizmoOn = true;
}

// The result is relative to the smallest x and y of the quadrilateral, which calcGizmo subtracted.
// A plain doubling in width has a[2] = 2 and the other x terms 0, so c = 3 gives 6.
void _warptool::gizmoSource(double c, double r, int* sx, int* sy) const {
  const double* a = gizmoMap;
  *sx = int(a[0] + a[1] * c * r + a[2] * c + a[3] * r + 0.5);
  *sy = int(a[4] + a[5] * c * r + a[6] * c + a[7] * r + 0.5);
}

void _warptool::controlBounds(int* x1, int* y1, int* x2, int* y2) const {
  double lx = 1000000, ly = 1000000, hx = -1000000, hy = -1000000;
  auto take = [&](_vec2d p) {
    lx = std::min(lx, p.x), ly = std::min(ly, p.y);
    hx = std::max(hx, p.x), hy = std::max(hy, p.y);
  };
  for (const _vec2d& p : corners) take(p);
  for (int k = 0; k < 8; ++k) take(handles[k]), take(innerHandles[k]);
  // Clamped before the conversion so that neither it nor the margin of 3 can overflow.
  auto trunc = [](double v) { return int(std::clamp(v, -2e9, 2e9)); };
  *x1 = trunc(lx) - 3, *y1 = trunc(ly) - 3, *x2 = trunc(hx) + 3, *y2 = trunc(hy) + 3;
}
