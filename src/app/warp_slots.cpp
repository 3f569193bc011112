// The warp mode's keyboard slots and its overlay: the eight curves of the
// mesh, the corner and edge-handle marks with their arms in free mode, the
// bend handle of a preset and the pivot.
#include "app/warp_slots.h"

#include <GL/gl.h>

#include "app/app_globals.h"
#include "app/commands.h"
#include "app/selection_command_slots.h"
#include "deform/warp_tool.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "gldraw/overlay_shapes.h"
#include "ui/redraw.h"

namespace {

_DOCUMENT* currentDoc() { return doc && cd != 0 && doc[cd].isOpen() ? &doc[cd] : nullptr; }

}  // namespace

bool drawWarpOverlay(_DOCUMENT& d) {
  if (!warpActive(d.cut)) return false;
  _warpoverlay o;
  warpOverlay(d, d.canvas.scale > 0 ? d.canvas.scale : 1.f, o);
  glLineWidth(1);
  auto polyline = [](const std::vector<_vec2d>& line) {
    for (size_t i = 1; i < line.size(); ++i)
      lineGlMatrixBlackWhite(float(line[i - 1].x), float(line[i - 1].y), float(line[i].x), float(line[i].y), 1);
  };
  for (size_t k = 0; k < 4 && k < o.curves.size(); ++k) polyline(o.curves[k]);
  if (o.showBend) drawRectController(float(o.bend.x), float(o.bend.y), 1, 1.0f);
  if (o.showPivot) {
    if (const unsigned tex = pivotIconTexture()) drawRectControllerTexture(float(o.pivot.x), float(o.pivot.y), 0, 2.0f, tex);
    else drawRectController(float(o.pivot.x), float(o.pivot.y), 0, 2.0f);
  }
  for (size_t k = 4; k < o.curves.size(); ++k) polyline(o.curves[k]);
  for (const _vec2d& p : o.corners) drawRectController(float(p.x), float(p.y), 0, 1.0f);
  for (const _vec2d& p : o.handles) drawRectController(float(p.x), float(p.y), 0, 0.5f);
  if (!o.arms.empty()) {
    glEnable(GL_LINE_SMOOTH);
    for (size_t i = 0; i + 1 < o.arms.size(); i += 2)
      lineGlMatrixCyanBlue(float(o.arms[i].x), float(o.arms[i].y), float(o.arms[i + 1].x), float(o.arms[i + 1].y), 1);
    glDisable(GL_LINE_SMOOTH);
  }
  return true;
}

// ---- Commands ----

bool cmd::warpSupported() {
  _DOCUMENT* d = currentDoc();
  return d && warpIsSupport(*d);
}

void cmd::warpToggle() {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  warpOnBtnPress(*d);
  markWndDirty(18);
}
