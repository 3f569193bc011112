// The drawing aids' settings and editing state that every aid reads: the
// switches of the options bar, the look of the lines, and the handle drag
// in progress. One program-wide record, `aidsopt`.
#pragma once
#include <cstdint>

#include "foundation/types.h"

struct _aidsettings {
  uint8_t off = 0;          // no aid bends stroke points
  uint8_t locked = 0;       // handles are neither drawn nor editable
  uint8_t autoState = 1;    // every finished edit stores a state
  int32_t preview = 2;      // 0 no preview lines, 1 preview only, 2 preview and fixed lines
  uint8_t fixedDir = 0;     // the perspective line is chosen by hot key
  int32_t colorMode = 0;    // 0 grey, 1 a colour per vanishing point, 2 `color`
  _rgbaf color{111 / 255.0f, 192 / 255.0f, 1, 1};
  float opacity = 0.8f;     // the aids' lines, 0.04..1
  float guidesDepth = 1;    // the guides' depth value v, 0.04..1; spacing ratio 2v + 1.3
  float uiScale = 1;        // the interface scale, copied in by the interface
  float mirrorCount = 5;    // the options bar's symmetry counts
  float ringCount = 3;
  // The handle drag in progress and its handle (or quick-ruler mode).
  uint8_t handleDrag = 0;
  int32_t handleIndex = 0;
  // Cursor slots of the aids, shown through the hook below.
  int32_t moveCursor = 0, turnCursor = 0, quickRulerCursor = 0, selectorCursor = 0;
  // The interface's services the aids call; set by the program, empty in
  // tests.
  void (*disableTool)() = nullptr;
  void (*showCursor)(int) = nullptr;
  bool (*windowActive)() = nullptr;  // the pointer is over a panel
  bool (*selectorHeld)() = nullptr;  // the quick state selector's hot key is down
};
extern _aidsettings aidsopt;

// Ends a temporary aid tool and returns to the main tool.
void aidsDisableTool();
void aidsSetCursor(int slot);
