// The canvas view's slots into the stroke engine.
#include "app/canvas_slots.h"

#include <algorithm>

#include "document/canvas_view.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"

void connectCanvasSlots() {
  canvasslots.clonePick = [](float x, float y) { return myclone.pick(x, y); };
  // The main engine's points 0..pointsReady; the path interpolation has
  // turned those up to pointsDrawn into dabs.
  canvasslots.strokePath = [] {
    const _mazok& m = mazok[0];
    _strokepath p;
    if (!m.points) return p;
    p.points = m.points;
    p.n = std::min(m.pointsReady + 1, _mazok::pointCapacity);
    p.drawn = m.pointsDrawn;
    return p;
  };
}
