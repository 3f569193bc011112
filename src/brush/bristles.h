// The bristles of a bristle brush: a cloud of points inside the tip, each
// with its own position, weight and colours. `_brush::genVors` places them
// for the CPU bristle dab, `_brush::genVorsShad` for the GPU one; both
// draw from the brush's bristle seed, so a replayed script regenerates the
// same cloud.
#pragma once
#include <cstdint>

#include "foundation/types.h"

class _brush;

struct _vors {
  float x = 512, y = 512;      // in the 1024 x 1024 square of the tip; (512, 512) the centre
  float px = -333, py = -333;  // last drawn position; -333 none yet
  _rgbaf color{123, 23, 223, 1};   // paint the bristle carries (0..255, alpha 0..1)
  _rgbaf own{255, 255, 255, 1};    // from the brush gradient, times 255
  _rgbaf second{223, 23, 123, 1};
  float weight = 0;            // falloff or form coverage at the position
  uint8_t flag = 0;            // cleared after every preview stroke
  int32_t level = 0;           // GPU placement level that produced it
};

// The GPU placement's bristle target: size^2 x density / 4, or the CPU's
// 30 x size x density when that is more, at most 52,000.
float gpuBristleTarget(const _brush& b);

// One placement level of the GPU bristles: tries and minimum spacing (in
// tip-square units), and the level's number in the table.
struct _bristlelevel {
  int32_t level = 0;
  int32_t tries = 0;
  int32_t spacing = 0;
};
// The levels the GPU placement runs for brush b (at most 14): one level for
// a constant size, else the table's levels whose size threshold the size
// passes and a last one at the constant size's spacing (level 13) that
// fills the passes in; wide bristles widen every spacing. For a form tip
// the last level is a lattice over the whole form. Returns how many.
int gpuBristleLevels(const _brush& b, bool constantSize, _bristlelevel out[14]);
// Whether b's size stays constant through a stroke: its size control (and
// that of a main brush it takes the size from) is off or has no source.
bool bristleSizeConstant(const _brush& b);
