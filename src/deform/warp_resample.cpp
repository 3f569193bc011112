// Resampling of the lifted pixels through the warp grid: every pixel is
// splatted at its grid position into float sums, stretched cells are filled
// with interpolated samples, the sums are normalised and the boundary curves
// feathered; the coarse path for large frames writes one sample per covered
// pixel. Work arrays cover only the rectangle the caller asks for.
#include <algorithm>
#include <cmath>
#include <new>

#include "aids/kaleidoscope_pattern.h"
#include "deform/warp_mesh.h"
#include "foundation/maths.h"
#include "stroke/beziers.h"

namespace {

// The row is widened to size_t before the multiplication, so the offset does not overflow int in a
// large buffer. Neither c nor r is checked here; callers keep them inside the frame.
_rgba rgbaAt(const uint8_t* buf, int cols, int c, int r) {
  const uint8_t* s = buf + (size_t(r) * cols + c) * 4;
  return {s[0], s[1], s[2], s[3]};
}

bool finite(_vec2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The parameter range [v0, v1] of the segment a + v (b - a), v in [0, 1],
// that lies in the rectangle; false when none does.
bool clipSegment(_vec2d a, _vec2d b, double x1, double y1, double x2, double y2, double* v0, double* v1) {
  // Each k is one side of the rectangle, and the segment is inside that side while p[k] * v <=
  // q[k]. From (0, 0) to (10, 0) against x 2..6, y -1..1, the left side raises lo to 0.2 and the
  // right side lowers hi to 0.6.
  double lo = 0, hi = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x1, x2 - a.x, a.y - y1, y2 - a.y};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so there is nothing to divide by: it lies wholly
    // outside when q is negative, and otherwise the side sets no limit.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) lo = std::max(lo, t);
    else hi = std::min(hi, t);
    if (lo > hi) return false;
  }
  *v0 = lo, *v1 = hi;
  return true;
}

}  // namespace

// Starts a fresh accumulation, so it has to run before every resample. An empty rectangle also
// returns true but leaves empty arrays, which is why the users of accum test for that themselves.
bool _warptool::prepareAccum(int x1, int y1, int x2, int y2) {
  accX = x1, accY = y1;
  accW = std::max(0, x2 - x1), accH = std::max(0, y2 - y1);
  const int64_t n = int64_t(accW) * accH * 4;
  try {
    accum.assign(size_t(n), 0.f);
    weights.assign(size_t(n), 0.f);
  } catch (const std::bad_alloc&) {
    // Swapping with a temporary gives the memory back, which clear() need not do. Both arrays go,
    // so a failure halfway leaves no mismatched pair.
    std::vector<float>().swap(accum);
    std::vector<float>().swap(weights);
    accW = accH = 0;
    return false;
  }
  accumStride = accW * 4;
  srcStride = cols * 4;
  return true;
}

// Splats one sample over the four pixels around p with bilinear weights. The range test comes
// first because converting a non-finite or huge coordinate to an integer is undefined.
void _warptool::calcPixel(_vec2d p, const uint8_t* src) {
  if (!finite(p) || p.x < accX - 2.0 || p.y < accY - 2.0 || p.x > double(accX) + accW + 1 ||
      p.y > double(accY) + accH + 1)
    return;
  // Floor, not truncation, keeps the fractions in 0..1 for negative positions too. For p = (10.25,
  // 4.5) the pixels start at (10, 4) and the weights are 0.375, 0.125, 0.375 and 0.125.
  const double fpx = std::floor(p.x), fpy = std::floor(p.y);
  const int64_t px = int64_t(fpx), py = int64_t(fpy);
  const float fx = float(p.x - fpx), fy = float(p.y - fpy);
  float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  // Tiny shares are dropped so they do not open pixels of their own. The weights then need not add
  // up to 1, because each channel is later divided by the weight it really received.
  for (float& v : w)
    if (v < 0.01f) v = 0;
  const float A = src[3];
  for (int n = 0; n < 4; ++n) {
    if (w[n] == 0) continue;
    const int64_t k = accAt(px + (n & 1), py + (n >> 1));
    if (k < 0) continue;
    float* s = &accum[size_t(k)];
    float* g = &weights[size_t(k)];
    // Alpha collects the weight of every sample, colour only that of samples with some alpha.
    // Transparent neighbours therefore lower the coverage of a pixel without darkening its colour.
    s[3] += A * w[n], g[3] += w[n];
    if (A != 0)
      for (int ch = 0; ch < 3; ++ch) s[ch] += src[ch] * w[n], g[ch] += w[n];
  }
}

// Fills the cell between columns c, c + 1 and rows r, r + 1, which must exist in the grid. False
// means that no edge exceeds the limit and the caller should splat the single pixel; true means
// the cell is dealt with, even if nothing was drawn.
bool _warptool::calcRomb(int c, int r, const uint8_t* buffer) {
  const _vec2d P00 = grid[size_t(c)].points[size_t(r)], P10 = grid[size_t(c) + 1].points[size_t(r)];
  const _vec2d P01 = grid[size_t(c)].points[size_t(r) + 1], P11 = grid[size_t(c) + 1].points[size_t(r) + 1];
  if (!(getgipdNS(P00, P10) > 2.4 || getgipdNS(P00, P01) > 2.4 || getgipdNS(P01, P11) > 2.4 ||
        getgipdNS(P10, P11) > 2.4))
    return false;
  if (!finite(P00) || !finite(P10) || !finite(P01) || !finite(P11)) return true;
  // Nothing of a cell outside the work arrays can land in them.
  const double lx = std::min({P00.x, P10.x, P01.x, P11.x}), hx = std::max({P00.x, P10.x, P01.x, P11.x});
  const double ly = std::min({P00.y, P10.y, P01.y, P11.y}), hy = std::max({P00.y, P10.y, P01.y, P11.y});
  const double rx1 = accX - 1.0, ry1 = accY - 1.0, rx2 = double(accX) + accW, ry2 = double(accY) + accH;
  if (hx < rx1 || lx > rx2 || hy < ry1 || ly > ry2) return true;
  // A cell stretched far beyond the arrays is sampled no finer than their size needs.
  const double cap = 4.0 * (accW + accH) + 8;
  // The 1 added here and in e1 keeps the divisors above zero when an edge has no length, and makes
  // the samples lie closer than one pixel along the measured edges unless the cap applies.
  const double e = std::min(getgipd(P00, P10), cap), f = std::min(getgipd(P00, P01) + 1, cap);
  _rgba p00, p10, p01, p11;
  if (gizmoOn) {
    int sx, sy;
    gizmoSource(c, r, &sx, &sy);
    if (sx < 0 || sy < 0 || sx >= cols || sy >= rows) return true;
    // On the last column or row the pixel stands in for its missing neighbours.
    const int sx1 = std::min(sx + 1, cols - 1), sy1 = std::min(sy + 1, rows - 1);
    p00 = rgbaAt(buffer, cols, sx, sy), p10 = rgbaAt(buffer, cols, sx1, sy);
    p01 = rgbaAt(buffer, cols, sx, sy1), p11 = rgbaAt(buffer, cols, sx1, sy1);
  } else {
    p00 = rgbaAt(buffer, cols, c, r), p10 = rgbaAt(buffer, cols, c + 1, r);
    p01 = rgbaAt(buffer, cols, c, r + 1), p11 = rgbaAt(buffer, cols, c + 1, r + 1);
  }
  uint8_t out[4];
  const double e1 = e + 1;
  for (int i = 0; i <= f; ++i) {
    const double m = i / f;
    const _vec2d L = lerp(P00, P01, m), R = lerp(P10, P11, m);
    double v0, v1;
    if (!clipSegment(L, R, rx1 - 1, ry1 - 1, rx2 + 1, ry2 + 1, &v0, &v1)) continue;
    // Turns the clipped range into sample numbers, rounding outwards so that the ends are not
    // lost. With e1 = 20 and a range of 0.31 to 0.62, j runs from 6 to 13.
    const int jlo = std::max(0, int(std::floor(v0 * e1))), jhi = int(std::min(e1, std::ceil(v1 * e1)));
    for (int j = jlo; j <= jhi; ++j) {
      const double v = j / e1;
      // The corners are handed over going round the cell, so p11 comes before p01.
      bilinearAlpha(out, float(v), float(m), p00, p10, p11, p01);
      calcPixel(lerp(L, R, v), out);
    }
  }
  return true;
}

// Expects arrays fresh from prepareAccum, because the sums are normalised in place at the end. The
// limits apply only to pixels splatted singly; filled cells are bounded by the work arrays
// instead.
void _warptool::resampleFull(const uint8_t* src, double limX1, double limY1, double limX2, double limY2) {
  if (!src || accum.empty() || int64_t(grid.size()) < cols) return;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      // The last column and row have no cell of their own and go on as single pixels. The index
      // tests must stay in front, since calcRomb reads the next column and row.
      if (c < cols - 1 && r < rows - 1 && calcRomb(c, r, src)) continue;
      const _vec2d p = grid[size_t(c)].points[size_t(r)];
      if (!(p.x >= limX1 && p.x < limX2 && p.y >= limY1 && p.y < limY2)) continue;
      if (gizmoOn) {
        int sx, sy;
        gizmoSource(c, r, &sx, &sy);
        if (sx < 0 || sy < 0 || sx >= cols || sy >= rows) continue;
        calcPixel(p, src + (size_t(sy) * cols + sx) * 4);
      } else {
        calcPixel(p, src + (size_t(r) * cols + c) * 4);
      }
    }
  // An opaque and a transparent sample of weight 0.5 each give alpha 127.5 / 1 but colour sum /
  // 0.5, the full colour of the opaque one. The feathering needs this final alpha, so it follows.
  for (size_t k = 0; k < accum.size(); ++k)
    if (weights[k] != 0) accum[k] = std::min(255.f, accum[k] / weights[k]);
  makeAntialiasing();
}

// Walks the four boundary curves and probes 2.5 pixels to one side. Where alpha there is zero the
// edge is exposed, and the alpha of pixels close to the curve is faded.
void _warptool::makeAntialiasing() {
  if (accum.empty()) return;
  const _vec2d *C = corners, *H = handles;
  const _vec2d curves[4][4] = {{C[0], H[0], H[1], C[1]},
                               {C[1], H[2], H[3], C[2]},
                               {C[2], H[4], H[5], C[3]},
                               {C[3], H[6], H[7], C[0]}};
  struct _probe {
    _vec2d X, Y;
  };
  std::vector<_probe> outside;
  for (const auto& P : curves) {
    // A curve whose points differ by less than a pixel in x or in y is practically an upright or
    // level line and is left unfeathered.
    auto flatIn = [&](double _vec2d::*axis) {
      return int(P[1].*axis - P[0].*axis) == 0 && int(P[2].*axis - P[0].*axis) == 0 &&
             int(P[3].*axis - P[0].*axis) == 0;
    };
    if (flatIn(&_vec2d::x) || flatIn(&_vec2d::y)) continue;
    // L only sets the number of chords. It need not be the true length, because each chord is
    // walked in steps of one pixel below.
    const double L = getgipd(P[0], P[1]) + getgipd(P[2], P[3]) / 2;
    if (!(L > 0) || !std::isfinite(L)) continue;
    outside.clear();
    for (int k = 0; k < L; ++k) {
      const _vec2d S = Beziers(P[0], P[1], P[2], P[3], std::min(1.0, k / L));
      const _vec2d T = Beziers(P[0], P[1], P[2], P[3], std::min(1.0, (k + 1) / L));
      const _vec2d d{T.x - S.x, T.y - S.y};
      const double len = std::hypot(d.x, d.y);
      if (len == 0) continue;
      // The chord turned by a quarter and scaled to 2.5: a chord running right, (1, 0), gives (0,
      // -2.5), which lies above the top edge of an unturned mesh.
      const _vec2d o{2.5 * d.y / len, -2.5 * d.x / len};
      for (int s = 0; s < len; ++s) {
        const double f = s / len;
        const _vec2d Y{S.x + f * d.x, S.y + f * d.y};
        const _vec2d X{Y.x + o.x, Y.y + o.y};
        const int64_t at = accAt(int64_t(X.x), int64_t(X.y));
        // Probes are gathered for the whole curve before any alpha changes. Fading at once would
        // make later probes of the same curve find zeros that the fade itself produced.
        if (at >= 0 && accum[size_t(at) + 3] == 0) outside.push_back({X, Y});
      }
    }
    for (const _probe& pr : outside) {
      for (int64_t y = int64_t(pr.X.y - 3.5); y < pr.X.y + 4.5; ++y)
        for (int64_t x = int64_t(pr.X.x - 3.5); x < pr.X.x + 4.5; ++x) {
          const double D = std::hypot(x - pr.X.x, y - pr.X.y);
          if (D > 3.5 || std::hypot(x - pr.Y.x, y - pr.Y.y) > 1.42) continue;
          const int64_t at = accAt(x, y);
          if (at < 0) continue;
          // The factor is 0 up to distance 2 from the probe, 0.5 at 2.75 and 1 at 3.5.
          // Neighbouring probes reach the same pixel, and their factors multiply.
          accum[size_t(at) + 3] *= D < 2 ? 0.f : float(1 - (3.5 - D) / 1.5);
        }
    }
  }
}

void _warptool::drawFull(uint8_t* rgba, int W, int H, int x1, int y1, int x2, int y2) const {
  if (accum.empty() || !rgba) return;
  // The intersection with the work rectangle keeps accAt within the arrays for each pixel visited
  // below.
  const int ya = std::max({y1, accY, 0}), yb = std::min({y2, accY + accH, H});
  const int xa = std::max({x1, accX, 0}), xb = std::min({x2, accX + accW, W});
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      const float* s = &accum[size_t(accAt(x, y))];
      uint8_t* d = rgba + (size_t(y) * W + x) * 4;
      const float A = s[3];
      if (A == 255) {
        for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(int(s[ch] + 0.5f));
        continue;
      }
      // Colours in the sums are not premultiplied, so the blend multiplies them by alpha here. The
      // fourth byte of the target stays as it is.
      const float a = std::clamp(A * 0.0039215686f, 0.f, 1.f);
      if (a == 0) continue;
      for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(int(s[ch] * a + d[ch] * (1 - a) + 0.5f));
    }
}

// Expects the grid to hold the coarse lines that calculate makes with fast set and this same step.
// It writes the nearest source pixel straight into the arrays, so no normalising follows.
void _warptool::addcutdFast_superfast(const uint8_t* src, uint8_t* rgba, int W, int H, int x1, int y1, int x2, int y2) {
  if (!src || !rgba || accum.empty() || step <= 0) return;
  const int N = int(cols / step), M = int(rows / step);
  const int a = int(cols / 3.0 / step), b = int(rows / 3.0 / step);
  if (N > int(grid.size())) return;
  // Source position of coarse line j: its first pixel, first line and spacing.
  auto lineOf = [](int j, int n, int third1, double size, double* start, int* j0, double* g) {
    const int t = j < third1 ? 0 : j < 2 * third1 ? 1 : 2;
    *start = t * size / 3;
    *j0 = t * third1;
    *g = t < 2 ? (size / 3) / third1 : (size / 3) / (n - 2 * third1 - 1);
  };
  const double rx1 = std::max(0, accX), ry1 = std::max(0, accY);
  const double rx2 = std::min(W, accX + accW), ry2 = std::min(H, accY + accH);
  for (int j = 0; j + 1 < N; ++j) {
    double x0, g;
    int j0;
    lineOf(j, N, a, cols, &x0, &j0, &g);
    if (!std::isfinite(g)) continue;
    for (int k = 0; k + 1 < M; ++k) {
      double y0, h;
      int k0;
      lineOf(k, M, b, rows, &y0, &k0, &h);
      if (!std::isfinite(h)) continue;
      const _vec2d P00 = grid[size_t(j)].points[size_t(k)], P10 = grid[size_t(j) + 1].points[size_t(k)];
      const _vec2d P01 = grid[size_t(j)].points[size_t(k) + 1], P11 = grid[size_t(j) + 1].points[size_t(k) + 1];
      if (!finite(P00) || !finite(P10) || !finite(P01) || !finite(P11)) continue;
      const double lx = std::min({P00.x, P10.x, P01.x, P11.x}), hx = std::max({P00.x, P10.x, P01.x, P11.x});
      const double ly = std::min({P00.y, P10.y, P01.y, P11.y}), hy = std::max({P00.y, P10.y, P01.y, P11.y});
      if (hx < rx1 || lx >= rx2 || hy < ry1 || ly >= ry2) continue;
      const double cap = 4.0 * (accW + accH) + 8;
      // The longer of two opposite edges counts, so samples stay less than a pixel apart on both
      // unless the cap applies. The 2 also rules out a zero divisor.
      const double D = std::min(std::max(getgipd(P00, P10), getgipd(P01, P11)) + 2, cap);
      const double E = std::min(std::max(getgipd(P00, P01), getgipd(P10, P11)) + 2, cap);
      for (int s = 0; s <= E; ++s) {
        const double n = s / E;
        const _vec2d L = lerp(P00, P01, n), R = lerp(P10, P11, n);
        double v0, v1;
        if (!clipSegment(L, R, rx1 - 1, ry1 - 1, rx2 + 1, ry2 + 1, &v0, &v1)) continue;
        const int llo = std::max(0, int(std::floor(v0 * D))), lhi = int(std::min(D, std::ceil(v1 * D)));
        for (int l = llo; l <= lhi; ++l) {
          const double u = l / D;
          const _vec2d q = lerp(L, R, u);
          if (!(q.x >= rx1 && q.x < rx2 && q.y >= ry1 && q.y < ry2)) continue;
          int sx = int(x0 + g * ((j - j0) + u) + 0.5), sy = int(y0 + h * ((k - k0) + n) + 0.5);
          if (gizmoOn) gizmoSource(sx, sy, &sx, &sy);
          if (sx < 0 || sy < 0 || sx >= cols || sy >= rows) continue;
          const int64_t at = accAt(int64_t(q.x), int64_t(q.y));
          if (at < 0) continue;
          const uint8_t* p = src + (size_t(sy) * cols + sx) * 4;
          // A later sample replaces an earlier one instead of adding to it. Only the first weight
          // of the pixel is set, as a mark that it was written.
          for (int ch = 0; ch < 4; ++ch) accum[size_t(at) + ch] = p[ch];
          weights[size_t(at)] = 1;
        }
      }
    }
  }
  const int ya = std::max({y1, accY, 0}), yb = std::min({y2, accY + accH, H});
  const int xa = std::max({x1, accX, 0}), xb = std::min({x2, accX + accW, W});
  for (int y = ya; y < yb; ++y)
    for (int x = xa; x < xb; ++x) {
      // A filled gap keeps its zero weight, so the copy does not run on: of two empty pixels in a
      // row only the first is filled.
      const size_t at = size_t(accAt(x, y));
      float* s = &accum[at];
      uint8_t* d = rgba + (size_t(y) * W + x) * 4;
      if (s[3] == 255) {
        for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(s[ch]);
        continue;
      }
      // A one-pixel gap takes its left neighbour.
      if (weights[at] == 0 && x > accX && weights[at - 4] != 0)
        for (int ch = 0; ch < 4; ++ch) s[ch] = s[ch - 4];
      const float al = s[3] * 0.0039215686f;
      if (al == 0) continue;
      for (int ch = 0; ch < 3; ++ch) d[ch] = uint8_t(std::clamp(int(s[ch] * al + d[ch] * (1 - al)), 0, 255));
    }
}

// Chooses the coarse step from the perimeter of the corner frame; 0 asks for the full path. A 1000
// by 1000 frame has 4000 and stays full, while 1500 by 1000 has 5000 and takes step 5.
double _warptool::previewStep(const _vec2d c[4]) {
  const double P = getgipd(c[0], c[1]) + getgipd(c[1], c[2]) + getgipd(c[2], c[3]) + getgipd(c[0], c[3]);
  if (P <= 4000) return 0;
  if (P <= 7000) return 5;
  if (P <= 15000) return 10;
  return 30;
}
