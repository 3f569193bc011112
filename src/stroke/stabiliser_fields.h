// The stabiliser settings the options window edits by slider: parameter
// ids 221 to 225, and the values a slider stores for them.
#pragma once
#include "foundation/types.h"

class _stabilizer;

constexpr int kStabSliderFirst = 221, kStabSliderLast = 225;
// The block's range for slider parameter id, null for other ids.
_property* stabiliserSliderProperty(_stabilizer& s, int id);
// The value stored for a slider value v: the response power at least 1 and
// exactly 2 near 2, a release delay below 0.01 none, the pressure
// smoothing exactly 0.5 near 0.5; others as they are.
float snapStabiliserValue(int id, float v);
