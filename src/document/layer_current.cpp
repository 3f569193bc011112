// Making another layer current, showing and hiding layers and masks, the
// live opacity of the selected layers, and picking the layer under the
// pointer. Each tells the compositor how much of the underlayer (the
// composite below the current layer) to rebuild.
#include <algorithm>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_internal.h"
#include "foundation/background_save.h"
#include "foundation/change.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "ui/redraw.h"

using namespace tilegrid;

namespace {

// The tile box of a layer in canvas pixels with one tile added to the
// maxima, clamped to the canvas.
struct _box {
  // The bounds start inverted, so the first add() replaces all four. If nothing is added, put()
  // gives putx1 = width and putx2 = 0, an inverted rectangle that wholeCanvas() does not take for
  // the full canvas.
  int64_t x1 = 1000000, y1 = 1000000, x2 = -1000000, y2 = -1000000;
  void add(const _layer& l) {
    // Canvas position is grid position minus the layer's offset. The sums are made in 64 bits, so
    // a large offset cannot overflow before put() clamps the result.
    x1 = std::min(x1, int64_t(l.minmaxtile.minX) * tileSize - l.offsetX);
    y1 = std::min(y1, int64_t(l.minmaxtile.minY) * tileSize - l.offsetY);
    x2 = std::max(x2, int64_t(l.minmaxtile.maxX) * tileSize - l.offsetX);
    y2 = std::max(y2, int64_t(l.minmaxtile.maxY) * tileSize - l.offsetY);
  }
  void put(_canvas& c) const {
    c.putx1 = int(std::clamp<int64_t>(x1, 0, c.width));
    c.puty1 = int(std::clamp<int64_t>(y1, 0, c.height));
    // x2 is the left edge of the rightmost tile, since the tile range includes its maximum. One
    // more tile turns it into the exclusive right edge.
    c.putx2 = int(std::clamp<int64_t>(x2 + tileSize, 0, c.width));
    c.puty2 = int(std::clamp<int64_t>(y2 + tileSize, 0, c.height));
  }
};

bool wholeCanvas(const _canvas& c) {
  return c.putx1 == 0 && c.puty1 == 0 && c.putx2 >= c.width && c.puty2 >= c.height;
}

// A mask's value at a canvas point: the luma of its pixel, or its empty
// value where it has none. Points off the grid read as empty.
int maskValueAt(const _layer& m, int x, int y) {
  // Grid position is canvas position plus offset, the reverse of what _box::add() does.
  const uint8_t* p = layerGridPixel(m, int64_t(x) + m.offsetX, int64_t(y) + m.offsetY);
  if (!p) return m.maskBlack ? 0 : 255;
  return getGammacor(p);
}

// The alpha at a canvas point; points off the grid are transparent.
int alphaAt(const _layer& l, double x, double y) {
  // Floor comes before the conversion because a cast rounds towards zero: -0.5 has to land in
  // pixel -1, not in pixel 0.
  const int64_t gx = int64_t(std::floor(x)) + l.offsetX, gy = int64_t(std::floor(y)) + l.offsetY;
  const uint8_t* p = layerGridPixel(l, gx, gy);
  return p ? p[3] : 0;
}

}  // namespace

void _DOCUMENT::changeLayer(int slot) {
  if (!layers || slot < 0 || slot >= kLayerSlots) return;
  const int a = layers[slot].arrange;
  // A slot whose arrange lies outside the stack holds no layer that can become current, so nothing
  // is changed for it.
  if (a < 0 || a >= layersCount) return;
  const int O = currentLayer;
  const int o = layers[O].arrange;
  rebuildUnder = 1;
  if (a > o) {
    // Everything below the old current layer is in the underlayer already.
    rebuildPos = o;
    // A folder's members sit directly below it, so the rebuild starts under the lowest of them. A
    // folder at 7 with three members at 4 to 6 gives 7 - 3 - 1 = 3.
    if (layers[O].isFolder) rebuildPos = std::max(0, o - numLayersInFolder(O) - 1);
    // Moving up from inside a folder to a folder cannot build on the present underlayer, so it is
    // filled with the background again and composed from position 0.
    if (layers[slot].isFolder && layers[O].parent != kNoParent) {
      fillBufferByBgc(underlayer);
      rebuildPos = 0;
    }
  } else {
    // Moving down takes layers out of the underlayer, which cannot be undone in place, so it is
    // composed again from the bottom, limited to a rectangle where possible.
    rebuildPos = 0;
    const _layer& ol = layers[O];
    const _layer& nl = layers[slot];
    // With a folder or a clipped layer on either side, the tile boxes of the layers between are
    // not used as a bound and the whole canvas is rebuilt.
    if (ol.isFolder || nl.isFolder || ol.clipping || nl.clipping) {
      canvas.putx1 = canvas.puty1 = 0;
      canvas.putx2 = canvas.width;
      canvas.puty2 = canvas.height;
    } else {
      setChangeLayerRect(O, slot);
    }
    if (wholeCanvas(canvas))
      rebuildRenderData_split0();
    else
      rebuildRenderData_split0_puts();
  }
  // The current layer changes after the rebuild calls, so currentLayer still names the old layer
  // when they are made.
  currentLayer = slot;
  // An unlocked selection follows the current layer and shrinks to it; a locked one is kept as it
  // is.
  if (!bundle.lock) bundle.slots.assign(1, currentLayer);
  noteLayerPixels(docIndex, slot);
}

// Joins the boxes of the layers that leave the underlayer: those from just below the old layer
// down to the new one, inclusive. From position 6 to 3 these are 5, 4 and 3, and the composite can
// differ only where they reach.
void _DOCUMENT::setChangeLayerRect(int oldSlot, int newSlot) {
  _box box;
  for (int a = layers[oldSlot].arrange - 1; a >= layers[newSlot].arrange && a >= 0; --a) {
    const int s = findId(a);
    if (s == kNoLayer) continue;
    const _layer& l = layers[s];
    // Such a mask reads as 0 where it has no pixels, so it acts outside its own tiles and its tile
    // box is no bound for the change.
    if (l.isMask && l.maskBlack) {
      canvas.putx1 = canvas.puty1 = 0;
      canvas.putx2 = canvas.width;
      canvas.puty2 = canvas.height;
      return;
    }
    box.add(l);
  }
  box.put(canvas);
}

// Takes the new state as an argument and does not assign l.visible itself. The argument goes into
// the noted command and decides the members' opt counts; the rest works out which area and whether
// the underlayer must be redone.
void _DOCUMENT::layerVisible(int slot, bool visible) {
  if (!layers || slot < 0 || slot >= kLayerSlots) return;
  _layer& l = layers[slot];
  noteLayerCommand(cd, {kLayerOpVisible, l.arrange, visible ? 1 : 0});
  markWndDirty(8);
  markWndDirty(37);

  _box box;
  if (l.isFolder) {
    // Members lie in one run directly below the folder, so the walk down can stop at the first
    // layer outside it.
    for (int a = l.arrange - 1; a >= 0; --a) {
      const int s = findId(a);
      if (s == kNoLayer || !layerInFolder(s, slot)) break;
      _layer& m = layers[s];
      box.add(m);
      if (visible)
        m.calculateOpt();
      else
        m.optCount = 0;
    }
  } else {
    box.add(l);
  }
  box.put(canvas);

  const _layer& cur = layers[currentLayer];
  // The underlayer holds what is below the current layer. A layer above it, or the current layer
  // itself, is not part of it and needs no rebuild. A folder that contains the current layer does,
  // even though it lies above, and so does a current folder, whose members lie below it.
  const bool above = l.arrange > cur.arrange && !layerInFolder(currentLayer, slot);
  if (!(above || (slot == currentLayer && !l.isFolder))) {
    rebuildRenderData_split0_puts();
    rebuildRefresh = 1;
  }
  needUpload.store(1);
}

void _DOCUMENT::disableEnableMask(int slot) {
  if (!layers || slot < 0 || slot >= kLayerSlots) return;
  // The flag flips first, so the clip, refresh and underlayer calls after it run on the new state.
  layers[slot].visible = !layers[slot].visible;
  calculateClips();
  refresh();
  remakeUnderlayerInstant();
}

void _DOCUMENT::onChangeOpacityLive(float value) {
  if (!layers) return;
  if (bundle.slots.empty()) bundle.slots.push_back(currentLayer);
  // With several layers selected, all get the same value and the single-layer path below is
  // skipped.
  if (bundle.slots.size() > 1) {
    for (int s : bundle.slots)
      if (s >= 0 && s < kLayerSlots) layers[s].opacity = value;
    refreshMinMaxTilesForBundle(bundle.slots);
    return;
  }
  _layer& l = layers[currentLayer];
  l.opacity = value;
  // A folder's opacity acts through its members, so the composite is rebuilt instead of refreshing
  // the folder's own tile range.
  if (l.isFolder) {
    rebuildRenderData_split0();
    return;
  }
  refreshMinMaxTiles(currentLayer);
  if (l.isMask && l.maskBlack) refresh();
}

// Walks the stack from the top and returns the slot of the first layer that passes, or -1.
// Folders, masks, hidden and locked layers cannot be picked.
int _DOCUMENT::layerUnderPoint(double x, double y) const {
  if (!layers) return -1;
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  const int ix = int(std::clamp(std::floor(x), -1e9, 1e9)), iy = int(std::clamp(std::floor(y), -1e9, 1e9));
  const float zoom = canvas.scale > 0 ? canvas.scale : 1.0f;
  for (int a = layersCount - 1; a >= 0; --a) {
    const int c = findId(a);
    if (c == kNoLayer) continue;
    const _layer& l = layers[c];
    if (l.isFolder || l.isMask || !l.visible || l.locked) continue;
    bool rejected = false;
    // Folders can be nested, so all slots are searched for folders holding the layer. One hidden
    // folder, or one folder mask of 9 or less at the point, rules the layer out.
    for (int f = 0; f < kLayerSlots && !rejected; ++f) {
      const _layer& F = layers[f];
      if (!F.isFolder || F.arrange < 0 || !layerInFolder(c, f)) continue;
      if (!F.visible) rejected = true;
      const int m = layerHaveMask(f);
      if (m != kNoLayer && maskValueAt(layers[m], ix, iy) <= 9) rejected = true;
    }
    if (rejected) continue;
    // A clipped layer shows only where its base does, so the base must be visible and have an
    // alpha of at least 10 here.
    if (l.clipping) {
      const _layer& base = layers[clipFind(c)];
      if (!base.visible || alphaAt(base, x, y) <= 9) continue;
    }
    const int own = layerHaveMask(c);
    if (own != kNoLayer && maskValueAt(layers[own], ix, iy) <= 9) continue;

    bool hit = alphaAt(l, x, y) > 10;
    constexpr double kTwoPi = 6.283185307179586;
    for (const auto& [points, reach] : {std::pair{8, 3.0}, std::pair{20, 10.0}}) {
      if (hit) break;
      // The reach is in screen pixels, turned into canvas pixels by the zoom, but at least 2. At
      // zoom 0.5 the rings have radii 6 and 20; at zoom 10 both are 2. The rings are tried before
      // the next layer down, so a near miss on an upper layer wins over an exact hit below it.
      const double r = std::max(2.0, reach / zoom);
      for (int k = 0; k < points && !hit; ++k) {
        const double t = kTwoPi * k / points;
        hit = alphaAt(l, x + r * std::cos(t), y + r * std::sin(t)) > 10;
      }
    }
    if (hit) return c;
  }
  return -1;
}

int _DOCUMENT::layerFastSelect(bool select) {
  if (!layers) return -1;
  const _point p = calPoint(mousex, mousey);
  const int found = layerUnderPoint(p.x, p.y);
  // With select false this is a pure query: the slot is returned and nothing changes.
  if (found < 0 || !select || found == currentLayer) return found;
  shinel.Cancel();  // the pick is made: the highlight's thread stops reading

  // Closed folders holding the layer open, top down, each as undo steps.
  for (int a = layersCount - 1; a > layers[found].arrange; --a) {
    const int f = findId(a);
    if (f == kNoLayer || !layers[f].isFolder || layers[f].open || !layerInFolder(found, f)) continue;
    mthr.saver.waitForFileSaving();
    // The undo step is taken before the change it describes, and foldClose() runs once the folder
    // is current but before its open flag is set.
    ctrlz.changeLayer(f);
    changeLayer(f);
    ctrlz.foldClose();
    layers[f].open = 1;
    markWndDirty(9);
  }
  ctrlz.changeLayer(found);
  changeLayer(found);
  if (!bundle.lock) bundle.slots.assign(1, currentLayer);
  markWndDirty(9);
  return found;
}
