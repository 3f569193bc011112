// The dynamics popup: its rows, the working copy of the sources and storing
// them into the control.
#include "panels/brush_dynamics/dynamics_popup.h"

#include "panels/curve_popup/curve_popup.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/curve_editor.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace dynamics {

namespace {

// Lays out and runs the popup that picks what drives one brush parameter. open() notes the brush
// and control as indices and loads the control's source flags into the first ten items; the user
// ticks those, and close() writes them back and derives the control's icon. The modifier checks
// and the two extra rows work differently: a click changes the control or brush at once. A curve
// button copies a curve to the working slot and hands over to the curve popup. Drawing parks rows
// that are not in use at -1000, and the message code relies on that mark to skip them.
constexpr int kItemText[kItems] = {121, 122, 123, 124, 127, 128, 129, 131, 125, 126, 526, 690};
constexpr int kItemIcon[kItems] = {17, 20, 21, 19, 18, 22, 23, 24, 28, 42, 40, 192};
constexpr int kCheckText[kChecks] = {265, 266, 267, 268, 269, 270, 625, 29, 271};
// Entry i is the control field behind check i, so the order must match kCheckText. Drawing reads
// the field and a click toggles it through the same pointer.
constexpr uint8_t _control::*kModifier[kChecks] = {
    &_control::randomPerDab,   &_control::randomPerStroke, &_control::fadeRepeat,
    &_control::fadeByRandom,   &_control::fadeByPressure,  &_control::fadeByTilt,
    &_control::fadeMax,        &_control::fadeBySize,      &_control::startPressure};

// The curve buttons: the item each sits beside, the curve target it sets
// and the control's curve it takes.
struct _curvebutton {
  int item, target, graph;
};
// Button 2, for example, sits beside item 9, sets target 14 and takes kPerspectiveGraph. Button 7
// has no entry because it is OK.
constexpr _curvebutton kCurveButtons[7] = {
    {0, 0, kPressureGraph}, {2, 1, kSpeedGraph},  {9, 14, kPerspectiveGraph},
    {4, 2, kTiltGraph},     {5, 13, kRandomGraph}, {6, 3, kFadeGraph},
    {7, 5, kAfterCorrectionGraph}};
constexpr int kOk = 7;

// gBrush is -1 until open() runs, which makes editedBrush() and so editedControl() return null.
int gBrush = -1, gControl = 0, gTarget = 0;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

_brush* editedBrush() {
  return gBrush >= 0 && gBrush < int(brushf.size()) ? &brushf[size_t(gBrush)] : nullptr;
}

// The brush's start-direction flag of parameter 9 or 10.
uint8_t* startFlag(_brush& b, int index) {
  // Other parameters have no such flag and get null, which close() tests before reading it.
  return index == 9 ? &b.angleFollows : index == 10 ? &b.angleOffsetFollows : nullptr;
}

}  // namespace

int controlIcon(const uint8_t ticked[kSources], int index, bool startDirection, bool packInOrder) {
  // n counts the sources and icon holds the last one ticked, so icon is meaningful when n ends at
  // 1. Items 0 and 3 ticked give n = 2 and therefore kIconSeveral.
  int n = 0, icon = kIconNone;
  for (int i = 0; i < kSources; i++)
    if (ticked[i]) n++, icon = kSourceIcon[i];
  if (index == 9 && startDirection) n++, icon = kIconStartDirection;
  if (index == 10 && startDirection) return n > 0 ? kIconSeveral : kIconStartDirection;
  if (n > 1) return kIconSeveral;
  if (n == 0) return index == 12 && packInOrder ? kIconPackInOrder : kIconNone;
  return icon;
}

// Parameters 9, 10 and 12 show one extra row of 22, hence the taller window. The OK button then
// ends at y 375 of 385; without the row it ends at 353 of 360.
float popupHeight(int index) { return index == 9 || index == 10 || index == 12 ? 385 : 360; }

_control* editedControl() {
  _brush* b = editedBrush();
  return b && gControl >= 0 && gControl < kControls ? &b->ctrl[gControl] : nullptr;
}

int editedIndex() { return gControl; }
int curveTarget() { return gTarget; }

void open(int index, int x, int y) {
  // The brush is fixed here, so a later change of currentBrush does not redirect the popup's
  // edits.
  gBrush = currentBrush;
  gControl = std::clamp(index, 0, kControls - 1);
  _control* c = editedControl();
  if (!c || !wnd) return;
  _wnd& w = wnd[kWndMenuControls];
  // Just the ten sources are loaded; items 10 and 11 take their ticks from the brush when they are
  // drawn.
  for (int i = 0; i < kSources && size_t(i) < w.items.size(); i++)
    w.items[size_t(i)].checked = c->*kControlSources[i].flag;
  w.h = popupHeight(gControl);
  showMenuWnd(2, x, y);
}

bool takeCurve(int button) {
  _control* c = editedControl();
  if (!c || button < 0 || button >= 7) return false;
  // Has to come before graphminis[0] is written below, so that the slot exists.
  curvepopup::ensureSlots();
  const _graphminibase& from = c->graph[kCurveButtons[button].graph];
  // The cast assigns the base part of the slot alone and leaves whatever its own class adds as it
  // was.
  static_cast<_graphminibase&>(graphminis[0]) = from;
  gTarget = kCurveButtons[button].target;
  return true;
}

void close(_wnd& w) {
  // Hiding comes before the checks, so the popup goes away even when its brush no longer exists;
  // nothing is stored in that case.
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  _control* c = editedControl();
  _brush* b = editedBrush();
  if (!c || !b || w.items.size() < size_t(kItems)) return;
  uint8_t ticked[kSources];
  for (int i = 0; i < kSources; i++) {
    ticked[i] = w.items[size_t(i)].checked ? 1 : 0;
    c->*kControlSources[i].flag = ticked[i];
  }
  // When this control uses after-correction the answer is known to be 1; otherwise it is left to
  // calculateAftcor().
  if (c->useAfterCorrection)
    aftcor = 1;
  else
    b->calculateAftcor();
  // One of the two random modes has to be on. Per dab is the fallback, whether or not the random
  // source is ticked.
  if (!c->randomPerDab && !c->randomPerStroke) c->randomPerDab = 1;
  const uint8_t* start = startFlag(*b, gControl);
  c->sourceIcon = controlIcon(ticked, gControl, start && *start, b->formsPack.sequential != 0);
  c->off = 0;
  b->makeBrushPreviewBlack(true);
  if (wnd) wnd[kWndBrush].dirty = 1, wnd[kWndBrushes].dirty = 1;
  if (wacom) wacom->penDown = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (shad.Enable(2)) b->genVors();
}

}  // namespace dynamics

using namespace dynamics;

void createObj_Menu_Controls(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.x += 500;
  w.w = 180, w.h = 360;
  w.items.resize(kItems);
  for (int i = 0; i < kItems; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id, c.index = i, c.icon = kItemIcon[i], c.text = text(kItemText[i]);
  }
  w.buttons.resize(kButtons);
  for (int i = 0; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.w = b.h = 16;
    // The seven curve buttons show textures, whose ids are filled in at drawing time; the eighth
    // is OK and shows text.
    if (i < 7) b.iconIsTexture = 1;
  }
  _button& ok = w.buttons[kOk];
  ok.w = 60, ok.h = 15, ok.icon = -1, ok.hasText = 1, ok.text = L"OK";
  w.checkButtons.resize(kChecks);
  for (int i = 0; i < kChecks; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(kCheckText[i]);
  }
}

void drawObjects_Menu_Controls(_wnd& w) {
  if (w.items.size() < size_t(kItems) || w.checkButtons.size() < size_t(kChecks)) return;
  // A pass that does not draw still sets sizes and positions, so the layout is complete either
  // way.
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  w.h = popupHeight(editedIndex());
  const float W = w.w;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  if (draw && t) drawRectSimple(0, 0, W, w.h, t[kThemeLIGHTGRAY]);
  _control* c = editedControl();
  _brush* b = c ? editedBrush() : nullptr;
  if (draw && c) {
    if (!brushgraph_tex[0]) initTexturesForBrushGraphs();
    // Runs at each real draw, so the button icons follow the control's present curves.
    makeTexturesForBrushGraphs(c->graph);
    constexpr int kTex[7] = {0, 2, 6, 3, 1, 4, 5};  // curve button -> icon of its curve
    for (int k = 0; k < 7; k++) w.buttons[size_t(k)].icon = int32_t(brushgraph_tex[kTex[k]]);
  }
  for (_cheack& it : w.items) it.y = -1000;
  for (_cheackbtn& cb : w.checkButtons) cb.y = -1000;
  for (_button& k : w.buttons) k.x = -1000;
  float y = 4;
  // Places one item at the running y, adds its curve button if the table has one, then moves y
  // down by 22.
  auto row = [&](int item) {
    _cheack& it = w.items[size_t(item)];
    it.x = 6, it.y = y, it.w = W - 35, it.h = 16;
    if (draw) it.draw();
    for (int k = 0; k < 7; k++)
      if (kCurveButtons[k].item == item) {
        _button& bt = w.buttons[size_t(k)];
        bt.x = W - 24, bt.y = y;
        bt.iconColor = it.checked && t ? t[kThemeSELECTION] : (t ? t[kThemeBLACK] : _rgbaf{1, 1, 1, 1});
        if (draw) bt.draw();
      }
    if (draw && t) drawRazdelitel(6, y + 18, W - 6, y + 18, t[kThemeGRAY], 1);
    y += 22;
  };
  auto check = [&](int i, float x, float width) {
    _cheackbtn& cb = w.checkButtons[size_t(i)];
    cb.x = x, cb.y = y, cb.w = width, cb.h = 10.67f;
    // Read from the control at each draw, so a toggle made by a click shows at the next one.
    if (c) cb.on = c->*kModifier[i];
    if (draw) cb.draw();
  };
  const int index = editedIndex();
  for (int i : {0, 1, 2, 3, 8}) row(i);
  if ((index == 9 || index == 10) && b) {
    w.items[11].checked = *(index == 9 ? &b->angleFollows : &b->angleOffsetFollows);
    row(11);
  }
  row(4);
  row(5);
  y += 18;  // the random range
  check(0, 8, (W - 16) / 2);
  check(1, 8 + (W - 16) / 2, (W - 16) / 2);
  y += 14;
  row(6);
  y += 18;  // the fade length
  // Three lines of two checks: r = 1 gives checks 4 and 5, and r = 2 ends with check 7.
  for (int r = 0; r < 3; r++) {
    check(2 + 2 * r, 8, (W - 16) / 2);
    check(3 + 2 * r, 8 + (W - 16) / 2, (W - 16) / 2);
    y += 14;
  }
  if (draw && t) drawRazdelitel(6, y, W - 6, y, t[kThemeGRAY], 1);
  y += 4;
  row(7);
  check(8, 8, W - 16);
  y += 14;
  row(9);
  if (index == 12 && b) {
    w.items[10].checked = b->formsPack.sequential;
    row(10);
  }
  _button& ok = w.buttons[kOk];
  ok.x = W / 2 - ok.w / 2, ok.y = y + 4;
  if (draw) ok.draw();
}

void getMessage_Menu_Controls(_wnd& w, unsigned msg) {
  if (w.items.size() < size_t(kItems)) return;
  if (msg == kMsgCancel) {
    close(w);
    return;
  }
  for (int i = 0; i < kSources; i++) w.items[size_t(i)].getMessage(msg);
  _control* c = editedControl();
  _brush* b = c ? editedBrush() : nullptr;
  const int index = editedIndex();
  // The position is tested first, so a hidden row gets no message. The toggle goes straight to the
  // brush, and the next draw copies it back into the tick.
  if (w.items[10].y != -1000 && w.items[10].getMessage(msg) && b) b->formsPack.sequential ^= 1;
  if (w.items[11].y != -1000 && w.items[11].getMessage(msg) && b)
    (index == 9 ? b->angleFollows : b->angleOffsetFollows) ^= 1;
  for (int i = 0; i < kChecks && c; i++)
    if (w.checkButtons[size_t(i)].y != -1000 && w.checkButtons[size_t(i)].getMessage(msg))
      c->*kModifier[i] ^= 1;
  for (int k = 0; k < 7; k++)
    if (w.buttons[size_t(k)].x != -1000 && w.buttons[size_t(k)].getMessage(msg) && takeCurve(k)) {
      // The curve popup edits the source's curve; its OK brings this back.
      w.shown = 0;
      // Uses the target takeCurve() has just set. close() is not called on this path, so the ticks
      // stay in the items and are not yet stored in the control.
      curvepopup::open(curveTarget(), int(w.x), int(w.y));
      return;
    }
  if (w.buttons[kOk].getMessage(msg)) close(w);
}
