// Blur and sharpen: opening, applying, writing back, cancel and commit.
#include "filters/fblur.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/adjust_frame.h"
#include "filters/stack_blur.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/resample.h"
#include "foundation/worker_pool.h"
#include "platform/message_boxes.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

constexpr double kBy255 = 0.0039215686;

// The pixel bytes of a canvas pixel, or null where the layer has no tile.
inline uint8_t* layerPixel(_layer& l, int64_t x, int64_t y) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  if (gx < 0 || gy < 0 || gx >= gridPixels || gy >= gridPixels) return nullptr;
  uint8_t* t = l.tiles[slotOf(int(gx >> tileShift), int(gy >> tileShift))].pixels;
  return t ? t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4 : nullptr;
}

// What an empty tile of a mask reads as.
void emptyValue(const _DOCUMENT& d, const _layer& l, uint8_t* out) {
  const bool mask = l.isMask || d.quickMask.on;
  if (!mask) {
    std::memset(out, 0, 4);
  } else if (l.maskBlack) {
    out[0] = out[1] = out[2] = 0, out[3] = 255;
  } else {
    std::memset(out, 255, 4);
  }
}

}  // namespace

void _fblur::stackblurJob(uint8_t* buf, unsigned w, unsigned h, unsigned r) { stackblurRGBA(buf, w, h, r); }

void _fblur::stackblurJob(const uint8_t* src, uint8_t* dst, unsigned w, unsigned h, unsigned r) {
  stackblurRGBA(src, dst, w, h, r);
}

// ======== Opening ================================================================

bool _fblur::start() {
  _DOCUMENT* dp = adjustableDocument();
  if (!dp || active || mttool.deny()) return false;
  _DOCUMENT& d = *dp;
  mthr.saver.waitForFileSaving();
  _layer& l = d.layers[d.currentLayer];
  const int64_t R = maxradius;
  bool empty = l.minmaxtile.empty();
  if (!empty) {
    const _tilebox& b = l.minmaxtile;
    x1 = int64_t(b.minX) * tileSize - l.offsetX - R;
    y1 = int64_t(b.minY) * tileSize - l.offsetY - R;
    x2 = int64_t(b.maxX + 1) * tileSize - l.offsetX + R;
    y2 = int64_t(b.maxY + 1) * tileSize - l.offsetY + R;
    if (d.selection && d.selectionActive) {
      const _rectd s = d.getSelectRect();
      x1 = std::max(x1, s.x1 - R), y1 = std::max(y1, s.y1 - R);
      x2 = std::min(x2, s.x2 + R), y2 = std::min(y2, s.y2 + R);
    }
    const int64_t W = d.canvas.width, H = d.canvas.height;
    if (l.offsetX == gridMargin && l.offsetY == gridMargin) {
      x1 = std::clamp<int64_t>(x1, 0, W), x2 = std::clamp<int64_t>(x2, 0, W);
      y1 = std::clamp<int64_t>(y1, 0, H), y2 = std::clamp<int64_t>(y2, 0, H);
    } else {
      // A moved layer is filtered outside the canvas too, but never past
      // the tile grid.
      x1 = std::clamp<int64_t>(x1, -l.offsetX, gridPixels - l.offsetX);
      x2 = std::clamp<int64_t>(x2, -l.offsetX, gridPixels - l.offsetX);
      y1 = std::clamp<int64_t>(y1, -l.offsetY, gridPixels - l.offsetY);
      y2 = std::clamp<int64_t>(y2, -l.offsetY, gridPixels - l.offsetY);
    }
    empty = width() <= 0 || height() <= 0;
  }
  if (empty) {
    MessageBoxW(0, L"Empty area", L"Notice", 0);
    return false;
  }
  const size_t bytes = size_t(width()) * size_t(height()) * 4;
  try {
    // Every byte of both is written before it is read.
    source.resize(bytes);
    work.resize(bytes);
  } catch (const std::bad_alloc&) {
    release();
    MessageBoxW(0, L"Not enough memory", L"Notice", 0);
    return false;
  }
  savedtiles.allocate();
  const _slotrange r = tileSlotsMeeting(l, x1, y1, x2, y2);
  for (int row = r.r1; row <= r.r2; ++row)
    for (int c = r.c1; c <= r.c2; ++c) {
      const _layertile& t = l.tiles[slotOf(c, row)];
      if (t.pixels) savedtiles.save(slotOf(c, row), t.pixels, t.full);
    }
  uint8_t empty4[4];
  emptyValue(d, l, empty4);
  const int64_t w = width();
  for (int64_t i = 0; i < height(); ++i) {
    const int64_t gy = y1 + i + l.offsetY;
    uint8_t* out = &source[size_t(i * w) * 4];
    // The row in runs of one tile each: copied where the tile exists, the
    // empty value where it does not.
    for (int64_t j = 0; j < w;) {
      const int64_t gx = x1 + j + l.offsetX;
      const int64_t run = std::min<int64_t>(w - j, tileSize - (gx & tileMask));
      const uint8_t* t = l.tiles[slotOf(int(gx >> tileShift), int(gy >> tileShift))].pixels;
      if (t) {
        std::memcpy(out + j * 4, t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, size_t(run) * 4);
      } else {
        for (int64_t k = 0; k < run; ++k) std::memcpy(out + (j + k) * 4, empty4, 4);
      }
      j += run;
    }
  }
  applied = false;
  active = 1;
  if (preview) set();
  return true;
}

// ======== Applying ===============================================================

void _fblur::set() {
  if (!active) return;
  const int r = radius();
  // The layer already holds the result of this radius and mode (the preview
  // of the last slider release): computing it again would give the same
  // bytes.
  if (!(applied && appliedRadius == r && appliedMode == mode)) {
    const unsigned w = unsigned(width()), h = unsigned(height());
    // The blur reads the source and writes every byte of the result; the
    // sharpen leaves alpha to be copied first, as does any other mode.
    if (mode == 0) {
      stackblurJob(source.data(), work.data(), w, h, unsigned(r));
    } else {
      work = source;
      if (mode == 1 && r > 0 && w && h) makeSharpen(source.data(), work.data(), int(w), int(h), r);
    }
    confirmSetToLayer();
    applied = true;
    appliedRadius = r;
    appliedMode = mode;
  }
  _DOCUMENT& d = doc[cd];
  const int64_t W = d.canvas.width, H = d.canvas.height;
  d.refreshRect(int(std::clamp<int64_t>(x1, 0, W)), int(std::clamp<int64_t>(y1, 0, H)),
                int(std::clamp<int64_t>(x2, 0, W)), int(std::clamp<int64_t>(y2, 0, H)));
}

void _fblur::confirmSetToLayer() {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const bool masked = d.selection && d.selectionActive;
  const int64_t W = d.canvas.width, H = d.canvas.height, w = width();
  for (int64_t i = 0; i < height(); ++i) {
    const int64_t y = y1 + i, gy = y + l.offsetY;
    const uint8_t* wkRow = &work[size_t(i * w) * 4];
    const uint8_t* srcRow = &source[size_t(i * w) * 4];
    // The row in runs of one tile each.
    for (int64_t j = 0; j < w;) {
      const int64_t gx0 = x1 + j + l.offsetX;
      const int64_t run = std::min<int64_t>(w - j, tileSize - (gx0 & tileMask));
      uint8_t* t = l.tileForWrite(int(gx0 >> tileShift), int(gy >> tileShift));
      uint8_t* p = t + ((gy & tileMask) * tileSize + (gx0 & tileMask)) * 4;
      if (!masked) {
        std::memcpy(p, wkRow + j * 4, size_t(run) * 4);
        j += run;
        continue;
      }
      for (int64_t k = 0; k < run; ++k, p += 4) {
        const int64_t x = x1 + j + k;
        const uint8_t* wk = wkRow + (j + k) * 4;
        const uint8_t* src = srcRow + (j + k) * 4;
        if (x < 0 || y < 0 || x >= W || y >= H) {
          std::memcpy(p, src, 4);
          continue;
        }
        const float m = float(d.selection[size_t(y) * W + x] * kBy255);
        const float E = float(src[3]) * (1 - m) / 255, F = float(wk[3]) * m / 255;
        const float G = E + F - E * F;
        for (int c = 0; c < 3; ++c)
          p[c] = G == 0 ? 0 : uint8_t(int(float(wk[c]) * F / G + float(src[c]) * E * (1 - F) / G));
        p[3] = uint8_t(int(255 * (E + F)));
      }
      j += run;
    }
  }
  l.optSetFullBox();
}

// ======== Closing ================================================================

void _fblur::restore(bool recomputeFull) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const _slotrange r = slotsMeeting(l, x1, y1, x2, y2);
  restoreCopies(l, savedtiles, r, true);
  applied = false;
  if (recomputeFull) l.optSetFullBox();
  markWndDirty(kWndLayers);
  l.makePreviewTexture();
  d.refreshMinMaxTiles(d.currentLayer);
}

void _fblur::release() {
  savedtiles.freeAll();
  _filterbytes().swap(source);
  _filterbytes().swap(work);
  active = 0;
  applied = false;
}

void _fblur::cancelPreview() {
  if (active && adjustableDocument()) restore(false);
}

void _fblur::cancel() {
  if (!active) return;
  if (adjustableDocument()) restore(true);
  release();
}

void _fblur::finish() {
  if (!active) return;
  _DOCUMENT* dp = adjustableDocument();
  if (!dp) {
    release();
    return;
  }
  set();
  _DOCUMENT& d = *dp;
  _layer& l = d.layers[d.currentLayer];
  const int64_t W = d.canvas.width, H = d.canvas.height;
  const _rectd rect{int32_t(std::clamp<int64_t>(x1, 0, W)), int32_t(std::clamp<int64_t>(y1, 0, H)),
                    int32_t(std::clamp<int64_t>(x2, 0, W)), int32_t(std::clamp<int64_t>(y2, 0, H))};
  std::vector<int32_t> slots;
  const _slotrange r = slotsMeeting(l, x1, y1, x2, y2);
  for (int row = r.r1; row <= r.r2; ++row)
    for (int c = r.c1; c <= r.c2; ++c)
      if (l.tiles[slotOf(c, row)].pixels || savedtiles.get(slotOf(c, row))) slots.push_back(slotOf(c, row));
  recordCopiesAsUndo(d, savedtiles, slots, rect);
  release();
  markWndDirty(kWndLayers);
  l.makePreviewTexture();
  noteCommand(_changekind::fillCommand, cd, {5});
}

void _fblur::replay(float a, int m) {
  amount.val = a;
  mode = m;
  const uint8_t keep = preview;
  preview = 0;
  if (start()) finish();
  preview = keep;
}

// ======== Sharpen ================================================================

void _fblur::makeSharpen(const uint8_t* src, uint8_t* dst, int w, int h, int amount) const {
  if (amount <= 0) return;
  sharpenRgb(src, dst, w, h, float(amount) / float(maxradius));
}
