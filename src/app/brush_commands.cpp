// The brush, brush-list and tool commands that several callers share: the
// keyboard, the tool palette, the panels, liquify and the script player.
//
// Contents:
//   1. The brush change: the one way a brush becomes the artist's brush
//   2. The eraser
//   3. Scrolling a list to its current item, the brush's row
//   4. The dynamics on/off mode over sliders
//   5. Small brush-list and stroke commands
#include <algorithm>
#include <cstdlib>

#include "app/app_globals.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/image_scaling.h"
#include "brush/main_colour.h"
#include "brush/painting_engine.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/gldraw_globals.h"
#include "library/background_loader.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/curve_popup/curve_popup.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/slider.h"
#include "ui/splash.h"
#include "ui/ui_globals.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/window_scale.h"
#include "ui/wnd.h"

namespace {

int brushCount() { return std::min(numberOfBrushes, int(brushf.size())); }

bool validBrush(int i) { return i >= 0 && i < brushCount(); }

// The tip form of brush b, its index clamped into the form list (kept in
// the brush), or null when there are no forms.
_brform* formOf(_brush& b) {
  const int forms = std::min(numberOfBrforms, int(brformf.size()));
  if (forms <= 0) return nullptr;
  b.formIndex = std::clamp(b.formIndex, 0, forms - 1);
  return &brformf[size_t(b.formIndex)];
}

// Runs work with `partner` as the painting brush of the double brush's
// engine (cm 1, its tip form), then puts the main brush back.
template <class F>
void asPartner(_brush& partner, F work) {
  const _paintingengine kept = paintingEngine();
  selectEngine(1, &partner, formOf(partner));
  work();
  selectEngine(kept);
}

// What the background loader must finish for the new brush now: while the
// loader thread runs it is asked to hand over the brush's pictures, forms
// and textures; before it started (the splash is still up) they are made
// here.
void completeForCurrentBrush() {
  if (bgloader.running.load()) {
    bgloader.onBrushChange();
    return;
  }
  if (!loading.active) return;  // the loader has finished: all is made
  bgloader.makeForCurBrush(currentBrush);
  if (bgloader.running.load()) bgloader.onBrushChange();
}

}  // namespace

// ============================================================================
// 1. The brush change
// ============================================================================

void cmd::brushChange(int n) {
  _trail trail("brushChange");
  if (brushCount() <= 0) return;
  // A curve popup linked to a dynamics curve of the old brush lets go.
  curvepopup::lgraph.on = 0;

  // The brush tool's button returns to the last brush painted with, which
  // is neither an eraser nor a double brush's partner.
  if (validBrush(currentBrush)) {
    const _brush& outgoing = brushf[size_t(currentBrush)];
    if (!outgoing.eraser && outgoing.mainBrush == -1 && irf) irf->lastBrush = currentBrush;
  }
  if (brush) brush->savePending = 1;

  pointCurrentBrushAt(n);
  _brush& b = *brush;
  brform = formOf(b);
  // The nudge of the reference size that the script player also gives a
  // brush whose settings a replayed step changed.
  b.referenceSize += 0.0001f;

  completeForCurrentBrush();
  shad.cheackSupportFunc();
  if (!b.falloff) b.makeCircleFade();
  if (b.isBristle) b.genVors();

  _brush* partner = nullptr;
  if (b.doubleOn) {
    partner = &brushf[size_t(std::clamp(b.partnerCopy, 0, brushCount() - 1))];
    partner->savePending = 1;
    if (partner->isBristle) asPartner(*partner, [&] { partner->genVors(); });
    partner->vorsSeed = std::rand() % 99999;
  }

  setBrushColor(float(int(maincolor.r)), float(int(maincolor.g)), float(int(maincolor.b)));
  b.savePending = 1;

  if (b.textureOn) scaleTexture(int(b.textureScale.val), b.textureIndex);
  const bool paper = b.usePaperTexture || (partner && partner->usePaperTexture);
  if (paper && doc && cd >= 0 && doc[cd].paperTexture.enabled) {
    _doctex& t = doc[cd].paperTexture;
    t.makeDataBrush(t.size);
  }
  if (partner && partner->textureOn)
    asPartner(*partner, [&] { scaleTexture(int(partner->textureScale.val), partner->textureIndex); });

  maintool = kToolBrush;
  toolcursor = 3;
  // The tool palette lights the brush button again (it lit the eraser's, or
  // another tool's, before the change).
  markWndDirty(kWndTools);

  // Painting on the mixing pad leaves the panels as they are.
  if (irf && irf->activeWnd != kWndPalette) {
    markWndDirty(kWndBrush);
    // The brush panel's sections differ from brush to brush: its column is
    // fitted again, unless a row of the brush list is being dragged.
    if (wnd && wnd[kWndBrush].dock >= 0 && wnd[kWndBrush].dock < 6 && tool != kToolBrushRowDrag)
      irf->margs[wnd[kWndBrush].dock].placeWnds();
    markWndDirty(kWndUp);
  }

  b.calculateAftcor();
  if (b.hardnessCurveOn) {
    shad.createCircleFadeTexture(0);
    shad.createCircleFadeTexture(1);
  }
  shad.createBrgradTexture(0);
  shad.createBrgradTexture(1);
  brtool.brbundle_reset();
}

// ============================================================================
// 2. The eraser
// ============================================================================

// The brush model finds the eraser and makes it current through
// selectCurrentBrush, which is the brush change above.
void cmd::changeBrushToEraser() { ::changeBrushToEraser(); }

// ============================================================================
// 3. Scrolling a list to its current item
// ============================================================================

namespace {

// The place of a list's current item after a layout pass: its top (list
// units, scroll included) and its row height; none when the list does not
// show it.
struct _itemplace {
  bool found = false;
  float top = 0, height = 0;
};

// Window id laid out as its next drawing would place it, drawing nothing,
// with the window as the interface's current one meanwhile.
void layOut(int id) {
  const int keptWnd = irf->currentWnd;
  const bool keptDraw = notRealDrawFl;
  setCurrentWnd(id);
  notRealDrawFl = true;
  wnd[id].getWidthHeight();
  notRealDrawFl = keptDraw;
  setCurrentWnd(keptWnd);
}

// The row of the current layer, or of the outermost closed folder that
// holds it (the row that stands for it).
_itemplace currentLayerRow() {
  _DOCUMENT* d = layerListDoc();
  _itemlayer* rows = layerRows();
  if (!d || !d->layers || !rows || d->currentLayer < 0 || d->currentLayer >= kLayerSlots) return {};
  int shown = d->currentLayer;
  int p = d->layers[shown].parent;
  for (int steps = 0; p >= 0 && p < kLayerSlots && steps < kLayerSlots; ++steps) {
    if (!d->layers[p].open) shown = p;
    p = d->layers[p].parent;
  }
  const _itemlayer& r = rows[shown];
  if (r.y <= -10000) return {};
  return {true, r.y, r.height};
}

// The row of the current brush (the main brush of a current partner), or
// of its folder when the folder is closed.
_itemplace currentBrushRow(_sheet& list) {
  if (!list.brushItems || !validBrush(currentBrush)) return {};
  int shown = currentBrush;
  if (validBrush(brushf[size_t(shown)].mainBrush)) shown = brushf[size_t(shown)].mainBrush;
  if (brtool.isBrushInClosedFolder(shown)) shown = brushf[size_t(shown)].folder;
  if (shown < 0 || shown >= list.brushItemCount) return {};
  const _itembrush& it = list.brushItems[shown];
  if (it.x <= -1000) return {};
  return {true, it.y, it.height};
}

// The tip-form or texture cell `current`; its folder is opened first.
_itemplace currentResourceCell(_sheet& list, int id, int current) {
  if (!list.items || current < 0 || current >= list.itemCount) return {};
  const int f = list.items[current].folder;
  if (f >= 0 && f < list.folderCount && !list.folders[f].open) {
    list.folders[f].open = 1;
    layOut(id);
  }
  const _item& it = list.items[current];
  if (!it.visible || it.y <= -1000) return {};
  return {true, it.y, it.height};
}

}  // namespace

void cmd::centerSheetOnCur(int window) {
  if (window != kWndLayers && window != kWndBrushes && window != kWndBrforms && window != kWndTextures)
    return;
  if (!irf || !wnd) return;
  _sheet* list = sheetOf(window, 0);
  if (!list) return;
  layOut(window);
  _itemplace at;
  switch (window) {
    case kWndLayers: at = currentLayerRow(); break;
    case kWndBrushes: at = currentBrushRow(*list); break;
    case kWndBrforms: at = currentResourceCell(*list, window, resourceView.currentBrform); break;
    default: at = currentResourceCell(*list, window, irf->currentTexture); break;
  }
  if (at.found) {
    const float H = list->height, K = list->contentHeight;
    float S = list->scroll;
    // An item already in view keeps the scroll; otherwise it comes to the
    // middle, as far as the list's ends allow.
    if (!(at.top > 0 && at.top < H)) S -= at.top - (H - at.height) / 2;
    if (K < H - S) S = H - K;
    if (S > 0) S = 0;
    list->scroll = S;
  }
  markWndDirty(window);
}

int cmd::brushListPosition(int b) { return brushListRow(b); }

// ============================================================================
// 4. The dynamics on/off mode over sliders
// ============================================================================

void cmd::interfaceDisableTool() {
  if (!irf || !wnd) return;
  const int w = irf->activeWnd;
  if (w != kWndBrush && w != kWndCustom1 && w != kWndCustom2 && w != kWndCustom3) return;
  if (irf->pointerCaptured || !keyb.defkeyPressed(kHkSliderDynamics)) return;
  for (const _polzun& s : wnd[w].polzuns) {
    if (!s.visible || !irf->mouseInRect(s.x, s.y, s.w, s.h, w)) continue;
    tool = kToolDynamicsToggle;
    keybint::showCursor(23);
    return;
  }
}

// ============================================================================
// 5. Small brush-list and stroke commands
// ============================================================================

void cmd::resetAllBrOnEsc() {
  if (keyb.keys[kKeyEsc]) brtool.resetAllBr_onEsc();
}

bool cmd::groupLayersHotkey() { return brtool.onGroupLayersHotkey(); }

void cmd::loadDefaultBrushForUndo() { brtool.onLoadDefaultBrush_forUndo(); }

void cmd::completeTexture(int index) { bgloader.completeTexture(index); }

void cmd::strokePenUp() { mazok[cm].penDown = 0; }

void cmd::cloneClearPut() { myclone.clearPut(); }
