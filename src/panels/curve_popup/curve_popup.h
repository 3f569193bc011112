// The curve popup (window 3): edits one live curve chosen by the curve
// target with the curve editor and the 50 curve slots (slot 0 the working
// copy, 1 to 49 presets), and stores it on OK or Escape: targets 0, 1, 2, 3,
// 5, 13 and 14 are the source curves of the control open in the dynamics
// popup, 20 the brush's hardness curve, 21 the global pen-pressure curve of
// the preferences dialog, 22 the colour-to-alpha curve of its dialog.
#pragma once
#include <cstdint>

class _wnd;
class _graph;
class _graphminibase;

void createObj_Menu_Graph(_wnd& w);
void drawObjects_Menu_Graph(_wnd& w);
void getMessage_Menu_Graph(_wnd& w, unsigned msg);

namespace curvepopup {

constexpr int kSlots = 50;
constexpr int kTargetHardness = 20;
constexpr int kTargetPressure = 21;
constexpr int kTargetColourToAlpha = 22;

// The last stored dynamics curve: its brush, control and target, so the
// link keeps to that curve when the popup later opens on another slider.
struct _curvelink {
  uint8_t on = 0;
  int32_t target = 0;
  int32_t brush = -1;
  int32_t control = -1;
};
extern _curvelink lgraph;

// "Data/graph.dat" is read and written here only: the 50 slots and the
// global pen-pressure curve. Loading makes the 50 slots; a missing or
// damaged file keeps the curves as they were and returns false.
bool loadSlots();
// Writes the slots and the pressure curve through a temporary file; false
// (old file kept) when it could not be written. Nothing to write before the
// slots exist.
bool saveSlots();
// The 50 slots exist, read from the file when they did not.
void ensureSlots();
// After a reset replaced the file: the slots and the pressure curve again.
void reloadSlots();
// The editors of the popup (window 3) and of the curve window (window 1).
_graph& editor();
_graph& windowEditor();
int currentSlot();
int target();
// The control curve a dynamics target names (0, 1, 2, 3, 5, 13, 14), or
// the hardness curve for 20; null for other targets or no brush.
_graphminibase* liveCurve(int target, int brush, int control);
// Shows the popup at (x, y) on the working copy in slot 0, loaded into the
// editor, for the given target.
void open(int target, int x, int y);
// The preferences dialog's pressure-curve button: the global pen-pressure
// curve becomes the working copy in slot 0 and the popup opens on it at
// (x, y) with target 21; the dialog hides until the popup closes.
void openGlobalPressure(int x, int y);
// The colour-to-alpha dialog's curve button: the filter's curve becomes the
// working copy in slot 0 and the popup opens on it at (x, y) with target 22;
// storing writes it back and makes the dialog (68) active again.
void openColourToAlpha(int x, int y);
// While the popup is shown on target t: the curve as the editor holds it
// now, so a preview follows every drag. False otherwise.
bool editedCurve(int t, _graphminibase& out);
// The 64 x 64 icon of the global pen-pressure curve, made on first use.
uint32_t pressureIconTexture();
// Stores the curve of owner's editor (window 1 or 3) into the current slot
// and loads slot `slot` into both editors. From the curve window, slot 0
// also goes into the dynamics curve the window is linked to.
void chooseSlot(int slot, int owner);
// The popup's hardness drop-down for target 20: index 0 (Gaussian) switches
// the brush off its curve and opens the hardness popup; 1 changes nothing.
void chooseHardnessMode(_wnd& w, int index);
// A key (kKeyDigit1 to kKeyDigit4, kKeyDel) pressed over window 1 or 3
// while it is open: to that window's editor, and the edit stored as a
// finished one. False when no editor took the key.
bool editorKey(int window, int key);
// OK or Escape: stores the curve into the slot and the live curve, copies
// the slot into slot 0 and links the curve window to a dynamics target.
// Target 21 goes back to the preferences dialog instead.
void store(_wnd& w);

}  // namespace curvepopup
