// The free transform's per-document state: the four-corner frame that the
// lifted pixels are mapped through, its handles and the drag mathematics,
// its step undo, and the drag state of the rectangle, ellipse and lasso
// selection tools that share the object.
//
// Corners c0..c3 are the lifted rectangle's top-left, top-right,
// bottom-right and bottom-left at the lift and keep their numbering when the
// frame is turned or mirrored; edge k joins ck and c(k+1 mod 4).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/types.h"

class _DOCUMENT;
class _cut;
struct _warpstate;

// One step of the transform's own undo: the frame before and after a drag
// or a frame command.
struct _cutundohalf {
  _vec2d center;
  _vec2d corner[4], cornerGrab[4], cornerCentred[4], edgeHandle[4];
  _vec2d pivot;
  uint8_t pivotSwitch = 0;
};
struct _cutundobuf {
  _cutundohalf before, after;
};

// While a transform runs, undo and redo step through its frame changes.
class _cutundo {
 public:
  std::vector<_cutundobuf> records;  // its length bounds redo
  int32_t step = 0;                  // records 0 .. step - 1 are in effect
  bool dragOpen = false;             // a press took a before-snapshot

  void onStart();
  void before(const _cut& c);
  void after(const _cut& c);
  // `kMsgLeftDown`, `kMsgLeftUp`, with the tool of the moment.
  void getMessage(_DOCUMENT& d, unsigned msg, int tool);
  void und(_DOCUMENT& d, int index, bool undo);
  void ctrlz(_DOCUMENT& d);
  void ctrly(_DOCUMENT& d);
};

// What the pointer handlers of the frame read: canvas points, the window
// step and the modifier keys, filled by the input layer (or by a test).
struct _cutinput {
  _vec2d p, o;              // the pointer now and at the previous event, canvas pixels
  _vec2d press;             // the pointer at the press, canvas pixels
  float winX = 0, winY = 0;            // the pointer in window pixels
  float winStepX = 0, winStepY = 0;    // window step since the previous event
  float pressWinX = 0;                 // window x at the press
  bool button = false;      // the button is held
  bool shift = false, alt = false, cmd = false, space = false;
  bool overOptionsBar = false;         // the pointer rests on the tool options bar
  bool windowHoldsPointer = false;     // a window takes the pointer
};

class _cut {
 public:
  uint8_t polygonalContinue = 0;  // first byte: a polygonal lasso goes on
  uint8_t lassoCmdSeen = 0;       // the key named "Cmd" went down while the path was open
  uint8_t bundleWidened = 0;      // the lift widened a one-layer bundle by its masks
  _vec2d pivot;                   // centre of rotation and Alt-scaling
  int32_t pivotAnchor = -1;       // -2 free, -1 centre, 0..3 a corner, 101/112/123/103 an edge midpoint
  _cutundo stepUndo;
  _vec2d selDragRef;              // selection drag: the press point
  _vec2d selDragMoved;            // selection drag: the offset so far
  std::vector<float> selOutlineF; // selection drag: outline segments x1, y1, x2, y2
  int32_t axisLock = -1;          // Shift lock of a move: -1 undecided, 1 horizontal, 0 vertical
  uint8_t gizmoMode = 0;          // frame-only: lifts from the quadrilateral
  uint8_t pixelsLifted = 0;       // the frame carries lifted pixels
  _vec2d gizmoSrc[4];
  int32_t gizmoOrigin[2] = {0, 0};
  _vec2d center;
  int32_t liftW = 0, liftH = 0;
  _vec2d corner[4], cornerGrab[4], cornerCentred[4], cornerLift[4], edgeHandle[4];
  uint8_t edgeGrab = 0;           // the scale drag holds an edge
  int32_t bounds[4] = {100000, 100000, -1, -1};     // minX, minY, maxX, maxY
  int32_t boundsOld[4] = {100000, 100000, -1, -1};
  uint8_t active = 0;             // a free transform is in progress
  uint8_t noSelection = 0;        // the lift took whole layers
  uint8_t rectDrag = 0;           // a rectangle or ellipse selection is being dragged
  uint8_t lassoOpen = 0;          // a lasso path is being drawn
  uint8_t outlineHidden = 0;      // the selection outline is hidden
  // The lasso's path in canvas pixels, x and y; it grows as needed.
  std::vector<double> lassoPts;
  uint8_t lassoPolygonal = 0;     // this path takes clicks
  // The rectangle and ellipse tools: the press point and the current point.
  float rectStart[2] = {0, 0}, rectEnd[2] = {0, 0};
  uint8_t overSelection = 0;      // the pointer rests on the selection: a press drags it
  _vec2d cornerPress[4];
  // The handle being dragged (corner or edge index) and the tool options
  // bar's switches.
  int32_t transformHandle = 0;
  uint8_t distortSwitch = 0, proportionSwitch = 0, pivotSwitch = 0;
  uint8_t oldShift = 0;           // Shift or the proportion switch at the previous move
  int32_t prevtool = 1, prevtoolcursor = 0;
  // The warp mode's mesh and step snapshots (deform/warp_tool.cpp), made on
  // first use and dropped with the document, so a later document in the
  // same slot starts without them.
  std::shared_ptr<_warpstate> warp;

  int lassoCount() const { return int(lassoPts.size() / 2); }

  // ---- Frame geometry (transform_frame.cpp) ----
  void calculateCenter();
  void calculateMinMax(_DOCUMENT& d);
  // The frame's diagonals cross: the frame can be drawn and applied.
  bool convex() const;
  // Handle half-size in canvas pixels at zoom.
  int handleSize(float zoom) const;
  // Hover test: returns the tool (33, 34, 35, 106), sets the grabbed handle
  // and the cursor slot.
  int selectTool(const _cutinput& in, float zoom, bool mirrored, int* cursor);
  // `kMsgLeftDown` and `kMsgMove` of the pointer; returns the tool to use.
  int getMessage(_DOCUMENT& d, unsigned msg, const _cutinput& in, int tool);
  void reversePo(int handle, bool which);
  void Move(_DOCUMENT& d, double dx, double dy);  // canvas offset
  void fitToCanvas(_DOCUMENT& d);
  void rotate(_DOCUMENT& d, float radians);
  void flip(_DOCUMENT& d, bool vertical);
  void setPivotSwitch(_DOCUMENT& d, bool on);
  // Puts the lifted pixels back and ends the transform.
  void disableEsc(_DOCUMENT& d);
  // Whether the pointer rests on the selection (canvas point, zoom, tool).
  bool cursorInSelection(const _DOCUMENT& d, _vec2d p, float zoom, int tool);
  // Drag of the selection outline: `kMsgLeftDown`, `kMsgMove` (with the step
  // d), `kMsgLeftUp`.
  void moveSelection(_DOCUMENT& d, unsigned msg, const _cutinput& in);

 private:
  void scaleDrag(_DOCUMENT& d, const _cutinput& in, _vec2d p, _vec2d o);
  void rotateDrag(const _cutinput& in, _vec2d p, _vec2d o);
  void scrubbyScale(_DOCUMENT& d, const _cutinput& in);
  void pivotDrag(_vec2d p, float zoom);
  void followAnchor();
};
