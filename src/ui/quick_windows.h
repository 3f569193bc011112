// Quick windows: while the hot key of one of twelve panels is held, that
// panel pops up centred on the pointer; the release puts it back. One
// global instance, `fastwnd`.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _fastwnd {
 public:
  float savedX = 0, savedY = 0;
  uint8_t savedShown = 0;
  int32_t quickWnd = -1;  // the window a held key popped up, -1 none
  uint8_t keyHeld[80] = {};

  // Runs at every key event; held(entry) tells whether the hot-key entry
  // is held now.
  void onKeyPress(bool (*held)(int entry));
  bool isEnableIdw(int n) const { return n >= 0 && n == quickWnd; }
  static bool isWndCustom(int n) { return n == 23 || n == 27 || n == 28; }
  // Behind a widget of window n while n is the quick window (whose body is
  // left transparent): fills (x, y, w + 1, h + 1) with colour.
  void drawPodlojka(float x, float y, float w, float h, _rgbaf colour, int n) const;
  // The underlay of window n's colour picker while n is the quick window
  // and its picker is enabled; drawn before the picker.
  void drawPodlojkaColorpicker(int n) const;
};

extern _fastwnd fastwnd;

// The twelve panels in the order they are tested, and their hot-key entries.
constexpr int kQuickWindows = 12;
extern const int kQuickWindowIds[kQuickWindows];
extern const int kQuickWindowEntries[kQuickWindows];
