/*
 * Scales the alpha of the current layer by a factor looked up from each pixel's luma. make first
 * settles the affected rectangle, then records tiles for undo around the change, and finally
 * refreshes textures and windows. Without a selection it walks whole tiles; with one it uses the
 * cell walk shared with the other adjustments and blends by the mask.
 */
#include "filters/colour_to_alpha.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "filters/adjust_frame.h"
#include "filters/adjust_pixels.h"
#include "foundation/change.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

// With the default curve, luma 255 gives x = 0, y = 1 and factor 0, while luma 0 gives x = 1, y =
// 0 and factor 255. The clamp keeps a curve that leaves 0..1 from wrapping around in the byte.
std::array<uint8_t, 256> _colortoalpha::table() const {
  std::array<uint8_t, 256> t{};
  for (int l = 0; l < 256; ++l) {
    const double y = curve.returnXY(float(255 - l) / 255.0f).y;
    t[l] = uint8_t(std::clamp(int((1 - y) * 255 + 0.5), 0, 255));
  }
  return t;
}

namespace {

// In LAB mode the first byte is taken as the lightness. The RGB weights add up to 1, so the result
// stays within the table's 256 entries.
inline int lumaOf(const uint8_t* p, bool lab) {
  return lab ? p[0] : int(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2] + 0.5);
}

}  // namespace

bool _colortoalpha::make() {
  if (changeRefused()) return false;
  if (mttool.deny()) return false;
  _DOCUMENT* dp = adjustableDocument();
  if (!dp) return false;
  _DOCUMENT& d = *dp;
  _layer& l = d.layers[d.currentLayer];
  const int64_t W = d.canvas.width, H = d.canvas.height;
  const bool masked = d.selection && d.selectionActive;
  _rectd r{0, 0, 0, 0};
  if (masked) {
    r = d.getSelectRect();
  } else if (!l.minmaxtile.empty()) {
    const _tilebox& b = l.minmaxtile;
    // Converts tile numbers to canvas pixels. The + 1 on the maxima makes the right and bottom
    // edges exclusive, and clamping limits the rectangle to the canvas although tiles beyond it
    // are changed too.
    r = {int32_t(std::clamp<int64_t>(int64_t(b.minX) * tileSize - l.offsetX, 0, W)),
         int32_t(std::clamp<int64_t>(int64_t(b.minY) * tileSize - l.offsetY, 0, H)),
         int32_t(std::clamp<int64_t>(int64_t(b.maxX + 1) * tileSize - l.offsetX, 0, W)),
         int32_t(std::clamp<int64_t>(int64_t(b.maxY + 1) * tileSize - l.offsetY, 0, H))};
  }
  d.canvas.putx1 = r.x1, d.canvas.puty1 = r.y1, d.canvas.putx2 = r.x2, d.canvas.puty2 = r.y2;
  d.ctrlz.makeBuf(r.x1, r.y1, r.x2, r.y2, kUndoPixels);
  const std::array<uint8_t, 256> t = table();
  const bool lab = d.isColorModeLAB();
  if (!masked) {
    // Every tile, also outside the canvas.
    if (!l.minmaxtile.empty())
      for (int row = std::max(0, int(l.minmaxtile.minY)); row <= std::min(gridTiles - 1, int(l.minmaxtile.maxY)); ++row)
        for (int c = std::max(0, int(l.minmaxtile.minX)); c <= std::min(gridTiles - 1, int(l.minmaxtile.maxX)); ++c) {
          const int s = slotOf(c, row);
          uint8_t* p = l.tiles[s].pixels;
          if (!p) continue;
          // Each tile is recorded before its change and again after it, so the two calls must
          // enclose the pixel loop.
          d.ctrlz.addBuf(s, true);
          // The constant is slightly below 1 / 255 and the result is cut off, so factor 255 on
          // alpha 255 gives 254.
          for (int i = 0; i < tilePixels; ++i, p += 4) p[3] = uint8_t(int(t[lumaOf(p, lab)] * 0.0039215686 * p[3]));
          l.tiles[s].full = 0;
          d.ctrlz.addBuf(s, false);
        }
  } else {
    const _selcells cells = selectionCells(d, r);
    if (!cells.none) {
      // Visits the same cells as the pixel walk, once on each side of it, so a tile the walk can
      // change has both its states recorded.
      auto eachTile = [&](bool before) {
        for (int i = 0; i < cells.count(); ++i) {
          int c, row;
          if (!cells.tileOf(l, i, c, row) || !l.tiles[slotOf(c, row)].pixels) continue;
          d.ctrlz.addBuf(slotOf(c, row), before);
          l.tiles[slotOf(c, row)].full = 0;
        }
      };
      eachTile(true);
      forSelectedPixels(d, l, cells, -1, nullptr, nullptr, [&](uint8_t* p, const uint8_t*, const uint8_t*, float m) {
        const float a = float(p[3]);
        // Mixes the new alpha with the old by the mask: with factor 0, alpha 200 and a mask of one
        // half, 100 remains.
        p[3] = uint8_t(int(double(float(t[lumaOf(p, lab)] * a) * 0.0039215686 * m) + double(a * (1 - m))));
      });
      eachTile(false);
    }
  }
  l.calculateOpt();
  shad.copyLayerToTextures(&l, r.x1, r.y1, r.x2, r.y2);
  shad.clearShaderTexture();
  // The upload above is the only one: the thumbnail must not upload the
  // whole layer again.
  markWndDirty(kWndNavigator);
  markWndDirty(kWndRef);
  markWndDirty(kWndLayers);
  l.makePreviewTexture(false);
  d.needUpload.store(1);
  return true;
}
