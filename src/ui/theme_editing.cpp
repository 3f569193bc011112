// The theme colour operations.
#include "ui/theme_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/foundation_globals.h"
#include "brush/main_colour.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

_themeedit themeEdit;

namespace {

constexpr int kEditableSlots = 12;  // 0..11 kept distinct

bool same4(_rgbaf a, _rgbaf b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same3(_rgbaf a, _rgbaf b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Windows are matched by colour value, not by slot, so two slots that become equal could not be
// told apart afterwards.
void replaceEverywhere(_rgbaf from, _rgbaf to) {
  if (!wnd) return;
  for (int w = 0; w < kWindowCount; w++) {
    wnd[w].setColor(from, to);
    wnd[w].dirty = 1;
  }
}

// Passing -1 as except tests all the editable slots.
bool takenByOther(_rgbaf c, int except) {
  for (int j = 0; j < kEditableSlots; j++)
    if (j != except && same4(irf->themeColors[j], c)) return true;
  return false;
}

void writeSlot(int slot, _rgbaf c) {
  _rgbaf& s = irf->themeColors[slot];
  // Runs before the slot changes, as it needs the old value to search for. The slot's own alpha is
  // kept.
  replaceEverywhere(s, c);
  s.r = c.r, s.g = c.g, s.b = c.b;
}

}  // namespace

void changeInterfaceColors(int i, _rgbaf col) {
  if (!irf || i < 0 || i >= kThemeColours) return;
  for (int j = 0; j < kEditableSlots; j++) {
    // The clashing slot moves away before col is written; in the other order, replacing its colour
    // would also catch the copies of slot i.
    if (j == i || !same4(irf->themeColors[j], col)) continue;
    _rgbaf fresh;
    do {
      fresh = {float(std::rand() % 255) / 255, float(std::rand() % 255) / 255,
               float(std::rand() % 255) / 255, 1};
    } while (takenByOther(fresh, -1) || same4(fresh, col));
    replaceEverywhere(irf->themeColors[j], fresh);
    irf->themeColors[j] = fresh;
  }
  replaceEverywhere(irf->themeColors[i], col);
  irf->themeColors[i] = col;
}

namespace {

// from: red, green, blue 0..255.
void confirmColour(_rgbaf from) {
  if (!irf) return;
  const int slot = std::clamp(themeEdit.editedThemeSlot, 0, 12);
  _rgbaf c{std::trunc(from.r) / 255, std::trunc(from.g) / 255, std::trunc(from.b) / 255, 1};
  // Bright reds step down and the others up, leaving room before the clamp at 0 or 1: a taken red
  // of 255 becomes 254, a taken 100 becomes 101.
  const bool down = from.r > 200;
  for (int guard = 0; guard < 1000; guard++) {
    bool clash = false;
    for (int j = 0; j < kThemeColours; j++)
      if (same3(irf->themeColors[j], c)) clash = true;
    if (!clash) break;
    c.r = std::clamp(c.r + (down ? -1.0f : 1.0f) / 255, 0.0f, 1.0f);
  }
  // Alpha takes no part in the clash test and comes from the slot.
  c.a = irf->themeColors[slot].a;
  writeSlot(slot, c);
}

}  // namespace

void confirmMaincolorToInterfaceColors() { confirmColour(maincolor); }
void resetCurcolorToOld() {
  const _rgbaf& o = themeEdit.savedThemeColor;
  // The saved colour is a slot's (0..1); a little above the byte keeps it whole.
  confirmColour({o.r * 255 + 0.001f, o.g * 255 + 0.001f, o.b * 255 + 0.001f, o.a});
}

void showFastColorPicker(float x, float y, int target, bool restore) {
  themeEdit.quickPickerItem = -1;
  themeEdit.quickPickerTarget = target;
  if (wnd) showMenuWnd(60, static_cast<int>(x), static_cast<int>(y));
  themeEdit.quickPickerSaved = maincolor;
  // The impossible alpha marks that nothing is to be restored on closing.
  if (!restore) themeEdit.quickPickerSaved.a = -10;
}

void fastColorPickerClosed() {
  if (themeEdit.quickPickerSaved.a != -10) {
    const _rgbaf s = themeEdit.quickPickerSaved;
    // Clamped before the cast, because converting an out-of-range float to a byte is undefined.
    colorDop(uint8_t(std::clamp(s.r, 0.0f, 255.0f)), uint8_t(std::clamp(s.g, 0.0f, 255.0f)),
             uint8_t(std::clamp(s.b, 0.0f, 255.0f)));
  }
  themeEdit.quickPickerSaved.a = 255;
}
