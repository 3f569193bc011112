#include "gldraw/gldraw_globals.h"

#include "gldraw/debug_lines.h"
#include "gldraw/shader_shapes.h"

bool notRealDrawFl = false;
_mshadersirf shirf;
_mydebugprint mydebugprint;
