#include "library/old_brushes.h"

void _converoldbrushestonew::convert200to230(int32_t, int32_t) {}
