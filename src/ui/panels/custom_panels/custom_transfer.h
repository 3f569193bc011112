// The transfer record of the custom panels: a control being dragged from
// its panel into the custom panel in edit mode, and, while a copy's click
// is replayed on its source, which copy it is.
#pragma once
#include <cstdint>

class _trans {
 public:
  int32_t index = 0;    // the dragged widget's index in its panel; a brush button: the brush
  int32_t w = -1;       // its width; -1 idle. Replaying: 1 button, 2 check item, 3 check button
  int32_t h = 0;        // its height. Replaying: the source widget's index
  int32_t grabX = 0, grabY = 0;  // pointer minus the widget's corner at the press, pixels
  int32_t source = -1;  // the source window; -1 idle. Replaying: the custom panel

  // Every left release: a transfer tool over the panel in edit mode adds
  // the copy; any transfer ends.
  void onLbuttonUp();
  void addButton();
  void addBrushbtn();
  void addCheack();
  void addCheackbtn();
  void addPolzun();
  void addColorpicker();
  // A replay of a copy of that kind (1 button, 2 check item, 3 check
  // button) whose source widget is i is running.
  bool isPressed(int kind, int i) const { return source >= 0 && w == kind && h == i; }
  // Marks the custom panels showing copies from window n dirty (nothing for
  // the custom panels themselves); true when it marked any.
  bool cusRedraw(int n) const;
  // Marks the sources of custom panel k's copies dirty.
  void cusRedrawBack(int k) const;
  // The per-frame coupling of sources and copies.
  void cusRedrawAllWnds() const;
  // Around a brush-library reload: brush buttons hold persistent ids while
  // the list is rebuilt, indices again afterwards.
  void reloadBrushesPush();
  void reloadBrushesPop();
};
extern _trans trans;

// Marks dirty every custom panel showing a copy from window src (a slider
// copy counts when src has a slider of its parameter); true when it marked
// any.
bool cusRedraw(int src);

// The three custom panels, in their file order.
constexpr int kCustomPanels[3] = {23, 27, 28};

// A left press on widget `index` of window owner's widgets of that kind
// (a copy tool: button, check item, check button, slider) while a custom
// panel is in edit mode: the press starts dragging a copy of it; the widget
// then ignores the press. False when no copy starts.
bool beginCopyDrag(int copyTool, int owner, long index, float x, float y, float w, float h);
// The same for a colour wheel: a press inside the square around its ring
// starts dragging a copy of the whole picker.
class _colorpicker;
bool beginPickerCopyDrag(const _colorpicker& p);
// The control being dragged into a custom panel, as a light rectangle of
// its size under the pointer (drawn after the windows, screen pixels).
void drawTransferGhost();
// A slider copy takes the custom panel as its owner, with its own parts.
class _polzun;
void adoptSliderCopy(_polzun& s, int panel);
