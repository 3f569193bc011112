// The canvas size and the colour inversion of a layer.
//
// A canvas resize rewrites the layers' grid offsets and rebuilds the
// full-canvas buffers; the tile grids are far larger than any canvas, so
// content outside the new canvas stays in the tiles and comes back when the
// canvas grows again.
//
// Contents: canvas resize | its undo step | invert
#include <algorithm>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "document/image_geometry_internal.h"
#include "document/layer.h"
#include "files/background_save.h"
#include "foundation/change.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;

// ---- Canvas resize ---------------------------------------------------------

namespace {

// The full-canvas buffers of one size, allocated together or not at all.
struct _canvasbuffers {
  uint8_t* underlayer = nullptr;
  uint8_t* renderdata = nullptr;
  uint16_t* ldataf = nullptr;
  uint16_t* strokeMask = nullptr;

  // All four buffers are sized for the same pixel count, the two byte buffers at 4 bytes per
  // pixel. Only renderdata is zeroed; underlayer holds undefined bytes until it is remade. On
  // failure the members are null again.
  bool allocate(size_t pixels) {
    underlayer = new (std::nothrow) uint8_t[pixels * 4];
    renderdata = new (std::nothrow) uint8_t[pixels * 4]();
    ldataf = newStrokeBuffer(pixels);
    strokeMask = newStrokeMask(pixels);
    if (underlayer && renderdata && ldataf && strokeMask) return true;
    release();
    return false;
  }
  // Called only when allocate fails. There is no destructor, so canvasResize can copy the pointers
  // into the document and let the struct go out of scope without freeing them.
  void release() {
    delete[] underlayer;
    delete[] renderdata;
    freeStrokeBuffer(ldataf);
    freeStrokeMask(strokeMask);
    *this = _canvasbuffers();
  }
};

}  // namespace

// (dx, dy) is how far the content moves on the canvas: offsetX -= dx raises a tile's canvas
// position, column * tileSize - offsetX, by dx. No pixels are moved or cropped. On false the
// document keeps its size, offsets and buffers. No undo step is written here; that is
// recordCanvasResize's job.
bool canvasResize(_DOCUMENT& d, int width, int height, int dx, int dy) {
  if (!d.layers || width <= 0 || height <= 0) return false;
  _trail trail("canvasResize");
  // The saver reads the layers and the composite that this replaces.
  mthr.saver.waitForFileSaving();
  mthr.saver.waitForRenderdataRelease();

  _canvasbuffers fresh;
  // The new set is allocated before the old one is freed, so running out of memory costs nothing
  // but the resize. Both sets exist together for a moment. The product is taken in size_t because
  // two large ints could overflow.
  if (!fresh.allocate(size_t(width) * size_t(height))) {
    geomint::outOfMemory();
    return false;
  }
  if (opt.docPreviews) d.menuPreview.makeTexture(float(opt.docPreviewSize));

  delete[] d.underlayer;
  delete[] d.renderdata;
  freeStrokeBuffer(d.ldataf);
  freeStrokeMask(d.strokeMask);
  d.underlayer = fresh.underlayer;
  d.renderdata = fresh.renderdata;
  d.ldataf = fresh.ldataf;
  d.strokeMask = fresh.strokeMask;
  delete[] d.cutPreview;
  // addLayer tests this pointer to decide on the transform preview, so it must not dangle.
  d.cutPreview = nullptr;
  d.releaseClipBuffers();
  // The view keeps a grid it still has for the reference panel; this grid
  // is of the old size, so it goes first.
  d.canvas.deleteTextures();
  d.canvas.freeStaging();
  // Read before destroy() and written back further down, so the paper's state doesn't depend on
  // what destroy() does to the flag.
  const bool paper = d.paperTexture.enabled != 0;
  if (paper) d.paperTexture.destroy();

  d.canvas.init(width, height);
  d.tilePool.setBound(_tilepool::boundFor(width, height));
  d.rowBytes = width * 4;
  // The whole canvas counts as changed; with these bounds makeRenderData copies the entire
  // underlayer instead of a rectangle.
  d.canvas.putx1 = 0;
  d.canvas.puty1 = 0;
  d.canvas.putx2 = width;
  d.canvas.puty2 = height;

  // Every slot is shifted, whether or not it stands in the stack, so that the opposite shift on
  // undo brings each one back exactly.
  for (int s = 0; s < kLayerSlots; ++s) {
    _layer& l = d.layers[s];
    l.canvasWidth = uint32_t(width);
    l.canvasHeight = uint32_t(height);
    l.offsetX -= dx;
    l.offsetY -= dy;
    l.layerpixelsRectValid = 0;
  }
  if (previewlayer && &d == &doc[cd]) {
    previewlayer->canvasWidth = uint32_t(width);
    previewlayer->canvasHeight = uint32_t(height);
  }
  d.disableOpt();
  geomint::forEachLayer(d, [&](int s) { d.layers[s].calculateOpt(); });
  if (paper) {
    d.paperTexture.enabled = 1;
    d.paperTexture.makeData(d.paperTexture.size);
  }
  // Needs the new size, offsets and paper set above, and gives the fresh underlayer its first
  // defined pixels.
  d.remakeUnderlayerInstant();
  geomint::forEachLayer(d, [&](int s) { geomint::thumbnail(d.layers[s]); });

  for (int id : {6, 8, 9, 37}) markWndDirty(id);
  d.needUpload.store(1);
  d.refresh();
  if (&d == &doc[cd]) {
    noteChangeOf(_changekind::documentReset, d.docIndex);
    d.guides.resetPosition(width, height);
    // Shown at 100 % only if it leaves room both ways: in a 1920 x 1080 window, 1800 x 900 passes
    // (below 1821 and 981), while 1800 x 1000 goes to centerCanvas.
    if (width < WindowWidth - 99 && height < WindowHeight - 99)
      d.canvas.centerCanvas100();
    else
      d.centerCanvas();
  }
  return true;
}

// Anchor 0 keeps the near edge, 1 the centre, other values the far edge. Halving truncates toward
// zero, so 800 to 1001 gives 100 and 1001 to 800 gives -100, and the two cancel.
int anchorOffset(int oldSize, int newSize, int anchor) {
  switch (anchor) {
    case 0: return 0;
    case 1: return (newSize - oldSize) / 2;
    default: return newSize - oldSize;
  }
}

// ---- Its undo step ---------------------------------------------------------

void recordCanvasResize(_DOCUMENT& d, int width, int height, int dx, int dy) {
  _ctrlz& h = d.ctrlz;
  if (!h.standart()) return;
  _ctrlzbuf& b = h.bufs[h.pos];
  b.kind = kUndoCanvasSize;
  b.v[0] = d.canvas.height;
  b.v[1] = height;
  b.v[2] = d.canvas.width;
  b.v[3] = width;
  b.v[4] = dx;
  b.v[5] = dy;
  ++h.pos;
  markWndDirty(9);
}

// Going back swaps in the old size and negates the shift: a step with dx = 100 is undone with
// -100. It calls canvasResize directly, so replaying a step records no new one.
void geomint::restoreCanvasResize(_DOCUMENT& d, const _ctrlzbuf& b, bool back) {
  if (back)
    canvasResize(d, b.v[2], b.v[0], -b.v[4], -b.v[5]);
  else
    canvasResize(d, b.v[3], b.v[1], b.v[4], b.v[5]);
}

// ---- Invert ----------------------------------------------------------------

namespace {

// Alpha stays as it is. Applying this twice restores the tile, since 255 - (255 - v) = v.
void invertTile(uint8_t* t) {
  for (int i = 0; i < tileBytes; i += 4) {
    t[i] = uint8_t(255 - t[i]);
    t[i + 1] = uint8_t(255 - t[i + 1]);
    t[i + 2] = uint8_t(255 - t[i + 2]);
  }
}

// The part of tile (column, row) that lies on the canvas, inverted by the
// selection's weights; a mask is turned to grey first.
void invertTileBySelection(_DOCUMENT& d, _layer& l, int column, int row, bool grey) {
  uint8_t* t = l.tiles[column + (row << gridShift)].pixels;
  const int64_t x0 = int64_t(column) * tileSize - l.offsetX;
  const int64_t y0 = int64_t(row) * tileSize - l.offsetY;
  const int W = d.canvas.width, H = d.canvas.height;
  // Tile columns i1 to i2 - 1 are those on the canvas. With x0 = -28, i starts at 28, which is
  // canvas column 0; this keeps sel[i] inside the selection's row.
  const int i1 = int(std::clamp<int64_t>(-x0, 0, tileSize)), i2 = int(std::clamp<int64_t>(W - x0, 0, tileSize));
  const int j1 = int(std::clamp<int64_t>(-y0, 0, tileSize)), j2 = int(std::clamp<int64_t>(H - y0, 0, tileSize));
  for (int j = j1; j < j2; ++j) {
    const uint8_t* sel = d.selection + size_t(y0 + j) * size_t(W) + size_t(x0);
    uint8_t* p = t + (j * tileSize) * 4;
    for (int i = i1; i < i2; ++i) {
      if (sel[i] == 0) continue;
      uint8_t* px = p + i * 4;
      if (grey) px[0] = px[1] = px[2] = uint8_t(getBufGammacor(px));
      // Fully selected pixels invert exactly; the weight's rounding would
      // leave them one short.
      if (sel[i] == 255) {
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(255 - px[c]);
        continue;
      }
      // The factor is about 1/255. For weight 128 and value 200, s is about 0.502 and the result
      // 99.6 + 27.6 = 127.2, stored as 127.
      const float s = float(sel[i]) * 0.0039215686f;
      for (int c = 0; c < 3; ++c) px[c] = uint8_t(int(float(px[c]) * (1.0f - s) + float(255 - px[c]) * s));
    }
  }
}

}  // namespace

void invertLayer(_DOCUMENT& d) {
  if (!d.layers || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
  _layer& l = d.layers[d.currentLayer];
  if (!l.tiles || l.isFolder) return;
  const bool maskLike = l.isMask || d.quickMask.on;
  // An untouched mask is all empty value, which inverts too.
  if (l.minmaxtile.empty() && !maskLike) return;
  _trail trail("invert");
  mthr.saver.waitForFileSaving();
  // Named so that it lives until the function returns; an unnamed temporary would end on this
  // line.
  const _layeredit editing;
  const int W = d.canvas.width, H = d.canvas.height;
  _ctrlz& h = d.ctrlz;
  int rx1 = 0, ry1 = 0, rx2 = W, ry2 = H;

  if (d.selectionActive && d.selection) {
    const _rectd r = d.getSelectRect();
    rx1 = r.x1, ry1 = r.y1, rx2 = r.x2, ry2 = r.y2;
    h.makeBuf(r.x1, r.y1, r.x2, r.y2, kUndoPixels);
    const int c0 = int(l.offsetX >> tileShift), r0 = int(l.offsetY >> tileShift);
    // Two extra tiles cover the partial ones at both ends: with 128-pixel tiles, W = 1000 and
    // offset 100, grid pixels 100 to 1099 touch columns 0 to 8, which is 1000 / 128 + 2 = 9.
    const int columns = W / tileSize + 2, rows = H / tileSize + 2;
    for (int j = 0; j < rows; ++j) {
      const int row = r0 + j;
      if (row < 0 || row >= gridTiles) continue;
      const int64_t ty = int64_t(row) * tileSize - l.offsetY;
      if (ty + tileSize <= r.y1 - tileSize || ty >= r.y2 + tileSize) continue;
      for (int i = 0; i < columns; ++i) {
        const int column = c0 + i;
        if (column < 0 || column >= gridTiles) continue;
        const int64_t tx = int64_t(column) * tileSize - l.offsetX;
        if (tx + tileSize <= r.x1 - tileSize || tx >= r.x2 + tileSize) continue;
        const int slot = column + (row << gridShift);
        if (!l.tiles[slot].pixels) {
          if (!maskLike) continue;
          // Recorded before tileForWrite, while the slot still has no tile. On an ordinary layer a
          // missing tile has nothing to invert, but on a mask it stands for the empty value.
          h.addBufBefore(slot);
          l.tileForWrite(column, row);
          if (!l.isMask) l.fillEmptyNULLMaskTile(slot);
        } else {
          h.addBufBefore(slot);
        }
        invertTileBySelection(d, l, column, row, maskLike);
        l.optSetFull(slot);
        h.addBufAfter(slot);
      }
    }
  } else {
    const _tilebox box = l.minmaxtile;
    if (maskLike) {
      // Missing tiles are inverted by this one flag, without allocating them. That can alter the
      // canvas anywhere, so the rectangle stays at full size.
      l.maskBlack = l.maskBlack ? 0 : 1;
    } else {
      // The box is in tiles with an inclusive maximum, hence the + 1. With 128-pixel tiles, offset
      // 100 and columns 2 to 4, the range is 156 to 540.
      rx1 = std::clamp<int64_t>(int64_t(box.minX) * tileSize - l.offsetX, 0, W);
      ry1 = std::clamp<int64_t>(int64_t(box.minY) * tileSize - l.offsetY, 0, H);
      rx2 = std::clamp<int64_t>(int64_t(box.maxX + 1) * tileSize - l.offsetX, 0, W);
      ry2 = std::clamp<int64_t>(int64_t(box.maxY + 1) * tileSize - l.offsetY, 0, H);
    }
    h.makeBuf(rx1, ry1, rx2, ry2, kUndoPixels);
    // The maskBlack flip is in no tile record, so the step carries it in v[7].
    if (h.pos > 0) h.bufs[h.pos - 1].v[7] = maskLike ? ctrlzlink::invertedMask : 0;
    if (!box.empty()) {
      // Tiles outside the canvas are inverted too, so content that a later resize uncovers matches
      // the rest.
      for (int row = std::max(box.minY, 0); row <= std::min(box.maxY, gridTiles - 1); ++row)
        for (int column = std::max(box.minX, 0); column <= std::min(box.maxX, gridTiles - 1); ++column) {
          const int slot = column + (row << gridShift);
          if (!l.tiles[slot].pixels) continue;
          h.addBufBefore(slot);
          invertTile(l.tiles[slot].pixels);
          h.addBufAfter(slot);
        }
    }
  }

  if (maskLike)
    d.refresh();
  else
    d.refreshRect(rx1, ry1, rx2, ry2);
  l.calculateOpt();
  d.needUpload.store(1);
  l.makePreviewTexture();
  markWndDirty(9);
  markWndDirty(8);
  noteLayerCommand(cd, {kLayerOpInvert});
}
