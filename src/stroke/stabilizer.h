// The stroke-stabiliser settings block: one inside every brush, the global
// stabiliser and every stabiliser preset hold the same block. The stabiliser
// itself lives with the stroke engine; this is only its settings record.
#pragma once
#include <cstdint>

#include "foundation/types.h"

// Each `_property` is value (val), current (val2), lower bound (min) and
// limit (max); the stabiliser reads the value.
class _stabilizer {
 public:
  _property strength{0.31f, 0, 0, 1};  // driven by dynamics control 8
  float followFactor = 0.1f;           // (1 - strength)^1.5, rewritten for every dab
  float activeBelow = 0.98f;           // the stabiliser acts while followFactor is below
  _property curve{2.0f, 1.0f, 0, 3.0f};
  uint8_t catchUp = 1;
  uint8_t longHold = 0;
  _property releaseDelay{0, 1.0f, 0, 1.0f};
  uint8_t releasing = 0;
  float releaseTimer = 0;
  uint8_t zeroPressureOnce = 0;        // cleared by the stabiliser after use
  uint8_t finishToRelease = 1;
  uint8_t cursorOptionA = 0;
  uint8_t screenSpace = 1;
  uint8_t cursorOptionB = 0;
  _property pressureSmoothing{0.5f, 1.0f, 0, 1.0f};
  uint8_t smoothingByFollow = 1;
  _property pressureCurve{0.3f, 1.0f, 0, 1.0f};
  uint8_t pressureFadeIn = 0;
  uint8_t taperToZero = 0;
  uint8_t timingRules = 1;
  _property startJumpTime{0.3f, 1.0f, 0, 1.1f};

  // Puts back the constructor values, except the current values of the
  // ranges after strength, which the stroke engine owns.
  void init();
};
