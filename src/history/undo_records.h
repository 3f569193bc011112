// One record of a document's undo history, the whole-layer snapshot and text
// entry a record may hold, and the table of the 33 step kinds from which the
// history derives how a record is estimated, freed and restored.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "document/layer.h"
#include "text/mtext.h"

// A tile copy in a record is the same cell type as a slot of a layer's tile
// grid: the `full` flag and the pixels, null for a tile that did not exist.
using _tile = _layertile;

// A whole layer before and after an operation that rearranges every tile.
struct _layerbuf {
  int32_t slot = -1;
  int32_t offsetXBefore = 0, offsetYBefore = 0;
  int32_t offsetXAfter = 0, offsetYAfter = 0;
  std::vector<int32_t> indicesBefore, indicesAfter;  // tile indices, in copy order
  std::vector<_tile> tilesBefore, tilesAfter;
};

// The text of one text layer around a change.
struct _mtextbuf {
  int32_t slot = -1;
  bool newText = false;  // the edit created the layer: there is no state before
  _mtext before;
  _mtext after;
};

class _ctrlzbuf {
 public:
  _tile* tiles = nullptr;       // one-layer kinds: before; multi-layer kinds: after
  _tile* tiles2 = nullptr;      // one-layer kinds: after; multi-layer kinds: before
  int32_t* list = nullptr;      // tile indices copied (one-layer), moved slots (kind 17)
  uint8_t* bytes = nullptr;     // clipping flag of every layer slot (kinds 3 to 6);
                                // listed kinds: 1 where the entry has its state before
  int32_t count = 0;            // entries used in `list`
  int32_t capacity = 0;         // listed kinds: entries `list`, `tiles`, `tiles2` and `bytes` hold
  std::unordered_map<int32_t, int32_t> entries;  // listed kinds: the entry of a tile index
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // changed rectangle, ends exclusive
  int32_t kind = -1;            // step kind 0..32, -1 empty
  int32_t v[8] = {};            // values of the kind, and link markers
  float opacity = 0;            // kinds 7 and 20: the opacity before a merge
  uint8_t* data = nullptr;      // kind 6: slots (int32) of a deleted folder; kind 11: mask spans
  std::vector<int32_t> ints;
  std::vector<float> floats;
  std::vector<_mtextbuf> texts;
  std::vector<_layerbuf> layerCopies;

  _ctrlzbuf() = default;
  // Frees the arrays but not the tile copies they point to: the history
  // frees those, a few at a time when it must.
  ~_ctrlzbuf();
  _ctrlzbuf(const _ctrlzbuf&) = delete;
  _ctrlzbuf& operator=(const _ctrlzbuf&) = delete;

  // Exchanges every field with `other` (moving kept steps inside the block).
  void swap(_ctrlzbuf& other) noexcept;
};

// ---- Step kinds -------------------------------------------------------------

// How a kind keeps tile copies: `grid` arrays index every tile slot of the
// layer grid; `listed` arrays hold one entry per tile the step touched
// (`count` of them, tile index in `list`); `dense` arrays hold one entry per
// listed tile (`v[6]` of them); `resize` holds `v[7]` entries.
enum class _tilelayout : uint8_t { none, grid, listed, dense, resize };

// Which formula estimates the bytes a record keeps.
enum class _estimate : uint8_t {
  none,
  rect8,      // before and after copies of the changed rectangle, plus the entry arrays
  canvas2,    // a layer kept for undo
  bundle,     // the rectangle times the layers of the record
  bundleGrid, // `bundle`, plus the entry arrays
  resize,     // every layer at the old size, plus `bundle`
  snapshots,  // whole-layer snapshots: their tile copies
  maskSpan,   // the stored bytes of the selection mask
  gridCopies, // `count` tile copies, plus the grid arrays
  denseCopies // `v[6]` tiles, before and after
};

struct _stepkind {
  _tilelayout layout;
  _estimate estimate;
  bool uploadsLayer;  // the whole current layer goes to the GPU engine afterwards
};

constexpr int kStepKinds = 33;

namespace ctrlzkinds {
using L = _tilelayout;
using E = _estimate;
constexpr _stepkind table[kStepKinds] = {
    {L::listed, E::rect8, false},         // 0 pixels of the current layer
    {L::none, E::none, false},            // 1 current layer changed
    {L::none, E::none, true},             // 2 layer moved on the canvas
    {L::none, E::none, true},             // 3 moved in the stacking order
    {L::none, E::canvas2, true},          // 4 layer deleted
    {L::none, E::canvas2, true},          // 5 layer created
    {L::none, E::canvas2, false},         // 6 folder deleted
    {L::listed, E::rect8, false},         // 7 lower layer of a merge down
    {L::none, E::none, false},            // 8 opacity
    {L::none, E::none, false},            // 9 folder opened or closed
    {L::none, E::none, false},            // 10 blend mode
    {L::none, E::maskSpan, false},        // 11 selection mask
    {L::dense, E::bundle, false},         // 12 pixels lifted for a transform
    {L::dense, E::bundle, false},         // 13 transform confirmed
    {L::none, E::none, false},            // 14 clipping
    {L::none, E::none, false},            // 15 canvas size
    {L::resize, E::resize, false},        // 16 image size
    {L::none, E::none, true},             // 17 selected layers moved
    {L::dense, E::bundle, false},         // 18 pixels of several layers
    {L::none, E::none, false},            // 19 structure of the selected layers
    {L::listed, E::bundleGrid, false},    // 20 merge of the selected layers
    {L::none, E::none, false},            // 21 flip of the selected layers
    {L::dense, E::bundle, false},         // 22 colour correction
    {L::listed, E::rect8, false},         // 23 drop to the lower layer
    {L::dense, E::denseCopies, false},    // 24 document settings
    {L::none, E::none, false},            // 25 parameters of the selected layers
    {L::none, E::none, false},            // 26 text of a text layer
    {L::none, E::none, false},            // 27 text style
    {L::none, E::none, false},            // 28 text layers rasterised
    {L::none, E::snapshots, false},       // 29 image rotated or mirrored
    {L::none, E::snapshots, false},       // 30 crop deleting outside pixels
    {L::grid, E::gridCopies, false},      // 31 quick mask entered
    {L::grid, E::gridCopies, false},      // 32 quick mask left
};
}  // namespace ctrlzkinds

// The properties of a step kind; a kind outside 0..32 has none.
constexpr _stepkind stepKind(int kind) {
  return (kind >= 0 && kind < kStepKinds)
             ? ctrlzkinds::table[kind]
             : _stepkind{_tilelayout::none, _estimate::none, false};
}

inline bool validStepKind(int kind) { return kind >= 0 && kind < kStepKinds; }

// Link markers that commands writing several records for one user action put
// into the records' values.
namespace ctrlzlink {
constexpr int32_t transform = 3;        // v[4] of 11: with the lift or confirmed transform
constexpr int32_t cutDeselect = 22;     // v[4] of 11: with the pixel step before it
constexpr int32_t afterNewLayer = 33;   // v[4] of 11: with the layer creation before it
constexpr int32_t twoBefore = 44;       // v[4] of 11: with the two records before it
constexpr int32_t twoAfter = 45;        // v[4] of 11: with the two records after it
constexpr int32_t withPrevious = -4;    // v[4] of 4, 20
constexpr int32_t afterLift = -12;      // v[4] of 26: with the lift (12) before it
constexpr int32_t withNextRedo = -5;    // v[4] of 28
constexpr int32_t withMove = -23;       // v[4] of 19: a canvas move follows
constexpr int32_t withPrevious19 = -33; // v[4] of 19
constexpr int32_t noBundleRestore = -44; // v[4] of 19: the bundle is reset, not restored
constexpr int32_t newLayerMoved = 1;    // v[6] of 5: a canvas move of the new layer follows
constexpr int32_t resetAfter19 = 33;    // v[6] of 19
constexpr int32_t both = 333;           // v[6] of 5, 11
constexpr int32_t nextRedo = 444;       // v[6] of 11
constexpr int32_t invertedMask = 4321;  // v[7] of 0: the mask's empty default flips too
constexpr int32_t unfinishedMove = -10001;  // v[2] of 2 until the move is completed
}  // namespace ctrlzlink

// A record of the quick-mask kinds indexes the whole tile grid.
constexpr int64_t kGridArrayBytes =
    int64_t(tilegrid::gridSlots) * int64_t(2 * sizeof(_tile) + sizeof(int32_t));
// Each entry a listed record holds room for: two copies, the tile index and
// the flag.
constexpr int64_t kEntryBytes = int64_t(2 * sizeof(_tile) + sizeof(int32_t) + 1);
