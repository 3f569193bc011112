// Copy, cut, copy merged and paste through the program's own clipboard.
#include "selection/clipboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/transform_internal.h"
#include "ui/redraw.h"

using namespace cutpx;

// Copies the selected pixels of the current document into one shared buffer and pastes them into a
// new layer or a mask. setClipBoard works out a rectangle, fills the shared clip and a second
// image flattened over white for setClipBoard_os, and only then lets cutFromLayer erase the
// source. getClipBoard reads the same buffer back, converting between Lab and RGB when the two
// documents differ. Both directions wait for the background save before they change layer pixels.
_clipboard clip;
bool (*pasteViewHook)(_pasteview& view) = nullptr;

namespace {

// The first parameter is the operation code: 8 for a copy, followed by the cut and merged flags,
// and 9 for a paste. The arguments must be in iargs before addRecord is called.
void recordClipStep(std::initializer_list<int> params) {
  if (!script) return;
  int i = 0;
  for (int p : params) script->iargs[size_t(i++)] = p;
  script->addRecord(kActionSelect);
}

// The bounds of the selected pixels that are not fully transparent on the
// layer; x1 >= x2 when there are none.
_rectd selectedOpaqueRect(_DOCUMENT& d, _layer& l) {
  const _rectd s = d.getSelectRect();
  const int W = d.canvas.width;
  // Starts inside out, so the first hit sets all four sides and no hit leaves x1 >= x2. The far
  // sides are exclusive: a single pixel at (5, 7) gives 5, 7, 6, 8.
  _rectd r{W, d.canvas.height, 0, 0};
  for (int y = s.y1; y < s.y2; ++y)
    for (int x = s.x1; x < s.x2; ++x) {
      if (!d.selection[size_t(y) * W + x]) continue;
      const uint8_t* p = pixel(l, x, y);
      if (!p || !p[3]) continue;
      r.x1 = std::min(r.x1, x), r.y1 = std::min(r.y1, y);
      r.x2 = std::max(r.x2, x + 1), r.y2 = std::max(r.y2, y + 1);
    }
  return r;
}

// Cuts the selected pixels of the current layer over r: one undo step with
// the deselection tied to it.
void cutFromLayer(_DOCUMENT& d, const _rectd& r) {
  _layer& l = d.layers[d.currentLayer];
  const int W = d.canvas.width;
  // Layer offsets turn canvas positions into tile grid positions. The far side uses x2 - 1, the
  // last pixel inside, so a rectangle ending on a tile border does not pull in the next tile.
  const int tx1 = int((r.x1 + l.offsetX) >> tilegrid::tileShift), tx2 = int((r.x2 - 1 + l.offsetX) >> tilegrid::tileShift);
  const int ty1 = int((r.y1 + l.offsetY) >> tilegrid::tileShift), ty2 = int((r.y2 - 1 + l.offsetY) >> tilegrid::tileShift);
  auto eachTile = [&](auto f) {
    for (int ty = std::max(0, ty1); ty <= std::min(tilegrid::gridTiles - 1, ty2); ++ty)
      for (int tx = std::max(0, tx1); tx <= std::min(tilegrid::gridTiles - 1, tx2); ++tx)
        f(tx + (ty << tilegrid::gridShift));
  };
  // Undo needs the tiles in both states: the pass with true runs before any pixel changes, the one
  // with false after the last change. Both walk the same tiles through eachTile.
  d.ctrlz.makeBuf(r.x1, r.y1, r.x2, r.y2, kUndoPixels);
  eachTile([&](int t) { d.ctrlz.addBuf(t, true); });
  mthr.saver.waitForFileSaving();
  const bool qm = d.quickMask.on != 0, mask = l.isMask != 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x) {
      const int m = d.selection[size_t(y) * W + x];
      if (!m) continue;
      if (qm || mask) {
        uint8_t* p = pixelForWrite(l, x, y);
        if (!p) continue;
        // Quick mask pixels move towards white and layer mask pixels towards black, by the
        // selection strength; at 255 the pixel becomes exactly v. Quick mask wins when both apply,
        // and alpha is not touched.
        const float t = m / 255.f, v = qm ? 255.f : 0.f;
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * (1 - t) + v * t);
      } else if (uint8_t* p = pixel(l, x, y)) {
        // The selection value is subtracted from alpha, not multiplied in: alpha 200 under 128
        // leaves 72, and under 255 stops at 0. Colour bytes stay as they were.
        p[3] = uint8_t(std::max(0, p[3] - m));
      }
    }
  eachTile([&](int t) {
    l.optSetFull(t);
    d.ctrlz.addBuf(t, false);
  });
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
  d.refreshMinMaxTiles(d.currentLayer);
  d.selectDisable();
  // Runs after selectDisable, so the mark lands on whichever undo record is last at that point,
  // linking the deselection to the cut.
  if (d.ctrlz.bufs && d.ctrlz.pos >= 1) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::cutDeselect;
  markWndDirty(9);
  l.makePreviewTexture();
}

}  // namespace

bool setClipBoard(bool cut, bool merged) {
  if (!doc || !doc[cd].isOpen()) return false;
  _DOCUMENT& d = doc[cd];
  const bool selected = d.selectionActive && d.selection;
  if (!selected && !merged) return false;
  _layer& l = d.layers[d.currentLayer];
  const bool maskData = l.isMask || d.quickMask.on;
  _rectd r;
  // Copy merged works without a selection and then takes the whole canvas. Mask data uses the full
  // selection rectangle, because empty mask pixels still carry a grey value worth copying.
  if (merged && !selected) r = {0, 0, d.canvas.width, d.canvas.height};
  else if (merged || maskData) r = d.getSelectRect();
  else r = selectedOpaqueRect(d, l);
  if (r.x1 >= r.x2 || r.y1 >= r.y2) {
    // Nothing would be stored: the clipboard keeps what it holds.
    MessageBoxW(0, L"Nothing to copy: the selection holds no visible pixels.", L"", 0);
    return false;
  }
  // Recorded only once the rectangle is known to hold something, so a refused copy leaves no step
  // in the script.
  recordClipStep({8, cut ? 1 : 0, merged ? 1 : 0});
  const int w = r.x2 - r.x1, h = r.y2 - r.y1, W = d.canvas.width;
  delete[] clip.pixels;
  clip.pixels = new uint8_t[size_t(w) * h * 4];
  clip.hasContent = true;
  clip.x = r.x1, clip.y = r.y1, clip.width = w, clip.height = h;
  clip.sourceDoc = cd;
  clip.colorMode = d.colorMode;
  std::vector<uint8_t> platform(size_t(w) * h * 4, 0);
  // The platform buffer serves twice: it first receives the merged composite, then each pixel is
  // overwritten with its flattened form. That works because the loop copies a pixel into px before
  // writing to the same index.
  if (merged) d.createBufferForPngFromTo_withMaskFolds(0, d.layersCount - 1, r, platform.data(), 0);
  const bool lab = d.isColorModeLAB();
  const uint8_t empty = maskEmpty(l);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int x = r.x1 + i, y = r.y1 + j;
      uint8_t px[4] = {0, 0, 0, 0};
      float a;
      if (merged) {
        std::memcpy(px, &platform[(size_t(j) * w + i) * 4], 4);
        a = px[3] / 255.f;
      } else if (maskData) {
        if (const uint8_t* p = pixel(l, x, y)) std::memcpy(px, p, 4);
        // Where the mask has no data, its default grey stands in. Everything is then reduced to
        // one grey and stored opaque, so only the selection can lower the alpha.
        if (px[3] == 0) px[0] = px[1] = px[2] = empty;
        const uint8_t g = uint8_t(0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2] + 0.5f);
        px[0] = px[1] = px[2] = g;
        if (lab) _mlab::RGB2LAB_table(px);
        a = 1;
      } else {
        if (const uint8_t* p = pixel(l, x, y)) std::memcpy(px, p, 4);
        a = px[3] / 255.f;
      }
      // Partial selection scales the alpha: alpha 200 under a selection value of 128 is stored as
      // 100. Colour is not premultiplied.
      if (selected) a *= d.selection[size_t(y) * W + x] / 255.f;
      uint8_t* o = clip.pixels + (size_t(j) * w + i) * 4;
      o[0] = px[2], o[1] = px[1], o[2] = px[0], o[3] = uint8_t(255 * a);
      // The platform copy: over white, in RGB.
      if (lab) _mlab::LAB2RGB_table(px);
      uint8_t* q = &platform[(size_t(j) * w + i) * 4];
      q[0] = uint8_t(px[2] * a + (1 - a) * 255), q[1] = uint8_t(px[1] * a + (1 - a) * 255);
      q[2] = uint8_t(px[0] * a + (1 - a) * 255), q[3] = 255;
    }
  // Cutting has to wait until the loop is done, as it erases the pixels and drops the selection
  // the loop reads.
  if (cut) cutFromLayer(d, r);
  setClipBoard_os(w, h, platform.data());
  return true;
}

void getClipBoard() {
  if (!doc || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  if (d.rebuildUnder) return;
  recordClipStep({9});
  if (!clip.hasContent || !clip.pixels) {
    getClipBoard_os();
    return;
  }
  // A mask is pasted into directly only when at most one layer is in the bundle; otherwise the
  // paste makes a new layer.
  const bool toMask = d.layers[d.currentLayer].isMask && d.bundle.slots.size() <= 1;
  const bool toQuickMask = !toMask && d.quickMask.on;
  if (!toMask && !toQuickMask) {
    // Checked before the undo step is opened, so a full document is left unchanged.
    if (d.freeLayerSlot() == kNoLayer) {
      MessageBoxW(0, L"Cannot paste: every layer slot of the document is in use.", L"", 0);
      return;
    }
    d.ctrlz.newLayer_before();
    const bool above = d.newLayer(0, 1);
    d.ctrlz.newLayer_after(above);
    d.selectDisable();
    if (d.ctrlz.bufs && d.ctrlz.pos >= 1) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::afterNewLayer;
  }
  const int W = d.canvas.width, H = d.canvas.height, w = clip.width, h = clip.height;
  int px = 0, py = 0;
  if (cd == clip.sourceDoc) {
    px = clip.x, py = clip.y;
  } else if (w <= W || h <= H) {
    _pasteview view;
    view.cx = W / 2.0, view.cy = H / 2.0;
    if (pasteViewHook) pasteViewHook(view);
    if (!view.wholeInView) {
      // Keeps the image inside the canvas: with W 1000, w 400 and cx 900 the wish is 700 but the
      // limit is 600. If w exceeds W the limit is negative and the outer max gives 0.
      px = std::max(0, int(std::min(double(W - w), view.cx - w / 2)));
      py = std::max(0, int(std::min(double(H - h), view.cy - h / 2)));
    } else {
      px = W / 2 - w / 2, py = H / 2 - h / 2;
    }
  }
  mthr.saver.waitForFileSaving();
  // Fetched only now, because making a new layer above can change currentLayer.
  _layer& l = d.layers[d.currentLayer];
  if (toMask || toQuickMask) {
    l.insertBufToMaskXY(px, py, w, h, clip.pixels);
  } else {
    const bool fromLab = clip.colorMode == 1 || clip.colorMode == 2;
    const bool toLab = d.isColorModeLAB();
    if (fromLab != toLab) {
      // Converts a copy, so the clipboard keeps its own mode and can be pasted again elsewhere.
      // The tables take the colour in the reverse of the stored byte order, hence the swap on the
      // way in and out; alpha passes through.
      std::vector<uint8_t> conv(clip.pixels, clip.pixels + size_t(w) * h * 4);
      for (size_t i = 0; i < conv.size(); i += 4) {
        uint8_t c[4] = {conv[i + 2], conv[i + 1], conv[i], conv[i + 3]};
        if (fromLab) _mlab::LAB2RGB_table(c);
        else _mlab::RGB2LAB_table(c);
        conv[i] = c[2], conv[i + 1] = c[1], conv[i + 2] = c[0];
      }
      l.loadFonXY(px, py, w, h, conv.data());
    } else {
      l.loadFonXY(px, py, w, h, clip.pixels);
    }
  }
  l.layerpixelsRectValid = 0;
  l.calculateOpt();
  d.refresh();
  l.makePreviewTexture();
  markWndDirty(9);
}
