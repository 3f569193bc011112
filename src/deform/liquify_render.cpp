// Rendering the liquify mesh: sampling the source copy, inserting points
// halfway along stretched links, splitting cells until their edges are
// short, and splatting every point at its displaced position with bilinear
// weights.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "deform/liquify.h"
#include "document/document.h"
#include "document/tile_grid.h"
#include "foundation/trycatch.h"

using namespace tilegrid;

// ---- Sampling the source -------------------------------------------------------------

void _liquify::getRGBA(int n) {
  if (n < 0 || n >= pointCount) return;
  // Each early return here leaves the point's colour as it was: a bad index, a non-finite source
  // position, a position outside the source rectangle, or a pixel buffer shorter than srcW * srcH
  // * 4 bytes.
  _liqpix& p = points[size_t(n)];
  if (!std::isfinite(p.sx) || !std::isfinite(p.sy)) return;
  const int tx = int(p.sx), ty = int(p.sy);
  const int X = tx - srcX, Y = ty - srcY;
  if (X < 0 || Y < 0 || X >= srcW || Y >= srcH) return;
  if (srcPixels.size() < size_t(srcW) * size_t(srcH) * 4) return;
  const uint8_t* base = srcPixels.data();
  const size_t row = size_t(srcW) * 4;
  const uint8_t* p00 = base + size_t(Y) * row + size_t(X) * 4;
  const bool lastCol = X == srcW - 1, lastRow = Y == srcH - 1;
  // On the last column or row the missing neighbours fall back to p00, so nothing past the end of
  // the copy is read. p11 falls back as soon as either edge is reached.
  const uint8_t* p10 = lastCol ? p00 : p00 + 4;
  const uint8_t* p01 = lastRow ? p00 : p00 + row;
  const uint8_t* p11 = (lastCol || lastRow) ? p00 : p00 + row + 4;
  const uint8_t* px[4] = {p00, p10, p01, p11};
  double a[4], sumA = 0;
  for (int i = 0; i < 4; ++i) {
    // The factor is 1/255, which turns alpha into a 0 to 1 colour weight.
    a[i] = px[i][3] * 0.0039215686;
    sumA += a[i];
  }
  // Four fully transparent pixels would make the division by sumA below a division by zero, so the
  // point becomes transparent black.
  if (sumA == 0) {
    p.r = p.g = p.b = p.a = 0;
    return;
  }
  const double fx = p.sx - tx, fy = p.sy - ty;
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  uint8_t* out[3] = {&p.r, &p.g, &p.b};
  for (int c = 0; c < 3; ++c) {
    // J is the alpha-weighted mean colour of the four pixels. It stands in for whatever part of a
    // pixel is transparent, so the meaningless colour of clear pixels doesn't darken edges. With
    // one opaque pixel of red 200 and three clear ones, J is 200 and v is 200 at any position
    // between them; at fx = fy = 0.5 only the alpha drops, from 255 to 64.
    double J = 0;
    for (int i = 0; i < 4; ++i) J += px[i][c] * a[i];
    J /= sumA;
    double v = 0;
    for (int i = 0; i < 4; ++i) v += (px[i][c] * a[i] + J * (1 - a[i])) * w[i];
    *out[c] = uint8_t(std::clamp(int(v + 0.5), 0, 255));
  }
  double alpha = 0;
  for (int i = 0; i < 4; ++i) alpha += px[i][3] * w[i];
  p.a = uint8_t(std::clamp(int(alpha + 0.5), 0, 255));
}

// ---- Inserting points ----------------------------------------------------------------

namespace {

// Averages two points with their alphas as colour weights, so a transparent neighbour adds no
// colour: red 100 at alpha 255 with red 0 at alpha 0 gives red 100 at alpha 127. Results are cut
// down, not rounded as in getRGBA.
void mixColour(_liqpix& n, const _liqpix& a, const _liqpix& b) {
  const float al = a.a / 255.f, be = b.a / 255.f;
  if (al + be != 0) {
    n.r = uint8_t((a.r * al + b.r * be) / (al + be));
    n.g = uint8_t((a.g * al + b.g * be) / (al + be));
    n.b = uint8_t((a.b * al + b.b * be) / (al + be));
  } else {
    n.r = n.g = n.b = 0;
  }
  n.a = uint8_t((a.a + b.a) * 0.5f);
}

}  // namespace

namespace {

// Inserts a point halfway along the link from a to b: horizontal links a
// left of b, vertical ones a above b.
int insertBetween(_liquify& l, int a, int b, bool horizontal) {
  // A stroke's step must hold the buckets of both neighbours, whose links
  // change, so that undo gives them back their old links.
  if (!l.undo.closed) {
    // Runs while a step is open, because addlBufBefore would otherwise open a new one by itself.
    // It has to come before the links are rewritten below, since it copies the points as they are
    // now.
    l.undo.addlBufBefore(l, _liquify::getNxNy(l.points[size_t(a)].x, l.points[size_t(a)].y));
    l.undo.addlBufBefore(l, _liquify::getNxNy(l.points[size_t(b)].x, l.points[size_t(b)].y));
  }
  // The references are taken after this call, as a points vector that grows moves its elements and
  // would leave earlier references dangling.
  const int n = l.getNewPixN();
  _liqpix& p = l.points[size_t(n)];
  _liqpix &A = l.points[size_t(a)], &B = l.points[size_t(b)];
  if (horizontal) {
    // The links across the cut direction start at -1, which walkEdge treats as a broken edge until
    // something joins them.
    p.right = b, p.left = a, p.down = p.up = -1;
    A.right = n, B.left = n;
  } else {
    p.down = b, p.up = a, p.right = p.left = -1;
    A.down = n, B.up = n;
  }
  // Both the displaced and the source position are halved, so the new point sits in the middle of
  // the link on the canvas and in the source copy alike.
  p.x = (A.x + B.x) / 2;
  p.y = (A.y + B.y) / 2;
  p.sx = (A.sx + B.sx) / 2;
  p.sy = (A.sy + B.sy) / 2;
  if (l.resampling) l.getRGBA(n);
  else mixColour(p, A, B);
  // insertBudget runs down over the mesh's inserts, while frameLeft is refilled from frameInserts
  // by each renderInto, which spreads heavy splitting over several frames.
  --l.insertBudget;
  --l.frameLeft;
  return n;
}

}  // namespace

int _liquify::addPixHor(int a, int b) { return insertBetween(*this, a, b, true); }

int _liquify::addPixVert(int a, int b) { return insertBetween(*this, a, b, false); }

// ---- Splitting cells -----------------------------------------------------------------

namespace {

// An edge walked from `from` by `link` until `to`: its length measure, the
// number of its interior points and the middle one of them.
struct _edge {
  float measure = 0;
  int interior = 0;
  // Stays -1 when the edge has no interior point; callers then insert one instead.
  int middle = -1;
  bool ok = true;
};

// Follows one kind of link from corner to corner, adding up gipl over the steps. A missing link,
// an index out of range or more steps than there are points (a loop in the links) gives ok =
// false, and the other fields must then not be used.
template <typename Link>
_edge walkEdge(const _liquify& l, int from, int to, Link link) {
  _edge e;
  int i = from, guard = l.pointCount;
  while (i != to) {
    const int next = link(l.points[size_t(i)]);
    if (next < 0 || next >= l.pointCount || guard-- <= 0) {
      e.ok = false;
      return e;
    }
    e.measure += l.gipl(i, next);
    if (next != to) ++e.interior;
    i = next;
  }
  if (e.interior > 0) {
    // The interior point number ceil(k / 2), counted from `from`.
    int k = (e.interior + 1) / 2;
    // The second walk needs no checks, because the first one has just followed the same links to
    // the end. With 3 interior points k is 2 and the second is taken; with 2 it is 1 and the first
    // is taken.
    i = from;
    while (k-- > 0) i = link(l.points[size_t(i)]);
    e.middle = i;
  }
  return e;
}

const auto kRight = [](const _liqpix& p) { return p.right; };
const auto kDown = [](const _liqpix& p) { return p.down; };

}  // namespace

// Splits the cell of point a by repeated halving. Each cut joins the middles of two opposite
// edges, then the corners move so that the left (later the upper) half becomes the cell, until the
// tested edge measures at most t. The other halves are left to proverka's walk over the buckets.
void _liquify::proverkaAdd(int a, float t) {
  int TL, TR, BR, BL;
  if (!getRectN(a, TL, TR, BR, BL)) return;
  // Tested before a cut, not between its two edge points: with one insert left, both points can
  // still be added and the counter ends below zero, which is why the tests use > 0 and <= 0 rather
  // than equality.
  auto budgetLeft = [this] { return insertBudget > 0 && frameLeft > 0; };
  auto onHor = [&](int from, int to) {
    const _edge e = walkEdge(*this, from, to, kRight);
    // An edge already divided by a neighbouring cell reuses its middle point, so the two cells
    // share it and no second point is laid on the same link.
    return e.interior == 0 ? addPixHor(from, to) : e.middle;
  };
  auto onVert = [&](int from, int to) {
    const _edge e = walkEdge(*this, from, to, kDown);
    return e.interior == 0 ? addPixVert(from, to) : e.middle;
  };
  // Vertical cuts: the top edge, then the bottom edge, while too long.
  for (int pass = 0; pass < 2; ++pass) {
    while (budgetLeft()) {
      const _edge e = pass == 0 ? walkEdge(*this, TL, TR, kRight) : walkEdge(*this, BL, BR, kRight);
      // Written as a negated comparison so that a NaN measure also ends the loop instead of
      // cutting on until the budget is gone.
      if (!e.ok || !(e.measure > t)) break;
      const _edge other = pass == 0 ? walkEdge(*this, BL, BR, kRight) : walkEdge(*this, TL, TR, kRight);
      // The opposite edge is checked before anything is inserted; otherwise a broken one would
      // leave a cut with one end.
      if (!other.ok) return;
      int M, N;
      if (pass == 0) {
        M = onHor(TL, TR);
        N = onHor(BL, BR);
      } else {
        N = onHor(BL, BR);
        M = onHor(TL, TR);
      }
      addLineVert(M, N);
      TR = M;
      BR = N;
    }
  }
  // Horizontal cuts: the left edge, then the right edge.
  for (int pass = 0; pass < 2; ++pass) {
    while (budgetLeft()) {
      const _edge e = pass == 0 ? walkEdge(*this, TL, BL, kDown) : walkEdge(*this, TR, BR, kDown);
      if (!e.ok || !(e.measure > t)) break;
      const _edge other = pass == 0 ? walkEdge(*this, TR, BR, kDown) : walkEdge(*this, TL, BL, kDown);
      if (!other.ok) return;
      int F, G;
      if (pass == 0) {
        F = onVert(TL, BL);
        G = onVert(TR, BR);
      } else {
        G = onVert(TR, BR);
        F = onVert(TL, BL);
      }
      addLineHor(F, G);
      BL = F;
      BR = G;
    }
  }
}

// Looks for cells to split among the points inside the rectangle, bucket by bucket, until a budget
// runs out.
void _liquify::proverka(int x1, int y1, int x2, int y2) {
  if (!densify || buckets.empty()) return;
  // The limit is a squared length: 1.44 at a densityScale of 1, 5.76 at 2.
  const float t = (1.2f * densityScale) * (1.2f * densityScale);
  int tx1, ty1, tx2, ty2;
  getNxNy2(float(x1), float(y1), tx1, ty1);
  getNxNy2(float(x2), float(y2), tx2, ty2);
  for (int ty = ty1; ty <= ty2; ++ty)
    for (int tx = tx1; tx <= tx2; ++tx) {
      curTile = (ty << gridShift) + tx;
      // The bucket is copied before its cells are split, and only into a step that is already
      // open.
      if (!undo.closed) undo.addlBufBefore(*this, curTile);
      // The size is read again on every pass and the index is copied out, since splitting may add
      // to this very bucket and move its storage.
      for (size_t k = 0; k < buckets[size_t(curTile)].size(); ++k) {
        if (insertBudget <= 0 || frameLeft <= 0) return;
        const int32_t idx = buckets[size_t(curTile)][k];
        if (idx < 0 || idx >= pointCount) continue;
        const _liqpix& p = points[size_t(idx)];
        // Without both a right and a down link the point can't be the top left corner of a cell.
        if (p.right < 0 || p.down < 0) continue;
        if (p.x >= float(x1) && p.x <= float(x2) && p.y >= float(y1) && p.y <= float(y2))
          proverkaAdd(idx, t);
      }
    }
}

// ---- Splatting -----------------------------------------------------------------------

namespace {

// Spreads one point over the 2 by 2 pixels around it, adding to sums that splat later divides by
// the weights. Both arrays hold four floats per pixel.
inline void splatPoint(const _liqpix& p, float* colour, float* weight, int X1, int Y1, int W, int H) {
  const int A = int(p.x), B = int(p.y);
  const int ax = A - X1, by = B - Y1;
  // The limits are W - 1 and H - 1 because the pixels to the right and below are written too.
  if (!(ax >= 0 && ax < W - 1 && by >= 0 && by < H - 1)) return;
  float fx = p.x - A, fy = p.y - B;
  if (fx < 0) fx += 1;
  if (fy < 0) fy += 1;
  const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  const size_t base = (size_t(by) * size_t(W) + size_t(ax)) * 4;
  const size_t at[4] = {base, base + 4, base + size_t(W) * 4, base + size_t(W) * 4 + 4};
  for (int i = 0; i < 4; ++i) {
    float* c = colour + at[i];
    float* g = weight + at[i];
    c[3] += w[i] * p.a;
    g[3] += w[i];
    // A transparent point counts towards alpha but not towards colour. If an opaque point of red
    // 200 and a clear one each reach a pixel with weight 0.5, red is 100 / 0.5 = 200 and alpha is
    // 127.5 / 1.
    if (p.a != 0) {
      c[0] += w[i] * p.r;
      c[1] += w[i] * p.g;
      c[2] += w[i] * p.b;
      g[0] += w[i];
      g[1] += w[i];
      g[2] += w[i];
    }
  }
}

}  // namespace

// Fills colour with the averaged RGBA of the rectangle. With all set it goes through the whole
// point list; otherwise it reads the buckets under the rectangle, which relies on points being
// listed under the tile they now lie in.
void _liquify::splat(std::vector<float>& colour, std::vector<float>& weight, int X1, int Y1, int X2,
                     int Y2, bool all) const {
  const int W = X2 - X1, H = Y2 - Y1;
  if (W <= 0 || H <= 0) return;
  const size_t n = size_t(W) * size_t(H) * 4;
  colour.assign(n, 0.f);
  weight.assign(n, 0.f);
  auto take = [&](int idx) {
    if (idx < 0 || idx >= pointCount) return;
    const _liqpix& p = points[size_t(idx)];
    if (p.x >= float(X1) && p.x <= float(X2) && p.y >= float(Y1) && p.y <= float(Y2))
      splatPoint(p, colour.data(), weight.data(), X1, Y1, W, H);
  };
  if (all) {
    for (int i = 0; i < pointCount; ++i) take(i);
  } else if (!buckets.empty()) {
    int tx1, ty1, tx2, ty2;
    getNxNy2(float(X1), float(Y1), tx1, ty1);
    getNxNy2(float(X2), float(Y2), tx2, ty2);
    for (int ty = ty1; ty <= ty2; ++ty)
      for (int tx = tx1; tx <= tx2; ++tx)
        for (const int32_t idx : buckets[size_t((ty << gridShift) + tx)]) take(idx);
  }
  for (size_t i = 0; i < n; ++i) {
    // Pixels no point reached keep zero colour and alpha and so leave the background as it is.
    if (weight[i] != 0) colour[i] /= weight[i];
    if (colour[i] > 255) colour[i] = 255;
  }
}

// ---- Rendering -------------------------------------------------------------------------

void _liquify::renderInto(uint8_t* buffer, int w, int h, int x1, int y1, int x2, int y2, bool stroke) {
  if (buckets.empty() || !buffer) return;
  x1 = std::clamp(x1, 0, w);
  x2 = std::clamp(x2, 0, w);
  y1 = std::clamp(y1, 0, h);
  y2 = std::clamp(y2, 0, h);
  if (x1 >= x2 || y1 >= y2) return;
  // The two extra pixels on each side let points just outside the rectangle add to its border
  // pixels, and keep the row and column that splatPoint refuses out of the visible part. For x
  // from 0 to 100 the sums cover -2 to 102.
  const int X1 = x1 - 2, Y1 = y1 - 2, X2 = x2 + 2, Y2 = y2 + 2;
  frameLeft = frameInserts;
  // Splitting comes first, so that the rebucketing and the splat below already see the new points.
  if (stroke) proverka(X1, Y1, X2, Y2);

  // Points the brush moved into another tile go to that tile's bucket.
  int tx1, ty1, tx2, ty2;
  getNxNy2(float(X1), float(Y1), tx1, ty1);
  getNxNy2(float(X2), float(Y2), tx2, ty2);
  for (int ty = ty1; ty <= ty2; ++ty)
    for (int tx = tx1; tx <= tx2; ++tx) {
      const int t = (ty << gridShift) + tx;
      std::vector<int32_t>& b = buckets[size_t(t)];
      // Both the bucket a point leaves and the one it enters are recorded before they change, or
      // undo would lose the point or list it twice.
      if (stroke && !b.empty()) undo.addlBufBefore(*this, t);
      size_t keepAt = 0;
      for (size_t k = 0; k < b.size(); ++k) {
        const int32_t idx = b[k];
        if (idx < 0 || idx >= pointCount) continue;  // dropped by an undo
        const _liqpix& p = points[size_t(idx)];
        const int to = getNxNy(p.x, p.y);
        // Kept indices are packed towards the front of the same vector. Moved ones go into a
        // different inner vector, so the reference b stays valid during the loop.
        if (to == t) {
          b[keepAt++] = idx;
        } else {
          if (stroke) undo.addlBufBefore(*this, to);
          buckets[size_t(to)].push_back(idx);
        }
      }
      b.resize(keepAt);
    }

  // Static, so that the storage is reused from frame to frame; thread_local keeps rendering
  // threads from sharing it.
  static thread_local std::vector<float> colour, weight;
  splat(colour, weight, X1, Y1, X2, Y2, false);
  const int W = X2 - X1;
  for (int y = y1; y < y2; ++y) {
    uint8_t* d = buffer + (size_t(y) * size_t(w) + size_t(x1)) * 4;
    const float* s = colour.data() + (size_t(y - Y1) * size_t(W) + size_t(x1 - X1)) * 4;
    for (int x = x1; x < x2; ++x, d += 4, s += 4) {
      // Ordinary blending over what the buffer already holds: 200 at alpha 127.5 over 100 gives
      // 150. The layers below must therefore be in the buffer before this runs.
      const float u = s[3] * (1.f / 255);
      for (int c = 0; c < 3; ++c) d[c] = uint8_t(int(d[c] * (1 - u) + u * s[c] + 0.5f));
      d[3] = 255;
    }
  }
}

// Does nothing while framing, when there is no mesh yet. Points are split and recorded for undo
// just while a stroke is active.
void _liquify::draw(_DOCUMENT& d) {
  if (!active || framing || !d.renderdata) return;
  _trail trail("draw");
  const _canvas& c = d.canvas;
  renderInto(d.renderdata, c.width, c.height, c.putx1, c.puty1, c.putx2, c.puty2,
             c.strokeActive.load() != 0);
}
