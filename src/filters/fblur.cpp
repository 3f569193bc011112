// Blur and sharpen: opening, applying, writing back, cancel and commit.
#include "filters/fblur.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_pool.h"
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
  emptyValue(d, l, emptyPixel);
  savedtiles.allocate();
  // Every application writes every pixel of the area. With the preview on
  // one follows at once, so a tile wholly inside the area keeps its pixels
  // as the copy (for cancelling, and as the undo step's state before) and
  // the layer gets a new tile for the result: nothing is copied. Any other
  // tile is copied, as the layer shows it until then.
  const _slotrange r = tileSlotsMeeting(l, x1, y1, x2, y2);
  bool saved = true;
  try {
    for (int row = r.r1; row <= r.r2 && saved; ++row)
      for (int c = r.c1; c <= r.c2 && saved; ++c) {
        const int s = slotOf(c, row);
        _layertile& t = l.tiles[s];
        if (!t.pixels) continue;
        const int64_t tx = int64_t(c) * tileSize - l.offsetX, ty = int64_t(row) * tileSize - l.offsetY;
        if (!(preview && tx >= x1 && ty >= y1 && tx + tileSize <= x2 && ty + tileSize <= y2)) {
          saved = savedtiles.save(s, t.pixels, t.full);
          continue;
        }
        uint8_t* fresh = newTile(l.tilePool, false);
        saved = savedtiles.adopt(s, t.pixels, t.full);
        if (saved)
          t.pixels = fresh;
        else
          freeTile(l.tilePool, fresh);
      }
  } catch (const std::bad_alloc&) {
    saved = false;
  }
  if (!saved || (!blursIntoTiles() && !makeBuffers())) {
    restoreCopies(l, savedtiles, r, false);
    release();
    MessageBoxW(0, L"Not enough memory", L"Notice", 0);
    return false;
  }
  applied = false;
  active = 1;
  if (preview) set();
  return true;
}

bool _fblur::blursIntoTiles() const {
  const _DOCUMENT& d = doc[cd];
  return mode == 0 && !(d.selection && d.selectionActive);
}

bool _fblur::makeBuffers() {
  const size_t bytes = size_t(width()) * size_t(height()) * 4;
  if (source.size() == bytes && work.size() == bytes) return true;
  try {
    // Every byte of both is written before it is read.
    source.resize(bytes);
    work.resize(bytes);
  } catch (const std::bad_alloc&) {
    _filterbytes().swap(source);
    _filterbytes().swap(work);
    return false;
  }
  _layer& l = doc[cd].layers[doc[cd].currentLayer];
  for (int64_t i = 0; i < height(); ++i) originalRow(l, i, &source[size_t(i * width()) * 4]);
  return true;
}

void _fblur::originalRow(const _layer& l, int64_t i, uint8_t* out) const {
  const int64_t w = width(), gy = y1 + i + l.offsetY;
  // In runs of one tile each: copied where the tile existed, the empty value
  // where it did not.
  for (int64_t j = 0; j < w;) {
    const int64_t gx = x1 + j + l.offsetX;
    const int64_t run = std::min<int64_t>(w - j, tileSize - (gx & tileMask));
    const uint8_t* t = savedtiles.get(slotOf(int(gx >> tileShift), int(gy >> tileShift)));
    if (t) {
      std::memcpy(out + j * 4, t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, size_t(run) * 4);
    } else {
      for (int64_t k = 0; k < run; ++k) std::memcpy(out + (j + k) * 4, emptyPixel, 4);
    }
    j += run;
  }
}

// ======== Applying ===============================================================

void _fblur::set() {
  if (!active) return;
  const int r = radius();
  // The layer already holds the result of this radius and mode (the preview
  // of the last slider release): computing it again would give the same
  // bytes.
  if (!(applied && appliedRadius == r && appliedMode == mode)) {
    if (blursIntoTiles()) {
      blurIntoTiles(unsigned(r));
    } else {
      if (!makeBuffers()) {
        MessageBoxW(0, L"Not enough memory", L"Notice", 0);
        return;
      }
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
    }
    applied = true;
    appliedRadius = r;
    appliedMode = mode;
  }
  _DOCUMENT& d = doc[cd];
  const int64_t W = d.canvas.width, H = d.canvas.height;
  d.refreshRect(int(std::clamp<int64_t>(x1, 0, W)), int(std::clamp<int64_t>(y1, 0, H)),
                int(std::clamp<int64_t>(x2, 0, W)), int(std::clamp<int64_t>(y2, 0, H)));
}

void _fblur::blurIntoTiles(unsigned r) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const int64_t w = width(), h = height();
  _stackblurlines blur(r);
  // The rows, from the tiles as they were (the layer's own may hold an
  // earlier preview) into the layer's tiles, through one row each way.
  _filterbytes in(size_t(w) * 4), out(size_t(w) * 4);
  for (int64_t i = 0; i < h; ++i) {
    originalRow(l, i, in.data());
    blur.rgba(in.data(), out.data(), unsigned(w), 4);
    const int64_t gy = y1 + i + l.offsetY;
    for (int64_t j = 0; j < w;) {
      const int64_t gx = x1 + j + l.offsetX;
      const int64_t run = std::min<int64_t>(w - j, tileSize - (gx & tileMask));
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      std::memcpy(t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4, out.data() + j * 4, size_t(run) * 4);
      j += run;
    }
  }
  // The columns in strips a cache line wide, each inside one tile column.
  // Down the tiles a column's pixels lie a tile row apart and change tile
  // every 128 rows; a strip is copied out row by row, its columns blurred
  // side by side there and copied back.
  constexpr int64_t kStrip = 16;
  _filterbytes strip(size_t(h) * kStrip * 4);
  for (int64_t j = 0; j < w;) {
    const int64_t gx = x1 + j + l.offsetX;
    const int64_t n = std::min<int64_t>(w - j, kStrip - (gx & (kStrip - 1)));
    const int column = int(gx >> tileShift);
    const int64_t at = (gx & tileMask) * 4;
    auto rowOf = [&](int64_t i) {
      const int64_t gy = y1 + i + l.offsetY;
      return l.tiles[slotOf(column, int(gy >> tileShift))].pixels + (gy & tileMask) * tileSize * 4 + at;
    };
    for (int64_t i = 0; i < h; ++i) std::memcpy(&strip[size_t(i * kStrip) * 4], rowOf(i), size_t(n) * 4);
    for (int64_t k = 0; k < n; ++k) blur.rgba(&strip[size_t(k) * 4], &strip[size_t(k) * 4], unsigned(h), kStrip * 4);
    for (int64_t i = 0; i < h; ++i) std::memcpy(rowOf(i), &strip[size_t(i * kStrip) * 4], size_t(n) * 4);
    j += n;
  }
  l.optSetFullBox();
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
