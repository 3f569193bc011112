// The hardness popup: the slider, the noise option, the falloff choice.
#include "panels/hardness/hardness_popup.h"

#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/curve_popup/curve_popup.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/curve_editor.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace hardness {

namespace {

// The slider keeps a pointer to this string, so it has to outlive the window's widgets and cannot
// be a local of createObj_Hardness.
std::wstring gSliderName;

// Gives an empty string while no localisation is loaded, so callers need no check of their own.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

void hide(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  if (wnd) wnd[kWndBrush].dirty = 1;
}

// Must run after a change to how the tip falls off. The fade is made first, genVors runs only for
// a bristle brush, and the preview is made last.
void rebuild(_brush& b) {
  b.makeCircleFade();
  if (b.isBristle) b.genVors();
  b.makeBrushPreviewBlack(true);
}

}  // namespace

void open(int x, int y) {
  if (wnd) showMenuWnd(66, x, y);
}

void showCurve(int x, int y) {
  if (!brush) return;
  curvepopup::ensureSlots();
  // Slot 0 is the curve popup's working curve, and ensureSlots has to run before it is indexed.
  // The cast assigns only the base part, so whatever the slot's own type adds keeps its value.
  static_cast<_graphminibase&>(graphminis[0]) = brush->hardnessCurve;
  curvepopup::open(curvepopup::kTargetHardness, x, y);
}

void chooseMode(_wnd& w, int index) {
  if (index != 1 || !brush) return;
  _brush& b = *brush;
  // The flag is tested before it is set below, so choosing the curve again while it is already on
  // does not reopen the curve popup. The rebuild comes after the flag is set.
  if (!b.hardnessCurveOn) showCurve(int(mousex) - 100, int(mousey) - 20);
  b.hardnessCurveOn = 1;
  w.shown = 0;
  rebuild(b);
  if (wnd) wnd[kWndBrush].dirty = 1;
}

}  // namespace hardness

using namespace hardness;

void createObj_Hardness(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.polzuns.resize(1);
  _polzun& p = w.polzuns[0];
  gSliderName = text(466);
  p.paramId = 35, p.index = 0, p.window = int16_t(w.id), p.name = &gSliderName;
  p.power = 1, p.noMinHandle = 1, p.background = 1;
  w.checkButtons.resize(1);
  w.checkButtons[0].owner = w.id, w.checkButtons[0].text = text(677);
  w.items.resize(1);
  w.items[0].owner = w.id, w.items[0].icon = 33;
  w.buttons.resize(1);
  _button& ok = w.buttons[0];
  ok.owner = w.id, ok.icon = -1, ok.hasText = 1, ok.text = L"OK";
}

void drawObjects_Hardness(_wnd& w) {
  // Drawing indexes the first widget of each list, so nothing happens until createObj_Hardness has
  // filled them.
  if (w.polzuns.empty() || w.items.empty() || w.buttons.empty() || w.checkButtons.empty()) return;
  w.w = 250, w.h = 155;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const uint8_t saved = notRealDrawFl;
  // A layout pass still runs each widget's draw with this flag raised, so positions are computed
  // in one place. The old value is put back at the end, so any return added in between must
  // restore it too.
  if (!draw) notRealDrawFl = 1;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  const float W = w.w;
  if (draw && t) drawRectSimple(0, 0, W, w.h, t[kThemeLIGHTGRAY]);
  _polzun& p = w.polzuns[0];
  p.x = 10, p.y = 20, p.w = 230, p.h = 30;
  p.draw();
  // Going down from the slider's end at 50, the noise option lies at 70..84, the divider at 90 and
  // the falloff field at 100..118. The OK button starts at 155 - 30 = 125, so a taller row needs a
  // taller window.
  float y = p.y + p.h + 20;
  _cheackbtn& noise = w.checkButtons[0];
  noise.x = 10, noise.y = y, noise.w = W - 20, noise.h = 14;
  // The brush holds the state and the check button copies it on each draw, which is why the
  // message handler flips only the brush's value.
  if (brush) noise.on = brush->hardnessNoise;
  noise.draw();
  y += 14 + 6;
  if (draw && t) drawRazdelitel(10, y, W - 10, y, t[kThemeGRAY], 1);
  y += 10;
  const std::wstring label = text(618);
  if (draw && t) drawText(15, y + 13, 1, t[kThemeBLACK], label);
  _cheack& field = w.items[0];
  // The field starts 10 after the label, which itself begins at 15, and ends 10 before the right
  // edge. A label 60 wide gives x = 85 and a width of 155.
  field.x = getTextLengthW(label) + 25, field.y = y, field.w = W - 10 - field.x, field.h = 18;
  field.checked = 0;
  field.text = text(brush && brush->hardnessCurveOn ? 117 : 619);
  field.draw();
  _button& ok = w.buttons[0];
  ok.w = 60, ok.h = 20, ok.x = W / 2 - 30, ok.y = w.h - 10 - 20;
  ok.draw();
  notRealDrawFl = saved;
}

void getMessage_Hardness(_wnd& w, unsigned msg) {
  if (w.polzuns.empty() || w.items.empty() || w.buttons.empty() || w.checkButtons.empty()) return;
  // OK and cancel do the same thing, because the edits have already been written to the brush and
  // there is nothing to take back.
  if (msg == kMsgCancel || w.buttons[0].getMessage(msg)) return hide(w);
  // The interface has one combobox shared by the windows, so the owner tells whether the answer
  // belongs to this popup.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    chooseMode(w, irf->combobox.result);
    return;
  }
  w.polzuns[0].getMessage(msg);
  if (w.checkButtons[0].getMessage(msg) && brush) brush->hardnessNoise ^= 1;
  if (w.items[0].getMessage(msg) && irf) {
    _combobox& combo = irf->combobox;
    combo.Set(w.id, 150, 0, int(mousex) - 50, int(mousey));
    // The order matters: the second entry returns index 1, which chooseMode reads as the curve.
    combo.addItem(text(619));
    combo.addItem(text(117));
  }
}
