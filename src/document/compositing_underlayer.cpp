// The underlayer: the background and every visible layer below the split
// point, composited once so that a display update only composites the
// current layer and those above it. Rebuilt at once or a few layers per
// main-loop turn.
//
// Contents: one layer | group finish and snapshots | whole rebuilds
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

using namespace composite;

namespace {

inline uint8_t T(float v) { return uint8_t(int32_t(v)); }

}  // namespace

int _DOCUMENT::splitPosition() const {
  if (!layers || currentLayer < 0 || currentLayer >= kLayerSlots) return 0;
  const _layer& c = layers[currentLayer];
  if (!c.isFolder) return c.arrange;
  return c.arrange - (numLayersInFolder(currentLayer) + 1);
}

// ---- One layer -------------------------------------------------------------

void _DOCUMENT::makeUnderLayerFl(int slot, uint8_t* buffer, bool full) {
  if (slot == kNoLayer || slot < 0 || slot >= kLayerSlots || !layers || !buffer) return;
  try {
    const _layer& l = layers[slot];
    if (!l.visible || l.isFolder || isLayerInInvisibleFolder(slot)) {
      makeUnderLayerAfter(slot, buffer, full);
      return;
    }
    if (clipBaseHidden(*this, slot)) {
      makeUnderLayerAfterOnlySt(slot, buffer, full);
      return;
    }
    const float op = effectiveOpacity(*this, slot, true);
    const float f = float(op * kOpacityFactor);
    if (f < kInvisible) {
      makeUnderLayerAfter(slot, buffer, full);
      return;
    }
    calculateClips();
    const int maskEntry = l.isMask ? maskEntryOf(slot) : -1;
    const int clipBase = clipEntryOf(slot);
    // A mask without a group entry has nothing to act on; an empty mask
    // still acts through its background.
    if ((l.isMask && maskEntry < 0) || (!l.isMask && l.minmaxtile.maxX < l.minmaxtile.minX)) {
      makeUnderLayerAfter(slot, buffer, full);
      return;
    }
    if (full) {
      canvas.putx1 = 0;
      canvas.puty1 = 0;
      canvas.putx2 = canvas.width;
      canvas.puty2 = canvas.height;
    }
    _walk w;
    w.x1 = full ? 0 : canvas.putx1;
    w.y1 = full ? 0 : canvas.puty1;
    w.x2 = full ? canvas.width : canvas.putx2;
    w.y2 = full ? canvas.height : canvas.puty2;
    w.tileCol0 = int32_t(floorDiv128(l.offsetX));
    w.tileRow0 = int32_t(floorDiv128(l.offsetY));
    w.tileRows = canvas.height / 128 + 2;
    w.tileCols = canvas.width / 128 + 2;
    w.subX = floorMod128(l.offsetX);
    w.subY = floorMod128(l.offsetY);
    const int count = w.count();
    const bool plain = l.blendmode == 0 && maskEntry < 0 && clipBase < 0;

    auto hold = mthr.reserve();
    job.d = this;
    job.target = buffer;
    job.layerMode = l.blendmode;
    blendmode.store(l.blendmode);
    mthr.intParams.assign({w.tileCol0, w.tileRow0, w.tileRows, w.tileCols, w.subX, w.subY,
                           full ? 1 : 0, slot, maskEntry, clipBase, plain ? 1 : 0, count});
    // The effective opacity rides along so that a mask acts as on screen.
    mthr.floatParams.assign({f, op});
    runJob(1, count > 199);
    hold.unlock();
    makeUnderLayerAfter(slot, buffer, full);
  } catch (...) {
    mtry.myCatch("makeUnderLayer");
  }
}

// ---- Group finish and snapshots ---------------------------------------------

void _DOCUMENT::snapshotGroupsOf(int owner, const uint8_t* buffer, bool full) {
  if (owner == kNoLayer || owner == currentLayer) return;
  const int W = canvas.width, H = canvas.height;
  int y1 = 0, y2 = H;
  if (!full) {
    y1 = std::clamp(canvas.puty1, 0, H);
    y2 = std::clamp(canvas.puty2, 0, H);
  }
  if (y1 >= y2) return;
  const size_t row = size_t(W) * 4;
  for (int i = 0; i < clipsCount; ++i) {
    _clipgroup& c = clips[i];
    if (c.owner != owner || !c.buffer || c.bufferBytes < row * size_t(H)) continue;
    std::memcpy(c.buffer + row * size_t(y1), buffer + row * size_t(y1), row * size_t(y2 - y1));
  }
}

void _DOCUMENT::makeUnderLayerAfter(int slot, uint8_t* buffer, bool full) {
  calculateClips();
  const int W = canvas.width, H = canvas.height;
  int x1 = 0, y1 = 0, x2 = W, y2 = H;
  if (!full) {
    x1 = std::clamp(canvas.putx1, 0, W);
    x2 = std::clamp(canvas.putx2, 0, W);
    y1 = std::clamp(canvas.puty1, 0, H);
    y2 = std::clamp(canvas.puty2, 0, H);
  }
  for (int i = 0; i < clipsCount; ++i) {
    const _clipgroup& c = clips[i];
    if (c.isMask || c.top != slot || !c.buffer) continue;
    for (int y = y1; y < y2; ++y) {
      const size_t off = (size_t(y) * size_t(W) + size_t(x1)) * 4;
      uint8_t* d = buffer + off;
      const uint8_t* e = c.buffer + off;
      for (int j = 0; j < (x2 - x1) * 4; j += 4) {
        const float t = float(e[j + 3] * K8), u = 1 - t;
        d[j] = T(d[j] * u + e[j] * t);
        d[j + 1] = T(d[j + 1] * u + e[j + 1] * t);
        d[j + 2] = T(d[j + 2] * u + e[j + 2] * t);
      }
    }
  }
  makeUnderLayerAfterOnlySt(slot, buffer, full);
}

void _DOCUMENT::makeUnderLayerAfterOnlySt(int slot, uint8_t* buffer, bool full) {
  calculateClips();
  if (slot < 0 || slot >= kLayerSlots) return;
  snapshotGroupsOf(findId(layers[slot].arrange + 1), buffer, full);
}

// ---- Whole rebuilds ------------------------------------------------------------

namespace {

// A layer of the stack below split as makeUnderLayerFl sees it in a
// document without groups: skipped (0), plain with factor f (1), of a mode
// with a run (2), or of another mode (3).
int stackLayer(const _DOCUMENT& d, int slot, float& f) {
  if (slot == kNoLayer || slot < 0 || slot >= kLayerSlots) return 0;
  const _layer& l = d.layers[slot];
  if (!l.visible || l.isFolder || d.isLayerInInvisibleFolder(slot) || clipBaseHidden(d, slot)) return 0;
  f = float(effectiveOpacity(d, slot, true) * kOpacityFactor);
  if (f < kInvisible || l.isMask || l.minmaxtile.maxX < l.minmaxtile.minX) return 0;
  if (l.blendmode == 0) return 1;
  return modeRunFor(l.blendmode, d.isColorModeLAB()) ? 2 : 3;
}

// Rebuilds the underlayer from the background in one job when every layer
// below split is plain, of a mode with a run, or skipped, and there are no
// groups; false when the layers must go one at a time. With fill the
// underlayer is not yet filled with the background: the job fills each
// tile before its layers (on false it is still unfilled).
bool rebuildStackAtOnce(_DOCUMENT& d, const _stack& st, int split, bool fill) {
  // Groups take snapshots and finishes between their layers.
  d.calculateClips();
  if (d.clipsCount != 0) return false;
  std::vector<std::pair<int, float>> drawn;
  for (int p = 0; p < split; ++p) {
    float f = 0;
    const int slot = st.at(p);
    const int kind = stackLayer(d, slot, f);
    if (kind == 3) return false;
    if (kind != 0) drawn.emplace_back(slot, f);
  }
  if (drawn.empty()) {
    if (fill) d.fillBufferByBgc(d.underlayer);
    return true;
  }
  try {
    auto hold = mthr.reserve();
    stackJob.layers.clear();
    stackJob.fill = fill;
    stackJob.nextRow = 0;
    for (const auto& [slot, f] : drawn) {
      const int mode = d.layers[slot].blendmode;
      stackJob.layers.push_back(_stackentry{slot, _plainweights(f), _covers(d, slot, split),
                                            mode == 0 ? nullptr : modeRunFor(mode, d.isColorModeLAB()),
                                            _modeweights(f)});
    }
    // What the last layer of the one-layer path leaves behind.
    d.canvas.putx1 = 0;
    d.canvas.puty1 = 0;
    d.canvas.putx2 = d.canvas.width;
    d.canvas.puty2 = d.canvas.height;
    const int lastMode = d.layers[drawn.back().first].blendmode;
    job.d = &d;
    job.target = d.underlayer;
    job.layerMode = lastMode;
    blendmode.store(lastMode);
    const int64_t tiles = int64_t((d.canvas.width + 127) / 128) * ((d.canvas.height + 127) / 128);
    runJob(1, tiles * int64_t(drawn.size()) > 199);
    stackJob.layers.clear();
    stackJob.fill = false;
  } catch (...) {
    stackJob.layers.clear();
    stackJob.fill = false;
    if (fill) d.fillBufferByBgc(d.underlayer);  // at least the background
    mtry.myCatch("makeUnderLayer");
  }
  return true;
}

}  // namespace

void _DOCUMENT::remakeUnderlayerInstant() {
  if (!layers || !underlayer) return;
  _trail trail("remakeUnderlayerInstant");
  // Re-created background-filled by calculateClips: every snapshot starts
  // from the background, as the underlayer does.
  for (_clipgroup& c : clips) {
    delete[] c.buffer;
    c.buffer = nullptr;
    c.bufferBytes = 0;
  }
  disableOpt();
  // Without a paper texture under the layers, the stack job fills the
  // background tile by tile itself.
  const bool fillInJob = !paperTexture.overlays(true);
  if (!fillInJob) fillBufferByBgc(underlayer);
  const _stack st(*this);
  const int split = splitPosition();
  if (!rebuildStackAtOnce(*this, st, split, fillInJob)) {
    if (fillInJob) fillBufferByBgc(underlayer);
    for (int p = 0; p < split; ++p) makeUnderLayerFl(st.at(p), underlayer, true);
  }
  clearOptDisabled();
  noteUnderlayer(docIndex);
}

void _DOCUMENT::rebuildRenderData_split0() {
  fillBufferByBgc(underlayer);
  rebuildUnder = 1;
  rebuildPos = 0;
  rebuildInRect = 0;
  rebuildRefresh = 1;
}

void _DOCUMENT::rebuildRenderData_split0_puts() {
  const int W = canvas.width, H = canvas.height;
  const int x1 = std::clamp(canvas.putx1, 0, W), x2 = std::clamp(canvas.putx2, 0, W);
  const int y1 = std::clamp(canvas.puty1, 0, H), y2 = std::clamp(canvas.puty2, 0, H);
  fillRectByBgc(underlayer, x1, y1, x2, y2);
  if (underlayer && x1 < x2 && y1 < y2) paperTexture.addOverlayLayer(underlayer, x1, y1, x2, y2, true);
  rebuildInRect = 1;
  rebuildUnder = 1;
  rebuildPos = 0;
}

void _DOCUMENT::splitUnderLayer() {
  if (!layers || !underlayer) return;
  _trail trail("splitUnderLayer");
  const int target = splitPosition();
  disableOpt();
  const int budget = target - rebuildPos <= 10 ? 1 : 20;
  if (rebuildPos < 0) rebuildPos = 0;
  const bool full = !rebuildInRect;
  // The groups owned by the bottom layer have no layer below whose finish
  // would take their snapshot: take it from the background now.
  if (rebuildPos == 0 && target > 0) {
    calculateClips();
    snapshotGroupsOf(findId(0), underlayer, full);
  }
  const _stack st(*this);
  bool done = rebuildPos >= target || rebuildPos >= kLayerSlots;
  for (int steps = 0; !done;) {
    const int slot = st.at(rebuildPos);
    makeUnderLayerFl(slot, underlayer, full);
    ++rebuildPos;
    if (rebuildPos >= target || rebuildPos >= kLayerSlots) {
      done = true;
      break;
    }
    if (slot != kNoLayer) {
      const _tilebox& b = layers[slot].minmaxtile;
      if (!b.empty() && int64_t(b.maxY - b.minY) * int64_t(b.maxX - b.minX) > 300) break;
    }
    if (++steps >= budget) break;
  }
  if (done) {
    if (rebuildInRect)
      noteUnderlayer(docIndex, canvas.putx1, canvas.puty1, canvas.putx2, canvas.puty2);
    else
      noteUnderlayer(docIndex);
    if (rebuildRefresh) {
      if (!rebuildInRect) {
        canvas.putx1 = 0;
        canvas.puty1 = 0;
        canvas.putx2 = canvas.width;
        canvas.puty2 = canvas.height;
      }
      needUpload.store(1);
    }
    rebuildUnder = 0;
    rebuildPos = 0;
    rebuildInRect = 0;
    rebuildRefresh = 0;
  }
  for (int id : {kWndLayers, kWndNavigator, kWndRef}) markWndDirty(id);
  clearOptDisabled();
}
