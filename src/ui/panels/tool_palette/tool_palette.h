// The tool palette (window 15): fourteen square tool buttons that choose
// the main tool, the current one lit, in as many columns as the width holds.
#pragma once
#include <cstdint>

class _wnd;

void createObj_Tools(_wnd& w);
void drawObjects_Tools(_wnd& w);
void getMessage_Tools(_wnd& w, unsigned msg);

namespace toolpalette {

constexpr int kButtons = 14;
constexpr int kFirstButton = 3;  // 0..2 are the caption buttons
constexpr float kCell = 33;
constexpr float kMinWidth = 35;  // always room for one column

// The palette's buttons by what they choose (their index in the window's
// button array is kFirstButton + the value).
enum Slot : int {
  kMoveLayer, kSelect, kWand, kBrush, kEraser, kFill, kInterfaceColour,
  kLasso, kGradient, kZoom, kHand, kPicker, kCrop, kText,
};

// Where a button sits: the display order lists the slots row by row.
struct Cell {
  float x, y;
};
extern const Slot kDisplayOrder[kButtons];
// Columns for a window width (never fewer than one), the cell of the k-th
// button in display order and the window height the grid needs.
int columns(float width);
Cell cell(int k, float width, float captionH);
float height(float width, float captionH);

// The slot lit for a main tool (-1 none); `erasing` says the current brush
// is the eraser.
int litSlot(int maintool, bool erasing);
// The icon a slot shows: the rectangle and lasso buttons follow their
// ellipse and polygon forms.
int iconOf(int slot, bool ellipse, bool polygon);

// What a click does beyond setting the main tool: the operations of other
// subsystems, filled in by the program at start-up. Unset ones are skipped.
struct Actions {
  void (*setCursor)(int cursor) = nullptr;  // the cursor of the chosen tool
  void (*chooseRect)() = nullptr;
  void (*chooseLasso)() = nullptr;
  void (*chooseWand)() = nullptr;
  void (*chooseText)() = nullptr;
  void (*chooseCrop)() = nullptr;          // refuses while a script records
  void (*brushChange)(int brush) = nullptr;
  void (*toEraser)() = nullptr;
  void (*gradientFollowsColours)() = nullptr;
  void (*prepareFillTexture)(int texture) = nullptr;
};
extern Actions actions;

// Runs the click on a slot: tool, cursor, the flips Shift makes and the
// redraws. `shift` is the Shift key held.
void choose(int slot, bool shift);
// Whether the interface colouring notice is still to come in this run.
bool noticePending();

}  // namespace toolpalette
