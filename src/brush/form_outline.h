// The outline cursor of a tip form: the edge between covered and uncovered
// pixels of the brush's form as unit line segments, built once per form at
// full size and for the 32, 64 and 128 pixel copies, and drawn at the size,
// angle, offset and mirroring the next dab will have.
#pragma once
#include <cstdint>
#include <vector>

// One unit edge of a pixel, in pixels of the bitmap it was made from.
struct _outlineseg {
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
static_assert(sizeof(_outlineseg) == 8);

class _showform {
 public:
  std::vector<_outlineseg> full;   // of the form's square
  std::vector<_outlineseg> out32;  // of its 32, 64 and 128 pixel copies
  std::vector<_outlineseg> out64;
  std::vector<_outlineseg> out128;
  uint8_t flag = 1;
  int32_t prepared = -1;           // the form the outlines belong to; -1 none

  // Rebuilds the four outlines for the brush's tip form (whose index is
  // first brought into the form list).
  void prepare();
  // Draws the outline cursor centred at (x, y): a window point, or the
  // stroke's canvas point while the stabiliser shows its lagging point.
  // Nothing unless the brush paints with a tip form.
  void draw(float x, float y);
};

// Coverage above this counts as paint.
constexpr int kOutlineCoverage = 10;

// Appends the outline of a square bitmap (side x side pixels of channels
// bytes; coverage is the only byte, or the fourth): for every covered pixel
// off the border, the edges it shares with uncovered neighbours, in the
// order above, left, right, below. Border pixels give no edges.
void formOutline(const uint8_t* bitmap, int side, int channels, std::vector<_outlineseg>& out);
