/*
 * Reads and switches the three globals that say which engine paints, and lends them out for the
 * length of a scope.
 */
#include "brush/painting_engine.h"

#include "brush/brush_globals.h"

_paintingengine paintingEngine() { return {cm, brush, brform}; }

void selectEngine(int32_t engine, _brush* b, _brform* f) {
  cm = engine;
  brush = b;
  brform = f;
}

_brform* listedFormOf(const _brush& b) {
  return b.formIndex >= 0 && b.formIndex < numberOfBrforms && size_t(b.formIndex) < brformf.size()
             ? &brformf[size_t(b.formIndex)]
             : nullptr;
}

_lentengine::_lentengine(int32_t engine, _brush* b) : keptEngine_(cm), keptBrush_(brush) {
  selectEngine(engine, b, brform);
}

// Passes the form current now, so a form selected during the loan stays selected.
_lentengine::~_lentengine() { selectEngine(keptEngine_, keptBrush_, brform); }
