// The hot-key dispatcher: one call per key press or release turns the held
// keys into commands.
//
// Contents:
//   1. Helpers
//   2. sendCommand: the fixed keys, the guards and the order of the walks
//   3. Navigation while a filter dialog or the transform tool runs
//   4. The entry walk
//   5. The commands of the entries
#include <cmath>
#include <cstdlib>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "aids/mirror.h"
#include "aids/shift_line.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/trycatch.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/tablet.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"

using namespace keybint;

// ============================================================================
// 1. Helpers
// ============================================================================

namespace {

const _keybslots& slots = keybslots;

bool penIsDown() { return wacom && wacom->penDown; }
// No window is under the pointer.
bool pointerFree() { return irf->activeWindow == -1; }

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
  tool = 15;
  showCursor(cursor);
  irf->targetField = pickState;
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
  const int x = int(float(WindowWidth) / 2 - wnd[w].width * s / 2);
  const int y = int(float(WindowHeight) / 2 - wnd[w].height * s * (halfHeight ? 0.5f : 1.0f));
  run(slots.showMenuWnd, w, x, y);
}

// A temporary tool ended by its key while a filter dialog runs returns the
// pointer to the dialog.
void returnToFilterDialog(int filterWindow) {
  if (filterWindow < 0) return;
  irf->activeWindow = filterWindow;
  tool = 4;
  showCursor(0);
}

}  // namespace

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
  const bool shiftLineKey = defkeyPressed(67) != 0;
  if (!shiftLineKey) shiftd.on = shiftd.second = 0;
  if (tool == 1 && !d.ruler.active && shiftLineKey && !shiftd.on && !shiftd.second &&
      !ask(slots.mouseInMixer)) {
    shiftd.on = 1;
    shiftd.startX = mousex;
    shiftd.startY = mousey;
    shiftd.horizontal = std::fabs(mousey - mouseoldy) <= std::fabs(mousex - mouseoldx);
  }
  if (d.ruler.active && keys[kKeyShift] && keyDown && entries[92].chord.key[0] == kNoKey)
    run(slots.rulerChangeShiftDirection);

  if (keys[kKeyEsc] && irf->arrangeSwap) {
    run(slots.endArrangeSwap);
    irf->activeWindow = 0;
    irf->popupOpen = 0;
    irf->arrangeSwap = 0;
    markWnd(0);
  }
  run(slots.resetAllBrOnEsc);
  if (keys[kKeyTab] && !penDown && keyDown && ask(slots.tabForFileNew)) return;
  if (defkeyPressed(127) && !penDown && keyDown) {
    irf->panelsShown ^= 1;  // every panel hidden or shown again
    irf->dragFlag = 0;
    // The platform has no sub-window to pass the Tab on to.
  }
  // Never a hot key in the middle of a stroke or of typing.
  if (d.canvas.strokeActive || tool == 18 || ask(slots.textEditing)) return;

  // Chord definitions take every key.
  if (tool == 44 || tool == 45 || tool == 83) {
    if (tool == 44) defNewKey();
    else if (tool == 45) defNewKeyb();
    else defNewKeyc();
    return;
  }
  if ((tool == 71 || tool == 72) && !keyDown) endPolzunProp();
  if (tool == 68 || tool == 69 || tool == 70) {
    if (tool == 68) defNewKeyp_minus();
    else if (tool == 69) defNewKeyp_plus();
    else defNewKeyp_123();
    return;
  }

  // Quick overview lasts while its chord is held.
  if (tool == 19) {
    if (defkeyPressed(15)) return;
    tool = maintool;
    irf->dragFlag = 0;
    d.fastPreview(false);
  }
  // Space alone over a window goes to the window (a list scrolls by hand).
  if ((onlyThisKeyPressed(kKeySpace) && irf->activeWindow != -1) || tool == 98)
    run(slots.sendMessage, 256u);

  keybForSelectWhileEnlasso(keyDown);
  calcGraphs1234hotkeys(keyDown);
  strelki(keyDown);

  if (penDown) {
    if (tool == 14) {
      // Shift locks the move to the axis it has moved along most.
      if (keys[kKeyShift] && keyDown && d.layers) {
        const _layer& l = d.layers[d.currentLayer];
        const double dx = std::fabs(double(l.offsetX) - gtemp.moveX);
        const double dy = std::fabs(double(l.offsetY) - gtemp.moveY);
        gtemp.operation = dx < dy ? 1 : dy < dx ? 0 : 2;
      }
      return;
    }
    if (tool == 89) return;
  }
  if (ask(slots.cropDragging) || d.cut.rectDrag) return;

  if (d.cut.transformOpen) {
    const float s = d.canvas.scale;  // one canvas pixel in screen units
    if (keys[kKeyLeft]) run(slots.transformMove, s, 0.0f);
    if (keys[kKeyUp]) run(slots.transformMove, 0.0f, s);
    if (keys[kKeyRight]) run(slots.transformMove, -s, 0.0f);
    if (keys[kKeyDown]) run(slots.transformMove, 0.0f, -s);
    if (defkeyPressed(10)) run(slots.transformUndo);
    if (defkeyPressed(12)) run(slots.transformRedo);
    if (defkeyPressed(129) && ask(slots.warpSupported)) run(slots.warpToggle);
    if (keys[kKeyCmd] && keys[kKeyShift] && keys[kKeyAlt]) run(slots.transformFitToCanvas);
  }

  if (keys[keyOfLetter('f')] && keys[keyOfLetter('d')] && keys[keyOfLetter('s')])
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
    if (maintool == 84) run(slots.showTooltipsTool);
    // Afterwards every key counts as released, also keys still down.
    releaseAllKeys();
  }

  if (keys[kKeyReturn] || defkeyPressed(13)) {
    if (d.cut.transformOpen) run(slots.applyTransform);
    if (ask(slots.cropActive)) run(slots.makeCrop);
    if (keys[kKeyReturn] && irf->activeWindow != -1 && irf->popupOpen && !irf->dragFlag &&
        tool != 18)
      run(slots.sendMessage, 765218u);
  }

  const int filterWindow = slots.liveFilterWindow ? slots.liveFilterWindow() : -1;
  if (filterWindow >= 0 || maintool == 33) {
    navigationOnly(filterWindow);
    return;
  }

  if (ask(slots.shiftFastRulerKeyb, keyDown)) return;
  // The crop tool keeps only the temporary pan and zoom.
  if (maintool == 64 && ask(slots.cropActive)) {
    if (defkeyPressed(2)) {
      irf->activeWindow = -1;
      run(slots.canvasMove);
    } else if (tool == 2) {
      disableTool();
    }
    if (defkeyPressed(35)) {
      irf->activeWindow = -1;
      run(slots.canvasFastZoom);
    } else if (tool == 58) {
      disableTool();
    }
    return;
  }

  run(slots.fastwndOnKeyPress);
  sendCommandCollib(keyDown);
  if (!irf->popupOpen) sendCommandBrushes(keyDown);
  sendCommandPolzuns(keyDown);

  if (!defkeyPressed(3) && !defkeyPressed(4) && d.canvas.zoomMotion != 0) resetZoom();
  if (tool == 61 && !defkeyPressed(64)) disableTool();
  if (keys[kKeyCmd] && d.cut.transformOpen) matched = true;

  entryWalk(keyDown, matched);

  // A release that ran no command ends the temporary tool.
  if (!(anyKeyHeld() && matched) && !keyDown && !irf->dragFlag) disableTool();
}

// ============================================================================
// 3. Navigation while a filter dialog or the transform tool runs
// ============================================================================

void _keyboard::navigationOnly(int filterWindow) {
  _DOCUMENT& d = doc[cd];
  const bool filter = filterWindow >= 0;
  if (defkeyPressed(3)) {
    d.canvas.zoomMotion = defkeyPressed(4) ? 2 : 1;
  } else {
    if (d.canvas.zoomMotion == 1) {
      disableTool();
      if (filter) resetZoom();
    }
    if (defkeyPressed(4)) {
      d.canvas.zoomMotion = 2;
    } else if (d.canvas.zoomMotion == 2) {
      disableTool();
      if (filter) resetZoom();
    }
  }
  if (defkeyPressed(2)) {
    irf->activeWindow = -1;
    run(slots.canvasMove);
  } else if (tool == 2) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(35)) {
    irf->activeWindow = -1;
    run(slots.canvasFastZoom);
  } else if (tool == 58) {
    disableTool();
    returnToFilterDialog(filterWindow);
  }
  if (defkeyPressed(8)) run(slots.reverseCanvas);
  if (defkeyPressed(0)) d.centerCanvas();
}

// ============================================================================
// 4. The entry walk
// ============================================================================

bool _keyboard::altCtrlSkipDefkeys(int j) const {
  if (maintool != 14 && !isSelectionTool(maintool)) return false;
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
    if (irf->popupOpen && j != 3 && j != 4) continue;
    if (irf->dragFlag && penDown) continue;
    if (altCtrlSkipDefkeys(j)) continue;
    matched = true;
    runEntry(j, keyDown);
  }
}

// ============================================================================
// 5. The commands of the entries
// ============================================================================

void _keyboard::runEntry(int j, bool keyDown) {
  _DOCUMENT& d = doc[cd];
  _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
  switch (j) {
    // ---- View ----
    case 0: d.centerCanvas(); break;
    case 1: run(slots.canvasRotate); break;
    case 2:
      if (tool == 58) markWnd(8);
      if (tool == 3) {
        irf->viewAngle = d.canvas.angle;
        markWnd(8);
      }
      run(slots.canvasMove);
      break;
    case 3:
      if (irf->activeWindow != 37) d.canvas.zoomMotion = 1;
      break;
    case 4:
      if (irf->activeWindow != 37) d.canvas.zoomMotion = 2;
      break;
    case 8:
      if (keyDown) run(slots.reverseCanvas);
      break;
    case 35: run(slots.canvasFastZoom); break;
    case 62: run(slots.centerCanvas100); break;
    case 65:
      run(slots.rotateCanvasAlf, 0.0f, float(d.canvas.angle * pi / 180));
      markWnd(8);
      irf->viewAngle = 0;
      break;
    case 135: d.centerCanvasWindow(); break;
    case 155: run(slots.centerCanvas100NoCenter); break;

    // ---- Brush size and brush choice ----
    case 5:
      irf->brushResize = 1;
      if (brush) brush->sizeChange(d.canvas.resizeStep, false);
      break;
    case 6:
      irf->brushResize = 2;
      if (brush) brush->sizeChange(2 - d.canvas.resizeStep, false);
      break;
    case 13:
      holdkeys.set(j);
      markWnd(18);
      if (!(brush && brush->eraser)) {
        if (maintool == 1) scrollBrushList();
        maintool = 1;
        toolcursor = 3;
        run(slots.brushChange, currentBrush);
      } else {
        maintool = 1;
        toolcursor = 3;
        run(slots.brushChange, irf->lastBrush);
      }
      markWnd(15);
      markWnd(11);
      tool = maintool;
      break;
    case 17: {
      holdkeys.set(j);
      const int before = currentBrush;
      run(slots.changeBrushToEraser);
      if (currentBrush == before) scrollBrushList();
      break;
    }
    case 64:
      if (maintool == 1) run(slots.dragResizeStart);
      break;
    case 66: run(slots.brushChange, irf->lastBrush); break;
    case 69:
      if (brush) brush->eraser ^= 1;
      markWnd(0);
      break;
    case 158:
      if (brush) brush->noPickSwatch ^= 1;
      markWnd(0);
      break;
    case 163:
      run(slots.loadDefaultBrushForUndo);
      if (brush) {
        brush->loadDefaultBrush();
        brush->curPreset = -1;
      }
      break;

    // ---- Tools ----
    case 11:
      holdkeys.set(j);
      run(slots.layerMoveStart);
      markWnd(15);
      markWnd(18);
      break;
    case 14:
      if ((maintool == 1 || maintool == 42 || maintool == 43) && tool != 61 && pointerFree())
        pickWithEyedropper((maintool == 1 && brush && brush->noPickSwatch) ? 15 : 7, -2);
      if (maintool == 14 && layer && !layer->isMask && !d.quickMask.on && pointerFree()) {
        tool = 79;
        showCursor(31);
      }
      break;
    case 15:
      tool = 19;
      irf->dragFlag = 1;
      showCursor(0);
      d.fastPreview(false);
      break;
    case 19:
      holdkeys.set(j);
      run(slots.chooseMagicwandTool);
      break;
    case 34:
      if (pointerFree()) pickWithEyedropper(21, -3);
      break;
    case 44:
      if (pointerFree() && !d.quickMask.on) {
        tool = 60;
        showCursor(8);
        irf->brushResize = 0;
      }
      break;
    case 45:
      if (pointerFree() && !isSelectionTool(maintool)) pickWithEyedropper(7, -4);
      break;
    case 54:
      holdkeys.set(j);
      run(slots.chooseRectTool);
      break;
    case 55:
      holdkeys.set(j);
      run(slots.chooseLassoTool);
      break;
    case 56:
      holdkeys.set(j);
      if (irf->currentTexture >= 0 && irf->currentTexture < numberOfTextures)
        run(slots.completeTexture, irf->currentTexture);
      chooseTool(42, 9);
      break;
    case 57:
      holdkeys.set(j);
      maintool = tool = 43;
      toolcursor = 15;
      markWnd(18);
      markWnd(15);
      run(slots.setGradsMiniWithMaincolor, false);
      showCursor(15);
      break;
    case 58:
      holdkeys.set(j);
      chooseTool(58, 22);
      break;
    case 59:
      holdkeys.set(j);
      chooseTool(2, 1);
      break;
    case 61:
      holdkeys.set(j);
      chooseTool(15, 7);
      break;
    case 72: run(slots.cropOnToolChoose); break;
    case 74:
      if (pointerFree()) {
        irf->dragFlag = 0;
        pickWithEyedropper(7, -5);
      }
      break;
    case 76:
      if (pointerFree()) {
        tool = 78;
        showCursor(8);
      }
      break;
    case 79:
      if (!keys[kKeyAlt] && !keys[kKeySpace] && !keys[kKeyShift] && pointerFree() &&
          !d.cut.transformOpen) {
        tool = 14;
        run(slots.strokePenUp);
        showCursor(8);
      }
      break;
    case 125: run(slots.textToolChoose); break;
    case 150: case 151: case 152: case 153: case 154: {
      static constexpr int32_t kLassoActions[5] = {1, 3, 4, 2, 0};
      run(slots.chooseLassoTool);
      irf->lassoAutoAction = kLassoActions[j - 150];
      markWnd(18);
      break;
    }

    // ---- History ----
    case 10: run(slots.ctrlz); break;
    case 12: run(slots.ctrly); break;

    // ---- Selection, transform, clipboard ----
    case 7: d.cut.outlineHidden ^= 1; break;
    case 9: run(slots.selectOnLayerCtrl, d.currentLayer); break;
    case 18:
      d.selectDisable();
      run(slots.scriptSelectionStep, 1);
      break;
    case 20:
      d.cut.quickMove = 0;
      run(slots.startTransform);
      break;
    case 21: run(slots.setClipBoard, false, false); break;
    case 22: run(slots.getClipBoard); break;
    case 23: run(slots.selectionInvert); break;
    case 24: run(slots.setClipBoard, true, false); break;
    case 25: run(slots.selectAll); break;
    case 43: run(slots.fillAll, false); break;
    case 113: run(slots.refineEdgeStart); break;
    case 114: run(slots.setClipBoard, false, true); break;
    case 129:
      if (!d.cut.transformOpen) {
        d.cut.quickMove = 0;
        run(slots.startTransform);
        if (ask(slots.warpSupported)) run(slots.warpToggle);
      }
      break;
    case 130:
      showWindowCentred(56, true);
      run(slots.colorRangeStart);
      break;
    case 149:
      if (d.selectionActive && layer && !layer->isMask && !layer->isFolder) {
        run(slots.setClipBoard, true, false);
        run(slots.getClipBoard);
      }
      break;
    case 159:
      if (ask(slots.captureMakeForm, false)) showWindowCentred(49, false);
      break;
    case 160:
      run(slots.captureNewTextureName);
      if (ask(slots.captureMakeForm, true)) showWindowCentred(49, false);
      break;
    case 161:
      if (d.quickMask.on)
        run(slots.quickMaskConfirm, false);
      else
        run(slots.quickMaskStart);
      break;
    case 162: run(slots.reselect); break;

    // ---- Layers ----
    case 16:
      if (bundleCount(d) == 1 && layer && layer->isFolder)
        run(slots.mergeGroup);
      else
        run(slots.collapseLayer);
      break;
    case 50:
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
    case 51: run(slots.newLayer); break;
    case 52:
      if (!d.selectionActive)
        run(slots.deleteLayer);
      else
        run(slots.deleteAllFromSelection);
      break;
    case 70:
      if (!d.rebuildUnder) run(slots.preserveLayerOpacityOnOff);
      break;
    case 71:
      if (!d.rebuildUnder) run(slots.clippingLayerOnOff);
      break;
    case 73:
      if (!d.rebuildUnder && !d.quickMask.on) {
        run(slots.layerVisible, d.currentLayer);
        markWnd(9);
      }
      break;
    case 75: run(slots.ctrlAltShiftE); break;
    case 78:
      if (!d.rebuildUnder) {
        run(slots.layerVisible, d.refLayer);
        markWnd(9);
      }
      break;
    case 85: run(slots.clearCurrentLayerContent); break;
    case 86: run(slots.moveLayerAbove); break;
    case 87: run(slots.moveLayerBelow); break;
    case 88:
      if (!ask(slots.groupLayersHotkey)) run(slots.groupLayersToFolder);
      break;
    case 89: run(slots.ungroupFolder); break;
    case 115: run(slots.invert); break;
    case 116: run(slots.dropToDownLayer); break;
    case 117: run(slots.newMaskLayer); break;
    case 144:
      if (!d.solo.soloOn)
        run(slots.enterToSolo, d.currentLayer);
      else
        run(slots.exitFromSolo);
      break;
    case 145:
      if (!d.solo.isolateOn)
        run(slots.enterToIsolate, d.currentLayer, false);
      else
        run(slots.exitFromIsolate);
      break;
    case 146: run(slots.makeAnimStep, true); break;
    case 147: run(slots.makeAnimStep, false); break;

    // ---- Image ----
    case 120: run(slots.flip, true, true); break;
    case 121: run(slots.flip, false, true); break;
    case 122: run(slots.startCanvasResizeWnd); break;
    case 123: run(slots.startImageResizeWnd); break;
    case 139: case 140: case 141: case 142: case 143: run(slots.imageRotate, j - 139); break;
    case 83: run(slots.seamlessOnOff); break;
    case 84:
      if (ask(slots.gpuEnable, 1) && slots.toggleGpuDisplay && !slots.toggleGpuDisplay())
        d.refresh();
      break;

    // ---- Drawing aids ----
    case 32:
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
    case 53:
      d.guides.on ^= 1;
      markWnd(18);
      break;
    case 68:
      if (d.mirror) {
        d.mirror->on ^= 1;
        if (d.mirror->on) d.guidesMode = -1;
      }
      markWnd(18);
      run(slots.rulerStatesOnFirstEnable);
      break;
    case 77:
      d.ruler.active ^= 1;
      if (d.ruler.active) d.guidesMode = -1;
      markWnd(18);
      run(slots.rulerStatesOnFirstEnable);
      break;
    case 90:
    case 91:
      if (aidsInUse(d)) {
        run(slots.rulerStatesChangeState, j == 90);
        markWnd(18);
      }
      break;
    case 92:
      if (aidsInUse(d)) {
        run(slots.rulerChangeShiftDirection);
        markWnd(18);
      }
      break;
    case 112: run(slots.rulerStatesFastSelect); break;
    case 174:
      lsnap.enabled ^= 1;
      markWnd(18);
      break;

    // ---- Interface ----
    case 26: case 27: case 28: case 29: case 30: case 31:
      run(slots.saveIrf);
      irf->workspace = j - 26;
      run(slots.loadIrf);
      break;
    case 33:
      irf->aidsOption ^= 1;
      markWnd(18);
      break;
    case 38: run(slots.interfaceDisableTool); break;
    case 39: case 40: case 41:
      saveKeybPreset();
      irf->keybPreset = uint8_t(j - 39);
      loadKeybPreset();
      break;
    case 93: case 94: case 95: case 96: case 97: case 98: case 99: case 100: case 101:
    case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 109: {
      static constexpr int kToggledWindows[17] = {16, 15, 18, 0,  9,  4,  8,  1, 22,
                                                  11, 36, 62, 37, 53, 23, 27, 28};
      run(slots.wndEnableDisable, kToggledWindows[j - 93]);
      break;
    }
    case 110:
      irf->pickOption ^= 1;
      markWnd(18);
      break;
    case 131:
      irf->dabOption ^= 1;
      markWnd(18);
      break;
    case 132: gtemp.greyViewFl ^= 1; break;
    case 133:
      irf->navigatorOption ^= 1;
      markWnd(8);
      break;
    case 134:
      irf->referenceOption ^= 1;
      markWnd(37);
      break;

    // ---- Colours ----
    case 63: run(slots.swapMainSecondColor, 4); break;
    case 136: run(slots.toggleBlackwhiteColor); break;

    // ---- Documents and files ----
    case 36: run(slots.saveFileInBackground); break;
    case 37: run(slots.saveAsFile); break;
    case 46: run(slots.newDocWnd); break;
    case 47: run(slots.loadFile); break;
    case 80:
      if (!(script && script->deny())) run(slots.closeDoc, int(cd), true);
      break;
    case 124:
      if (keyDown && !chordUnchanged) run(slots.switchToNextDocument);
      break;
    case 128:
      if (keyDown && !chordUnchanged) run(slots.switchToPreviousDocument);
      break;
    case 137: run(slots.fastExport, 0, true, true); break;
    case 138: run(slots.fastExport, 0, true, false); break;
    case 148: run(slots.timelapseToggle); break;
    case 173: run(slots.fastExportSettings); break;

    // ---- Filters ----
    case 48: run(slots.ctrluStart); break;
    case 49: run(slots.ctrlbStart); break;
    case 81: run(slots.liquifyStart); break;
    case 82: run(slots.frawStart); break;

    // ---- Scripts ----
    case 118: run(slots.scriptPlaybackStop); break;
    case 119: run(slots.scriptPlaybackRun); break;

    // Polled elsewhere or handled before the walk: 42 and 126 are blank, 60,
    // 67 and 127 are read by other code, the quick windows (111, 156, 157,
    // 164 to 172) pop up through fastwndOnKeyPress.
    default: break;
  }
}
