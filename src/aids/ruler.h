// The ruler of a document: a straight line, an ellipse, or a two- or
// three-point perspective. While it is on it bends the points of every
// brush stroke onto a line parallel to it, onto the ellipse through the
// stroke's start that is similar to its own, or onto the line from the
// stroke's start towards a vanishing point (ruler.cpp); the editing by
// handles, the quick ruler and the anchor of a stroke are in
// ruler_editing.cpp.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _ruler {
 public:
  float cx = 800, cy = 800;    // ellipse centre
  float ax = 900, ay = 800;    // end of the ellipse's first semi-axis; its direction is the rotation
  int32_t shiftDir = 0;        // perspective line fixed by hot key: 0, 1 vanishing points, 2 third or vertical; -1 none
  int32_t fastState = -1;      // quick ruler: -1 off, 0 waiting for the first click, 1 the second end follows
  int32_t type = 0;            // 0 line, 1 ellipse, 2 two-point, 3 three-point perspective
  float x1 = 800, y1 = 800, x2 = 900, y2 = 800;  // line handles; the direction runs from the first
  float grabx = 0, graby = 0;  // pointer during an angle-stepped drag
  uint8_t active = 0;          // shown and bending strokes
  float startx = 0, starty = 0;  // anchor: where the current stroke began
  float bx = 0, by = 0;        // end of the ellipse's second semi-axis
  uint8_t capture = 0;         // the anchor is being taken; nothing is bent meanwhile
  int32_t line = -1;           // perspective line of the current stroke, -1 not chosen yet
  _vec2d pp[12];               // perspective handles (see resetPosition)

  // ---- Placement (ruler.cpp) ----
  // Line, ellipse and all perspective handles to their defaults for a
  // width x height canvas (the current document's without arguments).
  void resetPosition();
  void resetPosition(int width, int height);
  // The options bar's reset: the handles of the present kind and the
  // perspective.
  void resetPositionLocal();
  // The perspective handle number under the pointer, -1 none.
  int mouseInSome2or3PointPersp();
  // The same for a canvas point p and hit radius r (canvas pixels).
  int perspectiveHandleAt(_vec2d p, int r) const;

  // ---- Bending (ruler.cpp) ----
  // Line and ellipse kinds; the point changes in place while a stroke runs.
  void calculateCircle(double& x, double& y);
  // Perspective kinds; true when the point was placed on a line.
  bool calculatePerspective(double& x, double& y);
  // Ellipse bending around an explicit anchor, for previews.
  void calculateCircleForce(double& x, double& y, float anchorx, float anchory);
  // The factor of brush control ch at dab (x, y): small near the vanishing
  // point or the ruler's reference end, full at the reference distance.
  float calculateGuidesPerspective(int ch, float x, float y);
  void changeShiftDirection();
  // Turns the perspective about its centre after the pointer.
  void rotate23points();
  void rotateTowards(_vec2d p);

  // The geometry itself, without the gate of a running stroke.
  void bendLine(double& x, double& y) const;
  void bendEllipse(double& x, double& y, float anchorx, float anchory) const;
  // zoom: screen pixels per canvas pixel; L: the length of far points
  // (canvas width + height).
  bool bendPerspective(double& x, double& y, float zoom, float L, bool fixedDir);
  // Position 0..1 of the multiplier for the present kind.
  float guidesPosition(float x, float y, float L) const;

  // ---- Editing (ruler_editing.cpp) ----
  void getMessage(unsigned msg);
  void shiftFastRulerGetMessage(unsigned msg);
  bool shiftFastRulerKeyb(bool keyDown);
  // The anchor of a stroke starting at canvas point p (with the magnet).
  void takeAnchor(_vec2d p, bool magnet, float zoom);
  // Moves handle h (the numbers of the hit tests) to canvas point m.
  void dragHandle(int h, _vec2d m, bool shift, int width, int height);
  // Turns the handle at `handle` about `pivot` at most 5 degrees towards p,
  // on multiples of 5 degrees, at p's distance.
  static void angleStep(float pivotx, float pivoty, float& hx, float& hy, float px, float py);
};

// True when the pointer, in canvas pixels, lies at most r from (x, y).
bool mouseinCircle(int x, int y, int r);
// The hit radius of every aid's handles: 8 x interface scale / zoom,
// within [1, 2000] canvas pixels, truncated.
int aidsHandleRadius(float uiScale, float zoom);
