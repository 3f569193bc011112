// The fixed-function 2-D primitives.
//
// Contents:
//   1. Colours
//   2. Shared state helpers
//   3. Rectangles
//   4. Textured quads and the checkerboard
//   5. Lines, triangles and circles
//   6. Window frame decorations
#include "gldraw/primitives.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "brush/gradients.h"
#include "foundation/theme_colours.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "platform/user_folders.h"
#include "stb_image.h"
#include "stroke/beziers.h"

// ---- 1. Colours ----------------------------------------------------------------

_rgbaf setColor(float r, float g, float b, float a) { return _rgbaf{r, g, b, a}; }

void glMyColor4f(_rgbaf c) { glColor4f(c.r, c.g, c.b, c.a); }

// ---- 2. Shared state helpers ----------------------------------------------------------

namespace {

// The scale is read afresh on each call, so a primitive follows whatever drawState.scale holds at
// the moment it is drawn. The primitives multiply by it first and truncate with tr afterwards.
float curScale() { return drawState.scale; }

// Conversion toward zero, as every truncating primitive places its vertices.
float tr(float v) { return float(int(v)); }

// Alpha passes through untouched, so shading never changes how opaque a primitive is. The result
// is not clamped here.
_rgbaf rgbTimes(_rgbaf c, float k) { return _rgbaf{c.r * k, c.g * k, c.b * k, c.a}; }
// A mix with white in which k is the share of the original colour: k = 1 leaves it alone and k = 0
// gives white. With k = 0.9 a channel of 0.5 becomes 0.5 * 0.9 + 0.1 = 0.55.
_rgbaf rgbLighten(_rgbaf c, float k) {
  return _rgbaf{c.r * k + (1 - k), c.g * k + (1 - k), c.b * k + (1 - k), c.a};
}

// Normal blending, no texturing, the alpha channel of the target kept.
void beginBlended() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // Masking alpha keeps a translucent shape from lowering the opacity already stored in the
  // target. The mask is global state, so a caller must reach endBlended on its way out, or later
  // clears and draws would leave alpha unwritten as well.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}
void endBlended() { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }

void setLineWidth(float w) {
  // A width of 0 means "no outline" to the rectangle functions, so it must not reach GL, where it
  // would raise GL_INVALID_VALUE.
  if (w != 0) glLineWidth(w);
}

// One quad from (X1, Y1) to (X2, Y2), top edge in top, bottom edge in bottom;
// outline draws its edges as a line loop instead.
void quad(float X1, float Y1, float X2, float Y2, _rgbaf top, _rgbaf bottom, bool outline) {
  // The four vertices run round the perimeter, which lets the same order serve both as a filled
  // quad and as a closed loop. The colour changes between the top and bottom pairs, so GL
  // interpolates it vertically.
  glBegin(outline ? GL_LINE_LOOP : GL_QUADS);
  glMyColor4f(top);
  glVertex2f(X1, Y1);
  glVertex2f(X2, Y1);
  glMyColor4f(bottom);
  glVertex2f(X2, Y2);
  glVertex2f(X1, Y2);
  glEnd();
}

// A shade of 0 means no shading rather than black. Otherwise shade is a factor: 0.8 turns a bottom
// channel of 0.5 into 0.4. drawRect treats its shade differently, as an amount to subtract.
_rgbaf shadeTimes(_rgbaf c, float shade) { return shade != 0 ? rgbTimes(c, shade) : c; }

// The rectangle of drawRectSimple and drawRectUnscale in pixels.
void simpleRect(float X1, float Y1, float X2, float Y2, _rgbaf colour, float lineWidth,
                float shade) {
  beginBlended();
  setLineWidth(lineWidth);
  // A non-zero lineWidth selects the outline in place of the fill; a filled and framed rectangle
  // takes two calls.
  quad(X1, Y1, X2, Y2, colour, shadeTimes(colour, shade), lineWidth != 0);
  endBlended();
}

void texturedQuad(float X1, float Y1, float X2, float Y2, _rgbaf colour, uint32_t texture) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glMyColor4f(colour);
  glBegin(GL_QUADS);
  // Texture row v = 0 goes to Y1, the top edge, since y grows downward in these coordinates.
  glTexCoord2f(0, 0);
  glVertex2f(X1, Y1);
  glTexCoord2f(1, 0);
  glVertex2f(X2, Y1);
  glTexCoord2f(1, 1);
  glVertex2f(X2, Y2);
  glTexCoord2f(0, 1);
  glVertex2f(X1, Y2);
  glEnd();
  // Texturing goes off again because untextured primitives such as drawUgliHide and drawCircle
  // share the same context. The texture itself stays bound.
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

const _rgbaf& theme(int slot) { return themeSlot(slot); }

}  // namespace

// ---- 3. Rectangles -----------------------------------------------------------------------

void drawRect(float x, float y, float w, float h, _rgbaf colour, float lineWidth, float shade) {
  // The guard comes before any GL call, so a pass that only lays out leaves the GL state as it
  // was.
  if (notRealDrawFl) return;
  const float s = curScale();
  glEnable(GL_BLEND);
  // With GL_ZERO the old pixel is dropped, and with the full colour mask the target's alpha is
  // replaced too. A translucent colour is therefore stored premultiplied, not mixed: a channel of
  // 0.8 at alpha 0.5 is written as 0.4, and the alpha itself as 0.25.
  glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1);
  _rgbaf bottom = colour;
  // The shade is subtracted from each channel and stops at 0: with shade 0.2 a channel of 0.5 ends
  // at 0.3 on the bottom edge, and one of 0.1 ends at 0.
  if (shade != 0) {
    bottom.r = std::max(0.0f, colour.r - shade);
    bottom.g = std::max(0.0f, colour.g - shade);
    bottom.b = std::max(0.0f, colour.b - shade);
  }
  // The right and bottom edges are truncated after position and size are added, so neighbours meet
  // without a gap. At scale 1.25, x = 3 and w = 5 give edges 3 and 10, and a neighbour at x = 8
  // starts at 10 too. Truncating the width alone would give 3 + 6 = 9 and leave a column open.
  quad(tr(x * s), tr(y * s), tr(x * s + w * s), tr(y * s + h * s), colour, bottom,
       lineWidth != 0);
  // Back to ordinary blending, since the replacing mode set above would make a later translucent
  // draw erase what lies under it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
}

void drawRectSimple(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                    float shade) {
  if (notRealDrawFl) return;
  const float s = curScale();
  // Same edge rule as drawRect, but blended over the target and with shade as a factor.
  simpleRect(tr(x * s), tr(y * s), tr(x * s + w * s), tr(y * s + h * s), colour, lineWidth,
             shade);
}

void drawRectUnscale(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                     float shade) {
  // Overlays outside the windows are drawn during the layout pass as well.
  simpleRect(x, y, x + w, y + h, colour, lineWidth, shade);
}

void drawRectSimpleGradOpacity(float x, float y, float w, float h, _rgbaf colour) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float X1 = tr(x * s), Y1 = tr(y * s), X2 = tr(x * s + w * s), Y2 = tr(y * s + h * s);
  // The transparent end keeps the same red, green and blue, so only the opacity changes from left
  // to right and no foreign tint appears midway.
  _rgbaf clear = colour;
  clear.a = 0;
  beginBlended();
  glBegin(GL_QUADS);
  glMyColor4f(clear);
  glVertex2f(X1, Y1);
  glMyColor4f(colour);
  glVertex2f(X2, Y1);
  glVertex2f(X2, Y2);
  glMyColor4f(clear);
  glVertex2f(X1, Y2);
  glEnd();
  endBlended();
}

void drawRectRamka(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                   float shade, float k) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float X1 = tr(x * s), Y1 = tr(y * s), X2 = tr(x * s + w * s), Y2 = tr(y * s + h * s);
  beginBlended();
  quad(X1, Y1, X2, Y2, colour, shadeTimes(colour, shade), false);
  // The bevel lights the top and left edges and darkens the bottom and right ones by the same k.
  // For a channel of 0.5 and k = 0.8 the light edges are 0.6 and the dark ones 0.4; k = 1 makes
  // the bevel vanish into the colour.
  if (lineWidth != 0) {
    glLineWidth(lineWidth);
    glBegin(GL_LINES);
    glMyColor4f(rgbLighten(colour, k));
    glVertex2f(X1, Y1);
    glVertex2f(X2, Y1);
    glVertex2f(X1, Y1);
    glVertex2f(X1, Y2);
    glMyColor4f(rgbTimes(colour, k));
    glVertex2f(X2, Y1);
    glVertex2f(X2, Y2);
    glVertex2f(X1, Y2);
    glVertex2f(X2, Y2);
    glEnd();
  }
  endBlended();
}

void drawRectRamkaGlass(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                        bool noFill) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float X1 = tr(x * s), Y1 = tr(y * s), X2 = tr(x * s + w * s), Y2 = tr(y * s + h * s);
  beginBlended();
  // The fill and the highlight stop one device pixel short of the right edge; the frame below
  // still uses the full X2.
  const float inner = tr(x * s + w * s - 1);
  // noFill drops only the base colour. The white highlight is drawn in either case, over whatever
  // is already there.
  if (!noFill) quad(X1, Y1, inner, Y2, colour, colour, false);
  // The glass highlight fades from the top edge to just below the middle.
  quad(X1, Y1, inner, tr(y * s + h * s / 2 + 1), _rgbaf{1, 1, 1, 0.2f}, _rgbaf{1, 1, 1, 0.1f},
       false);
  if (lineWidth != 0) {
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(lineWidth);
    // The frame is a darker version of the colour and is forced opaque, so it stays visible when
    // the fill is translucent or left out.
    _rgbaf frame = rgbTimes(colour, 0.65f);
    frame.a = 1;
    quad(X1, Y1, X2, Y2, frame, frame, true);
  }
  endBlended();
}

void drawRectRamkaPh(float x, float y, float w, float h, _rgbaf colour, float, float shade,
                     float) {
  if (notRealDrawFl) return;
  const float s = curScale();
  // The shader shape gets scaled but untruncated values. The unnamed parameters, among them the
  // line width, have no effect; they are accepted and dropped.
  shirf.drawRectPh(x * s, y * s, w * s, h * s, colour, shade);
}

void drawRectRamkaPhInvert(float x, float y, float w, float h, _rgbaf colour, float,
                           float shade, float) {
  if (notRealDrawFl) return;
  const float s = curScale();
  shirf.drawRectPhInvert(x * s, y * s, w * s, h * s, colour, shade, true);
}

void drawRectGrad(float x, float y, float w, float h, const _gradientmini& g) {
  // Fewer than two stops give no band to paint, so nothing is drawn.
  if (notRealDrawFl || g.count < 2) return;
  const float s = curScale();
  const float Y1 = tr(y * s), Y2 = tr(y * s + h * s);
  beginBlended();
  glBegin(GL_QUADS);
  int p = 0;
  for (int n = 0; n < g.count - 1; ++n) {
    // The bands follow findNext from stop 0 instead of the array order. The end of one band
    // becomes the start of the next, so count - 1 bands join edge to edge. Nothing is painted
    // before stop 0 or after the last stop reached.
    const int q = g.findNext(p);
    const float pp = g.stops[p].pos, pq = g.stops[q].pos;
    // Stop positions are fractions of the width: with x = 10, w = 200 and scale 1, a stop at 0.25
    // lands on pixel 60. Both sides of a join compute the same expression, so truncation cannot
    // open a seam.
    const float X1 = tr((x + w * pp) * s), X2 = tr((x + w * pq) * s);
    const _rgbaf cp = g.getRgbaf(pp), cq = g.getRgbaf(pq);
    glMyColor4f(cp);
    glVertex2f(X1, Y1);
    glMyColor4f(cq);
    glVertex2f(X2, Y1);
    glVertex2f(X2, Y2);
    glMyColor4f(cp);
    glVertex2f(X1, Y2);
    p = q;
  }
  glEnd();
  endBlended();
}

void drawRectNaiskosok(float x, float y, float w, float h, float lowerWidth, _rgbaf colour,
                       float lowerHeight) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float left = tr(x * s), top = tr(y * s), right = tr(x * s + w * s);
  const float bottom = tr(y * s + h * s);
  // The height at which the wide upper part ends and the lower part begins: y = 0, h = 30 and
  // lowerHeight = 10 at scale 1 put it at 20.
  const float step = tr(y * s + h * s - lowerHeight * s);
  const float lowerRight = tr(x * s + lowerWidth * s);
  beginBlended();
  glMyColor4f(colour);
  // The shape is painted in two pieces because GL_POLYGON is only defined for convex outlines, and
  // the whole outline has an inner corner where the two widths meet.
  glBegin(GL_POLYGON);
  glVertex2f(left, top);
  // The slant is 10 device pixels wide at every scale, as this amount is not multiplied by s. The
  // highlight lines below repeat the same offset and must change with it.
  glVertex2f(right - 10, top);
  glVertex2f(right, step);
  glVertex2f(left, step);
  glEnd();
  quad(left, step, lowerRight, bottom, colour, colour, false);
  // This has to follow quad, which leaves its own colour current. The lighter colour then holds
  // for all three edge lines.
  glMyColor4f(rgbLighten(colour, 0.9f));
  glBegin(GL_LINES);
  glVertex2f(left, top);
  glVertex2f(right - 10, top);
  glEnd();
  // Only the slanted edge is smoothed; the horizontal ones stay crisp.
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glLineWidth(1);
  glBegin(GL_LINES);
  glVertex2f(right - 10, top);
  glVertex2f(right, step);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glBegin(GL_LINES);
  glVertex2f(right, step);
  glVertex2f(lowerRight, step);
  glEnd();
  endBlended();
}

// ---- 4. Textured quads and the checkerboard -------------------------------------------

void drawRectTextured(float x, float y, float w, float h, _rgbaf colour, int icon) {
  // Icons -1 and -2 both mean "no icon". Any other value indexes iconTex directly, so the caller
  // must keep it within the table.
  if (notRealDrawFl || icon == -1 || icon == -2) return;
  float X1 = x, Y1 = y + 1, X2 = x + w, Y2 = y + h + 1;
  // With no window current (a negative index) the coordinates count as pixels and skip the scale.
  // Either way the icon sits one pixel lower than the given y, and that pixel is added after
  // truncation so it does not grow with the scale.
  if (drawState.window >= 0) {
    const float s = curScale();
    X1 = tr(x * s);
    Y1 = tr(y * s) + 1;
    X2 = tr(x * s + w * s);
    Y2 = tr(y * s + h * s) + 1;
  }
  texturedQuad(X1, Y1, X2, Y2, colour, drawState.iconTex ? drawState.iconTex[icon] : 0);
}

void drawRectTexturedGlint(float x, float y, float w, float h, _rgbaf colour,
                           uint32_t texture) {
  if (notRealDrawFl || texture == 0) return;
  const float s = curScale();
  // Texture 0 has already been turned away above, so a texture that failed to load draws nothing
  // instead of a plain coloured block.
  texturedQuad(tr(x * s), tr(y * s), tr((x + w) * s), tr((y + h) * s), colour, texture);
}

void drawRectTexturedGlintUnscale(float x, float y, float w, float h, _rgbaf colour,
                                  uint32_t texture) {
  if (notRealDrawFl || texture == 0) return;
  texturedQuad(x, y, x + w, y + h, colour, texture);
}

void checkerboardCoords(float W, float H, float k, float& u, float& v) {
  // Tiles stay square: k of them along the longer side.
  if (W > H) {
    // For W = 200, H = 100 and k = 10 this gives u = 10 and v = 10 * 100 / 200 = 5, so one repeat
    // covers 20 pixels both ways. The tests on H avoid a division by zero for an empty area.
    u = k;
    v = H > 0 ? k * H / W : 0;
  } else {
    u = H > 0 ? k * W / H : 0;
    v = k;
  }
}

namespace {

void checkerboard(float x, float y, float w, float h, float k, _rgbaf colour) {
  if (notRealDrawFl) return;
  const float s = curScale();
  // Here the size is truncated by itself and added to the truncated origin, so the tile
  // proportions are worked out from exactly the pixel size that is drawn.
  const float W = tr(w * s), H = tr(h * s), X = tr(x * s), Y = tr(y * s);
  float u = 0, v = 0;
  checkerboardCoords(W, H, k, u, v);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, drawState.iconTex ? drawState.iconTex[30] : 0);
  // The coordinates run past 1, so the texture must repeat or its edge would be smeared across the
  // area. Wrap modes belong to the bound texture object, so they must be set after the bind, and
  // they stay with that texture for its later uses.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glMyColor4f(colour);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(X, Y);
  glTexCoord2f(u, 0);
  glVertex2f(X + W, Y);
  glTexCoord2f(u, v);
  glVertex2f(X + W, Y + H);
  glTexCoord2f(0, v);
  glVertex2f(X, Y + H);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

void drawRectTexturedOpacity(float x, float y, float w, float h) {
  checkerboard(x, y, w, h, 10, theme(kThemeRWHITE));
}

void drawRectTexturedOpacitySc(float x, float y, float w, float h, float n, _rgbaf colour) {
  checkerboard(x, y, w, h, n, colour);
}

void drawRectTexturedOpacityScWidth(float x, float y, float w, float h, float tile) {
  // The number of repeats follows from the width: w = 200 and tile = 20 ask for 10 of them. The
  // tile must not be 0.
  checkerboard(x, y, w, h, w / tile, theme(kThemeRWHITE));
}

// ---- 5. Lines, triangles and circles ---------------------------------------------------

void drawTrinagle(float x1, float y1, float x2, float y2, float x3, float y3, _rgbaf colour,
                  float lineWidth) {
  if (notRealDrawFl) return;
  const float s = curScale();
  beginBlended();
  glMyColor4f(colour);
  glBegin(GL_TRIANGLES);
  glVertex2f(tr(x1 * s), tr(y1 * s));
  glVertex2f(tr(x2 * s), tr(y2 * s));
  glVertex2f(tr(x3 * s), tr(y3 * s));
  glEnd();
  // The fill uses truncated corners while the outline uses the exact scaled ones; smoothing makes
  // use of the fractions, which softens the stepped edges of the fill.
  if (lineWidth != 0) {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(lineWidth);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x1 * s, y1 * s);
    glVertex2f(x2 * s, y2 * s);
    glVertex2f(x3 * s, y3 * s);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
  }
  endBlended();
}

void drawCircle(float x, float y, float r, _rgbaf colour, float lineWidth) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float cx = tr(x * s), cy = tr(y * s), R = tr(r * s);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // glLineWidth rejects 0; a zero width keeps the current one.
  setLineWidth(lineWidth);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glMyColor4f(colour);
  glBegin(GL_LINE_LOOP);
  // Eighteen points 20 degrees apart; the line loop joins the last to the first, so no point at
  // 360 degrees is needed. Only the outline is drawn.
  for (int i = 0; i < 18; ++i) {
    const double a = i * 20.0 * std::numbers::pi / 180.0;
    glVertex2f(float(cx + R * std::cos(a)), float(cy + R * std::sin(a)));
  }
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  endBlended();
}

void drawGradientCircle(float x, float y, float r, _rgbaf colour, bool gradientFlip, bool ring,
                        bool small) {
  if (notRealDrawFl) return;
  // small shrinks the disc to 0.45 of the radius, but the scan and the shading still span the full
  // 2 * r, so a small disc shows just the middle of the gradient. The scale is not applied in this
  // function: x, y and r are pixels.
  const float R = small ? 0.45f * r : r;
  // The step from the centre to the next whole coordinate. For x = 10.25 it is 0.75, so with a
  // whole r the points land on whole numbers (11 at i = r), while dx and dy still measure from the
  // true centre.
  const float fx = 1 - (x - std::floor(x)), fy = 1 - (y - std::floor(y));
  const float d2r = 2 * r;
  beginBlended();
  glPointSize(1);
  // Each point has to cover one plain pixel, as the edge smoothing is computed by hand in alpha.
  glDisable(GL_POINT_SMOOTH);
  glBegin(GL_POINTS);
  for (float j = 0; j <= d2r + 2; j += 1) {
    // u falls from 1 at the top to 0 at the bottom, and v does the same from left to right.
    // Flipping both turns the light to the opposite corner.
    float u = d2r > 0 ? (d2r - j) / d2r : 0;
    if (gradientFlip) u = 1 - u;
    const float dy = fy + j - r;
    for (float i = 0; i <= d2r + 2; i += 1) {
      const float dx = fx + i - r;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d > R) continue;
      const float a = R - d;
      float cr = colour.r, cg = colour.g, cb = colour.b, alpha;
      if (ring) {
        // The ring is two pixels wide and strongest at R - 1. For R = 10, a distance of 8.5 gives
        // alpha 0.5, 9 gives 1 and 9.5 gives 0.5; anything at 8 or nearer is skipped. The ring
        // keeps the flat colour.
        if (d > R - 2 && d < R - 1)
          alpha = 2 - a;
        else if (d >= R - 1)
          alpha = a;
        else
          continue;
      } else {
        // The disc is solid up to one pixel from its edge, then fades linearly to 0 at R.
        alpha = d < R - 1 ? 1.0f : a;
        float v = d2r > 0 ? (d2r - i) / d2r : 0;
        if (gradientFlip) v = 1 - v;
        // The sum reduces to 1 - (u + v) / 2: 0 at the top left, 0.5 in the centre and 1 at the
        // bottom right, before any flip.
        const float J = 0.5f * v * (1 - u) + 0.5f * u * (1 - v) + (1 - u) * (1 - v);
        if (J > 0.5f) {
          // Above 0.5 the colour moves toward white, by a quarter at most: J = 0.75 gives K =
          // 0.875, so 0.4 becomes 0.475. Below 0.5 it darkens, down to half strength at J = 0.
          // Both branches leave the colour unchanged at J = 0.5, so there is no visible step.
          const float K = 1 - (J - 0.5f) * 0.5f;
          cr = cr * K + (1 - K);
          cg = cg * K + (1 - K);
          cb = cb * K + (1 - K);
        } else {
          cr *= 0.5f + J;
          cg *= 0.5f + J;
          cb *= 0.5f + J;
        }
      }
      glColor4f(cr, cg, cb, alpha);
      glVertex2f(x + i - r + fx, y + j - r + fy);
    }
  }
  glEnd();
  endBlended();
}

void drawRazdelitel(float x1, float y1, float x2, float y2, _rgbaf colour, float lineWidth) {
  if (notRealDrawFl) return;
  const float s = curScale();
  beginBlended();
  glDisable(GL_LINE_SMOOTH);
  setLineWidth(lineWidth);
  glMyColor4f(rgbLighten(colour, 0.9f));
  glBegin(GL_LINES);
  glVertex2f(tr(x1 * s), tr(y1 * s));
  glVertex2f(tr(x2 * s), tr(y2 * s));
  glEnd();
  endBlended();
}

void drawRazdelitelVert(float x1, float y1, float x2, float y2, _rgbaf colour,
                        float lineWidth) {
  if (notRealDrawFl) return;
  const float s = curScale();
  beginBlended();
  glDisable(GL_LINE_SMOOTH);
  setLineWidth(lineWidth);
  glMyColor4f(rgbLighten(colour, 0.9f));
  glBegin(GL_LINES);
  // The extra pixel is added after truncation, so the shift is one device pixel at any scale.
  glVertex2f(tr(x1 * s) + 1, tr(y1 * s));
  glVertex2f(tr(x2 * s) + 1, tr(y2 * s));
  glEnd();
  endBlended();
}

void Line(float x1, float y1, float x2, float y2, int type) {
  if (notRealDrawFl) return;
  // Types 0 and 1 take pixels as given; from 2 upward the scale applies. Types 1, 3 and 4 are
  // smoothed, and 4 alone keeps fractions after scaling. Colour and line width are whatever the
  // caller has set.
  if (type >= 2) {
    const float s = curScale();
    x1 *= s;
    y1 *= s;
    x2 *= s;
    y2 *= s;
    if (type != 4) {
      x1 = tr(x1);
      y1 = tr(y1);
      x2 = tr(x2);
      y2 = tr(y2);
    }
  }
  const bool smooth = type == 1 || type == 3 || type == 4;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  if (smooth) {
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  }
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
  if (smooth) glDisable(GL_LINE_SMOOTH);
  endBlended();
}

// ---- 6. Window frame decorations ------------------------------------------------------

namespace {

// Five points of the circle of radius R about (cx, cy), from degrees a0 in
// steps of 18 (angles from the x axis toward y, y growing downward).
void arcPoints(float cx, float cy, float R, float a0) {
  // Five points cover only 72 degrees, so the caller must add the end of the quarter arc itself.
  // With y downward, 180 starts at the leftmost point and 270 at the topmost. The call belongs
  // between glBegin and glEnd.
  for (int i = 0; i < 5; ++i) {
    const double a = (a0 + 18.0 * i) * std::numbers::pi / 180.0;
    glVertex2f(float(cx + R * std::cos(a)), float(cy + R * std::sin(a)));
  }
}

}  // namespace

void drawUgliHide(float x1, float y1, float x2, float y2, float r) {
  if (notRealDrawFl) return;
  const float s = curScale();
  const float R = tr(r * s);
  const float X1 = tr(x1 * s), Y1 = tr(y1 * s), X2 = tr(x2 * s), Y2 = tr(y2 * s);
  glEnable(GL_BLEND);
  // Zero colour combined with GL_ZERO and a full mask wipes colour and alpha alike, leaving the
  // area outside the arcs fully transparent.
  glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_TEXTURE_2D);
  glColor4f(0, 0, 0, 0);
  // Each corner is a fan from the point just outside the corner, which sees
  // the whole arc.
  glBegin(GL_TRIANGLE_FAN);
  // The right corner, with (X2, Y2) as its top. For X2 = 100, Y2 = 0 and R = 10 the arc is centred
  // on (90, 10), starts at (90, 0), and the vertices after it close the quarter at (100, 10).
  glVertex2f(X2 + 1, Y2 - 1);
  arcPoints(X2 - R, Y2 + R, R, 270);
  glVertex2f(X2 + 1, Y2 + R);
  glVertex2f(X2, Y2 + R);
  glEnd();
  glBegin(GL_TRIANGLE_FAN);
  // The left corner: the arc runs from (X1, Y1 + R) up toward the top edge, and the last vertex
  // completes it at (X1 + R, Y1).
  glVertex2f(X1 - 1, Y1 - 1);
  arcPoints(X1 + R, Y1 + R, R, 180);
  glVertex2f(X1 + R, Y1);
  glEnd();
}

void drawRectArcUp(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, float r, _rgbaf colour, float lineWidth) {
  if (notRealDrawFl) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  setLineWidth(lineWidth);
  glMyColor4f(colour);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glDisable(GL_LINE_SMOOTH);
  glBegin(GL_LINE_STRIP);
  glVertex2f(x1 + r, 0);
  glVertex2f(x2 - r, 0);
  glEnd();
  // Smoothing cannot be switched between glBegin and glEnd, so the outline is split into strips:
  // straight runs crisp, arcs smoothed. Each strip starts on the vertex where the previous one
  // ended, which keeps the outline closed.
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINE_STRIP);
  glVertex2f(x2 - r, 0);
  arcPoints(x2 - r, y2 + r, r, 270);
  glVertex2f(x2, y2 + r);
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  glBegin(GL_LINE_STRIP);
  glVertex2f(x2, y2 + r);
  // A menu window has its bottom right corner cut diagonally. With (x3, y3) = (200, 300) and
  // menuCorner 20 the line goes from (200, 280) to (180, 300).
  if (drawState.menuWindow) {
    const float e = float(drawState.menuCorner);
    glVertex2f(x3, y3 - e);
    glVertex2f(x3 - e, y3);
  } else {
    glVertex2f(x3, y3);
  }
  glVertex2f(x4, y4);
  glVertex2f(x1, y1 + r);
  glEnd();
  glEnable(GL_LINE_SMOOTH);
  glBegin(GL_LINE_STRIP);
  glVertex2f(x1, y1 + r);
  arcPoints(x1 + r, y1 + r, r, 180);
  glVertex2f(x1 + r, 0);
  glEnd();
  endBlended();
}

void drawZagibForMenu(float w, float h) {
  const float s = curScale();
  const _rgbaf c = theme(kThemeDARKGRAY);
  _vec2d prev{0, 1};
  for (int i = 0; i < 120; ++i) {
    if (notRealDrawFl) return;
    const double t = i / 120.0;
    // The curve is defined in the unit square, from the bottom left to the top right, and
    // stretched to w by h afterwards. As t stops at 119/120, the end point itself is not reached.
    const _vec2d b = Beziers(_vec2d{0, 1}, _vec2d{0.4, 1}, _vec2d{1, 0.4}, _vec2d{1, 0}, t);
    const _vec2d P{w * b.x, h * b.y};
    // The area right of the curve, painted in strips 8 units high.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1);
    // Each strip starts on the curve and is w wide, so it reaches at least as far as the right
    // side at w. It is painted in replacing mode, so alpha is overwritten as well.
    quad(tr(float(P.x * s)), tr(float(P.y * s)), tr(float(P.x * s + w * s)),
         tr(float(P.y * s + 8 * s)), c, c, false);
    // The curve itself, smoothed, over the strips.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha is protected only for the smoothed line, whose partly covered pixels would otherwise
    // lower the opacity the strip has just written.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glMyColor4f(c);
    glBegin(GL_LINES);
    glVertex2f(float(prev.x * s), float(prev.y * s));
    glVertex2f(float(P.x * s), float(P.y * s));
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    prev = P;
  }
}

unsigned loadInstalledTexture(const std::wstring& relativePath, bool repeat, int* w, int* h) {
  FILE* f = _wfopen(getExePath(relativePath), L"rb");
  // Both failures, opening and decoding, return 0 and leave w and h unwritten.
  if (!f) return 0;
  int pw = 0, ph = 0, n = 0;
  // Asking for 4 channels makes the pixels RGBA whatever the file holds, which is what the upload
  // below expects.
  unsigned char* px = stbi_load_from_file(f, &pw, &ph, &n, 4);
  std::fclose(f);
  if (!px) return 0;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // The default minifying filter needs mipmaps, and only level 0 is uploaded; without this line
  // the texture would be incomplete and would not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // glTexImage2D has already copied the pixels, so the buffer can go. The texture name passes to
  // the caller, who has to delete it.
  stbi_image_free(px);
  if (w) *w = pw;
  if (h) *h = ph;
  return t;
}
