// Reading the GPU stroke back into the document's 16-bit stroke buffer,
// tile by tile over the document's refresh rectangle, so that the live
// composite and the merge at the stroke end take GPU dabs as they take CPU
// ones; and the hybrid composite, which lays the current layer with its
// stroke over the under-layer on the GPU and reads the result into the
// document's render buffer.
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "brush/brush_globals.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/layer_actions.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

// The current document with its stroke rectangle clamped to the canvas; null
// for an unforced read in direct canvas mode, which only clears the upload
// request (the canvas is drawn from the tiles).
_DOCUMENT* strokeReadDocument(bool force, bool directCanvas) {
  // doc is not tested here, so the callers must do it first.
  _DOCUMENT& d = doc[cd];
  if (!force && directCanvas) {
    d.needUpload.store(0);
    return nullptr;
  }
  _canvas& c = d.canvas;
  // c refers to the document's own canvas, so the clamped rectangle stays there after the read.
  c.putx1 = std::clamp(c.putx1, 0, c.width);
  c.putx2 = std::clamp(c.putx2, 0, c.width);
  c.puty1 = std::clamp(c.puty1, 0, c.height);
  c.puty2 = std::clamp(c.puty2, 0, c.height);
  return &d;
}

}  // namespace

void _mshaders::readDataFromShaderToLdataf(bool force) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || brushUnsupported || !doc) return;
  useStandartRender();
  _DOCUMENT* read = strokeReadDocument(force, directCanvas);
  if (!read) return;
  const _canvas& c = read->canvas;
  readStrokeRect(c.putx1, c.puty1, c.putx2, c.puty2);
}

// Repeats the guards and the clamping of readDataFromShaderToLdataf, so it can also be called
// directly with a rectangle that hangs over the canvas; one that is empty after clamping reads
// nothing.
void _mshaders::readStrokeRect(int x1, int y1, int x2, int y2) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || brushUnsupported || !doc) return;
  _DOCUMENT& d = doc[cd];
  const int w = d.canvas.width, h = d.canvas.height;
  x1 = std::clamp(x1, 0, w);
  x2 = std::clamp(x2, 0, w);
  y1 = std::clamp(y1, 0, h);
  y2 = std::clamp(y2, 0, h);
  if (x1 >= x2 || y1 >= y2) return;
  if (tileCols == 0 || !d.ldataf) return;
  const size_t T = size_t(tileSize);
  // A texel takes 8 bytes, four channels of 16 bits, and no part is larger than a tile, so one
  // tile's worth serves every part.
  if (readBuffer.size() < T * T * 8) readBuffer.assign(T * T * 8, 0);
  uint16_t* texels = reinterpret_cast<uint16_t*>(readBuffer.data());

  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  // A row is p.w * 8 bytes, so this alignment adds no padding and src below can step by exactly
  // p.w * 4 values.
  glPixelStorei(GL_PACK_ALIGNMENT, 2);
  for (const _gputilepart& p : tileParts(x1, y1, x2, y2, tileCols, tileRows)) {
    // One framebuffer serves all the tiles: each tile's stroke texture is attached in turn and
    // read from there.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           strokeTextures[size_t(p.row * tileCols + p.col)], 0);
    glReadPixels(p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_SHORT, texels);
    for (int k = 0; k < p.h; ++k) {
      // Turns a texel of the tile into a canvas pixel: in tile row 1, with p.y = 10 and k = 2, y
      // is T + 12. The buffer's rows are w pixels long, not a multiple of T.
      const size_t y = size_t(p.row) * T + size_t(p.y + k);
      const size_t x = size_t(p.col) * T + size_t(p.x);
      uint16_t* dst = d.ldataf + (y * size_t(w) + x) * 4;
      const uint16_t* src = texels + size_t(k) * size_t(p.w) * 4;
      // A texel no dab reached leaves the buffer's pixel as it is: the
      // buffer's own empty value differs from the texture's zero.
      for (int i = 0; i < p.w; ++i)
        if (src[i * 4 + 3] != 0) std::memcpy(dst + i * 4, src + i * 4, 8);
    }
    ++readParts;
  }
  // 4 is OpenGL's default, put back for later reads elsewhere.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void _mshaders::afterDabs(bool force) {
  if (!Enable(1) || strokeTexturesClear) return;
  // calcDots runs before the read, so that the read sees its result. In direct canvas mode it is
  // skipped, and an unforced read then just clears the upload request.
  if (!directCanvas) calcDots(false);
  readDataFromShaderToLdataf(force);
}

bool _mshaders::hybridEnable() const { return hybridAllowed && !directCanvas && !brushUnsupported; }

// The document's half of the test, where hybridEnable looks at the settings and the brush: the
// current layer must be a plain one, neither clipping, mask nor folder, with quick mask off.
bool _mshaders::hybridCanbe() const {
  if (!doc) return false;
  const _DOCUMENT& d = doc[cd];
  if (!d.layers || d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return false;
  const _layer& l = d.layers[d.currentLayer];
  if (l.clipping || l.isMask || l.isFolder || d.quickMask.on) return false;
  // The layer next above, by arrange, must not be clipping either; having no layer there passes.
  const int above = d.findId(l.arrange + 1);
  return above < 0 || above >= kLayerSlots || !d.layers[above].clipping;
}

void _mshaders::readDataFromShaderToRenderdata(bool force) {
  if (makePreviewBlackNOWfl || !gpuOn || !shadersReady || brushUnsupported || !doc || !progHybr)
    return;
  useStandartRender();
  _DOCUMENT* read = strokeReadDocument(force, directCanvas);
  if (!read) return;
  _DOCUMENT& d = *read;
  _canvas& c = d.canvas;
  const int w = c.width;
  if (c.putx1 >= c.putx2 || c.puty1 >= c.puty2 || tileCols == 0 || !d.renderdata || !d.layers)
    return;
  const _layer& l = d.layers[d.currentLayer];
  const size_t T = size_t(tileSize);
  // The result needs just 4 bytes a texel, but the buffer is made at 8, the size readStrokeRect
  // needs, so the two reads can share it without growing it again.
  if (readBuffer.size() < T * T * 4) readBuffer.assign(T * T * 8, 0);

  const GLuint p = progHybr;
  glUseProgram(p);
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  // cornersTexture serves as the drawing target here, so what it held in the drawn area is
  // overwritten, tile after tile.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cornersTexture, 0);
  // With blending off the program's output lands as it is, unmixed with the previous tile's pixels
  // in the same target.
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, tileSize, tileSize);
  // The units 1 to 4 given here must match the order of inputs in the loop below: under-layer,
  // layer, stroke, selection.
  glUniform1i(glGetUniformLocation(p, "undertex"), 1);
  glUniform1i(glGetUniformLocation(p, "laytex"), 2);
  glUniform1i(glGetUniformLocation(p, "mtex"), 3);
  glUniform1i(glGetUniformLocation(p, "selecttex"), 4);
  glUniform1i(glGetUniformLocation(p, "layer_blendmode"), l.blendmode);
  // Without a brush the blend mode falls back to 0 and, below, the eraser to off.
  glUniform1i(glGetUniformLocation(p, "brush_blendmode"), brush ? brush->blendMode : 0);
  glUniform1f(glGetUniformLocation(p, "layer_opacity"), getLayerOpacity(d.currentLayer));
  glUniform1i(glGetUniformLocation(p, "dcd_select"), d.selectionActive ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "brush_eraser"), brush && brush->eraser ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "layer_preserveopacity"), l.preserveopacity ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "dilurfl"), dilurfl);
  glUniform1i(glGetUniformLocation(p, "colormode"), d.colorMode);
  // The attribute pointer takes the buffer bound at the time of the call, so quadBuffer has to be
  // bound before it.
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Only the part read back is drawn.
  glEnable(GL_SCISSOR_TEST);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  uint8_t* pixels = readBuffer.data();
  for (const _gputilepart& part : tileParts(c.putx1, c.puty1, c.putx2, c.puty2, tileCols, tileRows)) {
    const size_t tile = size_t(part.row * tileCols + part.col);
    const uint32_t inputs[4] = {underTextures[tile], layerTextures[tile], strokeTextures[tile],
                                selectTextures[tile]};
    for (int k = 0; k < 4; ++k) {
      glActiveTexture(GLenum(GL_TEXTURE1 + k));
      glBindTexture(GL_TEXTURE_2D, inputs[k]);
    }
    glScissor(part.x, part.y, part.w, part.h);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Reading into client memory waits for the draw just issued, so the part is finished before it
    // is copied and the target is free for the next tile.
    glReadPixels(part.x, part.y, part.w, part.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int k = 0; k < part.h; ++k) {
      const size_t y = size_t(part.row) * T + size_t(part.y + k);
      const size_t x = size_t(part.col) * T + size_t(part.x);
      // Whole rows are copied, empty texels too: this is the finished composite, unlike the stroke
      // read, which must skip texels no dab reached.
      std::memcpy(d.renderdata + (y * size_t(w) + x) * 4, pixels + size_t(k) * size_t(part.w) * 4,
                  size_t(part.w) * 4);
    }
    ++readParts;
  }
  // Left on, the scissor would cut later draws and clears down to the last part's rectangle.
  glDisable(GL_SCISSOR_TEST);
  for (int k = 4; k >= 1; --k) {
    glActiveTexture(GLenum(GL_TEXTURE0 + k));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  useStandartRender();
}
