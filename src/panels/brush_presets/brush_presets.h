// The brush presets window (window 79): the current brush's named presets,
// each with the double-brush partner's settings beside it; row 0 stands
// for the brush's default state.
#pragma once
#include <string>

class _wnd;
class _brush;

void createObj_Brushpresets(_wnd& w);
void drawObjects_Brushpresets(_wnd& w);
void getMessage_Brushpresets(_wnd& w, unsigned msg);

namespace brushpresets {

enum : int { kTagNew = 1, kTagRename = 2 };

// Brush i's current settings (and its partner's) as a new last preset
// named name, applied and selected; the brush's file is rewritten.
void newPreset(int i, const std::wstring& name);
// The preset of list row `row` (row 0 is the default state). Each one
// marks the brush changed so the next save keeps it.
void deletePreset(_brush& b, int& row);
// Swaps the row with the one above (up) or below; the applied preset
// follows its settings and the selection moves with the row.
bool movePreset(_brush& b, int& row, bool up);
void renamePreset(_brush& b, int row, const std::wstring& name);
// Row 0 stores the default state, another row takes the current settings.
void replacePreset(_brush& b, int row);

}  // namespace brushpresets
