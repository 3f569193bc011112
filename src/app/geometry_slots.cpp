// The whole-image operations and the crop tool in the program: the
// keyboard's slots, the crop tool's pointer roles and the drawing of its
// frame with the shade outside it.
#include "app/geometry_slots.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app_globals.h"
#include "app/brush_tool.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "app/commands.h"
#include "document/canvas_view.h"
#include "document/crop_tool.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/image_geometry.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/overlay_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"

namespace {

// Feeds pointer messages to the crop tool, draws its frame, and passes the image commands on to
// the current document. The work on a document goes through this lookup, which gives null for slot
// 0 or a closed document, and the callers then do nothing. While the pen is up, cropMouse lets the
// hover choose a role and keeps it in tool and cropHandle; once the pen is down, the drag uses
// that stored role. Pointer positions are turned into canvas points before they reach the crop
// tool, and toWindow goes the other way for the size text.
_DOCUMENT* currentDoc() { return doc && cd != 0 && doc[cd].isOpen() ? &doc[cd] : nullptr; }

_point canvasAt(float wx, float wy) { return calPoint(wx, wy); }

// The handle a press drags while the pointer role is kCropToolHandle.
int cropHandle = -1;

bool shiftHeld() { return keyb.keys[kKeyShift] != 0; }

// The result is in canvas units, so the grip area stays the same on screen: at interface scale 1
// and zoom 2 it is 3.5 canvas pixels, which is 7 window pixels. The lower limit on the scale
// prevents a division by zero.
float handleHalfSize(const _DOCUMENT& d) {
  const float s = irf ? irf->uiScale : 1.0f;
  return 7.0f * s / std::max(d.canvas.scale, 0.0001f);
}

}  // namespace

// A canvas point in window pixels, through the view's pan, turn and zoom.
_point toWindow(const _DOCUMENT& d, float x, float y) {
  const _canvas& c = d.canvas;
  // The mirror comes first, in canvas units, then turn, zoom and pan. With width 600, zoom 2, no
  // turn and posx 10, a mirrored x of 100 becomes 500 and lands at 1010.
  if (d.mirrorView) x = float(c.width) - x;
  const float a = c.angle * 3.14159265f / 180.0f;
  return {c.posx + c.scale * (x * std::cos(a) - y * std::sin(a)),
          c.posy + c.scale * (x * std::sin(a) + y * std::cos(a))};
}

void cropMouse(unsigned msg) {
  _DOCUMENT* d = currentDoc();
  if (!d || maintool != kToolCrop) return;
  const bool held = wacom && wacom->penDown;
  const _point p = canvasAt(mousex, mousey);
  switch (msg) {
    case kMsgLeftDown:
      // With a frame already active a press starts nothing, because the preceding hover has chosen
      // what it will drag.
      if (!pointerOverPanel() && !crop.active) crop.startSelect(float(p.x), float(p.y));
      break;
    case kMsgLeftUp:
      // Also reached when a handle drag or a pan ends, not just after a new frame was pulled out.
      crop.endSelect();
      break;
    case kMsgMove: {
      // Tested before the active frame, so a frame being pulled out follows the pointer even
      // across a panel.
      if (crop.dragging) {
        crop.dragTo(*d, float(p.x), float(p.y), shiftHeld());
        break;
      }
      // Pan and zoom keep their role; the hover below would overwrite tool and break them off.
      if (!crop.active || tool == kToolPan || tool == kToolZoom) break;
      // The role changes only while the pen is up, so a fast drag keeps its handle even when the
      // pointer runs off it.
      if (!held) {
        if (pointerOverPanel()) break;
        const _crop::_hover h = crop.hover(float(p.x), float(p.y), handleHalfSize(*d), d->mirrorView != 0);
        tool = h.tool;
        cropHandle = h.handle;
        toolcursor = h.cursor;
        keybint::showCursor(h.cursor);
      } else if (tool == kCropToolMove || tool == kCropToolHandle) {
        // Both points are converted before subtracting, so the step is in canvas units: 10 window
        // pixels at zoom 2 move the frame by 5.
        const _point o = canvasAt(mouseoldx, mouseoldy);
        crop.drag(tool, cropHandle, float(p.x - o.x), float(p.y - o.y), shiftHeld());
      }
      break;
    }
    default:
      break;
  }
}

void drawCrop() {
  _DOCUMENT* d = currentDoc();
  if (!d || (!crop.active && !crop.dragging)) return;
  const int X1 = int(crop.x1), Y1 = int(crop.y1), X2 = int(crop.x2), Y2 = int(crop.y2);
  // A frame still being pulled out is a bare outline, for which it does not matter that the second
  // corner may lie left of or above the first.
  if (crop.dragging) {
    lineGlMatrixBlackWhite(float(X1), float(Y1), float(X2), float(Y1), 1);
    lineGlMatrixBlackWhite(float(X2), float(Y1), float(X2), float(Y2), 1);
    lineGlMatrixBlackWhite(float(X2), float(Y2), float(X1), float(Y2), 1);
    lineGlMatrixBlackWhite(float(X1), float(Y2), float(X1), float(Y1), 1);
    return;
  }
  const _canvas& c = d->canvas;
  int left, top, right, bottom;
  // The shade and the size text need sorted edges, while the handles below use the corners as
  // stored.
  crop.normalised(left, top, right, bottom);
  const float W = float(c.width), H = float(c.height);
  glPushMatrix();
  glTranslatef(c.posx, c.posy, 0);
  glRotatef(c.angle, 0, 0, 1);
  glScalef(c.scale, c.scale, 1);
  if (d->mirrorView) {
    glTranslatef(W, 0, 0);
    glScalef(-1, 1, 1);
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 0.5f);
  auto quad = [](float x1, float y1, float x2, float y2) {
    // Drops empty or reversed bands, which arise when the frame reaches the canvas edge or beyond.
    if (x2 <= x1 || y2 <= y1) return;
    glVertex2f(x1, y1), glVertex2f(x2, y1), glVertex2f(x2, y2), glVertex2f(x1, y2);
  };
  const float l = float(left), t = float(top), r = float(right), b = float(bottom);
  glBegin(GL_QUADS);
  // Side bands span the frame's height, the other two the full width, so none overlap and darken
  // twice. For a 600 by 400 canvas and a frame from (100, 50) to (500, 300), the left band is x 0
  // to 100, y 50 to 300, and the top band x 0 to 600, y 0 to 50.
  quad(0, t, std::max(0.0f, l), b);
  quad(std::min(W, r), t, W, b);
  quad(std::min(l, 0.0f), 0, std::max(r, W), std::max(0.0f, t));
  quad(std::min(l, 0.0f), std::min(H, b), std::max(r, W), H);
  glEnd();
  glPopMatrix();
  glColor4f(1, 1, 1, 1);
  const float size = irf ? irf->uiScale : 1.0f;
  // Four corners, then four edge middles. Dividing by 2.0f keeps the half: edges at 0 and 5 give
  // 2.5.
  const float hx[8] = {float(X1), float(X2), float(X2), float(X1), X1 + (X2 - X1) / 2.0f, float(X2),
                       X2 - (X2 - X1) / 2.0f, float(X1)};
  const float hy[8] = {float(Y1), float(Y1), float(Y2), float(Y2), float(Y1), Y1 + (Y2 - Y1) / 2.0f,
                       float(Y2), Y2 - (Y2 - Y1) / 2.0f};
  for (int i = 0; i < 8; ++i) drawRectController(hx[i], hy[i], 0, size);

  // The frame's size in white, 20 pixels below its bottom edge's middle.
  const _point m = toWindow(*d, (l + r) / 2, b);
  const float y = float(m.y) + 20 * size;
  const _rgbaf white{1, 1, 1, 1};
  drawTextUnscale(float(m.x) - 30 * size, y, 1, white, L"W:");
  drawTextUnscale(float(m.x) - 15 * size, y, 1, white, std::to_wstring(right - left));
  drawTextUnscale(float(m.x) + 15 * size, y, 1, white, L"H:");
  drawTextUnscale(float(m.x) + 30 * size, y, 1, white, std::to_wstring(bottom - top));
}

// ---- Commands ----

void cmd::imageRotate(int kind) {
  // The leading :: is needed, since the plain name would find this command itself.
  if (_DOCUMENT* d = currentDoc()) ::imageRotate(*d, kind);
}

void cmd::flip(bool horizontal, bool record) {
  _DOCUMENT* d = currentDoc();
  // The text checks run only with a document open, and either one can refuse the flip.
  if (d && !mttool.denyFolderWithText() && !mttool.deny()) flipLayers(*d, horizontal, record);
}

void cmd::invert() {
  if (_DOCUMENT* d = currentDoc()) invertLayer(*d);
}

bool cmd::cropActive() { return crop.active; }

bool cmd::cropDragging() { return crop.dragging; }

void cmd::cropSwitchOff() { crop.cancel(); }

void cmd::makeCrop() {
  if (_DOCUMENT* d = currentDoc()) {
    crop.makeCrop(*d);
    toolcursor = 15;
    keybint::showCursor(15);
    // The hover may have left a frame role in tool; it goes back to the plain crop tool, while
    // other roles stay.
    if (tool == kCropToolMove || tool == kCropToolHandle) tool = kToolCrop;
    cropHandle = -1;
  }
}

void cmd::cropOnToolChoose() {
  _DOCUMENT* d = currentDoc();
  if (!d || !crop.onToolChoose(*d)) return;
  // Both are set because cropMouse tests maintool while tool holds the changing pointer role.
  maintool = tool = kToolCrop;
  toolcursor = 15;
  keybint::showCursor(15);
}
