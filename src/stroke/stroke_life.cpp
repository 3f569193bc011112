#include "stroke/stroke_life.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/clone_source.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/single_dab.h"
#include "stroke/stabilizer.h"
#include "stroke/stroke_globals.h"

constinit _strokehooks strokehooks{};

namespace {

// The number of pen-down runs queued behind the one being drawn.
int runIndex(const _mazok& m) { return m.runs.empty() ? 0 : int(m.runs.size()) - 1; }

// The canvas point of a sample, with the sample's pen values.
_point canvasPoint(const _strokesample& at) {
  _point p = calPoint(at.x, at.y);
  p.pressure = at.pressure;
  p.tilt = at.tilt;
  return p;
}

// Tells that a stroke ended (the script records it).
void recordStrokeEnd() { noteChangeOf(_changekind::strokeEnded, cd); }

// A run has been drawn and merged: the next queued run becomes current, or
// every run is freed.
void nextRun(const _strokeparts& s) {
  _mazok* engine = s.engines;
  const bool queued = engine[0].runs.size() > 1;
  engine[0].mazp_onEndMazok();
  if (s.partner || engine[1].runs.size() > 0) engine[1].mazp_onEndMazok();
  if (!queued) return;
  // The merge cleared the stroke textures; the queued run mixes with the
  // layer as it is now.
  seedDirectMixing();
  s.doc->canvas.strokeActive.store(1);
}

// The first pass of an after-correction stroke is done: the engines draw the
// same points again, now with the stroke's whole length known.
void afterCorrectionRestart(const _strokeparts& s) {
  _mazok& m = s.engines[cm];
  m.strokeRange(-1);
  s.engines[0].pointsDrawn = s.engines[1].pointsDrawn = 0;
  m.mlayerToClayer();
  // The redraw starts with the dirt the first pass left, and clean otherwise.
  shad.getDirty(5);
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  shad.prepareBlur();
  shad.putDirty();
  seedDirectMixing();
  aftcor = 2;
}

// Ends the run the active engine has drawn. False when the turn must end
// without a frame.
bool endOfRun(const _strokeparts& s) {
  _mazok* engine = s.engines;
  _mazok& m = engine[cm];
  if (runIndex(engine[0]) == 0) {
    wacom->setStopRequest(1);
    // Later points read the document's own view.
    if (strokehooks.releaseTabletView) strokehooks.releaseTabletView();
  }
  ifNothingDraw_cm0();
  if (aftcor == 1) {
    afterCorrectionRestart(s);
    return false;
  }
  recordStrokeEnd();
  for (int v = 0; v < 2; v++) engine[v].resetAfterStroke();
  _DOCUMENT& d = *s.doc;
  if (runIndex(engine[0]) == 0) d.canvas.strokeActive.store(0);
  m.mlayerToClayer();
  // A dirty brush keeps the colour its GPU mixing ended with.
  shad.getDirty(2);
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  if (strokehooks.countStroke) strokehooks.countStroke(d);
  // The next upload check uploads at once.
  d.canvas.strokeopt.skipCount = 10000;
  // A run queued behind this stroke starts its blur afresh.
  shad.prepareBlur();
  if (aftcor == 2) {
    aftcor = 1;
    if (strokehooks.showCanvas) strokehooks.showCanvas();
  }
  wacom->setStrokeWord(0);
  nextRun(s);
  if (aftcor == 1 && cd == 1) d.canvas.drawSubImage();
  if (m.pointsDrawn < m.pointsReady) m.startDraw();
  return true;
}

}  // namespace

// How long a turn may go on drawing a stroke's path after its first call:
// a third of a frame at 60 Hz, so that the frame and the input keep their pace.
constexpr double kDrawSecondsPerTurn = 0.005;

_strokeparts strokeParts(_brush* b, int32_t index) {
  _strokeparts s;
  s.engines = mazok;
  s.brush = b;
  s.brushIndex = index;
  if (b && b->doubleOn && b->partner >= 0 && size_t(b->partner) < brushf.size()) {
    s.partner = &brushf[size_t(b->partner)];
    s.partnerIndex = b->partner;
  }
  s.doc = doc ? &doc[cd] : nullptr;
  return s;
}

_strokesample tabletSample(float x, float y, double seconds) {
  _strokesample at;
  at.x = x;
  at.y = y;
  at.seconds = seconds;
  // As the view reads the pen for a point: the pen's pressure while it is
  // near the tablet, else the mouse's.
  at.pressure = wacom && wacom->penInProximity ? std::min(1.0f, wacom->pressure) : 0.99f;
  at.tilt = wacom ? wacom->tiltAmount : 0;
  return at;
}

// ======== Press =====================================================================

void strokePenDown(const _strokeparts& s, const _strokesample& at) {
  _brush& b = *s.brush;
  _DOCUMENT& d = *s.doc;
  b.stab.followFactor = std::pow(1 - b.stab.strength.val, 1.5f);
  if (strokehooks.colourBeforeStroke) strokehooks.colourBeforeStroke();
  // The GPU brush's wet state starts clean, but for the dirt it keeps.
  shad.clearTexture(&shad.blendTexture);
  shad.clearTexture(&shad.partnerBlendTexture);
  shad.putDirty();
  if (strokehooks.holdTabletView) strokehooks.holdTabletView(d);
  // The perspective guides keep the stroke on the fan line through its
  // start; the start itself is mapped free.
  d.guides.strokeStarting();
  _point press = canvasPoint(at);
  d.guides.strokeStarted(press.x, press.y);
  // With the magnet the stroke starts on the ruler's anchor.
  const _ruler& ruler = d.ruler;
  if (ruler.active && d.guides.magnet) press.x = ruler.startx, press.y = ruler.starty;
  // A cloning brush takes its offset to the source at the press.
  myclone.makeClick();
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !s.partner) continue;
    // The press opens the engines' runs; the main brush stays the painting
    // brush.
    selectEngine(v, s.brush, brform);
    _mazok& m = s.engines[v];
    m.penDown.store(1);
    m.resetStabTimers();
    d.canvas.strokeActive.store(1);
    m.mazp_onMouseDown();
    const int r = m.mazp_getMn();
    _mazpoints& run = m.runs[size_t(r)];
    if (run.points.empty()) run.points.resize(100);
    run.points[0] = press;
    run.points[0].seed = std::rand();
    run.lastIndex = 0;
    if (r == 0) {
      if (v == 0) {
        // The GPU blur textures start the stroke afresh, or with the dirt the
        // brush keeps.
        shad.prepareBlur();
        dilurfl = directMixing();
        seedDirectMixing();
      }
      m.publishRun0();
    }
  }
  selectEngine(0, s.brush, brform);
}

// ======== Points ====================================================================

void strokePoint(const _strokeparts& s, const _strokesample& at) {
  s.engines[0].pen = s.engines[1].pen = at;
}

// ======== Release ===================================================================

int strokePenUp(const _strokeparts& s, float x, float y) {
  _stabilizer& st = s.brush->stab;
  _mazok* engine = s.engines;
  const float delay = st.releaseDelay.val;
  if (delay > 0 && delay / 5 > st.releaseTimer && engine[0].penDown.load() && engine[0].curRun == 0) {
    st.releasing = 1;
    wacom->penDown = 1;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return 0;
  }
  st.releaseTimer = 0;
  st.releasing = 0;
  wacom->penDown = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !s.partner) continue;
    _mazok& m = engine[v];
    if (!m.penDown.load()) continue;
    const int index = v == 1 ? s.partnerIndex : s.brushIndex;
    m.penDown.store(0);
    m.mazp_beforeStab();
    m.lastPoint(x, y, index);
    m.mazp_afterStab();
    if (!m.runs.empty()) m.runs[size_t(m.curRun)].peakPressure = wacom->strokeWord;
    wacom->setStrokeWord(0);
  }
  return 1;
}

// ======== Turn ======================================================================

bool strokeTurn(const _strokeparts& s) {
  for (int v = 1; v >= 0; v--) {
    if (v == 1 && !s.partner) continue;
    _brush* painting = v == 1 ? s.partner : s.brush;
    selectEngine(v, painting, listedFormOf(*painting));
    _mazok& e = s.engines[v];
    if (e.penDown.load() && e.pointsDrawn >= 0 && (aftcor != 2 || runIndex(e) != 0)) {
      e.frameTime = e.pen.seconds;
      e.mazp_beforeStab();
      e.stabilizer2(canvasPoint(e.pen), e.pen.x, e.pen.y, v == 1 ? s.partnerIndex : s.brushIndex);
      e.mazp_afterStab();
    }
    e.pointsReady = e.pointsPublished.load();

    const bool dot = ifNothingDraw_cm1();
    _mazok& m = s.engines[cm];
    // A tap followed at once by the next pen-down still draws one dab.
    if (cm == 0 && runIndex(m) > 0 && !m.runs.empty() && m.runs[0].lastIndex <= 1) {
      _mazpoints& first = m.runs[0];
      if (first.points.size() < 3) first.points.resize(3);
      first.points[1] = first.points[2] = first.points[0];
      first.lastIndex = 2;
      m.publishRun0();
      m.pointsReady = m.pointsPublished.load();
    }
    const bool released = !m.penDown.load() || runIndex(m) > 0;
    const bool due = int32_t(m.pointsDrawn) >= int32_t(m.pointsReady) - 2 &&
                     (dot || (released && m.pointsDrawn != 0 && cm == 0));
    if (!due) {
      if (m.pointsDrawn < m.pointsReady) {
        try {
          m.drawForTurn(kDrawSecondsPerTurn);
        } catch (...) {
          mtry.myCatch("startDraw");
          return false;
        }
      }
      continue;
    }
    if (!endOfRun(s)) return false;
    // A time-lapse frame for each stroke, taken after the stroke's last dabs
    // reached the canvas textures.
    if (strokehooks.timelapseFrame) strokehooks.timelapseFrame(*s.doc);
  }
  return true;
}
