// Playback, one action per main-loop turn, the stroke hand-over to the
// stroke engine, the brushes given back at the end, and the position
// following the document's undo and redo.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_hooks.h"
#include "stroke/clone_source.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

namespace {

// Plays a recorded script back, one action per turn, by handing the action at `pos` to the handler
// for its type. A stroke is not drawn here: its points go into the buffers of `mazok`, and later
// turns wait until the published count and the active flag are zero again. play_Stroke() reads its
// action at `pos`, so play() moves on only after the handler returns. The same `pos` follows the
// document's undo and redo, where actions with step 1 are the stopping places. Saved brushes go
// back to the library once `pos` has reached `count`.
void fence() { std::atomic_thread_fence(std::memory_order_seq_cst); }

// Paused-playback slider numbers and the brush-parameter ids they rescale.
constexpr int kPausedIds[32] = {0,  17, 21, 2,  23, 5,  7,  9,  -1, 11, 13, 15, 25, 43, 27, 29,
                                31, 33, 35, 37, 39, 45, -1, 49, 47, 41, -1, -1, -1, -1, 50, 50};

// The brush value a paused slider edits, by its parameter number.
float pausedValue(_brush& b, int param) {
  // The cases match kPausedIds: the numbers that hold -1 there (8, 22 and 26 to 29) have no case
  // here. A new slider needs an entry in both.
  switch (param) {
    case 0: return b.size.val;
    case 1: return b.opacity.val;
    case 2: return b.hale.val;
    case 3: return b.colorAmount.val;
    case 4: return b.blending.val;
    case 5: return b.spacing.val;
    case 6: return b.jitter.val;
    case 7: return b.jitterCount.val;
    case 9: return b.angle.val;
    case 10: return b.angleOffset.val;
    case 11: return b.bristleSize.val;
    case 12: return b.formPack.val;
    case 13: return b.gradientPos.val;
    case 14: return b.hueShift.val;
    case 15: return b.saturationShift.val;
    case 16: return b.brightnessShift.val;
    case 17: return b.textureScale.val;
    case 18: return b.texture.val;
    case 19: return b.squeeze.val;
    case 20: return b.squeeze2.val;
    case 21: return b.textureContrast.val;
    case 23: return b.dirtStrength.val;
    case 24: return b.bristleColor.val;
    case 25: return b.blur.val;
    case 30: return float(b.gradientMode);
    case 31: return float(b.gradientSetting);
    // Zero also makes changeParamWhilePlay() give up, because it cannot form a ratio from a base
    // of zero.
    default: return 0;
  }
}

}  // namespace

// A call ends in one of three ways: it waits for the document or a running stroke, it plays one
// action, or it stops playback because the script is at its end or a stop was asked for.
void _script::play() {
  static bool prevModePlay = false;
  playTime += float(FPSherz);
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  // The next action must not change brush, colour or layers under a stroke still being drawn, so
  // nothing advances until the engine is idle.
  if (d.rebuildUnder || mazok[0].pointsPublished.load() != 0 || d.canvas.strokeActive.load()) return;
  // This comes a turn after the last action and behind the wait above, so a final stroke is
  // finished with the script's brushes before the user's own return.
  if (pos >= count && restoreAtEnd) restoreBrushesAtEnd();
  if (pos < count && !stopRequest && pos >= 0 && pos < int(actions.size())) {
    prevModePlay = true;
    _trail trail("play");
    if (pos == 0 && makeCanvas) createCanvas();
    switch (actions[size_t(pos)].type) {
      case kActionStroke: play_Stroke(); break;
      case kActionBrushChange: play_BrushChange(); break;
      case kActionBrushParam: play_changeBrushParam(); break;
      case kActionBrushReset:
        play_resetBrushToStart();
        // Only the mode changes; `pos` still passes the reset below, so play resumes with the
        // action after it.
        if (stopAtReset) mode = 1;
        break;
      case kActionMainColour: play_setMainColor(); break;
      case kActionAreaColour: play_pickAreaColor(); break;
      case kActionGuides: play_changeGuidesParam(); break;
      case kActionMirror: play_changeMirParam(); break;
      case kActionLayer: play_layerOperation(); break;
      case kActionSelect: play_selectOperation(); break;
      case kActionFill: play_fillOperation(); break;
      case kActionViewFlip: play_reverse(); break;
      case kActionClone: play_clone(); break;
      case kActionColourCorrection: play_colorcorrection(); break;
      case kActionHierarchy: play_hir(); break;
      case kActionDocSettings: play_docset(); break;
      case kActionQuickMask: play_qmask(); break;
      default: break;
    }
    ++pos;
    position.val = position.val2 = float(pos);
    position.max = count == 1 ? 1.001f : float(count);
    markWndDirty(kWndScript);
    return;
  }
  if (pos >= count && pos > 1000) Beep(400, 400);
  // The panel shows the playback stopped: its stop button pressed, no longer
  // the play button.
  if (mode != 1) markWndDirty(kWndScript);
  mode = 1;
  // prevModePlay is set by each played action and cleared here, so the hook runs once per playback
  // and not on every idle turn.
  if (prevModePlay && scripthooks.afterPlayback) scripthooks.afterPlayback();
  prevModePlay = false;
}

// Plays at most one action. The stop request left behind makes the next play() that gets past its
// wait take the stopping branch, which sets mode 1 and calls the hook.
void _script::playStep() {
  mode = 0;
  stopRequest = false;
  play();
  stopRequest = true;
}

void _script::play_Stroke() {
  _trail trail("play_Stroke");
  const _action& a = actions[size_t(pos)];
  _mazok& e = mazok[0];
  _DOCUMENT& d = doc[cd];
  // The engine holds at most pointCapacity points; fewer than three draw nothing.
  const int64_t n = std::min<int64_t>(int64_t(a.points.size()), _mazok::pointCapacity);
  if (n - 1 <= 1 || !e.points) {
    e.pointsPublished.store(0);
    return;
  }
  // The drawn count goes back to zero and the points are filled in before the count is published
  // below, so the engine does not start on the previous stroke's points.
  e.pointsDrawn = 0;
  shad.prepareBlur();
  if (wacom) wacom->setStrokeWord(a.penValue);
  d.canvas.strokeActive.store(1);
  fence();
  // Scales recorded positions to the present canvas: recorded at 1000 wide and played at 2000, rw
  // is 2 and x = 300 becomes 600. A recorded size of zero leaves the ratio at 1.
  const float rw = fitCanvas && recWidth > 0 ? float(d.canvas.width) / recWidth : 1.0f;
  const float rh = fitCanvas && recHeight > 0 ? float(d.canvas.height) / recHeight : 1.0f;
  for (int64_t i = 0; i < n; ++i) {
    _point p = a.points[size_t(i)];
    // A broken coordinate becomes the origin, so NaN or infinity never reaches the engine through
    // x or y.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) p.x = p.y = 0;
    p.x *= rw;
    p.y *= rh;
    e.points[i] = p;
  }
  _brush* b = currentBrush >= 0 && currentBrush < int(brushf.size()) ? &brushf[size_t(currentBrush)]
                                                                     : nullptr;
  // A double brush draws the same stroke with its partner through the second engine, which gets
  // its own copy of the scaled points and is published before the first.
  if (b && b->doubleOn && b->partner >= 0 && b->partner < int(brushf.size()) && mazok[1].points) {
    _mazok& p = mazok[1];
    std::copy(e.points, e.points + n, p.points);
    p.pointsDrawn = 0;
    p.pointsReady = n - 1;
    p.pointsPublished.store(n - 1);
    fence();
  }
  // The published number is the index of the last point, not the count: 50 points publish 49.
  // addRecord_Stroke() reads it the same way.
  e.pointsPublished.store(n - 1);
  fence();
  // The first stroke fixes the distance from its start to the clone source: source 500 and first
  // point 200 give 300. Later strokes keep it until offsetFixed is cleared.
  if (b && b->cloneMode && !myclone.offsetFixed) {
    myclone.offsetX = myclone.sourceX - int(e.points[0].x);
    myclone.offsetY = myclone.sourceY - int(e.points[0].y);
    myclone.offsetFixed = 1;
  }
  const float texRatio = fitCanvas && fitBrush ? rw : 1.0f;
  auto rescale = [b] {
    if (b->textureIndex >= 0 && b->textureIndex < int(texturef.size()))
      scaleTexture(int(b->textureScale.val2), b->textureIndex);
  };
  if (b && restoreStroke && b->textureOn) {
    if (b->textureRandomSize && a.texScaleRand > 0 && std::isfinite(a.texScaleRand)) {
      b->textureScale.val2 = a.texScaleRand * texRatio;
      rescale();
    }
    if (b->textureOffsetMode) {
      b->textureOffset[0] = a.texOffX;
      b->textureOffset[1] = a.texOffY;
    }
  }
  // The segment list is the engine's: at most 1000 entries of 16 bits, each
  // a point of this stroke.
  const int segs = std::clamp(std::min(a.segCount, int(a.segments.size())), 0, scriptlimits::kMaxSegments);
  // At least one join at point 0 is kept, so a stroke recorded without segments plays as a single
  // one.
  e.joinCount = int16_t(std::max(segs, 1));
  e.joinIndex[0] = 0;
  for (int i = 0; i < segs; ++i)
    e.joinIndex[i] = int16_t(std::clamp<int64_t>(a.segments[size_t(i)], 0, std::min<int64_t>(n - 1, 32767)));
  if (segs > 1) e.joinsOn.store(1);
  fence();
  if (b && b->isBristle && restoreStroke && float(d.canvas.width) == recWidth &&
      a.bristleSeed != b->bristleSeed) {
    // The bristles are rebuilt from the recorded seed. An area pick just before this stroke ran
    // with the old bristles, so it is played again. `pos` steps back onto it for the call and must
    // return, or play() would repeat the stroke.
    b->bristleSeed = a.bristleSeed;
    b->genVors();
    if (pos > 0 && actions[size_t(pos - 1)].type == kActionAreaColour) {
      --pos;
      play_pickAreaColor();
      ++pos;
    }
  }
  // A texture already at this size is not scaled again, as when the random-size branch above has
  // just set the same value.
  if (b && a.texScale > 0 && std::isfinite(a.texScale) && a.texScale * texRatio != b->textureScale.val2) {
    b->textureScale.val2 = a.texScale * texRatio;
    rescale();
  }
  if (b && !a.fvals.empty() && std::isfinite(a.fvals[0]) && a.fvals[0] != b->dirtStrength.val2)
    b->dirtStrength.val2 = a.fvals[0];
  // The replayed stroke mixes with the layer by the rule a pen press uses.
  dilurfl = directMixing();
  seedDirectMixing();
  if (!a.ivals.empty() && scripthooks.setDabToggle) scripthooks.setDabToggle(a.ivals[0] != 0);
}

void _script::restoreBrushesAtEnd() {
  bool any = false;
  // A slot's flag is cleared before the library lookup, so a brush no longer found there is
  // dropped and not tried again.
  for (size_t s = 0; s < savedTaken.size() && s < savedBrushes.size(); ++s) {
    if (!savedTaken[s]) continue;
    savedTaken[s] = 0;
    int index = 0;
    if (!libraryIndex(int(s), index)) continue;
    _brush& lib = brushf[index];
    // Only the settings part is copied back. What is computed from it, the bristles and the circle
    // fade, must be rebuilt here; the texture is rescaled for the current brush alone.
    static_cast<_brushsettings&>(lib) = static_cast<const _brushsettings&>(savedBrushes[s]);
    if (lib.isBristle) lib.genVors();
    lib.makeCircleFade();
    if (index == currentBrush && lib.textureIndex >= 0 && lib.textureIndex < int(texturef.size()))
      scaleTexture(int(lib.textureScale.val), lib.textureIndex);
    any = true;
  }
  if (!restoreAtEnd && !any) return;
  restoreAtEnd = false;
  markWndDirty(kWndBrush);
  markWndDirty(kWndBrushes);
  if (doc && cd >= 0) doc[cd].mirrorView = 0;
}

// Carries a slider change made while paused into the rest of the script. The ratio of the brush's
// value to the reference brush's multiplies the new value of each later change of that parameter:
// 30 against 20 gives 1.5, so a recorded 40 becomes 60.
void _script::changeParamWhilePlay(int param) {
  if (mode != 1 || !present || pos == 0 || pos == count || !validSlot(slot)) return;
  if (param < 0 || param >= 32 || kPausedIds[param] < 0) return;
  if (currentBrush < 0 || currentBrush >= int(brushf.size())) return;
  _brush& b = brushf[size_t(currentBrush)];
  const float base = pausedValue(refBrushes[size_t(slot)], param);
  if (base == 0) return;
  float r = pausedValue(b, param) / base;
  // Size and texture scale carry the canvas ratio when brushes are fitted, so it is taken out
  // first: 40 against 20 at ratio 2 is no change, r = 1.
  if ((param == 0 || param == 17) && fitting() && fitBrush) r /= widthRatio();
  if (!std::isfinite(r)) return;
  const int id = kPausedIds[param];
  for (int i = pos; i < count && i < int(actions.size()); ++i) {
    _action& a = actions[size_t(i)];
    if (a.type != kActionBrushParam || a.subtype != id || a.fvals.size() < 2) continue;
    int index = 0;
    // Slots are compared by library brush, so changes recorded for other brushes stay as they are.
    if (!libraryIndex(a.slot, index) || index != currentBrush) continue;
    a.fvals[1] *= r;
  }
}

// Goes back to the nearest earlier action with step 1 and stops on it, so it is the next to redo.
// With steps 1, 0, 0, 1 and `pos` 4 the result is 3; from 3 it is 0, since the search ends at
// index 0 whatever its step.
void _script::subundo() {
  if (pos == 1) {
    pos = 0;
  } else if (pos > 1) {
    int i = std::min(pos - 1, int(actions.size()) - 1);
    while (i >= 1 && actions[size_t(i)].step != 1) --i;
    pos = std::max(i, 0);
  }
  position.val = position.val2 = float(pos);
  markWndDirty(kWndScript);
}

// Passes the next action with step 1 together with the others before it: with steps 1, 0, 0, 1,
// `pos` 1 becomes 4. From 0 it moves by one only, and with no such action left it goes to `count`.
void _script::subredo() {
  if (pos < count) {
    if (pos == 0 || actions[size_t(pos)].step == 1) {
      ++pos;
    } else {
      int i = pos;
      while (i < count && actions[size_t(i)].step != 1) ++i;
      pos = i < count ? i + 1 : count;
    }
  }
  position.val = position.val2 = float(pos);
  markWndDirty(kWndScript);
}

void _script::undo() {
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (d.canvas.strokeActive.load()) return;
  subundo();
  const int k = d.ctrlz.pos - 1;
  if (!d.ctrlz.bufs || k < 0 || k >= _ctrlz::recordCount) return;
  const _ctrlzbuf& b = d.ctrlz.bufs[k];
  // A new layer marked as moved and the move after it are two records, so the script takes a
  // second step back to match.
  if (b.kind == kUndoLayerMove && k > 0 && d.ctrlz.bufs[k - 1].kind == kUndoLayerNew &&
      d.ctrlz.bufs[k - 1].v[6] == ctrlzlink::newLayerMoved && pos > 0) {
    // A selection record marked twoBefore takes the script back three steps in all, as far as
    // `pos` allows.
    subundo();
  } else if (b.kind == kUndoSelection && b.v[4] == ctrlzlink::twoBefore && k > 1 && pos > 0) {
    subundo();
    if (pos > 0) subundo();
  }
}

void _script::redo() {
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  if (d.canvas.strokeActive.load()) return;
  subredo();
  const int k = d.ctrlz.pos;
  if (!d.ctrlz.bufs || k < 0 || k >= _ctrlz::recordCount) return;
  const _ctrlzbuf& b = d.ctrlz.bufs[k];
  // Mirrors undo() from the other side: here the new-layer record comes first and the move lies
  // after it.
  if (b.kind == kUndoLayerNew && b.v[6] == ctrlzlink::newLayerMoved && k + 1 < _ctrlz::recordCount &&
      d.ctrlz.bufs[k + 1].kind == kUndoLayerMove) {
    subredo();
  } else if (b.kind == kUndoSelection && b.v[4] == ctrlzlink::twoAfter) {
    subredo();
    subredo();
  }
}

// Judges the action just before `pos`. Deleting, reordering or opening a folder cannot be stepped
// back over, nor can an action with step 0.
bool _script::canStepBack() const {
  if (pos < 1 || pos > int(actions.size())) return false;
  const _action& a = actions[size_t(pos - 1)];
  if (a.type == kActionLayer &&
      (a.subtype == kLayerOpDelete || a.subtype == kLayerOpReorder || a.subtype == kLayerOpFolderOpen))
    return false;
  return a.step != 0;
}
