// The slider properties popup: layout, chord texts and input.
#include "ui/panels/slider_properties/slider_properties.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {

// Buttons: 0 OK, 1 and 2 the step chords, 3 the digit chord, 4 reset.
// Check buttons: 0 the digit keys, 1 the exponential table.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The slider is looked up again on each call and no pointer to it is kept between messages. The
// result can be null, so callers test it before use.
_polzun* target(const _wnd& w) { return sliderOfParam(w.panelParam); }

// Joins the named keys of a chord inside one pair of brackets: keys named A and B give " [A+B]".
// The first name opens the bracket, later ones are joined with a plus. A chord without a named key
// gives a single space.
std::wstring chordText(const _definekeybase& c) {
  std::wstring t = L" ";
  bool first = true;
  for (uint8_t k : c.key) {
    if (k == kNoKey) continue;
    const wchar_t* name = nullptr;
    _keystate::intToWchart(k, &name);
    // Skipping happens before `first` is cleared, so the bracket still opens at the next key that
    // has a name.
    if (!name || std::wstring_view(name) == L"11") continue;
    t += first ? L"[" : L"+";
    t += name;
    first = false;
  }
  if (!first) t += L"]";
  return t;
}

// Takes over the typed speed, saves the keys and releases the modal state. The last two steps run
// even when the slider is gone, so the popup can still be dismissed.
void close(_wnd& w) {
  if (_polzun* s = target(w); s && !w.edits.empty()) {
    float v = wstringToFloat(w.edits[0].text);
    // The speed is held to 1..100: a typed 250 is stored as 100 and 0 as 1. The finite test comes
    // first because a NaN must not reach std::clamp; such text leaves the old speed in place.
    if (std::isfinite(v)) s->speed = std::clamp(v, 1.0f, 100.0f);
  }
  savePolzunsKeys();
  if (irf) irf->modalOpen = 0;
  w.shown = 0;
}

}  // namespace

void createObj_Polzunprop(_wnd& w) {
  // A null entry takes its caption from the number at the same index in `texts`. The zeros there
  // are not looked up, since those buttons have a literal.
  const wchar_t* literal[5] = {L"OK", nullptr, nullptr, L"   1,2,3..9 +", nullptr};
  const int texts[5] = {0, 359, 360, 0, 362};
  w.buttons.assign(5, _button());
  for (int i = 0; i < 5; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.hasText = 1;
    b.icon = -1;
    b.centered = i == 0 || i == 4;
    b.text = literal[i] ? literal[i] : text(texts[i]);
  }
  w.checkButtons.assign(2, _cheackbtn());
  w.checkButtons[0].text = text(361);
  w.checkButtons[1].text = L"Use exp (0 1 4 10..100%)";
  for (_cheackbtn& c : w.checkButtons) c.owner = w.id;
  w.edits.assign(1, _edit());
  _edit& e = w.edits[0];
  e.owner = w.id;
  e.index = 0;
  e.numeric = 1;
  e.integer = 1;
  e.minValue = 1, e.maxValue = 100;
  // The edit field stores the address of this string, so it has to outlive the call.
  static std::wstring label;
  label = text(363);
  e.label = &label;
  e.labelX = 20;
}

void drawObjects_Polzunprop(_wnd& w) {
  // Wide enough for the longest translations of the digit-keys check and
  // the Reset button.
  w.w = 210, w.h = 240;
  _polzun* s = target(w);
  if (!s || w.buttons.size() < 5 || w.checkButtons.size() < 2 || w.edits.empty()) return;
  auto place = [](_button& b, float x, float y, float bw, float bh) {
    b.x = x, b.y = y, b.w = bw, b.h = bh, b.visible = 1;
  };
  place(w.buttons[1], 20, 35, w.w - 40, 18);
  place(w.buttons[2], 20, 58, w.w - 40, 18);
  _edit& e = w.edits[0];
  e.x = w.w - 105, e.y = 83, e.w = 40, e.h = 18;
  w.checkButtons[0].x = 15, w.checkButtons[0].y = 112;
  w.checkButtons[0].w = w.w - 30, w.checkButtons[0].h = 14;
  w.checkButtons[0].on = s->digitsOn;
  // With the digit keys off, their chord button and the table check are hidden;
  // getMessage_Polzunprop skips the same two.
  w.buttons[3].visible = w.checkButtons[1].visible = s->digitsOn;
  if (s->digitsOn) {
    place(w.buttons[3], 20, 132, w.w - 40, 18);
    _cheackbtn& x = w.checkButtons[1];
    x.x = 15, x.y = 156, x.w = w.w - 30, x.h = 14, x.on = s->exponential;
  }
  place(w.buttons[0], w.w / 2 - 90, w.h - 33, 85, 18);
  place(w.buttons[4], w.w / 2 + 5, w.h - 33, 85, 18);
  // Buttons 1 to 3 stand for three consecutive tool values from kToolDefineSliderDown on.
  // getMessage_Polzunprop sets the tool by the same sum, so the two must change together.
  for (int i = 1; i <= 3; i++)
    w.buttons[size_t(i)].pressed = tool == kToolDefineSliderDown + (i - 1);
  // Positions and visibility are complete here, so a layout pass can stop without drawing.
  if (w.layoutOnly || !irf) return;
  const _rgbaf tc = irf->themeColors[kThemeWHITE];
  const std::wstring name = s->name ? *s->name : std::wstring();
  drawText(20, 10 + drawState.fontSize, 1, tc, text(364) + L" " + name + L":");
  // The order must match buttons 1 to 3, as button i shows chord i - 1.
  const _definekeybase* chords[3] = {&s->keyMinus, &s->keyPlus, &s->keyDigits};
  for (int i = 1; i <= 3; i++) {
    const _button& b = w.buttons[size_t(i)];
    if (!b.visible) continue;
    drawText(b.x + 2, b.y + b.h + 11, 0.8f, tc, chordText(*chords[i - 1]));
  }
  drawRazdelitel(10, 107, w.w - 10, 107, irf->themeColors[kThemeGRAY], 1);
  for (_button& b : w.buttons) b.draw();
  for (_cheackbtn& c : w.checkButtons)
    if (c.visible) c.draw();
  e.draw();
}

void getMessage_Polzunprop(_wnd& w, unsigned msg) {
  _polzun* s = target(w);
  // Without a slider or its widgets only cancel is handled, so the modal flag can still be
  // cleared.
  if (!s || w.buttons.size() < 5 || w.checkButtons.size() < 2 || w.edits.empty()) {
    if (msg == kMsgCancel) close(w);
    return;
  }
  // The field handles the message before cancel or OK, because close() reads the speed from its
  // text.
  w.edits[0].getMessage(msg);
  if (msg == kMsgCancel) return close(w);
  if (w.checkButtons[0].getMessage(msg)) s->digitsOn = w.checkButtons[0].on;
  if (s->digitsOn && w.checkButtons[1].getMessage(msg)) s->exponential = w.checkButtons[1].on;
  for (int i = 1; i <= 3; i++) {
    if (i == 3 && !s->digitsOn) continue;
    if (w.buttons[size_t(i)].getMessage(msg) && irf) {
      // Pressing a chord button makes its defining tool current, captures the pointer and leaves
      // the slider's id in dragIndex to say whose chord is meant.
      tool = kToolDefineSliderDown + (i - 1);
      irf->pointerCaptured = 1;
      irf->dragIndex = s->paramId;
    }
  }
  if (w.buttons[4].getMessage(msg)) {
    s->keyMinus.clear();
    s->keyPlus.clear();
    s->keyDigits.clear();
    s->digitsOn = s->exponential = 0;
    s->speed = 50;
    // The field is reset along with the speed. If it still held "80", close() would parse that and
    // put 80 back.
    w.edits[0].text = L"50";
    w.edits[0].number = 50;
  }
  if (w.buttons[0].getMessage(msg)) close(w);
  w.dirty = 1;
}
