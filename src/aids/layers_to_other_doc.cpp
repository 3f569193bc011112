// Copying dragged layers into another open document.
#include "aids/layers_to_other_doc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/tile_grid.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/redraw.h"

// Carries a layer drag from one open document to another. While the pen is down, calcTimer watches
// for a resting pointer and lets onLayersMove leave the source document or onBackTocurcd move on
// or return. These steps share srcDoc, srcTool and the global tool, which says what stage the drag
// is in. On release, make takes back the source's pending move, picks the layers with sourceLayers
// and copies them into the target between two undo captures.
_layersMoveToOtherDocs lmio;

namespace {

// The history position counts one past the newest applied record, so that record sits at pos - 1;
// null means there is nothing to undo.
const _ctrlzbuf* lastRecord(const _DOCUMENT& d) {
  if (!d.ctrlz.bufs || d.ctrlz.pos < 1) return nullptr;
  return &d.ctrlz.bufs[d.ctrlz.pos - 1];
}

int above(const _DOCUMENT& d, int slot) { return d.findId(d.layers[slot].arrange + 1); }

// The mask argument is written even when the answer is false, so callers may use it only after
// true. The kNoLayer test must come first because the slot indexes the layers.
bool linkedMaskAbove(const _DOCUMENT& d, int slot, int& mask) {
  mask = above(d, slot);
  return mask != kNoLayer && d.layers[mask].isMask && d.layers[mask].maskLinked;
}

void capture(bool on) {
  if (lmioCapture) lmioCapture(on);
}

}  // namespace

// Three cases are tried in turn. A lone folder gives its members from the bottom up, then itself,
// then its linked mask; if that leaves only the folder, the list is cleared. A lone layer with a
// linked mask gives that pair. Otherwise the bundle is taken as it stands.
std::vector<int> _layersMoveToOtherDocs::sourceLayers(_DOCUMENT& S) {
  std::vector<int> list;
  const int cur = S.currentLayer;
  int mask = kNoLayer;
  if (S.bundle.cnum() == 1 && S.layers[cur].isFolder) {
    for (int a = 0; a < S.layersCount; ++a) {
      const int s = S.findId(a);
      if (s != kNoLayer && S.layerInFolder(s, cur)) list.push_back(s);
    }
    list.push_back(cur);
    if (linkedMaskAbove(S, cur, mask)) list.push_back(mask);
    if (list.size() >= 2) return list;
    list.clear();
  }
  if (S.bundle.cnum() == 1 && linkedMaskAbove(S, cur, mask)) return {cur, mask};
  for (int s : S.bundle.slots) list.push_back(s);
  return list;
}

// Time adds up in dwell and the pointer is compared once it passes 0.3 s: with calls 0.016 s
// apart, on the 19th (0.304 s). The position is stored even when the pointer moved too far, so the
// next check measures from there.
void _layersMoveToOtherDocs::calcTimer(float seconds) {
  if ((tool != kToolMoveLayer && tool != kToolLayersToOtherDocument && tool != kToolLayersDrag) || !wacom ||
      !wacom->penDown)
    return;
  const float t = dwell + seconds;
  if (t <= 0.3f) {
    dwell = t;
    return;
  }
  dwell = 0;
  const float d = std::hypot(mousex - moldx, mousey - moldy);
  moldx = mousex, moldy = mousey;
  if (d > 4.0f) return;
  if (tool == kToolMoveLayer || tool == kToolLayersDrag) onLayersMove();
  // After a successful onLayersMove the tool has already changed, so this runs in the same call;
  // the target == cd test in onBackTocurcd stops it once the target is current.
  if (tool == kToolLayersToOtherDocument) onBackTocurcd();
}

void _layersMoveToOtherDocs::onLayersMove() {
  if (tool != kToolMoveLayer && tool != kToolLayersDrag) return;
  if (!doc || !lmioTabUnderPointer || !lmioChangeDoc) return;
  _DOCUMENT& d = doc[cd];
  if (!d.layers) return;
  // A move-tool drag may leave only while its newest record is a bundle move or an unfinished
  // layer move, the two kinds cancelLayerMoveInCurcd can take back.
  if (tool == kToolMoveLayer) {
    const _ctrlzbuf* r = lastRecord(d);
    if (!r || !(r->kind == kUndoBundleMove ||
                (r->kind == kUndoLayerMove && r->v[2] == ctrlzlink::unfinishedMove)))
      return;
  }
  const int target = lmioTabUnderPointer();
  if (target < 1 || target == cd || !doc[target].isOpen()) return;
  srcDoc = cd;
  srcTool = tool;
  if (tool == kToolLayersDrag) {
    const int held = d.bundle.grabbed;
    // A held layer outside the bundle replaces it, since sourceLayers reads the current layer and
    // the bundle. The slots are assigned after changeLayer so that the bundle ends up holding just
    // this layer.
    if (held >= 0 && held < kLayerSlots && !d.bundle.layerInBundle(held)) {
      d.bundle.reset();
      d.ctrlz.changeLayer(held);
      d.changeLayer(held);
      d.bundle.slots.assign(1, held);
      d.rebuildUnder = 0;
      d.refresh();
      d.remakeUnderlayerInstant();
    }
  }
  lmioChangeDoc(cd, target);
  tool = kToolLayersToOtherDocument;
  capture(true);
}

// Another document than the source keeps the drag going, with srcDoc unchanged. Back at the
// source, a move-tool drag resumes with its tool, while a panel drag ends and gives the tool back
// to maintool.
void _layersMoveToOtherDocs::onBackTocurcd() {
  if (tool != kToolLayersToOtherDocument || !lmioTabUnderPointer || !lmioChangeDoc) return;
  const int target = lmioTabUnderPointer();
  if (target < 1 || target == cd || !doc[target].isOpen()) return;
  lmioChangeDoc(cd, target);
  if (target != srcDoc) {
    tool = kToolLayersToOtherDocument;
    capture(true);
  } else if (srcTool == kToolMoveLayer) {
    tool = kToolMoveLayer;
    capture(true);
  } else {
    capture(false);
    tool = maintool;
  }
}

void _layersMoveToOtherDocs::cancelLayerMoveInCurcd(_DOCUMENT& S) {
  if (!S.layers) return;
  S.refreshOnSwitch = 1;
  if (!S.ctrlz.bufs || S.ctrlz.pos < 1) return;
  _ctrlzbuf& R = S.ctrlz.bufs[S.ctrlz.pos - 1];
  _layer& cur = S.layers[S.currentLayer];
  int mask = kNoLayer;
  if (R.kind == kUndoLayerMove && R.v[2] == ctrlzlink::unfinishedMove) {
    // The distance moved is the current offset minus the recorded start, and the same distance is
    // taken from every layer that moved along. With a start of 100 and a current offset of 130, a
    // linked mask now at 80 returns to 50.
    const int64_t dx = cur.offsetX - R.v[0], dy = cur.offsetY - R.v[1];
    std::vector<int> moved;
    if (S.bundle.cnum() == 1 && cur.isFolder) {
      for (int a = 0; a < S.layersCount; ++a) {
        const int s = S.findId(a);
        if (s != kNoLayer && S.layerInFolder(s, S.currentLayer)) moved.push_back(s);
      }
      moved.push_back(S.currentLayer);
      if (linkedMaskAbove(S, S.currentLayer, mask)) moved.push_back(mask);
      if (moved.size() < 2) moved.clear();
    }
    if (moved.empty() && S.bundle.cnum() == 1 && linkedMaskAbove(S, S.currentLayer, mask))
      moved = {S.currentLayer, mask};
    if (!moved.empty()) {
      for (int s : moved) {
        S.layers[s].offsetX -= dx;
        S.layers[s].offsetY -= dy;
        S.layers[s].calculateOpt();
      }
    } else {
      cur.offsetX = R.v[0];
      cur.offsetY = R.v[1];
      cur.calculateOpt();
    }
  } else if (R.kind == kUndoBundleMove) {
    // The distance is fixed before the loop because the current layer may itself be in the bundle,
    // and its offset then changes on the way.
    const int64_t dx = cur.offsetX - R.v[2], dy = cur.offsetY - R.v[0];
    for (int s : S.bundle.slots) {
      if (s < 0 || s >= kLayerSlots) continue;
      S.layers[s].offsetX -= dx;
      S.layers[s].offsetY -= dy;
      S.layers[s].calculateOpt();
    }
  } else {
    return;
  }
  R.v[2] = 0;
  --S.ctrlz.pos;
  S.ctrlz.top = std::max(0, S.ctrlz.top - 1);
}

// The source's move is cancelled first, so the copies take the offsets from before the drag; this
// holds even if the drop is then refused.
bool _layersMoveToOtherDocs::make(_DOCUMENT& T, _DOCUMENT& S) {
  _trail trail("make");
  using namespace tilegrid;
  mthr.saver.waitForFileSaving();
  if (srcTool == kToolMoveLayer) cancelLayerMoveInCurcd(S);
  auto end = [] {
    tool = kToolMoveLayer;
    capture(false);
  };
  if (!T.layers || !S.layers || &T == &S) {
    end();
    return false;
  }
  // A single mask lands only where no mask is.
  if (S.bundle.cnum() == 1 && S.layers[S.currentLayer].isMask) {
    const int a = above(T, T.currentLayer);
    if ((a != kNoLayer && T.layers[a].isMask) || T.layers[T.currentLayer].isMask) {
      end();
      return false;
    }
  }
  const std::vector<int> list = sourceLayers(S);
  const int n = int(list.size());
  // Every listed layer needs its own free slot below the quick mask's.
  std::vector<int> slots;
  // Slots in state 2 are used first, and their old tiles are freed before the copy; the second
  // pass takes other slots with arrange -2.
  for (int s = 0; s < kQuickMaskSlot && int(slots.size()) < n; ++s)
    if (T.layers[s].state == 2) slots.push_back(s);
  for (int s = 0; s < kQuickMaskSlot && int(slots.size()) < n; ++s)
    if (T.layers[s].state != 1 && T.layers[s].state != 2 && T.layers[s].arrange == -2) slots.push_back(s);
  // This is the last refusal, and it comes before the first change to the target's layers or
  // history.
  if (n == 0 || int(slots.size()) < n || T.layersCount + n > kQuickMaskSlot) {
    end();
    return false;
  }

  T.bundle.reset();
  T.ctrlz.makelayersBundleBuf(kUndoBundleStructure, true);
  // Where the new layers go: never between a layer and its mask.
  int K = T.currentLayer;
  int start, parent;
  const int A = above(T, K);
  // An open folder takes the new layers in at its own position, and it moves up with its mask.
  // With the folder at 5, its mask at 6 and two new layers, these get 5 and 6, the folder 7 and
  // the mask 8.
  if (A != kNoLayer && T.layers[A].isMask && T.layers[K].isFolder && T.layers[K].open) {
    start = T.layers[K].arrange;
    parent = K;
    for (int s = 0; s < kLayerSlots; ++s)
      if (T.layers[s].arrange >= start) T.layers[s].arrange += n;
  } else {
    // For other masked layers the mask becomes the reference, so the insertion starts above it.
    if (A != kNoLayer && T.layers[A].isMask) K = A;
    const _layer& k = T.layers[K];
    if (k.isFolder && k.open) {
      start = k.arrange;
      parent = K;
      for (int s = 0; s < kLayerSlots; ++s)
        if (T.layers[s].arrange >= start) T.layers[s].arrange += n;
    } else {
      start = k.arrange + 1;
      parent = k.parent;
      for (int s = 0; s < kLayerSlots; ++s)
        if (T.layers[s].arrange >= start) T.layers[s].arrange += n;
    }
  }
  T.layersCount += n;

  // Content larger than the target is centred; otherwise it keeps its place.
  int64_t minx = 1111110, miny = 1111110, maxx = 0, maxy = 0;
  {
    const int keep = cd;
    cd = S.docIndex;
    for (int s : list) {
      _layer& l = S.layers[s];
      if (l.isFolder || l.minmaxtile.minX > l.minmaxtile.maxX) continue;
      const _rectd r = l.isMask ? l.getLayerpixelsRect_Mask() : l.getLayerpixelsRect();
      if (r.x1 == -33333) continue;
      minx = std::min<int64_t>(minx, r.x1), miny = std::min<int64_t>(miny, r.y1);
      maxx = std::max<int64_t>(maxx, r.x2), maxy = std::max<int64_t>(maxy, r.y2);
    }
    cd = keep;
  }
  int64_t shiftX = 0, shiftY = 0;
  const int W = T.canvas.width, H = T.canvas.height;
  // Without measured content minx stays above maxx and nothing shifts. For a target 1000 wide and
  // content from 200 to 1800, shiftX is 500 - 800 - 200 = -500, which puts the content at -300 to
  // 1300, centred on 500.
  if ((S.canvas.width > W || S.canvas.height > H) && (maxx > W || maxy > H) && minx <= maxx) {
    shiftX = W / 2 - (maxx - minx) / 2 - minx;
    shiftY = H / 2 - (maxy - miny) / 2 - miny;
  }

  for (int i = 0; i < n; ++i) {
    const _layer& L = S.layers[list[size_t(i)]];
    const int slot = slots[size_t(i)];
    _layer& N = T.layers[slot];
    if (N.state == 2) N.freeTiles();
    N.state = 0;
    N.init(W, H, slot);
    N.isFolder = L.isFolder;
    N.isMask = L.isMask;
    N.maskBlack = L.maskBlack;
    N.name = L.name;
    N.blendmode = L.blendmode;
    N.maskLinked = L.maskLinked;
    N.clipping = L.clipping;
    N.labelColor = L.labelColor;
    N.open = L.open;
    N.opacity = L.opacity;
    N.minmaxtile = L.minmaxtile;
    N.locked = L.locked;
    N.preserveopacity = L.preserveopacity;
    N.visible = L.visible;
    N.arrange = start + i;
    // A shift moves the content right by shiftX: the offset goes down by it.
    N.offsetX = L.offsetX - shiftX;
    N.offsetY = L.offsetY - shiftY;
    if (L.isText) {
      N.isText = 1;
      N.text = L.text;
      // The anchor follows the content to its new grid offset.
      N.text.layoutOffX = L.offsetX, N.text.layoutOffY = L.offsetY;
      N.text.correctPpx(N.offsetX, N.offsetY);
      N.text.layerIndex = slot;
    }
    // The shift lives in the offsets alone, so each tile keeps its grid index and is copied byte
    // for byte into its own buffer.
    if (!L.isFolder && L.tiles && !L.minmaxtile.empty())
      for (int row = std::max(0, L.minmaxtile.minY); row <= std::min(gridTiles - 1, L.minmaxtile.maxY); ++row)
        for (int col = std::max(0, L.minmaxtile.minX); col <= std::min(gridTiles - 1, L.minmaxtile.maxX); ++col) {
          const int t = col + (row << gridShift);
          if (!L.tiles[t].pixels) continue;
          N.tiles[t].pixels = new uint8_t[tileBytes];
          std::memcpy(N.tiles[t].pixels, L.tiles[t].pixels, tileBytes);
          N.tiles[t].full = L.tiles[t].full;
        }
  }
  T.bundle.slots.clear();
  for (int i = 0; i < n; ++i) {
    const _layer& L = S.layers[list[size_t(i)]];
    _layer& N = T.layers[slots[size_t(i)]];
    T.bundle.slots.push_back(slots[size_t(i)]);
    // The copied folders hold the copied members.
    N.parent = parent;
    if (L.parent >= 0) {
      const auto it = std::find(list.begin(), list.end(), L.parent);
      // Position in the list links source to copy: with list {7, 9} and slots {2, 5}, a parent of
      // 9 becomes 5. A parent that was not copied leaves the insertion point's parent in place.
      if (it != list.end()) N.parent = slots[size_t(it - list.begin())];
    }
    N.calculateOpt();
    N.makePreviewTexture();
  }
  T.changeLayer(slots[0]);
  T.bundle.slots.clear();
  for (int i = 0; i < n; ++i) T.bundle.slots.push_back(slots[size_t(i)]);
  T.ctrlz.makelayersBundleBuf(kUndoBundleStructure, false);
  if (T.ctrlz.bufs && T.ctrlz.pos > 0) T.ctrlz.bufs[T.ctrlz.pos - 1].v[6] = ctrlzlink::resetAfter19;
  T.rebuildRenderData_split0();
  tool = kToolMoveLayer;
  markWndDirty(kWndLayers);
  capture(false);
  return true;
}
