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
#include "app/app_globals.h"
#include "app/deferred_hotkeys.h"
#include "app/keyboard.h"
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
#include "ui/window_scale.h"

using namespace keybint;

// ============================================================================
// 1. Helpers
// ============================================================================

namespace {

const _keybslots& slots = keybslots;

// Presses kept while a stroke was being finished: the keys held at each.
using HeldKeys = std::array<uint8_t, kKeyCount>;
constexpr size_t kKeptPresses = 8;
std::array<HeldKeys, kKeptPresses> keptPresses;
size_t keptCount = 0;

bool penIsDown() { return wacom && wacom->penDown; }
// No window is under the pointer.
bool pointerFree() { return irf->activeWnd == -1; }

int bundleCount(const _DOCUMENT& d) { return std::max<int>(1, int(d.bundle.slots.size())); }

int listPosition(int b) { return slots.brushListPosition ? slots.brushListPosition(b) : b; }

// The brushes list scrolls to the current brush.
void scrollBrushList() {
  irf->brushListPos = listPosition(currentBrush);
  run(slots.centerSheetOnCur, 11);
}

// A tool chosen from a hot key, kept as the main tool.
void chooseTool(int t, int cursor) {
  maintool = tool = t;
  toolcursor = cursor;
  markWnd(18);
  markWnd(15);
  showCursor(cursor);
}

// The eyedropper for as long as its key is held; the target field tells it
// where the pick goes.
void pickWithEyedropper(int cursor, int pickState) {
  tool = kToolEyedropper;
  showCursor(cursor);
  irf->dragIndex = pickState;
}

// Drawing aids are in use in the document.
bool aidsInUse(const _DOCUMENT& d) {
  return d.ruler.active || d.guidesMode != -1 || (d.mirror && d.mirror->on);
}

// Window w centred horizontally; vertically centred (halfHeight) or raised
// by its whole height.
void showWindowCentred(int w, bool halfHeight) {
  if (!wnd) return;
  const float s = Scale(w);
  const int x = int(float(WindowWidth) / 2 - wnd[w].w * s / 2);
  const int y = int(float(WindowHeight) / 2 - wnd[w].h * s * (halfHeight ? 0.5f : 1.0f));
  run(slots.showMenuWnd, w, x, y);
}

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
  run(slots.cloneClearPut);
  // Liquify and colour correction take the keys completely while they run.
  if (!doc || !irf || ask(slots.liquifyKeys, keyDown) || ask(slots.frawKeys, keyDown)) return;
  bool matched = false;
  run(slots.shinelOnKeyboard);
  _DOCUMENT& d = doc[cd];
  const bool penDown = penIsDown();

  // Shift line, and the ruler's snapping direction.
  const bool shiftLineKey = defkeyPressed(kHkStraightLine) != 0;
  if (!shiftLineKey) shiftd.on = shiftd.second = 0;
  if (tool == kToolBrush && !d.ruler.active && shiftLineKey && !shiftd.on && !shiftd.second &&
      !ask(slots.mouseInMixer)) {
    shiftd.on = 1;
    shiftd.startX = mousex;
    shiftd.startY = mousey;
    shiftd.horizontal = std::fabs(mousey - mouseoldy) <= std::fabs(mousex - mouseoldx);
  }
  if (d.ruler.active && keys[kKeyShift] && keyDown &&
      entries[kHkRulerDirection].chord.key[0] == kNoKey)
    run(slots.rulerChangeShiftDirection);

  if (keys[kKeyEsc] && irf->arrangeSwap) {
    run(slots.endArrangeSwap);
    irf->activeWnd = 0;
    irf->modalOpen = 0;
    irf->arrangeSwap = 0;
    markWnd(0);
  }
  run(slots.resetAllBrOnEsc);
  if (keys[kKeyTab] && !penDown && keyDown && ask(slots.tabForFileNew)) return;
  if (defkeyPressed(kHkHidePanels) && !penDown && keyDown) runCommand(kHkHidePanels);
  // Never a hot key in the middle of a stroke or of typing. A press after the
  // pen is up, while the stroke's last dabs are still being drawn, waits for
  // the stroke's end.
  if (tool == kToolEditField || ask(slots.textEditing)) return;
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
    run(slots.sendMessage, 256u);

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
  if (ask(slots.cropDragging) || d.cut.rectDrag) return;

  if (d.cut.active) {
    const float s = d.canvas.scale;  // one canvas pixel in screen units
    if (keys[kKeyLeft]) run(slots.transformMove, s, 0.0f);
    if (keys[kKeyUp]) run(slots.transformMove, 0.0f, s);
    if (keys[kKeyRight]) run(slots.transformMove, -s, 0.0f);
    if (keys[kKeyDown]) run(slots.transformMove, 0.0f, -s);
    if (defkeyPressed(kHkUndo)) run(slots.transformUndo);
    if (defkeyPressed(kHkRedo)) run(slots.transformRedo);
    if (defkeyPressed(kHkWarp) && ask(slots.warpSupported)) run(slots.warpToggle);
    if (keys[kKeyCmd] && keys[kKeyShift] && keys[kKeyAlt]) run(slots.transformFitToCanvas);
  }

  if (keys[kKeyF] && keys[kKeyD] && keys[kKeyS])
    showFps = !showFps;

  if (ask(slots.lassoKeyboardEvent) || keybForSelect(matched)) return;

  if (keys[kKeyEsc]) {
    run(slots.sendMessage, 32768u);
    run(slots.cancelTransform);
    if (ask(slots.cropActive)) {
      run(slots.cropSwitchOff);
      toolcursor = 15;
      showCursor(15);
      markWnd(18);
    }
    if (maintool == kToolTooltipInspect) run(slots.showTooltipsTool);
    // Afterwards every key counts as released, also keys still down.
    releaseAllKeys();
  }

  if (keys[kKeyReturn] || defkeyPressed(kHkBrushTool)) {
    if (d.cut.active) run(slots.applyTransform);
    if (ask(slots.cropActive)) run(slots.makeCrop);
    if (keys[kKeyReturn] && irf->activeWnd != -1 && irf->modalOpen && !irf->pointerCaptured &&
        tool != kToolEditField)
      run(slots.sendMessage, 765218u);
  }

  const int filterWindow = slots.liveFilterWindow ? slots.liveFilterWindow() : -1;
  if (filterWindow >= 0 || maintool == kToolTransform) {
    navigationOnly(filterWindow);
    return;
  }

  if (ask(slots.shiftFastRulerKeyb, keyDown)) return;
  // The crop tool keeps only the temporary pan and zoom.
  if (maintool == kToolCrop && ask(slots.cropActive)) {
    if (defkeyPressed(kHkPan)) {
      irf->activeWnd = -1;
      run(slots.canvasMove);
    } else if (tool == kToolPan) {
      disableTool();
    }
    if (defkeyPressed(kHkFastZoom)) {
      irf->activeWnd = -1;
      run(slots.canvasFastZoom);
    } else if (tool == kToolZoom) {
      disableTool();
    }
    return;
  }

  run(slots.fastwndOnKeyPress);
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
    run(slots.canvasMove);
  } else if (tool == kToolPan) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(kHkFastZoom)) {
    irf->activeWnd = -1;
    run(slots.canvasFastZoom);
  } else if (tool == kToolZoom) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(kHkMirrorView)) run(slots.reverseCanvas);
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

// The walk runs each matched entry here, and so do the menus and the script
// player: one body per command, whoever asks for it.
void _keyboard::runCommand(int j, bool keyDown, bool repeat) {
  if (!doc || !irf) return;
  _DOCUMENT& d = doc[cd];
  _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
  switch (j) {
    // ---- View ----
    case kHkFitCanvas: d.centerCanvas(); break;
    case kHkRotateView: run(slots.canvasRotate); break;
    case kHkPan:
      if (tool == kToolZoom) markWnd(8);
      if (tool == kToolRotateView) {
        irf->viewAngle = d.canvas.angle;
        markWnd(8);
      }
      run(slots.canvasMove);
      break;
    case kHkZoomIn:
      if (irf->activeWnd != 37) d.canvas.zoomMotion = 1;
      break;
    case kHkZoomOut:
      if (irf->activeWnd != 37) d.canvas.zoomMotion = 2;
      break;
    case kHkMirrorView:
      if (keyDown) run(slots.reverseCanvas);
      break;
    case kHkFastZoom: run(slots.canvasFastZoom); break;
    case kHkZoom100: run(slots.centerCanvas100); break;
    case kHkResetViewRotation:
      run(slots.rotateCanvasAlf, 0.0f, float(d.canvas.angle * pi / 180));
      markWnd(8);
      irf->viewAngle = 0;
      break;
    case kHkFitToWindow: d.centerCanvasWindow(); break;
    case kHkZoom100AtCentre: run(slots.centerCanvas100NoCenter); break;

    // ---- Brush size and brush choice ----
    case kHkBrushSizeUp:
      irf->brushResize = 1;
      if (brush) brush->sizeChange(brushResizeStep(kResizePressSeconds), false);
      break;
    case kHkBrushSizeDown:
      irf->brushResize = 2;
      if (brush) brush->sizeChange(2 - brushResizeStep(kResizePressSeconds), false);
      break;
    case kHkBrushTool:
      holdkeys.set(j);
      markWnd(18);
      if (!(brush && brush->eraser)) {
        if (maintool == kToolBrush) scrollBrushList();
        maintool = kToolBrush;
        toolcursor = 3;
        run(slots.brushChange, currentBrush);
      } else {
        maintool = kToolBrush;
        toolcursor = 3;
        run(slots.brushChange, irf->lastBrush);
      }
      markWnd(15);
      markWnd(11);
      tool = maintool;
      break;
    case kHkEraserTool: {
      holdkeys.set(j);
      const int before = currentBrush;
      run(slots.changeBrushToEraser);
      if (currentBrush == before) scrollBrushList();
      break;
    }
    case kHkDragResizeBrush:
      if (maintool == kToolBrush) run(slots.dragResizeStart);
      break;
    case kHkPreviousBrush: run(slots.brushChange, irf->lastBrush); break;
    case kHkEraserMode:
      if (brush) brush->eraser ^= 1;
      markWnd(0);
      break;
    case kHkHidePickSwatch:
      if (brush) brush->noPickSwatch ^= 1;
      markWnd(0);
      break;
    case kHkResetBrush:
      run(slots.loadDefaultBrushForUndo);
      if (brush) {
        brush->loadDefaultBrush();
        brush->curPreset = -1;
      }
      break;

    // ---- Tools ----
    case kHkMoveLayerTool:
      holdkeys.set(j);
      run(slots.layerMoveStart);
      markWnd(15);
      markWnd(18);
      break;
    case kHkEyedropper:
      if ((maintool == kToolBrush || maintool == kToolFill || maintool == kToolGradient) &&
          tool != kToolBrushResize && pointerFree())
        pickWithEyedropper((maintool == kToolBrush && brush && brush->noPickSwatch) ? 15 : 7, -2);
      if (maintool == kToolMoveLayer && layer && !layer->isMask && !d.quickMask.on &&
          pointerFree()) {
        tool = kToolDragCopy;
        showCursor(31);
      }
      break;
    case kHkQuickOverview:
      tool = kToolQuickOverview;
      irf->pointerCaptured = 1;
      showCursor(0);
      d.fastPreview(false);
      break;
    case kHkMagicWandTool:
      holdkeys.set(j);
      run(slots.chooseMagicwandTool);
      break;
    case kHkEyedropperAllLayers:
      if (pointerFree()) pickWithEyedropper(21, -3);
      break;
    case kHkPickLayer:
      if (pointerFree() && !d.quickMask.on) {
        tool = kToolLayerSelect;
        showCursor(8);
        irf->brushResize = 0;
      }
      break;
    case kHkPickAreaColour:
      if (pointerFree() && !isSelectionTool(maintool)) pickWithEyedropper(7, -4);
      break;
    case kHkRectSelectTool:
      holdkeys.set(j);
      run(slots.chooseRectTool);
      break;
    case kHkLassoTool:
      holdkeys.set(j);
      run(slots.chooseLassoTool);
      break;
    case kHkFillTool:
      holdkeys.set(j);
      if (irf->currentTexture >= 0 && irf->currentTexture < numberOfTextures)
        run(slots.completeTexture, irf->currentTexture);
      chooseTool(kToolFill, 9);
      break;
    case kHkGradientTool:
      holdkeys.set(j);
      maintool = tool = kToolGradient;
      toolcursor = 15;
      markWnd(18);
      markWnd(15);
      run(slots.setGradsMiniWithMaincolor, false);
      showCursor(15);
      break;
    case kHkZoomTool:
      holdkeys.set(j);
      chooseTool(kToolZoom, 22);
      break;
    case kHkHandTool:
      holdkeys.set(j);
      chooseTool(kToolPan, 1);
      break;
    case kHkEyedropperTool:
      holdkeys.set(j);
      chooseTool(kToolEyedropper, 7);
      break;
    case kHkCropTool: run(slots.cropOnToolChoose); break;
    case kHkEyedropperOnCanvas:
      if (pointerFree()) {
        irf->pointerCaptured = 0;
        pickWithEyedropper(7, -5);
      }
      break;
    case kHkSelectLayer:
      if (pointerFree()) {
        tool = kToolPickLayer;
        showCursor(8);
        // The layers under the pointer, to choose one from.
        const _point p = calPoint(mousex, mousey);
        layerpicker::selectLayer(d, int(std::floor(p.x)), int(std::floor(p.y)), int(mousex), int(mousey));
      }
      break;
    case kHkMoveLayerHold:
      if (!keys[kKeyAlt] && !keys[kKeySpace] && !keys[kKeyShift] && pointerFree() &&
          !d.cut.active) {
        tool = kToolMoveLayer;
        run(slots.strokePenUp);
        showCursor(8);
      }
      break;
    case kHkTextTool: run(slots.textToolChoose); break;
    case kHkLassoFill: case kHkLassoDelete: case kHkLassoCutToNewLayer: case kHkLassoGradient:
    case kHkLassoNoAction: {
      static constexpr int32_t kLassoActions[] = {1, 3, 4, 2, 0};
      static_assert(std::size(kLassoActions) == kHkLassoNoAction - kHkLassoFill + 1);
      run(slots.chooseLassoTool);
      irf->lassoAutoAction = kLassoActions[j - kHkLassoFill];
      markWnd(18);
      break;
    }

    // ---- History ----
    case kHkUndo: run(slots.ctrlz); break;
    case kHkRedo: run(slots.ctrly); break;

    // ---- Selection, transform, clipboard ----
    case kHkHideSelectionOutline: d.cut.outlineHidden ^= 1; break;
    case kHkSelectionFromLayer: run(slots.selectOnLayerCtrl, d.currentLayer); break;
    case kHkDeselect:
      d.selectDisable();
      run(slots.scriptSelectionStep, 1);
      break;
    case kHkFreeTransform:
      d.cut.overSelection = 0;
      run(slots.startTransform);
      break;
    case kHkCopy: run(slots.setClipBoard, false, false); break;
    case kHkPaste: run(slots.getClipBoard); break;
    case kHkInvertSelection: run(slots.selectionInvert); break;
    case kHkCut: run(slots.setClipBoard, true, false); break;
    case kHkSelectAll: run(slots.selectAll); break;
    case kHkFill: run(slots.fillAll, false); break;
    case kHkRefineEdge: run(slots.refineEdgeStart); break;
    case kHkCopyMerged: run(slots.setClipBoard, false, true); break;
    case kHkWarp:
      if (!d.cut.active) {
        d.cut.overSelection = 0;
        run(slots.startTransform);
        if (ask(slots.warpSupported)) run(slots.warpToggle);
      }
      break;
    case kHkColourRange:
      showWindowCentred(56, true);
      run(slots.colorRangeStart);
      break;
    case kHkSelectionToNewLayer:
      if (d.selectionActive && layer && !layer->isMask && !layer->isFolder) {
        run(slots.setClipBoard, true, false);
        run(slots.getClipBoard);
      }
      break;
    case kHkTipFormFromSelection:
      if (ask(slots.captureMakeForm, false)) showWindowCentred(49, false);
      break;
    case kHkTextureFromSelection:
      run(slots.captureNewTextureName);
      if (ask(slots.captureMakeForm, true)) showWindowCentred(49, false);
      break;
    case kHkQuickMask:
      if (d.quickMask.on)
        run(slots.quickMaskConfirm, false);
      else
        run(slots.quickMaskStart);
      break;
    case kHkReselect: run(slots.reselect); break;

    // ---- Layers ----
    case kHkMergeDown:
      if (bundleCount(d) == 1 && layer && layer->isFolder)
        run(slots.mergeGroup);
      else
        run(slots.collapseLayer);
      break;
    case kHkDuplicateLayer:
      if (bundleCount(d) == 1 && layer && layer->isFolder) {
        run(slots.duplicateFolder);
      } else if (layer) {
        const int above = d.findId(layer->arrange + 1);
        if (bundleCount(d) == 1 && (above == kNoLayer || !d.layers[above].isMask))
          run(slots.duplicateLayer);
        else
          run(slots.duplicateBundle);
      }
      break;
    case kHkNewLayer: run(slots.newLayer); break;
    case kHkDeleteLayer:
      if (!d.selectionActive)
        run(slots.deleteLayer);
      else
        run(slots.deleteAllFromSelection);
      break;
    case kHkPreserveOpacity:
      if (!d.rebuildUnder) run(slots.preserveLayerOpacityOnOff);
      break;
    case kHkClippingMask:
      if (!d.rebuildUnder) run(slots.clippingLayerOnOff);
      break;
    case kHkLayerVisibility:
      if (!d.rebuildUnder && !d.quickMask.on) {
        run(slots.layerVisible, d.currentLayer);
        markWnd(9);
      }
      break;
    case kHkMergeVisibleToNewLayer: run(slots.ctrlAltShiftE); break;
    case kHkReferenceLayerVisibility:
      if (!d.rebuildUnder) {
        run(slots.layerVisible, d.refLayer);
        markWnd(9);
      }
      break;
    case kHkClearLayer: run(slots.clearCurrentLayerContent); break;
    case kHkMoveLayerUp: run(slots.moveLayerAbove); break;
    case kHkMoveLayerDown: run(slots.moveLayerBelow); break;
    case kHkGroupIntoFolder:
      if (!ask(slots.groupLayersHotkey)) run(slots.groupLayersToFolder);
      break;
    case kHkUngroup: run(slots.ungroupFolder); break;
    case kHkInvert: run(slots.invert); break;
    case kHkDropIntoLayerBelow: run(slots.dropToDownLayer); break;
    case kHkNewMask: run(slots.newMaskLayer); break;
    case kHkSoloView:
      if (!d.solo.soloOn)
        run(slots.enterToSolo, d.currentLayer);
      else
        run(slots.exitFromSolo);
      break;
    case kHkIsolateView:
      if (!d.solo.isolateOn)
        run(slots.enterToIsolate, d.currentLayer, false);
      else
        run(slots.exitFromIsolate);
      break;
    case kHkNextFrame: run(slots.makeAnimStep, true); break;
    case kHkPreviousFrame: run(slots.makeAnimStep, false); break;

    // ---- Image ----
    case kHkFlipLayerHorizontally: run(slots.flip, true, true); break;
    case kHkFlipLayerVertically: run(slots.flip, false, true); break;
    case kHkCanvasSize: run(slots.startCanvasResizeWnd); break;
    case kHkImageSize: run(slots.startImageResizeWnd); break;
    case kHkRotateImage90Cw: case kHkRotateImage90Ccw: case kHkRotateImage180:
    case kHkFlipImageHorizontally: case kHkFlipImageVertically:
      run(slots.imageRotate, j - kHkRotateImage90Cw);
      break;
    case kHkSeamless: run(slots.seamlessOnOff); break;
    case kHkGpuPainting:
      if (ask(slots.gpuEnable, 1) && slots.toggleGpuDisplay && !slots.toggleGpuDisplay())
        d.refresh();
      break;

    // ---- Drawing aids ----
    case kHkPerspectiveGuides:
      if (d.guidesMode == -1) {
        d.guidesMode = 1;
        d.ruler.active = 0;
        if (d.mirror) d.mirror->on = 0;
      } else {
        d.guidesMode = -1;
      }
      markWnd(18);
      run(slots.rulerStatesOnFirstEnable);
      break;
    case kHkSnapToGuides:
      d.guides.magnet ^= 1;
      markWnd(18);
      break;
    case kHkSymmetry:
      if (d.mirror) {
        d.mirror->on ^= 1;
        if (d.mirror->on) d.guidesMode = -1;
      }
      markWnd(18);
      run(slots.rulerStatesOnFirstEnable);
      break;
    case kHkRuler:
      d.ruler.active ^= 1;
      if (d.ruler.active) d.guidesMode = -1;
      markWnd(18);
      run(slots.rulerStatesOnFirstEnable);
      break;
    case kHkPreviousAidState:
    case kHkNextAidState:
      if (aidsInUse(d)) {
        run(slots.rulerStatesChangeState, j == kHkPreviousAidState);
        markWnd(18);
      }
      break;
    case kHkRulerDirection:
      if (aidsInUse(d)) {
        run(slots.rulerChangeShiftDirection);
        markWnd(18);
      }
      break;
    case kHkChooseAidState: run(slots.rulerStatesFastSelect); break;
    case kHkLayerSnapping:
      lsnap.enabled ^= 1;
      markWnd(18);
      break;

    // ---- Interface ----
    case kHkWorkspace1: case kHkWorkspace2: case kHkWorkspace3: case kHkWorkspace4:
    case kHkWorkspace5: case kHkWorkspace6:
      run(slots.saveIrf);
      irf->workspace = j - kHkWorkspace1;
      run(slots.loadIrf);
      break;
    case kHkDrawingAids:
      irf->aidsOption ^= 1;
      markWnd(18);
      break;
    case kHkSliderDynamics: run(slots.interfaceDisableTool); break;
    case kHkKeyboardPreset1: case kHkKeyboardPreset2: case kHkKeyboardPreset3:
      saveKeybPreset();
      irf->keybPreset = uint8_t(j - kHkKeyboardPreset1);
      loadKeybPreset();
      break;
    case kHkShowWindowList: case kHkShowTools: case kHkShowToolOptions:
    case kHkShowBrushSettings: case kHkShowLayers: case kHkShowColourPicker:
    case kHkShowNavigator: case kHkShowCurveEditor: case kHkShowMixingPad: case kHkShowBrushes:
    case kHkShowSwatches: case kHkShowColourLibrary: case kHkShowReference: case kHkShowScript:
    case kHkShowCustomPanel1: case kHkShowCustomPanel2: case kHkShowCustomPanel3: {
      static constexpr int kToggledWindows[] = {16, 15, 18, 0,  9,  4,  8,  1, 22,
                                                11, 36, 62, 37, 53, 23, 27, 28};
      static_assert(std::size(kToggledWindows) == kHkShowCustomPanel3 - kHkShowWindowList + 1);
      run(slots.wndEnableDisable, kToggledWindows[j - kHkShowWindowList]);
      break;
    }
    case kHkPickCurrentLayerOnly:
      irf->pickOption ^= 1;
      markWnd(18);
      break;
    case kHkSmoothDabs:
      irf->dabOption ^= 1;
      markWnd(18);
      break;
    case kHkGreyView: gtemp.greyViewFl ^= 1; break;
    case kHkNavigatorGrey:
      irf->navigatorOption ^= 1;
      markWnd(8);
      break;
    case kHkReferenceGrey:
      irf->referenceOption ^= 1;
      markWnd(37);
      break;

    // ---- Colours ----
    case kHkSwapColours: run(slots.swapMainSecondColor, 4); break;
    case kHkBlackWhiteColours: run(slots.toggleBlackwhiteColor); break;

    // ---- Documents and files ----
    case kHkSave: run(slots.saveFileInBackground); break;
    case kHkSaveAs: run(slots.saveAsFile); break;
    case kHkNewDocument: run(slots.newDocWnd); break;
    case kHkOpenFile: run(slots.loadFile); break;
    case kHkCloseDocument:
      if (!(script && script->deny())) run(slots.closeDoc, int(cd), true);
      break;
    case kHkNextDocument:
      if (keyDown && !repeat) run(slots.switchToNextDocument);
      break;
    case kHkPreviousDocument:
      if (keyDown && !repeat) run(slots.switchToPreviousDocument);
      break;
    case kHkQuickExport: run(slots.fastExport, 0, true, true); break;
    case kHkExportLayers: run(slots.fastExport, 0, true, false); break;
    case kHkTimelapse: run(slots.timelapseToggle); break;
    case kHkQuickExportSettings: run(slots.fastExportSettings); break;

    // ---- Filters ----
    case kHkHueSaturation: run(slots.ctrluStart); break;
    case kHkColourBalance: run(slots.ctrlbStart); break;
    case kHkLiquify: run(slots.liquifyStart); break;
    case kHkColourCorrection: run(slots.frawStart); break;

    // ---- Scripts ----
    case kHkStopScript: run(slots.scriptPlaybackStop); break;
    case kHkPlayScript: run(slots.scriptPlaybackRun); break;

    // ---- Interface, run by the dispatcher before its guards ----
    case kHkHidePanels:
      irf->panelsShown ^= 1;  // every panel hidden or shown again
      irf->pointerCaptured = 0;
      // The platform has no sub-window to pass the Tab on to.
      break;

    // No command: the blank entries, kHkFillWhileDrawing and kHkStraightLine
    // are read by other code while held, and the quick windows pop up
    // through fastwndOnKeyPress.
    default: break;
  }
}
