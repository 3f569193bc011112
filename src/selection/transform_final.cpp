// Applying a free transform: each layer's lifted pixels are resampled
// through the frame back into the layer (accumulated on the main thread when
// the frame shrinks them everywhere, else sampled bicubically, tall frames on
// the worker pool as job 4, or job 5 for pixels lifted from a
// quadrilateral), the selection is rebuilt from the result, and the whole
// change is one undo step.
#include "foundation/change.h"
#include "selection/perspective.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/localisation.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/resample.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "deform/warp_tool.h"
#include "selection/free_transform.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/selection_ops.h"
#include "selection/transform_gizmo.h"
#include "selection/transform_internal.h"
#include "ui/redraw.h"

using namespace cutpx;

namespace {

[[maybe_unused]] const bool finalJobRegistered = registerJob(4, &_DOCUMENT::cutAddcutdFinal_coreTHREAD);
[[maybe_unused]] const bool gizmoJobRegistered = registerJob(5, &cutAddcutdFinalGizmo_coreTHREAD);

// What every destination pixel of one confirmation needs: the frame and the
// destination columns [x1, x2), rows [y1, y2).
struct _finalframe : _framepoly {
  int x1, y1, x2, y2;
};

_finalframe frameOf(const _DOCUMENT& d) {
  const _cut& c = d.cut;
  _finalframe f;
  static_cast<_framepoly&>(f) = framePolygon(c);
  // The destination is held to the layers' tile grid: a frame far off the
  // canvas touches no memory outside it.
  const _layer& l = d.layers[d.currentLayer];
  const int64_t gx1 = -l.offsetX, gy1 = -l.offsetY;
  const int64_t gx2 = tilegrid::gridPixels - l.offsetX, gy2 = tilegrid::gridPixels - l.offsetY;
  f.x1 = int(std::clamp<int64_t>(c.bounds[0], gx1, gx2));
  f.x2 = int(std::clamp<int64_t>(c.bounds[2], gx1, gx2));
  f.y1 = int(std::clamp<int64_t>(c.bounds[1], gy1, gy2));
  f.y2 = int(std::clamp<int64_t>(c.bounds[3], gy1, gy2));
  return f;
}

// The lifted pixels' own corners: the lifted rectangle, or the
// quadrilateral a gizmo lift took them from.
void sourceQuad(const _cut& c, double* src) {
  if (c.gizmoMode) {
    for (int k = 0; k < 4; ++k) src[2 * k] = c.gizmoSrc[k].x, src[2 * k + 1] = c.gizmoSrc[k].y;
    return;
  }
  const double s[8] = {0, 0, double(c.liftW), 0, double(c.liftW), double(c.liftH), 0, double(c.liftH)};
  std::memcpy(src, s, sizeof s);
}
void frameQuad(const _cut& c, double* q) {
  for (int k = 0; k < 4; ++k) q[2 * k] = c.corner[k].x, q[2 * k + 1] = c.corner[k].y;
}

// Composites coverage a of colour (r, g, b) over the layer pixel at (x, y)
// and adds it to the new selection mask.
void writePixel(_DOCUMENT& d, _layer& l, int x, int y, float a, const float* rgb, bool roundColour, bool allocate,
                uint8_t* mask) {
  const int W = d.canvas.width, H = d.canvas.height;
  if (seaml.on) seaml.xyToNewXySimple(&x, &y);
  uint8_t* p = allocate ? pixelForWrite(l, x, y) : pixel(l, x, y);
  if (!p) return;
  const double ad = p[3] * 0.0039215686, A = a + ad - a * ad;
  if (A == 0) return;
  const double ks = a / A, kd = ad * (1 - a) / A, r = roundColour ? 0.5 : 0;
  for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(rgb[c] * ks + p[c] * kd + r, 0.0, 255.0));
  p[3] = uint8_t(myround(float(A * 255)));
  if (mask && x >= 0 && y >= 0 && x < W && y < H) {
    uint8_t& m = mask[size_t(y) * W + x];
    m = uint8_t(std::min(255, int(m + 255 * a)));
  }
}

// The shrinking path: every source pixel is spread over the destination
// pixels it falls into.
void accumulate(_DOCUMENT& d, _layer& l, const _finalframe& f, const _perspective& P, uint8_t* mask) {
  const _cut& c = d.cut;
  const int lw = c.liftW, lh = c.liftH;
  const int64_t n = int64_t(lw) * lh * 4;
  std::vector<float> S(size_t(n), 0.f), N(size_t(n), 0.f);
  const int minX = c.bounds[0], minY = c.bounds[1];
  const uint8_t* src = l.liftedPixels;
  auto share = [&](int64_t t, const uint8_t* s, float w) {
    if (t < 0 || t + 3 >= n) return;
    for (int ch = 3; ch >= 0; --ch) {
      S[size_t(t + ch)] += s[ch] * w;
      N[size_t(t + ch)] += w;
      if (ch == 3 && s[3] == 0) break;  // transparent pixels lower the coverage only
    }
  };
  // A gizmo lift spreads only the pixels that have right and lower
  // neighbours, each with its four shares; a rectangle lift folds the last
  // row and column onto their own pixel.
  const bool gizmo = c.gizmoMode != 0;
  const int rows = gizmo ? lh - 1 : lh, cols = gizmo ? lw - 1 : lw;
  for (int v = 0; v < rows; ++v)
    for (int u = 0; u < cols; ++u) {
      double px = u, py = v;
      P.transform(&px, &py);
      px -= minX, py -= minY;
      const int ix = int(px), iy = int(py);
      const float fx = float(px - ix), fy = float(py - iy);
      const int64_t k = (int64_t(ix) + int64_t(lw) * iy) * 4;
      if (k < 0 || k >= n) continue;
      const uint8_t* s = src + (size_t(v) * lw + u) * 4;
      const bool lastCol = u == lw - 1, lastRow = v == lh - 1;
      const float tl = (1 - fx) * (1 - fy);
      share(k, s, tl);
      share(lastCol ? k : k + 4, s, lastCol ? tl : fx * (1 - fy));
      share(lastRow ? k : k + 4 * int64_t(lw), s, lastRow ? tl : (1 - fx) * fy);
      share(lastCol || lastRow ? k : k + 4 * int64_t(lw) + 4, s, lastCol || lastRow ? tl : fx * fy);
    }
  for (int64_t i = 0; i < n; ++i)
    if (N[size_t(i)] != 0) S[size_t(i)] /= N[size_t(i)];
  for (int y = f.y1; y < f.y2; ++y)
    for (int x = f.x1; x < f.x2; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      if (!pnpolyf(f.xs, f.ys, cx, cy)) continue;
      const int64_t k = ((int64_t(y) - minY) * lw + (int64_t(x) - minX)) * 4;
      if (k < 0 || k >= n) continue;
      float a = S[size_t(k + 3)] * 0.0039215686f;
      if (a > 0.99f) a = 1;
      a = softenEdges(f, a, cx, cy);
      if (a != 0) writePixel(d, l, x, y, a, &S[size_t(k)], !gizmo, true, mask);
    }
}

// The new selection mask while a confirmation runs, for the pool's job.
uint8_t* finalMask = nullptr;

// Rows [r1, r2) of the sampling path.
void sampleRows(_DOCUMENT& d, _layer& l, int r1, int r2, bool allocate) {
  const _cut& c = d.cut;
  const _finalframe f = frameOf(d);
  double quad[8], src[8];
  frameQuad(c, quad);
  sourceQuad(c, src);
  _perspective Q;
  if (!Q.quadToQuad(quad, src)) return;
  uint8_t out[4];
  for (int y = r1; y < r2; ++y) {
    mthr.progress.fetch_add(1);
    for (int x = f.x1; x < f.x2; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      if (!pnpolyf(f.xs, f.ys, cx, cy)) continue;
      double sx = x, sy = y;
      Q.transform(&sx, &sy);
      const int ix = int(sx), iy = int(sy);
      getInterpolatedPixel(l.liftedPixels, ix, iy, sx - ix, sy - iy, c.liftW, c.liftH, 0, out);
      float a = out[3] * 0.0039215686f;
      if (a == 0) continue;
      a = softenEdges(f, a, cx, cy);
      if (a > 0.99f) a = 1;
      const float rgb[3] = {float(out[0]), float(out[1]), float(out[2])};
      if (a != 0) writePixel(d, l, x, y, a, rgb, false, allocate, finalMask);
    }
  }
}

}  // namespace

_framepoly framePolygon(const _cut& c) {
  _framepoly f;
  for (int k = 0; k < 4; ++k) f.xs[k] = float(c.corner[k].x), f.ys[k] = float(c.corner[k].y);
  auto inset = [&](int a, int b) {
    const float al = getAlfa(f.xs[a], f.ys[a], f.xs[b], f.ys[b]);
    f.ixs[a] = f.xs[a] + 4 * std::cos(al), f.iys[a] = f.ys[a] + 4 * std::sin(al);
    f.ixs[b] = f.xs[b] - 4 * std::cos(al), f.iys[b] = f.ys[b] - 4 * std::sin(al);
  };
  inset(0, 2);
  inset(1, 3);
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    f.soften[k] = std::fabs(f.xs[n] - f.xs[k]) > 2 && std::fabs(f.ys[n] - f.ys[k]) > 2;
  }
  return f;
}

float softenEdges(const _framepoly& f, float a, float cx, float cy) {
  if (pnpolyf(f.ixs, f.iys, cx, cy)) return a;
  for (int k = 0; k < 4; ++k) {
    if (!f.soften[k]) continue;
    const int n = (k + 1) % 4;
    const float dd = float(getVisota(f.xs[k], f.ys[k], cx, cy, f.xs[n], f.ys[n]));
    if (dd < 1.44f) a *= dd / 1.44f;
  }
  return a;
}

uint8_t gizmoCoverage(const _framepoly& f, float cx, float cy) {
  if (!pnpolyf(f.xs, f.ys, cx, cy)) return 0;
  const int b = int(255 * std::clamp(softenEdges(f, 1, cx, cy), 0.f, 1.f));
  return uint8_t(b == 254 ? 255 : b);
}

bool cutFinalOnPool(int rows) { return opt.multiThread && rows >= 200 && !seaml.on; }

namespace {

// The rows of worker k (-1 all) of the layer slot in the pool's first
// integer parameter; the source corners follow the document's lift.
void sampleJob(int worker) {
  if (!doc || mthr.intParams.empty()) return;
  _DOCUMENT& d = doc[cd];
  const int slot = mthr.intParams[0];
  if (slot < 0 || slot >= kLayerSlots || !d.layers[slot].liftedPixels) return;
  const _finalframe f = frameOf(d);
  const _jobshare s = jobShare(f.y2 - f.y1, worker);
  sampleRows(d, d.layers[slot], f.y1 + s.from, f.y1 + s.to, worker < 0);
}

// Resamples every lifted layer of the bundle through the frame and ends the
// transform: one history step, the selection rebuilt unless the lift took
// whole layers. A frame whose diagonals do not cross stays open.
void resampleLifted(_DOCUMENT& d) {
  _cut& c = d.cut;
  if (!c.convex()) return;
  _ctrlz& ctrlz = d.ctrlz;
  _lbundle& bundle = d.bundle;
  // The script replays a confirmed transform by this number.
  if (script) script->iargs[1] = 0;
  recordSelectStep(10);
  const int W = d.canvas.width, H = d.canvas.height;
  const _finalframe f = frameOf(d);
  int rx1 = c.bounds[0], ry1 = c.bounds[1], rx2 = c.bounds[2], ry2 = c.bounds[3];
  if (seaml.on) seaml.convertRectd(&rx1, &ry1, &rx2, &ry2);
  if (bundle.slots.empty()) bundle.addToBundle(d.currentLayer);
  ctrlz.makeBufBundle(rx1, ry1, rx2, ry2, kUndoTransform, bundle.slots);
  ctrlz.addBufBundle(true);
  const int record13 = ctrlz.pos - 1;

  uint8_t* old = nullptr;
  const bool rebuild = !c.noSelection;
  if (rebuild) {
    old = d.selection;
    d.selectionOutline.clear();
    d.selection = new uint8_t[size_t(W) * H]();
  }
  finalMask = rebuild ? d.selection : nullptr;

  double quad[8], src[8];
  frameQuad(c, quad);
  sourceQuad(c, src);
  _perspective P;
  P.quadToQuad(src, quad);
  // The accumulation path when the frame shrinks the pixels everywhere.
  auto probe = [&](double u1, double v1, double u2, double v2) {
    double x1 = u1, y1 = v1, x2 = u2, y2 = v2;
    P.transform(&x1, &y1);
    P.transform(&x2, &y2);
    return getgipf(float(x1), float(y1), float(x2), float(y2));
  };
  const double lw = c.liftW, lh = c.liftH;
  const bool shrinking = probe(0, 0, 1, 1) <= 1.3f && probe(lw - 1, 0, lw - 2, 1) <= 1.3f &&
                         probe(lw - 1, lh - 1, lw - 2, lh - 2) <= 1.3f && probe(0, lh - 1, 1, lh - 2) <= 1.3f &&
                         c.bounds[2] - c.bounds[0] <= c.liftW && c.bounds[3] - c.bounds[1] <= c.liftH;
  mthr.progress.store(0);

  bool clipped = false;
  for (int s : bundle.slots) {
    if (s < 0 || s >= kLayerSlots) continue;
    _layer& l = d.layers[s];
    clipped = clipped || l.clipping;
    if (l.isText) {
      delete[] l.liftedPixels;
      l.liftedPixels = nullptr;
      continue;
    }
    if (l.isFolder || !l.liftedPixels) continue;
    if (shrinking) {
      accumulate(d, l, f, P, finalMask);
    } else if (cutFinalOnPool(f.y2 - f.y1)) {
      // Workers write only into tiles that exist: allocate them first.
      for (int y = f.y1; y < f.y2 + tilegrid::tileSize; y += tilegrid::tileSize)
        for (int x = f.x1; x < f.x2 + tilegrid::tileSize && f.x1 < f.x2; x += tilegrid::tileSize)
          pixelForWrite(l, std::min(x, f.x2 - 1), std::min(y, f.y2 - 1));
      auto hold = mthr.reserve();
      mthr.intParams.assign({s});
      const int rows = (f.y2 - f.y1) * int(bundle.slots.size());
      const int job = c.gizmoMode ? 5 : 4;
      if (rows <= 2000) mthr.make(job);
      else mthr.makeWithProgressBar(rows, 300, 100, locText(594), job);
    } else {
      sampleRows(d, l, f.y1, f.y2, true);
    }
    delete[] l.liftedPixels;
    l.liftedPixels = nullptr;
    l.optSetFullBox();
    for (int ty = 0; ty < tilegrid::gridTiles; ++ty) {
      if (ty < l.minmaxtile.minY || ty > l.minmaxtile.maxY) continue;
      for (int tx = std::max(0, l.minmaxtile.minX); tx <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxX); ++tx)
        l.deleteTileIfEmpty(tx + (ty << tilegrid::gridShift));
    }
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  finalMask = nullptr;
  finishTransformWrite(d, old, rebuild, clipped, record13);
}

}  // namespace

void _DOCUMENT::cutAddcutdFinal_coreTHREAD(int worker) { sampleJob(worker); }
void cutAddcutdFinalGizmo_coreTHREAD(int worker) { sampleJob(worker); }

void _DOCUMENT::cutAddcutdFinal() {
  _cut& c = cut;
  if (!c.active || !isOpen()) return;
  if (warpActive(c)) {
    warpCommit(*this);
    return;
  }
  if (layers[currentLayer].text.transforming) return layers[currentLayer].text.confirmTransform();
  for (_vec2d& p : c.corner) p.x = std::round(p.x), p.y = std::round(p.y);
  c.calculateMinMax(*this);
  if (c.gizmoMode) {
    cutAddcutdFinalGizmo(*this);
    return;
  }
  _trail trail("cutAddcutdFinal");
  resampleLifted(*this);
}

void cutAddcutdFinalGizmo(_DOCUMENT& d) {
  _cut& c = d.cut;
  // A frame without pixels has nothing to apply.
  if (!c.active || !c.pixelsLifted) return;
  _trail trail("cutAddcutdFinalGizmo");
  // The selection is rebuilt exactly when there is one.
  c.noSelection = d.selection ? 0 : 1;
  resampleLifted(d);
}

void finishTransformWrite(_DOCUMENT& d, uint8_t* old, bool rebuild, bool clipped, int record13) {
  _ctrlz& ctrlz = d.ctrlz;
  _cut& c = d.cut;
  const int W = d.canvas.width, H = d.canvas.height;
  ctrlz.addBufBundle(false);
  d.refresh();
  if (clipped) d.remakeUnderlayerInstant();
  if (c.bundleWidened) {
    if (!d.bundle.lock) d.bundle.reset();
    if (ctrlz.bufs && record13 >= 0) ctrlz.bufs[record13].v[2] = 1;
  }
  if (rebuild) {
    const int64_t n = int64_t(W) * H;
    auto span = [n](const uint8_t* m, int64_t& first, int64_t& last) {
      first = last = -1;
      for (int64_t i = 0; m && i < n; ++i)
        if (m[i]) {
          if (first < 0) first = i;
          last = i;
        }
    };
    int64_t first, last;
    span(d.selection, first, last);
    if (first >= 0) {
      ctrlz.selection(int(first), int(last + 1), d.selection);
      d.selectionActive = 1;
      d.prepareSelect();
    } else {
      int64_t of, ol;
      span(old, of, ol);
      if (of >= 0) ctrlz.selection(int(of), int(ol + 1), old, 0, 0, old);
      delete[] d.selection;
      d.selection = nullptr;
      d.selectionActive = 0;
      d.selectionOutline.clear();
    }
    delete[] old;
    if (ctrlz.bufs && ctrlz.pos >= 1) ctrlz.bufs[ctrlz.pos - 1].v[4] = ctrlzlink::transform;
  }
  freeLiftBuffers(d);
  endTransformState(d);
  markWndDirty(37);
  noteChangeOf(_changekind::commandDone, d.docIndex);
}
