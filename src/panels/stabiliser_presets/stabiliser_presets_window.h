// The stabiliser presets window (65), opened from the stabiliser options:
// the named presets in a list; "New" stores the brush's settings under a
// typed name (over the selected preset, after asking), the bin deletes the
// selected one (after asking), "Apply" gives it to the brush.
#pragma once
#include <string>

class _wnd;

void createObj_StabPresets(_wnd& w);
void drawObjects_StabPresets(_wnd& w);
void getMessage_StabPresets(_wnd& w, unsigned msg);

namespace stabpresetswnd {

enum : int { kBtnNew = 0, kBtnDelete = 1, kBtnClose = 2, kBtnApply = 3, kButtons = 4 };
// The window's height for n presets.
float heightFor(int n);
// Shows the window at (x, y), the presets read from their file the first
// time, none selected.
void open(int x, int y);
// The typed name of "New" (kMsgComboNamed, not cancelled).
void nameTyped(_wnd& w, const std::wstring& name);
// The bin: deletes the selected preset once the artist agrees.
void deleteSelected(_wnd& w);

}  // namespace stabpresetswnd
