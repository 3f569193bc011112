/*
 * Sets up an idle engine with its point buffer, frees it together with the form bitmaps, and
 * chooses whose points a path is measured on.
 */
#include "stroke/mazok.h"

#include <atomic>
#include <cstring>

#include "brush/brush_globals.h"
#include "stroke/stroke_internal.h"

_mazok::_mazok() {
  points = new _point[size_t(pointCapacity)];
  penDown.store(0);
  joinsOn.store(0);
}

_mazok::~_mazok() {
  delete[] points;
  // The form bitmaps may never have been built; delete[] on null does nothing.
  delete[] formBuf;
  delete[] formBufAa;
}

// A `syncAll` partner measures its path on the main engine's points.
_mazok& _mazok::pathEngine() {
  if (this == &mazok[1] && cm == 1 && brush && brush->mainBrush >= 0 &&
      brush->mainBrush < int(brushf.size()) && strokeSyncAll(brushf[size_t(brush->mainBrush)]))
    return mazok[0];
  return *this;
}
