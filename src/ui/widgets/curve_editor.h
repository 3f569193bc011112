// The curve editor `_graph`: edits one response curve of cubic Bezier points
// with the mouse and the keys 1-4 and Del. Points have four kinds: 0 smooth
// (handles follow the neighbours), 1 corner (handles on the point), 2
// symmetric and 3 free (handles set by hand). A resize bar below the area
// changes its height; a row of buttons sets the kind, deletes, flips, copies
// and pastes. The curve's unit square maps to the rectangle with y downwards.
//
// `_graphmini` is a curve with a 64 x 64 icon; the interface keeps a list of
// them (the global pen-pressure curve and the curve presets) in `graphminis`.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "brush/curves.h"
#include "foundation/types.h"
#include "ui/buttons.h"

constexpr int kGraphMostPoints = 50;
// Pseudo-tools of a drag in the editor.
constexpr int kToolGraphPoint = 9, kToolGraphIn = 10, kToolGraphOut = 11, kToolGraphBar = 12;
// The key code on1234keys takes for Del ('1' to '4' choose the kinds).
constexpr int kGraphKeyDelete = 127;
// Button slots of `_graph::buttons`.
enum : int {
  kGraphBtnKind0 = 0, kGraphBtnDelete = 4, kGraphBtnFlip = 5, kGraphBtnCopy = 6,
  kGraphBtnPaste = 7, kGraphButtons = 8
};

class _graph {
 public:
  float rectX = 0, rectY = 0, rectW = 100, rectH = 100;
  int32_t count = 0;
  int32_t owner = 0;
  int32_t selected = -1;
  float barY = 150;
  int8_t curKind = 0;
  uint8_t noBar = 0;
  _rgbaf curveColour{1, 1, 1, 1};
  uint8_t fill = 1;
  int32_t refLine = 0;  // 0 none, 1 the rising diagonal, 2 two half-slope lines
  int32_t target = 0;   // the curve number handed to the colour correction
  uint8_t editShown = 1;
  uint8_t framed = 1;
  int32_t rowGap = 4;
  int32_t rowOffset = 0;
  uint8_t freeEnds = 0;
  uint8_t grid = 1;
  std::array<_graphpoint, kGraphMostPoints> points{};
  std::array<_button, kGraphButtons> buttons;

  void init();
  // Takes at most 50 points of the curve.
  void copyFromGraphminibase(const _graphminibase& curve);
  void copyToGraphminibase(_graphminibase& curve) const;
  // Recomputes the automatic handles; from the colour-correction windows the
  // curve is handed over at once.
  void calculatePoints();
  // Removes point index; the first and the last point stay.
  void deletePoint(int index);
  void on1234keys(int key);
  void getMessage(unsigned message);
  void draw();

  // The button size and row the resize bar and the rectangle give; placed by
  // draw and before the buttons take a message.
  float buttonSize() const;
  void placeButtons();
  // The curve's y at x as the brush engine reads it.
  double curveY(double x) const;

 private:
  bool canChangeKind(int i) const;
  void setKind(int i, int kind);
  void handlesOnNeighbourLine(int i);
  void flip();
  void paste();
  void handOver();
  void redraw() const;
  bool addPointAt(double x, double y);
  void dragBy(float dx, float dy);
};

// A curve with its 64 x 64 icon.
class _graphmini : public _graphminibase {
 public:
  uint32_t iconTexture = 0;
  uint8_t edited = 0;
  void initTexture();
  void makeGraphTexture();
};

// The curve editors' clipboard: empty (no points) until a curve is copied.
extern _graphminibase curveClipboard;

// The interface's mini curves and the index the editors apply on release.
extern std::vector<_graphmini> graphminis;
extern int32_t graphminiCurrent;
// Applies the current mini curve's item in the list of window owner (the
// Graph panel 1, the curve popup 3); set by those windows.
extern std::function<void(int owner)> graphTakeResult;
// Hands curve target of an editor to the open colour correction (owners 58, 59).
extern std::function<void(const _graph& editor)> graphHandOver;

// The S x S RGBA icon of a curve (S 64 or 16): white, opaque below the curve,
// the row the curve crosses partly covered, transparent above; `columns`
// leftmost columns filled, the rest transparent.
void curveIconPixels(const _graphminibase& curve, int S, int columns, uint8_t* rgba);

// The seven 16 x 16 icons of the input curves of a dynamics control.
extern uint32_t brushgraph_tex[7];
void initTexturesForBrushGraphs();
void makeTexturesForBrushGraphs(const _graphminibase* curves7);
