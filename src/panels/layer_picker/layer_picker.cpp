// The layer picker: the list of layers under the pointer, its rows and the
// pick that opens closed folders on the way.
#include "panels/layer_picker/layer_picker.h"

#include <algorithm>
#include <cmath>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/background_save.h"
#include "foundation/foundation_globals.h"
#include "foundation/worker_pool.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "panels/layers/layers_panel.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace layerpicker {

// Finds the layers that have a pixel at a canvas point, lists them with their folders in a popup,
// and turns a click on a row into a change of the current layer. selectLayer() fills this list and
// opens the window; the draw function gives row i the layer in layerslist[i], and the message
// function uses the same index to call pick(). The list holds slots, not copies, so names and
// folder membership are read from the document at each draw.
std::vector<int32_t> layerslist;

namespace {

// Alpha sits in the top byte, and the faintest trace counts: 0x01FFFFFF is a hit, 0x00FFFFFF is
// not.
bool hasPixelAt(const _DOCUMENT& d, int slot, int x, int y) {
  return (d.getPixelFromLayer(x, y, slot) >> 24) != 0;
}

}  // namespace

// The old list is cleared before the checks, so a point outside the canvas leaves it empty. Two
// passes are needed because a folder stands above its members and is met first, when it is not yet
// known whether one of them has a pixel.
void selectLayer(_DOCUMENT& d, int x, int y, int sx, int sy) {
  layerslist.clear();
  if (!d.isOpen() || x < 0 || y < 0 || x >= d.canvas.width || y >= d.canvas.height) return;
  std::vector<int32_t> found;
  for (int a = d.layersCount - 1; a >= 0; --a) {
    const int s = d.findId(a);
    if (s == kNoLayer || d.layers[s].isFolder || d.layers[s].isMask) continue;
    if (hasPixelAt(d, s, x, y)) found.push_back(s);
  }
  // Top down: a folder comes before its members.
  for (int a = d.layersCount - 1; a >= 0; --a) {
    const int s = d.findId(a);
    if (s == kNoLayer) continue;
    if (d.layers[s].isFolder) {
      for (int f : found)
        if (d.layerInFolder(f, s)) {
          layerslist.push_back(s);
          break;
        }
    } else if (std::find(found.begin(), found.end(), s) != found.end()) {
      layerslist.push_back(s);
    }
  }
  if (layerslist.empty() || !wnd) return;
  showMenuWnd(52, sx, sy);
  wnd[kWndSelectLayer].dirty = 1;
}

// A layer inside two nested listed folders gets 5 + 2 * 15 = 35; a row outside the list gets 5.
// The f != s test keeps a folder from counting itself.
float indentOf(_DOCUMENT& d, int i) {
  if (i < 0 || i >= int(layerslist.size())) return 5;
  const int s = layerslist[size_t(i)];
  int n = 0;
  for (int f : layerslist)
    if (f != s && d.layers[f].isFolder && d.layerInFolder(s, f)) ++n;
  return 5 + 15.0f * float(n);
}

void pick(_DOCUMENT& d, int slot) {
  if (slot < 0 || slot >= kLayerSlots || d.layers[slot].arrange < 0 || slot == d.currentLayer) return;
  // Folders stand above their members, so the walk ends just above the slot and opens outer
  // folders before inner ones.
  for (int a = d.layersCount - 1; a > d.layers[slot].arrange; --a) {
    const int f = d.findId(a);
    if (f == kNoLayer || !d.layers[f].isFolder || d.layers[f].open || !d.layerInFolder(slot, f)) continue;
    mthr.saver.waitForFileSaving();
    d.ctrlz.changeLayer(f);
    d.changeLayer(f);
    // foldClose() takes no slot, so the folder is made current first, and its open flag is set
    // after the history call.
    d.ctrlz.foldClose();
    d.layers[f].open = 1;
  }
  // Draws the layers panel with the folders already open; scrollToCurrent() reads row positions
  // from its list afterwards.
  if (wnd && !wnd[kWndLayers].layoutOnly) wnd[kWndLayers].drawObjects();
  d.ctrlz.changeLayer(slot);
  d.changeLayer(slot);
}

}  // namespace layerpicker

using namespace layerpicker;

namespace {

_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The layers panel's list scrolled so that the current layer's row shows.
void scrollToCurrent(_DOCUMENT& d) {
  _sheet& list = layersPanelList();
  if (!list.layerItems) return;
  const _itemlayer& r = list.layerItems[d.currentLayer];
  if (r.y <= 0 || r.y >= list.height) {
    // Centres the row: in a list 200 high, a 20-high row at y = 300 belongs at 90, so scroll drops
    // by 210. clampScroll() then brings it back within limits near the ends.
    list.scroll -= r.y - (list.height - r.height) / 2;
    list.clampScroll();
  }
  if (wnd) wnd[kWndLayers].dirty = 1;
}

}  // namespace

namespace layerpicker {

int hoveredRow(const _wnd& w, int n) {
  if (!irf) return -1;
  for (int i = 0; i < n && size_t(i) < w.items.size(); ++i) {
    const _cheack& c = w.items[size_t(i)];
    if (irf->mouseInRect(c.x, c.y, c.w, c.h, w.id)) return i;
  }
  return -1;
}

bool highlightOnCanvas(int slot) {
  // A layer already highlighted is skipped, so the redraws that follow pointer moves do not start
  // it again.
  if (!shinel.enabled || !shinel.onPicker || slot == shinel.layer) return false;
  shinel.startMakeBuf_forThread(slot);
  return true;
}

// A ratio of 2 gives 80 by 40, a ratio of 0.5 gives 40 by 80, both kept 3 from the right edge.
// Content without area, or with x1 at -33333 or less, leaves the canvas's ratio in force.
_previewbox previewRect(const _wnd& w, const _DOCUMENT& d, _layer& L) {
  float r = d.canvas.height > 0 ? float(d.canvas.width) / float(d.canvas.height) : 1;
  if (irf && viewset.fitThumbnailToContent) {
    const _rectd c = L.getLayerpixelsRect();
    if (c.x1 > -33333 && c.x2 > c.x1 && c.y2 > c.y1) r = float(c.x2 - c.x1) / float(c.y2 - c.y1);
  }
  const float pw = r >= 1 ? 80 : 80 * r, ph = r >= 1 ? 80 / r : 80;
  return {std::round(w.w - 3 - pw), 5, pw, ph};
}

}  // namespace layerpicker

namespace {

void drawPreview(const _wnd& w, const _DOCUMENT& d, _layer& L) {
  if (notRealDrawFl) return;
  const _previewbox r = previewRect(w, d, L);
  drawRectTexturedOpacity(r.x, r.y, r.w, r.h);
  const _rgbaf tint = irf ? irf->themeColors[kThemeRWHITE] : _rgbaf{1, 1, 1, 1};
  drawRectTexturedGlint(r.x, r.y, 80, 80, tint, L.previewTexture);
}

}  // namespace

void createObj_SelectLayer(_wnd& w) {
  setUpPopupWnd(w);
  w.x = 10, w.y = 20;
  // One item for each layer slot, so the longest possible list fits.
  addPlainItems(w, kLayerSlots, 14);
}

void drawObjects_SelectLayer(_wnd& w) {
  const int n = std::min<int>(int(layerslist.size()), kLayerSlots);
  w.w = 250;
  // Set before the early return, so a layout-only pass still yields the height.
  w.h = heightFor(n);
  _DOCUMENT* d = current();
  if (w.layoutOnly || n == 0 || !d || w.items.size() < size_t(kLayerSlots)) return;
  // Parks the rows of a longer earlier list out of reach before the current ones are placed.
  for (int i = 0; i < kLayerSlots; ++i) w.items[size_t(i)].y = -10000;
  for (int i = 0; i < n; ++i) {
    _cheack& c = w.items[size_t(i)];
    const _layer& L = d->layers[layerslist[size_t(i)]];
    const float indent = indentOf(*d, i);
    c.x = indent;
    c.y = 10 + 18.0f * float(i);
    // Keeps the preview's 80 units free at the right: an indent of 20 leaves 250 - 20 - 5 - 80 - 5
    // = 140.
    c.w = 250 - indent - 5 - 80 - 5;
    c.h = 14;
    c.text = L.name;
    c.checked = 0;
    c.icon = L.isFolder ? 13 : -1;
    if (irf) {
      const _rgbaf t = irf->themeColors[kThemeBLACK];
      c.textColor = L.isFolder ? _rgbaf{t.r * 0.8f, t.g * 0.8f, t.b * 0.8f, t.a} : t;
    }
    if (!notRealDrawFl) c.draw();
  }
  const int row = hoveredRow(w, n);
  if (row < 0) return;
  const int slot = layerslist[size_t(row)];
  highlightOnCanvas(slot);
  drawPreview(w, *d, d->layers[slot]);
}

void getMessage_SelectLayer(_wnd& w, unsigned msg) {
  _DOCUMENT* d = current();
  if (!d || !irf) return;
  const int n = std::min<int>(int(layerslist.size()), int(w.items.size()));
  // The preview and the canvas highlight follow the pointer.
  if (msg == kMsgMove) w.dirty = 1;
  for (int i = 0; i < n; ++i) {
    if (!w.items[size_t(i)].getMessage(msg)) continue;
    // The highlight ends before the layer changes. The closing steps below run even when pick()
    // returned early because the layer was already current.
    shinel.Cancel();
    pick(*d, layerslist[size_t(i)]);
    scrollToCurrent(*d);
    irf->modalOpen = 0;
    w.shown = 0;
    d->bundle.reset();
    if (wnd) wnd[kWndLayers].dirty = 1;
    return;
  }
  if (msg == kMsgCancel) {
    shinel.Cancel();
    irf->modalOpen = 0;
    w.shown = 0;
  }
}
