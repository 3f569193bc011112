#include "document/pointer_hit.h"

#include "document/canvas_view.h"
#include "foundation/maths.h"
#include "platform/platform_globals.h"

bool mouseInRectDisp(float x, float y, float w, float h) {
  _point p = calPoint(mousex, mousey);
  return pointInRectDisp({p.x, p.y}, x, y, w, h);
}

bool mouseInEdge(_vec2d p1, _vec2d p2, float halfWidth, float inset) {
  _point p = calPoint(mousex, mousey);
  return pointInEdge({p.x, p.y}, p1, p2, halfWidth, inset);
}
