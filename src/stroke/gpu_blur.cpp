// The GPU blur dab: the canvas grabbed under the dab is gathered into the
// cells of the CPU's blur grid, each quad mixed with the previous dab's,
// then "blur" interpolates the quads over the dab box into the stroke
// engine's current blur texture, which the dab program paints from.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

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

bool _mshaders::makeBlurRowTexture(int w, int h) {
  // Grown to the largest dab so far, never shrunk.
  if (blurRowTexture && blurRowW >= w && blurRowH >= h && glIsTexture(blurRowTexture)) return true;
  w = std::max(w, blurRowW);
  h = std::max(h, blurRowH);
  myDeleteTexture(blurRowTexture);
  blurRowW = blurRowH = 0;
  if (w <= 0 || h <= 0 || w > workSize * 2 + 2 || h > workSize) return false;
  glActiveTexture(GL_TEXTURE0);
  makeEmptyTexture(blurRowTexture, GL_RGBA32F, w, h, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
  blurRowW = w;
  blurRowH = h;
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
    makeEmptyTexture(t, GL_RGBA32F, w, w, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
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

void _mshaders::blurCircle(float x, float y, int size, int grabMargin) {
  if (!Enable(0) || !brush || !progBlur || size <= 0) return;
  _brush& b = *brush;
  // A form's dab was grabbed over its pick-up box, which is its box side.
  const bool form = b.tipKind == 2 && formBlurSide > 0;
  if (form) size = formBlurSide;
  const int margin = form ? 0 : grabMargin;
  const int k = cm == 1 ? 1 : 0;
  const uint32_t blend = k ? partnerBlendTexture : blendTexture;
  uint8_t& index = k ? partnerBlurPingPong : blurPingPong;
  index = uint8_t((index ^ 1) & 1);
  const uint32_t target = blurTextures[2 * k + index];
  const uint32_t previous = blurTextures[2 * k + (index ^ 1)];
  if (!blend || !target || !previous) return;
  const int D = size;

  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  const GLuint p = progBlur;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  glUseProgram(p);
  // The cells of the CPU's blur grid over the grab: for each column and
  // row of quads, the grab's columns and rows whose pixels it gathers,
  // measured as the CPU measures them, less those outside the canvas.
  const int formSpan = std::max(int(b.size.val2), 10) + 3;
  const int grabSide = form ? D : D + 1 + 2 * margin;
  int quads = 0;
  int originX = 0, originY = 0;  // the grab's texel 0 in document pixels
  float discFx = 0, discFy = 0, discReach = 0;
  int discKx = 0, discKy = 0;
  // The grab texel t lies at v(t) on the grid's span.
  std::function<float(int, int)> along;
  float gridSpan = 0;
  if (form) {
    quads = _blur::sideFor(b.blur.val2, float(formSpan - 3));
    gridSpan = float(formSpan);
    originX = formBlurX, originY = formBlurY;
    const float gx = formBlurGridX, gy = formBlurGridY;
    along = [gx, gy](int t, int axis) { return (axis ? gy : gx) + float(t); };
  } else {
    // The dab's centre as the grab had it, so that the fractions are the
    // CPU's to the last bit.
    const float h2 = 0.5f * b.size.val2 + 2;
    float cxd = x + h2, cyd = y + h2;
    if (float(blendDabX) - h2 == x && float(blendDabY) - h2 == y)
      cxd = float(blendDabX), cyd = float(blendDabY);
    const float size = b.size.val2 < 2 ? 2 : b.size.val2;
    const float half = b.size.val2 < 2 ? 4 : size / 2 + 3;
    quads = _blur::sideFor(b.blur.val2, size);
    gridSpan = 2 * half;
    originX = int(std::floor(x)) - margin, originY = int(std::floor(y)) - margin;
    const int ix = int(cxd), iy = int(cyd);
    discFx = cxd - float(ix), discFy = cyd - float(iy);
    discKx = originX - ix, discKy = originY - iy;
    float er = size / 2;
    if (dilurfl && size >= 100) er += 2;
    discReach = (er + 2) * (er + 2);
    const float fx = discFx, fy = discFy;
    const int kx0 = discKx, ky0 = discKy;
    along = [fx, fy, kx0, ky0, half](int t, int axis) {
      const float d = float((axis ? ky0 : kx0) + t) + 1 - (axis ? fy : fx);
      return d + half;
    };
  }
  const bool texturesOk = makeBlurQuadTextures();
  const bool gridOk = quads > 0 && texturesOk && quads <= blurQuadSide &&
                      makeBlurRowTexture(2 * quads + 2, grabSide);
  if (gridOk) {
    // Without a canvas (a grab put straight into the blend texture) the
    // whole grab counts.
    const bool canvas = doc && doc[cd].canvas.width > 0 && doc[cd].canvas.height > 0;
    const int W = canvas ? doc[cd].canvas.width : originX + grabSide;
    const int H = canvas ? doc[cd].canvas.height : originY + grabSide;
    std::vector<float> cells(size_t(quads) * 4, 0.f);
    for (int axis = 0; axis < 2; ++axis) {
      const int origin = axis ? originY : originX, limit = axis ? H : W;
      const int first = std::max(0, -origin), end = std::min(grabSide, limit - origin);
      int q = -1;
      for (int t = first; t < end; ++t) {
        const int c = _blur::cellFor(along(t, axis), gridSpan, quads);
        while (q < c) {
          ++q;
          cells[size_t(q) * 4 + size_t(2 * axis)] = float(t);
          cells[size_t(q) * 4 + size_t(2 * axis) + 1] = float(t);
        }
        cells[size_t(c) * 4 + size_t(2 * axis) + 1] = float(t + 1);
      }
      // Quads past the last gathered texel gather nothing.
      const float last = q >= 0 ? cells[size_t(q) * 4 + size_t(2 * axis) + 1] : 0.f;
      for (int k = q + 1; k < quads; ++k)
        cells[size_t(k) * 4 + size_t(2 * axis)] = cells[size_t(k) * 4 + size_t(2 * axis) + 1] = last;
    }
    sendTableTexture(blurCellTexture, 2, GL_RGBA32F, quads, 1, GL_RGBA, GL_FLOAT, cells.data());
    glUniform1i(u("cellTexture"), 2);
    glUniform1i(u("quads"), quads);
    glUniform1i(u("disc"), form ? 0 : 1);
    glUniform2i(u("discbase"), discKx, discKy);
    glUniform2f(u("discfrac"), discFx, discFy);
    glUniform1f(u("discreach"), discReach);
    // A selection keeps pixels out of the count: mixing with the layer,
    // those not selected at all; picking up the whole picture, those not
    // wholly selected. Otherwise an unselected pixel counts, as an empty
    // layer, which the grab already holds.
    const _DOCUMENT* sd = canvas ? &doc[cd] : nullptr;
    const bool dropped = sd && sd->selectionActive && sd->selection && (dilurfl || b.pickUp);
    if (dropped) {
      const uint8_t least = dilurfl ? 1 : 255;
      blurCountCells.assign(size_t(grabSide) * size_t(grabSide), 0);
      const int x0 = std::max(0, -originX), x1 = std::min(grabSide, W - originX);
      const int y0 = std::max(0, -originY), y1 = std::min(grabSide, H - originY);
      for (int ty = y0; ty < y1; ++ty) {
        const uint8_t* sel = sd->selection + size_t(originY + ty) * size_t(W) + size_t(originX);
        uint8_t* out = &blurCountCells[size_t(ty) * size_t(grabSide)];
        for (int tx = x0; tx < x1; ++tx) out[tx] = sel[tx] >= least ? 255 : 0;
      }
      sendTableTexture(blurCountTexture, 8, GL_R8, grabSide, grabSide, GL_RED, GL_UNSIGNED_BYTE,
                       blurCountCells.data(), 1);
      glUniform1i(u("countTexture"), 8);
    }
    glUniform1i(u("countmask"), dropped ? 1 : 0);
    // Each grab row's sums per column of quads, and its counts.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, blend);
    glUniform1i(u("blendTexture"), 4);
    glUniform1i(u("flag"), 4);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurRowTexture, 0);
    glViewport(0, 0, 2 * quads + 2, grabSide);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, blurRowTexture);
    glUniform1i(u("rowTexture"), 1);
  }

  // The blur grid's quads, then the blurred picture.
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, previous);
  glUniform1i(u("blurTexture"), 3);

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
  // Where the dab program's box lies on the grid: a round dab's box is the
  // grab's; a form's spans its pick-up box and three pixels more, the
  // box's pixels lying on it by the CPU's fraction of the box corner, and
  // the dab program reads the picture over its own, larger box.
  int viewport = D;
  glUniform1f(u("span"), gridSpan);
  if (form) {
    // The dab program's box corner; the CPU puts the grid at the dab's
    // whole pixel.
    float px = float(blendDabX), py = float(blendDabY);
    b.formsdvig.calculate(px, py);
    const float h = 0.5f * dabBoxSize(b, b.size.val2) + 2;
    glUniform2f(u("putat"), std::floor(px - h) - float(formBlurX),
                std::floor(py - h) - float(formBlurY));
    viewport = std::min(int(dabBoxSize(b, b.size.val2)) + 6, workSize);
  } else {
    // Box pixel t is grab texel t + margin, which lies at that texel's
    // offset from the dab's whole pixel + 1 - fraction, and half the span on.
    glUniform2f(u("putat"), along(margin, 0), along(margin, 1));
  }
  glUniform1i(u("quads"), quads);
  const bool past = mazok[k].pointsDrawn > 1;
  glUniform1i(u("past"), past ? 1 : 0);
  int32_t& lastQuads = blurQuadsLast[k];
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
