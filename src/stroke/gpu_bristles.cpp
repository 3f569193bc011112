// Bristle dabs drawn by the compute program "vors": every bristle of the
// brush moves from where the previous dab left it to its place in this dab,
// in sub-steps of about a pixel, painting its trail into the stroke textures
// of the 2 x 2 block of tiles the dab lies in. The bristle records live in
// the engine's bristle texture, which the program reads and updates.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "aids/mirror.h"
#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "brush/textures.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/paper_texture.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

// The dab count each engine's previous GPU bristle dab saw: a lower count
// is a new stroke, where every bristle starts afresh.
int64_t lastBristleCounter[2] = {};

// Wraps the difference into one turn, then takes the shorter way round, so the result lies in 0 to
// 180: 350 against 10 gives 340, folded to 20.
float angleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

// True when joins are on and this dab count stands in the engine's join list, which makes
// bristleRestart start the bristles afresh at that dab. The clamp keeps the highest index read at
// 999, and a count of 0 or 1 leaves nothing to search.
bool inJoinList(const _mazok& e, int64_t counter) {
  if (!e.joinsOn.load()) return false;
  const int n = std::clamp<int>(e.joinCount, 0, 1000);
  for (int i = 1; i < n; ++i)  // entry 0 is not used
    if (e.joinIndex[i] == counter) return true;
  return false;
}

// A 1 x 1 stand-in for a block tile outside the grid: stores outside it
// are dropped and reads give transparent black.
uint32_t makeDummy(GLenum format) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexStorage2D(GL_TEXTURE_2D, 1, format, 1, 1);
  const uint16_t zero[4] = {};
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, format == GL_R16 ? GL_RED : GL_RGBA,
                  GL_UNSIGNED_SHORT, zero);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

}  // namespace

int _mshaders::bristleSubSteps(float d1, float d2, bool resetold) {
  if (resetold) return 1;
  const float n = d1 + d2 + 1;
  // A corrupt position (not a number, or far off the grid) still ends.
  if (!(n >= 1)) return 1;
  // The cap is applied while the value is still a float, because converting an infinite or huge
  // float to int is undefined.
  return int(std::min(n, 8192.0f));
}

// A count equal to the previous one is not a restart: 7 after 7 carries on, while 3 after 7 is a
// new stroke. A join hit restarts the bristles whatever the counts say.
bool _mshaders::bristleRestart(int64_t counter, int64_t previous, bool joinHit) {
  return counter <= 1 || counter < previous || joinHit;
}

// Gives 0 only for the main engine, without symmetry, when the brush angle follows and has jumped
// by more than 30 degrees since the previous dab; 350 to 25 is a gap of 35 and gives 0, while
// exactly 30 still gives 1.
int _mshaders::bristleBrokang(bool symmetry, int engine, bool angleFollows, float angle,
                              float previousAngle) {
  if (symmetry) return 1;
  if (engine == 0 && angleFollows && angleGap(angle, previousAngle) > 30) return 0;
  return 1;
}

// Picks the 2 x 2 tiles from the smaller x and the smaller y of the two box corners, so the block
// begins at or before both of them. Each entry of tiles is an index into the per-tile texture
// lists, row * cols + col, or -1 off the grid. With 4 columns and 3 rows, a block at column 3, row
// 1 gives 7, -1, -1, 11.
_gpubristleblock _mshaders::bristleBlock(float x, float y, float px, float py, int cols,
                                         int rows) {
  _gpubristleblock b;
  const int T = kTileSide;
  const int cx = int(std::min(x, px)), cy = int(std::min(y, py));
  b.col = std::max(0, cx / T);
  b.row = std::max(0, cy / T);
  // A dab past the grid's last column or row keeps the block on it.
  if (cols > 0) b.col = std::min(b.col, cols - 1);
  if (rows > 0) b.row = std::min(b.row, rows - 1);
  // The order runs round the block: corner tile, right, diagonal, below. Entry k is bound to the
  // images and samplers whose names end in k, so the order here must match what the programs
  // expect.
  const int at[4][2] = {{b.col, b.row}, {b.col + 1, b.row}, {b.col + 1, b.row + 1}, {b.col, b.row + 1}};
  for (int k = 0; k < 4; ++k) {
    const bool inside = at[k][0] >= 0 && at[k][0] < cols && at[k][1] >= 0 && at[k][1] < rows;
    b.tiles[k] = inside ? at[k][1] * cols + at[k][0] : -1;
  }
  return b;
}

// Turns inclusive last indices into half-open ranges, each starting where the one before ended.
// Ends {9, 29} with last = 24 and ample capacity give 0..10 and 10..25. An end that repeats or
// goes backwards yields an empty range. Returns how many ranges were filled, at most five; the
// rest of out is left untouched.
int _mshaders::bristleLayers(const std::vector<int32_t>& ends, int last, int capacity,
                             int out[5][2]) {
  // The records are 0 .. last; each layer end is the last index it reaches.
  // Ends read from elsewhere are kept in order and inside the records and
  // the texture.
  const int count = std::clamp(last + 1, 0, std::max(0, capacity));
  int start = 0, n = 0;
  for (size_t k = 0; k < 5 && k < ends.size(); ++k) {
    const int end = std::clamp(ends[k] + 1, start, count);
    out[n][0] = start;
    out[n][1] = end;
    ++n;
    start = end;
  }
  return n;
}

// Reads the main engine's bristle records back from the GPU and stores their average colour in the
// brush's dirtColor. Returns false and leaves the brush alone when there is nothing to average.
// The readback makes the CPU wait for the GPU, so it is costly to call often.
bool _mshaders::dirtyForBristleShad() {
  if (!brush || !brush->dirty || !brush->vors || brush->vorsCount < 0 || bristleStride == 0 ||
      bristleTexSize == 0 || !glIsTexture(bristleTextures[0]))
    return false;
  // Records lie side by side in a row and none is split across two rows. With a side of 64 and a
  // stride of 16 there are 4 to a row, so record 5 begins at row 1, float 16.
  const int side = bristleTexSize, perRow = side / bristleStride;
  const int count = std::min(brush->vorsCount + 1, perRow * side);
  // This also catches a stride wider than the texture: perRow is then 0, which makes count 0, and
  // the division by perRow below is never reached.
  if (count <= 0) return false;
  std::vector<float> texels(size_t(side) * size_t(side));
  glBindTexture(GL_TEXTURE_2D, bristleTextures[0]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  double sum[3] = {};
  for (int i = 0; i < count; ++i) {
    // Floats 11 to 13 of a record are its red, green and blue in 0..1, scaled to 0..255 at the
    // end. The offset has to stay in step with the record layout the compute programs use.
    const float* r = &texels[size_t(i / perRow) * size_t(side) + size_t(i % perRow) * size_t(bristleStride)];
    for (int k = 0; k < 3; ++k) sum[k] += r[11 + k];
  }
  brush->dirtColor.r = float(sum[0] / count * 255);
  brush->dirtColor.g = float(sum[1] / count * 255);
  brush->dirtColor.b = float(sum[2] / count * 255);
  return true;
}

// GL does not order image stores between dispatches by itself. Without this call the next pass or
// sub-step could load bristle records and pixels from before the last one.
void _mshaders::bristleBarrier() const {
  if (noImageBarrier) {
    glFlush();
    return;
  }
  // Later dispatches load what earlier ones stored, through images and
  // through samplers.
  glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
}

// Works out how far the dab has moved and turned, turns that into sub-steps, sends the dab's
// settings once, then dispatches for each sub-step, layer and parity pass. The engine's
// bristleState, bristleAngle and lastBristleCounter carry the previous dab over to the next call.
// The early returns come before any of them changes, so a skipped dab leaves the next one measured
// from the last dab drawn.
void _mshaders::drawShader_Vors(float x, float y) {
  if (!Enable(2) || !brush || !doc || !progVors || !brush->isBristle) return;
  if (!gridCurrent()) return;
  _brush& b = *brush;
  // The records are generated on first use; the check two lines down is repeated because
  // generation may still leave nothing to draw with.
  if (bristleStride == 0 || !b.vors) b.genVors();
  const int engine = cm == 1 ? 1 : 0;
  if (bristleStride == 0 || bristleTextures[engine] == 0 || !b.vors || b.vorsCount < 0) return;
  _DOCUMENT& d = doc[cd];
  _mazok& eng = mazok[engine];

  const _brush* main = currentBrush >= 0 && currentBrush < int(brushf.size())
                           ? &brushf[size_t(currentBrush)]
                           : nullptr;
  // A tied partner takes its dab count from the main engine and paints into the stroke textures.
  // An untied partner that does not paint for itself fills the mask textures instead, and the main
  // engine then reads that mask.
  const bool tied = engine == 1 && main && main->follow[0] != 0;
  const bool masking = main && main->doubleOn && !partnerPaints(*main);
  const bool maskTarget = masking && engine == 1 && !tied;
  const bool maskReader = masking && engine == 0;

  // The dab box, and how far it and its turn moved since the previous dab.
  b.formsdvig.calculate(x, y);
  const float s = b.size.val2;
  const float X = x - s / 2, Y = y - s / 2;
  // Scaled so that 512 units make half the dab: 512 * f is s / 2.
  const float f = s / 1024;
  const float turn = (180 - b.angle.val2) * float(M_PI) / 180;
  const float cosm = std::cos(turn) * f, sinm = std::sin(turn) * f;
  // Each flip negates the squeeze on its axis, so two flips on one axis cancel out.
  float qx = b.squeeze.val2, qy = b.squeeze2.val2;
  if (d.mirrorView) qx = -qx;
  if (b.formsdvig.flipX) qx = -qx;
  const bool symmetry = d.mirror && d.mirror->on;
  if (symmetry && d.mirror->flipCurrent) qy = -qy;
  if (b.formsdvig.flipY) qy = -qy;
  // The dab's corner (512, 512) after squeeze, turn and scale. Its shift since the previous dab,
  // d2, therefore catches a change of angle, size or squeeze even when the dab stays in place.
  // With s = 100, a turn of 0 and no squeeze (both 1) it is (50, 50).
  const float vx = cosm * 512 * qx - sinm * 512 * qy, vy = 512 * qx * sinm + 512 * qy * cosm;
  const float d1 = std::hypot(X - eng.bristleState[0], Y - eng.bristleState[1]);
  const float d2 = std::hypot(vx - eng.bristleState[2], vy - eng.bristleState[3]);
  // Only the turned corner is stored here. The box position in bristleState[0] and [1] must keep
  // its old value until the dispatches are done, since they choose their tile block from it.
  eng.bristleState[2] = vx;
  eng.bristleState[3] = vy;

  const _mazok& counted = tied ? mazok[0] : eng;
  const int64_t counter = counted.dabCount;
  const bool resetold =
      bristleRestart(counter, lastBristleCounter[engine], inJoinList(counted, counter));
  lastBristleCounter[engine] = counter;
  // With the old position set to the new one, the block is chosen from this dab alone and no trail
  // is drawn from the last stroke's end. d1 was measured before this, but bristleSubSteps ignores
  // it on a restart.
  if (resetold) eng.bristleState[0] = X, eng.bristleState[1] = Y;
  const int steps = bristleSubSteps(d1, d2, resetold);
  // Must run before bristleAngle is overwritten below, or the gap would come out as 0 every time.
  const int brokang = bristleBrokang(symmetry, engine, b.angleFollows != 0, b.angle.val2,
                                     eng.bristleAngle);
  eng.bristleAngle = b.angle.val2;

  // The bristles' paint goes back to the brush colour at every dab while
  // they have no colour variation, as the CPU dab has it.
  float reset[4] = {-1, 0, 0, 0};
  if (b.bristleColor.val2 < 0.01f) {
    if (b.pickUp && !strokeResetToMainColor(b)) {
      reset[0] = -2;  // their own colour
    } else if (strokeBristleColorMode(b) == -1) {
      // Clamping keeps red at 0 or above, so a real colour can't be taken for the marks -1 (leave
      // the paint as it is) and -2.
      reset[0] = std::clamp(b.brushColor.r, 0.f, 255.f) / 255;
      reset[1] = std::clamp(b.brushColor.g, 0.f, 255.f) / 255;
      reset[2] = std::clamp(b.brushColor.b, 0.f, 255.f) / 255;
      reset[3] = 1;
    }
  }

  int layers[5][2];
  const int capacity = kBristlesPerRow * std::max(0, bristleTexSize);
  const int layerCount = bristleLayers(b.bristleData, b.vorsCount, capacity, layers);
  // The part of the bristles that paints follows the current feature value against its set value:
  // 40 of 80 with vorsCount 199 gives 0.5 and an upper index of 99. A set value of 0 would divide
  // by zero, so it counts as the full share.
  const float share = b.feature.val != 0 ? b.feature.val2 / b.feature.val : 1;
  const int paintUpTo = int(float(b.vorsCount) * share);

  // Brush texture and paper.
  int texW = 1, texH = 1, texBpp = 1;
  bool texOn = false;
  if (b.textureOn && b.textureIndex >= 0 && b.textureIndex < numberOfTextures &&
      b.textureIndex < int(texturef.size())) {
    // Must come before brushTextures is looked at: texOn and texBpp depend on what it has put
    // there.
    createBrushTexture(engine);
    const _texture& t = texturef[size_t(b.textureIndex)];
    const float side = b.textureRandomSize ? b.textureScale.val2 : b.textureScale.val;
    t.getTextureWidthHeightByScale(std::clamp(int(side), 1, 4096), texW, texH);
    texOn = brushTextures[2 * engine] != 0 && texW > 0 && texH > 0;
    texBpp = brushTextures[2 * engine + 1] ? t.channels : 1;
  }
  const _doctex& paper = d.paperTexture;
  const bool paperOn = paper.enabled && b.usePaperTexture && paper.brushData && paper.width > 0 &&
                       paper.height > 0;
  if (paperOn) createDcdtexTexture();

  // Made before the dispatch loop because makeDummy binds and then unbinds a texture on the active
  // unit, which would upset bindings already set up for a dispatch.
  if (!glIsTexture(dummyImages[0])) dummyImages[0] = makeDummy(GL_RGBA16);
  if (!glIsTexture(dummyImages[1])) dummyImages[1] = makeDummy(GL_R16);

  const GLuint p = progVors;
  glUseProgram(p);
  // A name the linked program doesn't have gives location -1, which the glUniform calls silently
  // ignore, so a misspelt name shows no error here.
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  glUniform1f(u("XX"), X);
  glUniform1f(u("YY"), Y);
  glUniform1f(u("sz"), s);
  glUniform1f(u("texsize"), float(tileSize));
  glUniform1f(u("cosm"), cosm);
  glUniform1f(u("sinm"), sinm);
  glUniform1f(u("cxrat"), 512 * f);
  glUniform1f(u("squeezex"), qx);
  glUniform1f(u("squeezey"), qy);
  glUniform1i(u("vors_steps"), steps);
  glUniform1i(u("resetold"), resetold ? 1 : 0);
  glUniform1i(u("brokang"), brokang);
  glUniform1i(u("dilurfl"), dilurfl);
  glUniform4f(u("brush_curcolor"), b.brushColor.r / 255, b.brushColor.g / 255,
              b.brushColor.b / 255, b.brushColor.a * b.opacity.val2 / 255);
  // The program's maincolor receives the reset mark or colour worked out above, not the global
  // maincolor.
  glUniform4f(u("maincolor"), reset[0], reset[1], reset[2], reset[3]);
  glUniform1f(u("brush_coloramount_cur"), b.colorAmount.val2);
  glUniform1f(u("brush_hale_cur"), b.hale.val2);
  glUniform1f(u("brush_transparency_cur"), b.blending.val2);
  glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
  glUniform1f(u("brush_vorssize_cur"), b.bristleSize.val2);
  glUniform1f(u("brush_dirtystrength_cur"), b.dirtStrength.val2);
  glUniform1i(u("brush_dirty"), b.dirty ? 1 : 0);
  glUniform1i(u("brush_preservedirty"), b.preserveDirt ? 1 : 0);
  glUniform1f(u("brush_bristb_cur"), b.bristleColor.val2);
  glUniform1f(u("brush_vorscount"), float(b.vorsCount));
  glUniform1i(u("brush_antialiasing"), antialiasing ? 1 : 0);
  glUniform1i(u("szctrl"), paintUpTo);
  glUniform1i(u("domask"), maskTarget ? 1 : 0);
  glUniform1i(u("havemask"), maskReader ? 1 : 0);
  glUniform1i(u("brush_invertmask"), b.invertMask ? 1 : 0);
  glUniform1f(u("brush_dbleffect_cur"), b.doubleEffect.val2);
  glUniform1i(u("vors_stretch"), bristleStride);
  glUniform1i(u("vors_tsize"), bristleTexSize);
  glUniform1i(u("vors_wid"), bristleTexSize / bristleStride);
  glUniform1i(u("docc_width"), d.canvas.width);
  glUniform1i(u("docc_height"), d.canvas.height);
  glUniform1i(u("dcd_select"), d.selectionActive ? 1 : 0);
  glUniform1i(u("dcd_colormode"), d.colorMode);
  glUniform1i(u("pickarea"), areaPickPending && areaPickPending() ? 1 : 0);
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
  glUniform1i(u("dcdtex_enabletexture"), paperOn && paperTexture ? 1 : 0);
  if (paperOn) {
    glUniform1i(u("dcdtex_texture_sizex"), paper.width);
    glUniform1i(u("dcdtex_texture_sizey"), paper.height);
    glUniform1f(u("dcdtex_texoffsetx"), float(paper.offsetXPx));
    glUniform1f(u("dcdtex_texoffsety"), float(paper.offsetYPx));
    glUniform1i(u("dcdtex_mirror"), paper.mirrored ? 1 : 0);
    glUniform1i(u("dcdtex_texturemode"), b.paperBlend);
    glUniform1f(u("dcdtex_texeffect_cur"), b.paperTexture.val2);
  }
  static const char* const kImages[4] = {"_mTexture0", "_mTexture1", "_mTexture2", "_mTexture3"};
  static const char* const kSamplers[5][4] = {
      {"undertexture0", "undertexture1", "undertexture2", "undertexture3"},
      {"laytexture0", "laytexture1", "laytexture2", "laytexture3"},
      {"mtexture0", "mtexture1", "mtexture2", "mtexture3"},
      {"selecttexture0", "selecttexture1", "selecttexture2", "selecttexture3"},
      {"masktexture0", "masktexture1", "masktexture2", "masktexture3"}};
  // Each kind takes four units from its first one, so stroke tile 3 sits on unit 23. The ranges
  // stay clear of units 2, 4, 5 and 6, which hold the brush texture, the bristle records and the
  // paper. The rows of kSamplers and the entries of kinds must keep the same order.
  static constexpr int kFirstUnit[5] = {10, 15, 20, 25, 30};
  std::vector<uint32_t>* const kinds[5] = {&underTextures, &layerTextures, &strokeTextures,
                                           &selectTextures, &maskTextures};
  std::vector<uint32_t>& targets = maskTarget ? maskTextures : strokeTextures;
  const GLenum targetFormat = maskTarget ? GL_R16 : GL_RGBA16;
  const uint32_t dummy = dummyImages[maskTarget ? 1 : 0];

  // Point marks run in four passes by pixel parity, so that no two
  // bristles of one dispatch write or read the same pixel (the dab is then
  // the same on every run); wider marks reach further and run in one.
  const int classes = b.bristleSize.val2 == 1 && !resetold ? 4 : 1;
  lastBristleDab = {steps, resetold ? 1 : 0, brokang, 0};
  for (int k = 0; k < steps; ++k) {
    glUniform1i(u("jj"), k);
    // One counter runs over layers and parity classes, all classes of a layer before the next
    // layer: with 4 classes, pass 6 is layer 1, class 2. Class -1 tells the program not to split
    // by parity.
    for (int pass = 0; pass < classes * layerCount; ++pass) {
      const int L = pass / classes;
      glUniform1i(u("vors_class"), classes == 1 ? -1 : pass % classes);
      const int offset = layers[L][0], end = layers[L][1];
      const int nb = end - offset;
      // An empty layer ends the layers of this sub-step.
      if (nb <= 0) break;
      const _gpubristleblock block = bristleBlock(X, Y, eng.bristleState[0],
                                                  eng.bristleState[1], tileCols, tileRows);
      glUniform1f(u("tex_offset_x"), float(block.col * tileSize));
      glUniform1f(u("tex_offset_y"), float(block.row * tileSize));
      glUniform1i(u("vors_group_count"), end);
      glUniform1i(u("vors_layer_offset"), offset);
      // Every binding again for every dispatch.
      glActiveTexture(GL_TEXTURE4);
      // The records are bound twice, to texture unit 4 for sampling and to image unit 4 for loads
      // and stores. The two kinds of unit are numbered separately, so they don't collide.
      glBindTexture(GL_TEXTURE_2D, bristleTextures[engine]);
      glUniform1i(u("vors_texture"), 4);
      glBindImageTexture(4, bristleTextures[engine], 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
      glUniform1i(u("vorsImage"), 4);
      for (int t = 0; t < 4; ++t) {
        const int tile = block.tiles[t];
        glBindImageTexture(GLuint(t), tile >= 0 ? targets[size_t(tile)] : dummy, 0, GL_FALSE, 0,
                           GL_READ_WRITE, targetFormat);
        glUniform1i(u(kImages[t]), t);
        // The flag is set for every tile bound, whether or not a bristle reaches it.
        if (tile >= 0 && size_t(tile) < tileFlags.size()) tileFlags[size_t(tile)] = 1;
        for (int kind = 0; kind < 5; ++kind) {
          glActiveTexture(GLenum(GL_TEXTURE0 + kFirstUnit[kind] + t));
          glBindTexture(GL_TEXTURE_2D, tile >= 0 ? (*kinds[kind])[size_t(tile)]
                                                 : dummyImages[kind == 4 ? 1 : 0]);
          glUniform1i(u(kSamplers[kind][t]), kFirstUnit[kind] + t);
        }
      }
      glActiveTexture(GL_TEXTURE5);
      glBindTexture(GL_TEXTURE_2D, texOn ? brushTextures[2 * engine] : 0);
      glUniform1i(u("brtexTexture"), 5);
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, texOn && texBpp > 2 ? brushTextures[2 * engine + 1] : 0);
      glUniform1i(u("brtexTextureRGBA"), 2);
      glActiveTexture(GL_TEXTURE6);
      glBindTexture(GL_TEXTURE_2D, paperOn ? paperTexture : 0);
      glUniform1i(u("dcdtexTexture"), 6);
      // Rounds up to whole groups of 32, so 33 bristles take 2 groups. An exact multiple gets one
      // group more, 64 giving 3, and vors_group_count tells the program where the layer ends.
      glDispatchCompute(GLuint(nb / 32 + 1), 1, 1);
      bristleBarrier();
      ++lastBristleDab.dispatches;
      ++vorsDispatches;
    }
  }
  // From here on this dab is the previous one; the next call measures d1 and picks its tile block
  // from these values.
  eng.bristleState[0] = X;
  eng.bristleState[1] = Y;
  bristleBarrier();
  // A mask dab leaves the stroke textures as they were, so only the other dabs clear this flag.
  if (!maskTarget) strokeTexturesClear = 0;
  glActiveTexture(GL_TEXTURE0);
}

// Runs the pick program once per bristle layer over the box the dab would take at x, y, with no
// sub-steps or parity passes. It leaves bristleState and the dab counter alone, so picking does
// not disturb where the next dab's trail begins.
void _mshaders::pickAreaColorShad(float x, float y) {
  if (!Enable(2) || !brush || !doc || !progVorsPa || !brush->isBristle) return;
  if (!doc[cd].layers || !mirrorsCurrent()) return;
  if (!gridCurrent()) return;
  _brush& b = *brush;
  if (bristleStride == 0 || !b.vors) b.genVors();
  const int engine = cm == 1 ? 1 : 0;
  if (bristleStride == 0 || !glIsTexture(bristleTextures[engine]) || !b.vors || b.vorsCount < 0)
    return;
  const _DOCUMENT& d = doc[cd];
  const bool mirrored = d.mirrorView != 0;

  // The dab the bristles would take at the pick point, at the set size.
  float angle = (float(M_PI) - getBrushAngle()) * 180 / float(M_PI) + d.canvas.angle;
  if (mirrored) angle = 360 - angle;
  // The angle and size written here stay on the brush after the call. With a brush angle and a
  // canvas angle of 0 the result is 180, which makes the turn below 0.
  b.angle.val2 = angle;
  b.size.val2 = b.size.val;
  b.formsdvig.calculate(x, y);
  const float s = b.size.val;
  const float X = x - s / 2, Y = y - s / 2;
  float qx = b.squeeze.val2, qy = b.squeeze2.val2;
  if (mirrored) qx = -qx;
  if (b.formsdvig.flipX) qx = -qx;
  if (b.formsdvig.flipY) qy = -qy;
  const float turn = (180 - angle) * float(M_PI) / 180, f = s / 1024;
  // Sent as this program's dilurfl in place of the global one, so the pick depends on the brush's
  // own settings.
  const int direct = b.ownBlend && b.isBristle && !b.pickUp ? 1 : 0;

  if (!glIsTexture(dummyImages[0])) dummyImages[0] = makeDummy(GL_RGBA16);
  const GLuint p = progVorsPa;
  glUseProgram(p);
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  glUniform1f(u("XX"), X);
  glUniform1f(u("YY"), Y);
  glUniform1f(u("sz"), s);
  glUniform1f(u("texsize"), float(tileSize));
  glUniform4f(u("brush_curcolor"), b.brushColor.r / 255, b.brushColor.g / 255,
              b.brushColor.b / 255, b.brushColor.a * b.opacity.val2 / 255);
  glUniform1i(u("brush_pickunder"), b.pickUp ? 1 : 0);
  glUniform1i(u("vors_stretch"), bristleStride);
  glUniform1i(u("vors_tsize"), bristleTexSize);
  glUniform1i(u("vors_wid"), bristleTexSize / bristleStride);
  glUniform1i(u("docc_width"), d.canvas.width);
  glUniform1i(u("docc_height"), d.canvas.height);
  glUniform1f(u("squeezex"), qx);
  glUniform1f(u("squeezey"), qy);
  glUniform1f(u("cosm"), std::cos(turn) * f);
  glUniform1f(u("sinm"), std::sin(turn) * f);
  glUniform1f(u("cxrat"), 512 * f);
  glUniform1i(u("dilurfl"), direct);

  static const char* const kImages[4] = {"_mTexture0", "_mTexture1", "_mTexture2", "_mTexture3"};
  static const char* const kSamplers[4][4] = {
      {"undertexture0", "undertexture1", "undertexture2", "undertexture3"},
      {"laytexture0", "laytexture1", "laytexture2", "laytexture3"},
      {"mtexture0", "mtexture1", "mtexture2", "mtexture3"},
      {"selecttexture0", "selecttexture1", "selecttexture2", "selecttexture3"}};
  // There is no mask kind here, so the units are packed four apart, from 10 to 25.
  static constexpr int kFirstUnit[4] = {10, 14, 18, 22};
  std::vector<uint32_t>* const kinds[4] = {&underTextures, &layerTextures, &strokeTextures,
                                           &selectTextures};
  // The block from the box corner alone; near the grid's last column or row
  // its tiles off the grid read as transparent.
  const _gpubristleblock block = bristleBlock(X, Y, X, Y, tileCols, tileRows);
  int layers[5][2];
  const int capacity = kBristlesPerRow * std::max(0, bristleTexSize);
  const int layerCount = bristleLayers(b.bristleData, b.vorsCount, capacity, layers);
  for (int L = 0; L < layerCount; ++L) {
    glUniform1f(u("tex_offset_x"), float(block.col * tileSize));
    glUniform1f(u("tex_offset_y"), float(block.row * tileSize));
    glUniform1i(u("vors_group_count"), layers[L][1]);
    glUniform1i(u("vors_layer_offset"), layers[L][0]);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, bristleTextures[engine]);
    glUniform1i(u("vors_texture"), 4);
    glBindImageTexture(4, bristleTextures[engine], 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
    glUniform1i(u("vorsImage"), 4);
    for (int t = 0; t < 4; ++t) {
      const int tile = block.tiles[t];
      glBindImageTexture(GLuint(t), tile >= 0 ? strokeTextures[size_t(tile)] : dummyImages[0], 0,
                         GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16);
      glUniform1i(u(kImages[t]), t);
      for (int kind = 0; kind < 4; ++kind) {
        glActiveTexture(GLenum(GL_TEXTURE0 + kFirstUnit[kind] + t));
        glBindTexture(GL_TEXTURE_2D, tile >= 0 ? (*kinds[kind])[size_t(tile)] : dummyImages[0]);
        glUniform1i(u(kSamplers[kind][t]), kFirstUnit[kind] + t);
      }
    }
    // An empty layer is not skipped here as it is in drawShader_Vors: it still gets one group,
    // with its offset equal to its end.
    const int nb = std::max(0, layers[L][1] - layers[L][0]);
    glDispatchCompute(GLuint(nb / 32 + 1), 1, 1);
    bristleBarrier();
  }
  ++bristlePicks;
  useStandartRender();
}
