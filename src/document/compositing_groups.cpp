// Masks and clipping groups of the compositor, the skipping of tiles covered
// by opaque tiles above them, and the helpers every compositing pass shares.
//
// Contents: shared helpers | clipping-group table | covered tiles
#include <cstring>

#include "document/anim_frames.h"
#include "document/compositing_internal.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

using namespace tilegrid;

namespace composite {

// Prepares what the compositing jobs work from: the shared job record, opacities, tile counts,
// covered-tile tests and the buffers of mask and clipping groups. Layer order is read into a
// _stack, a snapshot that goes stale when layers are reordered. disableOpt only sets flags and
// clearOptDisabled only resets them; _covers reads them while it is being built. calculateClips
// has to run before maskEntryOf and clipEntryOf, whose results index clips. It may free or replace
// group buffers, so no job may be using them meanwhile.
_jobstate job;

// ---- Shared helpers --------------------------------------------------------

_stack::_stack(const _DOCUMENT& d) {
  count = d.layersCount < 0 ? 0 : (d.layersCount > kLayerSlots ? kLayerSlots : d.layersCount);
  for (int& s : slot) s = kNoLayer;
  if (!d.layers) {
    count = 0;
    return;
  }
  for (int s = 0; s < kLayerSlots; ++s) {
    const int a = d.layers[s].arrange;
    // The lowest slot wins a shared position: if slots 4 and 9 both have arrange 2, position 2
    // maps to 4 and slot 9 is left out of the pass.
    if (a >= 0 && a < count && slot[a] == kNoLayer) slot[a] = s;
  }
}

namespace {

// Parents come from files and commands: a walk ends at a link outside the
// slots and takes no more steps than there are slots.
template <class F>
void forEachFolder(const _DOCUMENT& d, int slot, F&& f) {
  int p = d.layers[slot].parent;
  for (int steps = 0; p >= 0 && p < kLayerSlots && steps < kLayerSlots; ++steps) {
    f(d.layers[p]);
    p = d.layers[p].parent;
  }
}

}  // namespace

// A layer at 0.8 in a folder at 0.5 gives 0.4; a mask with the same values gives 0.8 for display
// and 0.4 for export.
float effectiveOpacity(const _DOCUMENT& d, int slot, bool display) {
  const _layer& l = d.layers[slot];
  float op = l.opacity;
  if (display) {
    if (d.solo.isolateOn && !l.isFolder) op *= d.solo.calcOpacForLayer(slot);
    if (l.isMask) return op;
  }
  forEachFolder(d, slot, [&](const _layer& f) { op *= f.opacity; });
  return op;
}

bool clipBaseHidden(const _DOCUMENT& d, int slot) {
  if (!d.layers[slot].clipping) return false;
  const int base = d.clipFind(slot);
  // A base outside the slots counts as hidden; testing the range first keeps it from indexing
  // layers.
  return base < 0 || base >= kLayerSlots || !d.layers[base].visible;
}

_rectd tileBoxRect(const _layer& l) {
  const _tilebox& b = l.minmaxtile;
  // The box's maximum is inclusive, hence the extra 128: minX 2, maxX 3 and offsetX 100 give x1 =
  // 156 and x2 = 412.
  return _rectd{int32_t(int64_t(b.minX) * 128 - l.offsetX), int32_t(int64_t(b.minY) * 128 - l.offsetY),
                int32_t(int64_t(b.maxX) * 128 + 128 - l.offsetX),
                int32_t(int64_t(b.maxY) * 128 + 128 - l.offsetY)};
}

void runJob(int code, bool onPool) {
  // Registration happens once, on the first call, and comes before make so that the pool knows the
  // code it is given.
  static const bool registered = [] {
    registerJob(0, &_DOCUMENT::addLayer_coreTHREAD);
    registerJob(1, &_DOCUMENT::makeUnderLayer_coreTHREAD);
    registerJob(7, &_DOCUMENT::addLayerAfter_coreTHREAD);
    registerJob(8, &_DOCUMENT::makeUnderLayerFlPng_coreTHREAD);
    return true;
  }();
  (void)registered;
  if (onPool && opt.multiThread) {
    mthr.make(code);
    return;
  }
  switch (code) {
    case 0: _DOCUMENT::addLayer_coreTHREAD(-1); break;
    case 1: _DOCUMENT::makeUnderLayer_coreTHREAD(-1); break;
    case 7: _DOCUMENT::addLayerAfter_coreTHREAD(-1); break;
    case 8: _DOCUMENT::makeUnderLayerFlPng_coreTHREAD(-1); break;
    default: break;
  }
}

int _walk::count() const {
  int rows = 0, cols = 0;
  // This test must match passes and walkTiles, because jobShare splits this total and the walk
  // numbers its tiles against it. With x1 = 0, x2 = 100 and four columns, columns 0 and 1 count.
  for (int r = 0; r < tileRows; ++r)
    if (r * 128 >= y1 - 128 && r * 128 <= y2 + 128) ++rows;
  for (int c = 0; c < tileCols; ++c)
    if (c * 128 >= x1 - 128 && c * 128 <= x2 + 128) ++cols;
  return rows * cols;
}

// ---- Covered tiles ---------------------------------------------------------

_covers::_covers(const _DOCUMENT& d, int slot, int limit) {
  // An empty list makes covered answer false, so nothing is skipped in the isolate view, where
  // upper layers may be dimmed.
  if (d.solo.isolateOn || !d.layers || slot < 0 || slot >= kLayerSlots) return;
  const _stack st(d);
  const int a = d.layers[slot].arrange;
  for (int q = limit - 1; q > a; --q) {
    const int s = st.at(q);
    if (s == kNoLayer) continue;
    const _layer& l = d.layers[s];
    if (l.optDisabled || l.optCount <= 0 || !l.optRects) continue;
    layers[count++] = &l;
  }
}

bool _covers::covered(int64_t x, int64_t y) const {
  for (int i = 0; i < count; ++i) {
    const _layer& l = *layers[i];
    for (int r = 0; r < l.optCount; ++r) {
      const _rectd& o = l.optRects[r];
      // Edges are half-open: a rectangle from 0 to 128 holds x = 127 but not x = 128.
      if (o.x1 <= x && x < o.x2 && o.y1 <= y && y < o.y2) return true;
    }
  }
  return false;
}

}  // namespace composite

using namespace composite;

float _sololayer::calcOpacForLayer(int slot) const {
  if (slot < 0 || slot >= kLayerSlots || size_t(slot) >= dimmed.size() || dimmed[size_t(slot)] != 1)
    return 1.0f;
  const float base = viewset.isolateOpacity;
  // Without an owning document the plain isolate opacity is used.
  if (animIsolate)
    if (const _DOCUMENT* d = owner()) return onionOpac(*d, slot, base);
  return base;
}

// Builds the whole cover list for a single tile; a loop over tiles should keep one _covers
// instead, as the jobs do.
bool _DOCUMENT::findOpt(int slot, int column, int row, int limit) const {
  const _covers c(*this, slot, limit);
  const _layer& l = layers[slot];
  return c.covered(int64_t(column) * 128 - l.offsetX, int64_t(row) * 128 - l.offsetY);
}

void _DOCUMENT::disableOpt() {
  if (!layers) return;
  const _stack st(*this);
  for (int p = 0; p < st.count; ++p) {
    const int s = st.at(p);
    if (s == kNoLayer) continue;
    _layer& l = layers[s];
    // Any of these lets lower layers show through or changes how the layer is drawn, so its opaque
    // tiles must not hide what lies below.
    bool off = !l.visible || l.isMask || l.clipping || l.blendmode != 0 ||
               (!l.isFolder && l.opacity < 1);
    const int above = st.at(p + 1);
    if (above != kNoLayer && layers[above].isMask) off = true;
    int f = l.parent;
    // Folders pass their state down, so one hidden, translucent or masked ancestor is enough. The
    // step limit ends a walk through parents that form a loop.
    for (int steps = 0; !off && f >= 0 && f < kLayerSlots && steps < kLayerSlots; ++steps) {
      const _layer& folder = layers[f];
      const int overFolder = st.at(folder.arrange + 1);
      if (!folder.visible || folder.opacity < 1 ||
          (overFolder != kNoLayer && layers[overFolder].isMask))
        off = true;
      f = folder.parent;
    }
    if (off) l.optDisabled = 1;
  }
}

void _DOCUMENT::clearOptDisabled() {
  if (!layers) return;
  for (int s = 0; s < kLayerSlots; ++s) layers[s].optDisabled = 0;
}

// ---- Clipping-group table --------------------------------------------------

void _DOCUMENT::ensureClipBuffer(_clipgroup& c) {
  // An export works in buffers of its rectangle, filled before each use.
  const size_t bytes =
      exportBytes ? exportBytes : size_t(canvas.width) * size_t(canvas.height) * 4;
  // Only the byte count is compared, so a kept buffer retains its old pixels, even when 200 x 100
  // becomes 100 x 200.
  if (c.buffer && c.bufferBytes == bytes) return;
  delete[] c.buffer;
  c.buffer = new uint8_t[bytes];
  c.bufferBytes = bytes;
  if (exportBytes)
    std::memset(c.buffer, 0, bytes);
  else
    fillBufferByBgc(c.buffer);
}

void _DOCUMENT::calculateClips() {
  if (!layers) return;
  const _stack st(*this);
  const int N = st.count;
  int n = 0;
  // Beyond the table's 120 entries a group gets none: its mask draws
  // nothing, its clipped layers are laid over as plain layers.
  auto add = [&](int owner, int top, uint8_t isMask) {
    if (n >= kMaxClipGroups) return;
    _clipgroup& c = clips[n];
    c.owner = owner;
    c.top = top;
    c.index = n;
    c.isMask = isMask;
    ensureClipBuffer(c);
    ++n;
  };
  // Masks are entered before clipping groups and from the top down, so they get the table's places
  // first. Position 0 is left out, having nothing below it to mask.
  for (int p = N - 1; p >= 1; --p) {
    const int m = st.at(p);
    if (m == kNoLayer || !layers[m].isMask) continue;
    int owner = st.at(p - 1);
    if (owner == kNoLayer) continue;
    if (layers[owner].isFolder) {
      // A mask over a folder is owned by the lowest layer inside it: with the mask at 7, the
      // folder at 6 and three layers in it, the owner is at 7 - 1 - 3 = 3.
      const int bottom = st.at(p - 1 - numLayersInFolder(owner));
      if (bottom == kNoLayer) continue;
      owner = bottom;
    }
    add(owner, m, 1);
  }
  for (int i = 1; i < N; ++i) {
    const int base = st.at(i - 1), s = st.at(i);
    if (base == kNoLayer || s == kNoLayer) continue;
    // Only the first clipping layer above a base passes, which gives one entry per group.
    if (layers[base].isMask || layers[base].clipping || !layers[s].clipping) continue;
    if (isLayerInInvisibleFolder(base) || !layers[base].visible) continue;
    int top = s;
    // With the base at 2, clipping layers at 3 and 4 and a plain layer at 5, the scan stops at 5
    // and top is the layer at 4.
    for (int k = i; k < N; ++k) {
      const int at = st.at(k);
      if (at == kNoLayer || !layers[at].clipping) {
        top = st.at(k - 1);
        break;
      }
      top = at;  // a clipping layer at the top of the stack ends the group there
    }
    add(base, top, 0);
  }
  clipsCount = n;
  // Unused entries give up their buffers but keep their old owner and top, so lookups must stop at
  // clipsCount.
  for (int i = n; i < kMaxClipGroups; ++i) {
    delete[] clips[i].buffer;
    clips[i].buffer = nullptr;
    clips[i].bufferBytes = 0;
  }
}

int _DOCUMENT::maskEntryOf(int slot) const {
  for (int i = 0; i < clipsCount; ++i)
    if (clips[i].isMask && clips[i].top == slot) return i;
  return -1;
}

int _DOCUMENT::clipEntryOf(int slot) const {
  for (int i = 0; i < clipsCount; ++i)
    if (!clips[i].isMask && clips[i].owner == slot) return i;
  return -1;
}
