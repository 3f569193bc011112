// The hot-key dispatcher: one call per key press or release turns the held
// keys into commands.
//
// Contents:
//   1. Helpers
//   2. sendCommand: the fixed keys, the guards and the order of the walks
//   3. Navigation while a filter dialog or the transform tool runs
//   4. The entry walk
//   5. The commands of the entries (runCommand, also for menus and scripts)
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "aids/mirror.h"
#include "aids/shift_line.h"
#include "app/commands.h"
#include "app/app_globals.h"
#include "app/deferred_hotkeys.h"
#include "app/keyboard.h"
#include "app/command_table.h"
#include "app/keyboard_internal.h"
#include "app/spine.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/primitives.h"
#include "panels/layer_picker/layer_picker.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/window_scale.h"

using namespace keybint;

// ============================================================================
// 1. Helpers
// ============================================================================

namespace {

// Presses kept while a stroke was being finished: the keys held at each.
using HeldKeys = std::array<uint8_t, kKeyCount>;
constexpr size_t kKeptPresses = 8;
std::array<HeldKeys, kKeptPresses> keptPresses;
size_t keptCount = 0;

bool penIsDown() { return wacom && wacom->penDown; }
// A temporary tool ended by its key while a filter dialog runs returns the
// pointer to the dialog.
void returnToFilterDialog(int filterWindow) {
  if (filterWindow < 0) return;
  irf->activeWnd = filterWindow;
  tool = kToolInterface;
  showCursor(0);
}

}  // namespace

void keepPressForAfterStroke(const uint8_t (&held)[kKeyCount]) {
  if (keptCount == kKeptPresses) return;
  std::memcpy(keptPresses[keptCount].data(), held, kKeyCount);
  ++keptCount;
}

// ============================================================================
// 2. sendCommand
// ============================================================================

void _keyboard::sendCommand(bool keyDown) {
  _trail trail("sendCommand");
  dispatch(keyDown);
}

void _keyboard::dispatch(bool keyDown) {
  calcOldDefkey();
  cmd::cloneClearPut();
  // Liquify and colour correction take the keys completely while they run.
  if (!doc || !irf || cmd::liquifyKeys(keyDown) || cmd::frawKeys(keyDown)) return;
  bool matched = false;
  cmd::shinelOnKeyboard();
  _DOCUMENT& d = doc[cd];
  const bool penDown = penIsDown();

  // Shift line, and the ruler's snapping direction.
  const bool shiftLineKey = defkeyPressed(kHkStraightLine) != 0;
  if (!shiftLineKey) shiftd.on = shiftd.second = 0;
  if (tool == kToolBrush && !d.ruler.active && shiftLineKey && !shiftd.on && !shiftd.second &&
      !cmd::mouseInMixer()) {
    shiftd.on = 1;
    shiftd.startX = mousex;
    shiftd.startY = mousey;
    shiftd.horizontal = std::fabs(mousey - mouseoldy) <= std::fabs(mousex - mouseoldx);
  }
  if (d.ruler.active && keys[kKeyShift] && keyDown &&
      entries[kHkRulerDirection].chord.key[0] == kNoKey)
    cmd::rulerChangeShiftDirection();

  // Escape ends a swap of the window order: the window being moved stays on top.
  if (keys[kKeyEsc] && irf->arrangeSwap) {
    if (wnd && irf->activeWnd >= 0 && irf->activeWnd < kWindowCount) swapArrange(wnd[irf->activeWnd].z);
    irf->activeWnd = 0;
    irf->modalOpen = 0;
    irf->arrangeSwap = 0;
    markWndDirty(0);
  }
  cmd::resetAllBrOnEsc();
  if (keys[kKeyTab] && !penDown && keyDown && cmd::tabForFileNew()) return;
  if (defkeyPressed(kHkHidePanels) && !penDown && keyDown) runCommand(kHkHidePanels);
  // Never a hot key in the middle of a stroke or of typing. A press after the
  // pen is up, while the stroke's last dabs are still being drawn, waits for
  // the stroke's end.
  if (tool == kToolEditField || cmd::textEditing()) return;
  if (d.canvas.strokeActive) {
    if (keyDown && !penDown) keepPressForAfterStroke(keys);
    return;
  }

  // Chord definitions take every key.
  if (tool == kToolDefineHotkey || tool == kToolDefineBrushKey || tool == kToolDefineColourKey) {
    if (tool == kToolDefineHotkey) defNewKey();
    else if (tool == kToolDefineBrushKey) defNewKeyb();
    else defNewKeyc();
    return;
  }
  if ((tool == kToolSliderStepDown || tool == kToolSliderStepUp) && !keyDown) endPolzunProp();
  if (tool == kToolDefineSliderDown || tool == kToolDefineSliderUp ||
      tool == kToolDefineSliderDigits) {
    if (tool == kToolDefineSliderDown) defNewKeyp_minus();
    else if (tool == kToolDefineSliderUp) defNewKeyp_plus();
    else defNewKeyp_123();
    return;
  }

  // Quick overview lasts while its chord is held.
  if (tool == kToolQuickOverview) {
    if (defkeyPressed(kHkQuickOverview)) return;
    tool = maintool;
    irf->pointerCaptured = 0;
    d.fastPreview(false);
  }
  // Space alone over a window goes to the window (a list scrolls by hand).
  if ((onlyThisKeyPressed(kKeySpace) && irf->activeWnd != -1) || tool == kToolHandScroll)
    cmd::sendMessage(kMsgKeyDown);

  keybForSelectWhileEnlasso(keyDown);
  if (calcGraphs1234hotkeys(keyDown)) return;
  strelki(keyDown);

  if (penDown) {
    if (tool == kToolMoveLayer) {
      // Shift locks the move to the axis it has moved along most.
      if (keys[kKeyShift] && keyDown && d.layers) {
        const _layer& l = d.layers[d.currentLayer];
        const double dx = std::fabs(double(l.offsetX) - gtemp.moveX);
        const double dy = std::fabs(double(l.offsetY) - gtemp.moveY);
        gtemp.operation = dx < dy ? 1 : dy < dx ? 0 : 2;
      }
      return;
    }
    if (tool == kToolMoveSelection) return;
  }
  if (cmd::cropDragging() || d.cut.rectDrag) return;

  if (d.cut.active) {
    const float s = d.canvas.scale;  // one canvas pixel in screen units
    if (keys[kKeyLeft]) cmd::transformMove(s, 0.0f);
    if (keys[kKeyUp]) cmd::transformMove(0.0f, s);
    if (keys[kKeyRight]) cmd::transformMove(-s, 0.0f);
    if (keys[kKeyDown]) cmd::transformMove(0.0f, -s);
    if (defkeyPressed(kHkUndo)) cmd::transformUndo();
    if (defkeyPressed(kHkRedo)) cmd::transformRedo();
    if (defkeyPressed(kHkWarp) && cmd::warpSupported()) cmd::warpToggle();
    if (keys[kKeyCmd] && keys[kKeyShift] && keys[kKeyAlt]) cmd::transformFitToCanvas();
  }

  if (keys[kKeyF] && keys[kKeyD] && keys[kKeyS])
    showFps = !showFps;

  if (cmd::lassoKeyboardEvent() || keybForSelect(matched)) return;

  if (keys[kKeyEsc]) {
    cmd::sendMessage(kMsgCancel);
    cmd::cancelTransform();
    if (cmd::cropActive()) {
      cmd::cropSwitchOff();
      toolcursor = 15;
      showCursor(15);
      markWndDirty(18);
    }
    if (maintool == kToolTooltipInspect) cmd::showTooltipsTool();
    // Afterwards every key counts as released, also keys still down.
    releaseAllKeys();
  }

  if (keys[kKeyReturn] || defkeyPressed(kHkBrushTool)) {
    if (d.cut.active) cmd::applyTransform();
    if (cmd::cropActive()) cmd::makeCrop();
    if (keys[kKeyReturn] && irf->activeWnd != -1 && irf->modalOpen && !irf->pointerCaptured &&
        tool != kToolEditField)
      cmd::sendMessage(kMsgConfirm);
  }

  const int filterWindow = cmd::liveFilterWindow();
  if (filterWindow >= 0 || maintool == kToolTransform) {
    navigationOnly(filterWindow);
    return;
  }

  if (cmd::shiftFastRulerKeyb(keyDown)) return;
  // The crop tool keeps only the temporary pan and zoom.
  if (maintool == kToolCrop && cmd::cropActive()) {
    if (defkeyPressed(kHkPan)) {
      irf->activeWnd = -1;
      cmd::canvasMove();
    } else if (tool == kToolPan) {
      disableTool();
    }
    if (defkeyPressed(kHkFastZoom)) {
      irf->activeWnd = -1;
      cmd::canvasFastZoom();
    } else if (tool == kToolZoom) {
      disableTool();
    }
    return;
  }

  cmd::fastwndOnKeyPress();
  sendCommandCollib(keyDown);
  if (!irf->modalOpen) sendCommandBrushes(keyDown);
  sendCommandPolzuns(keyDown);

  if (!defkeyPressed(kHkZoomIn) && !defkeyPressed(kHkZoomOut) && d.canvas.zoomMotion != 0)
    resetZoom();
  if (tool == kToolBrushResize && !defkeyPressed(kHkDragResizeBrush)) disableTool();
  if (keys[kKeyCmd] && d.cut.active) matched = true;

  entryWalk(keyDown, matched);

  // A release that ran no command ends the temporary tool.
  if (!(anyKeyHeld() && matched) && !keyDown && !irf->pointerCaptured) disableTool();
}

int deferredHotkeyCount() { return int(keptCount); }

bool windowEventsWait(double now) {
  static double since = -1;
  if (!keptCount) {
    since = -1;
    return false;
  }
  if (since < 0) since = now;
  return now - since < 10;
}

void runDeferredHotkeys() {
  if (!keptCount || !doc || cd < 0 || doc[cd].canvas.strokeActive.load() || penIsDown()) return;
  const size_t n = keptCount;
  keptCount = 0;
  HeldKeys live;
  std::memcpy(live.data(), keyb.keys, kKeyCount);
  bool letGo = false;
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(keyb.keys, keptPresses[i].data(), kKeyCount);
    keyb.lastChord.clear();
    keyb.sendCommand(true);
    for (int k = 0; k < kKeyCount; ++k) letGo = letGo || (keptPresses[i][size_t(k)] && !live[size_t(k)]);
  }
  std::memcpy(keyb.keys, live.data(), kKeyCount);
  if (letGo) keyb.sendCommand(false);
}

// ============================================================================
// 3. Navigation while a filter dialog or the transform tool runs
// ============================================================================

void _keyboard::navigationOnly(int filterWindow) {
  _DOCUMENT& d = doc[cd];
  const bool filter = filterWindow >= 0;
  if (defkeyPressed(kHkZoomIn)) {
    d.canvas.zoomMotion = defkeyPressed(kHkZoomOut) ? 2 : 1;
  } else {
    if (d.canvas.zoomMotion == 1) {
      disableTool();
      if (filter) resetZoom();
    }
    if (defkeyPressed(kHkZoomOut)) {
      d.canvas.zoomMotion = 2;
    } else if (d.canvas.zoomMotion == 2) {
      disableTool();
      if (filter) resetZoom();
    }
  }
  if (defkeyPressed(kHkPan)) {
    irf->activeWnd = -1;
    cmd::canvasMove();
  } else if (tool == kToolPan) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(kHkFastZoom)) {
    irf->activeWnd = -1;
    cmd::canvasFastZoom();
  } else if (tool == kToolZoom) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(kHkMirrorView)) cmd::reverseCanvas();
  if (defkeyPressed(kHkFitCanvas)) d.centerCanvas();
}

// ============================================================================
// 4. The entry walk
// ============================================================================

bool _keyboard::altCtrlSkipDefkeys(int j) const {
  if (maintool != kToolMoveLayer && !isSelectionTool(maintool)) return false;
  _definekeybase altShift;
  altShift.key[0] = kKeyAlt;
  altShift.key[1] = kKeyShift;
  return compareDefkeys(entries[j].chord, altShift);
}

void _keyboard::entryWalk(bool keyDown, bool& matched) {
  const bool penDown = penIsDown();
  for (int j = 0; j < count && j < kHotkeyRoom; ++j) {
    // A release fires only the entries whose chord is what is still held,
    // and only while a modifier is among those keys.
    if (!keyDown && !modifierHeld(true)) break;
    if (entries[j].chord.empty() || !chordHeldExactly(entries[j].chord)) continue;
    // While a menu or modal window is open only the zoom holds work.
    if (irf->modalOpen && j != kHkZoomIn && j != kHkZoomOut) continue;
    if (irf->pointerCaptured && penDown) continue;
    if (altCtrlSkipDefkeys(j)) continue;
    matched = true;
    // Hiding the panels ran before the guards already.
    if (j != kHkHidePanels) runCommand(j, keyDown, chordUnchanged);
  }
}

// ============================================================================
// 5. The commands of the entries
// ============================================================================

// The walk runs each matched entry through its row of the command table,
// and so do the menus and the script player.
void _keyboard::runCommand(int j, bool keyDown, bool repeat) {
  if (!doc || !irf) return;
  const _commandrow* row = commandRow(j);
  if (row && row->run) row->run({j, keyDown, repeat});
}
