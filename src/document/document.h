// One open image: its 300 layer slots, the full-canvas buffers that the
// compositor and the stroke engine work in, its selection, its view, its
// settings and the per-document state of the tools that act on it.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "aids/guides.h"
#include "aids/kaleidoscope.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "document/canvas.h"
#include "document/doc_stats.h"
#include "document/layer.h"
#include "document/layer_bundle.h"
#include "document/paper_texture.h"
#include "document/solo_layer.h"
#include "document/tile_pool.h"
#include "files/timelapse.h"
#include "foundation/types.h"
#include "history/ctrlz.h"
#include "selection/free_transform.h"
#include "selection/quick_mask.h"
#include "selection/selection_outline.h"

constexpr int kLayerSlots = 300;
constexpr int kQuickMaskSlot = 299;
constexpr int kMaxClipGroups = 120;
constexpr int kNoLayer = -3;   // "no layer" of every stack query
constexpr int kNoParent = -1;  // parent of a top-level layer

// One mask or clipping group of the compositor.
struct _clipgroup {
  uint8_t* buffer = nullptr;  // full-canvas snapshot of the composite below the group
  size_t bufferBytes = 0;     // size of buffer; an export's buffers are of its rectangle
  int32_t owner = 0;          // mask: lowest layer it acts on; clipping: the group base
  int32_t top = 0;            // mask: the mask layer; clipping: topmost clipped layer
  int32_t index = 0;
  uint8_t isMask = 0;
};

// Background, colour mode and paper texture as one value.
struct _docset;
// The document's symmetry guides (aids/mirror.h).
class _mirror;

// The canvas-sized 16-bit stroke mask, all zero. A fresh block of zero
// pages takes no memory until a stroke writes into it, so a big canvas
// pays only for the part the double brush touched; null when out of memory.
// Freed with freeStrokeMask.
uint16_t* newStrokeMask(size_t pixels);
void freeStrokeMask(uint16_t* mask);

// The canvas-sized stroke buffer (4 channels of 16 bits a pixel). A pixel
// no stroke reached is empty: the marker value kUntouched, or zeros, which
// is what a fresh or cleared buffer holds, so its pages take no memory
// until a stroke writes them. Null when out of memory; freed with
// freeStrokeBuffer.
uint16_t* newStrokeBuffer(size_t pixels);
void freeStrokeBuffer(uint16_t* buffer);
// Every pixel of the buffer empty again, its pages handed back.
void clearStrokeBuffer(uint16_t* buffer, size_t pixels);

constexpr uint16_t kUntouched[4] = {0, 1, 0, 0};
inline bool isUntouched(const uint16_t* p) {
  return p[0] == 0 && p[1] <= 1 && p[2] == 0 && p[3] == 0;
}
// A pixel of direct painting that has become transparent black would read
// as empty, and the layer's old pixel would stay: it is kept apart from
// the empty values by its green (still 0 when brought to 8 bits).
inline void keepTouched(uint16_t* p) {
  if (isUntouched(p)) p[1] = 2;
}
// Empties a pixel, leaving an empty one (perhaps never written) as it is.
inline void setUntouched(uint16_t* p) {
  if (!isUntouched(p)) std::memcpy(p, kUntouched, sizeof kUntouched);
}

class _DOCUMENT {
 public:
  _qmask quickMask;  // first: its on flag is the document's first byte
  uint8_t fastExportAsk = 1;
  uint8_t refreshOnSwitch = 0;
  _sololayer solo;
  _kalei kalei;
  _docmenuprev menuPreview;
  _docstat stat;
  _timelapsevideo timelapse;
  _doctex paperTexture;
  int32_t colorMode = 0;               // 0 RGB, 1 LAB, 2 LAB with the native format's tables
  _rgba bgColor{255, 255, 255, 255};
  int32_t bgMode = 0;                  // 0 white, 1 black, else bgColor
  _rulerstates rulerStates;
  _mirror* mirror = nullptr;
  _guides guides;
  _ruler ruler;
  _lbundle bundle;
  int32_t dpi = 72;
  uint8_t* psdResources = nullptr;
  int32_t psdResourcesLen = 0;
  uint8_t* psdExtra = nullptr;
  int32_t psdExtraLen = 0;
  uint8_t rulerPosUnset = 1;
  uint8_t rebuildInRect = 0;
  _clipgroup clips[kMaxClipGroups];
  int32_t clipsCount = 0;
  int32_t docIndex = 0;
  std::wstring path;
  std::wstring name = L"Untitled";
  _layer* layers = nullptr;            // kLayerSlots slots; null while the slot is not open
  uint8_t* underlayer = nullptr;       // width * height * 4, background and layers below the split
  uint8_t* renderdata = nullptr;       // width * height * 4, the full composite
  uint16_t* ldataf = nullptr;          // width * height * 4, stroke buffer
  uint16_t* strokeMask = nullptr;      // width * height
  uint8_t* selection = nullptr;        // width * height, or null
  std::vector<_linebuf> selectionOutline;
  uint8_t* cutPixels = nullptr;
  uint8_t* cutPreview = nullptr;
  int32_t layersCount = 0;             // live layers N
  _canvas canvas;
  int32_t currentLayer = 0;
  uint8_t mirrorView = 0;
  float moveDx = 0, moveDy = 0;
  uint8_t rebuildUnder = 0;
  int32_t rebuildPos = 0;
  uint8_t rebuildRefresh = 0;
  int32_t layerMoveState = 0;
  int32_t selectionOutlineCount = 0;
  int32_t rowBytes = 0;
  uint8_t selectionActive = 0;
  int32_t refLayer = kNoLayer;
  int32_t cloneLayer = 0;              // the layer a cloning brush with source kind 2 copies
  _cut cut;
  std::atomic<int32_t> needUpload{0};  // stores are sequentially consistent: a full fence
  int32_t guidesMode = -1;
  _tilepool tilePool;  // before ctrlz and the layers, which give their tiles to it
  _ctrlz ctrlz;
  int32_t modified = 0;                // 0 unchanged, 1 blank made by the system, 2 changed

  _DOCUMENT() = default;
  ~_DOCUMENT();
  _DOCUMENT(const _DOCUMENT&) = delete;
  _DOCUMENT& operator=(const _DOCUMENT&) = delete;

  // ---- Lifecycle and settings (document.cpp) ----
  void init(int width, int height, int count);
  void newCanvas(int width, int height, const std::wstring& name);
  void deleteDoc();
  void deleteDocSwap();
  void temporaryFreeMemory(bool release, bool releaseTextures, bool releaseRenderdata);
  void confirmDocSet(const _docset& settings, bool refill);
  // Applies new settings (doc_settings.cpp): converts the layers when the
  // colour mode crosses between RGB and LAB, fixes the background, records
  // one undo step when asked and redraws. Identical settings do nothing.
  void changeDocSet(const _docset& settings, bool recordUndo, bool adjustBackground);
  bool isColorModeLAB() const { return colorMode == 1 || colorMode == 2; }
  void centerCanvas();
  void centerCanvasWindow();
  void fastPreview(bool press);
  bool isOpen() const { return layers != nullptr; }

  // ---- Layer pixels in canvas coordinates (document.cpp) ----
  // Coordinates lie inside the canvas; a byte offset is one of a full-canvas buffer.
  void getPixelsFromLayer3(int x, int y, const _layer& layer, uint8_t* out) const;
  void getPixelsFromLayer2(int offset, const _layer& layer, uint8_t* out) const;
  uint32_t getPixelsFromLayer(int offset, const _layer& layer) const;
  int getPixelRedFromLayer(int offset, const _layer& layer) const;
  uint32_t getPixelFromLayer(int x, int y, int slot) const;
  void findNxny(int& x, int& y) const;
  void clearLdataf();

  // ---- Layer stack (layer_stack.cpp) ----
  int findId(int arrange) const;
  int layerHaveMask(int slot) const;
  bool layerInFolder(int slot, int folder) const;
  int layerInNumFolder(int slot, int start) const;
  int numLayersInFolder(int folder) const;
  bool isLastLayInAnyFolder(int slot) const;
  int layerInWhatFolder(int slot) const;
  void seekFolder(int slot, int out[4]) const;
  bool isHaveMasksInFolderWithMask(int from, int to) const;
  bool isLayerInCloseFolder(int slot) const;
  bool isLayerInInvisibleFolder(int slot) const;
  int idfOfLastClosedFoldForLayerInIt(int slot) const;
  int clipFind(int slot) const;
  bool setClipping(int slot);
  void clippingCorrect();
  void reflayCorrect();
  // Frees the snapshot buffer of every clipping-group entry.
  void releaseClipBuffers();

  // ---- Background and changed rectangle (compositing.cpp) ----
  // The background (white, or bgColor with alpha 255) and the paper
  // texture's under pass over a full-canvas buffer.
  void fillBufferByBgc(uint8_t* buffer);
  void fillUnderlayerByBgc() { fillBufferByBgc(underlayer); }
  // The background alone over [x1, x2) x [y1, y2) of a full-canvas buffer.
  void fillRectByBgc(uint8_t* buffer, int x1, int y1, int x2, int y2);
  void refresh();
  void refreshRect(int x1, int y1, int x2, int y2);
  // These write the current document's rectangle and are called on it.
  void refreshMinMaxTiles(int slot);
  void refreshMinMaxTilesForBundle(const std::vector<int32_t>& slots);
  void setPutsMinmaxtile(int slot);
  // The layer's tile box in canvas pixels (x2, y2 exclusive).
  void getMinMaxTilesRect(int slot, int* x1, int* y1, int* x2, int* y2) const;

  // ---- Masks, clipping groups, covered tiles (compositing_groups.cpp) ----
  void calculateClips();
  void disableOpt();
  void clearOptDisabled();
  // Whether tile (column, row) of the slot's grid is covered by an opaque
  // tile of a layer above it and below position limit.
  bool findOpt(int slot, int column, int row, int limit) const;
  int maskEntryOf(int slot) const;  // the mask entry whose top is the slot, or -1
  int clipEntryOf(int slot) const;  // the clipping entry whose base is the slot, or -1

  // ---- Underlayer (compositing_underlayer.cpp) ----
  // The position below which layers are in the underlayer.
  int splitPosition() const;
  void makeUnderLayerFl(int slot, uint8_t* buffer, bool full);
  void makeUnderLayerAfter(int slot, uint8_t* buffer, bool full);
  void makeUnderLayerAfterOnlySt(int slot, uint8_t* buffer, bool full);
  void remakeUnderlayerInstant();
  void rebuildRenderData_split0();
  void rebuildRenderData_split0_puts();
  // One main-loop turn of a pending rebuild.
  void splitUnderLayer();

  // ---- Display and export composites (composite_buffers.cpp) ----
  void makeRenderData();
  void addLayer(int slot);
  void addLayerAfter(int slot);
  // Composites one layer onto a buffer of rectangle r.
  void makeUnderLayerFlPng(int slot, uint8_t* buffer, _rectd r);
  // Composite parts of the stack into a cleared buffer of rectangle r. A
  // rectangle that is empty or reaches beyond the canvas and the layers'
  // content (exportLimit) is refused: false, the buffer untouched.
  bool createBufferForPng(int count, _rectd r, uint8_t* buffer);
  bool createBufferForPngFromTo_withMaskFolds(int from, int to, _rectd r, uint8_t* buffer, int depth);
  bool createBufferForPngFromTo(int a, int b, _rectd r, uint8_t* buffer);
  // The canvas together with the tile boxes of the live layers.
  _rectd exportLimit() const;
  bool exportRectAllowed(_rectd r) const;

  // ---- Worker jobs 0, 1, 7 and 8 (compositing_jobs.cpp) ----
  static void addLayer_coreTHREAD(int k);
  static void makeUnderLayer_coreTHREAD(int k);
  static void addLayerAfter_coreTHREAD(int k);
  static void makeUnderLayerFlPng_coreTHREAD(int k);

  // ---- Current layer, visibility, picking (layer_current.cpp) ----
  // Makes the slot current and asks for the underlayer rebuild that needs.
  void changeLayer(int slot);
  // The changed rectangle: the tile boxes between the old and the new
  // current layer (the whole canvas past a mask whose empty area hides).
  void setChangeLayerRect(int oldSlot, int newSlot);
  // After the caller set the slot's visible flag.
  void layerVisible(int slot, bool visible);
  void disableEnableMask(int slot);
  // The opacity slider's value while it moves, on the selected layers.
  void onChangeOpacityLive(float value);
  // The layer that a click at canvas point (x, y) picks, or -1.
  int layerUnderPoint(double x, double y) const;
  // The same under the pointer; with select, it becomes current (closed
  // folders holding it open), each change an undo step.
  int layerFastSelect(bool select);

  // ---- Creating, deleting, grouping (layer_commands.cpp) ----
  // type 0 layer, 1 folder, 2 mask; mode 0 full rebuild, 1 the quick
  // underlayer update where it applies, else the thumbnail only. True when
  // the new layer went above the current layer's mask. Nothing changes when
  // no slot is free.
  bool newLayer(int type, int mode);
  bool newLayer_dopForMakeUnder(int type, int slot);
  // The slot a new layer takes, or kNoLayer; never the quick mask's slot.
  int freeLayerSlot() const;
  // The current layer with its mask; the caller checks that a plain layer remains.
  void deleteLayer();
  void deleteFolder();
  void deleteLayersBundle();
  void groupLayersToFolder();
  void ungroupFolder();
  // One new layer per picture, named after its file; one undo step.
  void placeImage(const std::vector<std::wstring>& paths);

  // ---- Commands over the stack and the selection (layer_actions.cpp) ----
  // The visible image below into a new layer above the current one.
  void ctrlAltShiftE();
  // what 0 opacity, 1 blend mode, of every selected layer; one undo step.
  void changeBundle_Params(int what, float value);
  // how 0 left, 1 horizontal centre, 2 right, 3 top, 4 vertical centre, 5 bottom.
  void Align(int how);

  // ---- Stacking order (layer_reorder.cpp) ----
  // Moves the layer at `from` (with its mask) to `to` and makes it current.
  void swapLayersArrange(int from, int to, int keep, bool rebuild);
  // Moves the current folder's block (members, header, mask).
  void swapFoldersArrange(int from, int to, int keep);
  // Moves every selected layer next to the layer at `target`, into `folder`
  // (-1 top level); one undo step.
  void swapLayersArrangeBundle(int target, int folder);
  // Takes a layer out of the order; its arrange becomes -33.
  void pushLayerArrangeTo33(int slot);

  // ---- The selection of layers (layer_bundle.cpp) ----
  void autoAddSingleFolderToBundle();
  // The bounds of every pixel with alpha in the selected non-folder layers;
  // (100000, 100000, 1, 1) when there is none.
  _rectd getLbundleRect();
  bool Align_can();

  // ---- Selection (src/selection/) ----
  // Rebuilds the outline of the pixels inside the rectangle (x2, y2
  // exclusive; it must hold every inside pixel) and the mask textures.
  void prepareSelectRect(int x1, int y1, int x2, int y2);
  // Rebuilds the selection outline and the mask textures after a change of the mask.
  void prepareSelect();
  // Bounds of the non-zero mask bytes (within r); (W, H, 1, 1) when none.
  _rectd getSelectRect() const;
  _rectd getSelectRect(_rectd r) const;
  void getSelectedRect(int& x1, int& y1, int& x2, int& y2, int& width, int& height) const;
  // Records the change from `old` (may be null; freed when the new mask is
  // empty) to the installed mask, searched over bytes [from, to); true when
  // the new mask was empty and the selection was removed.
  bool ctrlzSelectionStandart_rect(uint8_t* old, int64_t from, int64_t to);
  bool ctrlzSelectionStandart(uint8_t* old);
  // Installs `fresh`, commits over [from, to) and, when it is not empty,
  // frees the old mask and rebuilds the outline over `change`; false when
  // the result removed the selection.
  bool installSelection(uint8_t* fresh, _rectd change, int64_t from, int64_t to);
  void selectAll();
  void Reselect();
  void selectionInvert();
  void selectDisable();
  void selectOnLayerCtrl(int slot, bool shift, bool alt);
  // Removes the selected pixels from every selected layer, one undo step.
  void deleteAllFromSelection();
  // The rectangle or ellipse dragged from cut.rectStart to cut.rectEnd, by
  // the tool variant; shift constrains to a square or circle.
  void selectRect(int variant, bool shift);
  // The closed lasso path of cut.lassoPts, by the tool variant.
  void selectLasso(int variant);
  // The lasso's automatic action after selectLasso made a selection.
  void lassoAutoAction();
  // The magic wand and the bucket at canvas pixel (x, y).
  void Paint(int x, int y, int variant);
  void Fill(int x, int y);
  void fillAll(bool withSettings);
  // A layer's grey values as the new selection.
  void selectOnQmask(int slot);

  // ---- Free transform (src/selection/transform_*.cpp) ----
  // Lifts the selected pixels (or, without a selection, the whole layers)
  // of the layer bundle into the transform frame; false when nothing was
  // lifted and no transform started.
  bool Cut();
  bool CutLayer();
  // The preview of the lifted pixels, drawn while the render data is rebuilt.
  void cutAddcutdFast();
  void cutAddcutdFastForSel();
  // The release of a quick move: the pixels go down at their new place.
  void cutAddcutdFastFinal();
  // Resamples the lifted pixels through the frame; one undo step.
  void cutAddcutdFinal();
  // Worker-pool job 4: the rows of worker k (-1 all) of the layer slot in
  // the pool's first integer parameter.
  static void cutAddcutdFinal_coreTHREAD(int worker);

 private:
  void releaseBuffers();
  void ensureClipBuffer(_clipgroup& c);
  void snapshotGroupsOf(int owner, const uint8_t* buffer, bool full);
  bool exportRange(int from, int to, _rectd r, uint8_t* buffer, int depth, bool folds);
};
