#include "stroke/stroke_globals.h"

#include "foundation/options.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stabiliser_settings.h"

std::atomic<int32_t> blendmode{0};
_mshaders shad;
_stabglob stabglob;
_mazok mazok[2];
_sync mysync;
_stabpresets stabpresets;
uint32_t g_frameBuffer = 0;
uint8_t dilurfl = 0;
_clone myclone;

void linkStabiliserOptions() {
  _stabilizer& g = stabglob.global;
  setOptionSlot(kOptStabLongHold, &g.longHold);
  setOptionSlot(kOptStabScreenSpace, &g.screenSpace);
  setOptionSlot(kOptStabSmoothingByFollow, &g.smoothingByFollow);
  setOptionSlot(kOptStabCursorOptionA, &g.cursorOptionA);
  setOptionSlot(kOptStabCursorOptionB, &g.cursorOptionB);
  setOptionSlot(kOptStabTimingRules, &g.timingRules);
  setOptionSlot(kOptStabCatchUp, &g.catchUp);
  setOptionSlot(kOptStabPressureFadeIn, &g.pressureFadeIn);
  setOptionSlot(kOptStabPressureCurve, &g.pressureCurve);
  setOptionSlot(kOptStabTaperToZero, &g.taperToZero);
  setOptionSlot(kOptStabFinishToRelease, &g.finishToRelease);
  setOptionSlot(kOptStabReleaseDelay, &g.releaseDelay);
  setOptionSlot(kOptStabCurve, &g.curve);
  setOptionSlot(kOptStabPressureSmoothing, &g.pressureSmoothing);
  setOptionSlot(kOptStabStartJumpTime, &g.startJumpTime);
}

namespace {
// The preferences file carries the global stabiliser.
const bool stabiliserOptionsLinked = (linkStabiliserOptions(), true);
}  // namespace
