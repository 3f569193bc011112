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
};
extern _resourcelistview resourceView;
