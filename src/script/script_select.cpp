// Selection actions (`kActionSelect`) and fill actions (`kActionFill`): the
// writer takes the tool settings the operation read, the player sets them to the recorded
// values, scales canvas positions to the current canvas, runs the operation
// and gives the user's settings back.
#include <algorithm>
#include <cmath>

#include "brush/brush_globals.h"
#include "deform/warp_tool.h"
#include "document/document.h"
#include "filters/filters_globals.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "script/script.h"
#include "selection/clipboard.h"
#include "selection/colour_range.h"
#include "selection/fills.h"
#include "selection/refine_edge.h"
#include "selection/selection_globals.h"
#include "selection/transform_gizmo.h"
#include "ui/messages.h"
#include "ui/redraw.h"

namespace {

// Sub-operations 0 to 14 are the ones play_selectOperation has cases for; the writer stores no
// values for a number outside them.
constexpr int kSelectOps = 15;
// The caller's number of a quick move of the selected pixels.
constexpr int kQuickMove = 333;
// Two doubles for each mesh point: 8 handles and 8 inner handles take 32, which leaves 8 for the
// four corners.
constexpr size_t kWarpValues = 40;
// Fill textures are scaled within these sides.
constexpr float kMinTile = 1, kMaxTile = 4096;
// Lasso points a replay may hand to the selection.
constexpr int32_t kMaxLassoPoints = 1 << 20;

_DOCUMENT& current() { return doc[cd]; }

// Layers are recorded by their arrange value and not by slot, and a replay looks the slot up again
// with findId. Without layers, or with a slot out of range, -1 is recorded.
int arrangeOfSlot(const _DOCUMENT& d, int slot) {
  return d.layers && slot >= 0 && slot < kLayerSlots ? d.layers[slot].arrange : -1;
}

// The slot of a recorded reference layer; slot 0 when none has it.
int refSlot(const _DOCUMENT& d, int arrange) {
  // The result of findId is checked against kLayerSlots because callers use it as a slot number.
  const int s = d.findId(arrange);
  return s >= 0 && s < kLayerSlots ? s : 0;
}

// Tests the half-open range [from, to) and stops at the end of the vector, so a list that is too
// short still passes. Callers therefore check the size first.
bool finiteAll(const std::vector<float>& v, size_t from, size_t to) {
  for (size_t i = from; i < to && i < v.size(); ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// A canvas position scaled by r, within what an int holds.
int scaled(float v, float r) { return int(std::clamp(double(v) * r, -1e9, 1e9)); }

// The wand's and the bucket's shared settings, kept for a replay.
struct _sharedsettings {
  // Only the current value of each parameter is kept, since applyShared reads the limits but does
  // not change them.
  float tolerance, closeGaps, grow, gapRadius;
  uint8_t sampleAll, sampleReference, antialias;
  int32_t refLayer, maintool;

  // Constructing the object takes the snapshot, so it has to be declared before the first setting
  // is changed. refLayer comes from the current document, the rest from globals.
  _sharedsettings()
      : tolerance(selopt.tolerance.val), closeGaps(selopt.closeGaps.val), grow(selopt.grow.val),
        gapRadius(selopt.gapRadius.val), sampleAll(selopt.sampleAll), sampleReference(selopt.sampleReference),
        antialias(selopt.antialias), refLayer(current().refLayer), maintool(::maintool) {}
  // Writes refLayer to whichever document is current now, so the current document must be the same
  // one as at construction. No destructor calls this; each user must reach the call itself.
  void restore() const {
    selopt.tolerance.val = tolerance;
    selopt.closeGaps.val = closeGaps;
    selopt.grow.val = grow;
    selopt.gapRadius.val = gapRadius;
    selopt.sampleAll = sampleAll;
    selopt.sampleReference = sampleReference;
    selopt.antialias = antialias;
    current().refLayer = refLayer;
    ::maintool = this->maintool;
  }
};

// Sets the shared settings from ivals (tool, x, y, all, reference, arrange)
// and the first four fvals.
void applyShared(const _action& a) {
  // Reads ivals up to index 5 and fvals up to index 3 without a size check. The wand case asks for
  // 7 and 4 values beforehand, the bucket case for 12 and 8.
  _DOCUMENT& d = current();
  ::maintool = a.ivals[0];
  selopt.sampleAll = a.ivals[3] != 0;
  selopt.sampleReference = a.ivals[4] != 0;
  d.refLayer = refSlot(d, a.ivals[5]);
  // Clamped to the limits of the live parameter, so a recorded value outside them becomes the
  // nearest limit.
  selopt.tolerance.val = std::clamp(a.fvals[0], selopt.tolerance.min, selopt.tolerance.max);
  selopt.closeGaps.val = std::clamp(a.fvals[1], selopt.closeGaps.min, selopt.closeGaps.max);
  selopt.grow.val = std::clamp(a.fvals[2], selopt.grow.min, selopt.grow.max);
  selopt.gapRadius.val = std::clamp(a.fvals[3], selopt.gapRadius.min, selopt.gapRadius.max);
}

// Assigns both lists and so drops what they held. Callers append their own values afterwards,
// which puts them at ivals[6] and fvals[4] onwards, where the players look for them.
void recordShared(_action& a, int x, int y) {
  const _DOCUMENT& d = current();
  a.ivals = {::maintool, x, y, selopt.sampleAll, selopt.sampleReference, arrangeOfSlot(d, d.refLayer)};
  a.fvals = {selopt.tolerance.val, selopt.closeGaps.val, selopt.grow.val, selopt.gapRadius.val};
}

// The fill-texture settings a bucket replay sets, kept for the user.
struct _filltexsettings {
  // The member initialisers read the live settings, so declaring an object is what takes the
  // snapshot.
  int32_t blendMode = filltex.blendMode, texture = filltex.texture;
  uint8_t invert = filltex.invert, mode = filltex.mode, mirror = filltex.mirror;
  float opacity = filltex.opacityParam.val, tile = filltex.tileSizeParam.val;
  float offsetX = filltex.offsetXParam.val, offsetY = filltex.offsetYParam.val;

  void restore() const {
    filltex.blendMode = blendMode, filltex.texture = texture;
    filltex.invert = invert, filltex.mode = mode, filltex.mirror = mirror;
    filltex.opacityParam.val = opacity, filltex.tileSizeParam.val = tile;
    filltex.offsetXParam.val = offsetX, filltex.offsetYParam.val = offsetY;
  }
};

// Colour range from its recorded options, ranges and samples, confirmed at once.
void playColourRange(const _action& a) {
  // The eight leading floats are three upper and lower pairs, the softness and one value that is
  // not used here. Samples follow from index 8, three floats each, so n = 2 needs 8 + 6 = 14
  // floats.
  if (a.ivals.size() < 5 || a.fvals.size() < 8) return;
  const int32_t n = a.ivals[4];
  // The sign and upper limit of n are tested before it is converted to size_t, where a negative
  // count would turn into a huge one.
  if (n < 0 || n > _colorrange::kMaxSamples || a.fvals.size() < 8 + 3 * size_t(n) ||
      !finiteAll(a.fvals, 0, 8 + 3 * size_t(n)))
    return;
  crange.start(_rgba{});
  if (!crange.active) return;
  crange.invertWeights = a.ivals[0] != 0;
  crange.addSamples = a.ivals[1] != 0;
  crange.fromLayer = a.ivals[2] != 0;
  crange.combineMode = std::clamp(a.ivals[3], 0, 2);
  // Upper ends stay within 0.5 to 1 and lower ends within 0 to 0.5, so a recorded pair can never
  // cross. The parameter's val carries the upper end and its min the lower.
  const auto upper = [](float v) { return std::clamp(v, 0.5f, 1.0f); };
  const auto lower = [](float v) { return std::clamp(v, 0.0f, 0.5f); };
  crange.hueRange.val = upper(a.fvals[0]), crange.hueRange.min = lower(a.fvals[1]);
  crange.satRange.val = upper(a.fvals[2]), crange.satRange.min = lower(a.fvals[3]);
  crange.briRange.val = upper(a.fvals[4]), crange.briRange.min = lower(a.fvals[5]);
  crange.softness.val = std::clamp(a.fvals[6], 0.0f, 1.0f);
  // Replaces whatever samples start left, so only the recorded ones take part in the calculation.
  crange.samples.assign(size_t(n), _hsb{});
  for (int32_t i = 0; i < n; ++i)
    crange.samples[size_t(i)] = {a.fvals[8 + 3 * size_t(i)], a.fvals[9 + 3 * size_t(i)], a.fvals[10 + 3 * size_t(i)]};
  crange.makeData();
  crange.calculate();
  crange.confirm();
}

}  // namespace

void _script::addRecord_selectOperation() {
  _trail trail("addRecord_selectOperation");
  const int op = iargs[0];
  _action& a = fresh(kActionSelect, op == 8 && iargs[1] == 0 ? 0 : 1);
  a.subtype = op;
  // The action already exists at this point, so an unknown operation leaves a record with its
  // subtype but none of the values below. The player's default case then does nothing with it.
  if (op < 0 || op >= kSelectOps) return;
  _DOCUMENT& d = current();
  switch (op) {
    case 0:
      a.ivals = {arrangeOfSlot(d, iargs[1]), iargs[2] != 0, iargs[3] != 0};
      break;
    case 4: {
      // fargs holds x, y pairs, so an odd last float is dropped: 7 floats give 3 points and 6
      // values. The cap is the one the player tests, so a longer lasso is cut short here and not
      // refused there.
      const int32_t n = int32_t(std::min<size_t>(fargs.size() / 2, kMaxLassoPoints));
      a.ivals = {n, ::maintool, selopt.antialias};
      a.fvals.assign(fargs.begin(), fargs.begin() + 2 * size_t(n));
      // The other writers read the list at its usual size.
      fargs.assign(10, 0.0f);
      break;
    }
    case 5:
      // The held shift key and the option are merged into one flag, because a replay has no key to
      // read and sets selopt.constrain from it.
      a.ivals = {::maintool, selopt.ellipse, selkeys.shift || selopt.constrain ? 1 : 0};
      a.fvals = {d.cut.rectStart[0], d.cut.rectStart[1], d.cut.rectEnd[0], d.cut.rectEnd[1]};
      break;
    case 6:
      recordShared(a, iargs[1], iargs[2]);
      // Becomes ivals[6], right after the six shared values, and is the reason the player asks for
      // seven.
      a.ivals.push_back(selopt.antialias);
      break;
    case 7:
      writeBundle(a);
      break;
    case 8:
      a.ivals = {iargs[1] != 0, iargs[2] != 0};
      break;
    case 10: {
      const _cut& c = d.cut;
      const bool warped = warpActive(c);
      // A warped move never records the quick-move number, so it ends in the ordinary final step.
      // The pivot loses its fraction here.
      a.ivals = {c.distortSwitch, int(c.pivot.x), int(c.pivot.y),
                 !warped && iargs[1] == kQuickMove ? kQuickMove : 0};
      // The bundle starts at ivals[4] with its count n, followed by n values, so the four values
      // added next land at n + 5 to n + 8. With n = 3 they are ivals[8] to ivals[11], 12 values in
      // all.
      writeBundle(a);
      a.ivals.insert(a.ivals.end(), {c.gizmoMode, warped, c.gizmoOrigin[0], c.gizmoOrigin[1]});
      // The corners where the pixels ended up fill fvals[0] to [7]; the quadrilateral they were
      // lifted from fills [8] to [15].
      for (const _vec2d& p : c.corner) a.fvals.insert(a.fvals.end(), {float(p.x), float(p.y)});
      for (const _vec2d& p : c.gizmoSrc) a.fvals.insert(a.fvals.end(), {float(p.x), float(p.y)});
      // Sized even when there is no warp, in which case it stays all zeros and the player does not
      // read it.
      a.dvals.assign(kWarpValues, 0.0);
      if (warped) {
        // The mesh as its corners, edge handles and inner handles, at full
        // precision: a replay then bends the pixels exactly as the commit did.
        const _warptool& w = warpOf(c);
        size_t k = 0;
        // The order of the calls below is the format: corners first, then handle and inner handle
        // in turn. The take lambda in playTransform must walk the points in the same order.
        auto put = [&](const _vec2d& p) {
          a.dvals[k++] = p.x;
          a.dvals[k++] = p.y;
        };
        for (const _vec2d& p : w.corners) put(p);
        for (int i = 0; i < 8; ++i) put(w.handles[i]), put(w.innerHandles[i]);
      }
      break;
    }
    case 11: {
      const int32_t n = int32_t(std::min<size_t>(crange.samples.size(), _colorrange::kMaxSamples));
      a.ivals = {crange.invertWeights, crange.addSamples, crange.fromLayer, crange.combineMode, n};
      // The closing zero fills index 7, so that the samples start at index 8, where
      // playColourRange reads them.
      a.fvals = {crange.hueRange.val, crange.hueRange.min, crange.satRange.val, crange.satRange.min,
                 crange.briRange.val, crange.briRange.min, crange.softness.val, 0.0f};
      for (int32_t i = 0; i < n; ++i) {
        const _hsb& c = crange.samples[size_t(i)];
        a.fvals.insert(a.fvals.end(), {c.h, c.s, c.b});
      }
      break;
    }
    case 12:
      a.fvals = {refedge.expand, refedge.contract, refedge.smooth, refedge.feather, refedge.contrast};
      break;
    case 13: {
      const _cut& c = d.cut;
      // Stores the end point and the start point. A start of 10 moved by 5 is written as 15 and
      // 10, and the player gets the move back as 15 - 10 = 5.
      a.fvals = {float(c.selDragRef.x + c.selDragMoved.x), float(c.selDragRef.y + c.selDragMoved.y),
                 float(c.selDragRef.x), float(c.selDragRef.y)};
      break;
    }
    // Operations 1, 2, 3, 9 and 14 come here: their subtype is all the player needs.
    default:
      break;
  }
}

void _script::addRecord_fillOperation() {
  _trail trail("addRecord_fillOperation");
  const int op = iargs[0];
  _action& a = fresh(kActionFill, 1);
  a.subtype = op;
  switch (op) {
    case 1: {
      recordShared(a, iargs[1], iargs[2]);
      // The texture is recorded by id because its index depends on the list loaded at the time. An
      // index outside the list is written as id 0.
      const bool named = filltex.texture >= 0 && filltex.texture < int(texturef.size());
      // These follow the shared values as ivals[6] to [11], and the floats below as fvals[4] to
      // [7]; the player reads them by those fixed positions.
      a.ivals.insert(a.ivals.end(), {filltex.blendMode, filltex.invert, filltex.mode, filltex.mirror,
                                     named ? texturef[size_t(filltex.texture)].id : 0, iargs[3] != 0});
      a.fvals.insert(a.fvals.end(), {filltex.opacityParam.val, filltex.tileSizeParam.val,
                                     filltex.offsetXParam.val, filltex.offsetYParam.val});
      break;
    }
    case 2: {
      // Without presets the record stays without values, and the player skips it because it asks
      // for at least seven integers.
      if (grmini.empty()) break;
      const int index = std::clamp(gradglob.gradient, 0, int(grmini.size()) - 1);
      const _gradientmini& g = grmini[size_t(index)];
      const int n = std::clamp(g.count, 0, _gradientmini::kMaxStops);
      a.ivals = {index, n, gradglob.startX, gradglob.startY, gradglob.endX, gradglob.endY, gradglob.kind,
                 gradglob.blendMode};
      for (int i = 0; i < n; ++i) {
        const _gradstop& s = g.stops[i];
        // Seven floats for each stop, so the position of stop 2 is at 7 * 2 + 1 = 15. The player
        // steps through the list by the same seven.
        a.fvals.insert(a.fvals.end(), {s.value, s.pos, s.r, s.g, s.b, s.a, float(s.kind)});
      }
      break;
    }
    case 3:
      // The player hands these seven to ctrlu.replay as a plain array, so their order here must
      // match the order that method expects.
      a.fvals = {ctrlu.bri.val, ctrlu.hue.val, ctrlu.sat.val, ctrlu.extra.val,
                 ctrlu.sath.val, ctrlu.satm.val, ctrlu.sats.val};
      break;
    case 4:
      // Fourteen values passed on by position to ctrlb.replay; moving one here would set a
      // different control on replay.
      a.fvals = {ctrlb.b0.val, ctrlb.b1.val, ctrlb.b2.val, ctrlb.g0.val, ctrlb.g1.val,
                 ctrlb.g2.val, ctrlb.r0.val, ctrlb.r1.val, ctrlb.r2.val, ctrlb.brightness.val,
                 ctrlb.contrast.val, ctrlb.highlights.val, ctrlb.midtones.val, ctrlb.shadows.val};
      break;
    case 5:
      a.fvals = {fblur.amount.val, float(fblur.mode)};
      break;
    default:
      break;
  }
}

void _script::playTransform(const _action& a, float rw, float rh) {
  _DOCUMENT& d = current();
  // [mode, pivot x, pivot y, caller], the bundle, then [gizmo, warp, origin x, y].
  if (a.ivals.size() < 5 || a.fvals.size() < 16 || !finiteAll(a.fvals, 0, 16)) return;
  const int32_t n = a.ivals[4];
  // Four leading values, the count, n bundle values and four trailing ones make n + 9. A smaller
  // list would put the trailing reads past its end.
  if (n < 1 || size_t(n) + 9 > a.ivals.size()) return;
  const bool gizmo = a.ivals[size_t(n) + 5] != 0;
  const bool warped = a.ivals[size_t(n) + 6] != 0;
  // The whole mesh is checked before Cut is called, so a damaged record is refused while the
  // document's pixels are still in place.
  if (warped) {
    if (a.dvals.size() < kWarpValues) return;
    for (size_t i = 0; i < kWarpValues; ++i)
      if (!std::isfinite(a.dvals[i])) return;
  }
  // The bundle is read first, and Cut is not tried when that fails. From here on every way out
  // resets d.bundle, and a new early return must do so too.
  if (!readBundle(a, 4) || !d.Cut()) {
    d.bundle.reset();
    return;
  }
  _cut& c = d.cut;
  c.distortSwitch = a.ivals[0] != 0;
  c.pivot = {double(a.ivals[1]) * rw, double(a.ivals[2]) * rh};
  if (gizmo) {
    // The pixels come from the quadrilateral they were lifted from, placed
    // by the lift's origin (both scaled with the canvas).
    c.calculateMinMax(d);
    disableGizmo(d);
    // The source points are relative to the lift's origin, and both are scaled before they are
    // added: a point at 10 with an origin of 100 on a canvas twice as wide gives 20 + 200 = 220.
    const double ox = double(a.ivals[size_t(n) + 7]) * rw, oy = double(a.ivals[size_t(n) + 8]) * rh;
    for (int i = 0; i < 4; ++i)
      c.corner[i] = {double(a.fvals[8 + 2 * size_t(i)]) * rw + ox, double(a.fvals[9 + 2 * size_t(i)]) * rh + oy};
    // CutGizmo runs while c.corner still holds the source quadrilateral. If it fails, the cut is
    // cancelled before any frame is applied.
    if (!CutGizmo(d)) {
      c.disableEsc(d);
      d.bundle.reset();
      return;
    }
  }
  // The final frame is set only now, because the gizmo branch uses the same c.corner for the
  // source quadrilateral and would overwrite it.
  for (int i = 0; i < 4; ++i)
    c.corner[i] = {double(a.fvals[2 * size_t(i)]) * rw, double(a.fvals[2 * size_t(i) + 1]) * rh};
  // Needed again after the gizmo branch, since the corners have been replaced since its own call.
  c.calculateMinMax(d);
  if (warped) {
    if (!warpStart(d)) {
      c.disableEsc(d);
      d.bundle.reset();
      return;
    }
    _warptool& w = warpOf(c);
    size_t k = 0;
    // Reads the points in the order the writer's put stored them, and scales x and y by their own
    // ratios.
    auto take = [&](_vec2d& p) {
      p.x = a.dvals[k++] * rw;
      p.y = a.dvals[k++] * rh;
    };
    for (_vec2d& p : w.corners) take(p);
    for (int i = 0; i < 8; ++i) take(w.handles[i]), take(w.innerHandles[i]);
    warpSetRefreshRect(d);
  }
  if (!warped && a.ivals[3] == kQuickMove)
    d.cutAddcutdFastFinal();
  else
    d.cutAddcutdFinal();
  // A frame that cannot be applied puts the pixels back.
  if (c.active) c.disableEsc(d);
  d.bundle.reset();
}

void _script::play_selectOperation() {
  _trail trail("play_selectOperation");
  const _action& a = actions[size_t(pos)];
  _DOCUMENT& d = current();
  if (!d.isOpen()) return;
  const float rw = widthRatio(), rh = heightRatio();
  // Stays set for the whole switch and is cleared after it. Cases must therefore leave with break:
  // a return inside the switch would leave the flag on for the user's next selection.
  selkeys.replaying = 1;
  switch (a.subtype) {
    case 0:
      if (a.ivals.size() >= 3) {
        // The recorded arrange value is turned back into a slot. When no layer has it, nothing is
        // selected, but the layers window is still redrawn.
        const int slot = d.findId(a.ivals[0]);
        if (slot >= 0 && slot < kLayerSlots) d.selectOnLayerCtrl(slot, a.ivals[1] != 0, a.ivals[2] != 0);
        markWndDirty(kWndLayers);
      }
      break;
    case 1: d.selectDisable(); break;
    case 2: d.selectAll(); break;
    case 3: d.selectionInvert(); break;
    case 4: {
      if (a.ivals.size() < 3) break;
      const int32_t n = a.ivals[0];
      if (n < 1 || n > kMaxLassoPoints || a.fvals.size() < 2 * size_t(n) || !finiteAll(a.fvals, 0, 2 * size_t(n)))
        break;
      // The tool and antialias setting are borrowed for this one call. They are saved only after
      // the checks have passed, so the breaks above have nothing to put back.
      const int tool = ::maintool;
      const uint8_t antialias = selopt.antialias;
      ::maintool = a.ivals[1];
      selopt.antialias = a.ivals[2] != 0;
      d.cut.lassoPts.resize(2 * size_t(n));
      for (int32_t i = 0; i < n; ++i) {
        d.cut.lassoPts[2 * size_t(i)] = double(a.fvals[2 * size_t(i)]) * rw;
        d.cut.lassoPts[2 * size_t(i) + 1] = double(a.fvals[2 * size_t(i) + 1]) * rh;
      }
      d.selectLasso(a.ivals[1]);
      ::maintool = tool;
      selopt.antialias = antialias;
      break;
    }
    case 5: {
      if (a.ivals.size() < 2 || a.fvals.size() < 4 || !finiteAll(a.fvals, 0, 4)) break;
      const int tool = ::maintool;
      const uint8_t ellipse = selopt.ellipse, constrain = selopt.constrain;
      ::maintool = a.ivals[0];
      selopt.ellipse = a.ivals[1] != 0;
      // A record with only two integers is accepted too, and then the user's present constrain
      // setting applies.
      if (a.ivals.size() >= 3) selopt.constrain = a.ivals[2] != 0;
      // The corners go through scaled and so lose their fraction: 10.7 on a canvas 1.5 times as
      // wide is 16.05 and becomes 16.
      d.cut.rectStart[0] = float(scaled(a.fvals[0], rw));
      d.cut.rectStart[1] = float(scaled(a.fvals[1], rh));
      d.cut.rectEnd[0] = float(scaled(a.fvals[2], rw));
      d.cut.rectEnd[1] = float(scaled(a.fvals[3], rh));
      d.selectRect(a.ivals[0], false);
      ::maintool = tool;
      selopt.ellipse = ellipse;
      selopt.constrain = constrain;
      break;
    }
    case 6: {
      if (a.ivals.size() < 7 || a.fvals.size() < 4 || !finiteAll(a.fvals, 0, 4)) break;
      // The snapshot must come before applyShared, which overwrites the same settings. Nothing
      // between here and restore may leave the case.
      const _sharedsettings kept;
      applyShared(a);
      selopt.antialias = a.ivals[6] != 0;
      d.Paint(scaled(float(a.ivals[1]), rw), scaled(float(a.ivals[2]), rh), a.ivals[0]);
      kept.restore();
      break;
    }
    case 7:
      // A record without integers deletes without reading a bundle. One that has integers which
      // readBundle refuses deletes nothing.
      if (a.ivals.empty() || readBundle(a, 0)) {
        d.deleteAllFromSelection();
        d.bundle.reset();
      }
      break;
    case 8:
      if (a.ivals.size() >= 2) setClipBoard(a.ivals[0] != 0, a.ivals[1] != 0);
      break;
    case 9: getClipBoard(); break;
    case 10: playTransform(a, rw, rh); break;
    case 11: playColourRange(a); break;
    case 12:
      if (a.fvals.size() >= 5 && finiteAll(a.fvals, 0, 5)) {
        float v[5];
        for (int i = 0; i < 5; ++i) v[i] = std::clamp(a.fvals[size_t(i)], 0.0f, 1.0f);
        refedge.replay(v);
      }
      break;
    case 13:
      // The drag's own offset: it does not follow the canvas size.
      if (a.fvals.size() >= 4 && finiteAll(a.fvals, 0, 4) &&
          std::all_of(a.fvals.begin(), a.fvals.begin() + 4, [](float v) { return std::fabs(v) < 1e7f; })) {
        _cut& c = d.cut;
        c.selDragRef = {double(a.fvals[2]), double(a.fvals[3])};
        // The move is the end point less the start point, the reverse of what the writer added up.
        c.selDragMoved = {double(a.fvals[0]) - a.fvals[2], double(a.fvals[1]) - a.fvals[3]};
        c.moveSelection(d, kMsgLeftUp, _cutinput{});
      }
      break;
    case 14: d.Reselect(); break;
    default: break;
  }
  selkeys.replaying = 0;
}

void _script::play_fillOperation() {
  _trail trail("play_fillOperation");
  const _action& a = actions[size_t(pos)];
  _DOCUMENT& d = current();
  if (!d.isOpen()) return;
  const float rw = widthRatio(), rh = heightRatio();
  switch (a.subtype) {
    case 0: d.fillAll(false); break;
    case 1: {
      if (a.ivals.size() < 12 || a.fvals.size() < 8 || !finiteAll(a.fvals, 0, 8)) break;
      // Both snapshots are taken before applyShared and the filltex changes below, and both are
      // restored whichever fill runs.
      const _sharedsettings kept;
      const _filltexsettings keptTex;
      applyShared(a);
      filltex.blendMode = a.ivals[6];
      filltex.invert = a.ivals[7] != 0;
      filltex.mode = uint8_t(std::clamp(a.ivals[8], 0, 3));
      filltex.mirror = a.ivals[9] != 0;
      // Looks the recorded id up in the present list. If no entry has it, filltex.texture is left
      // alone and the user's chosen texture is used.
      for (size_t i = 0; i < texturef.size() && int(i) < numberOfTextures; ++i)
        if (texturef[i].id == a.ivals[10]) {
          filltex.texture = int32_t(i);
          break;
        }
      filltex.opacityParam.val = a.fvals[4];
      // The tile follows the canvas width only and is then limited: 3000 on a canvas twice as wide
      // would be 6000 and becomes 4096. The offsets below are not scaled.
      filltex.tileSizeParam.val = std::clamp(a.fvals[5] * rw, kMinTile, kMaxTile);
      filltex.offsetXParam.val = a.fvals[6];
      filltex.offsetYParam.val = a.fvals[7];
      // The blend mode, opacity and offsets were copied in without limits, so this has to run
      // before the fill uses them.
      filltex.validate();
      if (a.ivals[11] != 0)
        d.fillAll(true);
      else
        d.Fill(scaled(float(a.ivals[1]), rw), scaled(float(a.ivals[2]), rh));
      keptTex.restore();
      kept.restore();
      break;
    }
    case 2: {
      // The recorded stops stand in for the preset only while it is applied.
      if (a.ivals.size() < 7) break;
      const int n = a.ivals[1];
      if (n < 1 || n > _gradientmini::kMaxStops || a.fvals.size() < 7 * size_t(n) ||
          !finiteAll(a.fvals, 0, 7 * size_t(n)))
        break;
      if (grmini.empty()) break;
      // Covers the gradient settings but not the preset's stops, which live in grmini and are
      // saved separately below.
      const _cgradglob kept = gradglob;
      const int index = std::clamp(a.ivals[0], 0, int(grmini.size()) - 1);
      _gradientmini& g = grmini[size_t(index)];
      const int keptCount = g.count;
      _gradstop keptStops[_gradientmini::kMaxStops];
      // The whole array is kept, not just keptCount stops. Replaying five stops over a preset of
      // two also overwrites slots 2 to 4, and those must come back as well.
      std::copy(g.stops, g.stops + _gradientmini::kMaxStops, keptStops);
      g.count = n;
      for (int i = 0; i < n; ++i) {
        const float* v = a.fvals.data() + 7 * size_t(i);
        _gradstop& s = g.stops[i];
        s.value = v[0], s.pos = std::clamp(v[1], 0.0f, 1.0f);
        s.r = v[2], s.g = v[3], s.b = v[4], s.a = v[5];
        s.kind = uint8_t(std::clamp(int(v[6]), 0, 17));
      }
      gradglob.gradient = index;
      gradglob.startX = scaled(float(a.ivals[2]), rw), gradglob.startY = scaled(float(a.ivals[3]), rh);
      gradglob.endX = scaled(float(a.ivals[4]), rw), gradglob.endY = scaled(float(a.ivals[5]), rh);
      gradglob.kind = a.ivals[6];
      // Records with seven integers have no blend mode and use the user's present one.
      if (a.ivals.size() >= 8) gradglob.blendMode = a.ivals[7];
      gradglob.validate();
      // Must run before the lines below put the preset back, because until then grmini holds the
      // recorded stops.
      gradglob.putGradient();
      g.count = keptCount;
      std::copy(keptStops, keptStops + _gradientmini::kMaxStops, g.stops);
      gradglob = kept;
      break;
    }
    case 3:
      if (a.fvals.size() >= 7 && finiteAll(a.fvals, 0, 7)) {
        float v[7];
        for (int i = 0; i < 7; ++i) v[i] = std::clamp(a.fvals[size_t(i)], 0.0f, 200.0f);
        ctrlu.replay(v);
      }
      break;
    case 4:
      if (a.fvals.size() >= 14 && finiteAll(a.fvals, 0, 14)) {
        float v[14];
        for (int i = 0; i < 14; ++i) v[i] = std::clamp(a.fvals[size_t(i)], 0.0f, 200.0f);
        ctrlb.replay(v);
      }
      break;
    case 5:
      // The writer stores the mode as a float, and anything other than zero is taken as mode 1.
      if (a.fvals.size() >= 2 && finiteAll(a.fvals, 0, 2))
        fblur.replay(std::clamp(a.fvals[0], 0.0f, 1.0f), a.fvals[1] != 0 ? 1 : 0);
      break;
    default: break;
  }
}
