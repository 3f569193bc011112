// The overlays of the painting brush drawn over the canvas: the clone
// source's cross-hair and the rope stabiliser's rope with its spring. GL
// context current, window projection.
#pragma once

class _brush;

// The cross-hair at the clone source while the brush tool paints with a
// cloning brush.
void drawCloneSource();
// The rope from the pointer towards the stroke point of brush `b` (and the
// spring to its anchor) while its rope stabiliser holds a stroke.
void drawRope(const _brush& b);
