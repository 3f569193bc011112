// The layer context menu (window 47): the layer commands for the current
// layer or the selected layers, rearranged at every draw by what is
// selected: a mask, one folder, one layer or several layers.
#pragma once

class _wnd;
class _DOCUMENT;

void createObj_rclickLayer(_wnd& w);
void drawObjects_rclickLayer(_wnd& w);
void getMessage_rclickLayer(_wnd& w, unsigned msg);

namespace layermenu {

constexpr int kItems = 25;
constexpr float kHidden = -1000;  // x of an item the state does not show
constexpr float kWidth = 230;

// The items' y (x is kHidden for an item not shown) and the menu's height
// for the document's selection; texts and icons that change with the state
// are written into the window's items when it is given.
struct _menulayout {
  float y[kItems];
  bool shown[kItems];
  float separators[10];
  int separatorCount = 0;
  float height = 0;
};
_menulayout layout(_DOCUMENT& d, _wnd* w);

// One selected layer has a colour label.
bool bundleHasLabel(_DOCUMENT& d);
// The selection from the current layer's pixels: 0 new, 1 add, 2 subtract,
// 3 intersect, run as with Shift, Alt or both held, the key states kept.
void selectFromLayer(_DOCUMENT& d, int how);
// Preserve opacity of the current layer alone, recorded for script replay
// as the panel's toggle records it.
void togglePreserveOpacity(_DOCUMENT& d);

}  // namespace layermenu
