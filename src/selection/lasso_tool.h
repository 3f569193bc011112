// The lasso's path while it is drawn. Points are canvas pixels; the path
// array grows as needed, so replayed lists of any length fit.
#pragma once

class _DOCUMENT;

enum : int { kLassoKeyEnter = 1, kLassoKeyBack = 2, kLassoKeyEscape = 3 };

// A press: opens a path; a polygon click (the polygonal toggle on, or Alt
// held) adds a vertex, or closes the path within 6 screen pixels of the
// first vertex; one within 1 unit of the last vertex adds nothing.
void lassoPress(_DOCUMENT& d, double x, double y, float zoom, bool polygonClick, bool polygonalToggle,
                int variant);
// A freehand turn: the pointer becomes a vertex when it has moved 1 unit.
void lassoFollow(_DOCUMENT& d, double x, double y);
// The release of a freehand path closes it, unless Alt turns it polygonal.
void lassoRelease(_DOCUMENT& d, bool polygonalToggle, bool altHeld, int variant);
// Enter closes through the pointer, Back removes the last vertex (the
// path goes with the last one), Escape abandons it. True while a path is
// open: no other key is handled then.
bool lassoKey(_DOCUMENT& d, int key, double x, double y, int variant);
