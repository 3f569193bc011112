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
#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "deform/warp_tool.h"
#include "selection/free_transform.h"
#include "selection/transform_gizmo.h"
#include "selection/transform_internal.h"
#include "ui/redraw.h"

using namespace cutpx;

// Moves the pixels of the bundled layers into one buffer per layer plus a flattened composite for
// the preview, and puts them back on cancel. The two lifts of _DOCUMENT and CutGizmo share one
// order: addBufBundle(true) before the layers change, the composite made while they are still
// whole, pixels copied out and cleared layer by layer, then addBufBundle(false). The per-layer
// buffers and the composite measure liftW by liftH, and the state in d.cut tells the preview and
// the final step how to read them. Cancelling undoes the history records of the lift and then
// frees the buffers.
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
  // prevtool was saved by startFrame; a later CutGizmo leaves it alone, so switching the frame
  // mode still leads back to the tool used before the transform.
  tool = maintool = c.prevtool;
  markWndDirty(18);
  markWndDirty(9);
  markWndDirty(8);
}

bool textInBundle(const _DOCUMENT& d) {
  if (!d.layers) return false;
  // With an empty bundle the current layer stands in, the same layer prepareBundle would add.
  if (d.bundle.slots.empty()) return d.layers[d.currentLayer].isText != 0;
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].isText) return true;
  return false;
}

namespace {

// The non-folder layers of the bundle.
template <class F>
void forLiftLayers(_DOCUMENT& d, F f) {
  // Visits the layers in bundle order. CutGizmo depends on that: it allocates its buffers in one
  // pass and hands them out by position in another.
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && !d.layers[s].isFolder) f(s, d.layers[s]);
}

// The bundle as the lift needs it; true when a one-layer bundle grew.
bool prepareBundle(_DOCUMENT& d) {
  if (d.bundle.slots.empty()) d.bundle.addToBundle(d.currentLayer);
  // Taken before the two additions below, so a lone layer that gains its mask reports true, while
  // a lone folder that gains its contents reports false.
  const bool single = d.bundle.slots.size() == 1 && !d.layers[d.bundle.slots[0]].isFolder;
  d.autoAddSingleFolderToBundle();
  d.bundle.addMasksToBundle();
  return single && d.bundle.slots.size() > 1;
}

// The lifted composite of the rectangle (x0, y0, w, h): the bundle's
// appearance there; a single layer at its opacity unless `opaque`.
void makeComposite(_DOCUMENT& d, int x0, int y0, int w, int h, bool opaque = false) {
  delete[] d.cutPixels;
  // Zero-filled, so a point without a tile stays transparent in the single-layer path, where
  // nothing is copied for it.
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
      // A mask pixel that was never painted counts as opaque in its empty value: on a mask without
      // maskBlack a missing tile gives 255, 255, 255, 255.
      if (mask && o[3] == 0) o[0] = o[1] = o[2] = maskEmpty(l), o[3] = 255;
      // The product is truncated: alpha 255 at opacity 0.5 becomes 127.
      if (!opaque) o[3] = uint8_t(o[3] * l.opacity);
    }
}

// The frame around the lifted rectangle and the transform state.
void startFrame(_DOCUMENT& d, int x0, int y0, int w, int h) {
  _cut& c = d.cut;
  c.pivotAnchor = -1;
  c.liftW = w, c.liftH = h;
  // The halves are integer divisions, so the centre falls on a whole coordinate: x0 10 and w 5
  // give 12, not 12.5.
  c.center = c.pivot = {double(x0 + w / 2), double(y0 + h / 2)};
  // The corners run top left, top right, bottom right, bottom left, with the right and bottom
  // edges one past the last pixel. The preview lists its source rectangle in the same order, and
  // the two must match corner by corner.
  c.corner[0] = {double(x0), double(y0)};
  c.corner[1] = {double(x0 + w), double(y0)};
  c.corner[2] = {double(x0 + w), double(y0 + h)};
  c.corner[3] = {double(x0), double(y0 + h)};
  for (int k = 0; k < 4; ++k) c.cornerGrab[k] = c.cornerCentred[k] = c.cornerLift[k] = c.corner[k];
  c.calculateMinMax(d);
  for (int s : d.bundle.slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].clipping) {
      // One rebuild serves the whole bundle, so the loop stops at the first clipping layer.
      d.remakeUnderlayerInstant();
      break;
    }
  c.active = 1;
  // Must be read before the next line overwrites maintool, or the end of the transform would
  // return to the transform tool itself.
  c.prevtool = maintool;
  maintool = tool = kToolTransform;
  markWndDirty(18);
}

void finishLayerTiles(_layer& l) {
  // The tiles were changed directly, so what the layer keeps about them is worked out again and
  // its pixel rectangle marked as no longer valid.
  l.optSetFullBox();
  l.calculateOpt();
  l.layerpixelsRectValid = 0;
}

}  // namespace

bool _DOCUMENT::Cut() {
  _trail trail("Cut");
  if (!isOpen() || cut.active) return false;
  // The lift rewrites tiles in place, so a save still running has to end first.
  mthr.saver.waitForFileSaving();
  // A text layer alone is transformed as text; among others it is not lifted.
  if (layers[currentLayer].text.isSingleDclText_forCut()) return cut.active != 0;
  if (textInBundle(*this)) return false;
  cut.gizmoMode = 0;
  // Set ahead of the work, so the paths that find nothing to lift, here and in CutLayer, have to
  // clear it again.
  cut.pixelsLifted = 1;
  cut.bundleWidened = prepareBundle(*this);
  lsnap.onCutStart(*this);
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
  // Finds the span of selected bytes as a half-open range of linear indices. On a canvas 100 wide,
  // selected pixels at (3, 2) and (5, 4) give first 203 and last 405, so 203 to 406 is recorded.
  int64_t first = -1, last = -1;
  for (int64_t i = 0; i < n; ++i)
    if (selection[i]) {
      if (first < 0) first = i;
      last = i;
    }
  ctrlz.selection(int(first), int(last + 1), selection);
  // pos - 1 is the record just written. The link marks this selection step as part of the
  // transform, and the test on pos keeps the index from going negative.
  if (ctrlz.bufs && ctrlz.pos >= 1) ctrlz.bufs[ctrlz.pos - 1].v[4] = ctrlzlink::transform;
  ctrlz.makeBufBundle(x0, y0, x0 + w, y0 + h, kUndoLift, bundle.slots);
  if (ctrlz.bufs && ctrlz.pos >= 1 && cut.bundleWidened) ctrlz.bufs[ctrlz.pos - 1].v[2] = 1;
  ctrlz.addBufBundle(true);

  // Has to come before the layer loop, which lowers the alpha of the very pixels the composite
  // reads.
  makeComposite(*this, x0, y0, w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t* o = cutPixels + (size_t(j) * w + i) * 4;
      // The selection caps the alpha and does not multiply it: alpha 200 under selection 128 gives
      // 128, alpha 100 under 128 stays 100.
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
          // A mask pixel carries a value even where no tile exists, so the tile is allocated here;
          // null is left only for points off the grid.
          uint8_t* p = pixelForWrite(l, x0 + i, y0 + j);
          if (!p) continue;
          o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = uint8_t(k);
          // Lifting reveals: the mask turns towards white where pixels left.
          for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(std::min(255, p[ch] + k));
        } else {
          uint8_t* p = pixel(l, x0 + i, y0 + j);
          if (!p || !k) continue;
          // Splits the alpha between buffer and layer without loss: alpha 200 with coverage 128
          // lifts 128 and leaves 72, alpha 100 with coverage 128 lifts 100 and leaves 0. The
          // buffer must be filled before the layer's alpha is lowered.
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
  // Tells the confirmation that there is no selection to rebuild.
  cut.noSelection = 1;
  markWndDirty(18);
  // The content box over every lifted layer, in canvas pixels.
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  forLiftLayers(*this, [&](int, _layer& l) {
    if (l.minmaxtile.empty()) return;
    const bool mask = maskLike(*this, l);
    const int empty = maskEmpty(l);
    // The recorded tile range is held to the grid, since it indexes the tile array directly.
    for (int ty = std::max(0, l.minmaxtile.minY); ty <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxY); ++ty)
      for (int tx = std::max(0, l.minmaxtile.minX); tx <= std::min(tilegrid::gridTiles - 1, l.minmaxtile.maxX);
           ++tx) {
        const uint8_t* t = l.tiles[tx + (ty << tilegrid::gridShift)].pixels;
        if (!t) continue;
        for (int py = 0; py < tilegrid::tileSize; ++py)
          for (int px = 0; px < tilegrid::tileSize; ++px) {
            const uint8_t* p = t + (py * tilegrid::tileSize + px) * 4;
            // Mask content is any pixel whose rounded luminance differs from the empty value, so
            // on a white mask 255 is empty and 254 is content. Other layers go by alpha alone.
            const bool content =
                mask ? int(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] + 0.5f) != empty : p[3] != 0;
            if (!content) continue;
            // The reverse of pixel(), which adds the layer offset to get from the canvas to the
            // grid.
            const int64_t cx = int64_t(tx) * tilegrid::tileSize + px - l.offsetX;
            const int64_t cy = int64_t(ty) * tilegrid::tileSize + py - l.offsetY;
            minX = std::min(minX, cx), maxX = std::max(maxX, cx);
            minY = std::min(minY, cy), maxY = std::max(maxY, cy);
          }
      }
  });
  // The extremes start inverted, so they are still crossed when no content was found. No history
  // record exists yet, and clearing the two flags is enough.
  if (minX > maxX || minY > maxY) {
    cut.noSelection = 0;
    cut.pixelsLifted = 0;
    return false;
  }
  // The maxima are inclusive, hence the added one: content from 3 to 7 is 5 wide.
  const int x0 = int(minX), y0 = int(minY), w = int(maxX + 1 - minX), h = int(maxY + 1 - minY);
  int ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
  // Read while the tiles still exist; freeTiles below empties the layer, and the screen area it
  // covered is needed for the refresh at the end.
  getMinMaxTilesRect(currentLayer, &ox1, &oy1, &ox2, &oy2);
  ctrlz.makeBufBundle(x0, y0, x0 + w, y0 + h, kUndoLift, bundle.slots);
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
    // All content lies inside the box just copied, so the tiles can go as a whole instead of being
    // cleared pixel by pixel.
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

namespace {

// The lift's own history records go, undone and then freed, and the
// lifted buffers with them: the layers are as before the lift.
void dropLift(_DOCUMENT& d) {
  _ctrlz& z = d.ctrlz;
  // undo moves pos back over the lift. If it goes from 7 to 5, records 5 and 6 are freed and top
  // becomes 5, so the lift cannot be redone.
  const int before = z.pos;
  if (z.bufs && z.pos - 1 >= z.oldest) {
    z.undo(z.pos - 1, true);
    for (int r = z.pos; r < before; ++r) z.deleteBufFast(r);
    z.top = z.pos;
  }
  freeLiftBuffers(d);
  d.refresh();
}

}  // namespace

void _cut::disableEsc(_DOCUMENT& d) {
  if (!active) return;
  // In frame-only mode the layers are untouched, so there is nothing to undo.
  if (pixelsLifted) dropLift(d);
  if (d.layers && d.layers[d.currentLayer].text.transforming) return d.layers[d.currentLayer].text.cancelTransform();
  endTransformState(d);
}

// ======== Frame-only mode ===========================================================

void disableGizmo(_DOCUMENT& d) {
  _cut& c = d.cut;
  if (!c.active || !c.pixelsLifted) return;
  dropLift(d);
  // active and the corners are left as they are, which keeps the frame on screen. gizmoMode makes
  // a later lift be sampled from its quadrilateral instead of from the full buffer.
  c.pixelsLifted = 0;
  c.gizmoMode = 1;
  markWndDirty(18);
}

void frameOnlySwitch(_DOCUMENT& d) {
  _cut& c = d.cut;
  if (!c.active || warpActive(c) || textInBundle(d)) return;
  if (c.pixelsLifted) disableGizmo(d);
  else CutGizmo(d);
  c.stepUndo.onStart();
  markWndDirty(18);
}

bool CutGizmo(_DOCUMENT& d) {
  _trail trail("CutGizmo");
  _cut& c = d.cut;
  if (!d.isOpen()) return false;
  mthr.saver.waitForFileSaving();
  if (d.bundle.slots.empty()) d.bundle.addToBundle(d.currentLayer);
  d.autoAddSingleFolderToBundle();
  markWndDirty(18);
  c.calculateMinMax(d);
  // The frame's box, held to the canvas and the content of the layers:
  // nothing lies outside them to lift, and a far-off or huge frame would
  // otherwise ask for gigabytes. Two pixels more keep the buffer's border
  // transparent for the sampling, which repeats edge pixels.
  int64_t ux1 = 0, uy1 = 0, ux2 = d.canvas.width, uy2 = d.canvas.height;
  forLiftLayers(d, [&](int, _layer& l) {
    if (l.minmaxtile.empty()) return;
    const int64_t T = tilegrid::tileSize;
    ux1 = std::min(ux1, T * l.minmaxtile.minX - l.offsetX - 2);
    uy1 = std::min(uy1, T * l.minmaxtile.minY - l.offsetY - 2);
    ux2 = std::max(ux2, T * (l.minmaxtile.maxX + 1) - l.offsetX + 2);
    uy2 = std::max(uy2, T * (l.minmaxtile.maxY + 1) - l.offsetY + 2);
  });
  // With empty layers on a canvas 1000 wide, a frame from -5000 to 30000 is held to 0 and 1000.
  // One wholly to the right has both ends at 1000, so w is 0 and the lift is refused below.
  const int64_t x0 = std::clamp<int64_t>(c.bounds[0], ux1, ux2), y0 = std::clamp<int64_t>(c.bounds[1], uy1, uy2);
  const int64_t x1 = std::clamp<int64_t>(c.bounds[2], ux1, ux2), y1 = std::clamp<int64_t>(c.bounds[3], uy1, uy2);
  const int64_t w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0 || !c.convex()) return false;
  // Every buffer before any record, so that a refusal changes nothing.
  const size_t bytes = size_t(w) * size_t(h) * 4;
  std::vector<uint8_t*> bufs;
  bool short_ = false;
  forLiftLayers(d, [&](int, _layer&) {
    // After the first failure nothing more is requested; the null entries are harmless to the
    // delete[] in the refusal path.
    uint8_t* b = short_ ? nullptr : new (std::nothrow) uint8_t[bytes];
    short_ = short_ || !b;
    bufs.push_back(b);
  });
  uint8_t* composite = short_ ? nullptr : new (std::nothrow) uint8_t[bytes];
  if (short_ || !composite) {
    for (uint8_t* b : bufs) delete[] b;
    delete[] composite;
    MessageBoxW(0, L"Not enough memory to lift the pixels inside the frame", L"Corvendale", 0);
    return false;
  }
  delete[] composite;  // the composite below makes its own

  const int W = d.canvas.width, H = d.canvas.height;
  if (d.selection) {
    const int64_t n = int64_t(W) * H;
    int64_t first = -1, last = -1;
    for (int64_t i = 0; i < n; ++i)
      if (d.selection[i]) {
        if (first < 0) first = i;
        last = i;
      }
    d.ctrlz.selection(int(first), int(last + 1), d.selection);
    if (d.ctrlz.bufs && d.ctrlz.pos >= 1) d.ctrlz.bufs[d.ctrlz.pos - 1].v[4] = ctrlzlink::transform;
  }
  const int X0 = int(x0), Y0 = int(y0), iw = int(w), ih = int(h);
  d.ctrlz.makeBufBundle(X0, Y0, X0 + iw, Y0 + ih, kUndoLift, d.bundle.slots);
  if (d.ctrlz.bufs && d.ctrlz.pos >= 1 && c.bundleWidened) d.ctrlz.bufs[d.ctrlz.pos - 1].v[2] = 1;
  d.ctrlz.addBufBundle(true);

  // The coverage of every pixel of the box by the frame, times the
  // selection where there is one.
  const _framepoly f = framePolygon(c);
  std::vector<uint8_t> cover(size_t(iw) * ih);
  for (int j = 0; j < ih; ++j)
    for (int i = 0; i < iw; ++i) {
      const int x = X0 + i, y = Y0 + j;
      // Coverage is tested at the pixel centre, hence the half added to both coordinates.
      int q = gizmoCoverage(f, x + 0.5f, y + 0.5f);
      // Coverage 128 under selection 128 gives 64. With a selection, pixels off the canvas count
      // as unselected; without one they are lifted as well.
      if (d.selection) q = x >= 0 && y >= 0 && x < W && y < H ? d.selection[size_t(y) * W + x] * q / 255 : 0;
      cover[size_t(j) * iw + i] = uint8_t(q);
    }

  makeComposite(d, X0, Y0, iw, ih, true);
  for (size_t i = 0; i < cover.size(); ++i)
    if (cover[i] != 254) d.cutPixels[i * 4 + 3] = std::min(d.cutPixels[i * 4 + 3], cover[i]);

  size_t next = 0;
  forLiftLayers(d, [&](int, _layer& l) {
    delete[] l.liftedPixels;
    // The layer owns the buffer from here on, and freeLiftBuffers releases it.
    l.liftedPixels = bufs[next++];
    const bool mask = maskLike(d, l);
    // A mask's buffer starts as its empty value, any other as nothing.
    if (mask) {
      for (size_t i = 0; i < bytes; i += 4) {
        const uint8_t e = l.maskBlack ? 0 : 255;
        l.liftedPixels[i] = l.liftedPixels[i + 1] = l.liftedPixels[i + 2] = e;
        l.liftedPixels[i + 3] = 255;
      }
    } else {
      // These buffers were allocated without being cleared, and the loop below skips pixels with
      // no tile or no coverage, so they need the zeros.
      std::memset(l.liftedPixels, 0, bytes);
    }
    for (int j = 0; j < ih; ++j) {
      uint8_t* o = l.liftedPixels + size_t(j) * iw * 4;
      const uint8_t* k = cover.data() + size_t(j) * iw;
      for (int i = 0; i < iw; ++i, o += 4) {
        if (mask) {
          uint8_t* p = pixelForWrite(l, X0 + i, Y0 + j);
          if (!p) continue;
          o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = k[i];
          // A mask value of 40 becomes 140 at coverage 100 and stops at 255 at full coverage.
          for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t(std::min(255, p[ch] + k[i]));
        } else {
          uint8_t* p = pixel(l, X0 + i, Y0 + j);
          if (!p || !k[i]) continue;
          o[0] = p[0], o[1] = p[1], o[2] = p[2], o[3] = std::min(k[i], p[3]);
          p[3] = uint8_t(std::max(0, p[3] - k[i]));
        }
      }
    }
    finishLayerTiles(l);
  });
  d.refreshMinMaxTilesForBundle(d.bundle.slots);
  d.ctrlz.addBufBundle(false);

  c.pixelsLifted = 1;
  c.liftW = iw, c.liftH = ih;
  for (int k = 0; k < 4; ++k) {
    c.cornerGrab[k] = c.corner[k];
    // The frame's corners relative to the buffer's top left: a corner at 130.5 with X0 100 is
    // stored as 30.5. Where the box was held to its limits, a corner can lie outside the buffer.
    c.gizmoSrc[k] = {c.corner[k].x - X0, c.corner[k].y - Y0};
  }
  c.center = {double(X0 + iw / 2), double(Y0 + ih / 2)};
  c.gizmoOrigin[0] = X0, c.gizmoOrigin[1] = Y0;
  c.calculateMinMax(d);
  return true;
}
