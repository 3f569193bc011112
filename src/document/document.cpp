// The document object: initialisation, a new canvas, releasing its memory,
// switching buffers off and on, settings, fitting the canvas into the window,
// and reading layer pixels in canvas coordinates.
//
// Contents: lifecycle | buffers | settings | fitting the view | pixel reads
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "aids/mirror.h"
#include "document/canvas_view.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_internal.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "ui/redraw.h"
#include "ui/window_requests.h"

using namespace tilegrid;

namespace {

// While this holds, deleteDocSwap and temporaryFreeMemory leave the canvas textures alone, because
// the reference view still names this document.
bool shownInReference(const _DOCUMENT& d) { return viewset.referenceDoc == d.docIndex; }

// The PSD blocks a document read from its file keeps for writing it back.
void releasePsdBlocks(_DOCUMENT& d) {
  // Both the destructor and init call this, so pointers and lengths are reset together; a second
  // call then deletes null, which does nothing.
  delete[] d.psdResources;
  d.psdResources = nullptr;
  d.psdResourcesLen = 0;
  delete[] d.psdExtra;
  d.psdExtra = nullptr;
  d.psdExtraLen = 0;
}

}  // namespace

// ---- Lifecycle -------------------------------------------------------------

_DOCUMENT::~_DOCUMENT() {
  // Shares the release path of deleteDoc but not its waits for the saver.
  releaseBuffers();
  releasePsdBlocks(*this);
}

// Allocates over the old pointers without freeing them, so an open document has to go through
// deleteDoc first, as newCanvas does. docIndex must already be set, since it is copied into the
// members here.
void _DOCUMENT::init(int width, int height, int count) {
  _trail trail("init");
  count = std::clamp(count, 0, kLayerSlots);
  path.clear();
  name = L"Untitled";
  colorMode = 0;
  bgMode = 0;
  bgColor = _rgba{255, 255, 255, 255};

  paperTexture.init(docIndex);
  menuPreview.docIndex = docIndex;

  layersCount = count;
  modified = 0;
  selectionActive = 0;
  guidesMode = -1;
  refLayer = 0;
  needUpload.store(0);
  mirrorView = 0;
  rebuildUnder = 0;
  rebuildRefresh = 0;
  layerMoveState = 0;
  fastExportAsk = 1;
  currentLayer = 0;

  canvas.init(width, height);
  ctrlz.docIndex = docIndex;

  // All 300 slots are constructed and given the tile pool, not only the first `count`, so a slot
  // put to use later already has it.
  layers = new _layer[kLayerSlots];
  tilePool.setBound(_tilepool::boundFor(width, height));
  for (int i = 0; i < kLayerSlots; ++i) layers[i].tilePool = &tilePool;
  for (int i = 0; i < count; ++i) {
    layers[i].arrange = i;
    layers[i].init(width, height, i);
  }

  // Each side is widened before multiplying: 50000 x 50000 is 2.5 billion pixels, more than a
  // 32-bit int holds. A negative side counts as 0.
  const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
  // Left uninitialised because fillBufferByBgc writes it a few lines below; renderdata has no such
  // fill and is zeroed by its trailing parentheses.
  underlayer = new uint8_t[pixels * 4];
  ldataf = newStrokeBuffer(pixels);
  strokeMask = newStrokeMask(pixels);
  renderdata = new uint8_t[pixels * 4]();
  fillBufferByBgc(underlayer);

  mirror = new _mirror;
  mirror->changeMaxMirrorsNumber();

  rowBytes = width * 4;

  // Only the pointers are cleared; the buffers themselves were freed by releaseClipBuffers when
  // the previous canvas was released.
  for (_clipgroup& c : clips) c.buffer = nullptr;

  if (count > 0) {
    layers[0].makePreviewTexture(false);
  }

  releasePsdBlocks(*this);
  dpi = 72;

  bundle.slots.assign(1, currentLayer);

  kalei.init();
  kalei.resetPosition(docIndex);

  quickMask.on = 0;
  stat.reset();
  timelapse.docIndex = docIndex;
  solo.reinit();
}

void _DOCUMENT::newCanvas(int width, int height, const std::wstring& newName) {
  _trail trail("newCanvas");
  if (changeRefused()) return;
  // The order matters: the recording stops while its document still exists, deleteDoc frees the
  // old buffers, and only then does init overwrite the pointers to them.
  timelapse.Stop();
  deleteDoc();
  init(width, height, 1);
  canvas.putx1 = 0;
  canvas.puty1 = 0;
  canvas.putx2 = width;
  canvas.puty2 = height;
  ctrlz.clearAllCtrlzMemory();
  name = newName;
  if (previewlayer) {
    previewlayer->canvasWidth = uint32_t(width);
    previewlayer->canvasHeight = uint32_t(height);
  }
  for (int id : {4, 6, 9, 18}) markWndDirty(id);
  needUpload.store(1);
  noteChangeOf(_changekind::documentReset, docIndex);
}

// At least one element is requested even for an empty canvas, so null means out of memory. The
// block comes from calloc and must go to std::free, not delete[].
uint16_t* newStrokeMask(size_t pixels) {
  return static_cast<uint16_t*>(std::calloc(std::max<size_t>(pixels, 1), sizeof(uint16_t)));
}

void freeStrokeMask(uint16_t* mask) { std::free(mask); }

uint16_t* newStrokeBuffer(size_t pixels) {
  return static_cast<uint16_t*>(std::calloc(std::max<size_t>(pixels, 1) * 4, sizeof(uint16_t)));
}

void freeStrokeBuffer(uint16_t* buffer) { std::free(buffer); }

void clearStrokeBuffer(uint16_t* buffer, size_t pixels) {
  if (!buffer) return;
  uint8_t* const begin = reinterpret_cast<uint8_t*>(buffer);
  uint8_t* const end = begin + pixels * 4 * sizeof(uint16_t);
  // Whole pages go back to the system, which gives zero pages at the next
  // touch; the parts of pages at either end are written.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down, so a page shared with neighbouring heap data is
  // never discarded. With 4096-byte pages, a buffer of 2500 pixels (20000 bytes) at address 10000
  // gives a = 12288 and b = 28672: 16384 bytes are handed back, and 2288 at the front and 1328 at
  // the back are written.
  uint8_t* const a = reinterpret_cast<uint8_t*>((uintptr_t(begin) + page - 1) / page * page);
  uint8_t* const b = reinterpret_cast<uint8_t*>(uintptr_t(end) / page * page);
  // A buffer that spans no whole page has a >= b; that case and a failed madvise both fall back to
  // writing zeros over the whole range.
  if (page > 0 && a < b && madvise(a, size_t(b - a), MADV_DONTNEED) == 0) {
    std::memset(begin, 0, size_t(a - begin));
    std::memset(b, 0, size_t(end - b));
  } else {
    std::memset(begin, 0, size_t(end - begin));
  }
}

void _DOCUMENT::deleteDoc() {
  _trail trail("deleteDoc");
  // The saver may still read this document's layers or composite.
  mthr.saver.waitForFileSaving_withHDD();
  mthr.saver.waitForRenderdataRelease();
  releaseBuffers();
}

// Everything deleteDoc releases; the destructor shares it.
void _DOCUMENT::releaseBuffers() {
  // Can run twice, from deleteDoc and then from the destructor, so the raw pointers are set to
  // null once freed. The undo steps, 0 up to and including top, are skipped when no step array
  // exists.
  if (ctrlz.bufs) {
    for (int step = 0; step <= ctrlz.top; ++step) {
      ctrlz.deleteBufDop(step);
      ctrlz.deleteBufFast(step);
    }
  }

  delete[] underlayer;
  underlayer = nullptr;
  freeStrokeBuffer(ldataf);
  ldataf = nullptr;
  freeStrokeMask(strokeMask);
  strokeMask = nullptr;
  delete[] renderdata;
  renderdata = nullptr;
  delete[] selection;
  selection = nullptr;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<_linebuf>().swap(selectionOutline);
  delete[] cutPixels;
  cutPixels = nullptr;
  delete[] cutPreview;
  cutPreview = nullptr;

  canvas.deleteTextures();
  canvas.freeStaging();

  delete[] layers;
  // From here isOpen() reports false.
  layers = nullptr;
  // The transform goes with the pixels it lifted (its warp mesh too): a
  // later document in this slot starts with none.
  cut = _cut();

  ctrlz.releaseRecords();
  releaseClipBuffers();
  // The layers and the undo records give their tiles to this pool, so it is emptied only after
  // both have been released.
  tilePool.release();

  delete mirror;
  mirror = nullptr;
  rulerStates.freeMemory();
  ruler.active = 0;

  paperTexture.destroy();
  paperTexture.enabled = 0;
  menuPreview.deleteTexture();
}

// ---- Buffers ---------------------------------------------------------------

void _DOCUMENT::deleteDocSwap() {
  _trail trail("deleteDocSwap");
  // Layers, stroke buffers and undo steps all stay in memory during a swap; what goes is the
  // canvas textures, the staging buffer and the paper texture's data.
  if (opt.docPreviews) menuPreview.makeTexture(float(opt.docPreviewSize));
  if (!shownInReference(*this)) canvas.deleteTextures();
  canvas.freeStaging();
  // The settings and the enabled flag stay: the paper texture is rebuilt
  // when the document becomes current again.
  paperTexture.destroy();
}

void _DOCUMENT::temporaryFreeMemory(bool release, bool releaseTextures, bool releaseRenderdata) {
  _trail trail("temporaryFreeMemory");
  // While placeImageFl is set neither direction does anything, so a release skipped here may still
  // be followed by a real restore; the restore branch therefore checks each buffer before
  // allocating.
  if (gtemp.placeImageFl) return;
  const size_t pixels = size_t(canvas.width) * size_t(canvas.height);
  // Nothing is saved on release: the stroke buffer and stroke mask come back empty, so a stroke in
  // progress would be lost. releaseTextures and releaseRenderdata have no effect on a restore.
  if (release) {
    if (releaseRenderdata) {
      delete[] renderdata;
      renderdata = nullptr;
    }
    freeStrokeBuffer(ldataf);
    ldataf = nullptr;
    freeStrokeMask(strokeMask);
    strokeMask = nullptr;
    tilePool.release();
    if (releaseTextures) {
      if (!shownInReference(*this)) canvas.deleteTextures();
      canvas.freeStaging();
    }
  } else {
    if (!renderdata) renderdata = new uint8_t[pixels * 4]();
    // A restore without a release before it keeps the buffers it has.
    if (!ldataf)
      ldataf = newStrokeBuffer(pixels);
    else
      clearLdataf();
    if (strokeMask)
      std::memset(strokeMask, 0, pixels * sizeof(uint16_t));
    else
      strokeMask = newStrokeMask(pixels);
    if (!canvas.textures) {
      canvas.init(canvas.width, canvas.height);
    } else if (!canvas.staging) {
      // Reached when the textures outlived the release, for instance because the reference view
      // shows them, but the staging buffer did not. It is one square texture of 4 bytes a pixel: a
      // texSize of 256 needs 262144 bytes.
      const size_t bytes = size_t(canvas.texSize) * size_t(canvas.texSize) * 4;
      canvas.staging = new uint8_t[bytes];
      std::memset(canvas.staging, 255, bytes);
    }
    refresh();
  }
}

// ---- Settings --------------------------------------------------------------

void _DOCUMENT::confirmDocSet(const _docset& settings, bool refill) {
  _trail trail("confirmDocSet");
  // Only the settings are stored: unlike changeDocSet, this converts no layer pixels and records
  // no undo step.
  bgMode = settings.bgMode;
  bgColor = settings.bgColor;
  colorMode = settings.colorMode;
  // White and black backgrounds are stored in the document's colour mode; a
  // custom colour is kept as given.
  if (isColorModeLAB()) {
    // In 8-bit LAB the first byte is lightness and 128 is the neutral value of the other two, so
    // white is 255, 128, 128 and black 0, 128, 128.
    if (bgMode == 0) bgColor = _rgba{255, 128, 128, 255};
    if (bgMode == 1) bgColor = _rgba{0, 128, 128, 255};
  } else {
    if (bgMode == 0) bgColor = _rgba{255, 255, 255, 255};
    if (bgMode == 1) bgColor = _rgba{0, 0, 0, 255};
  }
  if (refill) {
    fillBufferByBgc(underlayer);
    refresh();
    noteUnderlayer(docIndex);
  }
}

// ---- Fitting the view ------------------------------------------------------

namespace {

void showViewInNavigator(float zoom) {
  viewset.navigatorZoom = zoom;
  viewset.navigatorRotation = 0;
  markWndDirty(8);
}

}  // namespace

void _DOCUMENT::centerCanvasWindow() {
  // Works on the current document, whichever object it is called on; centerCanvas and fastPreview
  // do the same.
  _canvas& v = doc[cd].canvas;
  // The smaller ratio lets the whole canvas fit. A 4000 x 3000 canvas in a 1600 x 900 window gives
  // min(0.3, 0.4) = 0.3, so it is drawn 1200 wide with posx 200 and posy 0.
  const float s = std::min(float(WindowHeight) / float(v.height), float(WindowWidth) / float(v.width));
  v.posx = (float(WindowWidth) - float(v.width) * s) / 2;
  v.posy = (float(WindowHeight) - float(v.height) * s) / 2;
  v.scale = s;
  v.angle = 0;
  showViewInNavigator(s);
}

void _DOCUMENT::centerCanvas() {
  _canvas& v = doc[cd].canvas;
  float left = 0, right = 0;
  const _canvasframe f = canvasFrame();
  // Columns 0 to 2 take space on the left and 3 to 5 on the right, each used one with a gap of 4.
  for (int c = 0; c < 3; ++c)
    if (f.columnUsed[c]) left += f.columnWidth[c] + 4;
  for (int c = 3; c < 6; ++c)
    if (f.columnUsed[c]) right += f.columnWidth[c] + 4;
  float top = wndScaledHeight(kWndTopMenu) + 10;
  if (wndShown(kWndUp)) top += wndScaledHeight(kWndUp);
  // The 20 is a margin of 10 on either side; posx adds the left one back. With left 204 and right
  // 304 in a 1600-wide window, w is 1072, and a canvas filling it runs from 214 to 1286.
  const float w = float(WindowWidth) - left - right - 20;
  const float h = float(WindowHeight) - top;
  const float s = std::min(h / float(v.height), w / float(v.width));
  v.posx = w / 2 - float(v.width) * s / 2 + left + 10;
  v.posy = h / 2 - float(v.height) * s / 2 + top - 5;
  v.scale = s;
  v.angle = 0;
  showViewInNavigator(s);
}

void _DOCUMENT::fastPreview(bool press) {
  // The view before the tool was entered (pan kept as whole pixels) and the
  // point picked while it was active (x -1: none).
  static float scale_ = 1, angle_ = 0;
  static int posx_ = 0, posy_ = 0;
  static float temp_mousex = -1, temp_mousey = -1;
  _canvas& v = doc[cd].canvas;
  auto fit = [&v] {
    const float s =
        std::min(float(WindowHeight) / float(v.height), float(WindowWidth) / float(v.width));
    v.scale = s;
    v.angle = 0;
    v.posx = (float(WindowWidth) - float(v.width) * s) / 2;
    v.posy = (float(WindowHeight) - float(v.height) * s) / 2;
  };
  // While the overview tool is active, a call without press saves the view and one with press
  // records the picked point; both then fit the canvas. A call under another tool restores.
  // Entering must happen once per visit, since a second call without press would save the fitted
  // view over the user's.
  if (tool == kToolQuickOverview) {
    if (!press) {
      scale_ = v.scale;
      angle_ = v.angle;
      posx_ = int(v.posx);
      posy_ = int(v.posy);
      temp_mousex = -1;
    } else {
      temp_mousex = mousex;
      temp_mousey = mousey;
    }
    fit();
    return;
  }
  if (temp_mousex != -1) {
    // Brings the picked point to the window centre at the old zoom. With fitted posx 200 and zoom
    // 0.3, a click at 800 is canvas x 2000; at scale 1 in a 1600-wide window posx becomes -1200,
    // which puts 2000 at 800. The formula has no rotation, so the angle is set to 0 rather than
    // restored.
    const float fittedX = v.posx, fittedY = v.posy, fittedZoom = v.scale;
    v.scale = scale_;
    v.angle = 0;
    v.posx = (fittedX - temp_mousex) / fittedZoom * scale_ + float(WindowWidth) / 2;
    v.posy = (fittedY - temp_mousey) / fittedZoom * scale_ + float(WindowHeight) / 2;
  } else {
    v.scale = scale_;
    v.posx = float(posx_);
    v.posy = float(posy_);
    v.angle = angle_;
  }
}

// ---- Pixel reads -----------------------------------------------------------

void _DOCUMENT::getPixelsFromLayer3(int x, int y, const _layer& layer, uint8_t* out) const {
  // Adding the layer's offset turns canvas coordinates into grid coordinates. Where the grid has
  // no pixel, the result is four zero bytes.
  if (const uint8_t* p = layerGridPixel(layer, x + layer.offsetX, y + layer.offsetY))
    std::memcpy(out, p, 4);
  else
    std::memset(out, 0, 4);
}

void _DOCUMENT::getPixelsFromLayer2(int offset, const _layer& layer, uint8_t* out) const {
  // Splits a byte offset into column and row: with a width of 100, rowBytes is 400 and offset 1208
  // is x 2, y 3. rowBytes must be non-zero.
  getPixelsFromLayer3((offset % rowBytes) / 4, offset / rowBytes, layer, out);
}

uint32_t _DOCUMENT::getPixelsFromLayer(int offset, const _layer& layer) const {
  uint8_t px[4];
  getPixelsFromLayer2(offset, layer, px);
  return _rgba{px[0], px[1], px[2], px[3]}.packed();
}

int _DOCUMENT::getPixelRedFromLayer(int offset, const _layer& layer) const {
  uint8_t px[4];
  getPixelsFromLayer2(offset, layer, px);
  // The value returned is the fourth byte, alpha, despite the method's name; it is 0 where the
  // layer has no pixel.
  return px[3];
}

uint32_t _DOCUMENT::getPixelFromLayer(int x, int y, int slot) const {
  const _layer& l = layers[slot];
  const uint8_t* p = layerGridPixel(l, x + l.offsetX, y + l.offsetY);
  // A missing pixel reads as 0x00FFFFFF here, whereas getPixelsFromLayer packs four zero bytes for
  // the same spot, so the two results are not interchangeable.
  if (!p) return 0x00FFFFFFu;
  return _rgba{p[0], p[1], p[2], p[3]}.packed();
}

void _DOCUMENT::findNxny(int& x, int& y) const {
  // Replaces canvas coordinates in place with a tile column and row, using the current document's
  // current layer and not this object's. The shift rounds down, so -1 lands in tile -1, where a
  // division would give 0.
  const _DOCUMENT& d = doc[cd];
  const _layer& l = d.layers[d.currentLayer];
  x = int((x + l.offsetX) >> tileShift);
  y = int((y + l.offsetY) >> tileShift);
}

void _DOCUMENT::clearLdataf() {
  if (!ldataf) return;
  // The size is taken from the canvas, so the buffer must have been allocated for the present
  // width and height.
  clearStrokeBuffer(ldataf, size_t(canvas.width) * size_t(canvas.height));
}
