// Helpers shared by the history's source files.
#pragma once
#include <cstdint>

#include "history/undo_records.h"
#include "ui/redraw.h"

class _DOCUMENT;
class _layer;
class _tilepool;

namespace undoint {

// A copy of a layer's tile cell: its pixels (null stays null) and `full`,
// the copy's tile from the pool.
void copyTile(const _tile& from, _tile& to, _tilepool* pool);
// Puts a stored tile back into slot `index` of the layer: the pixels into
// the layer's tile (allocated when missing), or frees the layer's tile when
// the copy is empty; through the layer's pool.
void restoreTile(_layer& layer, int index, const _tile& copy);
// Remakes a layer's thumbnail without the GPU engine re-uploading the
// current layer.
void refreshThumbnail(_layer& layer);
// Makes the bundle the current layer alone unless it is locked.
void resetBundle(_DOCUMENT& d);
// The tile bounds and opaque-tile list after tiles were replaced.
void recalcLayer(_layer& layer);
// Puts a text state back into a layer and renders it into its pixels.
void restoreText(_DOCUMENT& d, int slot, const _mtext& state);
bool validSlot(int slot);
// The slot exists in the document and has its tile table.
bool openLayer(const _DOCUMENT& d, int slot);

}  // namespace undoint
