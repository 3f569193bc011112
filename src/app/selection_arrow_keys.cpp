// Keys the dispatcher hands out before the hot-key entries: Shift and Cmd
// turn the selection tools into their add, subtract and intersect variants;
// a fresh Cmd during a freehand lasso continues it as a polygon; the arrows
// nudge the current layer with the move tool or step its blend mode; the
// keys 1 to 4 and Del edit the curve editor under the pointer.
#include <algorithm>
#include <atomic>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "app/commands.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "panels/blend_chooser/blend_steps.h"
#include "foundation/tool_ids.h"
#include "history/undo_records.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "selection/selection_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"

using namespace keybint;

namespace {

// ============================================================================
// Selection tool families
// ============================================================================

// The four variants of a selection tool and their cursors; the lasso has a
// second cursor set for its polygonal mode.
struct _selectfamily {
  int tools[4];          // new, add, subtract, intersect
  int cursors[4];
  int polyCursors[4];    // the lasso in polygonal mode; unused otherwise
  int32_t _INTERFACE::*mode;
};

constexpr _selectfamily kFamilies[3] = {
    {{kToolWand, kToolWandAdd, kToolWandSubtract, kToolWandIntersect},
     {10, 11, 12, 39}, {10, 11, 12, 39}, &_INTERFACE::wandMode},
    {{kToolRectSelect, kToolRectSelectAdd, kToolRectSelectSubtract, kToolRectSelectIntersect},
     {15, 17, 16, 38}, {15, 17, 16, 38}, &_INTERFACE::rectMode},
    {{kToolLasso, kToolLassoAdd, kToolLassoSubtract, kToolLassoIntersect},
     {18, 20, 19, 36}, {26, 28, 27, 37}, &_INTERFACE::lassoMode},
};
constexpr int kRectFamily = 1, kLassoFamily = 2;
enum : int { kNew = 0, kAdd = 1, kSubtract = 2, kIntersect = 3 };

int variantOf(const _selectfamily& f, int t) {
  for (int v = 0; v < 4; ++v)
    if (f.tools[v] == t) return v;
  return -1;
}

int cursorOf(int family, int variant) {
  const _selectfamily& f = kFamilies[family];
  return (family == kLassoFamily && selopt.polygonal) ? f.polyCursors[variant]
                                                         : f.cursors[variant];
}

void switchVariant(int family, int variant) {
  maintool = kFamilies[family].tools[variant];
  toolcursor = cursorOf(family, variant);
  showCursor(toolcursor);
}

// Entry n held while Shift counts as released: Shift with the entry's chord.
bool heldWithShift(_keyboard& k, int n) {
  const uint8_t shift = k.keys[kKeyShift];
  k.keys[kKeyShift] = 0;
  const bool held = k.defkeyPressed(n) != 0;
  k.keys[kKeyShift] = shift;
  return held && shift;
}

// ============================================================================
// Layer moves
// ============================================================================

int bundleCount(const _DOCUMENT& d) { return std::max<int>(1, int(d.bundle.slots.size())); }

bool hasUndoRecords(const _DOCUMENT& d) { return d.ctrlz.bufs && d.ctrlz.pos > 0; }

// The latest record is a one-layer move whose end is not written yet.
bool openLayerMove(const _DOCUMENT& d) {
  if (!hasUndoRecords(d)) return false;
  const _ctrlzbuf& r = d.ctrlz.bufs[d.ctrlz.pos - 1];
  return r.kind == kUndoLayerMove && r.v[2] == ctrlzlink::unfinishedMove;
}

}  // namespace

// ============================================================================
// Selection variants
// ============================================================================

bool _keyboard::keybForSelect(bool& changed) {
  if (!irf || irf->activeWnd != -1 || !doc) return false;
  _DOCUMENT& d = doc[cd];
  const bool shift = keys[kKeyShift] != 0, cmd = keys[kKeyCmd] != 0;
  for (int fam = 0; fam < 3; ++fam) {
    const _selectfamily& f = kFamilies[fam];
    int v = variantOf(f, maintool);
    if (v < 0) continue;
    if (shift && !cmd && v != kAdd) {
      switchVariant(fam, kAdd);
      changed = true;
    } else if (cmd && !shift && v != kSubtract) {
      switchVariant(fam, kSubtract);
      changed = true;
    } else if (shift && cmd && v != kIntersect) {
      switchVariant(fam, kIntersect);
      changed = true;
    }
    v = variantOf(f, maintool);
    const bool leave = (v == kAdd && !shift) || (v == kSubtract && !cmd) ||
                       (v == kIntersect && !(shift && cmd));
    if (leave) {
      const int back = std::clamp<int>(irf->*f.mode, 0, 3);
      if (back != v) switchVariant(fam, back);
    }
    break;
  }

  if ((maintool == kToolRectSelect || maintool == kToolRectSelectAdd) &&
      heldWithShift(*this, kHkRectSelectTool)) {
    markWndDirty(18);
    markWndDirty(15);
    d.cut.outlineHidden = 0;
    // The tools read the shape from the selection options; the interface
    // keeps a copy for its buttons.
    selopt.ellipse = !selopt.ellipse;
    irf->rectEllipse = selopt.ellipse;
    changed = true;
  }
  if ((maintool == kToolLasso || maintool == kToolLassoAdd) && heldWithShift(*this, kHkLassoTool)) {
    markWndDirty(18);
    markWndDirty(15);
    d.cut.outlineHidden = 0;
    selopt.polygonal = !selopt.polygonal;
    irf->lassoPolygonal = selopt.polygonal;
    toolcursor = cursorOf(kLassoFamily, variantOf(kFamilies[kLassoFamily], maintool));
    changed = true;
  }
  // While a lasso or a rectangle is drawn no hot key runs.
  const bool shapeTool = variantOf(kFamilies[kRectFamily], maintool) >= 0 ||
                         variantOf(kFamilies[kLassoFamily], maintool) >= 0;
  return d.cut.lassoOpen && shapeTool;
}

void _keyboard::keybForSelectWhileEnlasso(bool) {
  const bool cmd = keys[kKeyCmd] != 0;
  if (lassoOldCmd < 0) lassoOldCmd = cmd;
  if (doc && doc[cd].cut.lassoOpen && cmd && !lassoOldCmd) doc[cd].cut.polygonalContinue = 1;
  lassoOldCmd = cmd;
}

// ============================================================================
// Arrow keys
// ============================================================================

bool _keyboard::strelki(bool keyDown) {
  if (!doc || !irf) return false;
  _DOCUMENT& d = doc[cd];
  if (!d.layers) return false;
  _layer& layer = d.layers[d.currentLayer];

  if (irf->blendModeKeys && keyDown) {
    const bool down = keys[kKeyDown] != 0, up = keys[kKeyUp] != 0;
    // Down steps on, Up back, both held keep the mode but still make a step
    // of their own; a LAB document skips the modes it lacks.
    if (down || up) {
      markWndDirty(9);
      const int b =
          down && up ? layer.blendmode : stepBlendMode(layer.blendmode, down, d.isColorModeLAB());
      if (bundleCount(d) == 1) {
        cmd::changeBlmode(b);
        layer.blendmode = b;
        cmd::setPutsMinmaxtile(d.currentLayer);
        d.needUpload.store(1);  // sequentially consistent: the compositor reads it
      } else {
        cmd::changeBundleParams(1, float(b));
      }
      return false;
    }
  }

  const bool penDown = wacom && wacom->penDown;
  if (maintool != kToolMoveLayer || (penDown && keyDown) || (keyDown && d.cut.overSelection) ||
      keys[kKeyCmd])
    return false;

  if (!keyDown) {
    if (firstclick == 0) {
      if (bundleCount(d) == 1 && !d.rebuildUnder && openLayerMove(d)) {
        mousex = float(2 * int64_t(lsnap.startX) - layer.offsetX);
        mousey = float(2 * int64_t(lsnap.startY) - layer.offsetY);
        if (d.layerMoveState == 2) {
          d.layerMoveState = 3;
          cmd::moveLayer();
        }
        d.refresh();
        markWndDirty(8);
        markWndDirty(37);
        cmd::moveLayerAfter(int(layer.offsetX), int(layer.offsetY));
      } else if (bundleCount(d) > 1 && !d.rebuildUnder && hasUndoRecords(d)) {
        d.refresh();
        markWndDirty(8);
        markWndDirty(37);
        cmd::moveLayerBundleAfter();
      }
      firstclick = 1;
    }
    return true;
  }

  const bool left = keys[kKeyLeft] != 0, up = keys[kKeyUp] != 0, right = keys[kKeyRight] != 0,
             down = keys[kKeyDown] != 0;
  if (!(left || up || right || down)) return false;
  if (layer.locked || d.rebuildUnder) return false;

  if (firstclick == 1) {
    if (layer.isFolder) d.layerMoveState = 1;
    d.moveDx = float(layer.offsetX);
    d.moveDy = float(layer.offsetY);
    mousex = float(layer.offsetX);
    mousey = float(layer.offsetY);
    cmd::lsnapOnStart();
    if (bundleCount(d) == 1)
      cmd::moveLayerBefore(int(layer.offsetX), int(layer.offsetY));
    else
      cmd::moveLayerBundleBefore();
    firstclick = 0;
    if (d.rebuildUnder) return true;
  }

  // A step waits until the previous one is on screen.
  if (hasUndoRecords(d) && d.needUpload.load() == 0) {
    const float zoom = d.canvas.scale;
    const float s = std::max(1.0f, (keys[kKeyShift] ? 5.0f : 1.0f) / zoom);
    const uint8_t snapping = lsnap.enabled;
    lsnap.enabled = 0;
    lsnap.keybX = lsnap.keybY = 0;
    if (up) lsnap.keybY = -s;
    if (down) lsnap.keybY = s;
    if (left) lsnap.keybX = -s;
    if (right) lsnap.keybX = s;
    if (d.mirrorView) lsnap.keybX = -lsnap.keybX;
    lsnap.keybMove = 1;
    if (bundleCount(d) == 1) {
      if (openLayerMove(d)) cmd::moveLayer();
    } else {
      cmd::layersMoveMove(0, 0);
    }
    lsnap.keybMove = 0;
    lsnap.enabled = snapping;
  }
  return true;
}

// ============================================================================
// Curve editor keys
// ============================================================================

bool _keyboard::calcGraphs1234hotkeys(bool keyDown) {
  if (!keyDown || !irf || irf->activeWnd < 0) return false;
  static constexpr int kCurveKeys[5] = {kKeyDigit1, kKeyDigit2, kKeyDigit3, kKeyDigit4, kKeyDel};
  const int w = irf->activeWnd;
  if (!wnd || w >= kWindowCount || !wnd[w].shown) return false;
  for (int k : kCurveKeys)
    if (onlyThisKeyPressed(k) && cmd::curveEditorKey(w, k)) return true;
  return false;
}
