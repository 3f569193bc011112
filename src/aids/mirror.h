// Symmetry of a document: every dab of a stroke is repeated at its mirrored
// or rotated positions around a centre, optionally on inner rings
// (mirror.cpp); the axes and their handles on the canvas are edited in
// mirror_editing.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _layer;

class _mirror {
 public:
  uint8_t on = 0;
  int32_t mode = 0;            // 0 mirrored sectors, 1 radial copies
  float angle = 0.6f * 3.14159274f;  // direction of the axis handle from the centre
  double cx = 500, cy = 500;   // centre
  double ax = 500, ay = 200;   // axis handle: the first axis runs from the centre through it
  double grabx = 500, graby = 200;
  float size = 200;            // kept in the saved states only
  int32_t copies = 3;          // positions per ring, recomputed before each use
  // Position table: three floats per entry (x, y, dab angle in degrees),
  // ring by ring; entry r x copies + e is copy e on ring r (0 the outer).
  std::vector<float> pos;
  uint8_t distSource = 0;      // the symmetry input measures the distance from the centre
  int32_t rings = 5;           // positions per copy, ringCount + 1
  uint8_t scaleRings = 0;      // inner-ring copies are painted smaller
  uint8_t flipCurrent = 0;     // the copy being painted is a reflection
  _property count{5, 5, 0, 10};      // sectors (mirrored) or copies (radial)
  _property ringCount{3, 3, 0, 4};   // inner rings

  _mirror();
  ~_mirror();
  _mirror(const _mirror&) = delete;
  _mirror& operator=(const _mirror&) = delete;

  // Takes the limits from the preferences, clamps the counts and rebuilds
  // the position table.
  void changeMaxMirrorsNumber();
  void changeMaxMirrorsNumber(int maxCount, int maxRings);
  int tableEntries() const { return int(pos.size() / 3); }
  // Fills the table with every symmetric position of (x, y); brushAngle is
  // the dab angle in degrees. With inner false the inner rings repeat the
  // outer ones. Returns false when nothing is placed.
  bool getxy(float x, float y, bool inner);
  bool placeAll(float x, float y, bool inner, float brushAngle);
  float entryX(int k) const { return pos[size_t(k) * 3]; }
  float entryY(int k) const { return pos[size_t(k) * 3 + 1]; }
  float entryAngle(int k) const { return pos[size_t(k) * 3 + 2]; }
  // Entries drawn by put: every one below copies x rings but the dab itself.
  int placedCount() const { return copies * rings; }
  // Whether placement happens at all for the current document and brush.
  bool placing() const;
  // Draws the dab just drawn at (x, y) at every other position; kind 0
  // round, 1 tip form, 3 bristles.
  void put(_layer& layer, float x, float y, _rgbaf colour, int kind);
  // Widens the stroke rectangle to cover every copy.
  void putmlayer(int* x1, int* y1, int* x2, int* y2);
  void putmlayer(int* x1, int* y1, int* x2, int* y2, float halfSize);
  // Uploads every copy's region of the changed rectangle to the screen.
  void putxputy(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // 0 on the axes through the handle, 1 half way to the next axis.
  float rasToNaprav(float x, float y);

  // ---- Editing (mirror_editing.cpp) ----
  void getMessage(unsigned msg);
  void resetPosition();
  void resetPosition(int width, int height);
  // Drag of the dragged part (0 centre, 1 axis handle) to canvas point p.
  void dragHandle(int index, _vec2d p);
  // The lines of the drawing: from/to pairs in canvas pixels.
  int axisLines(float width, float height, std::vector<float>& out);
};
