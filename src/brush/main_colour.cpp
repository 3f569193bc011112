#include "brush/main_colour.h"

#include "brush/brush.h"
#include "brush/brush_globals.h"

void setBrushColor(float r, float g, float b) {
  if (brush) brush->setColor({r, g, b, 255});
}
