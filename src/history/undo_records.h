// One record of a document's undo history, the whole-layer snapshot and text
// entry a record may hold, and the table of the step kinds (`_undokind`)
// from which the history derives how a record is estimated, freed and
// restored.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "document/layer.h"
#include "history/ctrlz.h"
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
  int32_t* list = nullptr;      // tile indices copied (one-layer), moved slots (`kUndoBundleMove`)
  uint8_t* bytes = nullptr;     // clipping flag of every layer slot (`kUndoLayerOrder` to
                                // `kUndoFolderDelete`); listed kinds: 1 where the entry has
                                // its state before
  int32_t count = 0;            // entries used in `list`
  int32_t capacity = 0;         // listed kinds: entries `list`, `tiles`, `tiles2` and `bytes` hold
  std::unordered_map<int32_t, int32_t> entries;  // listed kinds: the entry of a tile index
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // changed rectangle, ends exclusive
  int32_t kind = kUndoEmpty;    // a `_undokind`
  int32_t v[8] = {};            // values of the kind, and link markers
  float opacity = 0;            // `kUndoMergeDown`, `kUndoBundleMerge`: the opacity before a merge
  uint8_t* data = nullptr;      // `kUndoFolderDelete`: slots (int32) of a deleted folder;
                                // `kUndoSelection`: mask spans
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

constexpr int kStepKinds = kUndoQuickMaskLeave + 1;

namespace ctrlzkinds {
using L = _tilelayout;
using E = _estimate;
// Indexed by `_undokind`.
constexpr _stepkind table[kStepKinds] = {
    {L::listed, E::rect8, false},         // kUndoPixels
    {L::none, E::none, false},            // kUndoCurrentLayer
    {L::none, E::none, true},             // kUndoLayerMove
    {L::none, E::none, true},             // kUndoLayerOrder
    {L::none, E::canvas2, true},          // kUndoLayerDelete
    {L::none, E::canvas2, true},          // kUndoLayerNew
    {L::none, E::canvas2, false},         // kUndoFolderDelete
    {L::listed, E::rect8, false},         // kUndoMergeDown
    {L::none, E::none, false},            // kUndoOpacity
    {L::none, E::none, false},            // kUndoFolderOpen
    {L::none, E::none, false},            // kUndoBlendMode
    {L::none, E::maskSpan, false},        // kUndoSelection
    {L::dense, E::bundle, false},         // kUndoLift
    {L::dense, E::bundle, false},         // kUndoTransform
    {L::none, E::none, false},            // kUndoClipping
    {L::none, E::none, false},            // kUndoCanvasSize
    {L::resize, E::resize, false},        // kUndoImageSize
    {L::none, E::none, true},             // kUndoBundleMove
    {L::dense, E::bundle, false},         // kUndoBundlePixels
    {L::none, E::none, false},            // kUndoBundleStructure
    {L::listed, E::bundleGrid, false},    // kUndoBundleMerge
    {L::none, E::none, false},            // kUndoBundleFlip
    {L::dense, E::bundle, false},         // kUndoColourCorrection
    {L::listed, E::rect8, false},         // kUndoDropDown
    {L::dense, E::denseCopies, false},    // kUndoDocSettings
    {L::none, E::none, false},            // kUndoBundleParams
    {L::none, E::none, false},            // kUndoText
    {L::none, E::none, false},            // kUndoTextStyle
    {L::none, E::none, false},            // kUndoTextRasterise
    {L::none, E::snapshots, false},       // kUndoImageRotate
    {L::none, E::snapshots, false},       // kUndoCrop
    {L::grid, E::gridCopies, false},      // kUndoQuickMaskEnter
    {L::grid, E::gridCopies, false},      // kUndoQuickMaskLeave
};
}  // namespace ctrlzkinds

// The properties of a step kind; a kind outside the table has none.
constexpr _stepkind stepKind(int kind) {
  return (kind >= 0 && kind < kStepKinds)
             ? ctrlzkinds::table[kind]
             : _stepkind{_tilelayout::none, _estimate::none, false};
}

inline bool validStepKind(int kind) { return kind >= 0 && kind < kStepKinds; }

// Link markers that commands writing several records for one user action put
// into the records' values.
namespace ctrlzlink {
constexpr int32_t transform = 3;        // v[4] of `kUndoSelection`: with the lift or confirmed transform
constexpr int32_t cutDeselect = 22;     // v[4] of `kUndoSelection`: with the pixel step before it
constexpr int32_t afterNewLayer = 33;   // v[4] of `kUndoSelection`: with the layer creation before it
constexpr int32_t twoBefore = 44;       // v[4] of `kUndoSelection`: with the two records before it
constexpr int32_t twoAfter = 45;        // v[4] of `kUndoSelection`: with the two records after it
constexpr int32_t withPrevious = -4;    // v[4] of `kUndoLayerDelete`, `kUndoBundleMerge`
constexpr int32_t afterLift = -12;      // v[4] of `kUndoText`: with the lift before it
constexpr int32_t withNextRedo = -5;    // v[4] of `kUndoTextRasterise`
constexpr int32_t withMove = -23;       // v[4] of `kUndoBundleStructure`: a canvas move follows
constexpr int32_t withPrevious19 = -33; // v[4] of `kUndoBundleStructure`
constexpr int32_t noBundleRestore = -44; // v[4] of `kUndoBundleStructure`: the bundle is reset, not restored
constexpr int32_t newLayerMoved = 1;    // v[6] of `kUndoLayerNew`: a canvas move of the new layer follows
constexpr int32_t resetAfter19 = 33;    // v[6] of `kUndoBundleStructure`
constexpr int32_t both = 333;           // v[6] of `kUndoLayerNew`, `kUndoSelection`
constexpr int32_t nextRedo = 444;       // v[6] of `kUndoSelection`
constexpr int32_t invertedMask = 4321;  // v[7] of 0: the mask's empty default flips too
constexpr int32_t unfinishedMove = -10001;  // v[2] of 2 until the move is completed
}  // namespace ctrlzlink

// A record of the quick-mask kinds indexes the whole tile grid.
constexpr int64_t kGridArrayBytes =
    int64_t(tilegrid::gridSlots) * int64_t(2 * sizeof(_tile) + sizeof(int32_t));
// Each entry a listed record holds room for: two copies, the tile index and
// the flag.
constexpr int64_t kEntryBytes = int64_t(2 * sizeof(_tile) + sizeof(int32_t) + 1);
