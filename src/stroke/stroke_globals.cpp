/*
 * Defines the stroke engine's shared objects and, while the program initialises, connects them to
 * change notices and option slots. Both connections use objects defined above them, and objects in
 * one source file are initialised from top to bottom, so that order has to stay.
 */
#include "stroke/stroke_globals.h"

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "foundation/options.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stabiliser_settings.h"

std::atomic<int32_t> blendmode{0};
_mshaders shad;
_stabglob stabglob;
// Entry 0 paints the main brush and entry 1 its partner; mlayerToClayer returns at once on entry
// 1.
_mazok mazok[2];
_sync mysync;
_stabpresets stabpresets;
uint32_t g_frameBuffer = 0;
uint8_t dilurfl = 0;
_clone myclone;

namespace {

// The painting engine keeps a copy of the current layer and of the
// composite below it in its textures: it follows the model's changes.
void mirrorHearsChange(const _change& c) {
  switch (c.kind) {
    case _changekind::layerPixels:
      // A notice without a document, with an index out of range or for a document without layers
      // is dropped before anything is indexed.
      if (doc && c.document >= 0 && c.document < kDocumentCount && doc[c.document].layers &&
          c.layer >= 0 && c.layer < kLayerSlots)
        shad.copyLayerToTextures(&doc[c.document].layers[c.layer], c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
      break;
    case _changekind::underlayer:
      shad.copyUnderlayerToTextures(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
      break;
    case _changekind::documentReset:
      shad.docInit();
      break;
    // Other kinds, such as strokeEnded, leave the textures alone; the stroke merge refreshes them
    // itself.
    default:
      break;
  }
}

// The comma expression registers the listener for its side effect and yields true.
const bool mirrorListens = (listenToChanges(mirrorHearsChange), true);

}  // namespace

void linkStabiliserOptions() {
  // The slots receive addresses inside this static object, which stay valid until the program
  // exits.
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
