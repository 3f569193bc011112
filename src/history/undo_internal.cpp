// Tile copies, thumbnails, window marks and text restores shared by the
// history's restorers.
#include "history/undo_internal.h"

#include <cstring>

#include "document/document.h"
#include "document/layer.h"
#include "document/tile_pool.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace undoint {

// The old contents of `to` are overwritten without being freed, so the destination must be a cell
// that owns no pixels yet.
void copyTile(const _tile& from, _tile& to, _tilepool* pool) {
  if (!from.pixels) {
    to = _tile();
    return;
  }
  to.pixels = newTile(pool, false);
  std::memcpy(to.pixels, from.pixels, tileBytes);
  to.full = from.full;
}

void restoreTile(_layer& layer, int index, const _tile& copy) {
  if (!layer.tiles || index < 0 || index >= gridSlots) return;
  _layertile& t = layer.tiles[index];
  if (!copy.pixels) {
    // The pixels go back to the pool before the cell is reset, because the reset drops the pointer
    // to them.
    freeTile(layer.tilePool, t.pixels);
    t = _layertile();
    return;
  }
  if (!t.pixels) t.pixels = newTile(layer.tilePool, false);
  std::memcpy(t.pixels, copy.pixels, tileBytes);
  t.full = copy.full;
}

void refreshThumbnail(_layer& layer) {
  layer.makePreviewTexture(false);
}

void resetBundle(_DOCUMENT& d) {
  if (!d.bundle.lock) d.bundle.slots.assign(1, d.currentLayer);
}

void recalcLayer(_layer& layer) {
  layer.calculateMinmaxtileAll();
  layer.calculateOpt();
}

void restoreText(_DOCUMENT& d, int slot, const _mtext& state) {
  if (!openLayer(d, slot)) return;
  _layer& l = d.layers[slot];
  const int current = d.currentLayer;
  // The layer being restored is made current while its text is rendered, and the former current
  // layer is put back at the end.
  d.currentLayer = slot;
  l.text = state;
  mttool.fontsLayer = -1;
  mttool.recalcFonts();
  // The stored text has to be in the layer before this call. The tile bounds and the thumbnail
  // come from the rendered pixels, so they follow it.
  l.text.renderTextToLayer();
  recalcLayer(l);
  refreshThumbnail(l);
  d.currentLayer = current;
}

bool validSlot(int slot) { return slot >= 0 && slot < kLayerSlots; }

bool openLayer(const _DOCUMENT& d, int slot) {
  return d.layers && validSlot(slot) && d.layers[slot].tiles;
}

}  // namespace undoint
