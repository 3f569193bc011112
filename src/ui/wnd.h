// One window of the interface: a docked or floating panel, a drop-down menu,
// a dialog or a popup. Exactly 80 exist, in `wnd`, index = window id.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "ui/buttons.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/slider.h"
#include "ui/window_scale.h"


// Where a frame composites a window: its top-left corner on the screen and
// its scale across and down.
struct _wndplace {
  float x, y, scaleX, scaleY;
};

class _wnd {
 public:
  uint8_t movable = 0;
  uint8_t resizable = 0;
  uint8_t zoomable = 0;
  uint8_t animating = 0;
  float animStartX = 0, animStartY = 0;
  float animFromZoom = 0;
  float animT = 0;
  float animPower = 0.1f;
  float animSpeed = 0.04f;
  float animFromOpacity = 0;
  int32_t animKind = 0;  // 1 pop-in, 2 hover zoom, 3 menu open, 4 collapse, 22 hover fade
  float animClock = 0;   // time units (100 a second) since the last composite
  float x = 200, y = 200;  // top-left corner on the screen, pixels
  float w = 180, h = 350;  // window units
  float minW = 100;
  float texW = 1024;
  float minH = 100;
  float texH = 1024;
  // A window's own texture is made only as wide as the window shows, and
  // widened when it shows more: texW halved while the half still holds it,
  // always texH high. Drawing keeps the coordinates of the whole texW x texH
  // texture, of which the made one is the left part.
  float texMadeW = 1024;
  _rgbaf bodyColor;
  float zoom = 1;
  float frameWidth = 1;
  _rgbaf frameColor;
  _rgbaf innerColor;
  float captionH = 23;
  float shadowSize = 5.5f;
  float shadowAlpha = 0.2f;
  uint8_t shown = 1;
  int32_t id = -1;
  uint8_t popup = 0;
  uint8_t collapsed = 0;
  float opacity = 1;
  uint8_t sharedTexA = 0;
  uint8_t sharedTexB = 0;
  float bottomShade = 0;
  uint8_t alwaysShown = 0;
  int32_t z = 0;
  uint8_t noCollapsedBar = 0;
  uint8_t keepDirtyOnce = 1;  // the next composite leaves `dirty` set
  _rgbaf defaultBodyColor;
  _rgbaf defaultInnerColor;
  int32_t dock = -1;
  float freeX = 200, freeY = 200;
  uint8_t hoverOpaque = 1;
  uint8_t hoverZoom = 0;
  std::wstring caption = L"Pannel";
  int32_t tabPack = -1;
  std::vector<_button> buttons;
  std::vector<_cheack> items;
  std::vector<_cheackbtn> checkButtons;
  std::vector<_wndgroup> groups;
  std::vector<_polzun> polzuns;
  std::vector<_edit> edits;
  _editpolz sliderEditor;     // types a number into one of the window's sliders
  float stretchX = 1, stretchY = 1, stretchMinX = 0.5f, stretchMinY = 0.5f,
        stretchMaxX = 1.5f, stretchMaxY = 1.5f;
  uint8_t dirty = 1;
  uint8_t dirtyWhileHidden = 0;
  uint32_t texture = 0;
  int32_t panelParam = 0;
  uint8_t layoutOnly = 0;
  int32_t renderCount = 0;  // times the content was rendered into its texture

  // The gradients panel (13): opened from -3 the preferences, -2 the tool
  // options bar, -1 the brush panel.
  int32_t gradientOpener = -1;

  _wnd();
  _wnd(const _wnd&) = delete;
  _wnd& operator=(const _wnd&) = delete;

  void createStandart(int n);
  void createTextureForWnd();
  // Widens the window's own texture when the window shows more than it
  // holds; true when it did (the texture's picture is gone).
  bool fitTexture();
  void setColor(_rgbaf from, _rgbaf to);
  void resetColors();
  void setAnim(int kind);
  void close() { shown = 0; }
  void getWidthHeight();
  void draw();
  // Where this frame composites the window, its opening, hover or collapse
  // animation advanced by the time since the last composite.
  _wndplace compositePlace();
  void drawObjects();
  // The window's sliders, edit fields and value editor: drawn (laid out in
  // the layout pass) and fed each message; a kind with its own routines
  // calls these.
  void drawWidgets();
  void getWidgetMessages(unsigned msg);
  void getMessage(unsigned msg);
  void getMessageStandart(unsigned msg);
  void drawCaption();
  void drawWndShadow();
  // The target texture the window renders into.
  uint32_t targetTexture() const;
  // Screen height: the caption only while collapsed.
  float screenH() const;
};
