// The text of a text layer. Minimal until text layers land: the persistent
// state a saved copy takes (lines of styled runs, placement), and rendering
// is not done yet.
#pragma once
#include <cmath>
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
  // Lays the block out in a new frame (c0..c3 as in `corner`) taken from a
  // lifted one: the fonts scale with the frame's width, and the block takes
  // the frame's place and angle; then it is rendered.
  void confirmTransform(const _vec2d lifted[4], const _vec2d frame[4]) {
    const double w0 = std::hypot(lifted[1].x - lifted[0].x, lifted[1].y - lifted[0].y);
    const double w1 = std::hypot(frame[1].x - frame[0].x, frame[1].y - frame[0].y);
    const double h1 = std::hypot(frame[3].x - frame[0].x, frame[3].y - frame[0].y);
    if (w0 > 0 && w1 > 0) scaleFonts(float(w1 / w0));
    for (int i = 0; i < 4; ++i) corner[i] = frame[i];
    position = frame[0];
    size = {w1, h1};
    angle = std::atan2(frame[1].y - frame[0].y, frame[1].x - frame[0].x);
    transformed = 1;
    renderTextToLayer();
  }
  // The whole image was scaled by k: fonts, place and frame follow.
  void confirmTransform_forImageResize(float k) {
    scaleFonts(k);
    position = {position.x * k, position.y * k};
    size = {size.x * k, size.y * k};
    for (_vec2d& c : corner) c = {c.x * k, c.y * k};
    renderTextToLayer();
  }
  // The layer moved since the layout (its grid offsets are now offsetX,
  // offsetY): the block's place and frame follow it on the canvas.
  void correctPpx(int64_t offsetX, int64_t offsetY) {
    // A block never laid out has no record of the offsets yet.
    if (layoutOffsetX == 0 && layoutOffsetY == 0) layoutOffsetX = offsetX, layoutOffsetY = offsetY;
    const double dx = double(layoutOffsetX - offsetX), dy = double(layoutOffsetY - offsetY);
    position = {position.x + dx, position.y + dy};
    for (_vec2d& c : corner) c = {c.x + dx, c.y + dy};
    layoutOffsetX = offsetX;
    layoutOffsetY = offsetY;
  }

 private:
  void scaleFonts(float k) {
    for (_mstrings& line : lines) {
      line.emptySize *= k;
      for (_mtextrun& run : line.runs) run.size *= k;
    }
  }
};
