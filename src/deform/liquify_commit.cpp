// Committing liquify: every layer of the bundle is rendered through the same
// mesh from its own pixels and written into its tiles over the box the moved
// points cover, as one document undo step.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "deform/liquify.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/colours.h"
#include "foundation/trycatch.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;

// ---- The source copy ---------------------------------------------------------------

void _liquify::fillSource(const _DOCUMENT& d, const _layer& layer, bool maskGrey) {
  (void)d;
  srcPixels.assign(size_t(srcW) * size_t(srcH) * 4, 0);
  if (!layer.tiles) return;
  for (int y = 0; y < srcH; ++y) {
    const int64_t gy = int64_t(srcY + y) + layer.offsetY;
    uint8_t* out = &srcPixels[size_t(y) * size_t(srcW) * 4];
    for (int x = 0; x < srcW; ++x, out += 4) {
      const int64_t gx = int64_t(srcX + x) + layer.offsetX;
      const uint8_t* px = nullptr;
      if (gx >= 0 && gy >= 0 && gx < gridPixels && gy < gridPixels) {
        const _layertile& t = layer.tiles[int(gx >> tileShift) + (int(gy >> tileShift) << gridShift)];
        if (t.pixels) px = t.pixels + ((size_t(gy & tileMask) << tileShift) + size_t(gx & tileMask)) * 4;
      }
      if (px) std::memcpy(out, px, 4);
      if (!layer.isMask) continue;
      if (out[3] == 0) {
        const uint8_t v = layer.maskBlack ? 0 : 255;
        out[0] = out[1] = out[2] = v;
        out[3] = 255;
      } else if (maskGrey) {
        const uint8_t v = uint8_t(std::clamp(getBufGammacor(out), 0, 255));
        out[0] = out[1] = out[2] = v;
      }
    }
  }
}

// ---- The moved box -------------------------------------------------------------------

_rectd _liquify::movedBox() const {
  int xmin = 10000, ymin = 10000, xmax = -10000, ymax = -10000;
  for (int i = 0; i < pointCount; ++i) {
    const _liqpix& p = points[size_t(i)];
    if (p.x == p.sx && p.y == p.sy) continue;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    const int x = int(std::clamp(p.x, -20000.f, 80000.f)), y = int(std::clamp(p.y, -20000.f, 80000.f));
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
  return _rectd{xmin - 2, ymin - 2, xmax + 2, ymax + 2};
}

// ---- Writing into a layer ------------------------------------------------------------

bool _liquify::addToLayer(const float* buf, _rectd r, _layer& layer, int margin, const uint8_t* selection,
                          int w, int h, _rectd frame) {
  if (!buf || !layer.tiles) return false;
  _trail trail("addToLayer");
  const int rowLen = r.x2 - r.x1;
  const int64_t wx1 = r.x1 + margin, wx2 = r.x2 - margin, wy1 = r.y1 + margin, wy2 = r.y2 - margin;
  if (wx1 >= wx2 || wy1 >= wy2) return true;
  // The grid span of the written area, clipped to the grid.
  const int64_t gx1 = std::max<int64_t>(0, wx1 + layer.offsetX), gx2 = std::min<int64_t>(gridPixels, wx2 + layer.offsetX);
  const int64_t gy1 = std::max<int64_t>(0, wy1 + layer.offsetY), gy2 = std::min<int64_t>(gridPixels, wy2 + layer.offsetY);
  if (gx1 >= gx2 || gy1 >= gy2) return true;
  const int c1 = int(gx1 >> tileShift), c2 = int((gx2 - 1) >> tileShift);
  const int r1 = int(gy1 >> tileShift), r2 = int((gy2 - 1) >> tileShift);

  // Every tile first, so that a failed allocation leaves the layer as it was.
  std::vector<int> fresh;
  try {
    for (int row = r1; row <= r2; ++row)
      for (int col = c1; col <= c2; ++col) {
        const int slot = col + (row << gridShift);
        if (layer.tiles[slot].pixels) continue;
        fresh.push_back(slot);
        layer.tileForWrite(col, row);
      }
  } catch (const std::bad_alloc&) {
    for (int slot : fresh) {
      delete[] layer.tiles[slot].pixels;
      layer.tiles[slot].pixels = nullptr;
    }
    layer.calculateMinmaxtileAll();
    return false;
  }

  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col) {
      uint8_t* tile = layer.tiles[col + (row << gridShift)].pixels;
      const int64_t tx0 = int64_t(col) * tileSize - layer.offsetX, ty0 = int64_t(row) * tileSize - layer.offsetY;
      const int64_t xa = std::max(wx1, tx0), xb = std::min(wx2, tx0 + tileSize);
      const int64_t ya = std::max(wy1, ty0), yb = std::min(wy2, ty0 + tileSize);
      for (int64_t y = ya; y < yb; ++y) {
        const bool rowInFrame = y >= frame.y1 && y < frame.y2;
        const bool rowOnCanvas = y >= 0 && y < h;
        uint8_t* d = tile + ((size_t(y - ty0) << tileShift) + size_t(xa - tx0)) * 4;
        const float* s = buf + (size_t(y - r.y1) * size_t(rowLen) + size_t(xa - r.x1)) * 4;
        for (int64_t x = xa; x < xb; ++x, d += 4, s += 4) {
          float J = 1;  // the share of the result
          if (selection) {
            if (!rowOnCanvas || x < 0 || x >= w) continue;
            const uint8_t m = selection[size_t(y) * size_t(w) + size_t(x)];
            if (m < 2) continue;
            if (m <= 253) J = m / 255.f;
          }
          const bool inFrame = rowInFrame && x >= frame.x1 && x < frame.x2;
          if (J >= 1 && inFrame) {
            for (int c = 0; c < 4; ++c) d[c] = uint8_t(s[c]);
            continue;
          }
          // Mixed by the selection, or laid over what lies outside the frame.
          const float Jm = (s[3] / 255.f) * J;
          const float K = d[3] / 255.f;
          const float L = Jm + K - Jm * K;
          if (L == 0) continue;
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(d[c] * K * (1 - Jm) / L + s[c] * Jm / L);
          d[3] = uint8_t(L * 255);
        }
      }
    }
  return true;
}

// ---- Committing ----------------------------------------------------------------------

void _liquify::confirm() {
  if (!active || framing) return;
  _trail trail("confirm");
  if (dscale != 1) changeDscale(1);
  if (!doc || cd < 0 || !doc[cd].isOpen()) {
    disableEsc();
    return;
  }
  _DOCUMENT& d = doc[cd];
  const _rectd box = movedBox();
  if (box.y1 >= box.y2 || box.x1 >= box.x2) {
    disableEsc();
    return;
  }
  const int W = box.x2 - box.x1, H = box.y2 - box.y1;
  std::vector<float> colour, weight;
  std::vector<int32_t> slots = d.bundle.slots;
  if (slots.empty()) slots.push_back(d.currentLayer);
  try {
    colour.reserve(size_t(W) * size_t(H) * 4);
    weight.reserve(size_t(W) * size_t(H) * 4);
  } catch (const std::bad_alloc&) {
    if (liqui.message) liqui.message(L"Not enough memory to apply liquify.");
    return;  // liquify goes on; nothing was written
  }
  resampling = true;
  srcX = arectInt[0];
  srcY = arectInt[1];
  srcW = arectInt[2] - arectInt[0];
  srcH = arectInt[3] - arectInt[1];
  const _rectd frame{arectInt[0], arectInt[1], arectInt[2], arectInt[3]};

  d.ctrlz.makeBufBundle(box.x1, box.y1, box.x2, box.y2, 18, slots);
  d.ctrlz.addBufBundle(true);
  for (const int s : slots) {
    if (s < 0 || s >= kLayerSlots) continue;
    _layer& l = d.layers[s];
    if (l.isFolder || !l.tiles) continue;
    fillSource(d, l, false);
    for (int i = 0; i < pointCount; ++i) {
      const _liqpix& p = points[size_t(i)];
      if (p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2) getRGBA(i);
    }
    splat(colour, weight, box.x1, box.y1, box.x2, box.y2, true);
    if (!addToLayer(colour.data(), box, l, 2, d.selection, d.canvas.width, d.canvas.height, frame)) {
      if (liqui.message) liqui.message(L"Not enough memory to apply liquify.");
      break;
    }
    const int64_t gx1 = std::max<int64_t>(0, box.x1 + l.offsetX), gx2 = std::min<int64_t>(gridPixels - 1, box.x2 + l.offsetX);
    const int64_t gy1 = std::max<int64_t>(0, box.y1 + l.offsetY), gy2 = std::min<int64_t>(gridPixels - 1, box.y2 + l.offsetY);
    for (int64_t ty = gy1 >> tileShift; ty <= (gy2 >> tileShift); ++ty)
      for (int64_t tx = gx1 >> tileShift; tx <= (gx2 >> tileShift); ++tx) l.optSetFull(int(tx + (ty << gridShift)));
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  std::vector<float>().swap(colour);
  std::vector<float>().swap(weight);
  d.ctrlz.addBufBundle(false);
  resampling = false;
  disableEsc();
  markWndDirty(kWndLayers);
  markWndDirty(kWndNavigator);
}
