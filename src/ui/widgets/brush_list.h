// The brush list of the Brushes panel (window 11): the rows or grid cells
// of one category (brushes, folders, separators), their drawing and input,
// dragging rows to another place, and what choosing a row does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the brush list shows and how, kept by the interface.
struct _brushlistview {
  int32_t viewMode = 0;              // 0..3: row height and row content
  // Grid cells show the tip instead of the icon, per brush-list entry.
  std::vector<uint8_t> showTip;
  // The Brushes panel's category column: x, width, content length, scroll
  // offset; layout 0 and 2 a vertical column, others a horizontal bar.
  float columnX = 0, columnW = 0, columnContent = 0, columnScroll = 0;
  int32_t columnLayout = 0;
  float captionH = 23;
  int32_t fastwnd = -1;              // the window shown as the quick window, -1 none
};
extern _brushlistview brushView;

bool brushShowsTip(int i);
void toggleBrushTip(int i);
// A brush button of a custom panel: brush i's tip when its tip display is
// on, else its icon inset by 2.
void drawBrushButtonFace(int i, float x, float y, float w, float h, int owner);

// The hot-key label of a brush row: " [Ctrl+B]", " " when it has no key.
std::wstring brushHotkeyLabel(const uint8_t keys[4]);

// Choosing row index of the brush list (left release or long press): a
// folder or separator is selected, a brush made current by the brush change
// (selectCurrentBrush).
void brushListTakeResult(int index);
// The row of entry i in the brush list as it is laid out (in a grid, the
// row of its cell), -1 when the list does not show it: another category,
// a member of a closed folder, a folder in a search's grid, not found by
// the search.
int brushListRow(int i);
// Columns of a grid of width w with cells of at least `cell` units: never
// below one, so a narrow list still has a column.
int gridColumns(float w, float cell);

// The picture of brush b in the square (x, y, side) of window owner: its
// icon, or with its show-tip flag its tip (the round tip's own picture, a
// tip form as a mask in theme colour 13).
void drawBrushPicture(int b, float x, float y, float side, int owner);
