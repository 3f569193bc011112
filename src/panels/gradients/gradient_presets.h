// The gradient presets as the gradient editor (window 13) and its binding
// popup (window 50) change them: a stop's binding to the main or second
// colour, new and deleted presets, and handing the chosen preset to whoever
// opened the editor.
#pragma once
#include <cstdint>
#include <string>

// The check buttons of window 50, top to bottom.
enum : int { kBindOff = 0, kBindMain = 1, kBindSecond = 2, kBindH = 3, kBindS = 4, kBindB = 5 };

// A stop's kind after one check button of window 50: OFF gives 0, Main 7,
// Second 17; H, S and B (only on a bound kind) add or remove that part
// within the kind's family, never the last one.
int gradientKindAfter(int kind, int button);
// Whether the kind takes hue, saturation or brightness (part kBindH..kBindB).
bool gradientKindTakes(int kind, int part);

// Adds a preset with a random numeric file name in "Gradients/", an
// ordering number one above the greatest, the stops of preset `from` (a
// two-stop default when there is none), and saves it. Its index, or -1
// when the file could not be written (the list is then as before).
int newGradientPreset(int from);
// Deletes preset i and its file, then reloads the list. Preset 0 stays, and
// so does a preset whose name is not a bare file name. True when deleted.
bool deleteGradientPreset(int i);
// A name a preset may delete in "Gradients/": a bare file name.
bool isBareGradientName(const std::wstring& name);

// Who opened the gradient editor.
enum : int { kOpenerBrush = -1, kOpenerGradientTool = -2, kOpenerSliders = -3 };
// OK from the editor: the brush takes the preset's index and stops, the
// gradient tool its index, the interface's slider gradient its stops (then
// the preferences dialog shows again and every window is redrawn).
void applyGradientPreset(int opener, int preset);
