// The tool palette: layout, the lit button and what a click on each button
// chooses.
#include "ui/panels/tool_palette/tool_palette.h"

#include "brush/brush_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace toolpalette {

// All hooks start as null, so choose() and setMain() test each one before calling it.
Actions actions;

// Each slot must appear exactly once. layoutTools places buttons by walking this list, so a slot
// left out would not be positioned.
const Slot kDisplayOrder[kButtons] = {
    kMoveLayer, kCrop, kSelect, kLasso, kWand, kPicker, kBrush,
    kEraser, kFill, kGradient, kText, kInterfaceColour, kZoom, kHand,
};

namespace {

// Per slot: its icon, its hot-key entry (-1 none), and the tool and cursor
// a plain click chooses.
struct SlotInfo {
  int icon, hotkey, tool, cursor;
};
// Rows follow the Slot enum, not the display order. Brush and eraser share one tool and cursor;
// the current brush's eraser flag tells them apart.
constexpr SlotInfo kSlots[kButtons] = {
    {46, 11, kToolMoveLayer, 8},        {50, 54, kToolRectSelect, 9},
    {51, 19, kToolWand, 9},             {48, 13, kToolBrush, 3},
    {41, 17, kToolBrush, 3},            {49, 56, kToolFill, 9},
    {58, -1, kToolInterfaceColour, 30}, {62, 55, kToolLasso, 9},
    {63, 57, kToolGradient, 15},        {64, 58, kToolZoom, 22},
    {65, 59, kToolPan, 1},              {66, 61, kToolEyedropper, 7},
    {94, 72, kToolCrop, 15},            {143, 125, kToolText, 0},
};
constexpr int kEllipseIcon = 95, kPolygonIcon = 93;

bool wndfillfl = true;  // the interface colouring notice is still to come

// With no brush set, the answer is that nothing is being erased.
bool erasing() { return brush && brush->eraser; }

// The selection tools read the shape from `selopt`; the interface keeps
// its own copy for the hot keys, kept equal here.
void flipShape(uint8_t& shape, uint8_t* copy) {
  shape = !shape;
  if (copy) *copy = shape;
}

// The tool is stored before the cursor hook runs, so the hook can already read the new `maintool`.
void setMain(int t, int cursor) {
  maintool = t;
  if (actions.setCursor) actions.setCursor(cursor);
}

}  // namespace

// Whole cells that fit: a width of 100 gives 3 and a width of 20 still gives 1. The minimum also
// keeps cell() and height() from dividing by zero.
int columns(float width) {
  const int n = static_cast<int>(width / kCell);
  return n < 1 ? 1 : n;
}

// Fills row by row and centres the columns in the width. At width 100 and caption height 20, three
// columns leave a margin of 0.5, so button 4 is in column 1 of row 1, at x 33.5 and y 55.
Cell cell(int k, float width, float captionH) {
  const int n = columns(width);
  return {(width - kCell * float(n)) / 2 + float(k % n) * kCell,
          float(static_cast<int>(captionH + 2)) + float(k / n) * kCell};
}

// Rounds the row count up. At width 100 the 14 buttons need 13 / 3 + 1 = 5 rows, which with a
// caption of 20 makes 165 + 20 + 3 = 188.
float height(float width, float captionH) {
  return kCell * float((kButtons - 1) / columns(width) + 1) + captionH + 3;
}

// The add, subtract and intersect variants light the button of their base tool. A result of -1
// matches no slot, so nothing is lit.
int litSlot(int t, bool isEraser) {
  switch (t) {
    case kToolMoveLayer: return kMoveLayer;
    case kToolCrop: return kCrop;
    case kToolRectSelect: case kToolRectSelectAdd: case kToolRectSelectSubtract:
    case kToolRectSelectIntersect: return kSelect;
    case kToolLasso: case kToolLassoAdd: case kToolLassoSubtract:
    case kToolLassoIntersect: return kLasso;
    case kToolWand: case kToolWandAdd: case kToolWandSubtract:
    case kToolWandIntersect: return kWand;
    case kToolEyedropper: return kPicker;
    case kToolBrush: return isEraser ? kEraser : kBrush;
    case kToolFill: return kFill;
    case kToolGradient: return kGradient;
    case kToolText: return kText;
    case kToolInterfaceColour: return kInterfaceColour;
    case kToolZoom: return kZoom;
    case kToolPan: return kHand;
    default: return -1;
  }
}

// Each shape flag affects just its own slot; the rest show the icon from kSlots.
int iconOf(int slot, bool ellipse, bool polygon) {
  if (slot < 0 || slot >= kButtons) return -1;
  if (slot == kSelect && ellipse) return kEllipseIcon;
  if (slot == kLasso && polygon) return kPolygonIcon;
  return kSlots[slot].icon;
}

bool noticePending() { return wndfillfl; }

// For text, crop, rectangle, lasso and wand a hook replaces setMain, so the hook is then
// responsible for the tool and cursor. Without it the table's values are used.
void choose(int slot, bool shift) {
  if (slot < 0 || slot >= kButtons) return;
  const SlotInfo& s = kSlots[slot];
  // Decides whether kWndUp is marked for redraw at the end. Text and wand leave it out, and the
  // eraser marks it itself.
  bool marksBar = true;
  switch (slot) {
    case kText:
      marksBar = false;
      if (actions.chooseText) actions.chooseText();
      else setMain(s.tool, s.cursor);
      break;
    case kFill:
      // The texture index is checked against the loaded range first, so an unset or stale index
      // skips the preparation but still selects the tool.
      if (filltex.texture >= 0 && filltex.texture < numberOfTextures && actions.prepareFillTexture)
        actions.prepareFillTexture(filltex.texture);
      setMain(s.tool, s.cursor);
      break;
    case kCrop:
      if (actions.chooseCrop) actions.chooseCrop();
      else setMain(s.tool, s.cursor);
      break;
    case kGradient:
      setMain(s.tool, s.cursor);
      if (actions.gradientFollowsColours) actions.gradientFollowsColours();
      break;
    case kSelect:
      // The flip comes before the hook, so chooseRect already finds the new shape in `selopt`. The
      // lasso case does the same.
      if (shift) flipShape(selopt.ellipse, irf ? &irf->rectEllipse : nullptr);
      if (actions.chooseRect) actions.chooseRect();
      else setMain(s.tool, s.cursor);
      break;
    case kLasso:
      if (shift) flipShape(selopt.polygonal, irf ? &irf->lassoPolygonal : nullptr);
      if (actions.chooseLasso) actions.chooseLasso();
      else setMain(s.tool, s.cursor);
      break;
    case kWand:
      marksBar = false;
      if (actions.chooseWand) actions.chooseWand();
      else setMain(s.tool, s.cursor);
      break;
    case kBrush:
      setMain(s.tool, s.cursor);
      // Coming from the eraser, this goes back to the brush saved in lastBrush; otherwise the
      // current brush is applied again.
      if (actions.brushChange && irf) actions.brushChange(erasing() ? irf->lastBrush : currentBrush);
      markWndDirty(kWndTools);
      markWndDirty(kWndBrushes);
      break;
    case kEraser:
      // The brush is saved only when not yet erasing. A second click on the eraser would otherwise
      // store the eraser as the brush to return to.
      marksBar = false;
      // The brush button returns to the brush used before the eraser.
      if (!erasing() && irf) irf->lastBrush = currentBrush;
      if (actions.toEraser) actions.toEraser();
      setMain(s.tool, s.cursor);
      markWndDirty(kWndTools);
      markWndDirty(kWndBrushes);
      markWndDirty(kWndUp);
      break;
    case kInterfaceColour:
      setMain(s.tool, s.cursor);
      if (wndfillfl) {
        // Cleared before the box opens, so another click handled meanwhile cannot bring up a
        // second notice.
        wndfillfl = false;
        MessageBoxMy(0, L"This tool is used for coloring the INTERFACE, not for drawing itself", L"Notice", 0);
      }
      break;
    default:
      setMain(s.tool, s.cursor);
      break;
  }
  if (marksBar) markWndDirty(kWndUp);
  markWndDirty(kWndTools);
}

}  // namespace toolpalette

using namespace toolpalette;

void createObj_Tools(_wnd& w) {
  w.x = 0;
  w.minW = kMinWidth;
  if (w.buttons.size() < 3) w.createStandart(3);
  // Resizing keeps the three caption buttons at the front; the loop then resets only the tool
  // buttons after them.
  w.buttons.resize(kFirstButton + kButtons);
  for (int i = kFirstButton; i < kFirstButton + kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b = _button();
    b.owner = w.id;
    b.toggle = 1;
    b.frameless = 1;
    b.icon = kSlots[i - kFirstButton].icon;
    b.command = kSlots[i - kFirstButton].hotkey;
    b.index = i;
    b.w = b.h = kCell;
    if (irf) {
      b.iconColor = irf->themeColors[kThemeLIGHTWHITE];
      b.frameColor = irf->themeColors[kThemeLIGHTBLACK];
    }
  }
}

namespace {

void layoutTools(_wnd& w) {
  if (w.buttons.size() < size_t(kFirstButton + kButtons)) return;
  const float W = w.w, T = w.captionH;
  _button& close = w.buttons[0];
  _button& collapse = w.buttons[1];
  _button& options = w.buttons[2];
  close.x = W - close.w - 2, close.y = T / 2 - close.h / 2 + 1;
  options.x = W - (collapse.w - 4) * 3.2f - 2, options.y = T / 2 - options.h / 2 + 1;
  // Moves the collapse button out of view. It stays in the array because the caption buttons are
  // found by index and its width is used for the options button above.
  collapse.y = -5000;
  const int lit = litSlot(maintool, erasing());
  const bool ellipse = selopt.ellipse != 0, polygon = selopt.polygonal != 0;
  for (int k = 0; k < kButtons; k++) {
    const int slot = kDisplayOrder[k];
    // `k` is the place in the grid, while the array is indexed by slot. Place 1 is kCrop, whose
    // value 12 makes it button 15.
    _button& b = w.buttons[size_t(kFirstButton + slot)];
    const Cell c = cell(k, W, T);
    b.x = c.x, b.y = c.y, b.w = b.h = kCell;
    b.iconInset = static_cast<int>(kCell / 5);
    b.icon = iconOf(slot, ellipse, polygon);
    b.pressed = slot == lit;
  }
  // Set last from the width, so a narrower palette grows taller to hold its rows.
  w.h = height(W, T);
}

// The order the buttons are asked about a message.
constexpr Slot kAskOrder[kButtons] = {
    kText, kFill, kPicker, kCrop, kGradient, kMoveLayer, kSelect,
    kLasso, kWand, kHand, kZoom, kBrush, kEraser, kInterfaceColour,
};

}  // namespace

void drawObjects_Tools(_wnd& w) {
  // The minimum is applied before the layout, since both the columns and the height come from the
  // width.
  if (w.w < kMinWidth) w.w = kMinWidth;
  layoutTools(w);
  if (w.layoutOnly) return;
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Tools(_wnd& w, unsigned msg) {
  if (w.buttons.size() >= size_t(kFirstButton + kButtons))
    for (Slot s : kAskOrder)
      if (w.buttons[size_t(kFirstButton + s)].getMessage(msg))
        choose(s, keystate.keys[kKeyShift] != 0);
  // The tool buttons are asked first, and a popup palette skips the standard window handling
  // altogether.
  if (!w.popup) w.getMessageStandart(msg);
}
