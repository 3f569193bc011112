// The undo history of one document: a fixed block of records addressed by
// index, the recorders that every editing command calls, undo and redo, and
// the freeing of old records, spread over idle turns for large ones.
//
// Records `oldest` .. `pos` - 1 are in effect (the latest step is `pos` - 1),
// `pos` .. `top` are redo steps, and records below `oldest` are freed or
// being freed. Most pixel kinds act on the current layer: a change of the
// current layer is itself a step, so walking the history in order always
// brings the right layer back before its pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _ctrlzbuf;
class _DOCUMENT;
class _doctex;

// The kind of an undo step (`_ctrlzbuf::kind`). The numbers are kept with
// the steps, so a kind never changes its value.
enum _undokind : int {
  kUndoEmpty = -1,            // no step: the record is free
  kUndoPixels = 0,            // tile copies of the current layer before and after
  kUndoCurrentLayer = 1,      // the current layer before and after
  kUndoLayerMove = 2,         // the current layer's offset on the canvas before and after
  kUndoLayerOrder = 3,        // stacking positions and parents of a layer or folder moved in the stack
  kUndoLayerDelete = 4,       // slot, position and parent of the deleted layer and of its mask
  kUndoLayerNew = 5,          // slot, position and parent of the new layer, and the layer current before
  kUndoFolderDelete = 6,      // the slots of a deleted folder and of everything in it
  kUndoMergeDown = 7,         // tile copies of the lower layer of a merge down, its opacity and visibility
  kUndoOpacity = 8,           // the current layer's opacity before and after, in thousandths
  kUndoFolderOpen = 9,        // whether the current folder was open
  kUndoBlendMode = 10,        // the current layer's blend mode before and after
  kUndoSelection = 11,        // the spans of the selection mask before and after
  kUndoLift = 12,             // tile copies of the selected layers whose pixels a transform lifted
  kUndoTransform = 13,        // tile copies of the selected layers around a confirmed transform
  kUndoClipping = 14,         // the current layer's clipping before
  kUndoCanvasSize = 15,       // the canvas size before and after and the shift of the layers
  kUndoImageSize = 16,        // every layer at the old size and at the new
  kUndoBundleMove = 17,       // the selected layers and the current layer's offset before and after
  kUndoBundlePixels = 18,     // tile copies of several layers around a change of their pixels
  kUndoBundleStructure = 19,  // place, parent and flags of every slot before and after
  kUndoBundleMerge = 20,      // tile copies of the layer that took a merge of the selected layers
  kUndoBundleFlip = 21,       // the direction of a flip of the selected layers, and those layers
  kUndoColourCorrection = 22, // tile copies of the layers a colour correction changed
  kUndoDropDown = 23,         // tile copies of a layer dropped into the one below, and of that one
  kUndoDocSettings = 24,      // colour mode, background and paper before and after, and the converted tiles
  kUndoBundleParams = 25,     // blend mode, lock, opacity and offsets of every slot before and after
  kUndoText = 26,             // the text of a text layer before and after
  kUndoTextStyle = 27,        // the texts of the selected text layers around a change of style
  kUndoTextRasterise = 28,    // the texts and tile copies of text layers turned into pixels
  kUndoImageRotate = 29,      // whole-layer copies around a rotation or mirroring of the image
  kUndoCrop = 30,             // whole-layer copies around a crop that deletes the pixels outside
  kUndoQuickMaskEnter = 31,   // every tile of the mask layer as quick mask was entered
  kUndoQuickMaskLeave = 32,   // every tile of the mask layer as quick mask was left
};

// The record block of a history, addressed by index like an array. Most
// documents never hold more than a few dozen steps, so the records come into
// being a group at a time, when one of the group is first addressed. Like
// the records themselves, the block belongs to the thread that edits the
// document: making a group is not synchronised.
class _ctrlzrecords {
 public:
  static constexpr int groupSize = 100;

  _ctrlzrecords() = default;
  ~_ctrlzrecords() { release(); }
  _ctrlzrecords(const _ctrlzrecords&) = delete;
  _ctrlzrecords& operator=(const _ctrlzrecords&) = delete;

  // A block of `count` empty records, in place of the one held.
  void allocate(int count);
  // Destroys every record made; the block holds none afterwards.
  void release();
  explicit operator bool() const { return groups != nullptr; }
  friend bool operator==(const _ctrlzrecords& t, std::nullptr_t) { return !t; }
  // Record `row` (0 <= row < the count), made with its group if need be.
  _ctrlzbuf& operator[](int row) const;
  // Whether record `row` was ever made; one that was not is empty.
  bool made(int row) const;

 private:
  _ctrlzbuf** groups = nullptr;  // one entry per group, null until made
  int count = 0;
};

// A record whose tile copies are being freed a few at a time.
struct _pendingfree {
  int32_t row = -1;      // -1: the pair is free
  int32_t progress = 0;  // next tile entry to free
  int32_t copies = 0;    // tile copies the record still holds
};

class _ctrlz {
 public:
  static constexpr int recordCount = 10000;
  static constexpr int pendingCount = 50;
  // The highest position a step is recorded at before the kept steps move
  // back to the start of the block.
  static constexpr int lastPosition = 9998;
  // Tile copies given back to the system per call when an old record is
  // dropped; copies the document's free tiles keep do not count, they cost
  // no more than keeping a pointer.
  static constexpr int copiesPerTurn = 100;
  // The most tile copies parked records hold together (64 MiB, a whole
  // 4096 x 4096 layer): a dropped record that would pass it is freed at
  // once, so steps recorded back to back, with no idle turn between them,
  // never hold memory the limits no longer count.
  static constexpr int64_t parkedCopiesMax = 1024;

  int32_t top = 0;      // highest record that may hold a redo step
  int32_t oldest = 0;   // oldest record still held
  int32_t keep = 60;    // records the limits allow to keep, applied at the next recording
  int32_t docIndex = -1;
  _ctrlzrecords bufs;         // recordCount records; none after releaseRecords
  int32_t pos = 0;            // the next record to write
  _pendingfree pendingFree[pendingCount];

  _ctrlz();
  ~_ctrlz();
  _ctrlz(const _ctrlz&) = delete;
  _ctrlz& operator=(const _ctrlz&) = delete;

  // ---- Protocol and freeing (undo_records.cpp) ----
  // Called first by every recorder: marks the document changed, drops the
  // redo steps, applies the limits; true when the step may be recorded.
  bool standart();
  // Estimated bytes that record `row` keeps.
  int64_t recordBytes(int row) const;
  // Tile copies the parked records still hold.
  int64_t parkedCopies() const;
  // Frees record `row`, parking it when it holds many tile copies.
  void deleteBuf(int row);
  // Continues freeing one parked record; once per idle turn.
  void deleteBufSlow();
  // Frees record `row` at once (a parked one is completed).
  void deleteBufFast(int row);
  // Frees what only an old record keeps alive: the layers it deleted.
  void deleteBufDop(int row);
  // Frees the whole-layer snapshots of a record.
  void clearLayBuf(int row);
  // Frees every tile of a slot of the owning document; the slot becomes reusable.
  void clearLayer(int slot);
  // Frees every record and starts an empty history in a new block.
  void clearAllCtrlzMemory();
  // Frees every record and the block; the history holds none afterwards.
  void releaseRecords();
  // The document the history belongs to; null when it has none.
  _DOCUMENT* document() const;

  // ---- Pixel and selection steps (undo_pixel_steps.cpp) ----
  // Opens a one-layer record over a rectangle of the current layer; the
  // caller then adds each tile it is about to change and again after.
  void makeBuf(int x1, int y1, int x2, int y2, int kind);
  void addBuf(int tile, bool before);
  // The state before of `tile` as addBuf takes it, given as a copy the
  // record keeps instead of copying the layer's tile (null: the tile did not
  // exist). The copy is a tile block as newTile makes them; one the record
  // does not keep is freed.
  void addBufBeforeTaking(int tile, uint8_t* pixels, uint8_t full);
  void addBufBefore(int tile) { addBuf(tile, true); }
  void addBufAfter(int tile) { addBuf(tile, false); }
  void removeBuf(int step, bool back);
  // Opens a multi-layer record for the given layer slots.
  void makeBufBundle(int x1, int y1, int x2, int y2, int kind, const std::vector<int32_t>& layers);
  void addBufBundle(bool before);
  void removeBufBundle(int step, bool back);
  // Records a change of the selection mask: the span of non-zero bytes of
  // the new mask and of the old one (start -1: all zero or absent; a
  // deselect passes the old mask first and 0, 0 as the second span).
  void selection(int start1, int end1, const uint8_t* mask1, int start2, int end2,
                 const uint8_t* mask2);
  // The same with no mask before.
  void selection(int start1, int end1, const uint8_t* mask1);

  // ---- Undo and redo (undo_redo.cpp) ----
  // Undoes record `step` (back) or redoes it, with the records linked to it.
  void undo(int step, bool back);

  // ---- Layer structure and document settings (undo_layer_steps.cpp) ----
  void changeLayer(int slot);
  void moveLayerBefore(int x, int y);
  void moveLayerAfter(int x, int y);
  void swapLayers(int from, int to, int slot);
  void clippingAdd();
  void deleteLayer();
  void newLayer_before();
  void newLayer_after(bool aboveMask);
  void deleteFolder();
  void changeLayerOpacity(float opacity);
  void foldClose();
  void changeBlmode(int mode);
  void clippingOnOff();
  void moveLayerBundleBefore();
  void moveLayerBundleAfter();
  void makelayersBundleBuf(int kind, bool before);
  void makelayersBundleParams(int kind, bool before);
  void enterToQmask();
  void exitFromQmask();
  // Appends the document settings before a change (given) and after it (the
  // document's own, already changed) to the latest record (`kUndoDocSettings`).
  void addDocSet(int colorMode, int bgMode, _rgba bgColor, const _doctex& texture);
  void removeLayersBundleBuf(int step, bool back);
  void removeLayersBundleParams(int step, bool back);
  void change_DocSet(int step, bool back);
  void enterToQmask_und(int step, bool back);
  void exitFromQmask_und(int step, bool back);

  // ---- Text steps (undo_text_steps.cpp) ----
  void text(bool first, bool isNew);
  bool textDo(int step, bool back);
  void addBufBundle_text(bool before);
  void removeBufBundle_text(int step, bool back);
  void addBufBundle_textRasterize();
  void removeBufBundle_text_rasterize(int step, bool back);

 private:
  _ctrlzbuf* bundleStepRecord(bool before);
  // Ends one half of a before/after bundle step: the before half keeps the
  // current layer and the layer count in v[2], v[3] and completes the step
  // (true); the after half keeps them in v[0], v[1] (false).
  bool closeBundleHalf(_ctrlzbuf& b, const _DOCUMENT& d, int kind, bool before);
  void quickMaskStep(bool entering);
  bool newLayerOpen = false;  // newLayer_before was allowed; newLayer_after completes it

  // The entry of `tile` in the open one-layer record, made when it has
  // none; -1 when the record cannot hold it.
  int listedEntry(int tile);
  void resetCounters();
  // Frees tile copies of `row` from entry `from` on; with a limit, stops
  // after about copiesPerTurn given back to the system and returns the next
  // entry, else returns -1. Adds the copies it went through to `visited`.
  int freeTileEntries(int row, int from, bool limited, int64_t* visited = nullptr);
  // Tile entries of record `row` that may hold copies, and the copies held
  // from entry `from` on.
  int tileEntryCount(int row) const;
  int64_t copiesFrom(int row, int from) const;
  // Releases the arrays of a record whose copies are gone.
  void finishRecord(int row);
  // Releases what a dropped redo record alone kept alive.
  void releaseRedoSlots(int row);
  // The first record of the user action that record `row` belongs to, and
  // the last.
  int groupStart(int row) const;
  int groupEnd(int row) const;
  bool linkedToNext(int row) const;
  // Moves the records in effect to the start of the block.
  void compact();
  // The layer-structure kinds restored inside undo (undo_layer_steps.cpp).
  void restoreStructure(int step, bool back);
  void restoreSelection(int step, bool back);
  // The tiles of a multi-layer record back into its layers.
  void restoreTilesOfBundle(int step, bool back);
  void restoreOneLayerKind(int step, bool back);
  void epilogue();
};
