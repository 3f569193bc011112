// The geometry of the menu bar, the tabs, the menus and the recent files.
#include "ui/menu_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/interface.h"
#include "ui/ui_globals.h"

// Turns text widths, open flags and entry counts into positions, captions and colours for the
// menus. The geometry functions keep nothing between calls and take text widths from the caller,
// as numbers or through a callback; menuColour alone reads shared state, using the slot from
// menuThemeSlot to index irf's palette. Titles and rows are laid out in sequence, each placed from
// the one before.
int menuThemeSlot(_menucolour role) {
  switch (role) {
    case _menucolour::bar: return kThemeDARKGRAY;
    case _menucolour::menu: return kThemeGRAY;
    case _menucolour::item: return kThemeLIGHTGRAY;
    case _menucolour::tab: return kThemeDARKBLACK;
    case _menucolour::currentTab: return kThemeLIGHTBLACK;
    case _menucolour::disabledBase: return kThemeLIGHTBLACK;
    case _menucolour::highlight: return kThemeRED;
    case _menucolour::thumbnailTint: return kThemeRWHITE;
    case _menucolour::text: return kThemeBLACK;
  }
  return kThemeBLACK;
}

_rgbaf menuColour(_menucolour role) {
  if (!irf) return _rgbaf{1, 1, 1, 1};
  return irf->themeColors[menuThemeSlot(role)];
}

_menubarlayout layoutMenuBar(float width, const float titleTextW[kMenuTitles],
                             const bool open[kTabSlots]) {
  _menubarlayout L;
  L.width = width;
  L.closeX = std::trunc(width) - 16;
  L.lockX = std::trunc(width) - 34;
  float x = 10;
  for (int i = 0; i < kMenuTitles; i++) {
    L.titleX[i] = x;
    L.titleW[i] = titleTextW[i] + 12;
    x = L.titleX[i] + L.titleW[i] + 2;
  }
  L.separatorX = int(std::trunc(L.titleX[kMenuTitles - 1] + L.titleW[kMenuTitles - 1] + 5));
  L.tabsStart = L.separatorX + 18;
  int n = 0;
  for (int i = 0; i < kTabSlots; i++) n += open[i];
  // With width 1000, tabsStart 500 and three open slots, 455 / 3 truncates to 151; two slots would
  // give 227, cut to 160. The test on n avoids a division by zero when no document is open.
  L.slotWidth = n > 0 ? std::min(int(std::trunc((width - float(L.tabsStart) - 45) / float(n))), 160) : 0;
  int k = 0;
  // k counts open slots alone, so tabs stand side by side whatever slots they use.
  for (int i = 0; i < kTabSlots; i++)
    L.tabX[i] = open[i] ? float(L.tabsStart + k++ * L.slotWidth) : -1000.0f;
  return L;
}

std::wstring tabCaption(const std::wstring& name, int slotWidth,
                        const std::function<float(const std::wstring&)>& textWidth) {
  const size_t dot = name.rfind(L'.');
  const bool hasExtension = dot != std::wstring::npos;
  const std::wstring extension = hasExtension ? name.substr(dot + 1) : std::wstring();
  const float room = float(slotWidth - 18) - (hasExtension ? 20.0f : 0.0f);
  if (textWidth(name) <= room) return name;
  std::wstring lead;
  // The test follows the append, so the character that passes the limit is kept.
  for (wchar_t c : name) {
    lead += c;
    if (textWidth(lead) > room - 25) break;
  }
  return lead + L"..." + extension;
}

float layoutMenuRows(const bool* separatorBefore, int n, float* y, float* lineY) {
  float at = 6;
  for (int i = 0; i < n; i++) {
    lineY[i] = -1;
    if (i > 0) {
      // From a row at 6 the next is at 28; with a separator the line takes 28 and the row moves to
      // 35.
      const float next = std::trunc(y[i - 1] + 16 + 6);
      if (separatorBefore[i]) {
        lineY[i] = next;
        at = next + 7;
      } else {
        at = next;
      }
    }
    y[i] = at;
  }
  return n > 0 ? y[n - 1] + 16 : 6;
}

int recentPopupHeight(int entries) { return std::max(100, 67 * entries + 50); }

_boxf recentThumbBox(int iconWidth, int iconHeight) {
  // A picture without a height fills the box rather than dividing by it.
  const float r = iconHeight > 0 ? float(iconWidth) / float(iconHeight) : 0.0f;
  if (r == 0) return {0, 0, 64, 64};
  // A 128 x 64 icon has r = 2 and gets the box {0, 16, 64, 32}.
  if (r > 1) return {0, (64 - 64 / r) / 2, 64, 64 / r};
  return {(64 - 64 * r) / 2, 0, 64 * r, 64};
}
