// The free transform and the clipboard on the canvas: the keyboard's slots,
// the pointer events of the frame and of the quick move, the hover test over
// the selection, and the drawing of the frame.
#include <GL/gl.h>

#include <cmath>
#include <string>

#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "app/selection_command_slots.h"
#include "app/warp_slots.h"
#include "deform/warp_tool.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/overlay_shapes.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "selection/clipboard.h"
#include "selection/free_transform.h"
#include "selection/transform_internal.h"
#include "ui/icon_names.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"

namespace {

_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() && cd != 0 ? &doc[cd] : nullptr; }

_vec2d canvasAt(float wx, float wy) {
  const _point p = calPoint(wx, wy);
  return {p.x, p.y};
}

_cutinput pointerInput() {
  _cutinput in;
  in.p = canvasAt(mousex, mousey);
  in.o = canvasAt(mouseoldx, mouseoldy);
  in.press = canvasAt(mousestartx, mousestarty);
  in.winX = mousex, in.winY = mousey;
  in.winStepX = mousex - mouseoldx, in.winStepY = mousey - mouseoldy;
  in.pressWinX = mousestartx;
  in.button = wacom && wacom->penDown;
  in.shift = keyb.keys[kKeyShift] != 0;
  in.alt = keyb.keys[kKeyAlt] != 0;
  in.cmd = keyb.keys[kKeyCmd] != 0;
  in.space = keyb.keys[kKeySpace] != 0;
  in.overOptionsBar = irf && irf->activeWnd == 18;
  in.windowHoldsPointer = !in.button && pointerOverPanel();
  return in;
}

bool frameTool(int t) {
  return t == kToolTransform || t == kToolTransformScale || t == kToolTransformRotate || t == kToolPivotDrag;
}

bool selectionDragTool(int t) { return t == kToolWand || t == kToolRectSelect || t == kToolLasso; }

// The centre of the free part of the window for a paste into another document.
// Where a paste from another document lands: the centre of the part of the
// window the shown dock columns leave free, in canvas pixels, and whether the
// canvas fits that width and the window's height at the current zoom.
bool pasteView(_pasteview& v) {
  if (!doc || !irf) return false;
  const _canvas& c = doc[cd].canvas;
  int left = 0, right = 0;
  if (irf->panelsShown)
    for (int k = 0; k < 6; ++k)
      if (!irf->margs[k].isEmpty()) (k < 3 ? left : right) += int(irf->margs[k].w) + 4;
  const int freeWidth = WindowWidth - left - right;
  const _point p = calPoint(float(left + freeWidth / 2), float(WindowHeight / 2));
  v.cx = p.x, v.cy = p.y;
  v.wholeInView = c.width * c.scale <= freeWidth && c.height * c.scale <= WindowHeight;
  return true;
}

// A tool's cursor, shown unless a window has the pointer (it shows its own).
void canvasCursor(int slot) {
  if (!pointerOverPanel()) keybint::showCursor(slot);
}

}  // namespace

void connectTransformCommands() {
  pasteViewHook = pasteView;
}

bool transformLeftDown() {
  _DOCUMENT* d = currentDoc();
  if (!d) return false;
  _cut& c = d->cut;
  const _cutinput in = pointerInput();
  if (c.active) {
    if (pointerOverPanel()) return true;
    tool = c.getMessage(*d, kMsgLeftDown, in, tool);
    c.stepUndo.getMessage(*d, kMsgLeftDown, tool);
    return true;
  }
  if (pointerOverPanel()) return false;
  if (tool == kToolMoveLayer && c.overSelection && d->selectionActive) {
    if (!d->Cut()) c.overSelection = 0;
    return true;
  }
  if (selectionDragTool(tool) && c.overSelection && d->selectionActive) {
    tool = kToolMoveSelection;
    c.moveSelection(*d, kMsgLeftDown, in);
    return true;
  }
  return false;
}

bool transformLeftUp() {
  _DOCUMENT* d = currentDoc();
  if (!d) return false;
  _cut& c = d->cut;
  if (c.active) {
    c.stepUndo.getMessage(*d, kMsgLeftUp, tool);
    if (c.overSelection) d->cutAddcutdFastFinal();
    return true;
  }
  if (tool == kToolMoveSelection) {
    c.moveSelection(*d, kMsgLeftUp, pointerInput());
    tool = maintool;
    return true;
  }
  return false;
}

void selectionToolsMove() {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  lassoPointerMoved();
  _cut& c = d->cut;
  const _cutinput in = pointerInput();
  if (c.active && warpActive(c)) {
    const int before = tool;
    tool = c.getMessage(*d, kMsgMove, in, tool);
    if (!in.button && tool != before)
      keybint::showCursor(tool == kToolWarpHover ? 8 : tool == kToolWarpRotate ? 14 : 2);
    return;
  }
  if (c.active) {
    if (!in.button && !frameTool(tool) && tool != kToolPan && tool != kToolZoom) return;
    tool = c.getMessage(*d, kMsgMove, in, tool);
    // Hovering: the cursor of the handle under the pointer (the resize
    // cursor along the handle's direction, the plain one on the pivot).
    static int shown = -1;
    if (!in.button && frameTool(tool)) {
      int cursor = 0;
      frameHoverTool(*d, in, &cursor);
      if (cursor != shown) keybint::showCursor(cursor);
      shown = cursor;
    } else {
      shown = -1;
    }
    return;
  }
  if (tool == kToolMoveSelection) {
    c.moveSelection(*d, kMsgMove, in);
    return;
  }
  if (!in.button && (tool == kToolMoveLayer || selectionDragTool(tool)) && !c.lassoOpen && !in.alt && !in.shift) {
    const bool was = c.overSelection;
    if (c.cursorInSelection(*d, in.p, d->canvas.scale, tool) != was)
      keybint::showCursor(c.overSelection ? (tool == kToolMoveLayer ? 24 : 33) : toolcursor);
  }
}

void drawTransformFrame() {
  _DOCUMENT* d = currentDoc();
  if (!d || !d->cut.active || d->cut.overSelection) return;
  _cut& c = d->cut;
  if (drawWarpOverlay(*d)) return;
  glLineWidth(1);
  for (int k = 0; k < 4; ++k) {
    const _vec2d a = c.corner[k], b = c.corner[(k + 1) % 4];
    if (c.pixelsLifted) lineGlMatrixBlackWhite(float(a.x), float(a.y), float(b.x), float(b.y), 1);
    else lineGlMatrixCyanBlue(float(a.x), float(a.y), float(b.x), float(b.y), 1);
  }
  const int type = c.pixelsLifted ? 0 : 1;
  for (int k = 0; k < 4; ++k) drawRectController(float(c.corner[k].x), float(c.corner[k].y), type, 0.6f);
  // The pivot's own marker while it is switched on, else a handle at the
  // centre.
  const unsigned pivotTex = c.pivotSwitch ? pivotIconTexture() : 0;
  if (pivotTex) drawRectControllerTexture(float(c.pivot.x), float(c.pivot.y), type, 2.f, pivotTex);
  else if (c.pivotSwitch) drawRectController(float(c.pivot.x), float(c.pivot.y), type, 1.f);
  else drawRectController(float(c.center.x), float(c.center.y), type, 0.6f);
  // Text keeps its proportions: no edge handles.
  if (textInBundle(*d)) return;
  for (int k = 0; k < 4; ++k) {
    const _vec2d a = c.corner[k], b = c.corner[(k + 1) % 4];
    c.edgeHandle[k] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    drawRectController(float(c.edgeHandle[k].x), float(c.edgeHandle[k].y), type, 0.6f);
  }
}

unsigned pivotIconTexture() {
  static unsigned tex = 0;
  static bool tried = false;
  if (tried) return tex;
  tried = true;
  const std::string name = kPivotIconName;
  tex = loadInstalledTexture(L"/Icons/" + std::wstring(name.begin(), name.end()) + L".png", false);
  return tex;
}

// ---- Commands ----

void cmd::startTransform() {
  if (_DOCUMENT* d = currentDoc()) {
    if (d->Cut()) canvasCursor(8);
  }
}

void cmd::applyTransform() {
  if (_DOCUMENT* d = currentDoc()) {
    d->cutAddcutdFinal();
    if (!d->cut.active) canvasCursor(toolcursor);
  }
}

void cmd::cancelTransform() {
  _DOCUMENT* d = currentDoc();
  if (!d || !d->cut.active) return;
  d->cut.disableEsc(*d);
  canvasCursor(toolcursor);
}

void cmd::transformMove(float a, float b) {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  const _point o = calPoint(0, 0), q = calPoint(a, b);
  d->cut.Move(*d, o.x - q.x, o.y - q.y);
}

void cmd::transformFitToCanvas() {
  if (_DOCUMENT* d = currentDoc()) d->cut.fitToCanvas(*d);
}

void cmd::transformUndo() {
  if (_DOCUMENT* d = currentDoc()) d->cut.stepUndo.ctrlz(*d);
}

void cmd::transformRedo() {
  if (_DOCUMENT* d = currentDoc()) d->cut.stepUndo.ctrly(*d);
}

void cmd::setClipBoard(bool cut, bool merged) { ::setClipBoard(cut, merged); }

void cmd::getClipBoard() { ::getClipBoard(); }

// The move tool; over the selection its press starts a quick move.
void cmd::layerMoveStart() {
  maintool = tool = kToolMoveLayer;
  toolcursor = 8;
  keybint::showCursor(8);
}
