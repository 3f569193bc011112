// The region finder that the magic wand and the bucket share: the
// 4-connected pixels around a seed whose colour lies within a tolerance,
// with optional gap closing in line art, growing and edge smoothing.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class _layer;

// Where the colours come from: a composite RGBA buffer of the canvas (alpha
// ignored), or a layer of the canvas, whose unallocated pixels count as
// transparent, or as opaque grey `emptyGrey` when `greyEmpty` is set (a mask
// layer, the quick mask).
struct _floodsource {
  const uint8_t* composite = nullptr;  // W x H x 4, or null
  const _layer* layer = nullptr;
  bool greyEmpty = false;
  uint8_t emptyGrey = 255;
  int W = 0, H = 0;

  // The pixel at (x, y) into out (RGBA); false when a layer's tile is not allocated.
  bool pixel(int x, int y, uint8_t* out) const;
};

struct _floodsettings {
  int tolerance = 30;
  int closeGaps = 0;    // widest gap closed, in pixels; off unless above 1
  int gapRadius = 300;  // half side of the square around the seed where gaps are closed
  int grow = 0;
  bool antialias = true;
  double timeBudget = 2.5;  // seconds for the gap closing
};

// The seed colour of (x, y): the composite with alpha 255, the layer's pixel
// (0 where unallocated), or, with `wandGrey`, grey at the empty value for a
// transparent pixel of a mask or the quick mask.
_rgba floodSeed(const _floodsource& src, int x, int y, bool wandGrey);

// Whether (x, y) matches the seed under the tolerance.
bool floodMatches(const _floodsource& src, _rgba seed, int x, int y, int tolerance);

// Writes the region of (x, y) into a zeroed W x H mask (255 in it). Throws
// std::bad_alloc when the work buffers cannot be had; the mask may then be
// partly written.
void floodRegion(const _floodsource& src, int x, int y, _rgba seed, const _floodsettings& s,
                 uint8_t* mask);

// ---- The steps, for the tests ----
// Every canvas-border 0 pixel and every 0 pixel beside a 255 pixel (eight
// neighbours) becomes 1.
void antiAliasingSelect(uint8_t* mask, int W, int H);
// Barrier lines between boundary pixels (value 1) up to `gap` apart that no
// short boundary path joins.
void closeGaps(int x, int y, uint8_t* mask, int W, int H, int radius, int gap, double budget);
// Whether a walk of at most 300 steps over pixels of value 1 leads from
// `from` to `to`; it also stops when `visited` is full.
bool findWay(int from, int to, uint8_t* mask, int W, int H, std::vector<int32_t>& stack,
             std::vector<int32_t>& visited);
void antiAliasingLine(float x1, float y1, float x2, float y2, uint8_t* mask, int W, int H);
// From the seed over pixels that are neither 1 nor 2; they become 255, all
// others 0.
void secondFill(int x, int y, uint8_t* mask, int W, int H);
// n passes of one 8-connected pixel of growth; border pixels never grow.
void zatravka(int n, uint8_t* mask, int W, int H);

// The visited list of `findWay`: a walk stops when it is full.
constexpr int kFindWayVisited = 22500;
constexpr int kFindWaySteps = 300;
