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
#include "ui/redraw.h"

using namespace tilegrid;

// ---- The source copy ---------------------------------------------------------------

void _liquify::fillSource(const _DOCUMENT& d, const _layer& layer, bool maskGrey) {
  (void)d;
  // Transparent black is the starting value, so a pixel off the grid, in a slot without pixels or
  // in a layer without tiles reads as zero. The caller must have set srcX, srcY, srcW and srcH
  // first, as commitLayers does.
  srcPixels.assign(size_t(srcW) * size_t(srcH) * 4, 0);
  if (!layer.tiles) return;
  for (int y = 0; y < srcH; ++y) {
    // Canvas coordinates become grid coordinates by adding the layer's offset, in 64 bits so that
    // a large offset cannot overflow the sum.
    const int64_t gy = int64_t(srcY + y) + layer.offsetY;
    uint8_t* out = &srcPixels[size_t(y) * size_t(srcW) * 4];
    for (int x = 0; x < srcW; ++x, out += 4) {
      const int64_t gx = int64_t(srcX + x) + layer.offsetX;
      const uint8_t* px = nullptr;
      if (gx >= 0 && gy >= 0 && gx < gridPixels && gy < gridPixels) {
        // The high bits of a grid position choose the tile and the low bits the pixel within it.
        // This slot formula is the one getNxNy uses for the mesh buckets.
        const _layertile& t = layer.tiles[int(gx >> tileShift) + (int(gy >> tileShift) << gridShift)];
        if (t.pixels) px = t.pixels + ((size_t(gy & tileMask) << tileShift) + size_t(gx & tileMask)) * 4;
      }
      if (px) std::memcpy(out, px, 4);
      // A mask has a value even where nothing was painted: alpha 0 becomes opaque black or white,
      // depending on maskBlack. Partly transparent mask pixels keep their alpha.
      if (!layer.isMask) continue;
      if (out[3] == 0) {
        const uint8_t v = layer.maskBlack ? 0 : 255;
        out[0] = out[1] = out[2] = v;
        out[3] = 255;
      } else if (maskGrey) {
        // Grey conversion happens on request. commitLayers passes false, so painted mask pixels go
        // through the mesh with the colours they have.
        const uint8_t v = uint8_t(std::clamp(getBufGammacor(out), 0, 255));
        out[0] = out[1] = out[2] = v;
      }
    }
  }
}

// ---- The moved box -------------------------------------------------------------------

_rectd _liquify::movedBox() const {
  // The box starts inside out. If no point moved it comes back as 9998 to -9998, which confirm
  // recognises as nothing to write.
  int xmin = 10000, ymin = 10000, xmax = -10000, ymax = -10000;
  for (int i = 0; i < pointCount; ++i) {
    const _liqpix& p = points[size_t(i)];
    // Exact comparison works because remakeGrid gives x, y and sx, sy the same value, so a point
    // the brush never touched still matches.
    if (p.x == p.sx && p.y == p.sy) continue;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // The clamp comes before the conversion, since turning an out-of-range float into an int is
    // undefined.
    const int x = int(std::clamp(p.x, -20000.f, 80000.f)), y = int(std::clamp(p.y, -20000.f, 80000.f));
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
  }
  // The 2 pixels on each side are rendered but not written: commitLayers passes 2 as the margin,
  // which spanOf takes off again. Points moved to x 10.7 and 20.2 give a box from 8 to 22 and a
  // written range from 10 up to, not including, 20.
  return _rectd{xmin - 2, ymin - 2, xmax + 2, ymax + 2};
}

// ---- Writing into a layer ------------------------------------------------------------

namespace {

// The tile span of the written area r less `margin`, clipped to the grid;
// false when nothing of it lies on the grid.
struct _tilespan {
  // Canvas coordinates, half-open and not clipped to the grid; addToLayer intersects them with
  // each tile.
  int64_t wx1, wx2, wy1, wy2;
  // Tile columns and rows, both ends included and already clipped to the grid.
  int c1, c2, r1, r2;
};

bool spanOf(_rectd r, const _layer& layer, int margin, _tilespan& s) {
  s.wx1 = r.x1 + margin, s.wx2 = r.x2 - margin, s.wy1 = r.y1 + margin, s.wy2 = r.y2 - margin;
  // With a margin of 2, a box 4 pixels wide or less has nothing left to write.
  if (s.wx1 >= s.wx2 || s.wy1 >= s.wy2) return false;
  const int64_t gx1 = std::max<int64_t>(0, s.wx1 + layer.offsetX), gx2 = std::min<int64_t>(gridPixels, s.wx2 + layer.offsetX);
  const int64_t gy1 = std::max<int64_t>(0, s.wy1 + layer.offsetY), gy2 = std::min<int64_t>(gridPixels, s.wy2 + layer.offsetY);
  if (gx1 >= gx2 || gy1 >= gy2) return false;
  // The upper bounds are exclusive, so 1 is taken off before the shift. Otherwise an area ending
  // exactly on a tile border would claim the next tile, and one ending at gridPixels a column that
  // does not exist.
  s.c1 = int(gx1 >> tileShift), s.c2 = int((gx2 - 1) >> tileShift);
  s.r1 = int(gy1 >> tileShift), s.r2 = int((gy2 - 1) >> tileShift);
  return true;
}

// Takes back what prepareTiles allocated. Just the listed slots are released, so tiles that held
// pixels before stay untouched.
void freeFresh(_layer& layer, const std::vector<int>& fresh) {
  for (const int slot : fresh) {
    delete[] layer.tiles[slot].pixels;
    layer.tiles[slot].pixels = nullptr;
  }
  if (!fresh.empty()) layer.calculateMinmaxtileAll();
}

}  // namespace

// Gives pixels to each tile the written area touches and lists in fresh the slots that had none.
// An area off the grid is a success with nothing listed; on a failed allocation the listed tiles
// are released and the list is emptied before returning false.
bool _liquify::prepareTiles(_rectd r, _layer& layer, int margin, std::vector<int>& fresh) {
  if (!layer.tiles) return false;
  _tilespan s;
  if (!spanOf(r, layer, margin, s)) return true;
  try {
    for (int row = s.r1; row <= s.r2; ++row)
      for (int col = s.c1; col <= s.c2; ++col) {
        const int slot = col + (row << gridShift);
        // Tiles with content must stay off the list, because freeFresh deletes whatever is on it.
        if (layer.tiles[slot].pixels) continue;
        layer.tileForWrite(col, row);
        fresh.push_back(slot);
      }
  } catch (const std::bad_alloc&) {
    freeFresh(layer, fresh);
    fresh.clear();
    return false;
  }
  return true;
}

// buf holds four floats per pixel for the whole of r, margin included, while selection is null or
// one byte per canvas pixel, w by h. An area that misses the grid counts as success.
bool _liquify::addToLayer(const float* buf, _rectd r, _layer& layer, int margin, const uint8_t* selection,
                          int w, int h, _rectd frame) {
  if (!buf || !layer.tiles) return false;
  _trail trail("addToLayer");
  const int rowLen = r.x2 - r.x1;
  _tilespan sp;
  if (!spanOf(r, layer, margin, sp)) return true;
  const int64_t wx1 = sp.wx1, wx2 = sp.wx2, wy1 = sp.wy1, wy2 = sp.wy2;
  const int c1 = sp.c1, c2 = sp.c2, r1 = sp.r1, r2 = sp.r2;
  // Every tile first, so that a failed allocation leaves the layer as it was.
  std::vector<int> fresh;
  if (!prepareTiles(r, layer, margin, fresh)) return false;

  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col) {
      uint8_t* tile = layer.tiles[col + (row << gridShift)].pixels;
      // The tile's corner in canvas coordinates; the loops below run over the part of the tile
      // that lies in the written area.
      const int64_t tx0 = int64_t(col) * tileSize - layer.offsetX, ty0 = int64_t(row) * tileSize - layer.offsetY;
      const int64_t xa = std::max(wx1, tx0), xb = std::min(wx2, tx0 + tileSize);
      const int64_t ya = std::max(wy1, ty0), yb = std::min(wy2, ty0 + tileSize);
      for (int64_t y = ya; y < yb; ++y) {
        const bool rowInFrame = y >= frame.y1 && y < frame.y2;
        const bool rowOnCanvas = y >= 0 && y < h;
        // Both pointers start at column xa, but a tile row is one tile wide and a buffer row is
        // rowLen wide, so each is worked out afresh per row.
        uint8_t* d = tile + ((size_t(y - ty0) << tileShift) + size_t(xa - tx0)) * 4;
        const float* s = buf + (size_t(y - r.y1) * size_t(rowLen) + size_t(xa - r.x1)) * 4;
        for (int64_t x = xa; x < xb; ++x, d += 4, s += 4) {
          float J = 1;  // the share of the result
          if (selection) {
            // The selection has no byte for pixels off the canvas, so they stay as they are.
            // Without a selection they are written too.
            if (!rowOnCanvas || x < 0 || x >= w) continue;
            const uint8_t m = selection[size_t(y) * size_t(w) + size_t(x)];
            // Mask values 0 and 1 count as unselected and 254 and 255 as fully selected; between
            // them the share is m / 255, so 51 gives 0.2.
            if (m < 2) continue;
            if (m <= 253) J = m / 255.f;
          }
          const bool inFrame = rowInFrame && x >= frame.x1 && x < frame.x2;
          // A full share inside the frame replaces the pixel, alpha included. Blending here would
          // let the old content show through where the mesh has become transparent.
          if (J >= 1 && inFrame) {
            for (int c = 0; c < 4; ++c) d[c] = uint8_t(s[c]);
            continue;
          }
          // Mixed by the selection, or laid over what lies outside the frame.
          const float Jm = (s[3] / 255.f) * J;
          const float K = d[3] / 255.f;
          // The usual alpha of one layer over another: 0.5 over 0.5 gives 0.75.
          const float L = Jm + K - Jm * K;
          // Both sides are fully transparent, and the next line would divide by zero.
          if (L == 0) continue;
          // Colours are weighted by their alpha and divided by the joint one. An opaque 200 under
          // a result of 100 with Jm 0.25 gives 200 * 0.75 + 100 * 0.25 = 175.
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
  try {
    // Writing needs the mesh at full scale. changeDscale also makes the source document current
    // again, so doc[cd] may be looked up only after it.
    if (dscale != 1) changeDscale(1);
  } catch (const std::bad_alloc&) {
    // The full-size mesh does not fit: nothing was written, liquify ends.
    if (liqui.message) liqui.message(L"Not enough memory to apply liquify.");
    disableEsc();
    return;
  }
  if (!doc || cd < 0 || !doc[cd].isOpen()) {
    disableEsc();
    return;
  }
  _DOCUMENT& d = doc[cd];
  const _rectd box = movedBox();
  // No point moved: liquify ends without adding an undo step.
  if (box.y1 >= box.y2 || box.x1 >= box.x2) {
    disableEsc();
    return;
  }
  std::vector<int32_t> slots;
  // An empty bundle stands for the current layer. Folders and layers without tiles have no pixels
  // to write and are left out.
  for (const int s : d.bundle.slots.empty() ? std::vector<int32_t>{d.currentLayer} : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && !d.layers[s].isFolder && d.layers[s].tiles) slots.push_back(s);
  if (!commitLayers(d, box, slots)) {
    if (liqui.message) liqui.message(L"Not enough memory to apply liquify.");
    return;  // liquify goes on; no layer and no step changed
  }
  disableEsc();
  markWndDirty(kWndLayers);
  markWndDirty(kWndNavigator);
}

bool _liquify::commitLayers(_DOCUMENT& d, _rectd box, const std::vector<int32_t>& slots) {
  const size_t W = size_t(box.x2 - box.x1), H = size_t(box.y2 - box.y1);
  std::vector<float> colour, weight;
  // What the writing needs is had before the first layer changes: both
  // arrays, every tile the box reaches in every layer, the undo copies.
  std::vector<std::vector<int>> fresh(slots.size());
  auto giveBack = [&] {
    // fresh[k] belongs to slots[k]. Layers not reached yet have an empty list, and so does the one
    // that failed, since prepareTiles clears it.
    for (size_t k = 0; k < slots.size(); ++k) freeFresh(d.layers[slots[k]], fresh[k]);
  };
  try {
    // Four floats per pixel in each array: a box of 1000 by 1000 takes 16 million bytes for each
    // of the two.
    colour.reserve(W * H * 4);
    weight.reserve(W * H * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t k = 0; k < slots.size(); ++k)
    if (!prepareTiles(box, d.layers[slots[k]], 2, fresh[k])) {
      giveBack();
      return false;
    }
  // A step whose copies could not be had is taken out of the history again.
  const int32_t posBefore = d.ctrlz.pos;
  auto dropStep = [&] {
    // The position has moved only if a step was really added; otherwise just the fresh tiles are
    // given back.
    if (d.ctrlz.pos > posBefore) {
      d.ctrlz.deleteBufFast(d.ctrlz.pos - 1);
      d.ctrlz.pos = posBefore;
      d.ctrlz.top = posBefore - 1;
    }
    giveBack();
  };
  // The step is opened after the tiles exist and before a pixel changes, so the copies taken with
  // true show the old state and those taken with false, further down, the new one.
  d.ctrlz.makeBufBundle(box.x1, box.y1, box.x2, box.y2, kUndoBundlePixels, slots);
  try {
    d.ctrlz.addBufBundle(true);
  } catch (const std::bad_alloc&) {
    dropStep();
    return false;
  }

  resampling = true;
  // dscale is 1 by now, so the frame is used undivided, unlike in changeDscale.
  srcX = arectInt[0];
  srcY = arectInt[1];
  srcW = arectInt[2] - arectInt[0];
  srcH = arectInt[3] - arectInt[1];
  const _rectd frame{arectInt[0], arectInt[1], arectInt[2], arectInt[3]};
  for (const int s : slots) {
    _layer& l = d.layers[s];
    // srcPixels is refilled for each layer while the point positions stay, so the whole bundle
    // gets the same deformation.
    fillSource(d, l, false);
    for (int i = 0; i < pointCount; ++i) {
      const _liqpix& p = points[size_t(i)];
      if (p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2) getRGBA(i);
    }
    splat(colour, weight, box.x1, box.y1, box.x2, box.y2, true);
    addToLayer(colour.data(), box, l, 2, d.selection, d.canvas.width, d.canvas.height, frame);
    // The bounds are inclusive here and come from the box with its margin, so a neighbouring tile
    // that was not written may be visited as well. The limit of gridPixels - 1 keeps the slot
    // valid.
    const int64_t gx1 = std::max<int64_t>(0, box.x1 + l.offsetX), gx2 = std::min<int64_t>(gridPixels - 1, box.x2 + l.offsetX);
    const int64_t gy1 = std::max<int64_t>(0, box.y1 + l.offsetY), gy2 = std::min<int64_t>(gridPixels - 1, box.y2 + l.offsetY);
    for (int64_t ty = gy1 >> tileShift; ty <= (gy2 >> tileShift); ++ty)
      for (int64_t tx = gx1 >> tileShift; tx <= (gx2 >> tileShift); ++tx) l.optSetFull(int(tx + (ty << gridShift)));
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  // Swapping with an empty vector releases the memory, which clear would keep, before the second
  // set of undo copies needs its own.
  std::vector<float>().swap(colour);
  std::vector<float>().swap(weight);
  resampling = false;
  try {
    d.ctrlz.addBufBundle(false);
  } catch (const std::bad_alloc&) {
    // The layers go back to the copies taken before.
    if (d.ctrlz.pos > posBefore) d.ctrlz.removeBufBundle(d.ctrlz.pos - 1, true);
    // This must follow the restoring above, which still needs the step's copies and the tiles that
    // dropStep gives up.
    dropStep();
    return false;
  }
  return true;
}
