// The refine edge (63), blur and sharpen (54) and colour to alpha (68)
// dialogs, and which of the previewing dialogs is open.
//
// Contents: shared | refine edge | blur | colour to alpha
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "brush/gradients.h"
#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/curve_popup/curve_popup.h"
#include "platform/platform_globals.h"
#include "selection/colour_range.h"
#include "selection/refine_edge.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// ======== Shared =================================================================

namespace {

// Yields an empty string while loc is null, so labels can be built without a test at each call.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }
_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

// Only hides the window and lifts the modal flag. It does not end the feature behind the dialog,
// so callers run the finish or cancel call themselves.
void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

// The window keeps the table's creation size; drawing sets the size it shows.
void createPopup(_wnd& w) {
  w.popup = 1;
  w.shown = 0;
  // This centres the creation width. The openers below pass their own position to showMenuWnd.
  w.x = float(WindowWidth) / 2 - w.w / 2, w.y = 200;
  w.captionH = 0;
}

// OK and Cancel as buttons 0 and 1.
void createOkCancel(_wnd& w, int count) {
  // count must be at least 2, because buttons 0 and 1 are written unconditionally below. assign
  // replaces the whole list, so a third button can only be set up after this call.
  w.buttons.assign(size_t(count), _button());
  for (int i = 0; i < count; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1, b.hasText = 1, b.w = 60, b.h = 20;
  }
  w.buttons[0].text = L"OK";
  w.buttons[1].text = text(82);
}

// Reads w.w, so the drawing code has to set the size first. At a width of 300, OK spans 83 to 143
// and Cancel 157 to 217, which leaves 14 units around the middle.
void placeOkCancel(_wnd& w, float okY, float cancelY) {
  w.buttons[0].x = w.w / 2 - 67, w.buttons[0].y = okY;
  w.buttons[1].x = w.w / 2 + 7, w.buttons[1].y = cancelY;
}

// The slider keeps the pointer to its name, not a copy. The string must outlive the window, which
// is why callers hold their names in static variables.
void makeSlider(_wnd& w, int i, int param, const std::wstring* name) {
  _polzun& p = w.polzuns[size_t(i)];
  p.window = int16_t(w.id), p.paramId = param, p.index = i, p.name = name;
}

// An empty rectangle when no document is open at cd.
_rectd wholeCanvas() {
  if (!doc || !doc[cd].isOpen()) return {0, 0, 0, 0};
  return {0, 0, int32_t(doc[cd].canvas.width), int32_t(doc[cd].canvas.height)};
}

}  // namespace

// ======== Refine edge ============================================================

namespace {

// Reset comes after the two buttons that createOkCancel fills, so their indices stay the same in
// every dialog here.
constexpr int kRefOk = 0, kRefCancel = 1, kRefReset = 2;

// 219 is left out because the edge shift is spread over two fields and has its own hook.
// bindRefine dereferences the result unchecked, so it may only be instantiated with the three
// numbers listed here.
float* refineValue(int id) {
  switch (id) {
    case 217: return &refedge.smooth;
    case 218: return &refedge.feather;
    case 220: return &refedge.contrast;
    default: return nullptr;
  }
}

// Runs when a slider change ends. With the preview off, the new value simply stays in refedge
// until something else computes with it.
void refineEnd() {
  if (refedge.active && refedge.preview) refedge.set();
}

template <int Id>
void bindRefine() {
  // Id is a template argument, so the lambdas can use it without capturing anything.
  setSliderHook(Id, _sliderhook{
      [](_property& out) {
        const float* v = refineValue(Id);
        out = {*v, *v, 0, 1};
        return true;
      },
      [](float v) {
        // The finite test comes first because clamp would let a NaN through. A finite 1.7 is
        // stored as 1.
        if (std::isfinite(v)) *refineValue(Id) = std::clamp(v, 0.0f, 1.0f);
      },
      refineEnd});
}

void bindRefineSliders() {
  // The hooks work on the global refedge and not on a window, so registering them once is enough
  // even if the window is created again.
  static bool bound = false;
  if (bound) return;
  bound = true;
  // The edge shift: growing above the middle, shrinking below it, never both.
  setSliderHook(219, _sliderhook{
      [](_property& out) {
        // Both halves are reported together, since either may be the one away from 0.5.
        out = {refedge.expand, refedge.expand, refedge.contract, 1};
        return true;
      },
      [](float v) {
        if (!std::isfinite(v)) return;
        // The side being dragged decides which field takes the value, and the other returns to the
        // neutral 0.5. On the upper side, 0.7 gives expand 0.7 and contract 0.5, while 0.3 is
        // clamped to 0.5 and gives no shift at all.
        if (sliderDragUpperSide)
          refedge.expand = std::clamp(v, 0.5f, 1.0f), refedge.contract = 0.5f;
        else
          refedge.contract = std::clamp(v, 0.0f, 0.5f), refedge.expand = 0.5f;
      },
      refineEnd});
  bindRefine<217>(), bindRefine<218>(), bindRefine<220>();
}

// Drawing and input index the controls directly, so both leave early until createObj_RefineEdge
// has built them.
bool readyRefine(const _wnd& w) {
  return w.buttons.size() >= 3 && w.polzuns.size() >= 4 && !w.checkButtons.empty() && !w.items.empty();
}

}  // namespace

void createObj_RefineEdge(_wnd& w) {
  bindRefineSliders();
  createPopup(w);
  static std::wstring names[4];
  // The two arrays run in parallel, one entry per slider from top to bottom. The edge shift has to
  // stay in slot 0, because that slot is made bipolar below.
  const int params[4] = {219, 217, 218, 220}, texts[4] = {584, 582, 583, 88};
  w.polzuns.assign(4, _polzun());
  for (int i = 0; i < 4; ++i) {
    names[i] = text(texts[i]);
    makeSlider(w, i, params[i], &names[i]);
  }
  w.polzuns[0].bipolar = 1;
  w.checkButtons.assign(1, _cheackbtn());
  w.checkButtons[0].owner = w.id, w.checkButtons[0].text = text(459);
  w.items.assign(1, _cheack());
  // Not checkable, because a press on this row opens the view mode list instead of toggling a
  // tick.
  w.items[0].owner = w.id, w.items[0].checkable = 0, w.items[0].framed = 1, w.items[0].icon = 107;
  w.items[0].text = text(586);
  createOkCancel(w, 3);
  w.buttons[kRefReset].text = text(362);
}

// Layout and painting share this function. The size is set even for a layoutOnly pass, and a
// notRealDrawFl pass stops once the controls are placed, before anything is painted.
void drawObjects_RefineEdge(_wnd& w) {
  w.w = 300, w.h = 350;
  if (w.layoutOnly || !readyRefine(w)) return;
  const float W = w.w, H = w.h;
  const std::wstring label = text(585);
  const float lw = getTextLengthW(label);
  _cheack& view = w.items[0];
  view.w = 120, view.h = 18, view.y = 30;
  // Label, gap of 10 and field are centred as one group. With W 300 and a label 50 wide, the field
  // starts at 120 and the label at 60, so the group spans 60 to 240.
  view.x = W / 2 - (120 + lw + 10) / 2 + lw + 10;
  if (refedge.viewMode >= 0 && refedge.viewMode <= 3) view.text = text(586 + refedge.viewMode);
  // The first slider lands at 78 and each next one 45 lower, at 123, 168 and 213. The preview
  // check follows at 263.
  float y = view.y + view.h + 30;
  for (_polzun& p : w.polzuns) {
    p.x = 20, p.y = y, p.w = W - 40, p.h = 30;
    y = std::floor(y + p.h + 15);
  }
  _cheackbtn& pv = w.checkButtons[0];
  pv.w = getTextLengthW(pv.text) + 40, pv.h = 12, pv.x = W / 2 - pv.w / 2;
  pv.y = w.polzuns[3].y + w.polzuns[3].h + 20;
  // The tick is copied from refedge at each layout, so the feature's flag is the one that counts.
  pv.on = refedge.preview;
  placeOkCancel(w, H - 30, H - 30);
  // Reset beside Cancel; a longer word than its 60 units leaves no room
  // there, and it moves up a row.
  _button& reset = w.buttons[kRefReset];
  reset.w = std::max(60.0f, getTextLengthW(reset.text) + 10), reset.h = 20;
  reset.x = W - 20 - reset.w, reset.y = H - 30;
  // At width 300 Cancel needs everything up to 220. A Reset of 60 starts exactly at 220 and stays
  // in the row, while one of 61 starts at 219 and moves up to 294.
  if (reset.x < w.buttons[kRefCancel].x + 60 + 3) reset.y = H - 56;
  if (notRealDrawFl) return;
  drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  drawText(view.x - lw - 10, 43, 1, theme(kThemeBLACK), label);
  view.draw();
  for (_polzun& p : w.polzuns) p.draw();
  pv.draw();
  for (_button& b : w.buttons) b.draw();
}

// The numbered steps run in order on the same message. Cancel and OK return at once, so no later
// step works on a dialog that has just closed.
void getMessage_RefineEdge(_wnd& w, unsigned msg) {
  if (!readyRefine(w) || !irf) return;
  _combobox& combo = irf->combobox;
  // 1. The sliders (their end recomputes the preview).
  for (_polzun& p : w.polzuns) p.getMessage(msg);
  // 2. and 3.: Enter is not taken here, a typed number ends with it.
  if (msg == kMsgCancel || w.buttons[kRefCancel].getMessage(msg)) {
    refedge.cancel();
    return close(w);
  }
  if (w.buttons[kRefOk].getMessage(msg)) {
    refedge.confirm();
    return close(w);
  }
  // 4. Reset.
  if (w.buttons[kRefReset].getMessage(msg)) {
    refedge.resetSliders();
    // With the preview off, Reset changes only the values and the canvas is left alone.
    if (refedge.preview) refedge.set();
    w.dirty = 1;
  }
  // 5. The preview on or off.
  if (w.checkButtons[0].getMessage(msg)) {
    if (refedge.preview) {
      refedge.preview = false;
      refedge.disablePreview();
    } else {
      refedge.preview = true;
      // The rectangle is widened to the whole canvas before set() computes the preview that was
      // just switched on.
      refedge.previewRect = wholeCanvas();
      refedge.set();
    }
    w.dirty = 1;
  }
  // 6. The view mode list at the pointer.
  if (w.items[0].getMessage(msg)) {
    // The list is shared through irf, so its answer is recognised in step 7 by the owner and tag
    // given here. Entries are added in mode order, which makes the chosen index the view mode
    // itself.
    combo.Set(w.id, 130, 0, int(mousex), int(mousey));
    for (int t = 586; t <= 589; ++t) combo.addItem(text(t));
  }
  // 7. A view mode chosen.
  if (msg == kMsgComboChosen && combo.owner == w.id) {
    w.items[0].checked = 0;
    // The modal flag is raised again even when nothing was picked (result -1), because this dialog
    // is still open.
    if (w.shown) irf->modalOpen = 1;
    if (combo.result != -1 && combo.tag == 0) {
      refedge.viewMode = std::clamp(combo.result, 0, 3);
      if (refedge.preview) {
        refedge.previewRect = wholeCanvas();
        // A new view mode goes through confirmSetToLayer, not through set() as a changed slider
        // does.
        refedge.confirmSetToLayer(refedge.previewRect);
      }
      w.dirty = 1;
    }
  }
}

// ======== Blur ===================================================================

namespace {

bool readyBlur(const _wnd& w) { return w.buttons.size() >= 2 && !w.polzuns.empty() && !w.checkButtons.empty(); }

}  // namespace

void createObj_Blur(_wnd& w) {
  setSliderHook(177, _sliderhook{
      [](_property& out) {
        out = fblur.amount;
        return true;
      },
      [](float v) {
        // Only val is replaced, so whatever else the amount property holds is kept for the getter
        // above.
        if (std::isfinite(v)) fblur.amount.val = std::clamp(v, 0.0f, 1.0f);
      },
      [] {
        // The filter runs when the slider change ends, not for each value on the way.
        if (fblur.active && fblur.preview) fblur.set();
      }});
  createPopup(w);
  // Static because the slider keeps a pointer to it.
  static std::wstring name;
  name = text(458);
  w.polzuns.assign(1, _polzun());
  makeSlider(w, 0, 177, &name);
  w.checkButtons.assign(1, _cheackbtn());
  w.checkButtons[0].owner = w.id, w.checkButtons[0].text = text(459);
  createOkCancel(w, 2);
}

void drawObjects_Blur(_wnd& w) {
  w.w = 256, w.h = 130;
  if (w.layoutOnly || !readyBlur(w)) return;
  // Without irf the margin is 10, which makes the slider and the preview check 236 wide.
  const float m = irf ? irf->panelMargin : 10;
  _cheackbtn& pv = w.checkButtons[0];
  pv.x = m, pv.y = 60, pv.w = 256 - 2 * m, pv.h = 16, pv.on = fblur.preview;
  placeOkCancel(w, w.h - 30, w.h - 30);
  _polzun& s = w.polzuns[0];
  s.x = m, s.y = 20, s.w = w.w - 2 * m, s.h = 30;
  if (notRealDrawFl) return;
  drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  pv.draw();
  for (_button& b : w.buttons) b.draw();
  s.draw();
}

void getMessage_Blur(_wnd& w, unsigned msg) {
  if (!readyBlur(w)) return;
  w.polzuns[0].getMessage(msg);
  // Handled before OK and Cancel, while the feature is still running. The flag is switched first,
  // then the preview is removed or computed.
  if (w.checkButtons[0].getMessage(msg)) {
    if (fblur.preview) {
      fblur.preview = 0;
      fblur.cancelPreview();
    } else {
      fblur.preview = 1;
      fblur.set();
    }
    w.dirty = 1;
  }
  // Unlike refine edge, this dialog takes the confirm message as OK. Returning here keeps one
  // message from both finishing and cancelling.
  if (msg == kMsgConfirm || w.buttons[0].getMessage(msg)) {
    fblur.finish();
    return close(w);
  }
  if (msg == kMsgCancel || w.buttons[1].getMessage(msg)) {
    fblur.cancel();
    close(w);
  }
}

// ======== Colour to alpha ========================================================

namespace {

constexpr int kCurveButton = 2;
constexpr int kRampStops = 20;
// Owns a GL texture between remakeIcon, which creates it on demand, and closeAlpha, which deletes
// it.
_graphmini gCurveIcon;  // the curve button's picture

bool readyAlpha(const _wnd& w) { return w.buttons.size() >= 3; }

// The grey ramp from white to black, stop i at i / 19; with a curve, stop
// i's alpha is what colour to alpha leaves of an opaque pixel of that grey.
_gradientmini ramp(const _graphminibase* curve) {
  _gradientmini g;
  g.count = kRampStops;
  for (int i = 0; i < kRampStops; ++i) {
    _gradstop& s = g.stops[i];
    const float x = float(i) / float(kRampStops - 1);
    s.kind = 0, s.pos = x;
    s.r = s.g = s.b = 1 - x;
    // Where the curve returns 0.3 the stop gets alpha 0.7. Without a curve the ramp is fully
    // opaque.
    s.a = curve ? float(1 - curve->returnXY(x).y) : 1;
  }
  return g;
}

// OK and Cancel both leave through here, so the texture is released either way. Zeroing the handle
// makes the next remakeIcon create a fresh one.
void closeAlpha(_wnd& w) {
  close(w);
  if (gCurveIcon.iconTexture) {
    glDeleteTextures(1, &gCurveIcon.iconTexture);
    gCurveIcon.iconTexture = 0;
  }
}

void remakeIcon() {
  // The cast assigns only the base part, so what _graphmini adds to it is not overwritten by the
  // curve.
  static_cast<_graphminibase&>(gCurveIcon) = colortoalpha.curve;
  if (!gCurveIcon.iconTexture) gCurveIcon.initTexture();
  gCurveIcon.makeGraphTexture();
}

}  // namespace

void createObj_ColorToAlpha(_wnd& w) {
  createPopup(w);
  createOkCancel(w, 3);
  _button& c = w.buttons[kCurveButton];
  // The button shows a texture instead of a numbered icon. It stays 0 until drawing stores the
  // current texture name.
  c.hasText = 0, c.text.clear(), c.frameless = 1, c.iconIsTexture = 1, c.icon = 0;
}

void drawObjects_ColorToAlpha(_wnd& w) {
  w.w = 256, w.h = 180;
  if (w.layoutOnly || !readyAlpha(w)) return;
  const float W = w.w;
  placeOkCancel(w, 150, w.h - 30);
  _button& c = w.buttons[kCurveButton];
  c.w = c.h = 60, c.x = W / 2 - 30, c.y = 30;
  if (notRealDrawFl) return;
  // While the popup edits the curve the strip is drawn again every frame.
  _graphminibase live;
  // live is not read here, the call only tells whether the popup is editing. Meanwhile the button
  // keeps its last picture, and it is remade once editing ends.
  if (curvepopup::editedCurve(curvepopup::kTargetColourToAlpha, live))
    w.keepDirtyOnce = 1;
  else
    remakeIcon();
  c.icon = int32_t(gCurveIcon.iconTexture);
  drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  for (_button& b : w.buttons) b.draw();
  const float bottom = c.y + c.h;
  // The plain ramp sits at 100. The result is drawn at 110 over a textured background, which must
  // come first to show through where the alpha drops.
  drawRectGrad(15, bottom + 10, W - 30, 5, ramp(nullptr));
  drawRectTexturedOpacityScWidth(15, bottom + 20, W - 30, 20, 10);
  drawRectGrad(15, bottom + 20, W - 30, 20, selectiondialogs::colourToAlphaResult());
}

// Nothing is applied before OK, so Cancel has only the window to close.
void getMessage_ColorToAlpha(_wnd& w, unsigned msg) {
  if (!readyAlpha(w)) return;
  if (msg == kMsgConfirm || w.buttons[0].getMessage(msg)) {
    colortoalpha.make();
    return closeAlpha(w);
  }
  if (msg == kMsgCancel || w.buttons[1].getMessage(msg)) return closeAlpha(w);
  if (w.buttons[kCurveButton].getMessage(msg)) curvepopup::openColourToAlpha(int(mousex), int(mousey));
}

// ======== Openers ================================================================

namespace selectiondialogs {

bool openRefineEdge() {
  if (!wnd || refedge.active) return false;
  // The window appears only after Start succeeds, so a refused start leaves nothing to close.
  if (!refedge.Start()) return false;
  // Centred at the top the first time (the program window has its size
  // only after the windows were made), afterwards where it was left.
  static bool placed = false;
  const _wnd& w = wnd[kWndRefineEdge];
  // 150 is half the dialog's drawn width of 300. A program window 1200 wide gives x = 450.
  const int x = placed ? int(w.x) : WindowWidth / 2 - 150, y = placed ? int(w.y) : 200;
  placed = true;
  showMenuWnd(kWndRefineEdge, x, y);
  return true;
}

bool openBlur(int mode) {
  if (!wnd || fblur.active) return false;
  // Any mode other than 1 is treated as 0. It has to be set before start().
  fblur.mode = mode == 1 ? 1 : 0;
  // Nothing to filter: the notice was shown and no empty dialog stays.
  if (!fblur.start()) return false;
  showMenuWnd(kWndBlur, WindowWidth / 2 - 200, WindowHeight / 2 - 300);
  return true;
}

void openColourToAlpha() {
  if (!wnd) return;
  showMenuWnd(kWndColorToAlpha, WindowWidth / 2 - 200, WindowHeight / 2 - 300);
  // The previous close deleted the texture, so the picture is built again for this opening.
  remakeIcon();
}

_gradientmini colourToAlphaResult() {
  // The popup's live editor while it is open on this curve, else the curve.
  _graphminibase live;
  const bool editing = curvepopup::editedCurve(curvepopup::kTargetColourToAlpha, live);
  // live is local, but ramp reads it during the call and returns only finished stops.
  return ramp(editing ? &live : &colortoalpha.curve);
}

// A feature counts only while it is active and its window is shown. Colour to alpha is not tested,
// as it has no preview on the canvas.
int openWindow() {
  if (!wnd) return -1;
  if (refedge.active && wnd[kWndRefineEdge].shown) return kWndRefineEdge;
  if (fblur.active && wnd[kWndBlur].shown) return kWndBlur;
  if (crange.active && wnd[kWndColorRange].shown) return kWndColorRange;
  return -1;
}

}  // namespace selectiondialogs
