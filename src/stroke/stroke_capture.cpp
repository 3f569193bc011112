// The raw-point runs of a stroke, their publication to the path
// interpolation, the stroke queue, and the stroke's bookkeeping between
// pen-down and merge.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

constexpr int64_t kRunStep = 100;

void emptyRect(int32_t r[4]) { std::memcpy(r, kEmptyRect, sizeof(kEmptyRect)); }

}  // namespace

// ---- Brush lookup ----------------------------------------------------------

_brush* strokeMainBrush() {
  if (currentBrush >= 0 && currentBrush < int(brushf.size())) return &brushf[size_t(currentBrush)];
  return brush;
}

_brush* strokePartnerBrush() {
  _brush* b = strokeMainBrush();
  if (!b || !b->doubleOn) return nullptr;
  const int p = b->partnerCopy;
  if (p < 0 || p >= int(brushf.size()) || &brushf[size_t(p)] == b) return nullptr;
  return &brushf[size_t(p)];
}

void strokeSelectEngine(int k) {
  _brush* b = k == 1 ? strokePartnerBrush() : strokeMainBrush();
  if (!b) return;
  // A brush whose form is not in the list keeps the current form.
  const bool listed = b->formIndex >= 0 && b->formIndex < int(brformf.size());
  selectEngine(k, b, listed ? &brformf[size_t(b->formIndex)] : brform);
}

// ---- Runs ------------------------------------------------------------------

void _mazok::mazp_onMouseDown() {
  runs.emplace_back();
  curRun = int32_t(runs.size()) - 1;
  runs.back().points.resize(size_t(kRunStep));
  runs.back().lastIndex = 0;
}

int _mazok::mazp_getMn() {
  if (runs.empty()) {
    runs.emplace_back();
    runs.back().points.resize(size_t(kRunStep));
    curRun = 0;
    return 0;
  }
  return int(runs.size()) - 1;
}

void _mazok::mazp_beforeStab() {
  if (runs.empty()) {
    runs.emplace_back();
    runs.back().points.resize(size_t(kRunStep));
    curRun = 0;
  }
  _mazpoints& run = runs.back();
  // The stabiliser appends at most a few dozen points per turn (the pen-up
  // finish adds twelve); 100 free slots always cover one turn.
  while (int64_t(run.points.size()) - run.lastIndex - 1 < kRunStep)
    run.points.resize(run.points.size() + size_t(kRunStep));
  run.publishFrom = run.lastIndex;
}

void _mazok::mazp_afterStab() {
  if (runs.size() != 1) return;
  _mazpoints& run = runs[0];
  // `points` has a fixed room: a stroke longer than it stops growing there.
  int64_t last = run.lastIndex;
  if (last >= pointCapacity) last = pointCapacity - 1;
  for (int64_t i = run.publishFrom < 0 ? 0 : run.publishFrom; i <= last; ++i)
    points[i] = run.points[size_t(i)];
  pointsPublished.store(last);
}

void _mazok::resetStabTimers() {
  sinceTarget = sinceEmit = strokeAge = holdTime = pressureRamp = ropeTime = 0;
}

void _mazok::publishRun0() {
  if (runs.empty()) return;
  _mazpoints& run = runs[0];
  int64_t last = run.lastIndex;
  if (last >= pointCapacity) last = pointCapacity - 1;
  for (int64_t i = 0; i <= last; ++i) points[i] = run.points[size_t(i)];
  pointsPublished.store(last);
}

bool _mazok::strokeEndDue(bool isPartner, bool partnerDotDrawn) const {
  const bool released = !penDown.load() || runs.size() > 1;
  if (!released) return false;
  if (isPartner ? !partnerDotDrawn && pointsDrawn == 0 : pointsDrawn == 0) return false;
  return pointsDrawn >= pointsReady - 2;
}

void _mazok::startDraw() {
  if (!doc || cd < 0) return;
  _trail::around("startDraw", [&] {
    _DOCUMENT& d = doc[cd];
    if (!d.layers || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
    _brush* main = strokeMainBrush();
    const bool joined = main && main->doubleOn && strokeSyncColor(*main);
    if (seaml.on && !segmentOpen && !(joined && mazok[1 - (this == &mazok[1])].segmentOpen))
      seaml.resetRect();
    bezierDraw(d.layers[d.currentLayer]);
    shad.afterDabs(false);
  });
}

void _mazok::drawForTurn(double budget) {
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  for (;;) {
    const int64_t drawn = pointsDrawn;
    const float resume = resumeSample;
    const uint8_t pen = penDown.load();
    startDraw();
    // Only the segment the call cut short goes on: a new segment starts in
    // a later turn, as it would have, with the points that turn brings for
    // its end tangent. Wrap-around mode keeps its changed rectangle per call.
    if (pointsDrawn != drawn || resumeSample == resume || seaml.on || penDown.load() != pen) return;
    if (std::chrono::duration<double>(clock::now() - start).count() >= budget) return;
  }
}

void _mazok::resetAfterStroke() {
  symmetryForms.clear();
  symmetryFormNext = 0;
  joinsOn.store(0);
  joinCount = 1;
  pointsDrawn = 0;
  pointsReady = 0;
  pointsPublished.store(0);
  prevEndAngle = prevEndHandle = 0;
  segmentOpen = 0;
  resumeSample = 0;
  dabCount = 0;
  blur.firstDab = 1;
}

void _mazok::mazp_onEndMazok() {
  if (runs.size() > 1) {
    runs.erase(runs.begin());
    curRun = int32_t(runs.size()) - 1;
    pointsDrawn = 0;
    publishRun0();
    pointsReady = pointsPublished.load();
    return;
  }
  runs.clear();
  runs.shrink_to_fit();
  curRun = 0;
}

void _mazok::resetOnError() {
  joinsOn.store(0);
  joinCount = 1;
  pointsDrawn = 0;
  pointsReady = 0;
  prevEndAngle = prevEndHandle = 0;
  penDown.store(0);
  segmentOpen = 0;
  resumeSample = 0;
  emptyRect(strokeRect);
  emptyRect(lastDabRect);
}

// ---- Lengths and the partner's mask ---------------------------------------

float _mazok::strokeRange(int n) {
  const bool all = n == -1;
  int64_t last = all ? pointsReady - 1 : n;
  if (last >= pointCapacity) last = pointCapacity - 1;
  if (last < 1) {
    if (all) strokeLength = 0;
    return 0;
  }
  const bool joins = joinsOn.load() != 0;
  float sum = 0;
  for (int64_t i = 1; i <= last; ++i) {
    bool jump = false;
    if (joins)
      for (int k = 1; k < joinCount && k < 1000; ++k)
        if (joinIndex[k] == i) jump = true;
    if (jump) continue;
    sum += getgipf(float(points[i - 1].x), float(points[i - 1].y), float(points[i].x),
                   float(points[i].y));
  }
  if (all) strokeLength = sum;
  return sum;
}

void _mazok::clearMask(int, int, int, int) {
  if (!doc || cd < 0 || !doc[cd].strokeMask) return;
  _DOCUMENT& d = doc[cd];
  const int32_t* r = mazok[1].strokeRect;
  const int w = d.canvas.width, h = d.canvas.height;
  if (r[0] > r[2] || r[1] > r[3] || r[0] < 0 || r[1] < 0 || r[1] >= h || r[0] >= w) return;
  for (int y = r[1]; y < r[3] && y < h; ++y) {
    const int x2 = r[2] < w ? r[2] : w;
    if (x2 > r[0]) std::memset(d.strokeMask + size_t(y) * size_t(w) + size_t(r[0]), 0,
                               size_t(x2 - r[0]) * sizeof(uint16_t));
  }
}

// ---- Double-brush links ---------------------------------------------------

void _sync::calc(int type, _control** ctrl) {
  if (cm != 1 || !ctrl) return;
  _brush* main = strokeMainBrush();
  if (!main) return;
  bool linked = false;
  switch (type) {
    case 0: linked = strokeSyncSize(*main); break;
    case 1: linked = strokeSyncOpacity(*main); break;
    case 4: linked = strokeSyncBlending(*main); break;
    case 9: linked = strokeSyncAngle(*main); break;
    case 12: linked = strokeSyncPack(*main); break;
    case 18:
    case 19: linked = strokeSyncSqueeze(*main); break;
    default: break;
  }
  if (linked) *ctrl = &main->ctrl[type];
}

bool _sync::syncEnable() {
  _brush* main = strokeMainBrush();
  if (!main) return false;
  // Every link but the colour link, which only decides how the partner's
  // dabs are routed.
  for (int k = 0; k < kFollowFlags; ++k)
    if (k != 1 && main->follow[k]) return true;
  return false;
}

// ---- The error handler's share ---------------------------------------------

namespace {

[[maybe_unused]] const bool errorSlotsFilled = [] {
  mtryslots.dumpGroup[4] = [](_trycatch& t) {
    t.addToStrInt("cm", cm, true);
    t.addToStrInt("curp", int(mazok[0].pointsDrawn), true);
    t.addToStrInt("numofp", int(mazok[0].pointsReady), true);
  };
  mtryslots.repairStartDraw = [] {
    for (_mazok& e : mazok) e.resetOnError();
    if (!doc || cd < 0 || !doc[cd].isOpen()) return;
    _DOCUMENT& d = doc[cd];
    // The buffer goes back to its empty value, not to zeros: a zero pixel
    // reads as touched and transparent, which a direct-mix merge would
    // write into the layer.
    d.clearLdataf();
    d.canvas.strokeActive.store(0);
    d.refresh();
    d.canvas.drawSubImage();
  };
  return true;
}();

}  // namespace
