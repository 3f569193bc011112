// The drop-down window: layout, drawing and answers of its list and its name
// prompt.
#include "ui/panels/drop_down/drop_down_window.h"

#include "foundation/key_state.h"
#include "foundation/key_ids.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

constexpr float kRowStep = 22, kRowHeight = 16, kSeparatorStep = 7;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The prompt's name is checked; a good one answers the owner.
void acceptName(_wnd& w) {
  _combobox& c = irf->combobox;
  if (!isGoodFolderName(w.edits[0].text)) {
    MessageBoxMy(w.id, L"Wrong folder name", L"Corvendale", 0);
    return;
  }
  c.answer(0, kMsgComboNamed);
}

}  // namespace

void createObj_Combobox(_wnd& w) {
  w.items.assign(kComboItems, _cheack());
  for (_cheack& c : w.items) {
    c.owner = w.id;
    c.checkable = 0;
    // The rows take WHITE as their colour; their text is the interface's
    // text colour (BLACK), which reads on the list's LIGHTBLACK: WHITE is a
    // half-transparent grey that all but vanishes there.
    if (irf) c.frameColor = irf->themeColors[kThemeWHITE], c.textColor = irf->themeColors[kThemeBLACK];
  }
  w.edits.assign(1, _edit());
  w.edits[0].owner = w.id;
  w.edits[0].index = 0;
  if (irf) w.edits[0].frameColor = irf->themeColors[kThemeLIGHTGRAY];
  w.buttons.assign(2, _button());
  for (int i = 0; i < 2; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.hasText = 1;
    b.icon = -1;
    // Captioned in BLACK, the interface's text colour, over the buttons'
    // usual frame: a BLACK frame hid the caption.
    b.text = i == 0 ? L"OK" : text(82);
  }
}

void drawObjects_Combobox(_wnd& w) {
  if (!irf) return;
  _combobox& c = irf->combobox;
  if (c.newName == 1) {
    w.w = 200, w.h = 100;
    if (w.edits.empty() || w.buttons.size() < 2) return;
    _edit& e = w.edits[0];
    e.x = 20, e.y = 40, e.w = 160, e.h = 16;
    w.buttons[0].x = w.w / 2 - 65, w.buttons[1].x = w.w / 2 + 10;
    for (_button& b : w.buttons) b.y = w.h - 28, b.w = 55, b.h = 18, b.visible = 1;
    // The language may have changed since the window was made.
    w.buttons[1].text = text(82);
    if (w.layoutOnly) return;
    drawText(20, 30, 1, irf->themeColors[kThemeBLACK], text(419));
    e.draw();
    for (_button& b : w.buttons) b.draw();
    return;
  }
  float h = kRowStep * float(c.count) + 10;
  for (int i = 0; i < kComboSeparators; i++)
    if (c.separators[i]) h += kSeparatorStep;
  w.w = float(c.width), w.h = h;
  float y = 7;
  for (int i = 0; i < kComboItems && size_t(i) < w.items.size(); i++) {
    _cheack& row = w.items[size_t(i)];
    if (i >= c.count) {
      row.y = -10000;
      continue;
    }
    row.x = 0, row.y = y, row.w = w.w, row.h = kRowHeight;
    y += kRowStep;
    if (c.separators[i]) {
      if (!w.layoutOnly) drawRazdelitel(5, y - 3, w.w - 5, y - 3, irf->themeColors[kThemeGRAY], 1);
      y += kSeparatorStep;
    }
    if (!w.layoutOnly) row.draw();
  }
}

void getMessage_Combobox(_wnd& w, unsigned msg) {
  if (!irf) return;
  _combobox& c = irf->combobox;
  if (c.newName == 1) {
    if (w.edits.empty() || w.buttons.size() < 2) return;
    if (msg == kMsgCancel || (msg == kMsgKeyDown && keystate.keys[kKeyEsc])) {
      w.edits[0].text = w.edits[0].savedText;
      c.answer(-1, kMsgComboNamed);
      return;
    }
    if (msg == kMsgKeyDown && keystate.keys[kKeyReturn]) {
      acceptName(w);
      return;
    }
    w.edits[0].getMessage(msg);
    if (w.buttons[0].getMessage(msg)) acceptName(w);
    else if (w.buttons[1].getMessage(msg)) c.answer(-1, kMsgComboNamed);
    return;
  }
  if (msg == kMsgCancel) {
    c.answer(-1, kMsgComboChosen);
    return;
  }
  for (int i = 0; i < c.count && size_t(i) < w.items.size(); i++)
    if (w.items[size_t(i)].getMessage(msg)) {
      c.answer(i, kMsgComboChosen);
      return;
    }
}
