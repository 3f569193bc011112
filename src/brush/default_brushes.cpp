// The factory copy of each brush. Minimal until the default brushes land:
// resetting to it changes nothing.
#include "brush/brush.h"

void _brush::loadDefaultBrush() {}
