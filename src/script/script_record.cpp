// Recording: the state machine, the general recording step, the stroke
// action and the colour after an undo.
#include <algorithm>
#include <atomic>

#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/doc_settings.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "script/script_hooks.h"
#include "stroke/mazok.h"
#include "ui/redraw.h"

namespace {

// Records the user's work as a list of actions that playback can repeat. Changes in the model
// arrive at hearChange(), which puts their numbers into `iargs` and `fargs` and calls addRecord();
// that picks the writer for the type and then advances. `pos` is where the next action is written
// and `count` is the end of the script, while `actions` may hold spare entries beyond it. Mode 3
// means recording, and the writers are reached through addRecord() only in that mode. After an
// undo, `pos` lies before `count` and the next record first removes the undone steps.
constexpr int kGrowBy = 100;
// The marker of a stored aid state that the next stroke must record afresh.
constexpr int kInvalidAid = -3333;

// The recorder hears what the model did and writes what it can replay.
void hearChange(const _change& c) {
  // The listener works through the global `script`, so changes heard while that is null are
  // dropped.
  if (!script) return;
  switch (c.kind) {
    case _changekind::layerCommand:
      script->iargs.assign(std::begin(c.values), std::end(c.values));
      script->fargs[0] = c.number;
      script->addRecord(kActionLayer);
      break;
    case _changekind::fillCommand:
      script->iargs.assign(std::begin(c.values), std::end(c.values));
      script->addRecord(kActionFill);
      break;
    case _changekind::areaPicked:
      script->fargs[5] = c.point[0];
      script->fargs[6] = c.point[1];
      script->fargs[7] = c.tilt[0];
      script->fargs[8] = c.tilt[1];
      // Marks a pick that no stroke has used yet; addRecord_Stroke() clears it and
      // colorAfterCtrlz() relies on it.
      script->areaPicked = true;
      script->addRecord(kActionAreaColour);
      break;
    case _changekind::strokeEnded:
      script->addRecord(kActionStroke);
      break;
    case _changekind::undone:
      script->undo();
      break;
    case _changekind::redone:
      script->redo();
      break;
    default:
      break;
  }
}

// What the recorder could not replay does not run while it records.
bool refuseWhileRecording() { return script && script->deny(); }

}  // namespace

_script::_script() {
  position = {0, 0, 0, 1};
  speed = {1, 1, 0, 1};
  init();
  listenToChanges(hearChange);
  refuseChangesWith(refuseWhileRecording);
}

// Deleting the script in the middle of playback still gives the user's brushes back.
_script::~_script() { restoreBrushesAtEnd(); }

// Returns to an empty, stopped script. The brushes must be restored first, because the saved
// copies and their flags are cleared further down.
void _script::init() {
  // A reset never keeps the user's brushes replaced.
  restoreBrushesAtEnd();
  // Zero stands for an unmirrored view, so if the view is mirrored when recording starts, the
  // first addRecord() writes a flip.
  lastFlip = 0;
  guides.x = kInvalidAid;
  guidesMode = -1;
  mirror.on = 0;
  mirror.cx = kInvalidAid;
  saved = false;
  fileName.clear();
  actions.clear();
  mode = 1;
  pos = count = 0;
  playTime = 0;
  position.val = position.val2 = 0;
  position.max = 1;
  slot = -1;
  brushes.clear();
  sbrushes.clear();
  refBrushes.clear();
  savedBrushes.clear();
  savedTaken.clear();
  stopRequest = present = areaPicked = false;
  restoreAtEnd = false;
  tmpPoints.clear();
  fillMarks.clear();
  for (_brushatpress& k : atPress) k.index = -1;
  docsets.clear();
  // Ten entries each, because hearChange() and startRecord() write to fixed places in these lists
  // without checking their size.
  iargs.assign(10, 0);
  fargs.assign(10, 0.0f);
}

// Returns true when the action must not run, after telling the user so; outside recording it is
// silent and returns false.
bool _script::deny() {
  if (mode != 3) return false;
  MessageBoxW(0, L"Can not perform this action while recording the script", L"Warning", 0);
  return true;
}

// Growing the list can move it in memory, so a reference from an earlier call must not be used
// after another one.
_action& _script::slotAt(int index) {
  // Every writer may append: one stroke can write dozens of brush actions.
  while (int(actions.size()) <= index) actions.resize(actions.size() + kGrowBy);
  return actions[size_t(index)];
}

// Clears and prepares the entry at `pos` but does not move on; until advance() runs, a second call
// would overwrite the same entry. Step 1 makes the action a stopping place for undo and redo.
_action& _script::fresh(int type, uint8_t step) {
  _action& a = slotAt(pos);
  a = _action();
  a.type = type;
  a.step = step;
  return a;
}

void _script::followPosition() {
  position.val = position.val2 = float(pos);
  position.max = pos == 1 ? 1.001f : float(pos);
  markWndDirty(kWndScript);
}

void _script::advance() {
  ++pos;
  count = pos;
  followPosition();
}

// Drops the undone actions from `pos` on but keeps those whose step is not 1. With `pos` 3,
// `count` 6 and steps 1, 0, 1 from there, the middle one stays and both numbers become 4. An erase
// moves the next action into place `i`, so `i` advances only past a kept one.
void _script::removeCtrlzed() {
  const int from = std::max(pos, 0);
  for (int i = from; i < count && i < int(actions.size());) {
    if (actions[size_t(i)].step == 1) {
      actions.erase(actions.begin() + i);
      --count;
    } else {
      ++i;
    }
  }
  pos = count;
}

void _script::addRecord(int type) {
  if (mode != 3 || !doc) return;
  // Strokes on the mixing pad are not part of the script.
  if (type == kActionStroke && cd == 0) return;
  _trail trail("addRecord");
  if (int(actions.size()) <= count + kGrowBy) actions.resize(actions.size() + kGrowBy);
  if (pos < count) removeCtrlzed();
  _DOCUMENT& d = doc[cd];
  // A view mirrored since the last record has to be written before the action, so that playback
  // turns the view first.
  if (d.mirrorView != lastFlip) addRecord_reverse();
  switch (type) {
    case kActionStroke:
      addRecord_Stroke();
      break;
    case kActionDocSettings:
      addRecord_docset();
      break;
    case kActionQuickMask:
      addRecord_qmask();
      break;
    case kActionMainColour:
      addRecord_setMainColor();
      break;
    case kActionAreaColour:
      addRecord_pickAreaColor();
      break;
    case kActionLayer:
      addRecord_layerOperation();
      break;
    case kActionClone:
      addRecord_clone();
      break;
    case kActionHierarchy:
      addRecord_hir();
      break;
    case kActionSelect:
      addRecord_selectOperation();
      break;
    case kActionFill:
      addRecord_fillOperation();
      break;
    case kActionColourCorrection:
      addRecord_colorcorrection();
      break;
    // The other types have no writer here. Returning skips advance(), which would otherwise count
    // an entry nobody filled.
    default:
      return;
  }
  advance();
}

void _script::startRecord() {
  init();
  if (!doc) return;
  _DOCUMENT& d = doc[cd];
  recWidth = float(d.canvas.width);
  recHeight = float(d.canvas.height);
  // The mode must be set before the records below, since addRecord() ignores calls in any other
  // mode.
  mode = 3;
  count = pos;
  // The starting state goes in ahead of any user action: the layers, the selected layer, the
  // document settings and the colours, so that playback sets these up first.
  addRecord(kActionHierarchy);
  iargs.assign(10, 0);
  iargs[0] = kLayerOpSelect;
  if (d.layers && d.currentLayer >= 0 && d.currentLayer < kLayerSlots)
    iargs[1] = d.layers[d.currentLayer].arrange;
  addRecord(kActionLayer);
  addRecord(kActionDocSettings);
  addRecord(kActionMainColour);
}

void _script::stopRecord() {
  if (mode != 3) return;
  present = true;
  // Rewinds, so that the finished script plays from its first action.
  pos = 0;
  position.val = position.val2 = 0;
  position.max = count == 1 ? 1.001f : float(std::max(count, 1));
  mode = 1;
  if (scripthooks.autosave) scripthooks.autosave();
  markWndDirty(kWndScript);
}

void _script::addRecord_Stroke() {
  _trail trail("addRecord_Stroke");
  // A stroke is preceded by whatever changed since the last one: the brush, the guides, the mirror
  // and then the brush parameters. They go first because playback must have them in place when it
  // reaches the stroke.
  if (slot < 0 || slot >= int(brushes.size()) || brushes[size_t(slot)] != currentBrush)
    addRecord_BrushChange();
  addRecord_changeGuidesParam();
  addRecord_changeMirParam();
  // Each call records one changed value; a brush has about 110 of them.
  for (int guard = 0; guard < 1000 && compareBrushParams() == 0; ++guard) {
  }
  areaPicked = false;

  _mazok& e = mazok[0];
  // Taken only now, because the records above may enlarge the list and would leave an earlier
  // reference dangling.
  _action& a = fresh(kActionStroke, 1);
  // The published number is the index of the last point, so one more point is copied; the clamp
  // keeps that within the engine's buffer.
  const int64_t last = std::clamp<int64_t>(e.pointsPublished.load(), 0, _mazok::pointCapacity - 1);
  if (e.points) a.points.assign(e.points, e.points + last + 1);
  // Positions kept by addTmpStroke() replace the engine's, point by point. Only x and y are
  // exchanged; the other values stay the engine's.
  for (size_t i = 0; i < a.points.size() && i < tmpPoints.size(); ++i)
    if (tmpPoints[i].set) a.points[i].x = tmpPoints[i].x, a.points[i].y = tmpPoints[i].y;
  for (_acttmpstr& t : tmpPoints) t.set = 0;

  const _brush* b = brush ? brush : (currentBrush >= 0 && currentBrush < int(brushf.size())
                                         ? &brushf[size_t(currentBrush)] : nullptr);
  a.penValue = wacom ? wacom->strokeWord : 0.5f;
  a.seed = e.strokeSeed;
  a.slot = slot;
  if (b) {
    a.texScaleRand = b->textureScale.val2;
    a.texOffX = b->textureOffset[0];
    a.texOffY = b->textureOffset[1];
    if (b->isBristle) a.bristleSeed = b->bristleSeed;
    a.texScale = b->textureScale.val2;
  }
  a.segCount = std::clamp<int>(e.joinCount, 0, scriptlimits::kMaxSegments);
  a.segments.assign(e.joinIndex, e.joinIndex + a.segCount);
  if (!fillMarks.empty()) {
    a.pairs = fillMarks;
    fillMarks.clear();
  }
  // The order matters: play_Stroke() takes the dirt strength from the first place.
  a.fvals = {b ? b->dirtStrength.val2 : 0.0f, doc[cd].canvas.angle};
  a.ivals = {scripthooks.dabToggle ? (scripthooks.dabToggle() ? 1 : 0) : 1};
}

// Keeps the position of the point after the last drawn one, as it is at this moment, for
// addRecord_Stroke() to use even if the engine's buffer changes later.
void _script::addTmpStroke() {
  if (mode != 3 || cm != 0 || aftcor == 2) return;
  _mazok& e = mazok[0];
  const int64_t last = e.pointsPublished.load();
  while (int64_t(tmpPoints.size()) < last + 10) tmpPoints.resize(tmpPoints.size() + kGrowBy);
  // The entry written must exist whatever the engine's counters say.
  const int64_t index = e.pointsDrawn + 1;
  if (index < 0 || index >= _mazok::pointCapacity || !e.points) return;
  if (index >= int64_t(tmpPoints.size())) tmpPoints.resize(size_t(index) + kGrowBy);
  _acttmpstr& t = tmpPoints[size_t(index)];
  t.x = e.points[index].x;
  t.y = e.points[index].y;
  t.set = 1;
}

// Sets the colour of a brush that picks up paint after an undo. It acts only if a step can be
// redone and no stroke points are waiting.
void _script::colorAfterCtrlz() {
  if (mode != 3 || !doc || !brush || !brush->pickUp) return;
  _DOCUMENT& d = doc[cd];
  // An undone step that could be redone lies at pos, up to top.
  const _ctrlz& h = d.ctrlz;
  const bool redo = h.bufs && h.pos >= 0 && h.pos <= h.top && h.pos < h.recordCount && h.bufs[h.pos].kind != kUndoEmpty;
  if (!redo || mazok[0].pointsPublished.load() != 0) return;
  // A pick no stroke has used yet is simply played again, with `pos` on it for the call and put
  // back afterwards, and nothing new is recorded.
  if (pos > 0 && pos <= int(actions.size()) && actions[size_t(pos - 1)].type == kActionAreaColour && areaPicked) {
    const int kept = pos;
    --pos;
    play_pickAreaColor();
    pos = kept;
    return;
  }
  setBrushColor(float(int(maincolor.r)), float(int(maincolor.g)), float(int(maincolor.b)));
  // With `pos` before `count`, this record also removes the undone steps from the script.
  addRecord(kActionMainColour);
}

// Copies the settings of the current brush and its double partner at the press, but only for
// brushes the script does not hold yet. If brush 7 is already in `brushes` and its partner 12 is
// not, only the second place is filled; an index of -1 marks an empty one.
void _script::keepBrushesAtPress() {
  for (_brushatpress& k : atPress) k.index = -1;
  if (mode != 3 || currentBrush < 0 || currentBrush >= int(brushf.size())) return;
  const _brush& b = brushf[size_t(currentBrush)];
  const bool partner = b.doubleOn && b.partner >= 0 && b.partner < int(brushf.size());
  const int32_t indices[2] = {currentBrush, partner ? b.partner : -1};
  for (int k = 0; k < 2; ++k) {
    const int32_t i = indices[k];
    if (i < 0 || std::find(brushes.begin(), brushes.end(), i) != brushes.end()) continue;
    atPress[k].index = i;
    atPress[k].settings = brushf[size_t(i)];
  }
}

// play() advances as soon as it has handed a stroke over, so the stroke being drawn is the action
// before `pos`. With no such action the seed is 0.
int32_t _script::strokeSeedToReplay() const {
  if (pos > 0 && pos <= int(actions.size())) return actions[size_t(pos - 1)].seed;
  return 0;
}
