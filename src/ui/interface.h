// The interface object `irf`: the switchboard of the program's own window
// system. It owns the window table's shared textures, the icon and cursor
// tables, the dock columns, the routing state of the pointer and the
// interface timers; it also keeps settings of other subsystems' tools.
#pragma once
#include <cstdint>
#include <string>

#include "brush/gradients.h"
#include "foundation/theme_colours.h"
#include "foundation/types.h"
#include "ui/dock_columns.h"
#include "ui/hover_glow.h"
#include "ui/widgets/drop_down.h"

constexpr int kIconSlots = 212;
constexpr int kCursorSlots = 50;

class _INTERFACE {
 public:
  // ---- State of the window framework, in record order ----
  // A panel chose the cursor during this pointer move: the hover search does
  // not force the arrow (the reference and palette panels raise it; the
  // cursor choice clears it when it completes).
  uint8_t cursorHeld = 0;
  float savedWndZoom = -1;      // zoom of the window a message is delivered to, -1 none
  double grabX = 0, grabY = 0;  // pointer minus the active window's corner at the last press
  float menuBarTimer = 0;
  float moveResendTimer = 0;
  // The arrow keys step the current layer's blend mode (set by the blend-mode
  // chooser); every left press clears it.
  uint8_t blendModeKeys = 0;
  float caretTimer = 0;
  float messageWndZoom = 1;
  uint8_t uiLocked = 0;         // the layout is locked
  _waitpress waitpress;         // long-press detector
  _smartmove smartmove;         // drag scroller
  _combobox combobox;           // the shared drop-down (window 44)
  uint8_t barDockedTop = 1;     // the tool options bar (18) is docked under the menu bar
  int32_t layerChangeRequest = -1;
  int32_t customEditPanel = -1;
  float uiScale = 1;            // interface scale
  _property scalePercent{100, 100, 0, 500};  // the interface-scale slider (parameter 159)
  int32_t windowCount = 80;
  uint8_t brushListPick = 0;
  uint32_t cursorTex[kCursorSlots] = {};   // cursor textures by cursor number
  int32_t activeWnd = -1;       // the window that receives the pointer messages, -1 none
  // Icon textures by icon number (30 the checkerboard tile), handed to the
  // drawing state when they load.
  uint32_t* iconTex = nullptr;
  // A window, a widget or a key-driven operation (a chord being defined, a
  // slider stepped by its keys, a list dragged) holds the input until the
  // left button is released or the operation ends.
  uint8_t pointerCaptured = 0;
  // What the captured operation drags or targets: the resize edge (0 corner
  // or bottom of a docked window, 1 side, 2 bottom), the edited field of text
  // input (-55 the value editor), a handle or stop of a widget, the slider
  // parameter being dragged or stepped by its keys (159 the interface-scale
  // slider), the hot-key entry whose chord is being defined, or the
  // eyedropper's pick state.
  int32_t dragIndex = -1;
  int32_t dragSub = -1;
  // The window being drawn or receiving a message, -1 none; set through
  // setCurrentWnd, which hands its scale to the drawing state.
  int32_t currentWnd = 0;
  uint8_t modalOpen = 0;        // a menu, dialog or popup is open
  uint8_t panelsShown = 1;      // 0 hides every window that is neither a popup nor always shown
  uint32_t sharedPanelTexA = 0;  // 4096 x 4096
  uint32_t sharedPanelTexB = 0;  // 1024 wide x 2048 high
  uint8_t useDisplayWidth = 1;
  _marg margs[6];               // the dock columns: 0..2 on the left, 3..5 on the right
  int32_t optionsOwner = 0;
  uint8_t* previewPicture = nullptr;  // 256 x 64 RGBA
  int32_t keyCode = 0;
  int32_t typedChar = 0;
  int32_t hitOriginX = 0, hitOriginY = 0;
  _rgbaf themeColors[kThemeColours] = {
      defc_WHITE, defc_LIGHTWHITE, defc_DARKWHITE, defc_GRAY,     defc_DARKGRAY,
      defc_LIGHTGRAY, defc_SHINE, defc_BLACK,     defc_SELECTION, defc_RED,
      defc_DARKBLACK, defc_LIGHTBLACK, defc_BGROUND, defc_RWHITE, defc_RBLACK};
  int32_t layerVisRequest = -1;
  int32_t maxTexSize = 4096;    // the driver's largest texture clamped to 4096..8192
  float panelMargin = 10;
  float contentLeft = 0;        // left content offset of the captions
  // The interface scale remembered while its slider is dragged, -1 none.
  float heldScale = -1;
  _gradientmini sliderGradient;  // the sliders' colour gradient (kept with the theme)
  // The sliders' fills are painted with `sliderGradient` (a preference,
  // kept with the layout).
  uint8_t gradientFlag = 0;

  _INTERFACE();
  ~_INTERFACE();
  _INTERFACE(const _INTERFACE&) = delete;
  _INTERFACE& operator=(const _INTERFACE&) = delete;

  void init();
  // Makes window id from its row of the window table and its kind's create
  // member; init does it for every window.
  void createWnd(int id);
  void loadCursors();
  void loadIcons();
  void loadTexture(unsigned slot, const std::wstring& relativePath);
  // The texture the popups of one kind (A: 4096 x 4096, else B) share,
  // made once, when the first of them is drawn.
  void createTmpTexture(bool shareA);
  void closeMenuWnds();
  int getMenuWndWidth(int id);
  void drawWnds();
  void sendMessage(unsigned msg);
  bool mouseInRect(float x, float y, float w, float h, int id) const;
  bool startMouseInRect(float x, float y, float w, float h, int id) const;
  void calcCursorAnimTimer();
  int margResize();
  void marg_refreshAllMargs();
  int marg_closeBRUSHOPTIONSgroup();
  // Closes the gaps between used columns on each side and rebuilds every
  // window's `dock` from the columns.
  void marg_sort();

  // ---- Workspaces and hot-key presets ----
  int32_t workspace = 0;         // the current workspace, 0..5
  uint8_t keybPreset = 0;        // the current hot-key preset, 0..2

  // ---- Panel settings kept here ----
  float viewAngle = 0;                 // the view rotation kept for the navigator
  int32_t gradientPreset = -1;         // gradient preset chosen in the gradients panel, -1 none
  // Option bytes toggled by the hot keys kHkPickCurrentLayerOnly,
  // kHkNavigatorGrey and kHkReferenceGrey (kHkDrawingAids and kHkSmoothDabs
  // toggle the aids' lock and the brush's antialiasing where those live).
  uint8_t pickOption = 0;  // the eyedropper picks from the current layer alone
  uint8_t navigatorOption = 0, referenceOption = 0;

  // ---- Brush and slider keys ----
  int32_t brushResize = 0;       // brush-resize motion: 0 none, 1 grow, 2 shrink
  int32_t brushListPos = 0;      // row of the brushes list to scroll to
  int32_t lastBrush = 0;         // the brush to return to from the eraser
  uint8_t sliderFine = 0;        // the dragged slider moves finely
  uint8_t arrangeSwap = 0;       // a window-order swap is under way

  // ---- Selection and fill tool settings ----
  uint8_t selectionAutoHide = 0; // choosing a brush hides the selection outline
  int32_t currentTexture = 0;    // texture chosen for the fill
  int32_t lassoAutoAction = 0;   // 0..4
  int32_t wandMode = 0, rectMode = 0, lassoMode = 0;  // 0 new, 1 add, 2 subtract, 3 intersect
  uint8_t lassoPolygonal = 0;    // the lasso draws polygons
  uint8_t rectEllipse = 0;       // the rectangle tool draws ellipses

  // ---- Library choices ----
  int32_t chosenTexture = 0;     // the texture chosen in the textures panel
  // ---- Brush tool options the CPU dabs read (stroke/) ----
  int32_t cloneMode = 0;         // 0 offset kept, 1 offset taken at each pen-down, 2 source fixed

  // The drop-down menu windows.
  static bool isMenuWnds(int id) {
    return id == 7 || id == 25 || (id >= 29 && id <= 33) || id == 55;
  }
};

// Window id is shown now (the panels being hidden hide all but popups and
// always-shown windows).
bool isWndVisible(int id);
bool isCustomWnd(int id);
class _wnd;
// Clamps a window's size to its minimum and its render texture.
bool wndSizeMinMax(_wnd& w, bool withHeight);
// Opens window id as a modal popup at (x, y) and raises it to the top.
void showMenuWnd(int id, int x, int y);
// Raises the window at z-order position z to the top.
void swapArrange(int z);
// A cursor number read from outside data, or -1 when it names no cursor slot.
int checkedCursorIndex(int64_t n);
