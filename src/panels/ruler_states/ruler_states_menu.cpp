// The drawing-aid states menu (window 61). Settings 1 to 4 are whether
// states are stored by themselves, which preview lines the ruler draws,
// whether the rulers bend strokes and the colour of the lines; the check
// button fixes the perspective line to the one chosen by hot key.
#include "panels/ruler_states/ruler_states_menu.h"

#include <algorithm>
#include <string>

#include "aids/aids_settings.h"
#include "aids/ruler_states.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace rulerstates {

namespace {

// Runs a popup whose lists, check button and colour swatch edit the fields of `aidsopt` in place,
// while its clear, save and load buttons act on the current document's `rulerStates`. Every draw
// measures the localised texts again, sets the widths from them and places the widgets; messages
// are then tested against the places the last draw left. A list is opened by the message function,
// and its choice comes back in a later kMsgComboChosen message that `answer` stores. The widgets
// must have been created first, since drawing and messages both return at once without them.
constexpr float kH = 260;
// The width of the menu and of its items: 300 and 110, or more where the
// language's words need it.
float kW = 300, kItemW = 110, kClearW = 120;

// Document 0 does not count as current here, and neither does a closed one; callers test the
// result before using it.
_DOCUMENT* current() { return doc && cd > 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd] : nullptr; }

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Per setting: its label and the texts its item shows by value.
struct Setting {
  int label;
  // A 0 marks an unused third slot, which the width measuring skips; valueOf must not return an
  // index that leads to one.
  int shown[3];  // by value; -1 the literal "RGB"
};
// The texts are ordered by stored value, which need not be the order of the list: setting 0 shows
// 542 for value 1, though 542 is the first entry of its list.
constexpr Setting kSettings[4] = {
    {541, {543, 542, 0}}, {545, {546, 547, 548}}, {549, {542, 543, 0}}, {576, {575, -1, 249}}};

// The result indexes `shown`, so values out of range are replaced: a preview of 7 reads as 2, a
// colour mode of 7 as 0.
int valueOf(int s) {
  switch (s) {
    case 0: return aidsopt.autoState ? 1 : 0;
    case 1: return aidsopt.preview >= 0 && aidsopt.preview <= 2 ? aidsopt.preview : 2;
    case 2: return aidsopt.off ? 1 : 0;
    default: return aidsopt.colorMode >= 0 && aidsopt.colorMode <= 2 ? aidsopt.colorMode : 0;
  }
}

std::wstring shownText(int n) { return n == -1 ? std::wstring(L"RGB") : text(n); }

// Where the text measures nothing, the width is estimated from the number of characters: ten of
// them give 62 units when there is no interface to ask.
float measured(const std::wstring& t) {
  const float m = getTextLengthW(t);
  return m > 0 ? m : (irf ? drawState.charWidth : 6.2f) * float(t.size());
}

// The items as wide as their longest value and the list arrow; the clear
// button as its caption; the menu as its widest row.
void fitWidths(const std::wstring& flagText) {
  // The widths outlive a draw, so they go back to their minimum first; otherwise they could only
  // grow and would stay wide after shorter texts.
  kItemW = 110;
  for (const Setting& s : kSettings)
    for (int n : s.shown)
      if (n != 0) kItemW = std::max(kItemW, float(int(measured(shownText(n)) + 24)));
  kClearW = std::max(120.0f, float(int(measured(text(544)) + 16)));
  kW = std::max({300.0f, kClearW + 40, float(int(measured(flagText) + 90))});
  // Needs the final kItemW, hence the second loop. A label of 150 with an item of 110 asks for 150
  // + 10 + 110 + 60 = 330, which widens the menu from 300.
  for (const Setting& s : kSettings) kW = std::max(kW, float(int(measured(text(s.label)) + 10 + kItemW + 60)));
}

// The label's baseline and x of setting s's row at y.
struct Row {
  float labelX, itemX;
};
// Centres label, gap and item as one block. With a label of 100, an item of 110 and a menu of 300
// the block is 220 wide, so the label starts at 40 and the item at 150.
Row rowAt(int s) {
  const float label = measured(text(kSettings[s].label));
  const float pair = float(int(label + 10 + kItemW));
  const float itemX = float(int((kW - pair) / 2 + pair - kItemW));
  return {itemX - 10 - label, itemX};
}

// Tops of the four rows. The wide step from 15 to 96 leaves room for the clear button at 48 and
// the separator at 81.
constexpr float kRowY[4] = {15, 96, 144, 175};

}  // namespace

void open(int x, int y) {
  if (!wnd) return;
  showMenuWnd(kWndStatesMenu, x, y);
}

bool answer(int tag, int pick) {
  if (pick < 0 || tag < 0 || tag > 3) return false;
  switch (tag) {
    // The list has the text for "value 1" first, so pick 0 stores 1 and any other pick stores 0.
    case 0: aidsopt.autoState = pick == 0 ? 1 : 0; break;
    case 1: aidsopt.preview = pick <= 2 ? pick : 2; break;
    case 2: aidsopt.off = pick != 0 ? 1 : 0; break;
    default: aidsopt.colorMode = pick <= 2 ? pick : 0; break;
  }
  markWndDirty(kWndUp);
  markWndDirty(kWndStatesMenu);
  return true;
}

}  // namespace rulerstates

using namespace rulerstates;

void createObj_StatesMenu(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  // A provisional size; the first complete pass through the draw function replaces it with kW and
  // kH.
  w.w = 250, w.h = 300;
  w.buttons.assign(5, _button());
  for (int i = 0; i < 5; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1;
  }
  w.buttons[kBtnOk].hasText = 1, w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnClear].hasText = 1, w.buttons[kBtnClear].text = text(544);
  w.buttons[kBtnSave].icon = 112, w.buttons[kBtnSave].frameless = 1;
  w.buttons[kBtnLoad].icon = 13, w.buttons[kBtnLoad].frameless = 1;
  w.items.assign(4, _cheack());
  for (int i = 0; i < 4; ++i) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id, c.index = i, c.icon = 33, c.iconRight = 1, c.checkable = 0, c.framed = 1;
  }
  w.checkButtons.assign(1, _cheackbtn());
  _cheackbtn& c = w.checkButtons[0];
  c.owner = w.id, c.index = 0, c.text = text(573);
  // Hands over the address of the colour, not a copy, so a write through it changes the very field
  // the swatch is painted from.
  quickTargets.aidsColour = &aidsopt.color;
}

void drawObjects_StatesMenu(_wnd& w) {
  if (w.buttons.size() < 5 || w.items.size() < 4 || w.checkButtons.empty()) return;
  // Comes before any placing, because rowAt and all positions below use the widths it sets.
  fitWidths(w.checkButtons[0].text);
  w.w = kW, w.h = kH;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  auto place = [&](int i, float x, float y, float bw, float bh) {
    _button& b = w.buttons[size_t(i)];
    b.x = x, b.y = y, b.w = bw, b.h = bh;
  };
  for (int s = 0; s < 4; ++s) {
    const Row r = rowAt(s);
    _cheack& c = w.items[size_t(s)];
    c.x = r.itemX, c.y = kRowY[s], c.w = kItemW, c.h = 18;
    // Taken from the setting at every draw, so the item needs no update of its own when `answer`
    // stores a new value.
    c.text = shownText(kSettings[s].shown[valueOf(s)]);
  }
  place(kBtnClear, float(int(kW / 2 - kClearW / 2)), 48, kClearW, 18);
  const bool swatch = valueOf(3) == 2;
  place(kBtnColour, w.items[3].x + kItemW + 5, kRowY[3], 18, 18);
  // Outside colour mode 2 the swatch is moved far off the menu; the message function tests the
  // mode as well.
  if (!swatch) w.buttons[kBtnColour].y = -10000;
  _cheackbtn& flag = w.checkButtons[0];
  flag.w = measured(flag.text) + 50, flag.h = 12, flag.x = float(int((kW - flag.w) / 2)), flag.y = kRowY[3] + 18 + 13;
  flag.on = aidsopt.fixedDir;
  place(kBtnSave, kW - 60, kH - 30, 20, 20);
  place(kBtnLoad, kW - 30, kH - 30, 20, 20);
  place(kBtnOk, kW / 2 - 25, kH - 28, 50, 18);
  // Everything above is layout and has to run in passes that draw nothing too. Past this point
  // `irf` is not null, because `t` was taken from it.
  if (!draw || !t) return;
  drawRectSimple(0, 0, kW, kH, w.bodyColor);
  const _rgbaf line = t[kThemeGRAY];
  drawRazdelitel(10, 48 + 18 + 15, kW - 20, 48 + 18 + 15, line, 1);
  drawRazdelitel(10, kRowY[1] + 18 + 15, kW - 20, kRowY[1] + 18 + 15, line, 1);
  for (int s = 0; s < 4; ++s)
    drawText(rowAt(s).labelX, kRowY[s] + 13, 1, t[kThemeBLACK], text(kSettings[s].label));
  for (int i = 0; i < 5; ++i)
    if (i != kBtnColour) w.buttons[size_t(i)].draw();
  if (swatch) {
    const _button& b = w.buttons[kBtnColour];
    const _rgbaf c = aidsopt.color;
    // Painted opaque, so the swatch shows the colour whatever its stored alpha is.
    drawRectSimple(b.x, b.y, b.w, b.h, {c.r, c.g, c.b, 1});
    const bool hover = irf->mouseInRect(b.x, b.y, b.w, b.h, w.id);
    drawRect(b.x, b.y, b.w, b.h, t[hover ? kThemeLIGHTWHITE : kThemeBLACK], 1);
  }
  for (_cheack& c : w.items) c.draw();
  flag.draw();
}

void getMessage_StatesMenu(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 5 || w.items.size() < 4 || w.checkButtons.empty()) return;
  // OK and cancel do the same: each setting is stored the moment it is changed, so there is
  // nothing left to confirm or take back.
  if (msg == kMsgCancel || w.buttons[kBtnOk].getMessage(msg)) {
    if (irf) irf->modalOpen = 0;
    w.shown = 0;
    return;
  }
  // The interface has one combobox for its windows, so the owner is compared before the answer is
  // taken as this menu's.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    answer(irf->combobox.tag, irf->combobox.result);
    return;
  }
  if (w.checkButtons[0].getMessage(msg)) {
    aidsopt.fixedDir ^= 1;
    w.dirty = 1;
    // The flag changes even without an open document; only the refresh needs one.
    if (_DOCUMENT* d = current()) d->refresh();
    return;
  }
  for (int s = 0; s < 4; ++s)
    if (w.items[size_t(s)].getMessage(msg) && irf) {
      openListUnder(w, s, kItemW, s);
      // The order of the entries here is a contract with `answer`, which turns the position picked
      // into the stored value.
      if (s == 0) irf->combobox.addItem(text(542)), irf->combobox.addItem(text(543));
      if (s == 1) for (int n : {546, 547, 548}) irf->combobox.addItem(text(n));
      if (s == 2) irf->combobox.addItem(text(542)), irf->combobox.addItem(text(543));
      if (s == 3) irf->combobox.addItem(text(575)), irf->combobox.addItem(L"RGB"), irf->combobox.addItem(text(242));
      return;
    }
  // In the tests below the button sees the message before `d` is checked, so without a document a
  // press is taken by the button and then has no effect.
  _DOCUMENT* d = current();
  if (w.buttons[kBtnClear].getMessage(msg) && d) {
    d->rulerStates.clearAllStates();
    markWndDirty(kWndUp);
    return;
  }
  if (w.buttons[kBtnSave].getMessage(msg) && d) return d->rulerStates.saveStates();
  if (w.buttons[kBtnLoad].getMessage(msg) && d) {
    d->rulerStates.loadStates();
    markWndDirty(kWndUp);
    return;
  }
  if (valueOf(3) == 2 && w.buttons[kBtnColour].getMessage(msg)) {
    showFastColorPicker(mousex - 50, mousey - 50, kWndStatesMenu, true);
    const _rgbaf c = aidsopt.color;
    // Passes the colour as bytes with the fraction cut off: a component of 0.5 becomes 127.
    colorDop(uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255));
  }
}
