// The kaleidoscope's pattern on the CPU and writing it into the current
// layer.
#include "aids/kaleidoscope_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "ui/redraw.h"

namespace {

constexpr float kTwoPi = 2 * pi;
constexpr double kPiD = 3.14159265358979323846;

// The pattern's geometry for one apply.
struct _kgeom {
  // Half a pixel is taken off because the sampling works with pixel indices, whose centres lie at
  // index + 0.5.
  float cx = 0, cy = 0;  // the centre less half a pixel
  // a0 is the source wedge's bisector, G the width of a wedge and H half of it, all in radians.
  float a0 = 0, G = 0, H = 0;
  bool mirrored = true;
};

// Rows of four-byte pixels without padding. There is no range check, so callers must pass x and y
// inside the image.
_rgba at(const uint8_t* S, int w, int x, int y) {
  const uint8_t* p = S + (size_t(y) * size_t(w) + size_t(x)) * 4;
  return _rgba{p[0], p[1], p[2], p[3]};
}

// Reading S at p: false when p lies outside.
bool readAt(const uint8_t* S, int w, int h, float px, float py, uint8_t* out) {
  // Negative values have to go before the cast, which would turn -0.5 into column 0. On a false
  // return `out` keeps its old bytes.
  if (px < 0 || py < 0) return false;
  const int ix = int(px), iy = int(py);
  if (ix >= w || iy >= h) return false;
  const float fx = px - float(ix), fy = py - float(iy);
  // At the last column or row the missing neighbour is replaced by the nearest one present. With w
  // = 10, px = 8.5 has a right neighbour and px = 9.2 doesn't.
  const bool right = float(w) > px + 1, below = float(h) > py + 1;
  const _rgba p00 = at(S, w, ix, iy);
  const _rgba p10 = right ? at(S, w, ix + 1, iy) : p00;
  const _rgba p01 = below ? at(S, w, ix, iy + 1) : p00;
  const _rgba p11 = right && below ? at(S, w, ix + 1, iy + 1) : right ? p10 : below ? p01 : p00;
  bilinearAlpha(out, fx, fy, p00, p10, p11, p01);
  return true;
}

_kgeom geometryOf(const _kalei& k, const _kaleiframe& f, int w, int h) {
  _kgeom g;
  g.cx = float(w * 0.5 + (k.center.x - w * 0.5)) - 0.5f;
  g.cy = float(h * 0.5 + (k.center.y - h * 0.5)) - 0.5f;
  float a = f.angle;
  while (a < 0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  g.a0 = a;
  // Six segments give G = 60 degrees and H = 30. The lower bound of 1 keeps the division defined.
  g.G = kTwoPi / float(std::max(1, f.segments));
  g.H = g.G / 2;
  g.mirrored = k.segmentFlag != 0;
  return g;
}

// The sample of destination point q into the pixel d.
void samplePoint(const _kgeom& g, const uint8_t* S, int w, int h, float qx, float qy, uint8_t* d) {
  // Works in polar form: the radius is kept and the angle is brought back to the source wedge.
  // With a0 = 90, G = 60 and H = 30 degrees, theta = 130 gives t = 400, k = 6 and a remainder of
  // 40; k is even, so mirrored wedges read at 90 + 60 - 40 = 110, the reflection of 130 about the
  // wedge edge at 120.
  const float r = getgipf(g.cx, g.cy, qx, qy);
  const float theta = getAlfa(g.cx, g.cy, qx, qy);
  float t = kTwoPi + theta - g.a0;
  const int k = int((t - g.H) / g.G);
  t -= float(k) * g.G;
  const float phi = (g.mirrored && k % 2 == 0) ? g.a0 + g.G - t : g.a0 + t - g.G;
  const float sx = float(g.cx + r * std::cos(double(phi))), sy = float(g.cy + r * std::sin(double(phi)));
  // A value of 1 or more means no blending, so mirrored wedges, which continue each other across
  // an edge, keep 2. Unmirrored ones test the edge at a0 + H first and the one at a0 - H only if
  // the first gives more than 1.
  float v = 2;
  if (!g.mirrored) {
    // One more than r, so that the edge's end point stays apart from the centre even at r = 0.
    const double r1 = double(r) + 1;
    const double e1x = g.cx + r1 * std::cos(double(g.a0 + g.H)), e1y = g.cy + r1 * std::sin(double(g.a0 + g.H));
    v = float(getVisota(g.cx, g.cy, sx, sy, e1x, e1y));
    if (v > 1) {
      const double e2x = g.cx + r1 * std::cos(double(g.a0 - g.H)), e2y = g.cy + r1 * std::sin(double(g.a0 - g.H));
      v = float(getVisota(g.cx, g.cy, sx, sy, e2x, e2y));
    }
  }
  // The result isn't needed: a source point outside the image leaves d as it was, which is
  // transparent because kaleiMakeImage clears D first.
  readAt(S, w, h, sx, sy, d);
  // Softens the seam with a second sample from the a0 - H edge. v = 0.25 takes three quarters of
  // that sample and one quarter of the wedge's own.
  if (v < 1) {
    const double r1 = double(r) + 1;
    const float s2x = float(g.cx + r1 * std::cos(double(g.a0 - g.H)));
    const float s2y = float(g.cy + r1 * std::sin(double(g.a0 - g.H)));
    uint8_t m[4];
    if (readAt(S, w, h, s2x, s2y, m))
      for (int c = 0; c < 4; ++c) d[c] = uint8_t(float(m[c]) * (1 - v) + float(d[c]) * v);
  }
}

// Folding a coordinate into the centre cell of side T about c.
float foldInto(float x, float c, int T, bool mirrorCells) {
  // K is the number of whole cells between x and c, rounded to the nearest. With c = 100 and T =
  // 50, x = 160 gives K = 1 and f = 110, which a mirrored odd cell turns into 90. Each side of c
  // has its own branch so that the cast truncates a positive number. T must not be 0.
  int K;
  float f;
  if (c < x) {
    K = int((x - c + 0.5f * float(T)) / float(T));
    f = x - float(K) * float(T);
  } else {
    K = int((c - x + 0.5f * float(T)) / float(T));
    f = x + float(K) * float(T);
  }
  if (mirrorCells && K % 2 != 0) f = 2 * c - f;
  return f;
}

}  // namespace

void _kalei::resetPosition(int docIndex) {
  // Only a kaleidoscope of that document is placed on its canvas.
  if (!doc || docIndex < 0 || docIndex >= kDocumentCount || &doc[docIndex].kalei != this) return;
  const _canvas& c = doc[docIndex].canvas;
  // Integer halves put the centre on whole pixels: an 801 x 600 canvas gives (400, 300) and the
  // handle (400, 0).
  center = {double(c.width / 2), double(c.height / 2)};
  handle = {center.x, center.y - 300};
}

int kaleiPairCount(const _kalei& k) {
  // Tested before the cast, because converting NaN or infinity to int is undefined. A value of 3.9
  // gives 3, 0 gives 1 and 100 gives 64.
  if (!std::isfinite(k.pairs)) return 3;
  return std::clamp(int(k.pairs), 1, 64);
}

// The segment count is even in both modes, so pi / (2v) is half a segment and the handle lies on
// an edge of the source wedge. With three pairs and the handle at 90 degrees the wedge runs from
// 90 to 150 with its bisector at 120.
_kaleiframe kaleiPrepare(const _kalei& k) {
  _kaleiframe f;
  f.segments = k.mode == 1 ? 6 : 2 * kaleiPairCount(k);
  const int v = (f.segments + 1) / 2;
  f.angle = getAlfa(float(k.center.x), float(k.center.y), float(k.handle.x), float(k.handle.y)) + pi / float(2 * v);
  return f;
}

void kaleiSnapHandle(_kalei& k, _vec2d& grab) {
  _vec2d& center = k.center;
  _vec2d& handle = k.handle;
  const double r = getgipd(center, handle);
  double a = std::atan2(handle.y - center.y, handle.x - center.x);
  if (a < 0) a += 2 * kPiD;
  const double step = kPiD / 72;
  // The small addend keeps a direction already on the grid from dropping a step through rounding.
  // 47 degrees is 18.8 steps and goes down to 18, which is 45 degrees.
  a = std::floor(a / step + 1e-9) * step;
  const _vec2d moved{center.x + r * std::cos(a), center.y + r * std::sin(a)};
  grab.x += moved.x - handle.x;
  grab.y += moved.y - handle.y;
  handle = moved;
}

void bilinearAlpha(unsigned char* out, float fx, float fy, _rgba p00, _rgba p10, _rgba p11, _rgba p01) {
  _rgba p[4] = {p00, p10, p11, p01};
  // With all four neighbours close to opaque the colours are mixed as they are and the weighting
  // is skipped.
  if (p00.a < 250 || p10.a < 250 || p11.a < 250 || p01.a < 250) {
    float wgt[4], W = 0;
    for (int i = 0; i < 4; ++i) W += (wgt[i] = float(p[i].a) * 0.0039215686f);
    // Four fully transparent neighbours have no colour to spread, and W = 0 would divide by zero
    // below.
    if (W == 0) {
      out[0] = out[1] = out[2] = out[3] = 0;
      return;
    }
    uint8_t _rgba::*channel[3] = {&_rgba::r, &_rgba::g, &_rgba::b};
    for (auto ch : channel) {
      float sum = 0;
      for (int i = 0; i < 4; ++i) sum += float(p[i].*ch) * wgt[i];
      // M is the alpha-weighted mean, and each neighbour moves towards it by as much as it is
      // transparent. One opaque neighbour with red 200 beside three clear ones lends them about
      // 200, so halfway between the red stays near 200 while alpha drops to 127.
      const float M = float(uint8_t(sum / W));
      for (int i = 0; i < 4; ++i) p[i].*ch = uint8_t(float(p[i].*ch) * wgt[i] + M * (1 - wgt[i]));
    }
  }
  // The weights go round the square in the order of p: (0,0), (1,0), (1,1), (0,1). Swapping the
  // last two would twist the sample.
  const float k[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), fx * fy, (1 - fx) * fy};
  out[0] = uint8_t(k[0] * p[0].r + k[1] * p[1].r + k[2] * p[2].r + k[3] * p[3].r);
  out[1] = uint8_t(k[0] * p[0].g + k[1] * p[1].g + k[2] * p[2].g + k[3] * p[3].g);
  out[2] = uint8_t(k[0] * p[0].b + k[1] * p[1].b + k[2] * p[2].b + k[3] * p[3].b);
  out[3] = uint8_t(k[0] * p00.a + k[1] * p10.a + k[2] * p11.a + k[3] * p01.a);
}

// S and D must be separate buffers, since D is cleared before S is read. Six-point mode wins over
// duplication; with neither, the wedges fill the whole canvas.
bool kaleiMakeImage(const _kalei& k, const uint8_t* S, int w, int h, uint8_t* D) {
  if (!S || !D || w <= 0 || h <= 0) return false;
  const _kaleiframe f = kaleiPrepare(k);
  const double R = getgipd(k.center, k.handle);
  const bool six = k.mode == 1, cells = k.mode == 0 && k.duplicate;
  // A handle on the centre leaves no cell to repeat.
  if ((six || cells) && !(R >= 1)) return false;
  const _kgeom g = geometryOf(k, f, w, h);
  // Comes after the checks so that a refusal leaves D alone, and before the sampling because
  // samplePoint skips pixels whose source lies outside S.
  std::memset(D, 0, size_t(w) * size_t(h) * 4);
  if (cells) {
    // The side of a square whose corners are R from its centre: R = 300 gives 424. R >= 1 keeps T
    // at 1 or more, as foldInto needs.
    const int T = int(std::hypot(R, R));
    for (int y = 0; y < h; ++y) {
      const float e = foldInto(float(y), g.cy, T, k.duplicateFlag);
      uint8_t* row = D + size_t(y) * size_t(w) * 4;
      for (int x = 0; x < w; ++x) samplePoint(g, S, w, h, foldInto(float(x), g.cx, T, k.duplicateFlag), e, row + x * 4);
    }
    return true;
  }
  if (!six) {
    for (int y = 0; y < h; ++y) {
      uint8_t* row = D + size_t(y) * size_t(w) * 4;
      for (int x = 0; x < w; ++x) samplePoint(g, S, w, h, float(x), float(y), row + x * 4);
    }
    return true;
  }
  // The hexagon's corners are R from the centre, on the edges between the wedges. Its bounding box
  // limits the scan below.
  _vec2d V[6];
  double minx = 1e30, miny = 1e30, maxx = -1e30, maxy = -1e30;
  for (int i = 0; i < 6; ++i) {
    const double a = double(i) * g.G + g.a0 + g.H;
    V[i] = {g.cx + R * std::cos(a), g.cy + R * std::sin(a)};
    minx = std::min(minx, V[i].x), maxx = std::max(maxx, V[i].x);
    miny = std::min(miny, V[i].y), maxy = std::max(maxy, V[i].y);
  }
  // Neighbouring hexagons lie R times the root of 3 apart; one pixel less makes the copies
  // overlap, so truncating to whole pixels leaves no gaps. R = 300 gives about 518.6.
  const double L = getgipd(V[0], V[2]) - 1;
  // The two lattice directions, 60 degrees apart, each perpendicular to a side of the hexagon.
  const double ux = std::cos(double(g.G + g.a0)), uy = std::sin(double(g.G + g.a0));
  const double vx = std::cos(double(2 * g.G + g.a0)), vy = std::sin(double(2 * g.G + g.a0));
  // Copies reach at most the canvas diagonal; with R >= 1 that bounds N.
  const int N = std::min(int(std::hypot(double(w), double(h)) / R), int(std::hypot(double(w), double(h))) + 1);
  // The box is widened by a pixel and cut to the canvas, so only hexagon pixels on the canvas are
  // sampled and copied.
  const int y1 = std::max(0, int(miny) - 1), y2 = std::min(h - 1, int(maxy) + 1);
  const int x1 = std::max(0, int(minx) - 1), x2 = std::min(w - 1, int(maxx) + 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      if (!pnpolyd2(V, 6, x + 0.5, y + 0.5)) continue;
      uint8_t* p = D + (size_t(y) * size_t(w) + size_t(x)) * 4;
      samplePoint(g, S, w, h, float(x), float(y), p);
      // Each sampled pixel is stamped straight onto its lattice places, so samplePoint runs once
      // per pixel of the hexagon. On 1920 x 1080 with R = 300, N is 7. Where copies overlap the
      // later write stays.
      for (int j = -N; j < N; ++j)
        for (int m = -N; m < N; ++m) {
          if (j == 0 && m == 0) continue;
          const int X = int(ux * j * L + x + vx * m * L), Y = int(j * L * uy + y + m * L * vy);
          if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
          std::memcpy(D + (size_t(Y) * size_t(w) + size_t(X)) * 4, p, 4);
        }
    }
  return true;
}

// All the refusals come before makeBuf, so a false return leaves no open undo step or layer edit.
// Each touched tile is recorded before its change and again after it.
bool kaleiApplyToLayer(_DOCUMENT& d, const uint8_t* image) {
  _trail trail("applyToLayer");
  using namespace tilegrid;
  if (!d.layers || !image || d.rebuildUnder) return false;
  _layer& l = d.layers[d.currentLayer];
  if (l.isFolder || !l.tiles) return false;
  const int w = d.canvas.width, h = d.canvas.height;
  const bool sel = d.selectionActive && d.selection;
  _rectd A{0, 0, w, h};
  if (sel) A = d.getSelectRect();
  // x2 and y2 are exclusive ends, hence the - 1 where they are turned into tile numbers.
  A.x1 = std::clamp(A.x1, 0, w), A.x2 = std::clamp(A.x2, 0, w);
  A.y1 = std::clamp(A.y1, 0, h), A.y2 = std::clamp(A.y2, 0, h);
  if (A.x1 >= A.x2 || A.y1 >= A.y2) return false;
  d.ctrlz.makeBuf(A.x1, A.y1, A.x2, A.y2, kUndoPixels);
  mthr.saver.beginLayerEdit(d.docIndex, d.currentLayer);
  // A's tiles in the layer's grid; without a selection also whatever the
  // layer holds, which is removed.
  const int ac1 = int((A.x1 + l.offsetX) >> tileShift), ac2 = int((A.x2 - 1 + l.offsetX) >> tileShift);
  const int ar1 = int((A.y1 + l.offsetY) >> tileShift), ar2 = int((A.y2 - 1 + l.offsetY) >> tileShift);
  int c1 = ac1, c2 = ac2, r1 = ar1, r2 = ar2;
  if (!sel && !l.minmaxtile.empty()) {
    c1 = std::min(c1, l.minmaxtile.minX), c2 = std::max(c2, l.minmaxtile.maxX);
    r1 = std::min(r1, l.minmaxtile.minY), r2 = std::max(r2, l.minmaxtile.maxY);
  }
  // The layer offset can push the area past the tile grid, and the index below is valid only for
  // columns and rows inside it.
  c1 = std::max(c1, 0), r1 = std::max(r1, 0);
  c2 = std::min(c2, gridTiles - 1), r2 = std::min(r2, gridTiles - 1);
  std::vector<int> touched;
  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col) {
      const int t = col + (row << gridShift);
      const bool inA = col >= ac1 && col <= ac2 && row >= ar1 && row <= ar2;
      // A tile outside the area matters only if it holds pixels to remove.
      if (!inA && !l.tiles[t].pixels) continue;
      // Has to run before the pixels are deleted or written; the matching call with false follows
      // once the layer is finished.
      d.ctrlz.addBuf(t, true);
      touched.push_back(t);
      // The tile's canvas pixels.
      const int64_t gx0 = int64_t(col) * tileSize, gy0 = int64_t(row) * tileSize;
      const int x0 = int(std::max<int64_t>(gx0 - l.offsetX, 0));
      const int x1 = int(std::min<int64_t>(gx0 + tileSize - l.offsetX, w));
      const int y0 = int(std::max<int64_t>(gy0 - l.offsetY, 0));
      const int y1 = int(std::min<int64_t>(gy0 + tileSize - l.offsetY, h));
      if (!sel) {
        // Without a selection the pattern replaces the layer's content, so the tile is freed and
        // reset first, and a tile outside A stays empty.
        delete[] l.tiles[t].pixels;
        l.tiles[t] = _layertile();
        if (!inA) continue;
        uint8_t* px = l.tileForWrite(col, row);
        for (int y = y0; y < y1; ++y)
          std::memcpy(px + ((y + l.offsetY - gy0) * tileSize + (x0 + l.offsetX - gx0)) * 4,
                      image + (size_t(y) * size_t(w) + size_t(x0)) * 4, size_t(std::max(0, x1 - x0)) * 4);
      } else {
        if (!inA) continue;
        uint8_t* px = l.tileForWrite(col, row);
        for (int y = std::max(y0, A.y1); y < std::min(y1, A.y2); ++y)
          for (int x = std::max(x0, A.x1); x < std::min(x1, A.x2); ++x) {
            const uint8_t s = d.selection[size_t(y) * size_t(w) + size_t(x)];
            if (s == 0) continue;
            uint8_t* o = px + ((y + l.offsetY - gy0) * tileSize + (x + l.offsetX - gx0)) * 4;
            const uint8_t* n = image + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Partly selected pixels mix new and old in all four channels, alpha too: s = 128 with
            // new 200 and old 100 gives 150.
            const float k = float(s) / 255.0f;
            for (int c = 0; c < 4; ++c) o[c] = uint8_t(float(n[c]) * k + float(o[c]) * (1 - k));
          }
      }
    }
  l.calculateMinmaxtileAll();
  l.optSetFullBox();
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
  // Records the final pixels, so it must follow the last write and use the same tiles as the first
  // pass.
  for (int t : touched) d.ctrlz.addBuf(t, false);
  mthr.saver.endLayerEdit();
  markWndDirty(kWndLayers);
  l.makePreviewTexture();
  d.refresh();
  return true;
}

// Renders the document, builds the pattern from that image and writes it to the current layer. The
// pattern is made in a buffer of its own, so the layer isn't changed while it is still being read.
bool kaleiConfirm(_DOCUMENT& d) {
  _trail trail("confirm");
  const _kalei& k = d.kalei;
  if (!d.layers || d.layersCount <= 0) return false;
  const int w = d.canvas.width, h = d.canvas.height;
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> visible;
  // With this choice only the current layer is the source: the other plain layers are hidden for
  // the rendering, while folders and masks keep their state.
  if (k.listChoice == 1) {
    visible.resize(kLayerSlots);
    for (int s = 0; s < kLayerSlots; ++s) {
      _layer& l = d.layers[s];
      visible[size_t(s)] = l.visible;
      if (s != d.currentLayer && !l.isFolder && !l.isMask) l.visible = 0;
    }
  }
  std::vector<uint8_t> S(size_t(w) * size_t(h) * 4, 0), D(S.size(), 0);
  bool changed = false;
  if (d.createBufferForPng(d.layersCount, _rectd{0, 0, w, h}, S.data()) && kaleiMakeImage(k, S.data(), w, h, D.data()))
    changed = kaleiApplyToLayer(d, D.data());
  // Reached whether or not the steps above succeeded. A return placed between the hiding and this
  // loop would leave layers hidden.
  if (k.listChoice == 1)
    for (int s = 0; s < kLayerSlots; ++s) d.layers[s].visible = visible[size_t(s)] ? 1 : 0;
  return changed;
}

bool texquadInAngle(const _kalei& k, int segments, int tx, int ty, float x, float y, float dir, float half,
                    float g, float zoom, int width, int height) {
  const float z = zoom > 0 ? zoom : 1;
  // The tile is widened by 2 pixels on each side, which leans the test towards drawing a tile too
  // many.
  const float left = float(tx) * g - 2, top = float(ty) * g - 2, right = float(tx) * g + g + 2,
              bottom = float(ty) * g + g + 2;
  // The centre comes in zoomed coordinates; dividing by the zoom brings it to the canvas pixels
  // that the tiles and the handle use.
  const _vec2d apex{x / z, y / z};
  const double toHandle = getgipd(apex, k.handle);
  // How far the wedge's edges reach. Width plus height exceeds the diagonal, 1400 against 1000 on
  // 800 x 600; the repeating layouts need only their cell, but at least one tile step.
  double m = double(width) + double(height);
  if (k.mode == 1) m = std::max(double(g), 2 * toHandle);
  else if (k.duplicate) m = std::max(double(g), toHandle);
  const _vec2d e1{apex.x + m * std::cos(double(dir - half)), apex.y + m * std::sin(double(dir - half))};
  const _vec2d e2{apex.x + m * std::cos(double(dir + half)), apex.y + m * std::sin(double(dir + half))};
  const _vec2d corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  // Finds tiles that an edge of the wedge crosses. Inside the inner loop k is a corner number and
  // hides the settings.
  for (const _vec2d& e : {e1, e2})
    for (int k = 0; k < 4; ++k) {
      const _vec2d p = getPointOfIntersection(apex, e, corners[k], corners[(k + 1) % 4]);
      if (p.x != noIntersection.x) return true;
    }
  _vec2d poly[4];
  int n = 3;
  // A tile wholly inside the wedge meets no edge, so its corners are tested against the wedge's
  // polygon. Two segments make e1, apex and e2 one straight line with no area, which is why the
  // bisector point is added.
  poly[0] = apex, poly[1] = e1, poly[2] = e2;
  if (segments == 2) {
    // The edges are opposite: reach further along the bisector.
    const _vec2d b{apex.x + m * std::cos(double(dir)), apex.y + m * std::sin(double(dir))};
    poly[2] = b, poly[3] = e2;
    n = 4;
  }
  for (const _vec2d& c : corners)
    if (pnpolyd2(poly, n, c.x, c.y)) return true;
  // The apex inside the tile.
  return apex.x >= left && apex.x <= right && apex.y >= top && apex.y <= bottom;
}
