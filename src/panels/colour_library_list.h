// The colour library's list: entries and folders as rows (list view) or as
// a grid of colour squares with folders still as rows (grid view).
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _sheet;

class _itemcollib {
 public:
  float x = 0, y = -10000, width = 1, height = 1;  // y -10000: hidden
  uint8_t hovered = 0;
  int32_t entry = 0;
  int32_t owner = 0;
  int32_t indent = 0;
  int32_t listIndex = 0;

  void draw();
  // True for a selection click and for a folder toggle.
  bool getMessage(unsigned msg);
};

// The colour an entry shows: a LAB entry converted to RGB bytes.
_rgba collibShownColour(int entry);
// The grid cell side for a list of width w and item size s: whole cells
// fill the width, and a width below one cell still gives one.
int collibGridCell(float w, int s);
// Puts window 62's edit field over the entry's row, filled with its name,
// and starts text input; false when the entry has no row.
bool collibStartRename(int entry);

// Where a dragged entry would land: its new display position (-1 none) and
// the folder it would join (-1 the top level, -2 unchanged); the marker bar
// in list units.
struct _collibdrop {
  int32_t position = -1;
  int32_t parent = -2;
  float markerX = 0, markerY = -10000;
};
// The drop for entry g whose dragged row's top is at yTop (list view); also
// kept in the list's drop position and drop folder.
_collibdrop findCollibDrop(_sheet& l, int g, float yTop);
// Moves entry g to the list's drop position and folder and ends the drag;
// false when nothing moved.
bool applyCollibDrop(_sheet& l, int g);
// The entry being dragged, -1 none.
int collibGrabbed();
