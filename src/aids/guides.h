// The perspective guides of a document: a horizon with a ground plane of
// lines in geometric progression and a fan converging on the horizon's
// centre, edited by four handles (guides.cpp). The record also carries the
// ruler's magnet and the start of the current stroke.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

// One line of an aid's drawing, in canvas pixels.
struct _aidline {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float alpha = 1;
};

class _guides {
 public:
  int32_t x = 960, y = 540;     // centre of the horizon
  int32_t x1 = 480, y1 = 810;   // first side handle (placed by layout)
  int32_t x2 = 1440, y2 = 810;  // second side handle (placed by layout)
  int32_t x3 = 960, y3 = 910;   // spacing handle (placed by layout)
  float angle = 0;              // rotation of the horizon, radians
  float spacing = 400;          // distance of the spacing line from the horizon, at least 0.1
  float startx = 0, starty = 0; // where the current brush stroke began; startx -33: not known
  float startAngle = 0;
  uint8_t magnet = 0;           // stroke starts snap onto the ruler

  // A brush stroke's start: before its pressed point is mapped no start is
  // known (startx -33), then the mapped point and its direction from the
  // centre are kept.
  void strokeStarting() { startx = -33; }
  void strokeStarted(double px, double py);
  // While the guides are shown, a stroke of the brush keeps to the fan line
  // it started on: the line from the centre through the stroke's start.
  // Changes the canvas point in place; nothing while no start is known.
  void lockPoint(double& px, double& py) const;
  // Both put the guides at their defaults for the current document.
  void resetToDefault();
  void resetPosition();
  void resetPosition(int width, int height);
  void getMessage(unsigned msg);
  // Drag of handle h from canvas point o to m.
  void dragHandle(int h, _vec2d o, _vec2d m);
  // The handle under canvas point p within r, -1 none.
  int handleAt(_vec2d p, int r) const;
  // Recomputes the handles and fills `out` with the lines to draw for a
  // width x height canvas at depth value v; returns the number of ground
  // lines and sets fanLines.
  int layout(int width, int height, float depth, float opacity, std::vector<_aidline>& out,
             int* fanLines = nullptr);
};
