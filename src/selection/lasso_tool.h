// The lasso's path while it is drawn. Points are canvas pixels; the path
// array grows as needed, so replayed lists of any length fit.
#pragma once

#include "foundation/types.h"

class _DOCUMENT;

enum : int { kLassoKeyEnter = 1, kLassoKeyBack = 2, kLassoKeyEscape = 3 };

// What the freehand stabiliser carries from one main-loop turn to the next.
struct _lassostab {
  int turns = 0;          // turns since the last vertex
  float carry = 1.0f;     // the part of a step too short for a vertex
  float advance = 0;      // how far the path may move towards the pointer
  _vec2d prevPointer;     // the pointer at the previous turn
  float elapsed = 0;      // seconds since the last turn that moved the path
};

// One main-loop turn's input to the stabiliser, in canvas pixels.
struct _lassoturn {
  _vec2d pointer;           // the pointer now
  _vec2d pointerBefore;     // where the pointer was before its last move
  float zoom = 1;           // screen pixels per canvas pixel
  float smoothing = 0.25f;  // 0 follows the pointer, 1 lets the path stand
  double frameTime = 0;     // seconds since the previous turn
};

// A press: opens a path; a polygon click (the polygonal toggle on, or Alt
// held) adds a vertex, or closes the path within 6 screen pixels of the
// first vertex; one within 1 unit of the last vertex adds nothing.
void lassoPress(_DOCUMENT& d, double x, double y, float zoom, bool polygonClick, bool polygonalToggle,
                int variant);
// One turn of a freehand path: the first turn puts down the first vertex;
// later ones move the path's end towards the pointer, the more slowly the
// higher the smoothing, rounding sharp corners, one whole pixel at a time.
// Nothing for a closed or polygonal path.
void lassoStabilizer(_DOCUMENT& d, _lassostab& st, const _lassoturn& in);
// The release of a freehand path closes it, unless Alt turns it polygonal.
void lassoRelease(_DOCUMENT& d, bool polygonalToggle, bool altHeld, int variant);
// Enter closes through the pointer, Back removes the last vertex (the
// path goes with the last one), Escape abandons it. True while a path is
// open: no other key is handled then.
bool lassoKey(_DOCUMENT& d, int key, double x, double y, int variant);
