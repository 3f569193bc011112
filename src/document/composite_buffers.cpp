// The display composite (the underlayer's rectangle plus the current layer
// and everything above it) and the export composites of any part of the
// stack into a caller's rectangle buffer.
//
// Contents: display composite | one layer for display | one layer for export
//           | export of ranges and selections
#include <algorithm>
#include <cstring>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "deform/liquify_seam.h"
#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "stroke/collapse_buffers.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

using namespace composite;

namespace composite {
size_t exportBytes = 0;
}

namespace {

// Copies rows [y1, y2) of columns [x1, x2) between two canvas buffers.
void copyRect(uint8_t* to, const uint8_t* from, int W, int x1, int y1, int x2, int y2) {
  if (x1 >= x2 || y1 >= y2) return;
  const size_t n = size_t(x2 - x1) * 4;
  for (int y = y1; y < y2; ++y) {
    const size_t off = (size_t(y) * size_t(W) + size_t(x1)) * 4;
    std::memcpy(to + off, from + off, n);
  }
}

}  // namespace

// ---- Display composite -----------------------------------------------------------

void _DOCUMENT::makeRenderData() {
  if (!layers || !renderdata || !underlayer) return;
  _trail trail("makeRenderData");
  _canvas& c = canvas;
  const int W = c.width, H = c.height;
  c.putx1 = std::clamp(c.putx1, 0, W);
  c.putx2 = std::clamp(c.putx2, 0, W);
  c.puty1 = std::clamp(c.puty1, 0, H);
  c.puty2 = std::clamp(c.puty2, 0, H);
  if (c.putx1 > c.putx2) {
    c.putx1 = 0;
    c.putx2 = 1;
  }
  if (c.puty1 > c.puty2) {
    c.puty1 = 0;
    c.puty2 = 1;
  }
  if (c.putx1 == 0 && c.puty1 == 0 && c.putx2 == W && c.puty2 == H)
    std::memcpy(renderdata, underlayer, size_t(W) * size_t(H) * 4);
  else
    copyRect(renderdata, underlayer, W, c.putx1, c.puty1, c.putx2, c.puty2);

  disableOpt();
  calculateClips();
  const _stack st(*this);
  const _layer& cur = layers[currentLayer];
  if (cur.isFolder) {
    const int from = std::max(0, cur.arrange - (numLayersInFolder(currentLayer) + 1));
    for (int p = from; p < cur.arrange; ++p) addLayer(st.at(p));
  }
  // The free transform's lifted pixels show at the current layer's place; a
  // mask's preview buffer is made before the mask is composited with it.
  const bool maskPreview = cut.active && (cur.isMask || quickMask.on);
  // While liquifying, the mesh is rendered right after the liquified layer.
  const int liquified = liquifyLayer(*this);
  if (liquified >= 0 && !liquifyShowBelow()) fillRectByBgc(renderdata, c.putx1, c.puty1, c.putx2, c.puty2);
  // While a stroke is painted on the GPU, the current layer with the stroke
  // is laid over the under-layer there and read back; the layers above
  // follow on the CPU. The GPU tiles mirror the current document only.
  int first = cur.arrange;
  if (this == &doc[cd] && c.strokeActive.load() && !cur.isFolder && !cut.active && liquified < 0 &&
      shad.hybridEnable() && shad.hybridCanbe() && shad.Enable(1)) {
    shad.readDataFromShaderToRenderdata(false);
    first = cur.arrange + 1;
  }
  for (int p = first; p < st.count; ++p) {
    if (p == cur.arrange && maskPreview) cutAddcutdFast();
    addLayer(st.at(p));
    if (p == cur.arrange && cut.active && !maskPreview) cutAddcutdFast();
    if (liquified >= 0 && st.at(p) == liquified) {
      liquifyRender(*this);
      if (!liquifyShowAbove()) break;
    }
  }
  clearOptDisabled();
}

// ---- One layer for display ---------------------------------------------------------

void _DOCUMENT::addLayer(int slot) {
  if (slot < 0 || slot >= kLayerSlots || !layers || !renderdata) return;
  const _layer& l = layers[slot];
  bool first = false;
  for (int i = 0; i < clipsCount; ++i)
    if (clips[i].owner == slot) first = true;
  const bool hidden = !l.visible || l.isFolder || isLayerInInvisibleFolder(slot);
  if ((!first && hidden) || clipBaseHidden(*this, slot)) {
    addLayerAfter(slot);
    return;
  }
  if (l.isMask) {
    const int owner = findId(l.arrange - 1);
    if (owner == kNoLayer || !layers[owner].visible) {
      addLayerAfter(slot);
      return;
    }
  }
  const _canvas& c = canvas;
  // The snapshots of the groups this layer starts are taken whatever the
  // layer draws, so that their finish never mixes in an older picture.
  int clipEntry = -1;
  for (int i = 0; i < clipsCount; ++i) {
    _clipgroup& g = clips[i];
    if (g.owner != slot || !g.buffer) continue;
    copyRect(g.buffer, renderdata, c.width, c.putx1, c.puty1, c.putx2, c.puty2);
    if (!g.isMask) clipEntry = i;
  }
  const float op = effectiveOpacity(*this, slot, true);
  const float f = float(op * kOpacityFactor);
  if (hidden || f < kInvisible) {
    addLayerAfter(slot);
    return;
  }
  const int maskEntry = maskEntryOf(slot);
  if (l.isMask && !quickMask.on && maskEntry < 0) {  // a mask beyond the group table
    addLayerAfter(slot);
    return;
  }
  const int mode = l.isMask ? 0 : l.blendmode;
  const bool live = slot == currentLayer && c.strokeActive.load() != 0;
  const float K = op < 0.00001f ? 0.f : std::min(op, 1.f);

  _walk w;
  w.x1 = c.putx1;
  w.y1 = c.puty1;
  w.x2 = c.putx2;
  w.y2 = c.puty2;
  w.tileCol0 = int32_t(floorDiv128(l.offsetX));
  w.tileRow0 = int32_t(floorDiv128(l.offsetY));
  w.tileRows = c.height / 128 + 2;
  w.tileCols = c.width / 128 + 2;
  w.subX = floorMod128(l.offsetX);
  w.subY = floorMod128(l.offsetY);
  const int n = w.count();
  const bool plain = !quickMask.on && mode <= 0 && !live && clipEntry < 0;

  {
    auto hold = mthr.reserve();
    job.d = this;
    job.target = renderdata;
    job.layerMode = mode;
    job.strokeMode = brush ? brush->blendMode : 0;
    job.eraser = brush ? brush->eraser : 0;
    job.mixing = dilurfl;
    for (int i = 0; i < 3; ++i) job.qmColour[i] = viewset.qmaskColor[i];
    job.qmOpacity = viewset.qmaskOpacity;
    job.transformPreview = cut.active && bundle.slots.size() <= 1 &&
                           (layers[currentLayer].isMask || quickMask.on) &&
                           slot == currentLayer && cutPreview != nullptr;
    blendmode.store(mode);
    // A live stroke painted on the GPU where the hybrid composite cannot
    // lay it (a mask, a clipped layer or one under a clipped layer, the
    // quick mask): its dabs are read back into the stroke buffer each turn,
    // and the stroke is composited from there as a CPU one.
    const int gpuStroke =
        live && this == &doc[cd] && shad.Enable(1) && shad.hybridEnable() && !shad.hybridCanbe() ? 1 : 0;
    mthr.intParams.assign({c.putx1, c.puty1, c.putx2, c.puty2, w.tileCol0, w.tileRow0, w.tileRows,
                           w.tileCols, w.subX, w.subY, live ? 1 : 0, slot, maskEntry, clipEntry,
                           plain ? 1 : 0, gpuStroke, n});
    mthr.floatParams.assign({f, K});
    runJob(0, n >= 200);
  }
  addLayerAfter(slot);
}

void _DOCUMENT::addLayerAfter(int slot) {
  if (!renderdata) return;
  const int rows = canvas.puty2 - canvas.puty1;
  for (int i = 0; i < clipsCount; ++i) {
    if (clips[i].isMask || clips[i].top != slot || !clips[i].buffer) continue;
    auto hold = mthr.reserve();
    job.d = this;
    job.target = renderdata;
    mthr.intParams.assign({i});
    mthr.floatParams.clear();
    runJob(7, rows >= 200);
  }
}

// ---- One layer for export ------------------------------------------------------------

void _DOCUMENT::makeUnderLayerFlPng(int slot, uint8_t* buffer, _rectd r) {
  if (slot < 0 || slot >= kLayerSlots || !layers || !buffer) return;
  const _layer& l = layers[slot];
  if (!l.visible || l.isFolder || clipBaseHidden(*this, slot) || isLayerInInvisibleFolder(slot))
    return;
  const int rw = r.x2 - r.x1, rh = r.y2 - r.y1;
  if (rw <= 0 || rh <= 0) return;
  const float f = float(effectiveOpacity(*this, slot, false) * kOpacityFactor);
  const int maskEntry = l.isMask ? maskEntryOf(slot) : -1;
  if (l.isMask && maskEntry < 0) return;  // nothing to act on
  const int clipBase = clipEntryOf(slot);
  const int64_t gx = l.offsetX + r.x1, gy = l.offsetY + r.y1;
  const int rows = rh / 128 + 2, cols = rw / 128 + 2;

  auto hold = mthr.reserve();
  job.layerMode = l.blendmode;
  blendmode.store(l.blendmode);
  mthr.intParams.assign({docIndex, int32_t(floorDiv128(gx)), int32_t(floorDiv128(gy)), rows, cols,
                         floorMod128(gx), floorMod128(gy), slot, maskEntry, clipBase,
                         l.blendmode <= 0 ? 1 : 0, rows * cols, rw, rh});
  mthr.floatParams.assign({f});
  gtemp.buf1 = buffer;
  runJob(8, rows * cols >= 200);
  gtemp.buf1 = nullptr;
}

// ---- Export of ranges and selections ----------------------------------------------------

_rectd _DOCUMENT::exportLimit() const {
  _rectd lim{0, 0, canvas.width, canvas.height};
  if (!layers) return lim;
  for (int s = 0; s < kLayerSlots; ++s) {
    const _layer& l = layers[s];
    if (l.arrange < 0 || l.arrange >= layersCount || l.isFolder || l.minmaxtile.empty()) continue;
    const _rectd b = tileBoxRect(l);
    lim.x1 = std::min(lim.x1, b.x1);
    lim.y1 = std::min(lim.y1, b.y1);
    lim.x2 = std::max(lim.x2, b.x2);
    lim.y2 = std::max(lim.y2, b.y2);
  }
  return lim;
}

bool _DOCUMENT::exportRectAllowed(_rectd r) const {
  if (r.x1 >= r.x2 || r.y1 >= r.y2) return false;
  const _rectd lim = exportLimit();
  return r.x1 >= lim.x1 && r.y1 >= lim.y1 && r.x2 <= lim.x2 && r.y2 <= lim.y2;
}

namespace {

// While an export runs, the group table holds rectangle-sized buffers of its
// own; the display's full-canvas snapshots are set aside and come back
// unchanged afterwards, so the next frame finishes its groups as before.
struct _exportgroups {
  _DOCUMENT& d;
  _clipgroup saved[kMaxClipGroups];
  int32_t savedCount;
  explicit _exportgroups(_DOCUMENT& doc_, size_t bytes) : d(doc_), savedCount(doc_.clipsCount) {
    for (int i = 0; i < kMaxClipGroups; ++i) {
      saved[i] = d.clips[i];
      d.clips[i].buffer = nullptr;
      d.clips[i].bufferBytes = 0;
    }
    exportBytes = bytes;
  }
  ~_exportgroups() {
    exportBytes = 0;
    for (int i = 0; i < kMaxClipGroups; ++i) {
      delete[] d.clips[i].buffer;
      d.clips[i] = saved[i];
    }
    d.clipsCount = savedCount;
  }
};

}  // namespace

bool _DOCUMENT::exportRange(int from, int to, _rectd r, uint8_t* buffer, int depth, bool folds) {
  if (!layers || !buffer || r.x1 >= r.x2 || r.y1 >= r.y2) return false;
  const size_t bytes = size_t(r.x2 - r.x1) * size_t(r.y2 - r.y1) * 4;
  if (depth == 0 && !exportRectAllowed(r)) return false;
  _exportgroups* groups = depth == 0 ? new _exportgroups(*this, bytes) : nullptr;
  if (depth == 0) calculateClips();
  std::memset(buffer, 0, bytes);
  const _stack st(*this);
  std::vector<uint8_t> temp;
  for (int p = std::max(0, from); p <= to && p < st.count; ++p) {
    const int s = st.at(p);
    if (s == kNoLayer) continue;
    int g = -1;
    for (int i = 0; i < clipsCount && g < 0; ++i)
      if (clips[i].owner == s && clips[i].buffer) g = i;
    if (g < 0) {
      makeUnderLayerFlPng(s, buffer, r);
      continue;
    }
    _clipgroup& grp = clips[g];
    // A group reaching past the range is composited only up to its end.
    const int last = std::min(to, std::max(p, layers[grp.top].arrange));
    int mode = 0;
    if (grp.isMask) {
      // The group's own range, its start hidden from the recursion so that
      // it is not entered again; nested groups are composited inside.
      grp.owner = -100;
      exportRange(p, last, r, grp.buffer, depth + 1, folds);
      grp.owner = s;
      if (folds) {
        mode = layers[s].blendmode;
      } else {
        for (int q = last; q >= p; --q) {
          const int t = st.at(q);
          if (t != kNoLayer && !layers[t].isMask) {
            mode = layers[t].blendmode;
            break;
          }
        }
      }
      blendmode.store(mode);
      collapseTwoBuffers(buffer, grp.buffer, int(bytes));
    } else {
      temp.assign(bytes, 255);
      std::memset(grp.buffer, 255, bytes);
      for (int q = p; q <= last; ++q) makeUnderLayerFlPng(st.at(q), temp.data(), r);
      for (size_t i = 3; i < bytes; i += 4) temp[i] = uint8_t(255 - grp.buffer[i]);
      blendmode.store(layers[s].blendmode);
      collapseTwoBuffers(buffer, temp.data(), int(bytes));
    }
    p = last;
  }
  delete groups;
  return true;
}

bool _DOCUMENT::createBufferForPng(int count, _rectd r, uint8_t* buffer) {
  return exportRange(0, count - 1, r, buffer, 0, false);
}

bool _DOCUMENT::createBufferForPngFromTo_withMaskFolds(int from, int to, _rectd r, uint8_t* buffer,
                                                      int depth) {
  if (to >= layersCount) return false;
  return exportRange(from, to, r, buffer, depth, true);
}

bool _DOCUMENT::createBufferForPngFromTo(int a, int b, _rectd r, uint8_t* buffer) {
  if (!layers) return false;
  const _stack st(*this);
  std::vector<int32_t> members = bundle.slots;
  if (members.empty()) members.push_back(currentLayer);
  auto inBundle = [&](int s) { return std::find(members.begin(), members.end(), s) != members.end(); };
  int lowest = kLayerSlots;
  for (int s : members)
    if (s >= 0 && s < kLayerSlots) lowest = std::min(lowest, layers[s].arrange);
  std::vector<uint8_t> selected(kLayerSlots, 0);
  for (int p = 0; p < st.count; ++p) {
    const int s = st.at(p);
    if (s == kNoLayer) continue;
    if (a >= 0)
      selected[s] = p >= a && p <= b;
    else if (a == -1)
      selected[s] = inBundle(s);
    else if (a == -2)
      selected[s] = p >= lowest && !inBundle(s);
  }
  if (a == -1)  // the bases that clipped bundle layers are laid on
    for (int s : members)
      if (s >= 0 && s < kLayerSlots && layers[s].clipping) {
        const int base = clipFind(s);
        if (base >= 0 && base < kLayerSlots) selected[base] = 1;
      }
  std::vector<uint8_t> visible(kLayerSlots);
  for (int s = 0; s < kLayerSlots; ++s) {
    visible[s] = layers[s].visible;
    if (!layers[s].isFolder && !selected[s]) layers[s].visible = 0;
  }
  const bool done = createBufferForPngFromTo_withMaskFolds(0, layersCount - 1, r, buffer, 0);
  for (int s = 0; s < kLayerSlots; ++s) layers[s].visible = visible[s];
  return done;
}
