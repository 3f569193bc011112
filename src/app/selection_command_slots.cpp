// The selection and fill tools on the canvas: the keyboard's slots, the
// pointer events of the rectangle, ellipse, lasso, wand, bucket and gradient
// tools, the idle work, and the canvas overlays (marching ants and drag
// previews).
#include "app/selection_command_slots.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/overlay_shapes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "selection/fills.h"
#include "selection/lasso_tool.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"

namespace {

// Turns pointer events, keys and idle turns into selection, fill and gradient work on the current
// document. A press starts a drag or opens a path in the document's cut state or in gradglob, the
// overlay pass moves the live end point while it draws the preview, and the release commits the
// result. The free transform is offered each press and release first, and the tools here act only
// when it declines. Event handlers copy the modifier keys into selkeys before they call the
// selection code. The idle turn advances the ants' clock and the freehand lasso.
_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// The marching ants' dash phase, 0..1000, and the clock that steps it.
int32_t yslide = 0;
float antsTimer = 0;
// The freehand lasso's stabiliser; one path is drawn at a time, on the
// current document.
_lassostab lassostab;

bool isRectTool(int t) {
  return t == kToolRectSelect || t == kToolRectSelectAdd || t == kToolRectSelectSubtract ||
         t == kToolRectSelectIntersect;
}
bool isLassoTool(int t) {
  return t == kToolLasso || t == kToolLassoAdd || t == kToolLassoSubtract || t == kToolLassoIntersect;
}
bool isWandTool(int t) {
  return t == kToolWand || t == kToolWandAdd || t == kToolWandSubtract || t == kToolWandIntersect;
}

// Selection code reads the modifiers from selkeys, so this runs before each handler's calls into
// it; otherwise they would act on the keys of an earlier event. Without an interface object the
// lasso's automatic action falls back to 0.
void syncKeys() {
  selkeys.shift = keyb.keys[kKeyShift] != 0;
  selkeys.alt = keyb.keys[kKeyAlt] != 0;
  selkeys.ctrl = keyb.keys[kKeyCtrl] != 0;
  selopt.lassoAutoAction = irf ? irf->lassoAutoAction : 0;
}

_point canvasPoint() { return calPoint(mousex, mousey); }

// The tool with the cursor of its family.
void chooseSelectionTool(int t, int cursor) {
  maintool = tool = t;
  toolcursor = cursor;
  markWndDirty(18);
  markWndDirty(15);
  keybint::showCursor(cursor);
}

// One turn of the freehand lasso's stabiliser with the pointer as it is now.
void lassoTurn(_DOCUMENT& d, double frameTime) {
  // Both points go through the same view conversion, so the stabiliser gets the pointer's travel
  // in canvas units. A press or a direct pointer move passes a frame time of 0.
  const _point p = canvasPoint(), before = calPoint(mouseoldx, mouseoldy);
  lassoStabilizer(d, lassostab,
                  {{p.x, p.y}, {before.x, before.y}, d.canvas.scale, selopt.lassoStabiliser.val, frameTime});
}

bool lassoKeyboardEvent() {
  _DOCUMENT* d = currentDoc();
  if (!d || !d->cut.lassoOpen) return false;
  syncKeys();
  const _point p = canvasPoint();
  if (keyb.keys[kKeyReturn]) return lassoKey(*d, kLassoKeyEnter, p.x, p.y, maintool);
  if (keyb.keys[kKeyBsp] || keyb.keys[kKeyDel]) return lassoKey(*d, kLassoKeyBack, p.x, p.y, maintool);
  if (keyb.keys[kKeyEsc]) return lassoKey(*d, kLassoKeyEscape, p.x, p.y, maintool);
  // While a path is open the answer is true for keys the lasso has no use for as well; false means
  // that no lasso is open.
  return true;
}

}  // namespace

void connectSelectionCommands() {
  connectTransformCommands();
}

// ======== Pointer ===================================================================

void selectionToolsLeftDown() {
  if (transformLeftDown()) return;
  _DOCUMENT* d = currentDoc();
  // Entry 0 of the documents is the mixing pad, where these tools do nothing.
  if (!d || cd == 0 || pointerOverPanel()) return;
  syncKeys();
  const _point p = canvasPoint();
  if (isRectTool(tool)) {
    // The start corner drops the fraction, while a rectangle's end is rounded on release: a drag
    // from 10.7 to 14.6 runs from 10 to 15.
    d->cut.rectStart[0] = float(int(p.x)), d->cut.rectStart[1] = float(int(p.y));
    d->cut.rectEnd[0] = d->cut.rectStart[0], d->cut.rectEnd[1] = d->cut.rectStart[1];
    d->cut.rectDrag = 1;
  } else if (isLassoTool(tool)) {
    // Alt makes this one press a polygon corner even when the polygonal option is off, so the
    // option itself is passed separately.
    const bool polygonClick = selopt.polygonal || selkeys.alt;
    lassoPress(*d, p.x, p.y, d->canvas.scale, polygonClick, selopt.polygonal != 0, tool);
    if (!polygonClick) lassoTurn(*d, 0);
  } else if (isWandTool(tool)) {
    d->Paint(int(p.x), int(p.y), tool);
  } else if (tool == kToolGradient) {
    if (denyAction()) return;
    // Start and end coincide until the overlay pass first moves the end.
    gradglob.active = true;
    gradglob.startX = gradglob.endX = int(p.x);
    gradglob.startY = gradglob.endY = int(p.y);
  }
}

void selectionToolsLeftUp() {
  if (transformLeftUp()) return;
  _DOCUMENT* d = currentDoc();
  if (!d || cd == 0) return;
  syncKeys();
  if (isRectTool(tool) && d->cut.rectDrag) {
    // The drag ends wherever the pointer is, even over a panel, so that the preview cannot outlive
    // the button.
    d->cut.rectDrag = 0;
    const _point p = canvasPoint();
    // An ellipse keeps the fractional end point because it sets a radius; a rectangle's edges lie
    // on whole pixels.
    d->cut.rectEnd[0] = selopt.ellipse ? float(p.x) : std::round(float(p.x));
    d->cut.rectEnd[1] = selopt.ellipse ? float(p.y) : std::round(float(p.y));
    d->selectRect(tool, selkeys.shift != 0);
  } else if (isLassoTool(tool)) {
    // Unlike the bucket below, which acts only on release and so tests for panels here, the lasso
    // began on the canvas and must be told of the release anywhere.
    lassoRelease(*d, selopt.polygonal != 0, selkeys.alt != 0, tool);
  } else if (tool == kToolFill && !pointerOverPanel() && !denyAction()) {
    const _point p = canvasPoint();
    d->Fill(int(p.x), int(p.y));
  } else if (tool == kToolGradient && gradglob.active) {
    // The release does not read the pointer: the end point is the one drawGradientDirection stored
    // last, with its angle snapping.
    gradglob.putGradient();
  }
}

// ======== Idle ======================================================================

void selectionToolsIdle(double frameTime) {
  _DOCUMENT* d = currentDoc();
  if (!d) return;
  antsTimer += float(8 * frameTime);
  if (lassoFollowing(*d)) lassoTurn(*d, frameTime);
}

bool lassoFollowing(const _DOCUMENT& d) {
  // Panning or zooming with the button down must not add to the open path.
  return d.cut.lassoOpen && wacom && wacom->penDown && tool != kToolPan && tool != kToolZoom;
}

void lassoPointerMoved() {
  // Without smoothing the path takes every move, so a busy program that
  // reads a whole loop in one turn still draws the loop.
  _DOCUMENT* d = currentDoc();
  if (d && selopt.lassoStabiliser.val <= 0 && lassoFollowing(*d)) lassoTurn(*d, 0);
}

// ======== Overlays ==================================================================

namespace {

void drawAnts(_DOCUMENT& d) {
  const _canvas& c = d.canvas;
  const float zoom = c.scale;
  // The clock restarts from zero, so a late frame moves the dashes one step and does not catch up.
  if (antsTimer > 1) {
    antsTimer = 0;
    yslide += std::max(1, int(2 / zoom));
    if (yslide > 1000) yslide = 0;
  }
  // A dash spans about 8 screen pixels: 16 canvas pixels at zoom 0.5. At zoom 16 the division
  // gives 0, and the minimum of 1 keeps the division below valid.
  const int step = std::max(1, int(8 / zoom));
  const float alpha = std::clamp(selopt.outlineOpacity.val, 0.1f, 1.0f);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glLineWidth(1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(float(int(c.posx)), float(int(c.posy)), 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(zoom, zoom, 1);
  const float W = float(c.width);
  glBegin(GL_LINES);
  for (const _linebuf& s : d.selectionOutline) {
    // Each segment takes one colour from its first end. With a step of 8, a sum of 20 gives 2 and
    // black, and 24 gives 3 and white; as yslide grows, the colours travel along the outline.
    const int q = (s.x1 + s.y1 + yslide) / step;
    const float k = (q & 1) ? 1.f : 0.f;
    glColor4f(k, k, k, alpha);
    // Mirroring flips only the drawn position: in a canvas 100 wide, x 10 is drawn at 90.
    const float x1 = d.mirrorView ? W - s.x1 : s.x1, x2 = d.mirrorView ? W - s.x2 : s.x2;
    glVertex2f(x1, s.y1);
    glVertex2f(x2, s.y2);
  }
  glEnd();
  glPopMatrix();
}

void drawRectPreview(_DOCUMENT& d) {
  const _point p = canvasPoint();
  _cut& c = d.cut;
  // The key is read live, so pressing or releasing Shift during the drag reshapes the preview at
  // once.
  const bool square = keyb.keys[kKeyShift] || selopt.constrain;
  if (!selopt.ellipse) {
    c.rectEnd[0] = std::round(float(p.x)), c.rectEnd[1] = std::round(float(p.y));
    const float x1 = c.rectStart[0], y1 = c.rectStart[1], x2 = c.rectEnd[0];
    float y2 = c.rectEnd[1];
    // The width sets the side and the pointer only its direction: from (10, 10) to (30, 15) the
    // bottom becomes 30. rectEnd keeps the unconstrained point.
    if (square) y2 = y1 + (y2 < y1 ? -1.f : 1.f) * std::fabs(x2 - x1);
    lineGlMatrixBlackWhite(x1, y1, x2, y1, 1);
    lineGlMatrixBlackWhite(x2, y1, x2, y2, 1);
    lineGlMatrixBlackWhite(x2, y2, x1, y2, 1);
    lineGlMatrixBlackWhite(x1, y2, x1, y1, 1);
    return;
  }
  c.rectEnd[0] = float(p.x), c.rectEnd[1] = float(p.y);
  // The press is the centre, not a corner: from (50, 50) to (80, 60) the radii are 30 and 10, or
  // 30 and 30 when constrained.
  float rx = std::fabs(c.rectEnd[0] - c.rectStart[0]), ry = std::fabs(c.rectEnd[1] - c.rectStart[1]);
  if (square) rx = ry = std::max(rx, ry);
  constexpr float kDeg = 3.14159265f / 180;
  for (int a = 0; a < 360; ++a)
    lineGlMatrixBlackWhite(c.rectStart[0] + rx * std::cos(a * kDeg), c.rectStart[1] + ry * std::sin(a * kDeg),
                           c.rectStart[0] + rx * std::cos((a + 1) * kDeg),
                           c.rectStart[1] + ry * std::sin((a + 1) * kDeg), 1);
}

void drawLassoPath(_DOCUMENT& d) {
  // The points lie flat as x, y pairs, so the loop steps by two and a single point draws nothing.
  const std::vector<double>& pts = d.cut.lassoPts;
  for (size_t i = 2; i + 1 < pts.size(); i += 2)
    lineGlMatrixBlackWhite(float(pts[i - 2]), float(pts[i - 1]), float(pts[i]), float(pts[i + 1]), 1);
  // A polygonal path also shows the edge that a click at the pointer would add.
  if (d.cut.lassoPolygonal && pts.size() >= 2) {
    const _point p = canvasPoint();
    lineGlMatrixBlackWhite(float(pts[pts.size() - 2]), float(pts.back()), float(p.x), float(p.y), 1);
  }
}

void drawGradientDirection() {
  const _point p = canvasPoint();
  if (keyb.keys[kKeyShift]) {
    const double L = std::hypot(p.x - gradglob.startX, p.y - gradglob.startY);
    double a = std::atan2(p.y - gradglob.startY, p.x - gradglob.startX) * 180 / 3.14159265358979;
    // Shift keeps the length and lowers the angle to a multiple of 5 degrees: 47 becomes 45, and
    // -3 becomes -5.
    a = std::floor(a / 5) * 5 * 3.14159265358979 / 180;
    gradglob.endX = int(gradglob.startX + L * std::cos(a) + 0.5);
    gradglob.endY = int(gradglob.startY + L * std::sin(a) + 0.5);
  } else {
    gradglob.endX = int(p.x), gradglob.endY = int(p.y);
  }
  lineGlMatrixBlackWhite(float(gradglob.startX), float(gradglob.startY), float(gradglob.endX),
                         float(gradglob.endY), 1);
}

}  // namespace

bool selectionOutlineShown() {
  const _DOCUMENT* d = currentDoc();
  return d && cd != 0 && d->selectionActive && !d->cut.outlineHidden && !d->selectionOutline.empty() &&
         !d->cut.active;
}

void drawSelectionOverlays() {
  // Comes before the document test, so it runs with no document open too.
  filltex.drawPreview();
  _DOCUMENT* d = currentDoc();
  if (!d || cd == 0) return;
  if (selectionOutlineShown()) drawAnts(*d);
  if (d->cut.rectDrag) drawRectPreview(*d);
  if (d->cut.lassoOpen) drawLassoPath(*d);
  if (gradglob.active && tool == kToolGradient) drawGradientDirection();
  drawTransformFrame();
}

// ---- Commands ----

void cmd::selectAll() {
  if (_DOCUMENT* d = currentDoc()) d->selectAll();
}

void cmd::selectionInvert() {
  if (_DOCUMENT* d = currentDoc()) d->selectionInvert();
}

void cmd::reselect() {
  if (_DOCUMENT* d = currentDoc()) d->Reselect();
}

void cmd::deleteAllFromSelection() {
  if (_DOCUMENT* d = currentDoc()) d->deleteAllFromSelection();
}

void cmd::fillAll(bool texture) {
  if (_DOCUMENT* d = currentDoc()) d->fillAll(texture);
}

void cmd::selectOnLayerCtrl(int slot) {
  if (_DOCUMENT* d = currentDoc()) d->selectOnLayerCtrl(slot, keyb.keys[kKeyShift] != 0, keyb.keys[kKeyAlt] != 0);
}

void cmd::quickMaskStart() {
  if (_DOCUMENT* d = currentDoc()) d->quickMask.Start();
}

void cmd::quickMaskConfirm(bool immediate) {
  if (_DOCUMENT* d = currentDoc()) d->quickMask.Confirm(immediate);
}

// The leading colons select the function above; without them the call would find this one and
// recurse without end.
bool cmd::lassoKeyboardEvent() { return ::lassoKeyboardEvent(); }

void cmd::chooseMagicwandTool() { chooseSelectionTool(kToolWand, 9); }

void cmd::chooseRectTool() { chooseSelectionTool(kToolRectSelect, 9); }

void cmd::chooseLassoTool() { chooseSelectionTool(kToolLasso, 9); }
