// The operations of other subsystems that the keyboard runs. Each owner
// fills its slots when it exists (at start-up, or in the initialiser of
// `keybslots` in app_globals.cpp); an empty slot does nothing, and an empty
// query answers false (or the value its comment names), so the dispatcher
// never changes when a command lands. The slots are constant-initialised,
// so an owner may also fill them during static set-up, but only in a file
// the program refers to for something else: the linker leaves a file out of
// the program when nothing calls into it, static set-up and all.
#pragma once
#include <cstdint>

class _polzun;

struct _keybslots {
  // ---- Window and widget framework ----
  void (*sendMessage)(unsigned message) = nullptr;     // `_INTERFACE::sendMessage`
  void (*brushChange)(int brush) = nullptr;            // `_INTERFACE::brushChange`
  void (*centerSheetOnCur)(int window) = nullptr;      // scrolls a list to its current item
  bool (*tabForFileNew)() = nullptr;                   // `_INTERFACE::tabForFileNew`
  bool (*tooltipsKeybEvent)(unsigned code) = nullptr;  // `_tooltips::keybEvent`
  void (*showTooltipsTool)() = nullptr;                // `_tooltips::showTooltipsTool`
  void (*endArrangeSwap)() = nullptr;                  // `swapArrange` ending the swap
  // Whether the pointer lies inside the rectangle of window w; empty: it
  // does whenever the window is under the pointer.
  bool (*pointerInWindow)(int window) = nullptr;
  void (*fastwndOnKeyPress)() = nullptr;               // the quick windows
  void (*wndEnableDisable)(int window) = nullptr;
  void (*showMenuWnd)(int window, int x, int y) = nullptr;
  // `_INTERFACE::disableTool`, run by kHkSliderDynamics.
  void (*interfaceDisableTool)() = nullptr;
  void (*saveIrf)() = nullptr;
  void (*loadIrf)() = nullptr;
  void (*chooseMagicwandTool)() = nullptr;
  void (*chooseRectTool)() = nullptr;
  void (*chooseLassoTool)() = nullptr;
  // The sliders of every window that is not a popup, in window order;
  // empty: there are none.
  int (*sliderCount)() = nullptr;
  _polzun* (*sliderAt)(int i) = nullptr;
  // Keys 1 to 4 and Del for the focused curve editors of window w; true
  // when an editor took the key.
  bool (*curveEditorKey)(int window, int key) = nullptr;
  // The text of the shortcuts dialog's search field; empty: none.
  const wchar_t* (*shortcutSearchText)() = nullptr;
  // The shortcuts dialog does not close on the Escape that ended a definition.
  void (*keepShortcutsOpen)() = nullptr;

  // ---- Canvas view and document ----
  void (*resetZoom)() = nullptr;                        // of the current document's view
  void (*canvasMove)() = nullptr;                       // temporary pan, kToolPan
  void (*canvasFastZoom)() = nullptr;                   // temporary zoom, kToolZoom
  void (*canvasRotate)() = nullptr;                     // temporary rotation, kToolRotateView
  void (*reverseCanvas)() = nullptr;
  void (*centerCanvas100)() = nullptr;
  void (*centerCanvas100NoCenter)() = nullptr;
  void (*rotateCanvasAlf)(float from, float to) = nullptr;
  void (*layerMoveStart)() = nullptr;                   // kToolMoveLayer
  void (*moveLayer)() = nullptr;                        // `_canvas::moveLayer`
  void (*ctrlz)() = nullptr;
  void (*ctrly)() = nullptr;
  void (*newDocWnd)() = nullptr;
  void (*closeDoc)(int index, bool ask) = nullptr;
  void (*switchToNextDocument)() = nullptr;
  void (*switchToPreviousDocument)() = nullptr;
  void (*startCanvasResizeWnd)() = nullptr;
  void (*startImageResizeWnd)() = nullptr;
  void (*newLayer)() = nullptr;
  void (*newMaskLayer)() = nullptr;
  void (*deleteLayer)() = nullptr;
  void (*duplicateLayer)() = nullptr;
  void (*duplicateBundle)() = nullptr;
  void (*duplicateFolder)() = nullptr;
  void (*mergeGroup)() = nullptr;
  void (*collapseLayer)() = nullptr;
  void (*ctrlAltShiftE)() = nullptr;
  void (*dropToDownLayer)() = nullptr;
  void (*clearCurrentLayerContent)() = nullptr;
  void (*moveLayerAbove)() = nullptr;
  void (*moveLayerBelow)() = nullptr;
  void (*groupLayersToFolder)() = nullptr;
  void (*ungroupFolder)() = nullptr;
  void (*preserveLayerOpacityOnOff)() = nullptr;
  void (*clippingLayerOnOff)() = nullptr;
  void (*layerVisible)(int slot) = nullptr;             // toggles through `_DOCUMENT::layerVisible`
  void (*setPutsMinmaxtile)(int slot) = nullptr;        // marks the layer's tiles for compositing
  void (*changeBundleParams)(int which, float value) = nullptr;
  void (*layersMoveMove)(int dx, int dy) = nullptr;     // `_lbundle::layersMoveMove`
  void (*seamlessOnOff)() = nullptr;
  void (*enterToSolo)(int slot) = nullptr;
  void (*exitFromSolo)() = nullptr;
  void (*enterToIsolate)(int slot, bool flag) = nullptr;
  void (*exitFromIsolate)() = nullptr;
  void (*makeAnimStep)(bool next) = nullptr;
  // The current layer is being edited as text.
  bool (*textEditing)() = nullptr;

  // ---- Undo history and image operations ----
  void (*changeBlmode)(int mode) = nullptr;             // `_ctrlz::changeBlmode`
  void (*moveLayerBefore)(int x, int y) = nullptr;
  void (*moveLayerAfter)(int x, int y) = nullptr;
  void (*moveLayerBundleBefore)() = nullptr;
  void (*moveLayerBundleAfter)() = nullptr;
  void (*imageRotate)(int kind) = nullptr;
  void (*flip)(bool horizontal, bool record) = nullptr;
  void (*invert)() = nullptr;
  bool (*cropActive)() = nullptr;                       // a crop frame is active
  bool (*cropDragging)() = nullptr;                     // the crop frame is being dragged
  void (*cropSwitchOff)() = nullptr;
  void (*makeCrop)() = nullptr;
  void (*cropOnToolChoose)() = nullptr;

  // ---- Selection, transform and fill ----
  void (*startTransform)() = nullptr;                   // `_DOCUMENT::Cut`
  void (*applyTransform)() = nullptr;                   // `_DOCUMENT::cutAddcutdFinal`
  void (*cancelTransform)() = nullptr;                  // `_cut::disableEsc`
  void (*transformMove)(float dx, float dy) = nullptr;  // `_cut::Move`
  void (*transformFitToCanvas)() = nullptr;
  void (*transformUndo)() = nullptr;                    // `_cutundo::ctrlz`
  void (*transformRedo)() = nullptr;                    // `_cutundo::ctrly`
  bool (*lassoKeyboardEvent)() = nullptr;
  void (*selectOnLayerCtrl)(int slot) = nullptr;
  void (*selectAll)() = nullptr;
  void (*selectionInvert)() = nullptr;
  void (*reselect)() = nullptr;
  void (*deleteAllFromSelection)() = nullptr;
  void (*setClipBoard)(bool cut, bool merged) = nullptr;
  void (*getClipBoard)() = nullptr;
  void (*fillAll)(bool texture) = nullptr;
  void (*quickMaskStart)() = nullptr;
  void (*quickMaskConfirm)(bool immediate) = nullptr;
  void (*refineEdgeStart)() = nullptr;
  void (*colorRangeStart)() = nullptr;
  void (*cloneClearPut)() = nullptr;                    // `_clone::clearPut`

  // ---- Filters, warp and liquify ----
  // Liquify or colour correction takes the key while it runs: true when
  // it did.
  bool (*liquifyKeys)(bool keyDown) = nullptr;
  bool (*frawKeys)(bool keyDown) = nullptr;
  // The window of the live filter dialog that runs (24 colour balance, 26
  // hue/saturation, 54 blur, 63 refine edge, 56 colour range; the last
  // running in this order), -1 none; empty: none.
  int (*liveFilterWindow)() = nullptr;
  void (*liquifyStart)() = nullptr;
  bool (*liquifyActive)() = nullptr;                    // liquify is running
  bool (*frawActive)() = nullptr;                       // colour correction is running
  void (*frawStart)() = nullptr;
  void (*ctrluStart)() = nullptr;
  void (*ctrlbStart)() = nullptr;
  bool (*warpSupported)() = nullptr;
  void (*warpToggle)() = nullptr;

  // ---- Drawing aids ----
  bool (*mouseInMixer)() = nullptr;
  void (*rulerChangeShiftDirection)() = nullptr;
  bool (*shiftFastRulerKeyb)(bool keyDown) = nullptr;
  void (*rulerStatesOnFirstEnable)() = nullptr;         // `_rulerstates::onThirstEnable`
  void (*rulerStatesChangeState)(bool previous) = nullptr;
  void (*rulerStatesFastSelect)() = nullptr;
  void (*shinelOnKeyboard)() = nullptr;                 // `_shinelayers::onKeyboard`
  void (*lsnapOnStart)() = nullptr;

  // ---- Brushes, colours and the brush library ----
  void (*resetAllBrOnEsc)() = nullptr;
  bool (*groupLayersHotkey)() = nullptr;                // `_brushtool::onGroupLayersHotkey`
  void (*loadDefaultBrushForUndo)() = nullptr;          // `_brushtool::onLoadDefaultBrush_forUndo`
  // The row of brush i in the brushes list, -1 when it is not listed;
  // empty: every brush is listed.
  int (*brushListPosition)(int brush) = nullptr;
  void (*dragResizeStart)() = nullptr;                  // `startBrushResizeDrag`
  void (*changeBrushToEraser)() = nullptr;
  void (*colorDop)(uint8_t r, uint8_t g, uint8_t b) = nullptr;  // sets the main colour
  void (*swapMainSecondColor)(int how) = nullptr;
  void (*toggleBlackwhiteColor)() = nullptr;
  void (*setGradsMiniWithMaincolor)(bool flag) = nullptr;
  void (*completeTexture)(int index) = nullptr;         // `_bgloader::completeTexture`
  void (*strokePenUp)() = nullptr;                      // the stroke engine's pen-down flag := 0
  bool (*captureMakeForm)(bool texture) = nullptr;
  void (*captureNewTextureName)() = nullptr;
  bool (*gpuEnable)(int level) = nullptr;               // `_mshaders::Enable`
  bool (*toggleGpuDisplay)() = nullptr;                 // returns the display flag after the toggle

  // ---- Files, text and scripts ----
  void (*saveFileInBackground)() = nullptr;
  void (*saveAsFile)() = nullptr;
  void (*loadFile)() = nullptr;
  void (*fastExport)(int what, bool a, bool b) = nullptr;
  void (*fastExportSettings)() = nullptr;
  void (*timelapseToggle)() = nullptr;                  // start or stop recording the document
  void (*textToolChoose)() = nullptr;
  // Records a selection step of the given operation in the script (kind 9).
  void (*scriptSelectionStep)(int operation) = nullptr;
  void (*scriptPlaybackStop)() = nullptr;               // a playing script goes idle
  void (*scriptPlaybackRun)() = nullptr;                // a played-back script runs on or again
};
