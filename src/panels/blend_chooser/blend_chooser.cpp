// The blend-mode chooser: layout, the preview on the selected layers, the
// choice for the layers panel, Escape, and the arrow-key steps after a choice.
#include "panels/blend_chooser/blend_chooser.h"

#include <atomic>

#include "colourcorrection/fraw.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "panels/blend_chooser/blend_steps.h"
#include "panels/layers/layer_panel_state.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/popup_menu.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace blendchooser {

namespace {

// One layer's new mode on screen: its tile box changed, the upload raised.
void showOne(_DOCUMENT& d, int slot) {
  // The tile box is set before the flag is raised, so that a compositor that sees the flag finds
  // the new box.
  d.setPutsMinmaxtile(slot);
  d.needUpload.store(1);  // sequentially consistent: the compositor reads it
}

}  // namespace

float rowY(int mode) {
  // Groups start after the separators at 40, 132, 224, 352 and 426.
  static constexpr int kGroupStart[] = {0, 2, 7, 12, 19, 23, 27};
  // Each group's first row; rows within a group are 18 apart. Mode 8 is the second of the group
  // starting at 7, so it lies at 134 + 18 = 152. Modes from 27 on get -10000, outside the window.
  static constexpr float kGroupY[] = {4, 42, 134, 226, 354, 428};
  for (int g = 0; g < 6; ++g)
    if (mode < kGroupStart[g + 1]) return kGroupY[g] + 18 * float(mode - kGroupStart[g]);
  return -10000;
}

// Writes the mode straight into the layers without an undo entry. The way back is restore, which
// reads the modes held in layerpanel.
void preview(_DOCUMENT& d, int mode) {
  if (d.bundle.cnum() == 1) {
    d.layers[d.currentLayer].blendmode = mode;
    showOne(d, d.currentLayer);
    return;
  }
  for (int s : d.bundle.slots) d.layers[s].blendmode = mode;
  d.refreshMinMaxTilesForBundle(d.bundle.slots);
}

// Pairs saved modes with slots by position, so the selection must keep its order while the chooser
// is open. Only the values are put back; refreshing the picture is left to the caller.
void restore(_DOCUMENT& d) {
  const std::vector<int32_t>& saved = layerpanel.savedBlendModes;
  for (size_t i = 0; i < d.bundle.slots.size() && i < saved.size(); ++i)
    d.layers[d.bundle.slots[i]].blendmode = saved[i];
}

void chooseForLayers(_DOCUMENT& d, int mode) {
  // Hovering has usually given the layer the clicked mode already. Without this step the
  // comparison below would find no change, and no undo entry would be made.
  restore(d);
  if (d.bundle.cnum() == 1) {
    _layer& L = d.layers[d.currentLayer];
    if (L.blendmode != mode) {
      // Called while the layer still holds the old mode, before it is overwritten.
      d.ctrlz.changeBlmode(mode);
      L.blendmode = mode;
      showOne(d, d.currentLayer);
      if (irf) irf->blendModeKeys = 1;
    } else {
      // Choosing the original mode records nothing, but a preview of another mode may still be on
      // screen and has to be redrawn.
      showOne(d, d.currentLayer);
    }
  } else {
    d.changeBundle_Params(1, float(mode));
    if (irf) irf->blendModeKeys = 1;
  }
  if (wnd && !wnd[kWndLayers].items.empty()) wnd[kWndLayers].items[0].text = layerspanel::blendModeText(mode);
  markWndDirty(9);
}

// The step is counted from the current layer, and with several layers selected all of them get
// that one result. When stepBlendMode returns the same mode, no undo entry is made.
void stepForLayers(_DOCUMENT& d, bool down) {
  _layer& L = d.layers[d.currentLayer];
  const int b = stepBlendMode(L.blendmode, down, d.isColorModeLAB());
  markWndDirty(9);
  if (b == L.blendmode) return;
  if (d.bundle.cnum() == 1) {
    d.ctrlz.changeBlmode(b);
    L.blendmode = b;
    showOne(d, d.currentLayer);
  } else {
    d.changeBundle_Params(1, float(b));
  }
}

}  // namespace blendchooser

using namespace blendchooser;

namespace {

_DOCUMENT* current() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// Without an open document the modes are judged as for a document that is not in LAB.
bool offered(int mode) {
  const _DOCUMENT* d = current();
  return blendModeOffered(mode, d && d->isColorModeLAB());
}

void closeChooser(_wnd& w) {
  w.shown = 0;
  if (!irf) return;
  // Opener 6 returns to window 12 and stays modal; the other openers release the modal state.
  if (layerpanel.blendOpener == 6) {
    irf->activeWnd = 12;
    irf->modalOpen = 1;
    if (wnd) wnd[kWndBrforms].dirty = 1;
  } else {
    irf->modalOpen = 0;
  }
}

}  // namespace

void blendChooserMark(int mode) {
  if (!wnd) return;
  _wnd& w = wnd[kWndBlendModes];
  // Releases all the other buttons in the same pass; a mode outside the list, such as -1, leaves
  // none pressed.
  for (size_t j = 0; j < w.buttons.size(); ++j) w.buttons[j].pressed = int(j) == mode;
}

void createObj_BlendModes(_wnd& w) {
  setUpPopupWnd(w);
  w.w = 140, w.h = 506;
  w.buttons.assign(kBlendModes, _button());
  for (int j = 0; j < kBlendModes; ++j) {
    _button& b = w.buttons[size_t(j)];
    b.owner = w.id;
    // The button's index is the mode itself, which blendChooserMark and the message loop depend
    // on.
    b.index = j;
    b.toggle = 1;
    b.hasText = 1;
    b.icon = -1;
    b.centered = 0;
    b.flatUntilHover = 1;
    b.text = layerspanel::blendModeText(j);
  }
}

void drawObjects_BlendModes(_wnd& w) {
  w.h = 506;
  if (w.buttons.size() < size_t(kBlendModes)) return;
  for (int j = 0; j < kBlendModes; ++j) {
    _button& b = w.buttons[size_t(j)];
    b.x = 6, b.w = w.w - 12, b.h = 16, b.y = rowY(j);
    // Fills in a name that was still empty when the window was created.
    if (b.text.empty()) b.text = layerspanel::blendModeText(j);
  }
  if (w.layoutOnly || notRealDrawFl || !irf) return;
  const _rgbaf line = irf->themeColors[kThemeDARKWHITE];
  for (float y : {40.0f, 132.0f, 224.0f, 352.0f, 426.0f}) drawRazdelitel(0, y, w.w, y, line, 1);
  for (int j = 0; j < kBlendModes; ++j) {
    _button& b = w.buttons[size_t(j)];
    b.textColor = irf->themeColors[offered(j) ? kThemeBLACK : kThemeGRAY];
    b.draw();
  }
}

void getMessage_BlendModes(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kBlendModes) || !irf) return;
  const int opener = layerpanel.blendOpener;
  _DOCUMENT* d = current();
  for (int j = 0; j < kBlendModes; ++j) {
    if (!offered(j)) continue;
    _button& b = w.buttons[size_t(j)];
    // Once previewed, the layer already has mode j, so further messages over the same row do not
    // repeat the work. The preview comes before the click test, which is why chooseForLayers
    // starts by restoring.
    if (opener == 1 && d && irf->mouseInRect(b.x, b.y, b.w, b.h, w.id) &&
        j != d->layers[d->currentLayer].blendmode)
      preview(*d, j);
    if (!b.getMessage(msg)) continue;
    if (opener == 1 && d) chooseForLayers(*d, j);
    if (opener == 3) {  // the gradient tool's mode, named by the options bar's first item
      gradglob.blendMode = j;
      if (wnd) {
        if (!wnd[kWndUp].items.empty()) wnd[kWndUp].items[0].checked = 0;
        wnd[kWndUp].dirty = 1;
      }
    }
    if (opener == 5) {  // the bucket fill's mode
      filltex.blendMode = j;
      if (wnd) wnd[kWndUp].dirty = 1;
    }
    if (opener == 4 && fraw) {  // the colour correction's mode
      fraw->blendMode = j;
      fraw->recalc = 1;
      std::atomic_thread_fence(std::memory_order_seq_cst);
      if (wnd) wnd[kWndFraw].dirty = wnd[kWndFrawc].dirty = 1;
    }
    closeChooser(w);
    return;
  }
  if (msg == kMsgCancel) {
    // Only the layers' opener previews, so only it has something to undo. The saved modes go back
    // first, then the tiles are refreshed and drawn from them.
    if (opener == 1 && d) {
      restore(*d);
      d->refreshMinMaxTilesForBundle(d->bundle.slots);
      d->canvas.drawSubImage();
      if (wnd) wnd[kWndLayers].dirty = 1;
    }
    closeChooser(w);
  }
}
