// The library lists of the brush panels besides the brush list: the tip-form
// and texture grids in the user's folders (windows 12 and 14, list 0), the
// form packs and a pack's forms (window 12, lists 2 and 1), the current
// brush's texture pack (window 14, list 1), the brush icons (19), the
// category icons (48) and the current brush's presets (79).
#pragma once
#include <cstdint>

// The choices these lists show, kept by the interface; the chosen texture
// is the interface's `currentTexture`.
struct _resourcelistview {
  int32_t currentBrform = 0;
  int32_t currentBrprev = 0;
  int32_t currentGroupicon = 0;
  int32_t presetRow = 0;
  int32_t textureView = 0;  // 0 grid, 1 grid with names, 2 rows
  // Set while a resource is dragged: the drop position is an empty folder,
  // or the drop lands after its target (into another folder).
  uint8_t dropIntoFolder = 0;
  uint8_t dropAfter = 0;
  int32_t renaming = -1;  // the texture whose name field is open
};
extern _resourcelistview resourceView;

class _sheet;
class _item;
// Opens window 14's name field over texture i's name when the pointer is on
// it (views 1 and 2 only).
void startRenameTexture(_sheet& l, int i);
// The input of list 0 of windows 12 and 14.
void gridInput(_sheet& l, unsigned msg);
// While a resource or folder of that list is dragged: its ghost, the drop
// bar and the drop position, worked out as the list is laid out.
void gridDragFeedback(_sheet& l, bool rows, void (*ghost)(int i, const _item&, float x, float y));
