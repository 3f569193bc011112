// The context menu of the Brushes panel (window 78): the category
// commands, reset and save as default, renaming and colour labels of the
// highlighted item, folders and separators, packages and ABR sets.
#pragma once

class _wnd;

void createObj_RclickBrushes(_wnd& w);
void drawObjects_RclickBrushes(_wnd& w);
void getMessage_RclickBrushes(_wnd& w, unsigned msg);

// Lays the menu out and opens it centred on the pointer.
void showBrushMenu();

namespace brushmenu {

constexpr int kItems = 17;
constexpr float kWidth = 230;
constexpr float kHidden = -1000;

// Item 13 (remove the colour label) is shown.
bool labelItemShown();
// Lays the items out; returns the menu's height.
float layout(_wnd& w);
// What a click on item i runs, the menu already closed.
void runItem(int i);

}  // namespace brushmenu
