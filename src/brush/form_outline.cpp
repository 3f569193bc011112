/*
 * Turns the bitmap of a brush tip into line segments along its pixel borders and draws them as the
 * brush cursor. prepare builds outlines for the full bitmap and for its 128, 64 and 32 pixel
 * copies; draw calls it when the form index differs from the prepared one. Each frame draw then
 * picks an outline to suit the size on screen, chooses a contrasting colour from the pixels
 * beneath, and lets the GL matrix place it. Segments are in bitmap pixels with the origin at a
 * corner.
 */
#include "brush/form_outline.h"

#include <GL/glew.h>

#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "foundation/options.h"
#include "foundation/trycatch.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mazok.h"

void formOutline(const uint8_t* bitmap, int side, int channels, std::vector<_outlineseg>& out) {
  if (!bitmap || side < 3 || (channels != 1 && channels != 4)) return;
  // Coverage is the alpha byte of a four-channel form, or the sole byte of a one-channel form.
  const int at = channels == 4 ? 3 : 0;
  auto covered = [&](int k, int j) {
    return bitmap[(size_t(j) * size_t(side) + size_t(k)) * size_t(channels) + size_t(at)] >
           kOutlineCoverage;
  };
  // The outermost ring of pixels is left out, so the four neighbours read below always exist.
  for (int j = 1; j <= side - 2; ++j)
    for (int k = 1; k <= side - 2; ++k) {
      if (!covered(k, j)) continue;
      const uint16_t x = uint16_t(k), y = uint16_t(j);
      // An edge is written where a covered pixel meets an uncovered one. A lone pixel gives four
      // segments; two side by side give six, as their shared edge is dropped.
      if (!covered(k, j - 1)) out.push_back({x, y, uint16_t(x + 1), y});
      if (!covered(k - 1, j)) out.push_back({x, y, x, uint16_t(y + 1)});
      if (!covered(k + 1, j)) out.push_back({uint16_t(x + 1), y, uint16_t(x + 1), uint16_t(y + 1)});
      if (!covered(k, j + 1)) out.push_back({x, uint16_t(y + 1), uint16_t(x + 1), uint16_t(y + 1)});
    }
}

void _showform::prepare() {
  // Cleared first, so an early return leaves empty outlines, not those of the previous form.
  full.clear();
  out32.clear();
  out64.clear();
  out128.clear();
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  if (!brush || n <= 0) return;
  // This corrects the selected brush itself, not a local copy.
  if (brush->formIndex < 0) brush->formIndex = 0;
  if (brush->formIndex > n - 1) brush->formIndex = n - 1;
  _brform& f = brformf[size_t(brush->formIndex)];
  if (!f.loaded) f.loadData(f.fullPath);
  const int s = f.side;
  if (s - 1 > 1) formOutline(f.square, s, f.channels, full);
  // Smaller copies are traced just for forms at least that large; the other lists stay empty and
  // draw passes over them.
  if (s < 32) return;
  formOutline(f.copy32, 32, f.channels, out32);
  if (s < 64) return;
  formOutline(f.copy64, 64, f.channels, out64);
  if (s < 128) return;
  formOutline(f.copy128, 128, f.channels, out128);
}

void _showform::draw(float x, float y) {
  if (!brush || brush->tipKind != 2 || !doc || cd < 0 || cd >= kDocumentCount) return;
  _trail trail("draw");
  _DOCUMENT& d = doc[cd];
  const _canvas& view = d.canvas;
  const bool strokeActive = view.strokeActive.load() != 0;
  const bool canvasMode = strokeActive && brush->stab.cursorOptionA && aftcor != 2;

  if (brush->formIndex != prepared) {
    prepare();
    // Stored after prepare, which may clamp the index; storing the earlier value would trigger a
    // rebuild on the next draw.
    prepared = brush->formIndex;
  }
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  if (n <= 0) return;
  const _brform& form = brformf[size_t(brush->formIndex)];

  // The smallest outline that still has some shape wins for small cursors.
  const float setSize = brush->size.val;
  const float e = view.scale * setSize;
  const std::vector<_outlineseg>* segs = &full;
  float f = float(form.side);
  // Later tests override earlier ones. A cursor 50 pixels wide takes the 64 outline, provided it
  // has six segments or more; otherwise the 128 one, or the full outline.
  if (e < 128 && out128.size() >= 6) segs = &out128, f = 128;
  if (e < 64 && out64.size() >= 6) segs = &out64, f = 64;
  if (e < 32 && out32.size() >= 6) segs = &out32, f = 32;

  // Contrast with what lies under the cursor, one sample per ten segments.
  const float g = view.scale * setSize / f;
  double sumR = 0, sumG = 0, sumB = 0;
  for (size_t i = 0; i < segs->size(); i += 10) {
    const float px = ((*segs)[i].x1 - f / 2) * g + x, py = ((*segs)[i].y1 - f / 2) * g + y;
    _rgba c;
    // In canvas mode x and y can be sampled directly; otherwise calPoint converts them first.
    if (canvasMode) {
      c = view.pickColorRgbaPoint(px, py);
    } else {
      const _point p = calPoint(px, py);
      c = view.pickColorRgbaPoint(float(p.x), float(p.y));
    }
    sumR += c.r;
    sumG += c.g;
    sumB += c.b;
  }
  // Without segments there are no samples, and the background counts as light.
  float brightness = 255;
  const double cnt = double(segs->size()) / 10;
  if (cnt > 0) {
    if (d.isColorModeLAB())
      brightness = float(int(sumR / cnt));
    else
      brightness = 0.587f * float(int(sumG / cnt)) + 0.299f * float(int(sumR / cnt)) +
                   0.114f * float(int(sumB / cnt));
  }
  const float o = opt.outlineOpacity.val;
  const bool lightBackground = brightness >= 127;
  if (lightBackground)
    brush->eraser ? glColor4f(0, 0, 0.6f, o) : glColor4f(0, 0, 0, o * 0.7f);
  else
    brush->eraser ? glColor4f(0.6f, 0.8f, 1, o) : glColor4f(1, 1, 1, o * 0.7f);

  const float viewAngle = view.angle * pi / 180;
  // getBrushAngle already adds half a turn to a set angle, so the two make a full turn.
  float angle = pi + getBrushAngle();
  // Once the stroke has more than two dabs, the outline follows the angle of the dabs themselves,
  // negated in a mirrored view.
  if (strokeActive && mazok[0].dabCount > 2) {
    float a = brush->angle.val2 * pi / 180;
    if (d.mirrorView) a = -a;
    angle = viewAngle - a;
  }
  if (canvasMode) angle -= viewAngle;

  const _formsdvig& fd = brush->formsdvig;
  float cx = f / 2, cy = f / 2;
  if (fd.flipX || fd.flipY || fd.value5 != 0 || fd.distance != 0) {
    const float cs = std::cos(fd.offsetAngle - fd.value5), sn = std::sin(fd.offsetAngle - fd.value5);
    angle += fd.value5;
    // The same proportion as in _formsdvig::calculate, in outline units: distance 40 on the 128
    // outline shifts the pivot by about 45.
    const float q = fd.distance * f * 0.707f / 80;
    cx = f / 2 - cs * q;
    cy = f / 2 - sn * q;
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Alpha writes are off so that the cursor leaves the target's alpha alone; they are turned on
  // again at the end.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LINE_SMOOTH);
  glPushMatrix();
  // GL applies these calls to a vertex in reverse: it is centred on cx and cy, scaled, rotated,
  // then moved to the cursor.
  glTranslatef(x, y, 0);
  glRotatef(angle * 180 / pi, 0, 0, 1);
  const float s = (canvasMode ? 1.0f : view.scale) * setSize / f;
  glScalef(s, s, 1);
  glBegin(GL_LINES);
  for (const _outlineseg& sg : *segs) {
    float x1 = sg.x1, y1 = sg.y1, x2 = sg.x2, y2 = sg.y2;
    // Mirrors within the 0..f box, before the pivot is subtracted.
    if (fd.flipX) x1 = f - x1, x2 = f - x2;
    if (fd.flipY) y1 = f - y1, y2 = f - y2;
    glVertex2f(x1 - cx, y1 - cy);
    glVertex2f(x2 - cx, y2 - cy);
  }
  glEnd();
  glPopMatrix();

  const float h = canvasMode ? 1.0f : view.scale;
  bool tiltShown = false;
  for (const _control& c : brush->ctrl) tiltShown = tiltShown || (!c.off && c.useTilt);
  // Draws a thin triangle with its tip at the cursor, 9 degrees to each side of the tilt
  // direction. The clamp limits its sides to 90 units.
  if (opt.cursorFlag6 && tiltShown && wacom) {
    float tilt = wacom->tiltAmount;
    if (tilt < 0) tilt = 0;
    if (tilt > 180) tilt = 180;
    const float dir = wacom->tiltDirection - (canvasMode ? viewAngle : 0);
    glBegin(GL_LINE_LOOP);
    glVertex2f(x, y);
    glVertex2f(x + tilt / 2 * std::cos(dir - pi / 2 - pi / 20),
               y + tilt / 2 * std::sin(dir - pi / 2 - pi / 20));
    glVertex2f(x + tilt / 2 * std::cos(dir - pi / 2 + pi / 20),
               y + tilt / 2 * std::sin(dir - pi / 2 + pi / 20));
    glEnd();
  }
  // The circle appears according to val2, but its radius comes from val. With jitterBySize, size
  // 100 and jitter 30 at scale 1, it is 2 * 30 / 2 = 30.
  if (brush->jitter.val2 > 1.1f) {
    const float w = brush->jitterBySize ? setSize / 50 : 1.0f;
    const float set = brush->jitter.val > 1 ? brush->jitter.val : 1.0f;
    const float r = w * h * set / 2;
    lightBackground ? glColor4f(0, 0, 0, 0.3f) : glColor4f(1, 1, 1, 0.3f);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 100; ++i)
      glVertex2f(x + r * std::cos(i * 2 * pi / 100), y + r * std::sin(i * 2 * pi / 100));
    glEnd();
  }
  // Blending stays on and texturing off after this, so code that draws textures next has to enable
  // them.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_LINE_SMOOTH);
}
