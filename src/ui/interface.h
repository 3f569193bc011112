// The interface object `irf`. Minimal until the window framework lands: only
// the state the platform layer reads and writes at a press, at start-up and
// when the version check opens its window.
#pragma once
#include <cstdint>

class _INTERFACE {
 public:
  int32_t activeWindow = -1;  // the active window, -1 none
  uint8_t popupOpen = 0;      // a popup or modal window is up
  uint8_t widgetCapture = 0;  // a widget holds the pointer
  // The window placement's windowed flag and restore rectangle.
  uint8_t windowed = 0;
  int64_t restoreLeft = 0, restoreTop = 0, restoreRight = 0, restoreBottom = 0;
  // The six dock columns: 0..2 on the left, 3..5 on the right.
  struct _dockcolumn {
    uint8_t shown = 0;
    float width = 0;
  };
  _dockcolumn columns[6];
  uint8_t optionsBarShown = 1;         // the tool options bar (window 18) is shown
  float scale = 1.0f;                  // interface scale
  float navigatorZoom = 1.0f;          // the navigator's zoom slider
  float navigatorRotation = 0;         // the navigator's rotation slider
  int32_t referenceDoc = -1;           // document shown in the reference panel, -1 none
  uint8_t fitThumbnailToContent = 0;   // layer thumbnails show the content rectangle
};
