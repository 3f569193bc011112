// The text of a text layer. Minimal until text layers land: the persistent
// state a saved copy takes (lines of styled runs, placement), and rendering
// is not done yet.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"

// A run of characters in one style.
struct _mtextrun {
  std::wstring text;
  int32_t font = 0;     // entry of the font catalogue
  float size = 24;      // points
  _rgba color{0, 0, 0, 255};
  uint8_t style = 0;    // bold, italic, underline bits
  std::wstring family, styleName;  // the font by name, as documents keep it
};

// One line of the block.
struct _mstrings {
  std::vector<_mtextrun> runs;
  int32_t align = 0;
  // The font and colour a line uses while it is empty.
  float emptySize = 24;
  _rgba emptyColor{0, 0, 0, 255};
  std::wstring emptyFamily, emptyStyle;
};

class _mtext {
 public:
  std::vector<_mstrings> lines;
  _vec2d position;      // canvas point of the block's first corner
  _vec2d size;          // block width and height
  double angle = 0;     // rotation, radians
  _vec2d corner[4];     // frame: top-left, top-right, bottom-right, bottom-left
  int64_t layoutOffsetX = 0, layoutOffsetY = 0;  // the layer's grid offsets at layout time
  uint8_t transformed = 0;
  uint8_t nameFixed = 0;    // the layer's name no longer follows the text
  uint8_t fontMissing = 0;  // a run names a font that is not installed

  // Empties the record (lines, caret, selection, layout state).
  void init() { *this = _mtext(); }
  // Renders the block into its layer's pixels, replacing them. Minimal
  // until text layers land: nothing is drawn.
  void renderTextToLayer() {}
};
