// Round dabs drawn by the "circle" program into the stroke textures of
// every tile the dab box touches.
#include <GL/glew.h>

#include <cstdlib>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

std::vector<_gpudabpass> _mshaders::dabPasses(float x1, float y1, float size, int cols,
                                              int rows) {
  std::vector<_gpudabpass> passes;
  const int T = kTileSide;
  const int s = int(size);
  const int c0 = int(x1) / T, c1 = (int(x1) + s + 4) / T;
  const int r0 = int(y1) / T, r1 = (int(y1) + s + 4) / T;
  for (int i = r0; i <= r1; ++i) {
    if (i < 0 || i >= rows) continue;
    for (int j = c0; j <= c1; ++j) {
      if (j < 0 || j >= cols) continue;
      const float ox = x1 - float(j * T), oy = y1 - float(i * T);
      passes.push_back({j, i, ox, oy, int(ox), int(oy), s + 4});
    }
  }
  return passes;
}

void _mshaders::drawShader_Circle(float x, float y, _rgbaf color) {
  if (!Enable(1) || !brush || !doc || !progCircle) return;
  // A document whose size changed since its grid was built gets a new one.
  int cols = 0, rows = 0;
  gridFor(doc[cd].canvas.width, doc[cd].canvas.height, cols, rows);
  if (cols != tileCols || rows != tileRows) docInit();
  if (tileCols == 0) return;
  _brush& b = *brush;
  const float s = b.size.val2;
  const float h = 0.5f * s + 2;
  const float X1 = x - h, Y1 = y - h;
  const _brush* main = currentBrush >= 0 && currentBrush < int(brushf.size())
                           ? &brushf[size_t(currentBrush)]
                           : nullptr;
  // The partner of a masking double brush writes the mask only.
  const bool maskTarget = main && main->doubleOn && cm == 1 && !partnerPaints;
  std::vector<uint32_t>& targets = maskTarget ? maskTextures : strokeTextures;
  // A painting partner brings its own falloff.
  const bool usePartnerImages = main && main->doubleOn && partnerPaints && &b != main;

  glUseProgram(progCircle);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  const GLuint p = progCircle;
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  for (const _gpudabpass& pass : dabPasses(X1, Y1, s, tileCols, tileRows)) {
    const size_t tile = size_t(pass.row * tileCols + pass.col);
    if (tile < tileFlags.size()) tileFlags[tile] = 1;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[tile], 0);
    glViewport(pass.vx, pass.vy, pass.side, pass.side);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, targets[tile]);
    glUniform1i(u("mTexture"), 3);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, falloffTextures[usePartnerImages ? 1 : 0]);
    glUniform1i(u("formTexture"), 4);
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, selectTextures[tile]);
    glUniform1i(u("selectTexture"), 8);
    glActiveTexture(GL_TEXTURE10);
    glBindTexture(GL_TEXTURE_2D, maskTextures[tile]);
    glUniform1i(u("maskTexture"), 10);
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
    glUniform1f(u("random_seed"), float(std::rand() % 1000 + 10) / 100);
    glUniform1f(u("X1"), X1);
    glUniform1f(u("Y1"), Y1);
    glUniform1f(u("dx"), 1 - (pass.ox - float(int(pass.ox))));
    glUniform1f(u("dy"), 1 - (pass.oy - float(int(pass.oy))));
    glUniform1f(u("size"), float(pass.side));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    ++dabPassCount;
  }
  if (!maskTarget) strokeTexturesClear = 0;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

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
