// Changing the interface's theme colours: every window and widget holds
// copies of the slots, so a change replaces the old value everywhere. Slots
// 0..11 stay pairwise distinct, and a colour confirmed from the quick colour
// picker differs in red, green and blue from all 15 slots.
#pragma once
#include <cstdint>

#include "foundation/types.h"

// The edit of one slot through the quick colour picker (window 60).
struct _themeedit {
  int32_t editedThemeSlot = 0;     // the slot being edited
  _rgbaf savedThemeColor{};        // its colour before the edit
  _rgbaf quickPickerSaved{0, 0, 0, -10};  // the main colour (0..255) when the popup opened; alpha -10: none
  int32_t quickPickerItem = -1;    // a sub-target some openers give the popup
  int32_t quickPickerTarget = -1;  // the window that opened the popup
};
extern _themeedit themeEdit;

// Makes slot i equal col everywhere; another slot of 0..11 that already has
// col first gets a new random colour of its own.
void changeInterfaceColors(int i, _rgbaf col);
// Makes the main colour the new value of the edited slot (clamped to 0..12),
// nudged in red until it equals none of the slots.
void confirmMaincolorToInterfaceColors();
// The same with the slot's colour from before the edit.
void resetCurcolorToOld();
// Opens the quick colour picker for target; restore brings the main colour
// back when the popup closes.
void showFastColorPicker(float x, float y, int target, bool restore);
// The popup closed: the main colour comes back when it was kept.
void fastColorPickerClosed();
