// The colour library panel (window 62): the library as a list or a grid,
// the bottom row of buttons (new colour, new folder, delete, up, down, hot
// key, grid view, menu) and the menu for renaming, loading, saving, swatch
// import, the default library and ungrouping.
#pragma once

class _wnd;

void createObj_Colorlib(_wnd& w);
void drawObjects_Colorlib(_wnd& w);
void getMessage_Colorlib(_wnd& w, unsigned msg);

namespace collibpanel {

// Button indices of window 62.
enum : int {
  kNewColour = 3,
  kNewFolder = 4,
  kDelete = 5,
  kUp = 6,
  kDown = 7,
  kGrid = 8,
  kMenu = 9,
  kHotkey = 10,
  kButtons = 11,
};
// The edit field's x while it is parked off the panel.
constexpr float kParked = -2000;

struct _panelstate {
  unsigned char showRecentColorsLib = 1;  // the recent-colours strip above the list
};
extern _panelstate state;

// The list's top in window units: 28 px under the caption with the strip,
// 8 px without.
float listTop(const _wnd& w);
// Acts on a drop-down choice of the panel: tag 0 the panel menu, 1 the
// import choice, 2 the load choice. Item -1 (cancelled) does nothing.
void choose(_wnd& w, int tag, int item);
// Opens the panel menu at the pointer; the ungroup item only for a folder.
void openMenu(_wnd& w);

}  // namespace collibpanel
