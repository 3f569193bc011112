// Program-wide state of the selection tools and fills: the tool settings the
// tool options bar edits (their defaults until it does), and the rectangle
// the lasso leaves pending for its automatic action.
#pragma once
#include <cstdint>

#include "foundation/types.h"

// Bytes above this value lie inside the outline; any non-zero byte still
// counts for painting and fills.
constexpr int kOutlineThreshold = 70;

struct _selopt {
  // Rectangle and ellipse.
  uint8_t ellipse = 0;       // the shape toggle
  uint8_t constrain = 0;     // square or circle without Shift
  // Lasso.
  uint8_t polygonal = 0;
  // How far the freehand path lags behind the pointer, 0..1.
  _property lassoStabiliser{0.25f, 0.25f, 0, 1};
  int32_t lassoAutoAction = 0;  // 0 none, 1 fill, 2 gradient, 3 delete, 4 cut to a new layer
  // Shared by the lasso, the wand and the bucket.
  uint8_t antialias = 1;
  // The wand and the bucket; the values count truncated.
  _property tolerance{30, 30, 0, 255};
  _property closeGaps{0.01f, 0.01f, 0, 20};
  _property gapRadius{300, 300, 0, 1000};
  _property grow{0.01f, 0.01f, 0, 5};
  uint8_t sampleReference = 1;  // sample the reference layer
  uint8_t sampleAll = 0;        // sample the composite of all layers
  // The alpha of the selection's dashed outline, never below 0.1.
  _property outlineOpacity{0.8f, 0.8f, 0, 1};
  // Quick mask: black instead of white means selected.
  uint8_t quickMaskInvert = 0;
};
extern _selopt selopt;

// The modifier keys as the tools see them; the input layer keeps them
// current before it calls a tool.
struct _selkeys {
  uint8_t shift = 0, alt = 0, ctrl = 0;
  uint8_t replaying = 0;  // a drawing script replays a selection operation
};
extern _selkeys selkeys;

// The bounds of the selection the lasso has just made, until its automatic
// action has run; x1 = -1 when none is pending.
extern _rectd lassoPendingRect;
// The lasso's automatic action deletes instead of filling.
extern uint8_t lassoErase;
