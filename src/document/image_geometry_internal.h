// Helpers shared by the whole-image operations' source files.
#pragma once
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "document/layer.h"

class _ctrlzbuf;
struct _layerbuf;

namespace geomint {

// Calls fn(slot) for every live layer, from arrange 0 upwards.
template <typename Fn>
void forEachLayer(const _DOCUMENT& d, Fn fn) {
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s >= 0 && s < kLayerSlots && d.layers[s].tiles) fn(s);
  }
}
// Every live slot in arrange order.
std::vector<int32_t> layersInOrder(const _DOCUMENT& d);
// Remakes a thumbnail without the GPU engine re-uploading the layer.
void thumbnail(_layer& l);
// Tells the user that an operation found too little memory and did nothing.
void outOfMemory();

// Whole-layer snapshots of the rotation and crop steps: the grid offsets and
// a copy of every allocated tile (folders keep an empty snapshot).
void snapshotLayer(const _layer& l, _layerbuf& into, bool before);
// Puts a snapshot half back: frees the layer's tiles, re-creates the listed
// ones and sets the offsets.
void restoreSnapshot(_layer& l, const _layerbuf& from, bool before);

// The restorers of the individual kinds.
void restoreCanvasResize(_DOCUMENT& d, const _ctrlzbuf& b, bool back);
void restoreImageResize(_DOCUMENT& d, const _ctrlzbuf& b, bool back);
void restoreImageRotate(_DOCUMENT& d, const _ctrlzbuf& b, bool back);
void restoreFlip(_DOCUMENT& d, const _ctrlzbuf& b, bool back);

}  // namespace geomint
