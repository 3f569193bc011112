// Colour pick-up and mixing on the GPU: the canvas under a mixing dab is
// grabbed into the stroke engine's blend texture ("blendgrab"), reduced to
// its weighted average and run through the brush's paint reservoir
// ("blendcalc"), whose state lives in the blend texture's top row between
// dabs; the area pick renders the colours under the brush into the
// pick-area texture ("pickarea").
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/tip_forms.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "platform/gl_utils.h"
#include "platform/platform_globals.h"
#include "stroke/colour_mixing.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The list index of the form the brush paints with, or -1.
int formIndexOf(const _brush& b) {
  if (b.formIndex >= 0 && b.formIndex < int(brformf.size())) return b.formIndex;
  return -1;
}

void bindUnit(int unit, uint32_t texture) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

// The form and tile `tile`'s stroke, layer, under-layer and selection
// textures on units 2 to 6 of program p, and the uniforms that place the
// tile's part of the square in document d.
void bindTilePart(GLuint p, uint32_t form, const _mshaders& s, size_t tile, const _gpublendpart& part,
                  const _DOCUMENT& d) {
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  bindUnit(2, form);
  glUniform1i(u("formTexture"), 2);
  bindUnit(3, s.strokeTextures[tile]);
  glUniform1i(u("mTexture"), 3);
  bindUnit(4, s.layerTextures[tile]);
  glUniform1i(u("layTexture"), 4);
  bindUnit(5, s.underTextures[tile]);
  glUniform1i(u("underTexture"), 5);
  bindUnit(6, s.selectTextures[tile]);
  glUniform1i(u("selectTexture"), 6);
  glUniform1i(u("dcd_select"), d.selectionActive ? 1 : 0);
  glUniform1f(u("texsize"), float(s.tileSize));
  glUniform1f(u("texposx"), float(part.col * s.tileSize));
  glUniform1f(u("texposy"), float(part.row * s.tileSize));
  glUniform1f(u("docc_width"), float(d.canvas.width));
  glUniform1f(u("docc_height"), float(d.canvas.height));
}

// A stroke mixing with the layer passes over unselected pixels without
// counting them: those of the round pick-up disc around (x, y) of the
// given size.
int unselectedInDisc(const _DOCUMENT& d, float x, float y, float size) {
  const int W = d.canvas.width, H = d.canvas.height;
  const float er = size / 2;
  const int ix = int(x), iy = int(y);
  const float fx = x - float(ix), fy = y - float(iy);
  const int lo = int(-er - 3), hi = int(er + 3);
  const float reach = (er + 2) * (er + 2);
  int count = 0;
  for (int ky = std::max(lo, -iy); ky < std::min(hi, H - iy); ++ky) {
    const float dy = float(ky) + 1 - fy;
    const uint8_t* row = d.selection + size_t(iy + ky) * size_t(W);
    for (int kx = std::max(lo, -ix); kx < std::min(hi, W - ix); ++kx) {
      const float dx = float(kx) + 1 - fx;
      if (dx * dx + dy * dy < reach && row[ix + kx] == 0) ++count;
    }
  }
  return count;
}

// The layer outside the selection as program p's "outsidelayer": the CPU
// pick-up takes a mask's background there at full alpha, and any other
// layer as empty.
void sendOutsideLayer(GLuint p, const _DOCUMENT& d) {
  const bool onMask = d.layers && d.currentLayer >= 0 && d.currentLayer < kLayerSlots &&
                      d.layers[d.currentLayer].isMask;
  const float background = onMask && !d.layers[d.currentLayer].maskBlack ? 1.f : 0.f;
  glUniform4f(glGetUniformLocation(p, "outsidelayer"), background, background, background,
              onMask ? 1.f : 0.f);
}

}  // namespace

bool pickAreaStateOfShad() { return shad.pickAreaState != 0; }

int _mshaders::formPickMask(float x, float y, int& ox, int& oy) {
  // The cells of the form dab's bitmap that cover at least 3, over the box
  // its pick-up scans: the bitmap and the box the CPU form dab takes at
  // this point (its whole pixel, the bitmap shifted by the sub-pixel part).
  _brush& b = *brush;
  _mazok& e = mazok[cm == 1 ? 1 : 0];
  e.scalebrForm2(x, y);
  const bool subPixel = b.jitter.val2 < 2;
  if (subPixel) e.Antialiasing(x, y);
  const uint8_t* form = subPixel ? e.formBufAa : e.formBuf;
  const int size = int(b.size.val2);
  const int side = std::max(size, 10) + (subPixel ? 2 : 0);
  const int half = size < 10 ? 5 : size / 2;
  float cx = std::trunc(x), cy = std::trunc(y);
  b.formsdvig.calculate(cx, cy);
  ox = int(cx - float(half));
  oy = int(cy - float(half));
  formPickCells.assign(size_t(side) * size_t(side), 0);
  const int W = doc[cd].canvas.width, H = doc[cd].canvas.height;
  const int U = e.formCacheChannels == 4 ? 4 : 1;
  const int at = subPixel ? 1 : 0;
  int count = 0;
  for (int ky = 0; form && ky < side; ++ky)
    for (int kx = 0; kx < side; ++kx) {
      const uint8_t* cell = form + (size_t(ky + at) * size_t(side) + size_t(kx + at)) * size_t(U);
      if ((U == 4 ? cell[3] : cell[0]) < 3) continue;
      formPickCells[size_t(ky) * size_t(side) + size_t(kx)] = 255;
      const int col = ox + kx, row = oy + ky;
      if (col >= 0 && col < W && row >= 0 && row < H) ++count;
    }
  formPickCount = count;
  return side;
}

int _mshaders::pickDiscCount(float x, float y, float size, int width, int height) {
  // The disc of the CPU pick-up: cells (kx, ky) of the box around the dab's
  // whole pixel whose far corner lies within the reach of the centre.
  const float er = size / 2;
  const int ix = int(x), iy = int(y);
  const float fx = x - float(ix), fy = y - float(iy);
  const int lo = int(-er - 3), hi = int(er + 3);
  const float reach = (er + 2) * (er + 2);
  const int x0 = std::max(lo, -ix), x1 = std::min(hi, width - ix);
  const int y0 = std::max(lo, -iy), y1 = std::min(hi, height - iy);
  if (x0 >= x1) return 0;
  const auto in = [&](int kx, float dy2) {
    const float dx = float(kx) + 1 - fx;
    return dx * dx + dy2 < reach;
  };
  int count = 0;
  for (int ky = y0; ky < y1; ++ky) {
    const float dy = float(ky) + 1 - fy;
    const float dy2 = dy * dy;
    if (!(dy2 < reach)) continue;
    // The row's cells form one run around the centre: start from the
    // estimate of its ends and settle them by the exact test.
    const float half = std::sqrt(reach - dy2);
    int a = int(std::floor(fx - 1 - half)) - 1, b = int(std::ceil(fx - 1 + half)) + 1;
    while (a <= b && !in(a, dy2)) ++a;
    while (b >= a && !in(b, dy2)) --b;
    a = std::max(a, x0);
    b = std::min(b, x1 - 1);
    if (b >= a) count += b - a + 1;
  }
  return count;
}

void _mshaders::drawShader_blendCircle(float x, float y) {
  if (!Enable(1) || !brush || !doc || !progBlendgrab || !progBlendcalc) return;
  if (!gridCurrent()) return;
  _brush& b = *brush;
  const _DOCUMENT& d = doc[cd];
  blendDabX = x;
  blendDabY = y;
  blendDabSize = b.size.val2;
  const float dabX = x, dabY = y;
  if (b.tipKind == 2) b.formsdvig.calculate(x, y);

  const float s = b.size.val2;
  float X = x - (0.5f * s + 2), Y = y - (0.5f * s + 2);
  int D = int(s) + 4;
  // A form picks up from its own box, where its bitmap covers, or all of
  // it when it blurs; the square then starts at the box.
  const bool formPick = b.tipKind == 2;
  int maskX = 0, maskY = 0, maskSide = 0;
  if (formPick) {
    maskSide = b.blur.val2 >= 0.99f ? formPickMask(dabX, dabY, maskX, maskY)
                                    : formBlurBox(dabX, dabY, maskX, maskY);
    X = float(maskX);
    Y = float(maskY);
    D = maskSide - 1;
  }
  // Mixing with the layer, a large round dab picks up two pixels further:
  // its disc is that of a dab four pixels larger, and so is the square it
  // is grabbed over, around the same box.
  const int grow = !formPick && dilurfl && s >= 100 ? 2 : 0;
  const float discSize = s + float(2 * grow);
  const float GX = X - float(grow), GY = Y - float(grow);
  const int GD = D + 2 * grow;
  // The grab square reaches one texel past that box, and stays below the
  // state row.
  const int G = GD + 1;
  if (D <= 0 || G >= workSize - 1) return;
  const int engine = cm == 1 ? 1 : 0;
  const uint32_t target = engine ? partnerBlendTexture : blendTexture;
  mixCount = formPick ? formPickCount : pickDiscCount(x, y, discSize, d.canvas.width, d.canvas.height);
  if (dilurfl && d.selectionActive && d.selection) {
    if (!formPick) {
      mixCount -= unselectedInDisc(d, x, y, discSize);
    } else {
      const int W = d.canvas.width, H = d.canvas.height;
      for (int ky = 0; ky < maskSide; ++ky)
        for (int kx = 0; kx < maskSide; ++kx) {
          const int col = maskX + kx, row = maskY + ky;
          if (formPickCells[size_t(ky) * size_t(maskSide) + size_t(kx)] && col >= 0 && col < W &&
              row >= 0 && row < H && d.selection[size_t(row) * size_t(W) + size_t(col)] == 0)
            --mixCount;
        }
    }
  }
  // The first flat mixing dab after an area pick takes up the picked paint
  // before it picks up from the canvas; a blurring dab is seeded instead.
  const bool pickPending = this->pickPending();
  if (pickPending && pickCount <= 0 && b.blur.val2 >= 0.99f) {
    takeUpAreaPick();
    ++pickCount;
  }

  glUseProgram(progBlendgrab);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  // Texels no tile reaches (beyond the grid) pick up nothing.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, G, G);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  const GLuint p = progBlendgrab;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  if (formPick) {
    sendTableTexture(formPickTexture, 7, GL_R8, maskSide, maskSide, GL_RED, GL_UNSIGNED_BYTE,
                     formPickCells.data(), 1);
    glUniform1i(u("pickmask"), 7);
  }
  glUniform1i(u("maskside"), maskSide);
  glUniform2f(u("maskorigin"), float(maskX), float(maskY));
  sendOutsideLayer(p, d);
  const int images = (currentBrush >= 0 && size_t(currentBrush) < brushf.size() &&
                      brushf[size_t(currentBrush)].doubleOn && &b != &brushf[size_t(currentBrush)])
                         ? 1
                         : 0;
  uint32_t form = falloffTextures[images];
  if (b.tipKind == 2) {
    const int fi = formIndexOf(b);
    form = fi >= 0 && fi < int(formTextures.size()) ? formTextures[size_t(fi)] : 0;
  }
  const float angle = (b.angle.val2 + 180) * float(M_PI) / 180 - b.formsdvig.offsetAngle;
  float qx = squeezeFactor(b.squeeze.val2), qy = squeezeFactor(b.squeeze2.val2);
  if (b.formsdvig.flipX) qx = -qx;
  if (b.formsdvig.flipY) qy = -qy;
  for (const _gpublendpart& part : blendParts(GX, GY, GD, tileCols, tileRows)) {
    const size_t tile = size_t(part.row * tileCols + part.col);
    // Each pass covers the whole square and keeps to its own tile's texels,
    // so the parts meet without a gap or an overlap wherever the box's
    // corner falls between two texels.
    glViewport(0, 0, G, G);
    bindTilePart(p, form, *this, tile, part, d);
    glUniform1f(u("maxbrushsize"), float(workSize));
    glUniform1f(u("XX"), part.ox);
    glUniform1f(u("YY"), part.oy);
    glUniform1f(u("X1"), GX);
    glUniform1f(u("Y1"), GY);
    glUniform1f(u("dabx"), x);
    glUniform1f(u("daby"), y);
    glUniform1i(u("border"), 2);
    glUniform1f(u("brush_size"), s);
    glUniform1i(u("size"), GD);
    glUniform1i(u("vx"), part.vx);
    glUniform1i(u("vy"), part.vy);
    glUniform1i(u("vw"), part.vw);
    glUniform1i(u("vh"), part.vh);
    glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
    glUniform1i(u("brush_brmode"), formPick ? 2 : 1);
    glUniform1f(u("brush_hardness_cur"), b.hardness.val2);
    glUniform1f(u("brush_hardness_graph"), b.hardnessCurveOn ? 1.f : 0.f);
    glUniform1f(u("brush_transparency_cur"), b.blending.val2);
    glUniform1i(u("dilurfl"), dilurfl);
    glUniform1i(u("blur_enable"), b.blur.val2 < 0.99f ? 1 : 0);
    glUniform1f(u("cosm"), std::cos(angle));
    glUniform1f(u("sinm"), std::sin(angle));
    glUniform1f(u("brush_squeezex"), qx);
    glUniform1f(u("brush_squeezey"), qy);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  barrier();

  // An area pick fills the work textures once, for the first blurring dab.
  const bool seeded = pickPending && pickCount <= 0 && b.blur.val2 < 0.99f;
  if (seeded) {
    for (uint32_t t : {blendTexture, partnerBlendTexture, blurTextures[0], blurTextures[1],
                       blurTextures[2], blurTextures[3]})
      copyPickareaToBlendtex(D, t);
    ++pickCount;
    ++seedCount;
    for (_mazok& e : mazok) e.blur.firstDab = 0;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  }
  // The blur passes lay their picture over the dab box, inside the grab;
  // an area pick's picture put in place of the grab lies at the box.
  if (b.blur.val2 < 0.99f)
    blurCircle(X, Y, D, seeded ? 0 : grow);
  else
    blendColorCalc(GD);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
}

bool _mshaders::beginMixPasses() {
  if (workSize <= 0 || !progBlendcalc) return false;
  // The first level is at most a quarter of the square, and one texel.
  const int side = workSize / 4 + 2;
  if (mixLevelSide != side || !glIsTexture(mixLevels[0]) || !glIsTexture(mixLevels[1])) {
    for (uint32_t& t : mixLevels) {
      myDeleteTexture(t);
      makeEmptyTexture(t, GL_RGBA32F, side, side, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
    }
    mixLevelSide = side;
  }
  glUseProgram(progBlendcalc);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glUniform1f(glGetUniformLocation(progBlendcalc, "maxbrushsize"), float(workSize));
  return true;
}

uint32_t _mshaders::reduceBlendSquare(uint32_t source, int size, int& inside) {
  const GLuint p = progBlendcalc;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  lastReductions = reductionPasses(size);
  // Each level renders into the other level texture than the one it reads.
  uint32_t level = source;
  for (size_t i = 0; i < lastReductions.size(); ++i) {
    const _gpureduction& r = lastReductions[i];
    const uint32_t out = mixLevels[i % 2];
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0);
    glViewport(0, 0, r.side, r.side);
    bindUnit(4, level);
    glUniform1i(u("blendTexture"), 4);
    glUniform1i(u("approx"), r.approx);
    glUniform1i(u("size"), r.side);
    glUniform1i(u("flag"), 0);
    glUniform1i(u("step"), r.step);
    glUniform1i(u("inside"), inside);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    level = out;
    inside = r.side;
  }
  return level;
}

void _mshaders::takeUpAreaPick() {
  if (!Enable(0) || !pickareaTexture || pickareaSide <= 0) return;
  const uint32_t target = cm == 1 ? partnerBlendTexture : blendTexture;
  // The picked square goes where a dab's grab goes, below the state row.
  const int P = std::min(int(pickareaSide), workSize - 2);
  if (!target || P <= 0 || !beginMixPasses()) return;
  const int M = workSize;
  const GLuint p = progBlendcalc;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, P, P);
  bindUnit(6, pickareaTexture);
  glUniform1i(u("pickareaTexture"), 6);
  glUniform1i(u("flag"), 5);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  barrier();
  int inside = P;
  const uint32_t level = reduceBlendSquare(target, P, inside);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  bindUnit(4, target);
  glUniform1i(u("blendTexture"), 4);
  bindUnit(5, level);
  glUniform1i(u("levelTexture"), 5);
  glUniform1i(u("levelside"), inside);
  // The picked texels carry their own weights: the brush is full of what
  // it picked, coloured by their weighted average.
  glUniform1i(u("brush_pickunder"), 1);
  glUniform1i(u("dilurfl"), 0);
  const auto pass = [&](int x, int flag) {
    glViewport(x, M - 1, 1, 1);
    glUniform1i(u("flag"), flag);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
  };
  pass(0, 1);
  pass(1, 6);
  ++takeUpCount;
}

void _mshaders::blendColorCalc(int size) {
  if (!Enable(0) || !brush || !progBlendcalc || workSize <= 0) return;
  _brush& b = *brush;
  const int engine = cm == 1 ? 1 : 0;
  const uint32_t target = engine ? partnerBlendTexture : blendTexture;
  const int M = workSize;
  if (!beginMixPasses()) return;
  ++mixCalcCount;
  const GLuint p = progBlendcalc;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  int inside = size + 1;
  const uint32_t level = reduceBlendSquare(target, size, inside);

  // The state texels of the top row.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  bindUnit(4, target);
  glUniform1i(u("blendTexture"), 4);
  bindUnit(5, level);
  glUniform1i(u("levelTexture"), 5);
  glUniform1i(u("levelside"), inside);
  // A dab the brush is refilled at starts its carried colour from the main
  // colour, as the dispatch refills the CPU reservoir.
  if (cleanBrushDab)
    glUniform4f(u("maincolor"), maincolor.r / 255, maincolor.g / 255, maincolor.b / 255, maincolor.a / 255);
  else
    glUniform4f(u("maincolor"), -1, 0, 0, 0);
  const auto pass = [&](int x, int flag) {
    glViewport(x, M - 1, 1, 1);
    glUniform1i(u("flag"), flag);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
  };
  glUniform1f(u("pickcount"), float(mixCount));
  glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
  glUniform1i(u("dilurfl"), dilurfl);
  glUniform1f(u("brush_transparency_cur"), b.blending.val2);
  pass(0, 1);
  glUniform1f(u("brush_hale_cur"), b.hale.val2);
  glUniform1i(u("brush_dirty"), b.dirty ? 1 : 0);
  pass(1, 2);
  glUniform1f(u("brush_coloramount_cur"), b.colorAmount.val2);
  glUniform4f(u("brush_curcolor"), b.brushColor.r / 255, b.brushColor.g / 255,
              b.brushColor.b / 255, b.brushColor.a);
  float alphaSum = falloffNorm;
  if (b.tipKind != 1) {
    const int fi = formIndexOf(b);
    alphaSum = fi >= 0 ? brformf[size_t(fi)].coverageFactor : 1;
  }
  glUniform1f(u("alphasum"), alphaSum);
  glUniform1i(u("irf_pickarea"), pickPending() ? 1 : 0);
  pass(2, 3);
  // A brush that picks up the whole picture carries that colour on as its
  // brush colour.
  if (b.pickUp) pass(3, 4);
  mixedColourReady = 1;
}

void _mshaders::getDirty(int texelX) {
  if (!Enable(0) || !brush || !brush->gpuFl || brushf.empty() || workSize <= 0) return;
  // A stroke painted on the CPU keeps the dirt its own mixing left.
  if (!mixedColourReady) return;
  mixedColourReady = 0;
  const int last = std::max(0, std::min(numberOfBrushes, int(brushf.size())) - 1);
  _brush& main = brushf[size_t(std::clamp(currentBrush, 0, last))];
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && !main.doubleOn) break;
    _brush& b = k == 0 ? main : brushf[size_t(std::clamp(main.partnerCopy, 0, last))];
    const uint32_t texture = k == 0 ? blendTexture : partnerBlendTexture;
    // A brush that picks up the whole picture carries the colour it ended
    // with into its next stroke, as its CPU mixing leaves it.
    if (b.pickUp && b.colorAmount.val2 != 1) {
      float kept[4];
      getPixelFormTexture(texture, 1, workSize - 1, kept);
      if (kept[3] >= 0.495f) b.brushColor = {kept[0] * 255, kept[1] * 255, kept[2] * 255, b.brushColor.a};
    }
    if (!b.dirty) continue;
    float px[4];
    getPixelFormTexture(texture, texelX, workSize - 1, px);
    const float m = b.dirtStrength.val2;
    if (texelX == 2 && m < 0.99f) {
      px[0] = px[0] * (1 - m) + maincolor.r * m / 255;
      px[1] = px[1] * (1 - m) + maincolor.g * m / 255;
      px[2] = px[2] * (1 - m) + maincolor.b * m / 255;
    }
    b.dirtColor = {px[0] * 255, px[1] * 255, px[2] * 255, px[3]};
    // A dirty brush ends the stroke carrying what it mixed, no longer the
    // picked paint.
    if (k == 0 && pickPending() && !b.preserveDirt && !b.isBristle) pickAreaState = 0;
  }
}

void _mshaders::copyPickareaToBlendtex(int size, uint32_t texture) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || !progSimple || !texture || size <= 0)
    return;
  glUseProgram(progSimple);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, size, size);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  bindUnit(1, pickareaTexture);
  glUniform1i(glGetUniformLocation(progSimple, "tex"), 1);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  barrier();
}

void _mshaders::pickarea(float x, float y) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || !progPickarea || !brush || !doc)
    return;
  if (!doc[cd].layers || !mirrorsCurrent()) return;
  if (!gridCurrent()) return;
  _brush& b = *brush;
  const _DOCUMENT& d = doc[cd];
  // As at a pen-down: the pick sees the layer itself only when the stroke
  // would mix with it.
  const uint8_t direct = directMixing();
  if (direct && !brushUnsupported) copyLaytexturesToMtextures();
  pickCount = 0;

  const float s = b.size.val;
  float X = x - (0.5f * s + 2), Y = y - (0.5f * s + 2);
  const bool mirrored = d.mirrorView != 0;
  if (b.tipKind == 2) {
    float a = (float(M_PI) - getBrushAngle()) * 180 / float(M_PI) + d.canvas.angle;
    if (mirrored) a = 360 - a;
    b.angle.val2 = a;
    b.size.val2 = b.size.val;
    b.formsdvig.calculate(X, Y);
  }
  const int D = int(s) + 4;
  if (D <= 0 || D > workSize) return;
  pickareaSide = D;

  glBindTexture(GL_TEXTURE_2D, pickareaTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, D, D, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(progPickarea);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pickareaTexture, 0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  const GLuint p = progPickarea;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  uint32_t form = falloffTextures[0];
  if (b.tipKind == 2) {
    const int fi = formIndexOf(b);
    form = fi >= 0 && fi < int(formTextures.size()) ? formTextures[size_t(fi)] : 0;
  }
  float t = getBrushAngle() + float(M_PI) - d.canvas.angle * float(M_PI) / 180 +
            b.formsdvig.offsetAngle;
  float w = b.formsdvig.flipX ? -1.f : 1.f, h = b.formsdvig.flipY ? -1.f : 1.f;
  if (mirrored) t = -t, w = -w;
  for (const _gpublendpart& part : blendParts(X, Y, D, tileCols, tileRows)) {
    const size_t tile = size_t(part.row * tileCols + part.col);
    glViewport(0, 0, D, D);
    bindTilePart(p, form, *this, tile, part, d);
    glUniform1f(u("XX"), part.ox);
    glUniform1f(u("YY"), part.oy);
    glUniform1f(u("X1"), X);
    glUniform1f(u("Y1"), Y);
    glUniform1i(u("border"), 2);
    glUniform1f(u("brush_size"), s);
    glUniform1i(u("size"), D);
    glUniform1i(u("vx"), part.vx);
    glUniform1i(u("vy"), part.vy);
    glUniform1i(u("vw"), part.vw);
    glUniform1i(u("vh"), part.vh);
    glUniform1i(u("brush_brmode"), b.tipKind);
    glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
    glUniform1f(u("brush_transparency_cur"), b.blending.val);
    glUniform1i(u("dilurfl"), direct);
    sendOutsideLayer(p, d);
    glUniform4f(u("brush_curcolor"), maincolor.r / 255, maincolor.g / 255, maincolor.b / 255,
                maincolor.a / 255);
    glUniform4f(u("brush_dirtycolor"), b.dirtColor.r / 255, b.dirtColor.g / 255,
                b.dirtColor.b / 255, 1.f);
    glUniform1i(u("brush_dirty"), b.dirty ? 1 : 0);
    glUniform1f(u("cosm"), std::cos(float(M_PI) + t));
    glUniform1f(u("sinm"), std::sin(float(M_PI) + t));
    glUniform1f(u("revertw"), w);
    glUniform1f(u("reverth"), h);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  barrier();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  useStandartRender();
  glBindTexture(GL_TEXTURE_2D, pickareaTexture);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}
