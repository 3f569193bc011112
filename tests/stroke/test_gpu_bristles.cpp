// Bristle dabs on the GPU: how a dab is split into sub-steps and bristle
// layers, the tile block near the grid's edges, and whole bristle strokes
// painted with GPU painting on and off.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "aids/mirror.h"
#include "brush/bristles.h"
#include "brush/double_brush.h"
#include "brush/tip_forms.h"
#include "foundation/options.h"
#include "gpu_fixture.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke_harness.h"

using gputest::bristleBrush;

namespace {

TEST(GpuBristlePlan, SubStepsRestartAndAngleJumps) {
  // The first dab of a stroke runs once with the bristles put in place; a
  // move runs about one sub-step per pixel; garbage positions still end.
  EXPECT_EQ(_mshaders::bristleSubSteps(40, 0, true), 1);
  EXPECT_EQ(_mshaders::bristleSubSteps(40, 0, false), 41);
  EXPECT_EQ(_mshaders::bristleSubSteps(30.5f, 9.7f, false), 41);
  EXPECT_EQ(_mshaders::bristleSubSteps(0, 0, false), 1);
  EXPECT_EQ(_mshaders::bristleSubSteps(NAN, 0, false), 1);
  EXPECT_LE(_mshaders::bristleSubSteps(1e30f, 0, false), 8192);

  struct {
    int64_t counter, previous;
    bool join, restart;
  } restarts[] = {{0, 0, false, true},  {1, 0, false, true},   {2, 1, false, false},
                  {9, 8, false, false}, {3, 40, false, true},  {9, 8, true, true}};
  for (const auto& r : restarts)
    EXPECT_EQ(_mshaders::bristleRestart(r.counter, r.previous, r.join), r.restart)
        << r.counter << " after " << r.previous;

  // 0 only on the main stroke, with the angle following the stroke, for a
  // turn of more than 30 degrees measured the short way round.
  struct {
    bool symmetry;
    int engine;
    bool follows;
    float angle, previous;
    int brokang;
  } jumps[] = {{false, 0, true, 100, 60, 0},  {false, 0, true, 80, 60, 1},
               {false, 0, true, 350, 10, 1},  {false, 0, true, 330, 10, 0},
               {true, 0, true, 100, 60, 1},   {false, 1, true, 100, 60, 1},
               {false, 0, false, 100, 60, 1}};
  for (const auto& j : jumps)
    EXPECT_EQ(_mshaders::bristleBrokang(j.symmetry, j.engine, j.follows, j.angle, j.previous),
              j.brokang)
        << j.angle << " after " << j.previous << " symmetry " << j.symmetry << " engine " << j.engine;
}

TEST(GpuBristlePlan, TheBlockStaysOnTheGrid) {
  struct {
    float x, y, px, py;
    int cols, rows;
    int col, row, tiles[4];
  } cases[] = {
      // Inside a 3 x 2 grid, from the smaller of the two corners.
      {1500, 200, 1400, 300, 3, 2, 1, 0, {1, 2, 5, 4}},
      // The last column: its right neighbours are off the grid, not the
      // first tiles of the next row.
      {2100, 100, 2090, 100, 3, 2, 2, 0, {2, -1, -1, 5}},
      // The last row, and a corner above and left of the canvas.
      {100, 1100, 100, 1100, 3, 2, 0, 1, {3, 4, -1, -1}},
      {-40, -40, 10, 10, 3, 2, 0, 0, {0, 1, 4, 3}},
      // Past the grid altogether it keeps to the last tile.
      {9000, 9000, 9000, 9000, 3, 2, 2, 1, {5, -1, -1, -1}},
      {500, 500, 500, 500, 1, 1, 0, 0, {0, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    const _gpubristleblock b = _mshaders::bristleBlock(c.x, c.y, c.px, c.py, c.cols, c.rows);
    EXPECT_EQ(b.col, c.col) << c.x << " " << c.y;
    EXPECT_EQ(b.row, c.row) << c.x << " " << c.y;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b.tiles[k], c.tiles[k]) << c.x << " " << c.y << " tile " << k;
  }
}

TEST(GpuBristlePlan, LayersFromTheirEnds) {
  int out[5][2];
  // Five passes, the last two empty: [0, 41), [41, 61), [61, 64), then
  // empty ranges that end the layer loop.
  ASSERT_EQ(_mshaders::bristleLayers({40, 60, 63, 63, 63}, 63, 53 * 1024, out), 5);
  const int want[5][2] = {{0, 41}, {41, 61}, {61, 64}, {64, 64}, {64, 64}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(out[k][0], want[k][0]) << k;
    EXPECT_EQ(out[k][1], want[k][1]) << k;
  }
  // Ends from elsewhere: past the records, out of order, negative, past
  // the bristle texture.
  ASSERT_EQ(_mshaders::bristleLayers({500, 10, -7, 99999, 3}, 63, 53 * 1024, out), 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_LE(out[k][0], out[k][1]) << k;
    EXPECT_LE(out[k][1], 64) << k;
  }
  EXPECT_EQ(out[0][1], 64);
  ASSERT_EQ(_mshaders::bristleLayers({900000, 900000, 900000, 900000, 900000}, 900000, 53 * 1024, out), 5);
  EXPECT_EQ(out[0][1], 53 * 1024);
  EXPECT_EQ(_mshaders::bristleLayers({}, 63, 53 * 1024, out), 0);
}

// ---- Dabs on the GPU ---------------------------------------------------------------

struct GpuBristleDab : gputest::GpuTest {
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    opt.gpuSmall = 0;
    for (_mazok& e : mazok) {
      e.dabCount = 0;
      e.bristleAngle = 0;
      for (float& v : e.bristleState) v = 0;
    }
  }
  void ready() {
    maincolor = {200, 40, 90, 255};
    shad.cheackSupportFunc();
    ASSERT_TRUE(shad.Enable(2));
    brush->genVors();
    ASSERT_EQ(shad.bristleStride, 19);
  }
  // One dab as the stroke engine's dab count `count` sees it.
  void dab(float x, float y, int count) {
    mazok[cm].dabCount = count;
    shad.drawShader_Vors(x, y);
  }
  // Whether any texel of a w x h rectangle at (x, y) of a tile's stroke
  // texture is painted.
  static bool painted(int tile, int x, int y, int w, int h) {
    std::vector<uint16_t> px(size_t(w) * size_t(h) * 4);
    shad.readStroke16(tile, x, y, w, h, px.data());
    for (size_t i = 3; i < px.size(); i += 4)
      if (px[i]) return true;
    return false;
  }
};

TEST_F(GpuBristleDab, FirstDabPlacesTheBristlesAndAMovePaintsItsTrail) {
  openDocument(400, 300);
  bristleBrush(*brush, 30);
  ready();
  dab(100, 150, 1);
  EXPECT_EQ(shad.lastBristleDab.steps, 1);
  EXPECT_EQ(shad.lastBristleDab.resetold, 1);
  EXPECT_FALSE(painted(0, 0, 0, 400, 300));
  dab(140, 150, 2);
  EXPECT_EQ(shad.lastBristleDab.resetold, 0);
  EXPECT_GE(shad.lastBristleDab.steps, 41);
  EXPECT_GE(shad.lastBristleDab.dispatches, shad.lastBristleDab.steps);
  // The trail runs between the two dabs, in the bristles' own colour, which
  // without a gradient is the brush colour, over the empty layer.
  std::vector<uint16_t> px(size_t(60) * 30 * 4);
  shad.readStroke16(0, 95, 135, 60, 30, px.data());
  int marks = 0;
  for (size_t i = 0; i < px.size(); i += 4)
    if (px[i + 3] > 30000) {
      ++marks;
      EXPECT_NEAR(px[i] / 257, 200, 1);
      EXPECT_NEAR(px[i + 1] / 257, 40, 1);
    }
  EXPECT_GT(marks, 100);
  // A new stroke starts the bristles afresh.
  dab(300, 100, 1);
  EXPECT_EQ(shad.lastBristleDab.resetold, 1);
}

TEST_F(GpuBristleDab, AnEmptyLayerEndsTheLayerLoop) {
  openDocument(300, 300);
  bristleBrush(*brush, 20);
  ready();
  dab(100, 100, 1);
  // Every bristle in the first layer: one dispatch per sub-step.
  brush->bristleData.assign(5, brush->vorsCount);
  dab(110, 100, 2);
  // Four passes of point marks per sub-step, for the one layer.
  EXPECT_EQ(shad.lastBristleDab.dispatches, 4 * shad.lastBristleDab.steps);
  // An empty first layer: nothing at all.
  brush->bristleData.assign(5, -1);
  dab(120, 100, 3);
  EXPECT_EQ(shad.lastBristleDab.dispatches, 0);
}

TEST_F(GpuBristleDab, AMaskingPartnerWritesTheMask) {
  openDocument(300, 300);
  brushf.resize(2);
  brush = &brushf[0];
  bristleBrush(brushf[0], 20);
  brushf[0].doubleOn = kDoubleMasking;
  brushf[0].partner = brushf[0].partnerCopy = 1;
  bristleBrush(brushf[1], 20);
  cm = 1;
  brush = &brushf[1];
  shad.brushUnsupported = 0;
  brush->genVors();
  ASSERT_EQ(shad.bristleStride, 19);
  ASSERT_NE(shad.bristleTextures[1], 0u);
  dab(100, 100, 1);
  dab(130, 100, 2);
  for (GLuint unit = 0; unit < 4; ++unit) {
    GLint format = 0;
    glGetIntegeri_v(GL_IMAGE_BINDING_FORMAT, unit, &format);
    EXPECT_EQ(format, GL_R16) << unit;
  }
  EXPECT_FALSE(painted(0, 0, 0, 300, 300));
  EXPECT_TRUE(shad.strokeTexturesClear);
  std::vector<uint8_t> mask = read(shad.maskTextures[0], 90, 90, 50, 20);
  EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](uint8_t v) { return v > 100; }));
  cm = 0;
}

TEST_F(GpuBristleDab, AStrokeAlongTheLastColumnStaysInIt) {
  // 1100 x 1100: a 2 x 2 grid. A bristle stroke down the right edge of the
  // first row's last tile must not reach the next row's first tile.
  openDocument(1100, 1100);
  bristleBrush(*brush, 40);
  ready();
  int n = 1;
  for (float y = 100; y < 280; y += 30) dab(1085, y, n++);
  EXPECT_TRUE(painted(1, 0, 80, 76, 220));
  EXPECT_FALSE(painted(2, 0, 0, 1024, 76));
  EXPECT_FALSE(painted(0, 900, 80, 124, 220));
}

TEST_F(GpuBristleDab, TheAreaPickGivesEveryBristleTheColourUnderIt) {
  // A layer red on the left, blue on the right; the pick at the border.
  openDocument(300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) put(layer(), x, y, x < 150 ? 220 : 10, 30, x < 150 ? 10 : 200, 255);
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  bristleBrush(*brush, 80);
  ready();
  ASSERT_NE(shad.progVorsPa, 0u);
  const GLuint p = shad.progVorsPa;
  glUseProgram(p);
  auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
  const float s = 80, f = s / 1024, X = 150 - s / 2, Y = 150 - s / 2;
  const float turn = 180 * float(M_PI) / 180;
  glUniform1f(u("XX"), X);
  glUniform1f(u("YY"), Y);
  glUniform1f(u("sz"), s);
  glUniform1f(u("texsize"), 1024);
  glUniform1f(u("cosm"), std::cos(turn) * f);
  glUniform1f(u("sinm"), std::sin(turn) * f);
  glUniform1f(u("cxrat"), 512 * f);
  glUniform1f(u("squeezex"), 1);
  glUniform1f(u("squeezey"), 1);
  glUniform4f(u("brush_curcolor"), 0, 1, 0, 1);
  glUniform1i(u("vors_stretch"), 19);
  glUniform1i(u("vors_tsize"), 1024);
  glUniform1i(u("vors_wid"), 1024 / 19);
  glUniform1i(u("docc_width"), 300);
  glUniform1i(u("docc_height"), 300);
  glUniform1i(u("vors_layer_offset"), 0);
  glUniform1i(u("vors_group_count"), brush->vorsCount + 1);
  // Uniforms keep what an earlier use of the program left in them.
  glUniform1f(u("tex_offset_x"), 0);
  glUniform1f(u("tex_offset_y"), 0);
  glUniform1i(u("brush_pickunder"), 0);
  glUniform1i(u("dilurfl"), 0);
  glBindImageTexture(4, shad.bristleTextures[0], 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32F);
  glUniform1i(u("vorsImage"), 4);
  const char* kinds[4] = {"undertexture", "laytexture", "mtexture", "selecttexture"};
  const std::vector<uint32_t>* tiles[4] = {&shad.underTextures, &shad.layerTextures,
                                           &shad.strokeTextures, &shad.selectTextures};
  for (int t = 0; t < 4; ++t) {
    glBindImageTexture(GLuint(t), shad.strokeTextures[0], 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA16);
    for (int k = 0; k < 4; ++k) {
      const int unit = 14 + 4 * k + t;
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, (*tiles[k])[0]);
      glUniform1i(u((std::string(kinds[k]) + char('0' + t)).c_str()), unit);
    }
  }
  glDispatchCompute(GLuint((brush->vorsCount + 1) / 32 + 1), 1, 1);
  glMemoryBarrier(GL_ALL_BARRIER_BITS);
  glActiveTexture(GL_TEXTURE0);
  shad.useStandartRender();

  std::vector<float> t(size_t(1024) * 1024);
  glBindTexture(GL_TEXTURE_2D, shad.bristleTextures[0]);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, t.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  int red = 0, blue = 0;
  for (int j = 0; j <= brush->vorsCount; ++j) {
    const float* r = &t[size_t(j / 53) * 1024 + size_t(j % 53) * 19];
    const float x = X + std::cos(turn) * f * (512 - r[6]) + 512 * f;
    if (std::fabs(x - 150) < 2) continue;
    const bool left = x < 150;
    EXPECT_NEAR(r[11], left ? 220 / 255.f : 10 / 255.f, 0.01f) << j << " at " << x;
    EXPECT_NEAR(r[13], left ? 10 / 255.f : 200 / 255.f, 0.01f) << j << " at " << x;
    (left ? red : blue) += 1;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);
}

TEST_F(GpuBristleDab, TheDirtColourIsTheBristlesMeanPaint) {
  openDocument(300, 300);
  bristleBrush(*brush, 30);
  ready();
  brush->dirty = 0;
  EXPECT_FALSE(shad.dirtyForBristleShad());
  brush->dirty = 1;
  // Half the bristles carry red, half blue.
  for (int i = 0; i <= brush->vorsCount; ++i)
    brush->vors[i].color = i % 2 ? _rgbaf{250, 0, 0, 1} : _rgbaf{0, 0, 250, 1};
  shad.createVorsTexture(0);
  ASSERT_TRUE(shad.dirtyForBristleShad());
  const float share = float(brush->vorsCount / 2 + 1) / float(brush->vorsCount + 1);
  EXPECT_NEAR(brush->dirtColor.r, 250 * (1 - share), 1);
  EXPECT_NEAR(brush->dirtColor.b, 250 * share, 1);
  EXPECT_NEAR(brush->dirtColor.g, 0, 0.5f);
}

// ---- Strokes against the CPU -------------------------------------------------------

struct GpuBristleStroke : GpuStrokeTestBase {

  static constexpr int W = 300, H = 200;

  // Document k with a red left half and a blue band under the stroke.
  void open(int k, bool gpu) {
    _layer& l = freshDocument(k, W, H);
    for (int y = 60; y < 140; ++y)
      for (int x = 0; x < W; ++x) {
        uint8_t* p = pixelForWrite(l, x, y);
        p[0] = x < 150 ? 230 : 20, p[1] = 20, p[2] = x < 150 ? 20 : 220, p[3] = 255;
      }
    for (int s = 0; s < tilegrid::gridSlots; ++s)
      if (l.tiles[s].pixels) l.optSetFull(s);
    shad.gpuOn = gpu ? 1 : 0;
    if (gpu) {
      shad.docInit();
      shad.copyLayerToTextures(&l, -1, 0, 0, 0);
      shad.copyUnderlayerToTextures(-1, 0, 0, 0);
    }
  }

  struct _case {
    const char* what;
    float size, hale, colorAmount, bristleSize;
    bool pickUp;
    // The GPU places its own bristles; otherwise it paints the CPU's
    // cloud, which shows the dab itself.
    bool ownCloud = false;
  };

  void setBrush(const _case& c) {
    _brush& b = brushf[0];
    plainBrush(b);
    bristleBrush(b, c.size);
    b.hale = {c.hale, c.hale, 0, 1};
    b.colorAmount = {c.colorAmount, c.colorAmount, 0, 1};
    b.bristleSize = {c.bristleSize, c.bristleSize, 1, 10};
    b.pickUp = c.pickUp ? 1 : 0;
    b.spacingAbsolute = 1;
    b.spacing = {6, 6, 0, 5000};
    maincolor = {200, 40, 90, 255};
    b.brushColor = {200, 40, 90, 1};
    releaseBristles(b);
    shad.cheackSupportFunc();
    seededCloud(b);
  }
  // The cloud placed from a fixed seed, as a script replay places it:
  // outside a replay the seed is drawn modulo the clock's seconds, so runs
  // a second apart placed other bristles, which painted other colours.
  static void seededCloud(_brush& b) {
    _script replay;
    replay.mode = 0;
    _script* kept = script;
    script = &replay;
    b.bristleSeed = 4711;
    b.genVors();
    script = kept;
  }
  // The cloud the CPU would place, in the GPU's bristle texture, as one layer.
  static void lendCpuCloud(_brush& b) {
    releaseBristles(b);
    shad.gpuOn = 0;
    seededCloud(b);
    shad.gpuOn = 1;
    b.bristleData.assign(5, b.vorsCount);
    shad.createVorsTexture(0);
  }
  static void releaseBristles(_brush& b) {
    delete[] b.vors;
    delete[] b.vorsOrder;
    b.vors = nullptr;
    b.vorsOrder = nullptr;
    b.vorsCount = -1;
  }

  // From red into blue along the band, in steps of 10 pixels per turn.
  void stroke() {
    std::srand(7);
    for (_mazok& e : mazok) idle(e);
    d().canvas.strokeActive.store(1);
    penDown(80, 100);
    for (int i = 1; i <= 14; ++i) turn(80 + 10.f * i, 100 + 10 * std::sin(i / 3.f));
    penUp(220, 100 + 10 * std::sin(14 / 3.f));
    ASSERT_GT(finish(220, 100 + 10 * std::sin(14 / 3.f)), 0);
    d().canvas.strokeActive.store(0);
  }

  // The stroke's footprint in document k: pixels that differ from the
  // picture under them, and their mean colour.
  static bool changed(int k, int x, int y, double mean[3], long& n) {
    const _rgba p = _rgba::fromPacked(doc[k].getPixelFromLayer(x, y, doc[k].currentLayer));
    const bool band = y >= 60 && y < 140;
    const _rgba under = band ? (x < 150 ? _rgba{230, 20, 20, 255} : _rgba{20, 20, 220, 255})
                             : _rgba{0, 0, 0, 0};
    const bool moved = std::abs(p.r - under.r) + std::abs(p.g - under.g) +
                           std::abs(p.b - under.b) + std::abs(p.a - under.a) > 24;
    if (moved) {
      mean[0] += p.r, mean[1] += p.g, mean[2] += p.b;
      ++n;
    }
    return moved;
  }
};

TEST_F(GpuBristleStroke, FootprintsAndColoursAgreeWithTheCpu) {
  const _case cases[] = {
      {"half colour amount, picking up", 60, 0.5f, 0.5f, 1, false},
      {"no colour amount, under the picture", 60, 0.5f, 0, 1, true},
      {"wide bristles", 40, 0.5f, 1, 2.5f, false},
      {"the GPU's own bristles", 110, 0.5f, 0.5f, 1, false, true},
  };
  for (const _case& c : cases) {
    for (int k : {1, 2}) {
      open(k, k == 2);
      setBrush(c);
      if (k == 2) {
        ASSERT_TRUE(shad.Enable(2)) << c.what;
        if (!c.ownCloud) lendCpuCloud(brushf[0]);
      }
      const int before = shad.vorsDispatches;
      stroke();
      if (k == 2) {
        EXPECT_GT(shad.vorsDispatches, before) << c.what;
        EXPECT_TRUE(shad.strokeTexturesClear) << c.what;
      }
    }
    long both = 0, either = 0, n[2] = {};
    double mean[2][3] = {};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool a = changed(1, x, y, mean[0], n[0]);
        const bool b = changed(2, x, y, mean[1], n[1]);
        both += a && b;
        either += a || b;
      }
    ASSERT_GT(n[0], 500) << c.what;
    ASSERT_GT(n[1], 500) << c.what;
    // The same cloud on both engines: the footprints overlap by 0.89 to
    // 0.93 (the GPU walks a bristle one pixel per point along its longer
    // axis, the CPU draws its trail), the mean colours land within 0.7 of
    // a level; the bounds leave room for the rounding of the walk.
    EXPECT_GE(double(both) / double(either), 0.85) << c.what << ": " << both << " of " << either;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(mean[0][i] / double(n[0]), mean[1][i] / double(n[1]), 1.5) << c.what << " " << i;
  }
}

TEST_F(GpuBristleStroke, TwoGpuRunsPaintTheSame) {
  const _case c{"bristles", 30, 0.5f, 0.5f, 1, false};
  std::vector<uint32_t> first;
  std::vector<_vors> cloud;
  std::vector<int32_t> layers;
  for (int run = 0; run < 2; ++run) {
    open(2, true);
    setBrush(c);
    // The same cloud both times (its seed follows the clock).
    _brush& b = brushf[0];
    if (run == 0) {
      cloud.assign(b.vors, b.vors + b.vorsCount + 1);
      layers = b.bristleData;
    } else {
      ASSERT_LE(cloud.size(), size_t(b.vorsCount + 1) + 9);
      b.vorsCount = int(cloud.size()) - 1;
      std::copy(cloud.begin(), cloud.end(), b.vors);
      b.bristleData = layers;
      shad.createVorsTexture(0);
    }
    stroke();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) pixels.push_back(doc[2].getPixelFromLayer(x, y, doc[2].currentLayer));
    if (run == 0) first = pixels;
    else {
      int differ = 0;
      for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != first[i];
      EXPECT_EQ(differ, 0);
    }
  }
}

// A grey form of 19 small round clumps spread over the tip, as the default
// bristle brush's form is.
void clumpForm(_brform& f, int side) {
  f.side = side;
  f.channels = 1;
  f.loaded = 1;
  f.square = new uint8_t[size_t(side) * size_t(side)];
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double u = (x + 0.5) / side * 2 - 1, v = (y + 0.5) / side * 2 - 1;
      double c = 0;
      for (int k = 0; k < 19; ++k) {
        const double a = k * 2.399963, r = 0.78 * std::sqrt((k + 0.5) / 19);
        c = std::max(c, std::clamp((0.13 - std::hypot(u - r * std::cos(a), v - r * std::sin(a))) / 0.05, 0.0, 1.0));
      }
      f.square[size_t(y) * size_t(side) + size_t(x)] = uint8_t(std::lround(255 * c));
    }
}

TEST_F(GpuBristleStroke, TheDefaultBrushPaintsTheCpusBandWithItsOwnCloud) {
  // The default bristle brush: size 45 following the pen's pressure, density
  // 0.5, colour amount 0.7, over a round tip and over a form of clumps. The
  // GPU places its own cloud, which must be as dense as the CPU's for the
  // band to come out solid rather than in faint streaks; two GPU runs with
  // the same cloud paint the same pixels.
  const gputest::ScopedForms forms(1, [](_brform& f, int) { clumpForm(f, 128); });
  for (const int tip : {1, 2}) {
    SCOPED_TRACE(tip == 1 ? "round tip" : "form of clumps");
    int count[2] = {};
    std::vector<_vors> cloud;
    std::vector<int32_t> layers;
    std::vector<uint32_t> firstRun;
    // The CPU, the GPU, and for the form the GPU again.
    for (int k = 1; k <= (tip == 2 ? 3 : 2); ++k) {
      const bool gpu = k >= 2;
      open(gpu ? 2 : 1, gpu);
      for (_mazok& e : mazok) e.formCacheSize = -1;
      if (gpu) shad.createBrformsTextures(true);
      setBrush({"default", 45, 0.5f, 0.7f, 1, false});
      _brush& b = brushf[0];
      b.tipKind = tip;
      b.formIndex = 0;
      b.opacity = {0.9f, 255, 0, 1};
      b.ctrl[0].usePressure = 1;
      b.ctrl[0].off = 0;
      releaseBristles(b);
      shad.cheackSupportFunc();
      seededCloud(b);
      if (gpu) {
        ASSERT_TRUE(shad.Enable(2));
      }
      if (k == 2) {
        cloud.assign(b.vors, b.vors + b.vorsCount + 1);
        layers = b.bristleData;
      }
      if (k == 3) {
        // The first GPU run's cloud again, laid in by hand.
        ASSERT_LE(cloud.size(), size_t(gpuBristleTarget(b)) + 10);
        b.vorsCount = int(cloud.size()) - 1;
        std::copy(cloud.begin(), cloud.end(), b.vors);
        b.bristleData = layers;
        shad.createVorsTexture(0);
      }
      count[gpu ? 1 : 0] = b.vorsCount + 1;
      stroke();
      if (k == 1) continue;
      std::vector<uint32_t> pixels;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels.push_back(doc[2].getPixelFromLayer(x, y, doc[2].currentLayer));
      if (k == 2) {
        firstRun = pixels;
      } else {
        long differ = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != firstRun[i];
        EXPECT_EQ(differ, 0);
      }
      if (k == 2) {
        // Compare the first GPU run with the CPU's before the second runs.
        long both = 0, either = 0, n[2] = {};
        double mean[2][3] = {};
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            const bool a = changed(1, x, y, mean[0], n[0]);
            const bool g = changed(2, x, y, mean[1], n[1]);
            both += a && g;
            either += a || g;
          }
        EXPECT_GE(count[1], count[0] * 3 / 4) << "bristles on the GPU and on the CPU";
        ASSERT_GT(n[0], 3000);
        // Each engine's own cloud from the same seed: the footprints overlap
        // by 0.86 (form) and 0.90 (round), the mean colours within 0.7.
        EXPECT_GE(double(both) / double(either), 0.82) << both << " of " << either;
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(mean[0][i] / double(n[0]), mean[1][i] / double(n[1]), 1.5) << "channel " << i;
      }
    }
  }
}

TEST_F(GpuBristleStroke, TheGpuCloudCoversAFormOfSmallPatchesAsEvenlyAsTheCpus) {
  // The default bristle brush's form of clumps with soft rims. The CPU
  // scatters its bristles evenly over the form, so their mean weight is the
  // form's mean coverage; a GPU cloud crowded onto the clumps' faint rims
  // weighs less and paints a paler band with light lines along it. Two
  // bristles of one layer stay a pixel apart (the GPU draws a layer's
  // bristles at once, and two that meet on a pixel paint in either order).
  const gputest::ScopedForms forms(1, [](_brform& f, int) { clumpForm(f, 128); });
  struct _cloudcase {
    float size;
    bool pressure;  // the size follows the pen: the placement table's levels first
  };
  for (const _cloudcase c : {_cloudcase{45, true}, _cloudcase{45, false}, _cloudcase{120, true}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << (c.pressure ? ", pressure" : ""));
    double meanWeight[2] = {};
    int count[2] = {};
    for (const bool gpu : {false, true}) {
      open(gpu ? 2 : 1, gpu);
      for (_mazok& e : mazok) e.formCacheSize = -1;
      setBrush({"cloud", c.size, 0.5f, 0.7f, 1, false});
      _brush& b = brushf[0];
      b.tipKind = 2;
      b.formIndex = 0;
      b.ctrl[0].usePressure = c.pressure ? 1 : 0;
      b.ctrl[0].off = c.pressure ? 0 : 1;
      releaseBristles(b);
      shad.cheackSupportFunc();
      if (gpu) {
        ASSERT_TRUE(shad.Enable(2));
      }
      b.genVors();
      count[gpu] = b.vorsCount + 1;
      for (int i = 0; i <= b.vorsCount; ++i) meanWeight[gpu] += b.vors[i].weight;
      meanWeight[gpu] /= count[gpu];
      if (!gpu) continue;
      const float pixel = 1024 / c.size;
      ASSERT_EQ(b.bristleData.size(), 5u);
      int start = 0, close = 0;
      for (const int32_t end : b.bristleData) {
        for (int i = start; i <= end; ++i)
          for (int j = i + 1; j <= end; ++j)
            close += std::hypot(b.vors[i].x - b.vors[j].x, b.vors[i].y - b.vors[j].y) < pixel - 1;
        start = end + 1;
      }
      EXPECT_EQ(close, 0) << "pairs of one layer within a pixel";
    }
    EXPECT_GE(count[1], count[0] * 3 / 4);
    EXPECT_GE(meanWeight[1], 0.8 * meanWeight[0]) << "the CPU's " << meanWeight[0];
  }
}

}  // namespace
