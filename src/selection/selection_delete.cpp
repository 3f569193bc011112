// Deleting inside the selection: every selected layer loses its pixels in
// proportion to the mask, one undo step over the selection's bounds.
#include <algorithm>

#include "document/document.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// Reduces the layer's pixels in [x1, x2) x [y1, y2) by the mask: alpha for
// an ordinary layer, the grey towards `towards` for a mask (or, in quick
// mask, for every layer).
void reduceLayer(_DOCUMENT& d, _layer& l, const _rectd& r, bool greyMode, int towards) {
  const int W = d.canvas.width;
  const int64_t gx1 = r.x1 + l.offsetX, gy1 = r.y1 + l.offsetY;
  const int64_t gx2 = r.x2 + l.offsetX, gy2 = r.y2 + l.offsetY;
  for (int64_t ty = std::max<int64_t>(0, gy1 >> tileShift);
       ty <= std::min<int64_t>(gridTiles - 1, (gy2 - 1) >> tileShift); ++ty)
    for (int64_t tx = std::max<int64_t>(0, gx1 >> tileShift);
         tx <= std::min<int64_t>(gridTiles - 1, (gx2 - 1) >> tileShift); ++tx) {
      const int slot = int(tx + (ty << gridShift));
      uint8_t* px = l.tiles[slot].pixels;
      if (!px && !greyMode) continue;
      // A mask's empty tile reads as its background, which may need to change.
      if (!px) px = l.tileForWrite(int(tx), int(ty));
      const int64_t ox = tx * tileSize - l.offsetX, oy = ty * tileSize - l.offsetY;
      const int cx1 = int(std::max<int64_t>(r.x1, ox)), cx2 = int(std::min<int64_t>(r.x2, ox + tileSize));
      const int cy1 = int(std::max<int64_t>(r.y1, oy)), cy2 = int(std::min<int64_t>(r.y2, oy + tileSize));
      for (int y = cy1; y < cy2; ++y) {
        const uint8_t* m = d.selection + size_t(y) * W;
        uint8_t* p = px + (size_t(y - oy) * tileSize + size_t(cx1 - ox)) * 4;
        for (int x = cx1; x < cx2; ++x, p += 4) {
          const int v = m[x];
          if (!v) continue;
          if (greyMode) {
            const float k = v / 255.f;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] + (towards - p[c]) * k + 0.5f);
          } else {
            p[3] = uint8_t(std::max(0, p[3] - v));
          }
        }
      }
      if (!greyMode) l.deleteTileIfEmpty(slot);
    }
}

}  // namespace

void _DOCUMENT::deleteAllFromSelection() {
  if (!isOpen() || !selectionActive || !selection) return;
  if (mttool.deny()) return;  // a text layer is erased only as plain pixels
  if (bundle.cnum() <= 1) {
    const _layer& l = layers[currentLayer];
    if (!l.visible || l.isFolder) return;
  }
  _rectd r = lassoPendingRect.x1 >= 0 ? lassoPendingRect : getSelectRect();
  r.x1 = std::max(0, r.x1), r.y1 = std::max(0, r.y1);
  r.x2 = std::min(canvas.width, r.x2), r.y2 = std::min(canvas.height, r.y2);
  if (r.x1 >= r.x2 || r.y1 >= r.y2) return;
  if (bundle.slots.empty()) bundle.addToBundle(currentLayer);
  bundle.addMasksToBundle();
  ctrlz.makeBufBundle(r.x1, r.y1, r.x2, r.y2, kUndoBundlePixels, bundle.slots);
  ctrlz.addBufBundle(true);
  mthr.saver.waitForFileSaving();
  const bool qm = quickMask.on != 0;
  for (int s : bundle.slots) {
    _layer& l = layers[s];
    if (l.isFolder) continue;
    if (l.isMask)
      reduceLayer(*this, l, r, true, qm ? 255 : 0);
    else if (qm)
      reduceLayer(*this, l, r, true, 255);
    else
      reduceLayer(*this, l, r, false, 0);
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
    l.makePreviewTexture();
  }
  shad.copyLayerToTextures(&layers[currentLayer], r.x1, r.y1, r.x2, r.y2);
  refreshRect(r.x1, r.y1, r.x2, r.y2);
  ctrlz.addBufBundle(false);
  for (int s : bundle.slots) layers[s].calculateMinmaxtileAll();
  markWndDirty(9);
  recordSelectStep(7);
  noteChangeOf(_changekind::commandDone, docIndex);
}
