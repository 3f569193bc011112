// The GPU blur dab: the canvas grabbed under the dab is shrunk by the blur's
// pass widths, then "blur" scales it back up to the dab box, mixed with the
// previous dab's picture, into the stroke engine's current blur texture,
// which the dab program paints from.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "platform/gl_utils.h"
#include "stroke/blur_accumulator.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The most texels a side the grid pass gathers into one quad.
constexpr int kQuadReach = 8;

// A brush that keeps its dirt keeps what it smeared across strokes.
bool keepsDirt(const _brush& b) { return b.dirty != 0; }

// The brush-list entry of a stroke engine at stroke start: the current
// brush, or its double-brush partner.
_brush* listEntry(int engine) {
  if (currentBrush < 0 || currentBrush >= int(brushf.size())) return nullptr;
  _brush& main = brushf[size_t(currentBrush)];
  if (engine == 0) return &main;
  if (!main.doubleOn || main.partnerCopy < 0 || main.partnerCopy >= int(brushf.size()))
    return nullptr;
  _brush& partner = brushf[size_t(main.partnerCopy)];
  return &partner == &main ? nullptr : &partner;
}

}  // namespace

uint32_t _mshaders::currentBlurTexture(int engine) const {
  const int k = engine == 1 ? 1 : 0;
  const uint8_t index = k ? partnerBlurPingPong : blurPingPong;
  return blurTextures[2 * k + (index & 1)];
}

bool _mshaders::makeBlurShrinkTexture() {
  // The first shrinking level is at most half the dab box and one texel;
  // every later level is smaller still.
  const int side = workSize / 2 + 2;
  if (blurShrinkTexture && blurShrinkSide == side && glIsTexture(blurShrinkTexture)) return true;
  if (blurShrinkTexture) glDeleteTextures(1, &blurShrinkTexture);
  blurShrinkTexture = 0;
  blurShrinkSide = 0;
  if (workSize <= 0) return false;
  glActiveTexture(GL_TEXTURE0);
  makeEmptyTexture(blurShrinkTexture, GL_RGBA16, side, side, GL_CLAMP_TO_BORDER, GL_NEAREST,
                   GL_NEAREST);
  blurShrinkSide = side;
  return true;
}

bool _mshaders::makeBlurQuadTextures() {
  // The grid never has more quads per side than the CPU's, nor more than
  // fit a dab box.
  const int side = std::min(int(_blur::maxSide), workSize);
  if (blurQuadSide == side && glIsTexture(blurQuadTextures[0])) return true;
  for (uint32_t& t : blurQuadTextures) myDeleteTexture(t);
  for (uint32_t& t : blurReservoirTextures) myDeleteTexture(t);
  blurQuadSide = 0;
  blurQuadsLast[0] = blurQuadsLast[1] = 0;
  if (side <= 0) return false;
  glActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < 8; ++i) {
    uint32_t& t = i < 4 ? blurQuadTextures[i] : blurReservoirTextures[i - 4];
    // A reservoir holds what the brush carries and its brush colour.
    const int w = i < 4 ? side : 2;
    makeEmptyTexture(t, GL_RGBA16F, w, w, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
  }
  blurQuadSide = side;
  return true;
}

int _mshaders::formBlurBox(float x, float y, int& ox, int& oy) {
  // The square the CPU form's blur pick-up scans: the box of the dab's
  // whole pixel (the CPU form holds the fraction in its shifted bitmap),
  // shifted by the form's offset, one pixel wider on each side for the
  // sub-pixel shift. It reads every pixel there, not only those the form
  // covers.
  const _brush& b = *brush;
  float cx = std::trunc(x), cy = std::trunc(y);
  b.formsdvig.calculate(cx, cy);
  const int size = int(b.size.val2);
  const int side = std::max(size, 10) + (b.jitter.val2 < 2 ? 2 : 0);
  const int half = size < 10 ? 5 : size / 2;
  const float fx = cx - float(half), fy = cy - float(half);
  ox = int(fx);
  oy = int(fy);
  formBlurX = ox;
  formBlurY = oy;
  formBlurSide = side;
  formBlurGridX = 0.4f * (fx - float(ox));
  formBlurGridY = 0.4f * (fy - float(oy));
  formPickCells.assign(size_t(side) * size_t(side), 255);
  const int W = doc[cd].canvas.width, H = doc[cd].canvas.height;
  const int cols = std::max(0, std::min(ox + side, W) - std::max(ox, 0));
  const int rows = std::max(0, std::min(oy + side, H) - std::max(oy, 0));
  formPickCount = cols * rows;
  return side;
}

void _mshaders::blurCircle(float x, float y, int size) {
  if (!Enable(0) || !brush || !progBlur || size <= 0) return;
  _brush& b = *brush;
  // A form's dab was grabbed over its pick-up box, which is its box side.
  const bool form = b.tipKind == 2 && formBlurSide > 0;
  if (form) size = formBlurSide;
  const int k = cm == 1 ? 1 : 0;
  const uint32_t blend = k ? partnerBlendTexture : blendTexture;
  uint8_t& index = k ? partnerBlurPingPong : blurPingPong;
  index = uint8_t((index ^ 1) & 1);
  const uint32_t target = blurTextures[2 * k + index];
  const uint32_t previous = blurTextures[2 * k + (index ^ 1)];
  if (!blend || !target || !previous) return;
  const int D = size;

  // Made before any unit is bound for the passes.
  const bool texturesOk = makeBlurQuadTextures();
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  // Shrinking, in the blur program's first mode. Each level is read from
  // one texture and written into the other, never into the one it samples:
  // the blend texture and a scratch texture take turns, and `picture` ends
  // as the one holding the last level. A level's texels average only what
  // the level before holds, so its last, partial texel is a true mean too.
  const GLuint p = progBlur;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  glUseProgram(p);
  glUniform1i(u("blendTexture"), 4);
  uint32_t picture = blend;
  float m = float(D);
  int steps[5] = {};
  int count = 0;
  getStepsForBlur(&count, steps);
  // A form's quad that picks up nothing under it forgets what it carried,
  // and whether it does turns on single pixels at its edge: a texel of the
  // shrunk picture that straddles two quads lends each a share of its
  // paint, so a quad the CPU finds empty would keep its paint. Quads the
  // grid pass can gather pixel by pixel (it reads at most 8 texels a side
  // of one) are gathered from the whole grab.
  const int formSpan = std::max(int(b.size.val2), 10) + 3;
  const int formQuads = form ? _blur::sideFor(b.blur.val2, float(formSpan - 3)) : 0;
  const bool wholeGrab =
      formQuads > 0 && std::ceil(float(formSpan) / float(formQuads)) <= float(kQuadReach);
  if (!wholeGrab && b.size.val2 >= 3 && count > 0 && b.blur.val2 > 0.1f && makeBlurShrinkTexture()) {
    uint32_t other = blurShrinkTexture;
    int o = D, inside = D;
    glUniform1i(u("flag"), 0);
    for (int i = 0; i < count; ++i) {
      const int w = steps[i];
      o /= w;
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, other, 0);
      glViewport(0, 0, o + 1, o + 1);
      glActiveTexture(GL_TEXTURE4);
      glBindTexture(GL_TEXTURE_2D, picture);
      glUniform1i(u("step"), w);
      glUniform1i(u("inside"), inside);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      barrier();
      std::swap(picture, other);
      m /= float(w);
      inside = (inside + w - 1) / w;
    }
  }

  // The blur grid's quads, then the blurred picture.
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, previous);
  glUniform1i(u("blurTexture"), 3);
  glActiveTexture(GL_TEXTURE4);
  glBindTexture(GL_TEXTURE_2D, picture);
  glUniform1i(u("blendTexture"), 4);

  _blur& grid = mazok[k].blur;
  float dirtStrength = 2.0f;
  int fill = 0;
  if (cleanBrushDab || (grid.firstDab && keepsDirt(b))) {
    fill = 1;
    grid.firstDab = 0;
  } else if (keepsDirt(b) && !grid.firstDab) {
    // A partner's stroke runs with the main stroke: its start is the main
    // engine's.
    if (mazok[0].pointsDrawn <= 1) dirtStrength = b.dirtStrength.val2;
  }
  glUniform1f(u("brush_dirtystrength_cur"), dirtStrength);
  glUniform4f(u("maincolor"), maincolor.r / 255, maincolor.g / 255, maincolor.b / 255,
              maincolor.a / 255);
  glUniform1i(u("fillWhileFl"), fill);
  glUniform1i(u("loaded"), b.pickUp && grid.firstDab ? 1 : 0);

  int32_t& lastSide = k ? partnerBlurSteps : blurSteps;
  glUniform1f(u("size"), m);
  glUniform1f(u("putw"), float(D));
  glUniform1f(u("oldputw"), float(lastSide == -1 ? D : lastSide));
  lastSide = D;
  glUniform1f(u("texsize"), float(workSize));
  glUniform1i(u("blur0fl"), b.blur.val2 < 0.1f ? 1 : 0);
  glUniform1f(u("brush_hale_cur"), b.hale.val2);
  glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
  glUniform1f(u("brush_coloramount_cur"), b.colorAmount.val2);
  glUniform4f(u("brush_curcolor"), b.brushColor.r / 255, b.brushColor.g / 255,
              b.brushColor.b / 255, b.brushColor.a);
  glUniform1i(u("dilurfl"), dilurfl);
  glUniform1f(u("brush_blending_cur"), b.blending.val2);
  glUniform1i(u("brush_dirty"), keepsDirt(b) ? 1 : 0);
  uint8_t& restart = k ? partnerBlurRestart : blurRestart;
  glUniform1i(u("thst"), restart ? 1 : 0);
  restart = 0;
  // The blur grid of the CPU's blur dab. A round one, over the box whose
  // corner is (x, y), gathers the pick-up disc into its quads. A form's
  // spans its pick-up box and three pixels more, the box's pixels lying
  // on it by the CPU's fraction of the box corner; the dab program reads
  // the picture over its own, larger box.
  int quads = 0, viewport = D;
  if (form) {
    const float span = float(formSpan);
    quads = formQuads;
    const float gx = formBlurGridX, gy = formBlurGridY;
    glUniform1f(u("span"), span);
    glUniform2f(u("centre"), 1 + span / 2 - gx, 1 + span / 2 - gy);
    glUniform1f(u("reach"), 0);
    glUniform1i(u("boxside"), D);
    // The dab program's box corner; the CPU puts the grid at the dab's
    // whole pixel.
    float px = float(blendDabX), py = float(blendDabY);
    b.formsdvig.calculate(px, py);
    const float h = 0.5f * dabBoxSize(b, b.size.val2) + 2;
    glUniform2f(u("putat"), std::floor(px - h) - float(formBlurX),
                std::floor(py - h) - float(formBlurY));
    viewport = std::min(int(dabBoxSize(b, b.size.val2)) + 6, workSize);
  } else {
    const float side = b.size.val2 < 2 ? 2 : b.size.val2;
    const float half = b.size.val2 < 2 ? 4 : side / 2 + 3;
    const float dabX = x + 0.5f * b.size.val2 + 2, dabY = y + 0.5f * b.size.val2 + 2;
    quads = _blur::sideFor(b.blur.val2, side);
    const float cx = dabX - std::floor(x), cy = dabY - std::floor(y);
    glUniform1f(u("span"), 2 * half);
    glUniform2f(u("centre"), cx, cy);
    glUniform1f(u("reach"), side / 2 + 2);
    glUniform1i(u("boxside"), 0);
    glUniform2f(u("putat"), 1 - cx + half, 1 - cy + half);
  }
  glUniform1i(u("quads"), quads);
  const bool past = mazok[k].pointsDrawn > 1;
  glUniform1i(u("past"), past ? 1 : 0);
  int32_t& lastQuads = blurQuadsLast[k];
  const bool gridOk = quads > 0 && texturesOk && quads <= blurQuadSide;
  // The brush's load lasts through the stroke's first points, and until a
  // dab has a grid to take it up.
  if (past && gridOk) grid.firstDab = 0;
  if (gridOk) {
    // What the brush holds over the whole dab, carried from dab to dab.
    glUniform1i(u("flag"), 3);
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, blurReservoirTextures[2 * k + (index ^ 1)]);
    glUniform1i(u("reservoirTexture"), 6);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           blurReservoirTextures[2 * k + index], 0);
    glViewport(0, 0, 2, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, blurReservoirTextures[2 * k + (index ^ 1)]);
    glUniform1i(u("lastReservoir"), 7);
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, blurReservoirTextures[2 * k + index]);
    glUniform1i(u("flag"), 2);
    glUniform1i(u("oldquads"), lastQuads);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, blurQuadTextures[2 * k + (index ^ 1)]);
    glUniform1i(u("quadTexture"), 5);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           blurQuadTextures[2 * k + index], 0);
    glViewport(0, 0, quads, quads);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    glBindTexture(GL_TEXTURE_2D, blurQuadTextures[2 * k + index]);
    lastQuads = quads;
  } else {
    lastQuads = 0;
  }
  glUniform1i(u("quads"), gridOk ? quads : 0);
  glUniform1i(u("flag"), 1);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, viewport, viewport);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  barrier();
  glActiveTexture(GL_TEXTURE0);
}

void _mshaders::prepareBlur() {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady) return;
  if (const _brush* main = listEntry(0); main && main->blur.val2 <= 0.99f) {
    if (!keepsDirt(*main)) {
      clearTexture(&blurTextures[0]);
      clearTexture(&blurTextures[1]);
    }
    if (!keepsDirt(*main)) blurQuadsLast[0] = 0;
    blurRestart = 1;
    blurSteps = -1;
  }
  if (const _brush* partner = listEntry(1); partner && partner->blur.val2 <= 0.99f) {
    if (!keepsDirt(*partner)) {
      clearTexture(&blurTextures[2]);
      clearTexture(&blurTextures[3]);
    }
    if (!keepsDirt(*partner)) blurQuadsLast[1] = 0;
    partnerBlurRestart = 1;
    partnerBlurSteps = -1;
  }
}
