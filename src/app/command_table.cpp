// The rows of the command table (command_table.h), in entry order.
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "aids/aids_globals.h"
#include "aids/aids_settings.h"
#include "aids/layer_snapping.h"
#include "aids/mirror.h"
#include "aids/shift_line.h"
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
#include "ui/redraw.h"
#include "ui/window_scale.h"

#include "app/commands.h"

using namespace keybint;

namespace {

// No window is under the pointer.
bool pointerFree() { return irf->activeWnd == -1; }

// An empty bundle counts as 1, so the callers' test for 1 covers both no entries and a single
// entry, and a larger result means several layers.
int bundleCount(const _DOCUMENT& d) { return std::max<int>(1, int(d.bundle.slots.size())); }

// The brushes list scrolls to the current brush.
void scrollBrushList() {
  // Stores the list position of the current brush, then centres window 11, the brushes window, on
  // it.
  irf->brushListPos = cmd::brushListPosition(currentBrush);
  cmd::centerSheetOnCur(11);
}

// A tool chosen from a hot key, kept as the main tool.
void chooseTool(int t, int cursor) {
  // Both variables change, so the choice lasts: `maintool` is what `tool` falls back to when a
  // temporary tool ends. `toolcursor` keeps the matching cursor in the same way.
  maintool = tool = t;
  toolcursor = cursor;
  markWndDirty(18);
  markWndDirty(15);
  showCursor(cursor);
}

// The eyedropper for as long as its key is held; the target field tells it
// where the pick goes.
void pickWithEyedropper(int cursor, int pickState) {
  // Only `tool` changes here. `maintool` and `toolcursor` keep the user's chosen tool, so it can
  // come back once the key is released.
  tool = kToolEyedropper;
  showCursor(cursor);
  // The callers pass negative values, -2 to -5, one for each kind of pick, so none of them can be
  // mistaken for an index of 0 or more.
  irf->dragIndex = pickState;
}

// Drawing aids are in use in the document.
bool aidsInUse(const _DOCUMENT& d) {
  // `guidesMode` is -1 when the guides are off, and a document may have no mirror object at all.
  return d.ruler.active || d.guidesMode != -1 || (d.mirror && d.mirror->on);
}

// Window w centred horizontally; vertically centred (halfHeight) or raised
// by its whole height.
void showWindowCentred(int w, bool halfHeight) {
  // Sizes are multiplied by the window's scale before centring. With a 1920 x 1080 program window
  // and a 400 x 300 panel at scale 1.5, x is 960 - 300 = 660; y is 540 - 225 = 315 when centred
  // and 540 - 450 = 90 when raised.
  if (!wnd) return;
  const float s = Scale(w);
  const int x = int(float(WindowWidth) / 2 - wnd[w].w * s / 2);
  const int y = int(float(WindowHeight) / 2 - wnd[w].h * s * (halfHeight ? 0.5f : 1.0f));
  cmd::showMenuWnd(w, x, y);
}

// ---- Commands that several entries share ----

void lassoWithAction(const _commandcall& c) {
  // Indexed by the entry's distance from `kHkLassoFill`, in table order: fill gives 1, delete 3,
  // cut to new layer 4, gradient 2 and no action 0. The assertion below stops the build if entries
  // are added without a matching action.
  static constexpr int32_t kLassoActions[] = {1, 3, 4, 2, 0};
  static_assert(std::size(kLassoActions) == kHkLassoNoAction - kHkLassoFill + 1);
  cmd::chooseLassoTool();
  // Set after the lasso tool is chosen, so this action is the one in force when the row ends.
  irf->lassoAutoAction = kLassoActions[c.id - kHkLassoFill];
  markWndDirty(18);
}

// The five image entries are consecutive, so the difference is the operation number: 0 for 90
// clockwise, 1 for 90 counter-clockwise, 2 for 180, 3 for the horizontal flip and 4 for the
// vertical one. Reordering these ids would change what each key does.
void imageOperation(const _commandcall& c) {
  cmd::imageRotate(c.id - kHkRotateImage90Cw);
}

// Shared by the previous and next entries; the argument is true for previous. With no ruler,
// guides or mirror in use the key does nothing.
void stepAidState(const _commandcall& c) {
  _DOCUMENT& d = doc[cd];
  if (aidsInUse(d)) {
    cmd::rulerStatesChangeState(c.id == kHkPreviousAidState);
    markWndDirty(18);
  }
}

// The save must come before the index changes, because it belongs to the workspace being left, and
// the load after it, because it belongs to the new one. The index counts from 0, so workspace 3
// stores 2.
void switchWorkspace(const _commandcall& c) {
  cmd::saveIrf();
  irf->workspace = c.id - kHkWorkspace1;
  cmd::loadIrf();
}

// Same order as for workspaces: the chords are saved under the old preset number before the number
// changes, then the new preset is loaded. Doing it the other way round would write the old chords
// over the new preset.
void switchKeyboardPreset(const _commandcall& c) {
  keyb.saveKeybPreset();
  irf->keybPreset = uint8_t(c.id - kHkKeyboardPreset1);
  keyb.loadKeybPreset();
}

void showOrHidePanel(const _commandcall& c) {
  // Window numbers in the order of the show entries, starting at `kHkShowWindowList`. Show layers
  // is the fifth, offset 4, and gives window 9. A new show entry needs its window at the same
  // offset here; the assertion checks only the length, not the order.
  static constexpr int kToggledWindows[] = {16, 15, 18, 0,  9,  4,  8,  1, 22,
                                            11, 36, 62, 37, 53, 23, 27, 28};
  static_assert(std::size(kToggledWindows) == kHkShowCustomPanel3 - kHkShowWindowList + 1);
  cmd::wndEnableDisable(kToggledWindows[c.id - kHkShowWindowList]);
}

// Rows are found by position, so a row's place must equal its id. Rows use `irf` and `doc[cd]`
// directly and need both to be valid when they run, while `brush`, `mirror`, `layers` and `script`
// are tested where they are used. The lambdas capture nothing, which lets them be stored as plain
// function pointers in a constant table.
constexpr _commandrow kCommandTable[] = {
    {kHkFitCanvas, L"fit canvas", [](const _commandcall&) { doc[cd].centerCanvas(); }},
    {kHkRotateView, L"rotate view", [](const _commandcall&) { cmd::canvasRotate(); }},
    {kHkPan, L"pan",
     [](const _commandcall&) {
       // These tests need the tool that the pan interrupts, so they come before `canvasMove`.
       // Leaving a zoom or a rotation redraws window 8, the navigator, and a rotation also stores
       // the angle it reached.
       if (tool == kToolZoom) markWndDirty(8);
       if (tool == kToolRotateView) {
         irf->viewAngle = doc[cd].canvas.angle;
         markWndDirty(8);
       }
       cmd::canvasMove();
     }},
    {kHkZoomIn, L"zoom in",
     [](const _commandcall&) {
       // Only the direction is set here: 1 zooms in, 2 zooms out and 0 means no zoom is running.
       // Over window 37, the reference, the zoom keys leave the canvas alone.
       if (irf->activeWnd != 37) doc[cd].canvas.zoomMotion = 1;
     }},
    {kHkZoomOut, L"zoom out",
     [](const _commandcall&) {
       if (irf->activeWnd != 37) doc[cd].canvas.zoomMotion = 2;
     }},
    {kHkBrushSizeUp, L"brush size up",
     [](const _commandcall&) {
       // Marks the direction of the size change, 1 for growing and 2 for shrinking, and then makes
       // the first step at once for the press itself.
       irf->brushResize = 1;
       if (brush) brush->sizeChange(brushResizeStep(kResizePressSeconds), false);
     }},
    {kHkBrushSizeDown, L"brush size down",
     [](const _commandcall&) {
       irf->brushResize = 2;
       // Mirrors the growing step around 1: a step of 1.05 becomes 2 - 1.05 = 0.95.
       if (brush) brush->sizeChange(2 - brushResizeStep(kResizePressSeconds), false);
     }},
    {kHkHideSelectionOutline, L"hide selection outline",
     [](const _commandcall&) {
       // Flags like this one hold 0 or 1, and the exclusive or flips them on each run.
       doc[cd].cut.outlineHidden ^= 1;
     }},
    {kHkMirrorView, L"mirror view",
     [](const _commandcall& c) {
       // A row can also be run for a key release while its chord is still held; without this test
       // such a release would mirror the view back again.
       if (c.keyDown) cmd::reverseCanvas();
     }},
    {kHkSelectionFromLayer, L"selection from layer",
     [](const _commandcall&) {
       cmd::selectOnLayerCtrl(doc[cd].currentLayer);
     }},
    {kHkUndo, L"undo", [](const _commandcall&) { cmd::ctrlz(); }},
    {kHkMoveLayerTool, L"move layer tool",
     [](const _commandcall& c) {
       // In the rows that call it, `holdkeys.set` comes first, while `maintool` still names the
       // tool being left.
       holdkeys.set(c.id);
       cmd::layerMoveStart();
       markWndDirty(15);
       markWndDirty(18);
     }},
    {kHkRedo, L"redo", [](const _commandcall&) { cmd::ctrly(); }},
    {kHkBrushTool, L"brush tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       markWndDirty(18);
       // With an ordinary brush the key reloads the current brush, and if the brush tool was
       // already chosen it also scrolls the list to it. With an eraser the key goes to `lastBrush`
       // instead, so it leads out of erasing.
       if (!(brush && brush->eraser)) {
         // Reads `maintool` before the next line overwrites it; after that the test would always
         // hold.
         if (maintool == kToolBrush) scrollBrushList();
         maintool = kToolBrush;
         toolcursor = 3;
         cmd::brushChange(currentBrush);
       } else {
         maintool = kToolBrush;
         toolcursor = 3;
         cmd::brushChange(irf->lastBrush);
       }
       markWndDirty(15);
       markWndDirty(11);
       tool = maintool;
     }},
    {kHkEyedropper, L"eyedropper",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
       // The painting tools get the eyedropper while a brush resize by dragging is left
       // undisturbed. This test and the next one ask for different main tools, so at most one of
       // them takes effect. The cursor is 15 for a brush that hides the pick swatch, otherwise 7.
       if ((maintool == kToolBrush || maintool == kToolFill || maintool == kToolGradient) &&
           tool != kToolBrushResize && pointerFree())
         pickWithEyedropper((maintool == kToolBrush && brush && brush->noPickSwatch) ? 15 : 7, -2);
       // With the move tool the same key starts dragging a copy instead, but not on a mask and not
       // while the quick mask is on.
       if (maintool == kToolMoveLayer && layer && !layer->isMask && !d.quickMask.on &&
           pointerFree()) {
         tool = kToolDragCopy;
         showCursor(31);
       }
     }},
    {kHkQuickOverview, L"quick overview",
     [](const _commandcall&) {
       tool = kToolQuickOverview;
       // Captures the pointer for the overview before the preview is started.
       irf->pointerCaptured = 1;
       showCursor(0);
       doc[cd].fastPreview(false);
     }},
    {kHkMergeDown, L"merge down",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
       // Only a folder that is selected alone is merged as a group; several layers, or a single
       // ordinary layer, go to `collapseLayer`.
       if (bundleCount(d) == 1 && layer && layer->isFolder)
         cmd::mergeGroup();
       else
         cmd::collapseLayer();
     }},
    {kHkEraserTool, L"eraser tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       // Remembered to see whether the call below switched brushes. If the index is unchanged, the
       // list is scrolled here so the current brush comes into view.
       const int before = currentBrush;
       cmd::changeBrushToEraser();
       if (currentBrush == before) scrollBrushList();
     }},
    {kHkDeselect, L"deselect",
     [](const _commandcall&) {
       doc[cd].selectDisable();
       cmd::scriptSelectionStep(1);
     }},
    {kHkMagicWandTool, L"magic wand tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       cmd::chooseMagicwandTool();
     }},
    {kHkFreeTransform, L"free transform",
     [](const _commandcall&) {
       // Cleared before the transform starts; the warp row does the same.
       doc[cd].cut.overSelection = 0;
       cmd::startTransform();
     }},
    {kHkCopy, L"copy", [](const _commandcall&) { cmd::setClipBoard(false, false); }},
    {kHkPaste, L"paste", [](const _commandcall&) { cmd::getClipBoard(); }},
    {kHkInvertSelection, L"invert selection", [](const _commandcall&) { cmd::selectionInvert(); }},
    {kHkCut, L"cut", [](const _commandcall&) { cmd::setClipBoard(true, false); }},
    {kHkSelectAll, L"select all", [](const _commandcall&) { cmd::selectAll(); }},
    {kHkWorkspace1, L"workspace 1", switchWorkspace},
    {kHkWorkspace2, L"workspace 2", switchWorkspace},
    {kHkWorkspace3, L"workspace 3", switchWorkspace},
    {kHkWorkspace4, L"workspace 4", switchWorkspace},
    {kHkWorkspace5, L"workspace 5", switchWorkspace},
    {kHkWorkspace6, L"workspace 6", switchWorkspace},
    {kHkPerspectiveGuides, L"perspective guides",
     [](const _commandcall&) {
       // Guides exclude the ruler and the mirror: switching them on turns both off, and the ruler
       // and symmetry rows set `guidesMode` back to -1 when they are switched on. The ruler and
       // the mirror do not switch each other off.
       _DOCUMENT& d = doc[cd];
       if (d.guidesMode == -1) {
         d.guidesMode = 1;
         d.ruler.active = 0;
         if (d.mirror) d.mirror->on = 0;
       } else {
         d.guidesMode = -1;
       }
       markWndDirty(18);
       cmd::rulerStatesOnFirstEnable();
     }},
    {kHkDrawingAids, L"drawing aids",
     [](const _commandcall&) {
       aidsopt.locked ^= 1;
       markWndDirty(18);
     }},
    {kHkEyedropperAllLayers, L"eyedropper all layers",
     [](const _commandcall&) {
       if (pointerFree()) pickWithEyedropper(21, -3);
     }},
    {kHkFastZoom, L"fast zoom", [](const _commandcall&) { cmd::canvasFastZoom(); }},
    {kHkSave, L"save", [](const _commandcall&) { cmd::saveFileInBackground(); }},
    {kHkSaveAs, L"save as", [](const _commandcall&) { cmd::saveAsFile(); }},
    {kHkSliderDynamics, L"slider dynamics",
     [](const _commandcall&) {
       cmd::interfaceDisableTool();
     }},
    {kHkKeyboardPreset1, L"keyboard preset 1", switchKeyboardPreset},
    {kHkKeyboardPreset2, L"keyboard preset 2", switchKeyboardPreset},
    {kHkKeyboardPreset3, L"keyboard preset 3", switchKeyboardPreset},
    {kHkBlankTools, L"", nullptr, _commandkind::blank},
    {kHkFill, L"fill", [](const _commandcall&) { cmd::fillAll(false); }},
    {kHkPickLayer, L"pick layer",
     [](const _commandcall&) {
       // Refused over a window and while the quick mask is on. Clearing `brushResize` stops a size
       // change that a brush size key had begun.
       if (pointerFree() && !doc[cd].quickMask.on) {
         tool = kToolLayerSelect;
         showCursor(8);
         irf->brushResize = 0;
       }
     }},
    {kHkPickAreaColour, L"pick area colour",
     [](const _commandcall&) {
       // The selection tools keep this chord from starting a pick.
       if (pointerFree() && !isSelectionTool(maintool)) pickWithEyedropper(7, -4);
     }},
    {kHkNewDocument, L"new document", [](const _commandcall&) { cmd::newDocWnd(); }},
    {kHkOpenFile, L"open file", [](const _commandcall&) { cmd::loadFile(); }},
    {kHkHueSaturation, L"hue saturation", [](const _commandcall&) { cmd::ctrluStart(); }},
    {kHkColourBalance, L"colour balance", [](const _commandcall&) { cmd::ctrlbStart(); }},
    {kHkDuplicateLayer, L"duplicate layer",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
       // A folder selected alone has its own command, since its contents have to come along.
       if (bundleCount(d) == 1 && layer && layer->isFolder) {
         cmd::duplicateFolder();
       } else if (layer) {
         // Looks for the layer directly above the current one. `kNoLayer` is tested before the
         // result is used as an index. If that layer is a mask, or several layers are selected,
         // the whole bundle is duplicated rather than the single layer.
         const int above = d.findId(layer->arrange + 1);
         if (bundleCount(d) == 1 && (above == kNoLayer || !d.layers[above].isMask))
           cmd::duplicateLayer();
         else
           cmd::duplicateBundle();
       }
     }},
    {kHkNewLayer, L"new layer", [](const _commandcall&) { cmd::newLayer(); }},
    {kHkDeleteLayer, L"delete layer",
     [](const _commandcall&) {
       // An active selection changes the meaning of the key: the selected content is deleted and
       // the layer itself stays.
       if (!doc[cd].selectionActive)
         cmd::deleteLayer();
       else
         cmd::deleteAllFromSelection();
     }},
    {kHkSnapToGuides, L"snap to guides",
     [](const _commandcall&) {
       doc[cd].guides.magnet ^= 1;
       markWndDirty(18);
     }},
    {kHkRectSelectTool, L"rect select tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       cmd::chooseRectTool();
     }},
    {kHkLassoTool, L"lasso tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       cmd::chooseLassoTool();
     }},
    {kHkFillTool, L"fill tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       // The texture index may be out of range, in which case this step is skipped and the fill
       // tool is chosen all the same.
       if (irf->currentTexture >= 0 && irf->currentTexture < numberOfTextures)
         cmd::completeTexture(irf->currentTexture);
       chooseTool(kToolFill, 9);
     }},
    {kHkGradientTool, L"gradient tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       // Sets the same variables as `chooseTool`, but updates the small gradients from the main
       // colour before the cursor is shown.
       maintool = tool = kToolGradient;
       toolcursor = 15;
       markWndDirty(18);
       markWndDirty(15);
       cmd::setGradsMiniWithMaincolor(false);
       showCursor(15);
     }},
    {kHkZoomTool, L"zoom tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       chooseTool(kToolZoom, 22);
     }},
    {kHkHandTool, L"hand tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       chooseTool(kToolPan, 1);
     }},
    // Read by the fill while a stroke is drawn.
    {kHkFillWhileDrawing, L"fill while drawing", nullptr, _commandkind::held},
    {kHkEyedropperTool, L"eyedropper tool",
     [](const _commandcall& c) {
       holdkeys.set(c.id);
       chooseTool(kToolEyedropper, 7);
     }},
    {kHkZoom100, L"zoom 100", [](const _commandcall&) { cmd::centerCanvas100(); }},
    {kHkSwapColours, L"swap colours", [](const _commandcall&) { cmd::swapMainSecondColor(4); }},
    {kHkDragResizeBrush, L"drag resize brush",
     [](const _commandcall&) {
       // With another main tool the chord does nothing, because there is no brush to resize.
       if (maintool == kToolBrush) cmd::dragResizeStart();
     }},
    {kHkResetViewRotation, L"reset view rotation",
     [](const _commandcall&) {
       // Passes the target angle 0 and the present angle converted from degrees to radians, so a
       // view turned by 90 passes about 1.571.
       cmd::rotateCanvasAlf(0.0f, float(doc[cd].canvas.angle * pi / 180));
       markWndDirty(8);
       irf->viewAngle = 0;
     }},
    {kHkPreviousBrush, L"previous brush",
     [](const _commandcall&) {
       cmd::brushChange(irf->lastBrush);
     }},
    // Read by the dispatcher and the stroke while held.
    {kHkStraightLine, L"straight line", nullptr, _commandkind::held},
    {kHkSymmetry, L"symmetry",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       // Without a mirror object only the redraw and the last call run. The guides are turned off
       // only when symmetry goes on; switching symmetry off leaves `guidesMode` as it is.
       if (d.mirror) {
         d.mirror->on ^= 1;
         if (d.mirror->on) d.guidesMode = -1;
       }
       markWndDirty(18);
       cmd::rulerStatesOnFirstEnable();
     }},
    {kHkEraserMode, L"eraser mode",
     [](const _commandcall&) {
       // The brush tool row reads this same flag, so while it is set the brush tool key goes to
       // `lastBrush`.
       if (brush) brush->eraser ^= 1;
       markWndDirty(0);
     }},
    {kHkPreserveOpacity, L"preserve opacity",
     [](const _commandcall&) {
       // Refused while `rebuildUnder` is set. The clipping mask and both layer visibility rows
       // keep the same rule.
       if (!doc[cd].rebuildUnder) cmd::preserveLayerOpacityOnOff();
     }},
    {kHkClippingMask, L"clipping mask",
     [](const _commandcall&) {
       if (!doc[cd].rebuildUnder) cmd::clippingLayerOnOff();
     }},
    {kHkCropTool, L"crop tool", [](const _commandcall&) { cmd::cropOnToolChoose(); }},
    {kHkLayerVisibility, L"layer visibility",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       // The quick mask also blocks this row, unlike the one for the reference layer.
       if (!d.rebuildUnder && !d.quickMask.on) {
         cmd::layerVisible(d.currentLayer);
         markWndDirty(9);
       }
     }},
    {kHkEyedropperOnCanvas, L"eyedropper on canvas",
     [](const _commandcall&) {
       // Unlike the plain eyedropper row, this one works with every main tool. It releases the
       // pointer before the pick begins.
       if (pointerFree()) {
         irf->pointerCaptured = 0;
         pickWithEyedropper(7, -5);
       }
     }},
    {kHkMergeVisibleToNewLayer, L"merge visible to new layer",
     [](const _commandcall&) {
       cmd::ctrlAltShiftE();
     }},
    {kHkSelectLayer, L"select layer",
     [](const _commandcall&) {
       if (pointerFree()) {
         tool = kToolPickLayer;
         showCursor(8);
         // The layers under the pointer, to choose one from.
         const _point p = calPoint(mousex, mousey);
         // Rounding down matters left of and above the canvas: -0.5 becomes -1, which is outside,
         // whereas a plain cast would give 0, the first pixel inside. The pointer position is
         // passed too, in window coordinates.
         layerpicker::selectLayer(doc[cd], int(std::floor(p.x)), int(std::floor(p.y)), int(mousex),
                                  int(mousey));
       }
     }},
    {kHkRuler, L"ruler",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       // Turning the ruler on switches the guides off; turning it off leaves them alone.
       d.ruler.active ^= 1;
       if (d.ruler.active) d.guidesMode = -1;
       markWndDirty(18);
       cmd::rulerStatesOnFirstEnable();
     }},
    {kHkReferenceLayerVisibility, L"reference layer visibility",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       if (!d.rebuildUnder) {
         cmd::layerVisible(d.refLayer);
         markWndDirty(9);
       }
     }},
    {kHkMoveLayerHold, L"move layer hold",
     [](const _commandcall&) {
       // Alt, Space or Shift held as well means another chord is intended, so the row stands back.
       // It also waits until no cut is active.
       if (!keyb.keys[kKeyAlt] && !keyb.keys[kKeySpace] && !keyb.keys[kKeyShift] && pointerFree() &&
           !doc[cd].cut.active) {
         // `maintool` is left unchanged, so the move tool lasts only for the hold, and the stroke
         // in progress is ended with a pen-up.
         tool = kToolMoveLayer;
         cmd::strokePenUp();
         showCursor(8);
       }
     }},
    {kHkCloseDocument, L"close document",
     [](const _commandcall&) {
       // A script can refuse the closing; with no script object the document closes.
       if (!(script && script->deny())) cmd::closeDoc(int(cd), true);
     }},
    {kHkLiquify, L"liquify", [](const _commandcall&) { cmd::liquifyStart(); }},
    {kHkColourCorrection, L"colour correction", [](const _commandcall&) { cmd::frawStart(); }},
    {kHkSeamless, L"seamless", [](const _commandcall&) { cmd::seamlessOnOff(); }},
    {kHkGpuPainting, L"gpu painting",
     [](const _commandcall&) {
       // The display is toggled only if enabling succeeds, and the canvas is refreshed only when
       // the toggle returns false.
       if (cmd::gpuEnable(1) && !cmd::toggleGpuDisplay())
         doc[cd].refresh();
     }},
    {kHkClearLayer, L"clear layer", [](const _commandcall&) { cmd::clearCurrentLayerContent(); }},
    {kHkMoveLayerUp, L"move layer up", [](const _commandcall&) { cmd::moveLayerAbove(); }},
    {kHkMoveLayerDown, L"move layer down", [](const _commandcall&) { cmd::moveLayerBelow(); }},
    {kHkGroupIntoFolder, L"group into folder",
     [](const _commandcall&) {
       // The hot key's own grouping is tried first, and the plain folder command runs only if that
       // reports false.
       if (!cmd::groupLayersHotkey()) cmd::groupLayersToFolder();
     }},
    {kHkUngroup, L"ungroup", [](const _commandcall&) { cmd::ungroupFolder(); }},
    {kHkPreviousAidState, L"previous aid state", stepAidState},
    {kHkNextAidState, L"next aid state", stepAidState},
    {kHkRulerDirection, L"ruler direction",
     [](const _commandcall&) {
       // The direction can change only while a ruler, guides or a mirror is in use.
       if (aidsInUse(doc[cd])) {
         cmd::rulerChangeShiftDirection();
         markWndDirty(18);
       }
     }},
    {kHkShowWindowList, L"show window list", showOrHidePanel},
    {kHkShowTools, L"show tools", showOrHidePanel},
    {kHkShowToolOptions, L"show tool options", showOrHidePanel},
    {kHkShowBrushSettings, L"show brush settings", showOrHidePanel},
    {kHkShowLayers, L"show layers", showOrHidePanel},
    {kHkShowColourPicker, L"show colour picker", showOrHidePanel},
    {kHkShowNavigator, L"show navigator", showOrHidePanel},
    {kHkShowCurveEditor, L"show curve editor", showOrHidePanel},
    {kHkShowMixingPad, L"show mixing pad", showOrHidePanel},
    {kHkShowBrushes, L"show brushes", showOrHidePanel},
    {kHkShowSwatches, L"show swatches", showOrHidePanel},
    {kHkShowColourLibrary, L"show colour library", showOrHidePanel},
    {kHkShowReference, L"show reference", showOrHidePanel},
    {kHkShowScript, L"show script", showOrHidePanel},
    {kHkShowCustomPanel1, L"show custom panel 1", showOrHidePanel},
    {kHkShowCustomPanel2, L"show custom panel 2", showOrHidePanel},
    {kHkShowCustomPanel3, L"show custom panel 3", showOrHidePanel},
    {kHkPickCurrentLayerOnly, L"pick current layer only",
     [](const _commandcall&) {
       irf->pickOption ^= 1;
       markWndDirty(18);
     }},
    {kHkQuickCustomPanel1, L"quick custom panel 1", nullptr, _commandkind::held},  // pops up while held
    {kHkChooseAidState, L"choose aid state",
     [](const _commandcall&) {
       cmd::rulerStatesFastSelect();
     }},
    {kHkRefineEdge, L"refine edge", [](const _commandcall&) { cmd::refineEdgeStart(); }},
    {kHkCopyMerged, L"copy merged", [](const _commandcall&) { cmd::setClipBoard(false, true); }},
    {kHkInvert, L"invert", [](const _commandcall&) { cmd::invert(); }},
    {kHkDropIntoLayerBelow, L"drop into layer below",
     [](const _commandcall&) {
       cmd::dropToDownLayer();
     }},
    {kHkNewMask, L"new mask", [](const _commandcall&) { cmd::newMaskLayer(); }},
    {kHkStopScript, L"stop script", [](const _commandcall&) { cmd::scriptPlaybackStop(); }},
    {kHkPlayScript, L"play script", [](const _commandcall&) { cmd::scriptPlaybackRun(); }},
    {kHkFlipLayerHorizontally, L"flip layer horizontally",
     [](const _commandcall&) {
       cmd::flip(true, true);
     }},
    {kHkFlipLayerVertically, L"flip layer vertically",
     [](const _commandcall&) {
       cmd::flip(false, true);
     }},
    {kHkCanvasSize, L"canvas size", [](const _commandcall&) { cmd::startCanvasResizeWnd(); }},
    {kHkImageSize, L"image size", [](const _commandcall&) { cmd::startImageResizeWnd(); }},
    {kHkNextDocument, L"next document",
     [](const _commandcall& c) {
       // Needs a fresh press: without the repeat test, holding the chord would run through the
       // open documents one after another.
       if (c.keyDown && !c.repeat) cmd::switchToNextDocument();
     }},
    {kHkTextTool, L"text tool", [](const _commandcall&) { cmd::textToolChoose(); }},
    {kHkBlankOther, L"", nullptr, _commandkind::blank},
    {kHkHidePanels, L"hide panels",
     [](const _commandcall&) {
       irf->panelsShown ^= 1;  // every panel hidden or shown again
       irf->pointerCaptured = 0;
       // The platform has no sub-window to pass the Tab on to.
     }},
    {kHkPreviousDocument, L"previous document",
     [](const _commandcall& c) {
       if (c.keyDown && !c.repeat) cmd::switchToPreviousDocument();
     }},
    {kHkWarp, L"warp",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       // A transform already in progress is not restarted. The warp is toggled only once the
       // transform has begun; where warping is not supported, the plain transform remains.
       if (!d.cut.active) {
         d.cut.overSelection = 0;
         cmd::startTransform();
         if (cmd::warpSupported()) cmd::warpToggle();
       }
     }},
    {kHkColourRange, L"colour range",
     [](const _commandcall&) {
       showWindowCentred(56, true);
       cmd::colorRangeStart();
     }},
    {kHkSmoothDabs, L"smooth dabs",
     [](const _commandcall&) {
       brushAntialiasing ^= 1;
       markWndDirty(18);
     }},
    {kHkGreyView, L"grey view", [](const _commandcall&) { gtemp.greyViewFl ^= 1; }},
    {kHkNavigatorGrey, L"navigator grey",
     [](const _commandcall&) {
       irf->navigatorOption ^= 1;
       markWndDirty(8);
     }},
    {kHkReferenceGrey, L"reference grey",
     [](const _commandcall&) {
       irf->referenceOption ^= 1;
       markWndDirty(37);
     }},
    {kHkFitToWindow, L"fit to window", [](const _commandcall&) { doc[cd].centerCanvasWindow(); }},
    {kHkBlackWhiteColours, L"black white colours",
     [](const _commandcall&) {
       cmd::toggleBlackwhiteColor();
     }},
    {kHkQuickExport, L"quick export", [](const _commandcall&) { cmd::fastExport(0, true, true); }},
    {kHkExportLayers, L"export layers",
     [](const _commandcall&) {
       cmd::fastExport(0, true, false);
     }},
    {kHkRotateImage90Cw, L"rotate image 90cw", imageOperation},
    {kHkRotateImage90Ccw, L"rotate image 90ccw", imageOperation},
    {kHkRotateImage180, L"rotate image 180", imageOperation},
    {kHkFlipImageHorizontally, L"flip image horizontally", imageOperation},
    {kHkFlipImageVertically, L"flip image vertically", imageOperation},
    {kHkSoloView, L"solo view",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       // The document's own flag decides between entering and leaving, so one chord does both.
       if (!d.solo.soloOn)
         cmd::enterToSolo(d.currentLayer);
       else
         cmd::exitFromSolo();
     }},
    {kHkIsolateView, L"isolate view",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       if (!d.solo.isolateOn)
         cmd::enterToIsolate(d.currentLayer, false);
       else
         cmd::exitFromIsolate();
     }},
    {kHkNextFrame, L"next frame", [](const _commandcall&) { cmd::makeAnimStep(true); }},
    {kHkPreviousFrame, L"previous frame", [](const _commandcall&) { cmd::makeAnimStep(false); }},
    {kHkTimelapse, L"timelapse", [](const _commandcall&) { cmd::timelapseToggle(); }},
    {kHkSelectionToNewLayer, L"selection to new layer",
     [](const _commandcall&) {
       _DOCUMENT& d = doc[cd];
       _layer* layer = d.layers ? &d.layers[d.currentLayer] : nullptr;
       // Works as a cut followed by a paste, so it replaces the clipboard's content. Masks and
       // folders are excluded, and without an active selection nothing is cut.
       if (d.selectionActive && layer && !layer->isMask && !layer->isFolder) {
         cmd::setClipBoard(true, false);
         cmd::getClipBoard();
       }
     }},
    {kHkLassoFill, L"lasso fill", lassoWithAction},
    {kHkLassoDelete, L"lasso delete", lassoWithAction},
    {kHkLassoCutToNewLayer, L"lasso cut to new layer", lassoWithAction},
    {kHkLassoGradient, L"lasso gradient", lassoWithAction},
    {kHkLassoNoAction, L"lasso no action", lassoWithAction},
    {kHkZoom100AtCentre, L"zoom 100atcentre",
     [](const _commandcall&) {
       cmd::centerCanvas100NoCenter();
     }},
    {kHkQuickCustomPanel2, L"quick custom panel 2", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickCustomPanel3, L"quick custom panel 3", nullptr, _commandkind::held},  // pops up while held
    {kHkHidePickSwatch, L"hide pick swatch",
     [](const _commandcall&) {
       if (brush) brush->noPickSwatch ^= 1;
       markWndDirty(0);
     }},
    {kHkTipFormFromSelection, L"tip form from selection",
     [](const _commandcall&) {
       // The window opens only if a form could be made from the selection, and it is raised by its
       // full height rather than centred.
       if (cmd::captureMakeForm(false)) showWindowCentred(49, false);
     }},
    {kHkTextureFromSelection, L"texture from selection",
     [](const _commandcall&) {
       // The name is prepared before the capture, which here makes a texture (true) instead of a
       // tip form (false).
       cmd::captureNewTextureName();
       if (cmd::captureMakeForm(true)) showWindowCentred(49, false);
     }},
    {kHkQuickMask, L"quick mask",
     [](const _commandcall&) {
       if (doc[cd].quickMask.on)
         cmd::quickMaskConfirm(false);
       else
         cmd::quickMaskStart();
     }},
    {kHkReselect, L"reselect", [](const _commandcall&) { cmd::reselect(); }},
    {kHkResetBrush, L"reset brush",
     [](const _commandcall&) {
       // Must stay ahead of the reset: once the defaults are loaded, the brush's previous settings
       // are gone.
       cmd::loadDefaultBrushForUndo();
       if (brush) {
         brush->loadDefaultBrush();
         // After the reset the brush no longer matches a chosen preset, and -1 stands for none.
         brush->curPreset = -1;
       }
     }},
    {kHkQuickBrushes, L"quick brushes", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickColourPicker, L"quick colour picker", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickLayers, L"quick layers", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickNavigator, L"quick navigator", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickColourLibrary, L"quick colour library", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickSwatches, L"quick swatches", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickMixingPad, L"quick mixing pad", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickReference, L"quick reference", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickBrushSettings, L"quick brush settings", nullptr, _commandkind::held},  // pops up while held
    {kHkQuickExportSettings, L"quick export settings",
     [](const _commandcall&) {
       cmd::fastExportSettings();
     }},
    {kHkLayerSnapping, L"layer snapping",
     [](const _commandcall&) {
       lsnap.enabled ^= 1;
       markWndDirty(18);
     }},
};

// Each entry has exactly one row, at its own place, and a row without a
// command says why: a row left out, moved or empty does not compile.
constexpr bool everyEntryHasItsRow() {
  // The length is compared first, so the loop below cannot read past the end of the table.
  if (std::size(kCommandTable) != size_t(kHotkeyCount)) return false;
  for (int i = 0; i < kHotkeyCount; ++i) {
    const _commandrow& r = kCommandTable[i];
    // The second half works in both directions: a row that runs must have a function, and a held
    // or blank row must not have one. A held row given a command by mistake therefore fails as
    // well.
    if (r.id != i || (r.run != nullptr) != (r.kind == _commandkind::runs)) return false;
  }
  return true;
}
// Evaluated while compiling, so the check costs nothing when the program runs.
static_assert(everyEntryHasItsRow());

}  // namespace

// Plain indexing is enough because the assertion above ties each position to its id. An id outside
// the table gives null. A row that is returned can still have a null `run`, as held and blank
// entries do, so callers have to test it before calling. The pointer refers to constant static
// data and stays valid.
const _commandrow* commandRow(int id) {
  return id >= 0 && id < kHotkeyCount ? &kCommandTable[id] : nullptr;
}
