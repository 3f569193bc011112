// The operations of the program that the keyboard, the menus, the tool
// palette and the script player run. Each is defined beside the code it
// drives; the command table (command_table.h) gives the hot-key entries
// theirs.
#pragma once
#include <cstdint>

class _polzun;

namespace cmd {
// ---- Window and widget framework ----
void sendMessage(unsigned message);  // `_INTERFACE::sendMessage`
void brushChange(int brush);  // `_INTERFACE::brushChange`
void centerSheetOnCur(int window);  // scrolls a list to its current item
bool tabForFileNew();  // `_INTERFACE::tabForFileNew`
bool tooltipsKeybEvent(unsigned code);  // `_tooltips::keybEvent`
void showTooltipsTool();  // `_tooltips::showTooltipsTool`
// Whether the pointer lies inside the rectangle of window w.
bool pointerInWindow(int window);
void fastwndOnKeyPress();  // the quick windows
void wndEnableDisable(int window);
void showMenuWnd(int window, int x, int y);
// `_INTERFACE::disableTool`, run by kHkSliderDynamics.
void interfaceDisableTool();
void saveIrf();
void loadIrf();
void chooseMagicwandTool();
void chooseRectTool();
void chooseLassoTool();
// The sliders of every window that is not a popup, in window order.
int sliderCount();
_polzun* sliderAt(int i);
// Keys 1 to 4 and Del for the focused curve editors of window w; true
// when an editor took the key.
bool curveEditorKey(int window, int key);
// The text of the shortcuts dialog's search field.
const wchar_t* shortcutSearchText();
// The shortcuts dialog does not close on the Escape that ended a definition.
void keepShortcutsOpen();

// ---- Canvas view and document ----
void resetZoom();  // of the current document's view
void canvasMove();  // temporary pan, kToolPan
void canvasFastZoom();  // temporary zoom, kToolZoom
void canvasRotate();  // temporary rotation, kToolRotateView
void reverseCanvas();
void centerCanvas100();
void centerCanvas100NoCenter();
void rotateCanvasAlf(float from, float to);
void layerMoveStart();  // kToolMoveLayer
void moveLayer();  // `_canvas::moveLayer`
void ctrlz();
void ctrly();
void newDocWnd();
void closeDoc(int index, bool ask);
void switchToNextDocument();
void switchToPreviousDocument();
void startCanvasResizeWnd();
void startImageResizeWnd();
void newLayer();
void newMaskLayer();
void deleteLayer();
void duplicateLayer();
void duplicateBundle();
void duplicateFolder();
void mergeGroup();
void collapseLayer();
void ctrlAltShiftE();
void dropToDownLayer();
void clearCurrentLayerContent();
void moveLayerAbove();
void moveLayerBelow();
void groupLayersToFolder();
void ungroupFolder();
void preserveLayerOpacityOnOff();
void clippingLayerOnOff();
void layerVisible(int slot);  // toggles through `_DOCUMENT::layerVisible`
void setPutsMinmaxtile(int slot);  // marks the layer's tiles for compositing
void changeBundleParams(int which, float value);
void layersMoveMove(int dx, int dy);  // `_lbundle::layersMoveMove`
void seamlessOnOff();
void enterToSolo(int slot);
void exitFromSolo();
void enterToIsolate(int slot, bool flag);
void exitFromIsolate();
void makeAnimStep(bool next);
// The current layer is being edited as text.
bool textEditing();

// ---- Undo history and image operations ----
void changeBlmode(int mode);  // `_ctrlz::changeBlmode`
void moveLayerBefore(int x, int y);
void moveLayerAfter(int x, int y);
void moveLayerBundleBefore();
void moveLayerBundleAfter();
void imageRotate(int kind);
void flip(bool horizontal, bool record);
void invert();
bool cropActive();  // a crop frame is active
bool cropDragging();  // the crop frame is being dragged
void cropSwitchOff();
void makeCrop();
void cropOnToolChoose();

// ---- Selection, transform and fill ----
void startTransform();  // `_DOCUMENT::Cut`
void applyTransform();  // `_DOCUMENT::cutAddcutdFinal`
void cancelTransform();  // `_cut::disableEsc`
void transformMove(float dx, float dy);  // `_cut::Move`
void transformFitToCanvas();
void transformUndo();  // `_cutundo::ctrlz`
void transformRedo();  // `_cutundo::ctrly`
bool lassoKeyboardEvent();
void selectOnLayerCtrl(int slot);
void selectAll();
void selectionInvert();
void reselect();
void deleteAllFromSelection();
void setClipBoard(bool cut, bool merged);
void getClipBoard();
void fillAll(bool texture);
void quickMaskStart();
void quickMaskConfirm(bool immediate);
void refineEdgeStart();
void colorRangeStart();
void cloneClearPut();  // `_clone::clearPut`

// ---- Filters, warp and liquify ----
// Liquify or colour correction takes the key while it runs: true when
// it did.
bool liquifyKeys(bool keyDown);
bool frawKeys(bool keyDown);
// The window of the live filter dialog that runs (24 colour balance, 26
// hue/saturation, 54 blur, 63 refine edge, 56 colour range; the last
// running in this order), -1 none.
int liveFilterWindow();
void liquifyStart();
bool liquifyActive();  // liquify is running
bool frawActive();  // colour correction is running
void frawStart();
void ctrluStart();
void ctrlbStart();
bool warpSupported();
void warpToggle();

// ---- Drawing aids ----
bool mouseInMixer();
void rulerChangeShiftDirection();
bool shiftFastRulerKeyb(bool keyDown);
void rulerStatesOnFirstEnable();  // `_rulerstates::onThirstEnable`
void rulerStatesChangeState(bool previous);
void rulerStatesFastSelect();
void shinelOnKeyboard();  // `_shinelayers::onKeyboard`
void lsnapOnStart();

// ---- Brushes, colours and the brush library ----
void resetAllBrOnEsc();
bool groupLayersHotkey();  // `_brushtool::onGroupLayersHotkey`
void loadDefaultBrushForUndo();  // `_brushtool::onLoadDefaultBrush_forUndo`
// The row of brush i in the brushes list, -1 when it is not listed.
int brushListPosition(int brush);
void dragResizeStart();  // `startBrushResizeDrag`
void changeBrushToEraser();
void colorDop(uint8_t r, uint8_t g, uint8_t b);  // sets the main colour
void swapMainSecondColor(int how);
void toggleBlackwhiteColor();
void setGradsMiniWithMaincolor(bool flag);
void completeTexture(int index);  // `_bgloader::completeTexture`
void strokePenUp();  // the stroke engine's pen-down flag := 0
bool captureMakeForm(bool texture);
void captureNewTextureName();
bool gpuEnable(int level);  // `_mshaders::Enable`
bool toggleGpuDisplay();  // returns the display flag after the toggle

// ---- Files, text and scripts ----
void saveFileInBackground();
void saveAsFile();
void loadFile();
void fastExport(int what, bool a, bool b);
void fastExportSettings();
void timelapseToggle();  // start or stop recording the document
void textToolChoose();
// Records a selection step of the given operation in the script (kind 9).
void scriptSelectionStep(int operation);
void scriptPlaybackStop();  // a playing script goes idle
void scriptPlaybackRun();  // a played-back script runs on or again
}  // namespace cmd
