// A click with the brush, or a stroke too short to reach its first spacing
// step, still paints: one dab at the stroke's first point through the normal
// dab path, with the dynamics of a first dab and no direction-dependent angle.
#include "stroke/single_dab.h"

#include <cstdlib>
#include <ctime>

#include "brush/bristles.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// Steps 1 to 3 of the preparation: the dab count, the first point with the
// current pressure, and the random seed (the stored one on replay, so the
// click's random dynamics repeat). False when the engine has no point.
bool prepare(_mazok& e, float& x, float& y) {
  if (!e.points) return false;
  e.dabCount = 0;
  _point& p0 = e.points[0];
  x = float(p0.x);
  y = float(p0.y);
  if (wacom) p0.pressure = wacom->pressure;
  if ((script && script->mode == 0) || aftcor == 2) {
    std::srand(unsigned(p0.seed));
  } else {
    const long now = long(std::time(nullptr));
    const int seed = now > 0 ? int(std::rand() % now) : std::rand();
    p0.seed = seed;
    std::srand(unsigned(seed));
  }
  return true;
}

// Step 4: the dab with the stroke-direction angle sources off, put back after.
void drawOne(_mazok& e, float x, float y) {
  _brush& b = *brush;
  const uint8_t follows[2] = {b.angleFollows, b.angleOffsetFollows};
  const uint8_t sources[2] = {b.ctrl[9].useStrokeDirection, b.ctrl[10].useStrokeDirection};
  b.angleFollows = b.angleOffsetFollows = 0;
  b.ctrl[9].useStrokeDirection = b.ctrl[10].useStrokeDirection = 0;
  e.Calculates(0, 10, 0);
  _DOCUMENT& d = doc[cd];
  e.drawTo(x, y, d.layers[d.currentLayer]);
  b.angleFollows = follows[0], b.angleOffsetFollows = follows[1];
  b.ctrl[9].useStrokeDirection = sources[0], b.ctrl[10].useStrokeDirection = sources[1];
}

bool validBrush(int i) { return i >= 0 && i < numberOfBrushes && size_t(i) < brushf.size(); }

// Engine `engine` paints with brush i; a brush whose form is not in the
// list keeps the current form.
void selectBrush(int engine, int i) {
  _brush* b = &brushf[size_t(i)];
  const bool listed = b->formIndex >= 0 && size_t(b->formIndex) < brformf.size();
  selectEngine(engine, b, listed ? &brformf[size_t(b->formIndex)] : brform);
}

}  // namespace

void ifNothingDraw_cm0() {
  if (cm != 0 || !brush || !doc || brush->isBristle) return;
  _mazok& e = mazok[0];
  if (e.pointsPublished.load() > 2) return;
  float x = 0, y = 0;
  if (!prepare(e, x, y)) return;
  if (brush->doubleOn && brush->follow[0] && validBrush(currentBrush) &&
      validBrush(brushf[size_t(currentBrush)].partnerCopy)) {
    selectBrush(1, brushf[size_t(currentBrush)].partnerCopy);
    drawOne(mazok[1], x, y);
    mazok[1].calculatePuts(x, y);
    selectBrush(0, currentBrush);
  }
  drawOne(e, x, y);
  if (cm == 0) {
    e.calculatePuts(x, y);
    shad.afterDabs(true);
    doc[cd].canvas.drawSubImage();
  }
}

bool ifNothingDraw_cm1() {
  if (cm != 1 || !brush || !doc) return false;
  _mazok& main = mazok[0];
  _mazok& e = mazok[1];
  if (!e.points || main.segmentOpen || main.dabCount != 0 || e.dabCount == 0 ||
      e.pointsPublished.load() > 2 || !mysync.syncEnable())
    return false;
  if (brush->isBristle && brush->vors)
    for (int i = 0; i < brush->vorsCount; ++i) brush->vors[i].flag = 0;
  float x = 0, y = 0;
  prepare(e, x, y);
  drawOne(e, x, y);
  e.calculatePuts(x, y);
  if (validBrush(currentBrush))
    selectBrush(0, currentBrush);
  else
    selectEngine(0, brush, brform);
  return true;
}
