// The geometry of the menu bar, its document tabs, the drop-down menus and
// the recent-files popup, and the theme slots their colours come from. Pure
// arithmetic on window units, so it is tested without a window.
#pragma once
#include <functional>
#include <string>

#include "foundation/types.h"

// The colours of the bar and the menus. The theme has fifteen slots; these
// roles are mapped onto them here and nowhere else, so a theme change
// recolours the menus too.
enum class _menucolour {
  bar, menu, item, tab, currentTab, disabledBase, highlight, thumbnailTint, text
};
int menuThemeSlot(_menucolour role);
_rgbaf menuColour(_menucolour role);

constexpr int kMenuTitles = 8;   // File, Edit, Image, Layer, Selection, View, Filters, Other
constexpr int kTabSlots = 10;    // document slots 1 to 10
constexpr float kMenuBarHeight = 20;

struct _menubarlayout {
  float width = 0;                          // the bar, window units
  float titleX[kMenuTitles] = {}, titleW[kMenuTitles] = {};
  float closeX = 0, lockX = 0;              // 14 x 14 at y 2
  int separatorX = 0;                       // two lines at x and x + 3
  int tabsStart = 0;
  int slotWidth = 0;                        // F: one tab and its close button
  float tabX[kTabSlots] = {};               // -1000 for a slot without a document
};

// titleTextW: the widths of the eight titles' texts in display order; open:
// whether slots 1 to 10 hold a document.
_menubarlayout layoutMenuBar(float width, const float titleTextW[kMenuTitles],
                             const bool open[kTabSlots]);
// What a tab of slot width F shows of name: the whole name when it fits in
// F - 18 (less 20 with an extension), else its lead, "..." and the
// extension without its dot.
std::wstring tabCaption(const std::wstring& name, int slotWidth,
                        const std::function<float(const std::wstring&)>& textWidth);

// Drop-down menu rows: 16 high, the first at y 6, each next 22 lower, a
// separator line 7 above the item after it. Fills y[i] (and lineY[i], the
// line above item i, or -1) and returns the y after the last row.
float layoutMenuRows(const bool* separatorBefore, int n, float* y, float* lineY);

// The recent-files popup: 270 wide, max(100, 67 n + 50) high.
int recentPopupHeight(int entries);
constexpr float kRecentPopupWidth = 270;
inline float recentRowY(int i) { return 43.0f + 67.0f * float(i); }
// The thumbnail in its 64 x 64 box at the row's left for an icon of w x h.
struct _boxf {
  float x = 0, y = 0, w = 0, h = 0;
};
_boxf recentThumbBox(int iconWidth, int iconHeight);
