// Layer snapping: while the move tool drags a layer, a bundle or a folder,
// and while the free transform's frame or the crop box is dragged, the box's
// edges and centre lines are pulled onto the canvas's edges and centre
// lines and onto those of the other visible layers' content, within five
// screen pixels. One instance `lsnap`, used on the main thread only.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _DOCUMENT;

class _lsnap {
 public:
  // Raised at start; the layer model lowers it while it scans a layer's
  // content rectangle, and only while it is raised does recomputing a
  // layer's tile box also drop that layer's cached rectangle.
  uint8_t contentScanDone = 1;
  int32_t startX = 0, startY = 0;  // the current layer's grid offset when the move began
  uint8_t enabled = 1;             // snapping is switched on (hot-key entry 174)
  float keybX = 0, keybY = 0;      // the step of an arrow-key move, canvas pixels
  uint8_t keybMove = 0;            // the move in progress is an arrow-key step
  double startPointX = 0, startPointY = 0;  // the pointer in canvas pixels when the move began

  int32_t xLine[4] = {0, 0, 0, 0};  // the vertical snap line shown: x1, y1, x2, y2
  int32_t yLine[4] = {0, 0, 0, 0};  // the horizontal snap line shown
  uint8_t xSnapped = 0, ySnapped = 0;
  int32_t xLayer = -1, yLayer = -1;  // slot whose line won in x / y; its outline is drawn
  _rectd groupRect{100000, 100000, -100000, -100000};  // a moved bundle's or folder's start bounds
  uint8_t yLock = 0, xLock = 0;      // the move tool's Shift lock holds that axis still
  uint8_t engaged = 0;               // the last frame or crop snap found a line
  _point engagePoint;                // the pointer when the current frame or crop snap engaged

  // What the previous calls found: the layers snapped to by `calculate`,
  // the lines engaged by the frame-move and the handle snaps.
  int32_t oldiddfin = -1, oldiddfiny = -1;
  double moveSnapX = -1, moveSnapY = -1;
  double handleSnapX = -1, handleSnapY = -1;
  _vec2d shiftSnap{-1, -1};

  // The snap reach in canvas pixels at the document's zoom.
  static float snapDistance(const _DOCUMENT& d);

  // A move begins (press with the move tool, the first arrow step): the
  // content rectangles are rescanned and the start remembered.
  void onStart(_DOCUMENT& d);
  // A free transform begins: the content rectangles are rescanned.
  void onCutStart(_DOCUMENT& d);
  void getBundleRect(_DOCUMENT& d);
  void getBundleRectForFolder(_DOCUMENT& d);
  // After the move has set the current layer's offset from the pointer:
  // corrects that offset so the moved box lands on the nearest line.
  void calculate(_DOCUMENT& d);
  // One point's x (y) against the canvas and layer lines; the snapped
  // coordinate, or -1 with *best unchanged.
  double findXsnap(_DOCUMENT& d, _vec2d p, int* best) { return findSnap(d, p, best, true); }
  double findYsnap(_DOCUMENT& d, _vec2d p, int* best) { return findSnap(d, p, best, false); }
  // The free transform's frame is an axis-aligned rectangle.
  static bool isCutSquare(const _vec2d corner[4]);
  // A proposed move (dx, dy) of the frame (mode 0, its four corners) or of
  // the crop box (mode 1, two opposite corners in c[0], c[1]).
  void calcCtrlt_move(_DOCUMENT& d, int mode, const _vec2d* c, double* dx, double* dy, _point cur);
  // A dragged handle of the frame (mode 0, `frame` its four corners; the
  // caller leaves out proportional drags and text) or of the crop box
  // (mode 1): the step (dx, dy) corrected so that the moved handle lands on
  // the nearest line; *prev becomes the corrected previous point.
  void calcCtrlt(_DOCUMENT& d, int mode, const _vec2d* frame, _vec2d handle, double* dx, double* dy, _point cur,
                 _point* prev);
  // A proportional drag of the frame's corner away from the fixed anchor
  // along the diagonal at angle (radians): the step corrected so that the
  // corner lands where the diagonal crosses the nearest line.
  void calcCtrlt_shift(_DOCUMENT& d, const _vec2d* frame, _vec2d anchor, _vec2d corner, double* dx, double* dy,
                       _point cur, _point* prev, double angle);
  // The crossing of the ray from origin at angle with the candidate line
  // nearest to moved, or noIntersection.
  _vec2d findVECsnap(_DOCUMENT& d, _vec2d origin, _vec2d moved, double angle);
  // The pen went up in the transform or crop tool.
  void onPenUp() { xSnapped = ySnapped = engaged = 0; }
  // Whether the snap lines and the outlines of the layers snapped to are
  // shown this frame (the program draws them).
  bool showLines(bool penDown, int tool, bool transformActive) const;

 private:
  // Eligible candidate layers: plain, visible, not in a hidden folder.
  static bool candidate(const _DOCUMENT& d, int slot);
  double findSnap(_DOCUMENT& d, _vec2d p, int* best, bool vertical);
  void snapHighlight(_DOCUMENT& d, int slot);
};
