// The shader-based interface drawing layer: matrices, the slider gradient and
// the shapes. The programs themselves are loaded in shader_loading.cpp.
#include "gldraw/shader_shapes.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/theme_colours.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"

namespace {

// Matrices are stored by columns, as OpenGL expects: element (row, col) is m[col * 4 + row], and
// the translation sits in 12 to 14.
void identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1;
}

// Cuts toward zero, so 3.9 becomes 3 and -0.5 becomes 0.
float tr(float v) { return float(int(v)); }

// Uniform locations are looked up by name on every call, as the programs
// of other subsystems share these names freely.
void u1i(uint32_t p, const char* name, int v) { glUniform1i(glGetUniformLocation(p, name), v); }
// Like the other setters it writes to the program in use, so p must already be bound. A name the
// program lacks gives location -1, which OpenGL ignores.
void u1f(uint32_t p, const char* name, float v) {
  glUniform1f(glGetUniformLocation(p, name), v);
}
void u2f(uint32_t p, const char* name, float a, float b) {
  glUniform2f(glGetUniformLocation(p, name), a, b);
}
void u4f(uint32_t p, const char* name, _rgbaf c) {
  glUniform4f(glGetUniformLocation(p, name), c.r, c.g, c.b, c.a);
}

// Alpha is left alone and nothing is clamped.
_rgbaf rgbTimes(_rgbaf c, float k) { return _rgbaf{c.r * k, c.g * k, c.b * k, c.a}; }

const _rgbaf& theme(int slot) { return themeSlot(slot); }

}  // namespace

// Computes a times b, so b acts on a vertex first. The product is built in r and copied at the
// end, which lets out be the same array as a or b.
void sirfMultiply(const float a[16], const float b[16], float out[16]) {
  float r[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = v;
    }
  std::memcpy(out, r, sizeof(r));
}

// Packs the gradient as data for the shader: texel 0 holds the number of stops n, texels 1 to n
// value, position and kind, and the next n the colours. With 3 stops the data are in texels 1 to 3
// and the colours in 4 to 6. Unused components stay 0.
void sliderGradTexels(const _gradientmini& g, float out[256 * 4]) {
  std::memset(out, 0, 256 * 4 * sizeof(float));
  // At most 20 stops fit: texels 1..20 and 21..40 of the 256.
  const int n = g.count < 0 ? 0 : (g.count > _gradientmini::kMaxStops ? _gradientmini::kMaxStops
                                                                       : g.count);
  out[0] = float(n);
  int stop = 0;
  for (int k = 0; k < n; ++k) {
    const _gradstop& st = g.stops[stop];
    float* info = out + (1 + k) * 4;
    info[0] = st.value;
    info[1] = st.pos;
    info[2] = float(st.kind);
    float* col = out + (1 + n + k) * 4;
    col[0] = st.r;
    col[1] = st.g;
    col[2] = st.b;
    col[3] = st.a;
    // The stops are visited in the order findNext gives, starting from stop 0, which need not be
    // their order in the array.
    stop = g.findNext(stop);
  }
}

_mshadersirf::_mshadersirf() {
  identity(projection);
  identity(base);
  identity(model);
}

// ---- Matrices ---------------------------------------------------------------------------

void _mshadersirf::prepareOrtho(float, float, float width, float height) {
  std::memset(projection, 0, sizeof(projection));
  projection[0] = 2 / width;
  projection[5] = -2 / height;
  projection[10] = -1;
  projection[12] = -1;
  projection[13] = 1;
  projection[15] = 1;
  identity(base);
  base[14] = -1;
}

// As prepareOrtho but without the vertical flip: y 0 maps to -1, the first row of a texture being
// rendered to, and y height to 1.
void _mshadersirf::prepareOrtho_ForRenderToTexture(float, float, float width, float height) {
  std::memset(projection, 0, sizeof(projection));
  projection[0] = 2 / width;
  projection[5] = 2 / height;
  projection[10] = -1;
  projection[12] = -1;
  projection[13] = -1;
  projection[15] = 1;
  identity(base);
  base[14] = -1;
}

void _mshadersirf::resetMatrix() { std::memcpy(model, base, sizeof(model)); }

// Multiplies on the right, so the shift is measured in the current axes: after sirfScale(2, 2) a
// shift of 5 moves by 10. That is why the shapes translate before they scale.
void _mshadersirf::sirfTranslate(float x, float y) {
  for (int row = 0; row < 4; ++row) model[12 + row] += x * model[row] + y * model[4 + row];
}

void _mshadersirf::sirfScale(float x, float y) {
  for (int row = 0; row < 4; ++row) {
    model[row] *= x;
    model[4 + row] *= y;
    // Clearing the z column flattens the shape, so a vertex's own z has no influence and the depth
    // comes from base.
    model[8 + row] = 0;
  }
}

// Turns the current axes about the current origin; the factor converts degrees to radians. With y
// growing downward a positive angle turns clockwise on screen.
void _mshadersirf::sirfRotate(float degrees) {
  const float a = degrees * 0.017453292f;
  const float c = std::cos(a), s = std::sin(a);
  for (int row = 0; row < 4; ++row) {
    const float c0 = model[row], c1 = model[4 + row];
    model[row] = c * c0 + s * c1;
    model[4 + row] = -s * c0 + c * c1;
  }
}

// Uploads projection times model, so it has to come after the last matrix step and while the
// program is in use. GL_FALSE because the array is already stored by columns.
void _mshadersirf::completeMatrix(uint32_t program) {
  float vp[16];
  sirfMultiply(projection, model, vp);
  glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, vp);
}

// ---- The slider gradient ----------------------------------------------------------------

void _mshadersirf::createSlidersGradTexture(const _gradientmini& gradient) {
  if (!enabled) return;
  static float texels[256 * 4];
  sliderGradTexels(gradient, texels);
  if (sliderGradTexture == 0) glGenTextures(1, &sliderGradTexture);
  glBindTexture(GL_TEXTURE_1D, sliderGradTexture);
  // The texels are records, not an image: filtering would mix neighbouring stops.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  // Floating-point texels keep the stop count and kinds as they are; a normalised format would
  // clamp them to 1.
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA32F, 256, 0, GL_RGBA, GL_FLOAT, texels);
  glBindTexture(GL_TEXTURE_1D, 0);
}

// ---- Shapes -----------------------------------------------------------------------------

bool _mshadersirf::begin(int slot) {
  if (!enabled || notRealDrawFl) return false;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glUseProgram(programs[slot]);
  return true;
}

// Starts from a fresh matrix, dropping what the caller had set. Scaling first would multiply x and
// y by w and h.
void _mshadersirf::placeQuad(uint32_t program, float x, float y, float w, float h) {
  resetMatrix();
  sirfTranslate(x, y);
  sirfScale(w, h);
  completeMatrix(program);
}

void _mshadersirf::drawQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

// Restores the program and the colour mask but not blending, so a shape that changes the blend
// state must put it back itself.
void _mshadersirf::end() {
  glUseProgram(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The inset is in whole pixels and taken off after scaling and truncating: at scale 1.5 with inset
// 1, x 10 and w 20 give a left edge of 16 and a width of 28.
void _mshadersirf::drawRect(float x, float y, float w, float h, _rgbaf colour, bool frame,
                            bool frameOnly, int inset) {
  if (!begin(kProgRect)) return;
  const uint32_t p = programs[kProgRect];
  const float s = drawState.scale;
  const float W = tr(w * s) - 2 * inset, H = tr(h * s) - 2 * inset;
  placeQuad(p, tr(x * s) + inset, tr(y * s) + inset, W, H);
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1f(p, "rad", 0);
  u1i(p, "botFl", 1);
  u4f(p, "color", colour);
  u1i(p, "frameFl", frame);
  u1i(p, "frameOnlyFl", frameOnly);
  u1i(p, "gradFl", 0);
  // A frame around a fill is a darker tone of the fill; a frame alone takes the colour unchanged.
  u4f(p, "frameColor", frameOnly ? colour : rgbTimes(colour, 0.65f));
  drawQuad();
  end();
}

// Takes pixels, not interface units: drawState.scale is not applied. The quad grows one pixel to
// the left and one downward while its right edge stays: x 10 and w 20 cover 9 to 30.
void _mshadersirf::drawRectPhInvert(float x, float y, float w, float h, _rgbaf colour,
                                    float shade, bool invert) {
  if (!begin(kProgRect)) return;
  const uint32_t p = programs[kProgRect];
  const float W = tr(w) + 1, H = tr(h) + 1;
  placeQuad(p, tr(x) - 1, tr(y), W, H);
  _rgbaf first = colour, second = rgbTimes(colour, shade);
  if (invert) std::swap(first, second);
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1f(p, "rad", 2);
  u1i(p, "botFl", 1);
  u4f(p, "color", first);
  u4f(p, "secondColor", second);
  u1i(p, "frameFl", 1);
  u1i(p, "frameOnlyFl", 0);
  // A shade of 0 switches gradFl off; the multiplied colour would be black then.
  u1i(p, "gradFl", shade != 0);
  u4f(p, "frameColor", rgbTimes(colour, 0.65f));
  drawQuad();
  end();
}

void _mshadersirf::drawRectPh(float x, float y, float w, float h, _rgbaf colour, float shade) {
  drawRectPhInvert(x, y, w, h, colour, shade, false);
}

void _mshadersirf::drawRect_colorDodge(float x, float y, float w, float h, float alpha) {
  if (!begin(kProgRect)) return;
  const uint32_t p = programs[kProgRect];
  // The quad starts one pixel lower and is one pixel shorter, so its bottom edge stays at y + h;
  // on the right it stops one pixel early. The arguments are pixels.
  const float W = tr(w) - 1, H = tr(h) - 1;
  placeQuad(p, tr(x), tr(y) + 1, W, H);
  // On a light theme the highlight brightens what lies under it; on a dark
  // one it is a plain translucent grey.
  const bool lightTheme = theme(kThemeBLACK).r >= 0.5f;
  _rgbaf c{0.5f, 0.5f, 0.5f, alpha};
  if (lightTheme) {
    c = theme(kThemeRWHITE);
    c.a = alpha;
    // The result is target x (source + alpha): where the source component is 1 and alpha 0.2, the
    // target is multiplied by 1.2.
    glBlendFunc(GL_DST_COLOR, GL_SRC_ALPHA);
  }
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1f(p, "rad", 0);
  u1i(p, "botFl", 1);
  u4f(p, "color", c);
  u1i(p, "frameFl", 0);
  u1i(p, "frameOnlyFl", 0);
  u1i(p, "gradFl", 0);
  drawQuad();
  // Put back here because end leaves the blend function alone.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  end();
}

namespace {

// Draws at the model origin with no shift. It must run between begin and end: it relies on the
// bound program, then overrides the blending and mask begin set, and end resets the mask.
void filletShapka(_mshadersirf& sh, float w, float h, _rgbaf colour, bool frame) {
  const uint32_t p = sh.programs[kProgRect];
  const float s = drawState.scale;
  const float W = tr(w * s), H = tr(h * s);
  // The caption shape replaces the target's alpha, so its corners cut the
  // window's render target.
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  sh.resetMatrix();
  sh.sirfScale(W, H);
  sh.completeMatrix(p);
  const bool square = drawState.squareCaption;
  u1f(p, "width", W);
  u1f(p, "height", H);
  // The interface scale itself is passed as rad, so the rounding follows it; a square caption
  // passes 0.
  u1f(p, "rad", square ? 0 : s);
  u1i(p, "botFl", 0);
  u4f(p, "color", colour);
  u4f(p, "frameColor", theme(kThemeDARKBLACK));
  u1i(p, "frameFl", frame);
  u1i(p, "frameOnlyFl", frame);
  u1i(p, "gradFl", 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // begin's other users leave blending on, and end does not restore it.
  glEnable(GL_BLEND);
}

}  // namespace

void _mshadersirf::drawRectFilletShapka(float w, float h, _rgbaf colour) {
  if (!begin(kProgRect)) return;
  filletShapka(*this, w, h, colour, false);
  end();
}

void _mshadersirf::drawRectFilletShapkaFrame(float w, float h, _rgbaf colour) {
  if (!begin(kProgRect)) return;
  filletShapka(*this, w, h, colour, true);
  end();
}

void _mshadersirf::drawCapsule(float x, float y, float w, float h, _rgbaf colour,
                               float vertGrad) {
  if (!begin(kProgCapsule)) return;
  const uint32_t p = programs[kProgCapsule];
  const float s = drawState.scale;
  const float W = tr(w * s), H = tr(h * s);
  placeQuad(p, tr(x * s), tr(y * s), W, H);
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1i(p, "vertFl", 0);
  u4f(p, "color", colour);
  // Uniforms keep their values in the program between draws, so the switch is written even when
  // off; otherwise a preceding drawCapsuleGrad would show through.
  u1i(p, "gradFl", 0);
  u1f(p, "vertGrad", vertGrad);
  drawQuad();
  end();
}

// Needs createSlidersGradTexture to have stored the gradient first. The texture goes to unit 0,
// the number given to gradTexture.
void _mshadersirf::drawCapsuleGrad(float x, float y, float w, float h, _rgbaf colour,
                                   float vertGrad) {
  if (!begin(kProgCapsule)) return;
  const uint32_t p = programs[kProgCapsule];
  const float s = drawState.scale;
  const float W = tr(w * s), H = tr(h * s);
  placeQuad(p, tr(x * s), tr(y * s), W, H);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_1D, sliderGradTexture);
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1i(p, "vertFl", 0);
  u4f(p, "color", colour);
  u1i(p, "gradFl", 1);
  u1f(p, "vertGrad", vertGrad);
  u1i(p, "gradTexture", 0);
  drawQuad();
  glBindTexture(GL_TEXTURE_1D, 0);
  end();
}

void _mshadersirf::drawCapsuleVert(float x, float y, float w, float h, _rgbaf colour) {
  if (!begin(kProgCapsule)) return;
  const uint32_t p = programs[kProgCapsule];
  const float s = drawState.scale;
  const float W = tr(w * s), H = tr(h * s);
  placeQuad(p, tr(x * s), tr(y * s), W, H);
  u1f(p, "width", W);
  u1f(p, "height", H);
  u1i(p, "vertFl", 1);
  u4f(p, "color", colour);
  // A vertical bar is plain: it must not inherit the gradient or the shading
  // of the last horizontal capsule.
  u1i(p, "gradFl", 0);
  u1f(p, "vertGrad", 0);
  drawQuad();
  end();
}

// x and y are the centre. Radius and centre are scaled, frameWidth is in pixels.
void _mshadersirf::drawCircle(float x, float y, float r, _rgbaf colour, float frameWidth,
                              bool writeAlpha) {
  if (!begin(kProgScircle)) return;
  const uint32_t p = programs[kProgScircle];
  const float s = drawState.scale;
  const float R = r * s;
  // The square holds the radius, the frame and one spare pixel on each side: r 10 at scale 1.5
  // with frame 2 gives R 15 and a side of 36, starting 18 before the centre.
  const int S = int(2 * (R + frameWidth + 1));
  // Has to follow begin, which masks alpha; end makes it writable again in either case.
  if (writeAlpha) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  placeQuad(p, x * s - float(S / 2), y * s - float(S / 2), float(S), float(S));
  u1f(p, "rad", R);
  u1f(p, "sz", float(S));
  u1f(p, "frameWidth", frameWidth);
  u4f(p, "color", colour);
  drawQuad();
  end();
}

void _mshadersirf::drawCircleController_color(float x, float y, float size, _rgbaf colour,
                                              bool filled) {
  // Canvas handles are drawn in frames, never in a layout pass, so only the
  // enabled flag is tested.
  if (!enabled || !doc) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  const uint32_t p = programs[kProgScircle];
  glUseProgram(p);
  const _DOCUMENT& d = doc[cd];
  const _canvas& view = d.canvas;
  // The position is in canvas units, so mirroring reflects it about the canvas width before zoom
  // and rotation.
  if (d.mirrorView) x = view.width - x;
  // The side does not depend on the zoom, so a handle keeps its size on screen. Sizes below 1 are
  // enlarged by 1.2: at uiScale 1, size 0.5 gives 7.2 pixels instead of 6.
  const float S = 12 * drawState.uiScale * (size < 1 ? size * 1.2f : size);
  const float k = view.scale;
  resetMatrix();
  // Move to the view's position, turn there, then step to the point along the turned axes. With
  // zoom 2, x 100 and S 12 the last step is 194, which centres the square on 200.
  sirfTranslate(view.posx, view.posy);
  sirfRotate(view.angle);
  sirfTranslate(x * k - S / 2, y * k - S / 2);
  sirfScale(S, S);
  completeMatrix(p);
  u1f(p, "rad", S / 2 - 2);
  u1f(p, "sz", S);
  u1f(p, "frameWidth", filled ? 0 : 2);
  u4f(p, "color", colour);
  drawQuad();
  end();
}

// Continues from the model matrix the caller prepared, so the rotation is about that origin. The
// matrix is left changed: without resetMatrix a second call adds to the first.
void _mshadersirf::drawRectTextured(float x, float y, float w, float h, float angle,
                                    _rgbaf colour, bool red, int texture) {
  if (texture == -1 || !begin(kProgRecttex)) return;
  const uint32_t p = programs[kProgRecttex];
  const float s = drawState.scale;
  sirfRotate(angle);
  sirfTranslate(tr(x * s), tr(y * s));
  sirfScale(tr(w * s), tr(h * s));
  completeMatrix(p);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, uint32_t(texture));
  u4f(p, "color", colour);
  u4f(p, "redColor", theme(kThemeRED));
  u1i(p, "redFl", red);
  u1i(p, "tex", 0);
  drawQuad();
  end();
}

void _mshadersirf::drawTexpreview(float x, float y, float w, float h, int index,
                                  float opacity) {
  // Repeats begin's test so that the list is not consulted when nothing will be drawn. All the
  // early returns come before begin, since leaving after it would skip end.
  if (!enabled || notRealDrawFl) return;
  // An index from outside the list has no texture to show.
  if (index < 0 || index >= int(texturef.size())) return;
  const _texture& t = texturef[index];
  // Until the background loader has uploaded the preview there is nothing
  // to draw.
  if (t.listTexture == 0) return;
  if (!begin(kProgTexpreview)) return;
  const uint32_t p = programs[kProgTexpreview];
  const float s = drawState.scale;
  placeQuad(p, tr(x * s), tr(y * s), tr(w * s), tr(h * s));
  // Unit 1 is filled first so that unit 0 is the active one afterwards, as other drawing code here
  // selects it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, t.listTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, drawState.iconTex ? drawState.iconTex[30] : 0);
  u1i(p, "bpp", t.channels);
  // Width over height, 2 for a 512 by 256 texture; a height of 0 gives 1 instead of a division by
  // zero.
  u1f(p, "otn", t.height > 0 ? float(t.width) / float(t.height) : 1.0f);
  u1f(p, "opacity", opacity);
  u1i(p, "tex", 1);
  u1i(p, "bgtex", 0);
  drawQuad();
  end();
}

// The shared part of both drawOnebpptex forms: it expects the program bound and the model matrix
// ready, and scales by k rather than by drawState.scale.
void _mshadersirf::oneChannel(float x, float y, float w, float h, uint32_t texture,
                              _rgbaf colour, float k) {
  const uint32_t p = programs[kProgOnebppasalpha];
  sirfTranslate(tr(x * k), tr(y * k));
  sirfScale(tr(w * k), tr(h * k));
  completeMatrix(p);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  u1i(p, "tex", 0);
  u4f(p, "color", colour);
  drawQuad();
}

void _mshadersirf::drawOnebpptex(float x, float y, float w, float h, uint32_t texture,
                                 _rgbaf colour, float k) {
  if (!begin(kProgOnebppasalpha)) return;
  resetMatrix();
  oneChannel(x, y, w, h, texture, colour, k);
  end();
}

// Unlike the form without an angle it does not reset the matrix, so it turns about the origin the
// caller set up.
void _mshadersirf::drawOnebpptex(float x, float y, float w, float h, float angle,
                                 uint32_t texture, _rgbaf colour, float k) {
  if (!begin(kProgOnebppasalpha)) return;
  sirfRotate(angle);
  oneChannel(x, y, w, h, texture, colour, k);
  end();
}

void _mshadersirf::drawTexRegion(float x, float y, float w, float h, uint32_t texture,
                                 float texWidth, float texHeight, float opacity, float k) {
  if (!begin(kProgTexregion)) return;
  const uint32_t p = programs[kProgTexregion];
  const float W = tr(w * k), H = tr(h * k);
  placeQuad(p, tr(x * k), tr(y * k), W, H);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The share of the texture the quad spans at one texel a pixel: 200 pixels of an 800-wide
  // texture give 0.25. texWidth and texHeight must not be 0.
  u2f(p, "cor", W / texWidth, H / texHeight);
  u1f(p, "opacity", opacity);
  u1i(p, "tex", 0);
  drawQuad();
  end();
}
