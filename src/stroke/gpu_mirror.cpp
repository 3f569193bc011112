// The GPU mirror of the current document: per 1024-pixel tile its layer,
// under-layer, selection, stroke and stroke-mask textures, kept current by
// uploads from the CPU copies.
#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "aids/mirror.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "platform/gl_utils.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

constexpr int kT = _mshaders::kTileSide;

// The rectangle clipped to the document; x1 < 0 takes all of it. False
// when nothing is left.
bool clipToDocument(int& x1, int& y1, int& x2, int& y2, int w, int h) {
  // A rectangle that merely starts left of the document also has x1 < 0, so it too widens to the
  // full document. Callers use -1 with zeros for "everything".
  if (x1 < 0) {
    x1 = 0;
    y1 = 0;
    x2 = w;
    y2 = h;
  }
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, w);
  y2 = std::min(y2, h);
  return x1 < x2 && y1 < y2;
}

// The part's x and y are local to the tile texture, and data holds p.w by p.h pixels with no
// padding between rows. The alignment of 1 is needed for that: a one-byte selection row 5 pixels
// wide would otherwise be read as 8 bytes, shearing the picture. The GL default of 4 is put back
// for other uploads.
void subImage(uint32_t texture, const _gputilepart& p, GLenum format, const void* data) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, format, GL_UNSIGNED_BYTE, data);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Renders into texture through the shared framebuffer over a whole tile.
void bindTarget(uint32_t texture) {
  // The framebuffer stays bound and the viewport stays at a full tile on return, so callers must
  // restore their own state; readTile binds framebuffer 0 again itself.
  if (g_frameBuffer == 0) glGenFramebuffers(1, &g_frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, g_frameBuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glViewport(0, 0, kT, kT);
}

}  // namespace

// The quotient is truncated before 1 is added, so 1000 pixels give 1 column, 2500 give 3, and
// exactly 1024 give 2, the second lying wholly outside the document.
void _mshaders::gridFor(int width, int height, int& cols, int& rows) {
  cols = int(double(width) / kT) + 1;
  rows = int(double(height) / kT) + 1;
}

// Cuts a half-open rectangle in document pixels into one piece per tile, each with its grid cell,
// its tile-local corner and its size. With x from 1000 to 1100 and y from 0 to 10, the result is
// column 0 at x 1000, 24 wide, and column 1 at x 0, 76 wide. An empty rectangle gives no parts.
std::vector<_gputilepart> _mshaders::tileParts(int x1, int y1, int x2, int y2, int cols,
                                               int rows) {
  std::vector<_gputilepart> parts;
  if (x1 >= x2 || y1 >= y2) return parts;
  for (int r = y1 / kT; r <= y2 / kT; ++r) {
    if (r < 0 || r >= rows) continue;
    const int top = std::max(y1, r * kT), bottom = std::min(y2, r * kT + kT);
    if (top >= bottom) continue;
    // The loop includes the tile at x2 / kT although x2 itself is excluded. When x2 is a multiple
    // of the tile side that last tile gets left >= right and is dropped below.
    for (int c = x1 / kT; c <= x2 / kT; ++c) {
      if (c < 0 || c >= cols) continue;
      const int left = std::max(x1, c * kT), right = std::min(x2, c * kT + kT);
      if (left >= right) continue;
      parts.push_back({c, r, left - c * kT, top - r * kT, right - left, bottom - top});
    }
  }
  return parts;
}

bool _mshaders::mirrorsCurrent() const {
  // The grid stays the user document's while the mixing pad, document 0,
  // is current; the pad reaches it only through its textures in tile 0.
  return cd != 0 || padSwapped_ || buildingPad_;
}

// Sizes the flags as well as zeroing them, so it must run after tileCols and tileRows are set;
// calcDots and the merge index them as row * tileCols + col.
void _mshaders::resetDots() { tileFlags.assign(size_t(tileCols) * size_t(tileRows), 0); }

// Only a change in tile counts rebuilds the grid: going from 1500 to 1600 pixels wide keeps 2
// columns, and the textures keep their contents. The document must exist, since doc is read
// without a test.
bool _mshaders::gridCurrent() {
  int cols = 0, rows = 0;
  gridFor(doc[cd].canvas.width, doc[cd].canvas.height, cols, rows);
  if (cols != tileCols || rows != tileRows) docInit();
  return tileCols != 0;
}

void _mshaders::docInit() {
  if (!Enable(0) || !doc || (cd == 0 && !buildingPad_)) return;
  // The pad's textures must not go with the grid.
  if (padSwapped_) returnFromMixer(false);
  _DOCUMENT& d = doc[cd];
  // The old textures go first because deleteTileTextures also zeroes tileCols and tileRows, which
  // gridFor then sets anew.
  deleteTileTextures();
  const int w = d.canvas.width, h = d.canvas.height;
  gridFor(w, h, tileCols, tileRows);
  resetDots();
  const size_t n = size_t(tileCols) * size_t(tileRows);
  strokeTextures.assign(n, 0);
  layerTextures.assign(n, 0);
  underTextures.assign(n, 0);
  selectTextures.assign(n, 0);
  maskTextures.assign(n, 0);
  // The five textures take about 18 MB a tile (8 + 4 + 3 + 1 + 2 bytes a pixel), so a 2500 by 2000
  // document, 3 by 2 tiles, needs about 108 MB.
  for (size_t i = 0; i < n; ++i) {
    makeEmptyTexture(strokeTextures[i], GL_RGBA16, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
    makeEmptyTexture(layerTextures[i], GL_RGBA8, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
    makeEmptyTexture(underTextures[i], GL_RGB8, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
    makeEmptyTexture(selectTextures[i], GL_R8, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
    makeEmptyTexture(maskTextures[i], GL_R16, kT, kT, GL_CLAMP_TO_BORDER, GL_NEAREST, GL_NEAREST);
  }
  // The uploads below stop at the document edge, so the rest of an edge tile keeps what is cleared
  // here. In a document 1500 pixels wide, the second column receives 476 pixels and its other 548
  // stay zero.
  for (size_t i = 0; i < n; ++i) {
    clearTexture(&strokeTextures[i]);
    clearTexture(&selectTextures[i]);
    clearTexture(&layerTextures[i]);
    clearTexture(&underTextures[i]);
    clearTexture(&maskTextures[i]);
  }
  clearTexture(&blendTexture);
  clearTexture(&partnerBlendTexture);
  clearTexture(&pickareaTexture);
  for (uint32_t& t : blurTextures) clearTexture(&t);
  clearTexture(&cornersTexture);
  strokeTexturesClear = 1;
  // The uploads come last: they return at once while tileCols is 0, and the clears above would
  // wipe them.
  copyUnderlayerToTextures(-1, 0, 0, 0);
  if (d.layers) copyLayerToTextures(&d.layers[d.currentLayer], -1, 0, 0, 0);
  copyMdatToTextures(-1, 0, 0, 0);
}

// Only the current layer is mirrored, so a call for another layer does nothing. The rectangle is
// in document pixels; the layer's offset turns it into positions in the layer's own tile grid.
void _mshaders::copyLayerToTextures(_layer* layer, int x1, int y1, int x2, int y2) {
  if (!Enable(0) || !layer || !doc || tileCols == 0 || !mirrorsCurrent()) return;
  _DOCUMENT& d = doc[cd];
  if (!d.layers || layer != &d.layers[d.currentLayer]) return;
  if (!clipToDocument(x1, y1, x2, y2, d.canvas.width, d.canvas.height)) return;
  // The colour for places where the layer has no pixels stored: transparent for an ordinary layer,
  // opaque black or white for a mask, according to maskBlack.
  uint8_t empty[4] = {0, 0, 0, 0};
  if (layer->isMask) {
    const uint8_t v = layer->maskBlack ? 0 : 255;
    empty[0] = empty[1] = empty[2] = v;
    empty[3] = 255;
  }
  std::vector<uint8_t> buf;
  for (const _gputilepart& p : tileParts(x1, y1, x2, y2, tileCols, tileRows)) {
    buf.resize(size_t(p.w) * size_t(p.h) * 4);
    for (int row = 0; row < p.h; ++row) {
      uint8_t* out = &buf[size_t(row) * size_t(p.w) * 4];
      const int64_t gy = int64_t(p.row) * kT + p.y + row + layer->offsetY;
      int col = 0;
      while (col < p.w) {
        // A layer offset can make gx negative, and the double remainder below still yields 0 to
        // tileSize - 1. For gx = -1 it gives tileSize - 1, so the run is 1 pixel and the next one
        // starts at gx 0.
        const int64_t gx = int64_t(p.col) * kT + p.x + col + layer->offsetX;
        // Pixels of this row up to the end of the grid tile.
        int run = tilegrid::tileSize - int(((gx % tilegrid::tileSize) + tilegrid::tileSize) %
                                           tilegrid::tileSize);
        run = std::min(run, p.w - col);
        const uint8_t* src = nullptr;
        // Positions outside the layer's grid leave src null and get the empty colour, as do tiles
        // without pixels. The shifts and masks below rely on both coordinates being non-negative
        // here.
        if (gx >= 0 && gy >= 0 && gx < tilegrid::gridPixels && gy < tilegrid::gridPixels &&
            layer->tiles) {
          const int slot = int(gx >> tilegrid::tileShift) + (int(gy >> tilegrid::tileShift)
                                                             << tilegrid::gridShift);
          if (const uint8_t* px = layer->tiles[slot].pixels)
            src = px + (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize +
                        size_t(gx & tilegrid::tileMask)) * 4;
        }
        if (src) {
          std::memcpy(out + size_t(col) * 4, src, size_t(run) * 4);
        } else {
          for (int k = 0; k < run; ++k) std::memcpy(out + size_t(col + k) * 4, empty, 4);
        }
        // A run is at least 1 pixel, so the loop always moves on and ends exactly at p.w.
        col += run;
      }
    }
    subImage(layerTextures[size_t(p.row * tileCols + p.col)], p, GL_RGBA, buf.data());
  }
}

// The under-layer is one document-sized buffer of 4-byte pixels with no offset, so whole rows of a
// part are copied at once. Its alpha is sent but not kept, as the texture is RGB8.
void _mshaders::copyUnderlayerToTextures(int x1, int y1, int x2, int y2) {
  if (!Enable(0) || !doc || tileCols == 0 || !mirrorsCurrent()) return;
  _DOCUMENT& d = doc[cd];
  if (!d.underlayer) return;
  const int w = d.canvas.width;
  if (!clipToDocument(x1, y1, x2, y2, w, d.canvas.height)) return;
  std::vector<uint8_t> buf;
  for (const _gputilepart& p : tileParts(x1, y1, x2, y2, tileCols, tileRows)) {
    buf.resize(size_t(p.w) * size_t(p.h) * 4);
    for (int row = 0; row < p.h; ++row) {
      const size_t y = size_t(p.row) * kT + size_t(p.y + row);
      const size_t x = size_t(p.col) * kT + size_t(p.x);
      std::memcpy(&buf[size_t(row) * size_t(p.w) * 4], d.underlayer + (y * size_t(w) + x) * 4,
                  size_t(p.w) * 4);
    }
    subImage(underTextures[size_t(p.row * tileCols + p.col)], p, GL_RGBA, buf.data());
  }
}

void _mshaders::copyMdatToTextures(int x1, int y1, int x2, int y2) {
  if (!Enable(0) || !doc || tileCols == 0 || !mirrorsCurrent()) return;
  _DOCUMENT& d = doc[cd];
  // With no active selection the textures keep their old contents; the merge program is told of
  // this through dcd_select.
  if (!d.selection || !d.selectionActive) return;
  // Every tile is cleared even for a partial rectangle, so the rectangle must cover all selected
  // pixels, not just those that changed; anything outside it ends up as 0.
  for (uint32_t& t : selectTextures) clearTexture(&t);
  // The selection is 0 outside its bounding rectangle, so the whole
  // document stands in for it.
  if (y1 == -1) x1 = -1;
  const int w = d.canvas.width;
  if (!clipToDocument(x1, y1, x2, y2, w, d.canvas.height)) return;
  std::vector<uint8_t> buf;
  for (const _gputilepart& p : tileParts(x1, y1, x2, y2, tileCols, tileRows)) {
    buf.resize(size_t(p.w) * size_t(p.h));
    for (int row = 0; row < p.h; ++row) {
      const size_t y = size_t(p.row) * kT + size_t(p.y + row);
      const size_t x = size_t(p.col) * kT + size_t(p.x);
      std::memcpy(&buf[size_t(row) * size_t(p.w)], d.selection + y * size_t(w) + x,
                  size_t(p.w));
    }
    subImage(selectTextures[size_t(p.row * tileCols + p.col)], p, GL_RED, buf.data());
  }
}

// Clears stroke and mask textures in all tiles but leaves tileFlags, mergedTiles_ and layerCopied_
// alone; clearTouchedTiles resets those when it takes this path.
void _mshaders::clearShaderTexture() {
  if (!Enable(0)) return;
  for (size_t i = 0; i < strokeTextures.size(); ++i) {
    clearTexture(&strokeTextures[i]);
    clearTexture(&maskTextures[i]);
  }
  strokeTexturesClear = 1;
}

void _mshaders::clearTouchedTiles() {
  if (!Enable(0)) return;
  // A layer copied into the stroke textures reaches every tile.
  if (tileFlags.size() != strokeTextures.size() || layerCopied_) {
    clearShaderTexture();
    resetDots();
    mergedTiles_.clear();
    layerCopied_ = false;
    return;
  }
  // The merge zeroes a tile's flag while its stroke texture still holds paint, so the flags alone
  // would miss it. After a stroke on tiles 0 and 1 is merged, both flags are 0 but mergedTiles_
  // names them, and just those two are cleared.
  const bool merged = mergedTiles_.size() == tileFlags.size();
  for (size_t i = 0; i < strokeTextures.size(); ++i) {
    if (!tileFlags[i] && !(merged && mergedTiles_[i])) continue;
    clearTexture(&strokeTextures[i]);
    clearTexture(&maskTextures[i]);
    tileFlags[i] = 0;
  }
  mergedTiles_.clear();
  strokeTexturesClear = 1;
}

// Draws each layer texture over the stroke texture of the same tile, with blending off so that the
// old texels are replaced. No tileFlags are set for this; layerCopied_ makes the next
// clearTouchedTiles clear the full grid instead.
void _mshaders::copyLaytexturesToMtextures() {
  if (!Enable(0) || !progSimple) return;
  glUseProgram(progSimple);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUniform1i(glGetUniformLocation(progSimple, "tex"), 1);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  for (size_t i = 0; i < strokeTextures.size(); ++i) {
    bindTarget(strokeTextures[i]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, layerTextures[i]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  barrier();
  strokeTexturesClear = 0;
  layerCopied_ = true;
  useStandartRender();
}

// Blends the stroke textures into the layer textures on the GPU, tile by tile, limited to flagged
// tiles unless the mirror is on. The CPU copy of the layer is not touched here.
void _mshaders::copyMtexturesToLaytextures() {
  if (!Enable(0) || !progMtolay || !doc || !brush) return;
  _DOCUMENT& d = doc[cd];
  if (d.currentLayer < 0 || d.currentLayer >= kLayerSlots) return;
  const _layer& l = d.layers[d.currentLayer];
  const GLuint p = progMtolay;
  glUseProgram(p);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUniform1i(glGetUniformLocation(p, "brush_blendmode"), l.isMask ? 0 : brush->blendMode);
  glUniform1i(glGetUniformLocation(p, "dcd_select"), d.selectionActive ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "brush_eraser"), brush->eraser ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "layer_preserveopacity"), l.preserveopacity ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "layer_mask"), l.isMask ? 1 : 0);
  glUniform1i(glGetUniformLocation(p, "dilurfl"), dilurfl);
  glUniform1i(glGetUniformLocation(p, "colormode"), d.colorMode);
  glUniform1i(glGetUniformLocation(p, "mtexture"), 1);
  glUniform1i(glGetUniformLocation(p, "laytexture"), 2);
  glUniform1i(glGetUniformLocation(p, "selecttexture"), 3);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glEnableVertexAttribArray(quadAttrib);
  glVertexAttribPointer(quadAttrib, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  // With the mirror on, tiles are merged whatever their flags, so paint in a tile that calcDots
  // did not flag is still taken.
  const bool every = d.mirror && d.mirror->on;
  // The tiles merged stay known until their stroke textures are cleared.
  mergedTiles_.assign(tileFlags.size(), 0);
  for (size_t i = 0; i < layerTextures.size() && i < tileFlags.size(); ++i) {
    if (!every && !tileFlags[i]) continue;
    // The pass reads the layer texel it writes, and only that texel.
    bindTarget(layerTextures[i]);
    glViewport(0, 0, kTileSide, kTileSide);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, strokeTextures[i]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, layerTextures[i]);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, selectTextures[i]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    barrier();
    // Dropping the flag keeps a second merge from blending the same stroke again while the mirror
    // is off; calcDots must flag the tile anew first.
    tileFlags[i] = 0;
    mergedTiles_[i] = 1;
  }
  for (int unit : {3, 2, 1}) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  useStandartRender();
}

// Flags the tiles under the canvas's put rectangle while a stroke is active. Flags only add up
// here; the merge, the clears and resetDots take them away. With 3 columns, x 1000 to 1100 and y
// 1030 to 1040 flag indices 3 and 4.
void _mshaders::calcDots(bool /*all*/) {
  if (!Enable(0) || !doc || tileFlags.empty()) return;
  _canvas& c = doc[cd].canvas;
  if (!c.strokeActive.load()) return;
  for (const _gputilepart& p :
       tileParts(c.putx1, c.puty1, c.putx2, c.puty2, tileCols, tileRows))
    tileFlags[size_t(p.row * tileCols + p.col)] = 1;
}

// The position is local to the tile, and rgba must hold w * h * 4 bytes. Rows come back in the
// order subImage uploads them. 16-bit textures are reduced to 8 bits, and one-channel ones return
// their value in red.
void _mshaders::readTile(uint32_t texture, int x, int y, int w, int h, uint8_t* rgba) {
  bindTarget(texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
