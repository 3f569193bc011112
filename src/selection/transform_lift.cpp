// Lifting pixels into the free transform: the selected part of every layer
// of the layer bundle (or, without a selection, the whole layers) moves into
// a buffer per layer, the layers keep what a soft selection leaves, and the
// frame is placed around what was lifted. Escape puts it all back.
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "deform/warp_tool.h"
#include "selection/free_transform.h"
#include "selection/transform_internal.h"
#include "ui/redraw.h"

using namespace cutpx;

void freeLiftBuffers(_DOCUMENT& d) {
  if (d.layers)
    for (int s = 0; s < kLayerSlots; ++s) {
      delete[] d.layers[s].liftedPixels;
      d.layers[s].liftedPixels = nullptr;
    }
  delete[] d.cutPixels;
  d.cutPixels = nullptr;
  delete[] d.cutPreview;
  d.cutPreview = nullptr;
}

void endTransformState(_DOCUMENT& d) {
  _cut& c = d.cut;
  warpCancel(c);
  c.active = c.noSelection = c.pixelsLifted = c.gizmoMode = 0;
  c.overSelection = 0;
  tool = maintool = c.prevtool;
  markWndDirty(18);
  markWndDirty(9);
  markWndDirty(8);
}

bool textInBundle(const _DOCUMENT& d) {
  if (!d.layers) return false;
  if (d.bundle.slots.empty()) return d.layers[d.currentLayer].isText != 0;
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].isText) return true;
  return false;
}

namespace {

// The non-folder layers of the bundle.
template <class F>
void forLiftLayers(_DOCUMENT& d, F f) {
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && !d.layers[s].isFolder) f(s, d.layers[s]);
}

// The bundle as the lift needs it; true when a one-layer bundle grew.
bool prepareBundle(_DOCUMENT& d) {
  if (d.bundle.slots.empty()) d.bundle.addToBundle(d.currentLayer);
  const bool single = d.bundle.slots.size() == 1 && !d.layers[d.bundle.slots[0]].isFolder;
  d.autoAddSingleFolderToBundle();
  d.bundle.addMasksToBundle();
  return single && d.bundle.slots.size() > 1;
}

// The lifted composite of the rectangle (x0, y0, w, h): the bundle's
// appearance there.
void makeComposite(_DOCUMENT& d, int x0, int y0, int w, int h) {
  delete[] d.cutPixels;
  d.cutPixels = new uint8_t[size_t(w) * h * 4]();
  if (d.bundle.slots.size() > 1) {
    d.createBufferForPngFromTo(-1, 0, {x0, y0, x0 + w, y0 + h}, d.cutPixels);
    return;
  }
  _layer& l = d.layers[d.currentLayer];
  const bool mask = maskLike(d, l);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t* o = d.cutPixels + (size_t(j) * w + i) * 4;
      const uint8_t* p = pixel(l, x0 + i, y0 + j);
      if (p) std::memcpy(o, p, 4);
      if (mask && o[3] == 0) o[0] = o[1] = o[2] = maskEmpty(l), o[3] = 255;
      o[3] = uint8_t(o[3] * l.opacity);
    }
}

// The frame around the lifted rectangle and the transform state.
void startFrame(_DOCUMENT& d, int x0, int y0, int w, int h) {
  _cut& c = d.cut;
  c.pivotAnchor = -1;
  c.liftW = w, c.liftH = h;
  c.center = c.pivot = {double(x0 + w / 2), double(y0 + h / 2)};
  c.corner[0] = {double(x0), double(y0)};
  c.corner[1] = {double(x0 + w), double(y0)};
  c.corner[2] = {double(x0 + w), double(y0 + h)};
  c.corner[3] = {double(x0), double(y0 + h)};
  for (int k = 0; k < 4; ++k) c.cornerGrab[k] = c.cornerCentred[k] = c.cornerLift[k] = c.corner[k];
  c.calculateMinMax(d);
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].clipping) {
      d.remakeUnderlayerInstant();
      break;
    }
  c.active = 1;
  c.prevtool = maintool;
  maintool = tool = kToolTransform;
  markWndDirty(18);
}

void finishLayerTiles(_layer& l) {
  l.optSetFullBox();
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
}

}  // namespace

bool _DOCUMENT::Cut() {
  _trail trail("Cut");
  if (!isOpen() || cut.active) return false;
  mthr.saver.waitForFileSaving();
  // A text layer alone is transformed as text; among others it is not lifted.
  if (layers[currentLayer].text.isSingleDclText_forCut()) return cut.active != 0;
  if (textInBundle(*this)) return false;
  cut.gizmoMode = 0;
  cut.pixelsLifted = 1;
  cut.bundleWidened = prepareBundle(*this);
  cut.stepUndo.onStart();
  if (!selection) return CutLayer();

  const int W = canvas.width, H = canvas.height;
  const _rectd r = getSelectRect();
  if (r.x1 >= r.x2 || r.y1 >= r.y2) {
    // A mask that selects nothing has nothing to lift.
    cut.pixelsLifted = 0;
    return false;
  }
  markWndDirty(18);
  const int x0 = r.x1, y0 = r.y1, w = r.x2 - r.x1, h = r.y2 - r.y1;
  const int64_t n = int64_t(W) * H;
  int64_t first = -1, last = -1;
  for (int64_t i = 0; i < n; ++i)
    if (selection[i]) {
      if (first < 0) first = i;
      last = i;
    }
  ctrlz.selection(int(first), int(last + 1), selection);
  if (ctrlz.bufs && ctrlz.pos >= 1) ctrlz.bufs[ctrlz.pos - 1].v[4] = ctrlzlink::transform;
  ctrlz.makeBufBundle(x0, y0, x0 + w, y0 + h, 12, bundle.slots);
  if (ctrlz.bufs && ctrlz.pos >= 1 && cut.bundleWidened) ctrlz.bufs[ctrlz.pos - 1].v[2] = 1;
  ctrlz.addBufBundle(true);

  makeComposite(*this, x0, y0, w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t* o = cutPixels + (size_t(j) * w + i) * 4;
      o[3] = std::min(o[3], selection[size_t(y0 + j) * W + x0 + i]);
    }

  forLiftLayers(*this, [&](int, _layer& l) {
    delete[] l.liftedPixels;
    l.liftedPixels = new uint8_t[size_t(w) * h * 4]();
    const bool mask = maskLike(*this, l);
    for (int j = 0; j < h; ++j) {
      const uint8_t* m = selection + size_t(y0 + j) * W + x0;
      uint8_t* o = l.liftedPixels + size_t(j) * w * 4;
      for (int i = 0; i < w; ++i, o += 4) {
        const int k = m[i];
        if (mask) {
          uint8_t* p = pixelForWrite(l, x0 + i, y0 + j);
          if (!p) continue;
          o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = uint8_t(k);
          // Lifting reveals: the mask turns towards white where pixels left.
          for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(std::min(255, p[ch] + k));
        } else {
          uint8_t* p = pixel(l, x0 + i, y0 + j);
          if (!p || !k) continue;
          o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = uint8_t(std::min<int>(k, p[3]));
          p[3] = uint8_t(std::max(0, p[3] - k));
        }
      }
    }
    finishLayerTiles(l);
  });
  refreshMinMaxTilesForBundle(bundle.slots);
  ctrlz.addBufBundle(false);
  startFrame(*this, x0, y0, w, h);
  return true;
}

bool _DOCUMENT::CutLayer() {
  _trail trail("CutLayer");
  cut.noSelection = 1;
  markWndDirty(18);
  // The content box over every lifted layer, in canvas pixels.
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  forLiftLayers(*this, [&](int, _layer& l) {
    if (l.minmaxtile.empty()) return;
    const bool mask = maskLike(*this, l);
    const int empty = maskEmpty(l);
    for (int ty = std::max(0, l.minmaxtile.minY); ty <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxY); ++ty)
      for (int tx = std::max(0, l.minmaxtile.minX); tx <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxX);
           ++tx) {
        const uint8_t* t = l.tiles[tx + (ty << tilegrid::gridShift)].pixels;
        if (!t) continue;
        for (int py = 0; py < tilegrid::tileSize; ++py)
          for (int px = 0; px < tilegrid::tileSize; ++px) {
            const uint8_t* p = t + (py * tilegrid::tileSize + px) * 4;
            const bool content =
                mask ? int(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] + 0.5f) != empty : p[3] != 0;
            if (!content) continue;
            const int64_t cx = int64_t(tx) * tilegrid::tileSize + px - l.offsetX;
            const int64_t cy = int64_t(ty) * tilegrid::tileSize + py - l.offsetY;
            minX = std::min(minX, cx), maxX = std::max(maxX, cx);
            minY = std::min(minY, cy), maxY = std::max(maxY, cy);
          }
      }
  });
  if (minX > maxX || minY > maxY) {
    cut.noSelection = 0;
    cut.pixelsLifted = 0;
    return false;
  }
  const int x0 = int(minX), y0 = int(minY), w = int(maxX + 1 - minX), h = int(maxY + 1 - minY);
  int ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
  getMinMaxTilesRect(currentLayer, &ox1, &oy1, &ox2, &oy2);
  ctrlz.makeBufBundle(x0, y0, x0 + w, y0 + h, 12, bundle.slots);
  if (ctrlz.bufs && ctrlz.pos >= 1 && cut.bundleWidened) ctrlz.bufs[ctrlz.pos - 1].v[2] = 1;
  ctrlz.addBufBundle(true);
  makeComposite(*this, x0, y0, w, h);
  forLiftLayers(*this, [&](int, _layer& l) {
    delete[] l.liftedPixels;
    l.liftedPixels = new uint8_t[size_t(w) * h * 4]();
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (const uint8_t* p = pixel(l, x0 + i, y0 + j))
          std::memcpy(l.liftedPixels + (size_t(j) * w + i) * 4, p, 4);
    l.freeTiles();
    l.calculateOpt();
    l.layerpixelsRectValid = 0;
  });
  ctrlz.addBufBundle(false);
  startFrame(*this, x0, y0, w, h);
  refreshRect(std::clamp(ox1, 0, canvas.width), std::clamp(oy1, 0, canvas.height), std::clamp(ox2, 0, canvas.width),
              std::clamp(oy2, 0, canvas.height));
  return true;
}

// ======== Cancel ====================================================================

void _cut::disableEsc(_DOCUMENT& d) {
  if (!active) return;
  if (d.layers && d.layers[d.currentLayer].text.transforming) return d.layers[d.currentLayer].text.cancelTransform();
  if (pixelsLifted) {
    // The lift's own history records go: undone, then freed.
    _ctrlz& z = d.ctrlz;
    const int before = z.pos;
    if (z.bufs && z.pos - 1 >= z.oldest) {
      z.undo(z.pos - 1, true);
      for (int r = z.pos; r < before; ++r) z.deleteBufFast(r);
      z.top = z.pos;
    }
    freeLiftBuffers(d);
    d.refresh();
  }
  endTransformState(d);
}
