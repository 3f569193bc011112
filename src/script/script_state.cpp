// The state a replayed stroke depends on besides the brush: painting colours,
// area colour picks, perspective guides, symmetry, the view flip, the clone
// source and quick mask (`kActionMainColour` .. `kActionMirror`,
// `kActionViewFlip`, `kActionClone`, `kActionQuickMask`).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "aids/mirror.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/painting_colours.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_hooks.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

namespace {

// Copies the bits, not the value, so that an integer can travel in a list of floats. The result is
// not a usable number: 6 becomes a tiny fraction, and only bitsInt gives 6 back.
float intBits(int32_t v) {
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}
int32_t bitsInt(float f) {
  int32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

// An empty list passes, so players check the size as well.
bool allFinite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

// Cuts off the fraction before limiting, so 254.9 gives 254 and 300 gives 255.
int byteOf(float v) { return std::clamp(int(v), 0, 255); }

// Sector counts and rings a replayed symmetry may take.
constexpr int kMinCopies = 2, kMaxCopies = 100;
// Rings are recorded counting from 1, while the mirror's ringCount counts from 0.
constexpr int kMinRings = 1, kMaxRings = 10;

}  // namespace

// Both recorded sides must be positive, which also keeps the two ratios below from dividing by
// zero.
bool _script::fitting() const { return fitCanvas && recWidth > 0 && recHeight > 0; }

// A canvas 2000 wide replaying a script recorded at 1000 gives 2. Without fitting or a document it
// is 1, so recorded positions are used as they are.
float _script::widthRatio() const {
  if (!fitting() || !doc) return 1.0f;
  return float(doc[cd].canvas.width) / recWidth;
}

float _script::heightRatio() const {
  if (!fitting() || !doc) return 1.0f;
  return float(doc[cd].canvas.height) / recHeight;
}

// ---- Writers ----

void _script::addRecord_setMainColor() {
  areaPicked = false;
  // Steps back onto a colour action directly before, so that a run of colour changes leaves one
  // action and not one for each change.
  if (pos > 0 && actions[size_t(pos - 1)].type == kActionMainColour) --pos;
  _action& a = fresh(kActionMainColour, 0);
  a.fvals = {maincolor.r, maincolor.g, maincolor.b, secondcolor.r, secondcolor.g, secondcolor.b};
}

void _script::addRecord_pickAreaColor() {
  _trail trail("addRecord_pickAreaColor");
  if (pos > 0 && actions[size_t(pos - 1)].type == kActionAreaColour) --pos;
  _action& a = fresh(kActionAreaColour, 0);
  const _DOCUMENT& d = doc[cd];
  // The view angle and flip are stored with the point because the player sets both on the canvas
  // while it picks.
  a.fvals = {fargs[7], fargs[8], fargs[5], fargs[6], d.canvas.angle, d.mirrorView ? 1.0f : 0.0f};
}

void _script::addRecord_changeGuidesParam() {
  const _DOCUMENT& d = doc[cd];
  const _guides& g = d.guides;
  // The script keeps its own copy of the guides, and nothing is recorded while the document still
  // matches it.
  if (d.guidesMode == guidesMode && g.angle == guides.angle && g.spacing == guides.spacing &&
      g.x == guides.x && g.y == guides.y && g.x1 == guides.x1 && g.y1 == guides.y1 &&
      g.x2 == guides.x2 && g.y2 == guides.y2 && g.x3 == guides.x3 && g.y3 == guides.y3)
    return;
  _action& a = fresh(kActionGuides, 0);
  // The third point comes before the spacing and the second one after it; the player reads the
  // same uneven order.
  a.fvals = {float(d.guidesMode), g.angle, float(g.x),  float(g.y),  float(g.x1), float(g.y1),
             float(g.x3),         float(g.y3), g.spacing, float(g.x2), float(g.y2)};
  // Brings the copy up to date, so the next call compares against what was just recorded.
  guides = g;
  guidesMode = d.guidesMode;
  advance();
}

void _script::addRecord_changeMirParam() {
  const _DOCUMENT& d = doc[cd];
  if (!d.mirror) return;
  const _mirror& m = *d.mirror;
  // Cut to whole numbers before the comparison, so moving the count from 6.2 to 6.4 records
  // nothing. One is added to the rings here and taken off again by the player.
  const int copies = int(m.count.val), rings = int(m.ringCount.val) + 1;
  if ((m.on != 0) == (mirror.on != 0) && m.cx == mirror.cx && m.cy == mirror.cy &&
      m.ax == mirror.ax && m.ay == mirror.ay && copies == int(mirror.count.val) &&
      rings == int(mirror.ringCount.val) + 1 && m.distSource == mirror.distSource &&
      m.scaleRings == mirror.scaleRings && m.mode == mirror.mode)
    return;
  _action& a = fresh(kActionMirror, 0);
  a.fvals = {m.on ? 1.0f : 0.0f, float(m.cx), float(m.cy), float(m.ax), float(m.ay),
             intBits(copies), intBits(rings), m.distSource ? 1.0f : 0.0f,
             m.scaleRings ? 1.0f : 0.0f, float(m.mode)};
  mirror.on = m.on;
  mirror.cx = m.cx, mirror.cy = m.cy, mirror.ax = m.ax, mirror.ay = m.ay;
  mirror.count = m.count;
  mirror.ringCount = m.ringCount;
  mirror.distSource = m.distSource;
  mirror.scaleRings = m.scaleRings;
  mirror.mode = m.mode;
  advance();
}

void _script::addRecord_reverse() {
  const uint8_t flip = doc[cd].mirrorView ? 1 : 0;
  _action& a = fresh(kActionViewFlip, 0);
  a.ivals = {flip};
  lastFlip = doc[cd].mirrorView;
  advance();
}

void _script::addRecord_clone() {
  if (pos > 0 && actions[size_t(pos - 1)].type == kActionClone) --pos;
  _action& a = fresh(kActionClone, 0);
  // The reference layer is stored as a slot number here, not as an arrange value as the selection
  // actions do, and the player checks it against kLayerSlots.
  a.ivals = {myclone.sourceKind, doc[cd].refLayer, myclone.sourceX, myclone.sourceY, myclone.spare};
}

void _script::addRecord_qmask() {
  _action& a = fresh(kActionQuickMask, 1);
  // Subtype 0 starts the quick mask on replay, 1 confirms it.
  a.subtype = iargs[0] != 0 ? 1 : 0;
}

void _script::addRecord_docset() {
  _action& a = fresh(kActionDocSettings, 1);
  // Must be read before push_back, since the size at this moment is the index the new settings
  // will have.
  a.subtype = int(docsets.size());
  docsets.push_back(std::make_unique<_docset>());
  equateDocsets(docsets.back().get());
}

// ---- Players ----

void _script::play_setMainColor() {
  _trail trail("play_setMainColor");
  const _action& a = actions[size_t(pos)];
  if (a.fvals.size() < 3 || !allFinite(a.fvals)) return;
  const int r = byteOf(a.fvals[0]), g = byteOf(a.fvals[1]), b = byteOf(a.fvals[2]);
  // The second colour is optional: a record with only three values changes just the main one.
  if (a.fvals.size() > 5) {
    secondcolor.r = float(byteOf(a.fvals[3]));
    secondcolor.g = float(byteOf(a.fvals[4]));
    secondcolor.b = float(byteOf(a.fvals[5]));
  }
  // When the hook is set, it alone receives the main colour; otherwise the main colour and the
  // brush colour are set here.
  if (scripthooks.colorDop) {
    scripthooks.colorDop(r, g, b);
  } else {
    maincolor.r = float(r), maincolor.g = float(g), maincolor.b = float(b);
    setBrushColor(float(r), float(g), float(b));
  }
}

void _script::play_pickAreaColor() {
  _trail trail("play_pickAreaColor");
  const _action& a = actions[size_t(pos)];
  if (a.fvals.size() < 4 || !allFinite(a.fvals)) return;
  if (wacom) {
    wacom->tiltDirection = a.fvals[0];
    wacom->tiltAmount = a.fvals[1];
  }
  _DOCUMENT& d = doc[cd];
  const float x = a.fvals[2] * widthRatio(), y = a.fvals[3] * heightRatio();
  // The view is kept because the pick below runs with the recorded angle and flip. A record of
  // four values picks with the present view.
  const float angle = d.canvas.angle;
  const uint8_t flip = d.mirrorView;
  if (a.fvals.size() > 4) {
    d.canvas.angle = a.fvals[4];
    if (a.fvals.size() > 5) d.mirrorView = a.fvals[5] != 0 ? 1 : 0;
  }
  d.canvas.pickAreaColor(x, y);
  d.canvas.angle = angle;
  d.mirrorView = flip;
}

void _script::play_changeGuidesParam() {
  const _action& a = actions[size_t(pos)];
  if (a.fvals.size() < 11 || !allFinite(a.fvals)) return;
  _DOCUMENT& d = doc[cd];
  // One ratio serves both axes, so the angles between the guide points stay the same even if width
  // and height changed by different amounts.
  const float r = widthRatio();
  auto at = [&](size_t i) {
    return int32_t(std::clamp(double(a.fvals[i]) * r, -1e9, 1e9));
  };
  d.guidesMode = int32_t(std::clamp(a.fvals[0], -1.0f, 1e6f));
  _guides& g = d.guides;
  g.angle = a.fvals[1];
  g.x = at(2), g.y = at(3);
  g.x1 = at(4), g.y1 = at(5);
  g.x3 = at(6), g.y3 = at(7);
  // Keeps the spacing above zero, whatever the record or a small ratio gives.
  g.spacing = std::max(0.1f, a.fvals[8] * r);
  g.x2 = at(9), g.y2 = at(10);
  markWndDirty(kWndUp);
}

void _script::play_changeMirParam() {
  const _action& a = actions[size_t(pos)];
  if (a.fvals.size() < 10) return;
  _DOCUMENT& d = doc[cd];
  if (!d.mirror) return;
  const int copies = bitsInt(a.fvals[5]), rings = bitsInt(a.fvals[6]);
  // An impossible count drops the whole record before anything in the mirror has been changed.
  if (copies < kMinCopies || copies > kMaxCopies || rings < kMinRings || rings > kMaxRings) return;
  // Indexes 5 and 6 are left out because they hold integer bits, already checked by range above.
  for (int i : {0, 1, 2, 3, 4, 7, 8, 9})
    if (!std::isfinite(a.fvals[size_t(i)])) return;
  _mirror& m = *d.mirror;
  const double r = widthRatio();
  m.on = a.fvals[0] != 0 ? 1 : 0;
  m.cx = a.fvals[1] * r, m.cy = a.fvals[2] * r;
  m.ax = a.fvals[3] * r, m.ay = a.fvals[4] * r;
  m.count.val = m.count.val2 = float(copies);
  // The limit is raised when needed so that the recorded count fits: with a limit of 12 and 20
  // copies it becomes 20.
  m.count.max = std::max(m.count.max, float(copies));
  m.ringCount.val = m.ringCount.val2 = float(rings - 1);
  m.ringCount.max = std::max(m.ringCount.max, float(rings - 1));
  m.distSource = a.fvals[7] != 0 ? 1 : 0;
  m.scaleRings = a.fvals[8] != 0 ? 1 : 0;
  m.mode = std::clamp(int(a.fvals[9]), 0, 1);
  markWndDirty(kWndUp);
}

void _script::play_reverse() {
  const _action& a = actions[size_t(pos)];
  if (a.ivals.empty()) return;
  _DOCUMENT& d = doc[cd];
  const bool want = a.ivals[0] != 0;
  // Needed because reverseCanvas is given no target, so it may only be called when the view really
  // differs.
  if (want == (d.mirrorView != 0)) return;
  if (stopRequest) {
    d.canvas.reverseCanvas();
  } else {
    d.mirrorView = want ? 1 : 0;
  }
}

void _script::play_clone() {
  const _action& a = actions[size_t(pos)];
  if (a.ivals.size() < 4) return;
  const int kind = a.ivals[0], ref = a.ivals[1];
  if (kind < 0 || kind > 2) return;
  if (ref != kNoLayer && (ref < 0 || ref >= kLayerSlots)) return;
  // Every check comes before the first assignment, so a refused record leaves the clone source as
  // it was.
  if (a.ivals.size() > 4 && (a.ivals[4] < 0 || a.ivals[4] > 2)) return;
  _DOCUMENT& d = doc[cd];
  myclone.sourceKind = kind;
  d.refLayer = ref;
  if (fitting()) {
    myclone.sourceX = int(double(a.ivals[2]) * widthRatio());
    myclone.sourceY = int(double(a.ivals[3]) * heightRatio());
  } else {
    myclone.sourceX = a.ivals[2];
    myclone.sourceY = a.ivals[3];
  }
  myclone.offsetFixed = 0;
  if (brush) brush->referenceSize += 0.0001f;
  if (a.ivals.size() > 4) myclone.spare = a.ivals[4];
}

void _script::play_qmask() {
  const _action& a = actions[size_t(pos)];
  _DOCUMENT& d = doc[cd];
  // A start while the mask is on, or a confirm while it is off, does nothing.
  if (a.subtype == 0) {
    if (!d.quickMask.on) d.quickMask.Start();
  } else if (d.quickMask.on) {
    d.quickMask.Confirm(true);
  }
}
