// Reading the GPU stroke back into the engine's 8-bit stroke buffer, tile
// by tile over the document's refresh rectangle.
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "brush/brush_globals.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

void _mshaders::readDataFromShaderToLdataf(bool force) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || brushUnsupported || !doc) return;
  useStandartRender();
  _DOCUMENT& d = doc[cd];
  if (!force && directCanvas) {
    d.needUpload.store(0);
    return;
  }
  _canvas& c = d.canvas;
  const int w = c.width, h = c.height;
  c.putx1 = std::clamp(c.putx1, 0, w);
  c.putx2 = std::clamp(c.putx2, 0, w);
  c.puty1 = std::clamp(c.puty1, 0, h);
  c.puty2 = std::clamp(c.puty2, 0, h);
  if (c.putx1 >= c.putx2 || c.puty1 >= c.puty2) return;
  if (tileCols == 0 || !progSimple || strokeCanvas.size() < size_t(w) * size_t(h) * 4) return;
  if (readBuffer.size() < size_t(tileSize) * size_t(tileSize) * 4) return;

  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cornersTexture, 0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, tileSize, tileSize);
  glUseProgram(progSimple);
  glUniform1i(glGetUniformLocation(progSimple, "tex"), 1);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (const _gputilepart& p : tileParts(c.putx1, c.puty1, c.putx2, c.puty2, tileCols, tileRows)) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, strokeTextures[size_t(p.row * tileCols + p.col)]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glReadPixels(p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer.data());
    for (int k = 0; k < p.h; ++k) {
      const size_t y = size_t(p.row) * size_t(tileSize) + size_t(p.y + k);
      const size_t x = size_t(p.col) * size_t(tileSize) + size_t(p.x);
      std::memcpy(&strokeCanvas[(y * size_t(w) + x) * 4], &readBuffer[size_t(k) * size_t(p.w) * 4],
                  size_t(p.w) * 4);
    }
    ++readParts;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  useStandartRender();
}
