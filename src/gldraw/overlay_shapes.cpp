// Canvas overlay lines, circles and handles in document coordinates.
#include "gldraw/overlay_shapes.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"

// ---- Geometry -----------------------------------------------------------------------------

bool isDarkForContrast(_rgba c, bool lab) {
  // In Lab the red channel already holds lightness on a 0..255 scale. Otherwise the channels are
  // weighted as the eye sees them: pure green gives about 150 and counts as light, pure red gives
  // about 76 and counts as dark.
  const float brightness = lab ? float(c.r) : 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return brightness < 127;
}

// Spacing of the vertices along a contrast line, in document units. It grows with the length to
// limit the vertices, since each one costs a colour lookup: a line of 400 gets 100 steps of 4.
float contrastStep(float L) {
  if (L <= 10) return 1;
  if (L <= 60) return 2;
  if (L <= 400) return 4;
  if (L <= 1000) return 10;
  return 20;
}

void contrastLinePoints(float x1, float y1, float x2, float y2, float width, float height,
                        bool drawOutside, std::vector<_vec2d>& out) {
  out.clear();
  const float L = std::hypot(x2 - x1, y2 - y1);
  if (L == 0) return;
  const float step = contrastStep(L);
  // One step past the length, so the last vertex lands on the end point.
  for (int i = 0;; ++i) {
    // With L = 25 and step 2, s runs 0, 2, ... 24, 26, and the last is clamped to the end point.
    // When L is a multiple of the step the end point comes twice, which does not show.
    const float s = i * step;
    if (s > L + step) break;
    const float t = std::min(1.0f, s / L);
    const float x = x1 + (x2 - x1) * t, y = y1 + (y2 - y1) * t;
    // Skips the point but goes on, because a line that starts far outside may still cross the
    // canvas. The strip joins the neighbours of a gap along the same straight line, so its shape
    // is kept.
    if (!drawOutside && (x < -100 || y < -100 || x > width + 100 || y > height + 100)) continue;
    out.push_back(_vec2d{x, y});
  }
}

// Small circles get 3.6 degree segments, larger ones 1 degree, to keep the corners from showing.
int circleSegments(float radius) { return radius < 200 ? 100 : 360; }

// Dividing by the zoom cancels the scaling of pushView, so a handle keeps its size on screen: size
// 1 at interface scale 1 and zoom 2 is 5 document units, drawn as 10 pixels.
float handleSide(float size, float interfaceScale, float zoom) {
  return size * 10 * interfaceScale / zoom;
}

// ---- Drawing --------------------------------------------------------------------------------

namespace {

// Makes document coordinates usable as vertices: a point is scaled first, then rotated, then
// moved, the reverse of the call order. The matrix stays pushed, so every use needs a matching
// glPopMatrix.
void pushView(const _canvas& v) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(v.posx, v.posy, 0);
  glRotatef(v.angle, 0, 0, 1);
  glScalef(v.scale, v.scale, 1);
}

// OpenGL rejects a width of zero or less with an error, so such a value leaves the current width
// alone.
void overlayLineWidth(float extra) {
  const float w = opt.lineWidth.val + extra;
  if (w > 0) glLineWidth(w);
}

// Takes unmirrored document coordinates; a caller that has already mirrored a point must turn it
// back first.
bool darkAt(const _DOCUMENT& d, float x, float y) {
  return isDarkForContrast(d.canvas.pickColorRgbaPoint(x, y), d.colorMode != 0);
}

enum class _contrast { blackWhite, colour, cyanBlue };

// Shared body of the contrast lines. It cuts the line into short pieces and picks a colour at each
// vertex from the picture beneath, so the line stays visible while crossing light and dark areas;
// OpenGL blends the colours between vertices.
void contrastLine(float x1, float y1, float x2, float y2, float alpha, bool drawOutside,
                  _contrast kind, _rgbaf colour) {
  if (!doc) return;
  const _DOCUMENT& d = doc[cd];
  const _canvas& v = d.canvas;
  // Mirroring happens here, and the sampling below undoes it: at width 800, x = 100 is drawn at
  // 700 and sampled at 100 again.
  if (d.mirrorView) {
    x1 = v.width - x1;
    x2 = v.width - x2;
  }
  // Leaves before any OpenGL state has been touched.
  if (std::hypot(x2 - x1, y2 - y1) == 0) return;
  std::vector<_vec2d> points;
  contrastLinePoints(x1, y1, x2, y2, float(v.width), float(v.height),
                     kind == _contrast::blackWhite && drawOutside, points);
  // The cyan-blue line sets none of this and draws with the blending, texturing and colour mask
  // already in force.
  if (kind != _contrast::cyanBlue) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  if (kind == _contrast::blackWhite) glEnable(GL_LINE_SMOOTH);
  // The warm accent line is drawn a pixel wider so it reads as a selection.
  const bool accent = kind == _contrast::colour && colour.r == 1.0f &&
                      colour.g == 0.3529412f && colour.b == 0.0f;
  overlayLineWidth(accent ? 1.0f : 0.0f);
  pushView(v);
  glBegin(GL_LINE_STRIP);
  for (const _vec2d& p : points) {
    const float px = float(p.x), py = float(p.y);
    // The composite is sampled where the point lies on the unmirrored canvas.
    const bool dark = darkAt(d, d.mirrorView ? v.width - px : px, py);
    switch (kind) {
      case _contrast::blackWhite: {
        const float g = dark ? 0.7f : 0.3f;
        glColor4f(g, g, g, alpha);
        break;
      }
      case _contrast::colour: {
        const float k = dark ? 1.0f : 0.6f;
        glColor4f(colour.r * k, colour.g * k, colour.b * k, colour.a * alpha);
        break;
      }
      case _contrast::cyanBlue:
        if (dark)
          glColor4f(0, 0.5f, 1, alpha);
        else
          glColor4f(0, 0.3f, 0.6f, alpha);
        break;
    }
    glVertex2f(px, py);
  }
  glEnd();
  glPopMatrix();
  glLineWidth(1);
  if (kind == _contrast::blackWhite) glDisable(GL_LINE_SMOOTH);
}

// Blue for type 1, orange for type 2 and grey for the rest, each with a lighter shade for dark
// ground.
_rgbaf handleColour(int type, bool dark) {
  switch (type) {
    case 1: return dark ? _rgbaf{0.3f, 0.6f, 0.8f, 1} : _rgbaf{0, 0.2f, 0.4f, 1};
    case 2:
      return dark ? _rgbaf{255 / 255.0f, 181 / 255.0f, 94 / 255.0f, 1}
                  : _rgbaf{239 / 255.0f, 118 / 255.0f, 0, 1};
    default: return dark ? _rgbaf{0.7f, 0.7f, 0.7f, 1} : _rgbaf{0.3f, 0.3f, 0.3f, 1};
  }
}

// The handle's centre (mirrored) and signed side, and its contrast colour.
bool handleGeometry(float& x, float y, int type, float size, float& side, _rgbaf& colour) {
  if (!doc) return false;
  const _DOCUMENT& d = doc[cd];
  const _canvas& v = d.canvas;
  // The colour is sampled before x is mirrored below, since darkAt expects the unmirrored point.
  colour = handleColour(type, darkAt(d, x, y));
  side = handleSide(size, drawState.uiScale, v.scale);
  if (d.mirrorView) {
    x = v.width - x;
    side = -side;
  }
  return true;
}

// Undoes the pushView of the handle and turns alpha writing back on.
void endHandle() {
  glPopMatrix();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

// Draws with the caller's matrix, colour and width. It mirrors the points itself, so lineGlMatrix
// must pass them unmirrored.
void lineGl(float x1, float y1, float x2, float y2) {
  if (doc && doc[cd].mirrorView) {
    x1 = doc[cd].canvas.width - x1;
    x2 = doc[cd].canvas.width - x2;
  }
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
}

void lineGlMatrix(float x1, float y1, float x2, float y2) {
  if (!doc) return;
  const _DOCUMENT& d = doc[cd];
  overlayLineWidth(0);
  pushView(d.canvas);
  lineGl(x1, y1, x2, y2);
  glPopMatrix();
  glLineWidth(1);
}

void lineGlMatrixBlackWhite(float x1, float y1, float x2, float y2, float alpha,
                            bool drawOutside) {
  contrastLine(x1, y1, x2, y2, alpha, drawOutside, _contrast::blackWhite, _rgbaf{});
}

void lineGlMatrixBlackWhite(float x1, float y1, float x2, float y2, float alpha) {
  lineGlMatrixBlackWhite(x1, y1, x2, y2, alpha, false);
}

void lineGlMatrixColor(float x1, float y1, float x2, float y2, float alpha, _rgbaf colour) {
  contrastLine(x1, y1, x2, y2, alpha, false, _contrast::colour, colour);
}

void lineGlMatrixCyanBlue(float x1, float y1, float x2, float y2, float alpha) {
  contrastLine(x1, y1, x2, y2, alpha, false, _contrast::cyanBlue, _rgbaf{});
}

void circleGlMatrixBlackWhite(float cx, float cy, float radius, float alpha) {
  if (!doc) return;
  const _DOCUMENT& d = doc[cd];
  const _canvas& v = d.canvas;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  overlayLineWidth(0);
  pushView(v);
  const int segments = circleSegments(radius);
  const double step = 2 * std::numbers::pi / segments;
  // Samples at the unmirrored point and mirrors only the vertex that is drawn.
  auto vertex = [&](float x, float y) {
    const float g = darkAt(d, x, y) ? 0.7f : 0.3f;
    glColor4f(g, g, g, alpha);
    glVertex2f(d.mirrorView ? v.width - x : x, y);
  };
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i * step <= 2 * std::numbers::pi; ++i) {
    const double a = i * step;
    vertex(float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
  }
  // Closes the ring at angle 0, whether or not rounding let the loop reach the full turn.
  vertex(cx + radius, cy);
  glEnd();
  glPopMatrix();
  glLineWidth(1);
}

void drawRectController(float x, float y, int type, float size) {
  float side = 0;
  _rgbaf c;
  // A true result also means a document exists, so doc[cd] below can be used without another test.
  if (!handleGeometry(x, y, type, size, side, c)) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Alpha writing is off while the handle is drawn, so its smoothed edges blend into the colour
  // but leave the target's alpha as it was.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glLineWidth(1);
  glEnable(GL_LINE_SMOOTH);
  pushView(doc[cd].canvas);
  glMyColor4f(c);
  const float h = side / 2;
  glBegin(GL_LINE_LOOP);
  glVertex2f(x - h, y - h);
  glVertex2f(x + h, y - h);
  glVertex2f(x + h, y + h);
  glVertex2f(x - h, y + h);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  endHandle();
}

void drawRectControllerTexture(float x, float y, int type, float size, uint32_t texture) {
  float side = 0;
  _rgbaf c;
  if (!handleGeometry(x, y, type, size, side, c)) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  pushView(doc[cd].canvas);
  glMyColor4f(c);
  const float h = side / 2;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(x - h, y - h, 1);
  glTexCoord2f(1, 0);
  glVertex3f(x + h, y - h, 1);
  glTexCoord2f(1, 1);
  glVertex3f(x + h, y + h, 1);
  glTexCoord2f(0, 1);
  glVertex3f(x - h, y + h, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  endHandle();
}

// Draws with the matrix already set. A lineWidth of 0 fills the rectangle, another value outlines
// it. A nonzero shade multiplies the colour of the second edge, which gives a gradient from y to y
// + h.
void drawRectUnscaleRev(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                        float shade) {
  if (notRealDrawFl) return;
  if (doc && doc[cd].mirrorView) {
    // The width turns negative so the same area is covered: at canvas width 800, x = 100 and w =
    // 50 become 700 and -50, the span 650..700.
    x = doc[cd].canvas.width - x;
    w = -w;
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (lineWidth != 0) glLineWidth(lineWidth);
  _rgbaf bottom = colour;
  if (shade != 0) {
    bottom.r *= shade;
    bottom.g *= shade;
    bottom.b *= shade;
  }
  glBegin(lineWidth != 0 ? GL_LINE_LOOP : GL_QUADS);
  glMyColor4f(colour);
  glVertex2f(x, y);
  glVertex2f(x + w, y);
  glMyColor4f(bottom);
  glVertex2f(x + w, y + h);
  glVertex2f(x, y + h);
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
