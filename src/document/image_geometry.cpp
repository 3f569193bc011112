// What the whole-image operations share: walking the layers, thumbnails,
// whole-layer snapshots, the out-of-memory notice, and the undo dispatch of
// their step kinds.
#include "document/image_geometry.h"

#include <cstring>

#include "document/crop_tool.h"
#include "document/document.h"
#include "document/image_geometry_internal.h"
#include "document/layer.h"
#include "history/ctrlz.h"
#include "history/undo_internal.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "stroke/mshaders.h"

using namespace tilegrid;

namespace geomint {

// Folders are not filtered out, so a caller that works on pixels skips them itself, as imageResize
// does.
std::vector<int32_t> layersInOrder(const _DOCUMENT& d) {
  std::vector<int32_t> out;
  forEachLayer(d, [&](int s) { out.push_back(s); });
  return out;
}

void thumbnail(_layer& l) { undoint::refreshThumbnail(l); }

// imageResize calls this only after the layers are back in their old state, so the message holds
// true when it shows.
void outOfMemory() {
  MessageBoxMy(0, L"Not enough memory for this operation", L"Corvendale", 0);
}

void snapshotLayer(const _layer& l, _layerbuf& into, bool before) {
  std::vector<int32_t>& indices = before ? into.indicesBefore : into.indicesAfter;
  std::vector<_tile>& tiles = before ? into.tilesBefore : into.tilesAfter;
  (before ? into.offsetXBefore : into.offsetXAfter) = int32_t(l.offsetX);
  (before ? into.offsetYBefore : into.offsetYAfter) = int32_t(l.offsetY);
  indices.clear();
  tiles.clear();
  // The offsets are already stored here, so a folder's snapshot has offsets but empty lists.
  if (l.isFolder || !l.tiles) return;
  // Scans the whole grid instead of the minmaxtile box. The two lists stay parallel: with only
  // slots 5 and 9 allocated, indices is {5, 9} and tiles[1] belongs to slot 9.
  for (int s = 0; s < gridSlots; ++s) {
    if (!l.tiles[s].pixels) continue;
    indices.push_back(s);
    _tile copy;
    undoint::copyTile(l.tiles[s], copy, l.tilePool);
    tiles.push_back(copy);
  }
}

void restoreSnapshot(_layer& l, const _layerbuf& from, bool before) {
  // A folder keeps its current offsets too, although its snapshot recorded some.
  if (l.isFolder || !l.tiles) return;
  const std::vector<int32_t>& indices = before ? from.indicesBefore : from.indicesAfter;
  const std::vector<_tile>& tiles = before ? from.tilesBefore : from.tilesAfter;
  // Must come before the loop: a tile allocated since the snapshot is not in the list and would
  // otherwise survive the restore.
  l.freeTiles();
  const size_t n = std::min(indices.size(), tiles.size());
  for (size_t i = 0; i < n; ++i) undoint::restoreTile(l, indices[i], tiles[i]);
  l.offsetX = before ? from.offsetXBefore : from.offsetXAfter;
  l.offsetY = before ? from.offsetYBefore : from.offsetYAfter;
  // The tile box and the cached content rectangle still describe the replaced tiles and offsets,
  // so one is recomputed and the other marked stale.
  l.calculateMinmaxtileAll();
  l.layerpixelsRectValid = 0;
}

}  // namespace geomint

void restoreImageStep(_DOCUMENT& d, int step, bool back) {
  _ctrlz& h = d.ctrlz;
  if (!h.bufs || step < 0 || step >= _ctrlz::recordCount) return;
  const _ctrlzbuf& b = h.bufs[step];
  switch (b.kind) {
    case 15: geomint::restoreCanvasResize(d, b, back); break;
    case 16: geomint::restoreImageResize(d, b, back); break;
    case 21: geomint::restoreFlip(d, b, back); break;
    case 29: geomint::restoreImageRotate(d, b, back); break;
    case 30: restoreCropWithDelete(d, b, back); break;
    // Steps of other kinds pass through without any change.
    default: break;
  }
}
