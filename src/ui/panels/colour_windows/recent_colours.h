// The recent colours: the main colours used last, newest first, shown as a
// strip of small squares in the colour panel (4) and the colour library
// panel (62); a click on a square makes its colour the main colour again.
// Kept for the session only.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

struct _recentcolor {
  _rgbaf colour;       // 0..1: red, green, blue, or L, a, b of a LAB document
  int32_t colorMode = 0;  // the document's colour mode when it was kept
};

class _recentcolors {
 public:
  static constexpr int kMaxColours = 100;
  std::vector<_recentcolor> colors;
  // The main colour changed since the last entry was kept.
  uint8_t changed = 0;
  float size = 13;  // the side of one square

  int getSize() const { return int(colors.size()); }
  // On every left-button release: keeps the main colour when it changed.
  void addColor();
  // The number of squares a strip at x of the given width shows.
  int shownCount(float x, float width) const;
  void draw(float x, float y, float width);
  // A left press on a square of the strip laid out as by draw in window
  // `window` makes its colour the main colour; true when one was hit.
  bool getMessage(float x, float y, float width, int window, unsigned message);
  // The bytes an entry picks as in a document of the current mode.
  static void pickBytes(const _recentcolor& e, bool docLab, uint8_t out[3]);
};
extern _recentcolors reccol;
