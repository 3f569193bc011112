// Round and form dabs drawn by the "circle" program into the stroke textures of
// every tile the dab box touches.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brush/brush.h"
#include "brush/double_brush.h"
#include "aids/mirror.h"
#include "brush/brush_globals.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "document/paper_texture.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/painting_colours.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

// Lists one pass for each tile the dab box overlaps, with the box's corner measured from that
// tile's corner. For x1 = T - 10 and size 20 the box ends at T + 14, so columns 0 and 1 are
// listed, the second with ox = -10.
std::vector<_gpudabpass> _mshaders::dabPasses(float x1, float y1, float size, int cols,
                                              int rows) {
  std::vector<_gpudabpass> passes;
  const int T = kTileSide;
  const int s = int(size);
  // The 4 extra pixels are the 2-pixel border on both sides of the box, matching the + 2 in the
  // half side that drawShader_Circle works out.
  const int c0 = int(x1) / T, c1 = (int(x1) + s + 4) / T;
  const int r0 = int(y1) / T, r1 = (int(y1) + s + 4) / T;
  for (int i = r0; i <= r1; ++i) {
    // Tiles off the grid are skipped, so the tile index computed from a pass stays inside the
    // grid's textures.
    if (i < 0 || i >= rows) continue;
    for (int j = c0; j <= c1; ++j) {
      if (j < 0 || j >= cols) continue;
      // The exact offset is kept beside its whole part: the viewport can start only on a whole
      // pixel, and the shader gets the fraction separately.
      const float ox = x1 - float(j * T), oy = y1 - float(i * T);
      passes.push_back({j, i, ox, oy, int(ox), int(oy), s + 4});
    }
  }
  return passes;
}

namespace {

// A squeeze of 0 would make the inverse mapping infinite: it stays a hair
// from zero with its sign, as the CPU form scaler keeps it.
float awayFromZero(float v) {
  if (std::fabs(v) >= 0.001f) return v;
  return v < 0 ? -0.001f : 0.001f;
}

bool mirrorReflecting() {
  return doc && doc[cd].mirror && doc[cd].mirror->on && doc[cd].mirror->flipCurrent;
}

// The list index of the form the brush paints with, or -1.
int formOf(const _brush& b) {
  if (b.formIndex >= 0 && b.formIndex < int(brformf.size())) return b.formIndex;
  // The pointer is tested against the list's storage before the subtraction, which has a meaning
  // only inside one array. A form outside the list gives -1 and the dab is not drawn.
  if (brform && !brformf.empty() && brform >= brformf.data() && brform < brformf.data() + brformf.size())
    return int(brform - brformf.data());
  return -1;
}

}  // namespace

// The shader multiplies by the inverse of the squeeze: 0.5 gives 2, and 0 gives 1000 instead of
// infinity. The sign survives, and with it any mirroring.
float _mshaders::squeezeFactor(float squeeze) { return 1 / awayFromZero(squeeze); }

// A form of size 4 gets a box of 12 and one of size 50 a box of 52, while a round dab of 50 keeps
// 50. The corner and the passes must both use this value, or the dab would be cut or shifted.
float _mshaders::dabBoxSize(const _brush& b, float size) {
  // A form dab's bitmap is at least 10 pixels and has a border of one pixel
  // for its sub-pixel shift.
  return b.tipKind == 2 ? std::max(size, 10.f) + 2 : size;
}

// Works in two stages: the images the brush needs are uploaded if missing, then the quad is drawn
// once per tile from dabPasses. Each pass reads the tile's texture and writes it as well, so the
// shader does the compositing and a barrier follows each draw.
void _mshaders::drawShader_Circle(float x, float y, _rgbaf color) {
  if (!Enable(1) || !brush || !doc || !progCircle) return;
  if (!gridCurrent()) return;
  _brush& b = *brush;
  const bool form = b.tipKind == 2;
  int formIndex = -1;
  uint32_t formGrey = 0, formColour = 0;
  int formBpp = 1;
  float gradShiftX = 0, gradShiftY = 0;
  float gradOriginX = 0, gradOriginY = 0, gradCornerX = 1, gradCornerY = 1;
  if (form) {
    formIndex = formOf(b);
    if (formIndex < 0) return;
    _brform& f = brformf[size_t(formIndex)];
    // A form is uploaded at its first dab when the library did not yet.
    if (formIndex >= int(formTextures.size()) || formTextures[size_t(formIndex)] == 0) {
      if (!f.loaded) f.loadData(f.fullPath);
      createBrformTexture(formIndex);
    }
    // Tested again because loading or uploading may have failed; without a coverage texture there
    // is nothing to stamp.
    if (formIndex >= int(formTextures.size()) || formTextures[size_t(formIndex)] == 0) return;
    formGrey = formTextures[size_t(formIndex)];
    formColour = formColorTextures[size_t(formIndex)];
    // A form counts as coloured only if its colour texture exists too; otherwise it is painted
    // from its coverage alone.
    formBpp = f.channels == 4 && formColour ? 4 : 1;
    // The CPU form dab is handed the dab's whole pixel (its shifted bitmap
    // holds the fraction) and measures its gradient from that pixel's box:
    // the gradient does not follow the fraction as the form does.
    float wx = std::trunc(x), wy = std::trunc(y);
    // The call moves the point in place, so wx and wy now hold the offset position while x and y
    // are still the original ones.
    b.formsdvig.calculate(wx, wy);
    // It moves its gradient by the offset in whole pixels.
    if (b.formsdvig.affectGradients) {
      // For x = 100.6 and an offset that takes wx from 100 to 107.5, the difference of -7.5 is cut
      // to -7 and the shift becomes 7.
      gradShiftX = -float(int(std::trunc(x) - wx));
      gradShiftY = -float(int(std::trunc(y) - wy));
    }
    // Integer halving on purpose: size 25 gives 12, and anything under 10 gives 5.
    const float half = float(std::max(int(b.size.val2), 10) / 2);
    const float bx = wx - half, by = wy - half;
    // The box corner is split into its whole pixel and the rest: 95.5 gives an origin of 95 and a
    // corner weight of 0.5.
    gradOriginX = float(int(bx)), gradOriginY = float(int(by));
    gradCornerX = 1 - (bx - float(int(bx))), gradCornerY = 1 - (by - float(int(by)));
    // Now the dab itself is moved. This has to follow the gradient's measurements, which need the
    // original position, and precede the box corner below.
    b.formsdvig.calculate(x, y);
  }
  const float s = b.size.val2;
  // A round dab of size 50 gives 27, so the box is 54 wide, the same as the side dabPasses sets
  // for its viewport.
  const float h = 0.5f * dabBoxSize(b, s) + 2;
  const float X1 = x - h, Y1 = y - h;
  const _brush* main = currentBrush >= 0 && currentBrush < int(brushf.size())
                           ? &brushf[size_t(currentBrush)]
                           : nullptr;
  // The partner of a masking double brush writes the mask only; the main
  // brush's dabs are then held under it.
  const bool masking = main && main->doubleOn && !partnerPaints(*main);
  // While cm is 1 the partner's dabs go to the mask textures; while it is 0 the main brush writes
  // the stroke textures and reads that mask.
  const bool maskTarget = masking && cm == 1;
  const bool maskReader = masking && cm == 0;
  std::vector<uint32_t>& targets = maskTarget ? maskTextures : strokeTextures;
  // A partner brings its own falloff.
  const bool usePartnerImages = main && main->doubleOn && &b != main;

  // The form's turn and squeeze, mirrored with the view and the symmetry.
  const bool viewMirrored = doc[cd].mirrorView != 0;
  const bool reflect = mirrorReflecting();
  // Each reflection reverses the sense of rotation, so a mirrored view together with a reflecting
  // symmetry leaves the angle as it was.
  float offsetAngle = b.formsdvig.offsetAngle;
  if (viewMirrored) offsetAngle = -offsetAngle;
  if (reflect) offsetAngle = -offsetAngle;
  const float base = (b.angle.val2 + 180) * float(M_PI) / 180;
  float qx = b.squeeze.val2, qy = b.squeeze2.val2;
  // The flips are carried by the sign of the squeeze and cancel in pairs: a mirrored view with
  // flipX set leaves qx positive.
  if (viewMirrored) qx = -qx;
  if (b.formsdvig.flipX) qx = -qx;
  if (b.formsdvig.flipY) qy = -qy;
  if (reflect) qy = -qy;
  float sx = X1, sy = Y1;
  // The box corner is run through the offset just to measure it: sx - X1 and sy - Y1 are sent to
  // the shader, divided by 40.
  b.formsdvig.calculate(sx, sy);
  // How a colour form's colour goes into the dab colour, as the CPU form
  // dab works it out per dab.
  const bool doHue = std::fabs(b.hueShift.val2 - 0.5f) > 0.001f;
  // The shifts are neutral at 0.5, and a difference of up to 0.001 still counts as neutral.
  const bool doSat = std::fabs(b.saturationShift.val2 - 0.5f) > 0.001f;
  const bool doBri = std::fabs(b.brightnessShift.val2 - 0.5f) > 0.001f;
  const bool hsb = doHue || doSat || doBri;
  const bool normMode = b.formColorMode == 0 && b.formColorBlend == 0 && !hsb && doc[cd].colorMode == 0;

  const int images = usePartnerImages ? 1 : 0;
  // Only a missing image is made here. After the falloff or gradient changes, the texture has to
  // be made again by its own create call, as a name other than 0 is taken as current.
  if (!form && b.hardnessCurveOn && falloffTextures[images] == 0) createCircleFadeTexture(images);
  const bool gradient = b.gradientMode != -1;
  // Form colour mode 2 takes its colours from the brush gradient too.
  const bool gradientRead = gradient || (form && formBpp == 4 && b.formColorMode == 2);
  if (gradientRead && gradientTextures[images] == 0) createBrgradTexture(images);
  const bool noise = b.hardnessNoise && !b.hardnessCurveOn && b.tipKind == 1;

  // The brush texture at its scaled size, and the document's paper.
  const int engine = cm == 1 ? 1 : 0;
  int texW = 1, texH = 1, texBpp = 1;
  bool texOn = false;
  if (b.textureOn && b.textureIndex >= 0 && b.textureIndex < numberOfTextures &&
      b.textureIndex < int(texturef.size())) {
    // Called for each dab, since the size can vary when it is random; it returns early while its
    // key is unchanged.
    createBrushTexture(engine);
    const _texture& t = texturef[size_t(b.textureIndex)];
    const float side = b.textureRandomSize ? b.textureScale.val2 : b.textureScale.val;
    // The size must be worked out just as createBrushTexture does it, because the shader fetches
    // the scaled copy texel by texel.
    t.getTextureWidthHeightByScale(std::clamp(int(side), 1, 4096), texW, texH);
    texOn = brushTextures[2 * engine] != 0 && texW > 0 && texH > 0;
    texBpp = brushTextures[2 * engine + 1] ? t.channels : 1;
  }
  const _doctex& paper = doc[cd].paperTexture;
  const bool paperOn = paper.enabled && b.usePaperTexture && paper.brushData && paper.width > 0 &&
                       paper.height > 0;
  if (paperOn) createDcdtexTexture();

  // The uploads come before this point, as they rebind textures on the active unit and would
  // disturb the bindings of a pass.
  glUseProgram(progCircle);
  glDisable(GL_TEXTURE_2D);
  // With blending off the shader's output replaces the texel; it has already mixed in the old
  // value, read through mTexture.
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  const GLuint p = progCircle;
  // A name the program does not use gives location -1, and setting that is silently ignored by
  // OpenGL.
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  for (const _gpudabpass& pass : dabPasses(X1, Y1, dabBoxSize(b, s), tileCols, tileRows)) {
    const size_t tile = size_t(pass.row * tileCols + pass.col);
    if (tile < tileFlags.size()) tileFlags[tile] = 1;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[tile], 0);
    // The viewport may start at a negative position or run past the tile; OpenGL draws just the
    // part inside the attached texture.
    glViewport(pass.vx, pass.vy, pass.side, pass.side);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, targets[tile]);
    glUniform1i(u("mTexture"), 3);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, form ? formGrey : falloffTextures[images]);
    glUniform1i(u("formTexture"), 4);
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, selectTextures[tile]);
    glUniform1i(u("selectTexture"), 8);
    glActiveTexture(GL_TEXTURE10);
    glBindTexture(GL_TEXTURE_2D, maskTextures[tile]);
    glUniform1i(u("maskTexture"), 10);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, engine == 1 ? partnerBlendTexture : blendTexture);
    glUniform1i(u("blendTexture"), 5);
    glUniform1f(u("brush_coloramount_cur"), b.colorAmount.val2);
    glUniform1i(u("blend_mixed"), mixedColourReady);
    glUniform1i(u("domask"), maskTarget ? 1 : 0);
    glUniform1i(u("havemask"), maskReader ? 1 : 0);
    glUniform1i(u("brush_invertmask"), b.invertMask ? 1 : 0);
    glUniform1f(u("brush_dbleffect_cur"), b.doubleEffect.val2);
    glUniform1f(u("texsize"), float(tileSize));
    glUniform1i(u("dcd_select"), doc[cd].selectionActive ? 1 : 0);
    glUniform1f(u("XX"), pass.ox);
    glUniform1f(u("YY"), pass.oy);
    glUniform1i(u("border"), 2);
    glUniform1f(u("sz"), s);
    glUniform1f(u("maxbrushsize"), float(workSize));
    glUniform1f(u("brush_opacity_cur"), b.opacity.val2 / 255);
    glUniform1f(u("brush_transparency_cur"), b.blending.val2);
    glUniform1i(u("brush_brmode"), b.tipKind);
    glUniform4f(u("brush_curcolor"), color.r / 255, color.g / 255, color.b / 255, color.a);
    glUniform1f(u("brush_hardness_cur"), b.hardness.val2);
    glUniform1f(u("brush_hardness_graph"), b.hardnessCurveOn ? 1.f : 0.f);
    glUniform1i(u("brush_antialiasing"), antialiasing ? 1 : 0);
    glUniform1i(u("dilurfl"), dilurfl);
    glUniform1i(u("colormode"), doc[cd].colorMode);
    // The remainder lies between 0 and 999, so the seed runs from 0.1 to 10.09 and is never 0.
    glUniform1f(u("random_seed"), float(std::rand() % 1000 + 10) / 100);
    glUniform1f(u("X1"), X1);
    glUniform1f(u("Y1"), Y1);
    // The fraction lost by the whole-pixel viewport: an ox of 12.25 puts the viewport at 12 and
    // gives dx = 0.75, while a whole ox gives 1.
    glUniform1f(u("dx"), 1 - (pass.ox - float(int(pass.ox))));
    glUniform1f(u("dy"), 1 - (pass.oy - float(int(pass.oy))));
    glUniform1f(u("size"), float(pass.side));
    // The first pair includes the offset's own turn, the second is the brush angle alone.
    glUniform1f(u("cosm"), std::cos(base - offsetAngle));
    glUniform1f(u("sinm"), std::sin(base - offsetAngle));
    glUniform1f(u("cosm2"), std::cos(base));
    glUniform1f(u("sinm2"), std::sin(base));
    glUniform1f(u("brush_squeezex"), squeezeFactor(qx));
    glUniform1f(u("brush_squeezey"), squeezeFactor(qy));
    glUniform1i(u("brush_formsdvig_affectgrads"), b.formsdvig.affectGradients);
    glUniform1f(u("brush_formsdvig_rad"), b.formsdvig.distance);
    glUniform1f(u("brush_formsdvig_xoffset"), (sx - X1) / 40);
    glUniform1f(u("brush_formsdvig_yoffset"), (sy - Y1) / 40);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_1D, gradientTextures[images]);
    glUniform1i(u("brgradTexture"), 7);
    glUniform1i(u("brush_grad_usesingle"), gradient ? b.gradientMode : -1);
    glUniform1f(u("brush_grad_cur"), b.gradientPos.val2);
    glUniform1i(u("brush_hardness_noise"), noise ? 1 : 0);
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, texOn ? brushTextures[2 * engine] : 0);
    glUniform1i(u("brtexTexture"), 6);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, texOn && texBpp > 2 ? brushTextures[2 * engine + 1] : 0);
    glUniform1i(u("brtexTextureRGBA"), 2);
    glUniform1i(u("brush_enabletexture"), texOn ? 1 : 0);
    glUniform1i(u("brush_texture_sizex"), texOn ? texW : 1);
    glUniform1i(u("brush_texture_sizey"), texOn ? texH : 1);
    glUniform1f(u("brush_texoffsetx"), float(std::clamp(b.textureOffset[0], 0, 999999)));
    glUniform1f(u("brush_texoffsety"), float(std::clamp(b.textureOffset[1], 0, 999999)));
    glUniform1i(u("brush_texmirror"), b.textureMirror ? 1 : 0);
    glUniform1i(u("brush_texturemode"), b.textureBlend);
    glUniform1f(u("brush_texeffect_cur"), b.texture.val2);
    glUniform1i(u("brush_texAffect_opa"), b.textureAffectsOpacity ? 1 : 0);
    glUniform1i(u("brush_texAffect_tra"), b.textureAffectsTransparency ? 1 : 0);
    glUniform1i(u("brush_texAffect_col"), b.textureAffectsColor ? 1 : 0);
    glUniform1i(u("brtex_bpp"), texBpp);
    glActiveTexture(GL_TEXTURE9);
    glBindTexture(GL_TEXTURE_2D, paperOn ? paperTexture : 0);
    glUniform1i(u("dcdtexTexture"), 9);
    glUniform1i(u("dcdtex_enabletexture"), paperOn && paperTexture ? 1 : 0);
    // The paper's values are set only when it is in use; otherwise the enable flag sent just
    // before is 0.
    if (paperOn) {
      glUniform1i(u("dcdtex_texture_sizex"), paper.width);
      glUniform1i(u("dcdtex_texture_sizey"), paper.height);
      glUniform1f(u("dcdtex_texoffsetx"), float(paper.offsetXPx));
      glUniform1f(u("dcdtex_texoffsety"), float(paper.offsetYPx));
      glUniform1i(u("dcdtex_mirror"), paper.mirrored ? 1 : 0);
      glUniform1i(u("dcdtex_texturemode"), b.paperBlend);
      glUniform1f(u("dcdtex_texeffect_cur"), b.paperTexture.val2);
    }
    if (form) {
      glActiveTexture(GL_TEXTURE11);
      glBindTexture(GL_TEXTURE_2D, formColour);
      glUniform1i(u("formTexture_color"), 11);
      glUniform1i(u("form_bpp"), formBpp);
      glUniform1i(u("brush_brformcolor_mode"), b.formColorMode);
      glUniform1i(u("brush_brformcolor_blmode"), b.formColorBlend);
      glUniform1f(u("brush_brformcolor_cur"), b.formColor.val2);
      glUniform1i(u("brform_normmodeFl"), normMode ? 1 : 0);
      glUniform4f(u("secondcolor"), secondcolor.r / 255, secondcolor.g / 255, secondcolor.b / 255, 1);
      glUniform1f(u("brush_hue_cur"), b.hueShift.val2);
      glUniform1f(u("brush_sat_cur"), b.saturationShift.val2);
      glUniform1f(u("brush_bri_cur"), b.brightnessShift.val2);
      glUniform1i(u("brform_dohue"), doHue ? 1 : 0);
      glUniform1i(u("brform_dosat"), doSat ? 1 : 0);
      glUniform1i(u("brform_dobri"), doBri ? 1 : 0);
      glUniform1i(u("brform_somehsbFl"), hsb ? 1 : 0);
      glUniform2f(u("form_gradshift"), gradShiftX, gradShiftY);
      glUniform2f(u("form_gradorigin"), gradOriginX, gradOriginY);
      glUniform2f(u("form_gradcorner"), gradCornerX, gradCornerY);
      glUniform1i(u("form_subpixel"), b.jitter.val2 < 2 ? 1 : 0);
    }
    // A blurring brush paints the picture its blur passes left; one of all
    // brush colour picks nothing up, so it has no picture of this dab and
    // paints its colour flat.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, currentBlurTexture(engine));
    glUniform1i(u("blurTexture"), 1);
    // Blur needs a blur value under 0.99 and a colour amount other than 1, and is left out for
    // mask dabs.
    const bool blurs = b.blur.val2 < 0.99f && b.colorAmount.val2 != 1 && !maskTarget;
    glUniform1i(u("blur_enable"), blurs ? 1 : 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The next dab, or the next pass, may read the texels just written, so the writes have to be
    // finished first.
    barrier();
    ++dabPassCount;
    // The stroke's end merges the tiles it reached, whether or not the
    // changed rectangle was followed (direct canvas mode does not).
    if (tile < tileFlags.size()) tileFlags[tile] = 1;
  }
  // Mask dabs leave the stroke textures untouched, so they do not clear the flag. canvasDilurfl
  // reads it to tell whether a stroke is there to show.
  if (!maskTarget) strokeTexturesClear = 0;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Unit 0 is made active again, so that later code binding a texture without choosing a unit does
  // not land on one of the dab's.
  glActiveTexture(GL_TEXTURE0);
}

// The buffer must hold w * h * 4 values, 1024 for a block of 16 by 16. A tile outside the list
// leaves it unwritten, so the caller should not count on zeros.
void _mshaders::readStroke16(int tile, int x, int y, int w, int h, uint16_t* rgba) {
  if (tile < 0 || tile >= int(strokeTextures.size())) return;
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         strokeTextures[size_t(tile)], 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_SHORT, rgba);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
