// The window list bar: its toggles, their grid and what a click does.
#include "ui/panels/window_list/window_list.h"

#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// The three tables below have this many entries and are read with the same index: toggle 0 has
// icon 56, tip 94 and panel 15. Adding a toggle means extending all three.
constexpr int kToggles = 14;
constexpr int kFirstToggle = 3;
constexpr float kCell = 33;
// Per toggle: its icon, its tip and the panel it shows and hides.
constexpr int kIcons[kToggles] = {56, 55, 54, 52, 2, 47, 53, 57, 80, 87, 88, 83, 181, 113};
constexpr int kTips[kToggles] = {94, 96, 102, 97, 100, 98, 99, 95, 101, 103, 105, 107, 104, 106};
// These are indexes into `wnd`, used both to light a toggle and to switch its panel.
constexpr int kPanels[kToggles] = {15, 0, 11, 9, 1, 4, 8, 18, 22, 36, 37, 23, 62, 53};

}  // namespace

// wndEnableDisable lives with the docking code (ui/window_docking.cpp).

void createObj_Wndenables(_wnd& w) {
  w.x = 0, w.y = 620;
  if (irf) w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeDARKBLACK];
  if (w.buttons.size() < 3) w.createStandart(3);
  w.buttons.resize(kFirstToggle + kToggles);
  for (int i = 0; i < kFirstToggle + kToggles; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = -1;
    if (i < kFirstToggle) {
      if (irf) b.iconColor = irf->themeColors[kThemeDARKWHITE];
      // Caption buttons stop here and keep what createStandart gave them; only the toggles are
      // rebuilt.
      continue;
    }
    b = _button();
    b.owner = w.id;
    b.toggle = 1;
    b.icon = kIcons[i - kFirstToggle];
    b.command = -1;
    b.index = kTips[i - kFirstToggle];
    if (irf) {
      b.iconColor = irf->themeColors[kThemeLIGHTWHITE];
      b.frameColor = irf->themeColors[kThemeLIGHTBLACK];
    }
  }
}

void layoutWndenables(_wnd& w) {
  if (w.buttons.size() < size_t(kFirstToggle + kToggles)) return;
  const float W = w.w, K = w.captionH;
  _button& close = w.buttons[0];
  _button& collapse = w.buttons[1];
  _button& options = w.buttons[2];
  close.x = W - 12 - 2, close.y = K / 2 - 6 + 1;
  options.x = W - (collapse.w - 4) * 3.2f - 2, options.y = K / 2 - options.w / 2 + 1;
  collapse.y = -5000;
  int n = static_cast<int>(W / kCell);
  // At least one column, since `n` divides below.
  if (n < 1) n = 1;
  for (int t = 0; t < kToggles; t++) {
    _button& b = w.buttons[size_t(kFirstToggle + t)];
    const int col = t % n, row = t / n;
    b.w = b.h = kCell;
    b.x = (W - kCell * n) / 2 + kCell * col;
    b.y = K + 2 + kCell * row;
    b.iconInset = static_cast<int>(kCell / 5);
    // Read from the panel itself at each layout, so the toggle is right even when something else
    // showed or hid the panel.
    b.pressed = wnd[kPanels[t]].shown;
  }
  // 13 is kToggles - 1, which rounds the rows up: three columns give 13 / 3 + 1 = 5. It must
  // follow any change in the number of toggles.
  w.h = kCell * (13 / n + 1) + K + 3;
}

void drawObjects_Wndenables(_wnd& w) {
  layoutWndenables(w);
  if (w.layoutOnly) return;
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Wndenables(_wnd& w, unsigned msg) {
  if (!w.popup) w.getMessageStandart(msg);
  // The standard handling above still runs while the interface is locked; only the toggles are cut
  // off.
  if (!irf || irf->uiLocked) return;
  for (int t = 0; t < kToggles && size_t(kFirstToggle + t) < w.buttons.size(); t++) {
    _button& b = w.buttons[size_t(kFirstToggle + t)];
    // The button gets the message first, so it still reacts while customEditPanel is 0 or more,
    // but the panel is then not switched.
    if (b.getMessage(msg) && irf->customEditPanel < 0) wndEnableDisable(kPanels[t]);
  }
}
