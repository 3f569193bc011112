// The geometry of the rope stabiliser's overlay: where the rope from the
// pointer ends and how its middle sags. Kept apart from the drawing so that
// it is computed the same way with or without a window.
#pragma once
#include "foundation/types.h"

struct _ropeshape {
  _vec2d P, E, M;   // pointer, rope end, sagging middle (document pixels)
  double phi = 0;   // direction of the handles at the middle
  double K = 0;     // handle length
};

// The rope of length L from pointer P towards stroke point S at zoom Z.
_ropeshape ropeShape(_vec2d P, _vec2d S, double L, double Z);
