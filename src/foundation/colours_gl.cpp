// The one colour function that talks to OpenGL, kept apart so the colour
// conversions build and test without a context.
#include <GL/glew.h>

#include "foundation/colours.h"

_rgbaf setColorRGBAF(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  _rgbaf c = setColorRGBAFnoGl(r, g, b, a);
  glColor4f(c.r, c.g, c.b, c.a);
  return c;
}
