// Minimal until the derived brush data lands: the size and its lower bound
// scale within 1 and the limit; the double-brush partner, the bristles and
// the brush panel are not touched yet.
#include "brush/brush.h"
#include "brush/brush_globals.h"

void _brush::sizeChange(float k, bool /*regenerate*/) {
  // k is limited by the painting brush, as drag resizing sees it.
  const float s = brush ? brush->size.val : size.val;
  const float limit = brush ? brush->size.max : size.max;
  if (s <= 0) return;
  if (s * k <= 1)
    k = 1 / s;
  else if (s * k > limit)
    k = limit / s;
  size.min *= k;
  size.val *= k;
  if (size.val > size.max) size.val = size.max;
  if (size.val < 1) size.val = 1;
  size.val2 = size.val;
}
