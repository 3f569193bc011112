#include "stroke/stabilizer.h"

namespace {

void keepCurrent(_property& p, const _property& fresh) {
  const float cur = p.val2;
  p = fresh;
  p.val2 = cur;
}

}  // namespace

void _stabilizer::init() {
  const _stabilizer d;
  strength = d.strength;
  followFactor = d.followFactor;
  activeBelow = d.activeBelow;
  keepCurrent(curve, d.curve);
  catchUp = d.catchUp;
  longHold = d.longHold;
  keepCurrent(releaseDelay, d.releaseDelay);
  releasing = d.releasing;
  releaseTimer = d.releaseTimer;
  zeroPressureOnce = d.zeroPressureOnce;
  finishToRelease = d.finishToRelease;
  cursorOptionA = d.cursorOptionA;
  screenSpace = d.screenSpace;
  cursorOptionB = d.cursorOptionB;
  keepCurrent(pressureSmoothing, d.pressureSmoothing);
  smoothingByFollow = d.smoothingByFollow;
  keepCurrent(pressureCurve, d.pressureCurve);
  pressureFadeIn = d.pressureFadeIn;
  taperToZero = d.taperToZero;
  timingRules = d.timingRules;
  keepCurrent(startJumpTime, d.startJumpTime);
}
