// The steps of rasterising a text, apart for the tests.
#pragma once
#include <cstdint>

#include "foundation/types.h"
#include "text/mtext.h"

class _DOCUMENT;
class _layer;

// Where a text's coverage target lies: its size (the rotated box with the
// pads), the frame's top-left corner, the box's canvas corner and the
// offset of the rotated text inside it.
struct _textraster {
  int64_t width = 0, height = 0;
  int32_t pad = 0;
  float dx = 0, dy = 0;
  double originX = 0, originY = 0;
  int64_t left = 0, top = 0;
};

namespace textraster {

_textraster layoutFor(_mtext& t);
// Draws letter `pos` of `line` into the w x h coverage target.
void drawRun(_mtext& t, const _textraster& r, int line, int pos, uint8_t* target, int64_t w, int64_t h);
// Writes one colour's coverage (w x h, rows `stride` apart) at canvas (x, y)
// into the layer: the first colour as it is, later ones over what is there.
void copyDatToLayer(_layer& l, const uint8_t* coverage, int64_t stride, int64_t x, int64_t y, int64_t w,
                    int64_t h, const _rgbaf& colour, int index);
// Redraws the text into its layer of `d`; false when nothing could be drawn
// (no fonts, no layer).
bool render(_DOCUMENT& d, _mtext& t, int32_t docIndex);

}  // namespace textraster
