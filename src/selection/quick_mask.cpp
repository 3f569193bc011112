// Quick mask: entering turns the selection into a grey layer in slot 299,
// leaving turns the layer's greys back into the selection.
#include "selection/quick_mask.h"

#include <algorithm>

#include "brush/main_colour.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_internal.h"
#include "foundation/background_save.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/selection_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// The operation is 0 for entering and 1 for leaving; without a script object nothing is recorded.
void recordQuickMask(int operation) {
  if (!script) return;
  script->iargs[0] = operation;
  script->addRecord(kActionQuickMask);
}

}  // namespace

// Finds the document by address: the entry of doc whose quickMask member is this very object. Null
// before the array exists, and the callers that ask for it then do nothing.
_DOCUMENT* _qmask::owner() {
  if (!doc) return nullptr;
  for (int i = 0; i < kDocumentCount; ++i)
    if (&doc[i].quickMask == this) return &doc[i];
  return nullptr;
}

// Fills the saved pair that returnColors reads back. A second call before that would save black
// and white over the user's colours.
void _qmask::changeColorsToBW() {
  savedMain = maincolor;
  savedSecond = secondcolor;
  maincolor.r = maincolor.g = maincolor.b = 0;
  secondcolor.r = secondcolor.g = secondcolor.b = 255;
  setBrushColor(0, 0, 0);
  markWndDirty(4);
}

void _qmask::returnColors() {
  maincolor = savedMain;
  // The main colour comes back in whole steps, 127.6 as 127, and the brush gets the same values;
  // the second colour returns exactly as saved.
  maincolor.r = float(int(maincolor.r)), maincolor.g = float(int(maincolor.g));
  maincolor.b = float(int(maincolor.b));
  secondcolor = savedSecond;
  setBrushColor(maincolor.r, maincolor.g, maincolor.b);
  markWndDirty(4);
}

void _qmask::clearQLayer(int slot) {
  _DOCUMENT* d = owner();
  if (!d || !d->layers || slot < 0 || slot >= kLayerSlots) return;
  _layer& l = d->layers[slot];
  if (l.tiles) l.freeTiles();
  l.state = 0;
}

void _qmask::fillByMdat() {
  _DOCUMENT* d = owner();
  if (!d) return;
  _layer& l = d->layers[d->currentLayer];
  const int W = d->canvas.width, H = d->canvas.height;
  // With no selection no pixel is written, and maskBlack 0 makes selectOnQmask read empty pixels
  // as 255.
  if (!d->selection) {
    l.maskBlack = 0;
  } else {
    const bool inv = selopt.quickMaskInvert != 0;
    // Unselected pixels are skipped below, so the layer's empty value must stand for them: 0 when
    // not inverted, 255 when inverted, which selectOnQmask turns back to 0.
    if (!inv) l.maskBlack = 1;
    for (int y = 0; y < H; ++y) {
      const uint8_t* m = d->selection + size_t(y) * W;
      for (int x = 0; x < W; ++x) {
        if (!m[x]) continue;
        // Canvas to layer grid: the shift picks the tile, the mask bits the pixel inside it.
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* tile = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
        if (!tile) continue;
        uint8_t* p = tile + (size_t(gy & tileMask) * tileSize + size_t(gx & tileMask)) * 4;
        const uint8_t g = inv ? uint8_t(255 - m[x]) : m[x];
        p[0] = p[1] = p[2] = g;
        p[3] = 255;
      }
    }
    l.calculateMinmaxtileAll();
    l.calculateOpt();
  }
  l.makePreviewTexture();
  if (d->selectionActive) {
    d->selectDisable();
    if (d->ctrlz.bufs && d->ctrlz.pos > 0 && d->ctrlz.bufs[d->ctrlz.pos - 1].kind == kUndoSelection)
      d->ctrlz.bufs[d->ctrlz.pos - 1].v[6] = ctrlzlink::both;
  }
}

void _qmask::Start() {
  _DOCUMENT* d = owner();
  // A second start while on would overwrite savedLayer with the mask slot and the saved colours
  // with black and white.
  if (!d || !d->isOpen() || on || d->rebuildUnder || d->layersCount > 298) return;
  d->bundle.reset();
  mthr.saver.waitForFileSaving();
  savedLayer = d->currentLayer;
  d->ctrlz.newLayer_before();
  clearQLayer(kQuickMaskSlot);
  _layer& l = d->layers[kQuickMaskSlot];
  // The mask layer goes above the others: with 3 layers it gets arrange 3 and the count becomes 4.
  l.arrange = d->layersCount++;
  l.init(d->canvas.width, d->canvas.height, kQuickMaskSlot);
  l.maskBlack = 0;
  // Must come before fillByMdat, which writes into whichever layer is current.
  d->currentLayer = kQuickMaskSlot;
  layer = kQuickMaskSlot;
  d->ctrlz.newLayer_after(false);
  if (d->ctrlz.bufs && d->ctrlz.pos > 0 && d->ctrlz.bufs[d->ctrlz.pos - 1].kind == kUndoLayerNew)
    d->ctrlz.bufs[d->ctrlz.pos - 1].v[6] = ctrlzlink::both;
  fillByMdat();
  d->rebuildRenderData_split0();
  d->refresh();
  markWndDirty(9);
  markWndDirty(18);
  d->bundle.reset();
  changeColorsToBW();
  on = 1;
  d->ctrlz.enterToQmask();
  recordQuickMask(0);
}

void _qmask::Confirm(bool immediate) {
  if (!on) return;
  _DOCUMENT* d = owner();
  if (!d || !d->isOpen()) return;
  on = 0;
  d->selectDisable();
  // The greys are read here, while the mask layer is still current and before its slot is given up
  // below.
  d->selectOnQmask(d->currentLayer);
  d->ctrlz.exitFromQmask();
  _layer& l = d->layers[kQuickMaskSlot];
  const int at = l.arrange;
  if (at >= 0) {
    // Closes the gap in the order: when arrange 3 goes, layers at 4 and 5 move to 3 and 4.
    for (int s = 0; s < kLayerSlots; ++s)
      if (d->layers[s].arrange > at) --d->layers[s].arrange;
    l.arrange = -1;
    --d->layersCount;
  }
  l.id = -1;
  l.state = 1;
  d->currentLayer = savedLayer;
  if (immediate) {
    d->rebuildUnder = 0;
    d->rebuildRefresh = 0;
    d->refresh();
    d->remakeUnderlayerInstant();
  } else {
    d->rebuildRenderData_split0();
    d->refresh();
  }
  shad.copyLayerToTextures(&d->layers[d->currentLayer], -1, 0, 0, 0);
  recordQuickMask(1);
  returnColors();
  markWndDirty(9);
  markWndDirty(18);
  d->bundle.reset();
}

void _DOCUMENT::selectOnQmask(int slot) {
  if (!isOpen() || slot < 0 || slot >= kLayerSlots) return;
  cut.outlineHidden = 0;
  const int W = canvas.width, H = canvas.height;
  const size_t n = size_t(W) * H;
  const _layer& l = layers[slot];
  auto* fresh = new uint8_t[std::max<size_t>(n, 1)];
  const uint8_t empty = l.maskBlack ? 0 : 255;
  const bool inv = selopt.quickMaskInvert != 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = layerGridPixel(l, x + l.offsetX, y + l.offsetY);
      // A missing or fully transparent pixel takes the layer's empty value. Inversion comes
      // afterwards, so it applies to those pixels too.
      uint8_t v = p && p[3] ? uint8_t(getGammacor(p)) : empty;
      fresh[size_t(y) * W + x] = inv ? uint8_t(255 - v) : v;
    }
  uint8_t* old = selection;
  selection = fresh;
  // The new mask is already installed when the old one is passed on; the old one is deleted here
  // only after a false result.
  if (ctrlzSelectionStandart_rect(old, 0, int64_t(n))) return;
  if (ctrlz.bufs && ctrlz.pos > 0) ctrlz.bufs[ctrlz.pos - 1].v[6] = ctrlzlink::nextRedo;
  delete[] old;
  selectionActive = 1;
  prepareSelect();
}
