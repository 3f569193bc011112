#include "app/mouse_dispatch.h"

void onMouseLeftUp(float /*x*/, float /*y*/) {}
