// Rasterising texts into their layers, the rasterising target's growth, and
// texts following the free transform and image resizes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <numbers>

#include "history/ctrlz.h"
#include "selection/free_transform.h"
#include "text/text_raster.h"
#include "text_fixture.h"

namespace {

// FreeType's own rendering of one letter of the default font at 40 points.
struct Reference {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  Reference() {
    FT_Init_FreeType(&lib);
    const auto [family, style] = mttool.defaultFont();
    FT_New_Face(lib, narrow(mttool.pathOf(family, style)).c_str(), 0, &face);
    FT_Set_Char_Size(face, 0, 40 * 64, 300, 300);
  }
  ~Reference() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

}  // namespace

TEST_F(TextTest, OneColourGivesItsRgbAndSquaredCoverageWhereTheGlyphsLie) {
  open(600, 300, 1);
  const _rgbaf teal{0.2f, 0.6f, 0.4f, 1};
  _mtext& t = makeText(0, {lineOf(L"Ab", 0, 40, teal)}, 40, 150);
  t.renderTextToLayer();
  const _layer& l = layer(0);

  // Each letter's bitmap at its pen position, as FreeType draws it.
  Reference ref;
  ASSERT_NE(ref.face, nullptr);
  const float A0 = float(ref.face->size->metrics.ascender) / 64.0f;
  const int top = int(float(t.posY) - A0) + int(A0);  // the baseline row the layout lands on
  int expected[4] = {1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  double pen = 0;
  int checked = 0, half = 0;
  for (wchar_t ch : std::wstring(L"Ab")) {
    ASSERT_EQ(FT_Load_Char(ref.face, FT_ULong(ch), FT_LOAD_RENDER), 0);
    const FT_GlyphSlot g = ref.face->glyph;
    const int gx = t.posX + int(pen) + int(g->metrics.horiBearingX / 64.0f);
    const int gy = top + int(-(g->metrics.horiBearingY / 64.0f));
    expected[0] = std::min(expected[0], gx), expected[1] = std::min(expected[1], gy);
    expected[2] = std::max(expected[2], gx + int(g->bitmap.width));
    expected[3] = std::max(expected[3], gy + int(g->bitmap.rows));
    for (unsigned y = 0; y < g->bitmap.rows; ++y)
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        const int c = g->bitmap.buffer[y * g->bitmap.pitch + x];
        const uint8_t* p = pixel(l, gx + int(x), gy + int(y));
        EXPECT_NEAR(p[3], c * c / 255.0, 1.0) << x << "," << y;
        if (c >= 120 && c <= 135) half += std::abs(p[3] - 64) <= 3;
        ++checked;
      }
    pen += g->advance.x / 64.0;
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(half, 0);  // a half-covered edge pixel stores about 64
  const std::vector<int> box = alphaBox(l, 600, 300);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[size_t(i)], expected[i], 1) << i;
  for (int y = box[1]; y < box[3]; ++y)
    for (int x = box[0]; x < box[2]; ++x) {
      const uint8_t* p = pixel(l, x, y);
      if (!p[3]) continue;
      ASSERT_EQ(p[0], 51);
      ASSERT_EQ(p[1], 153);
      ASSERT_EQ(p[2], 102);
    }
}

TEST_F(TextTest, ALaterColourLiesOnTopAndTheColoursOwnAlphaIsNotStored) {
  open(64, 64, 1);
  _layer& l = layer(0);
  std::vector<uint8_t> cover(8 * 4, 255);
  cover[1] = 128;
  textraster::copyDatToLayer(l, cover.data(), 8, 10, 10, 8, 4, _rgbaf{1, 0, 0, 1}, 0);
  textraster::copyDatToLayer(l, cover.data(), 8, 12, 10, 8, 4, _rgbaf{0, 0, 1, 0.25f}, 1);
  const uint8_t* under = pixel(l, 10, 11);
  EXPECT_EQ(under[0], 255);
  EXPECT_EQ(under[3], 255);
  const uint8_t* over = pixel(l, 14, 11);  // both colours, blue the later
  EXPECT_EQ(over[0], 0);
  EXPECT_EQ(over[2], 255);
  EXPECT_EQ(over[3], 255);
  const uint8_t* edge = pixel(l, 11, 10);  // red at half coverage
  EXPECT_EQ(edge[3], 128);
  const uint8_t* mixed = pixel(l, 13, 10);  // blue at half coverage over full red
  EXPECT_EQ(mixed[3], 255);
  EXPECT_NEAR(mixed[0], 127, 1);
  EXPECT_NEAR(mixed[2], 128, 1);

  // In a real text, a second colour makes a second pass drawn over the first.
  open(600, 300, 1);
  _mstrings line = lineOf(L"WW", 0, 60, _rgbaf{1, 0, 0, 1});
  line.runs[1].color = _rgbaf{0, 0, 1, 1};
  _mtext& t = makeText(0, {line}, 40, 200);
  t.posX = 40;
  t.renderTextToLayer();
  bool red = false, blue = false;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 600; ++x) {
      const uint8_t* p = pixel(layer(0), x, y);
      red = red || (p[3] && p[0] == 255 && p[2] == 0);
      blue = blue || (p[3] && p[2] == 255 && p[0] == 0);
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
}

TEST_F(TextTest, TheTargetGrowsInStepsOf256AndKeepsWhatItHas) {
  mttool.destroyFonts();
  ASSERT_TRUE(mttool.growRenderTarget(200, 100));
  EXPECT_EQ(mttool.renderWidth, 256);
  EXPECT_EQ(mttool.renderHeight, 256);
  ASSERT_TRUE(mttool.growRenderTarget(300, 100));
  EXPECT_EQ(mttool.renderWidth, 512);
  EXPECT_EQ(mttool.renderHeight, 256);
  ASSERT_TRUE(mttool.growRenderTarget(100, 100));
  EXPECT_EQ(mttool.renderWidth, 512);
  ASSERT_TRUE(mttool.growRenderTarget(int64_t(1) << 40, 10));
  EXPECT_EQ(mttool.renderWidth, 16384);
  EXPECT_EQ(mttool.renderBuffer.size(), size_t(16384) * 256);
  mttool.destroyFonts();
  EXPECT_EQ(mttool.renderWidth, 0);
}

TEST_F(TextTest, ARotatedTextStaysInItsFrameAndATextWithoutLettersClearsTheLayer) {
  open(600, 600, 1);
  _mtext& t = makeText(0, {lineOf(L"Hi")}, 300, 300);
  t.angle = std::numbers::pi / 2;
  t.renderTextToLayer();
  const std::vector<int> box = alphaBox(layer(0), 600, 600);
  ASSERT_LT(box[0], box[2]);
  // Turned a quarter clockwise: the letters run down the canvas, left of the anchor.
  EXPECT_GT(box[3] - box[1], box[2] - box[0]);
  EXPECT_LE(box[2], 301);
  const _textrect r = t.getAllTextRect();
  (void)r;
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const _vec2d& c : t.corners)
    minx = std::min(minx, c.x), maxx = std::max(maxx, c.x), miny = std::min(miny, c.y), maxy = std::max(maxy, c.y);
  EXPECT_GE(box[0], minx - 3);
  EXPECT_LE(box[2], maxx + 3);
  EXPECT_GE(box[1], miny - 3);
  EXPECT_LE(box[3], maxy + 3);

  t.lines[0].runs.clear();
  t.renderTextToLayer();
  EXPECT_TRUE(layer(0).minmaxtile.empty());
}

TEST_F(TextTest, TransformsTurnAndScaleTheText) {
  open(800, 600, 1);
  _mtext& t = makeText(0, {lineOf(L"Ab", 0, 40)}, 200, 200);
  t.renderTextToLayer();
  t.getAllTextRect();
  _vec2d start[4], live[4];
  for (int i = 0; i < 4; ++i) start[i] = t.corners[i];

  // A quarter turn about the first corner: the angle grows, the sizes stay bit for bit.
  const _vec2d o = start[0];
  for (int i = 0; i < 4; ++i) {
    const double x = start[i].x - o.x, y = start[i].y - o.y;
    live[i] = {o.x - y, o.y + x};
  }
  const float before = t.lines[0].runs[0].size;
  t.confirmTransform(start, live);
  EXPECT_NEAR(t.angle, std::numbers::pi / 2, 1e-9);
  EXPECT_EQ(t.lines[0].runs[0].size, before);
  EXPECT_EQ(t.lines[0].size, 40);
  t.getAllTextRect();
  EXPECT_NEAR(t.corners[0].x, live[0].x, 1.5);
  EXPECT_NEAR(t.corners[0].y, live[0].y, 1.5);

  // The top side dragged to twice its length doubles every size.
  t.angle = 0;
  t.getAllTextRect();
  for (int i = 0; i < 4; ++i) start[i] = t.corners[i];
  const double w = start[1].x - start[0].x, h = start[3].y - start[0].y;
  live[0] = start[0];
  live[1] = {start[0].x + 2 * w, start[0].y};
  live[2] = {start[0].x + 2 * w, start[0].y + 2 * h};
  live[3] = {start[0].x, start[0].y + 2 * h};
  t.confirmTransform(start, live);
  EXPECT_FLOAT_EQ(t.lines[0].runs[0].size, 80);
  EXPECT_FLOAT_EQ(t.lines[0].runs[1].size, 80);
  EXPECT_FLOAT_EQ(t.lines[0].size, 80);
  EXPECT_NEAR(t.angle, 0, 1e-12);

  // An image at half its size: sizes halve, the anchor moves by each axis's factor.
  t.posX = 101, t.posY = 51;
  t.confirmTransform_forImageResize(0.5f);
  EXPECT_EQ(t.posX, 50);
  EXPECT_EQ(t.posY, 25);
  EXPECT_FLOAT_EQ(t.lines[0].runs[0].size, 40);
  t.posX = 100, t.posY = 100;
  t.confirmTransform_forImageResize(2.0f, 0.5f);
  EXPECT_EQ(t.posX, 200);
  EXPECT_EQ(t.posY, 50);
  // Sizes stay within what can be opened, however far a transform goes
  // (measured on the line's own size, without letters to draw).
  t.lines[0].runs.clear();
  t.confirmTransform_forImageResize(1e9f, 1);
  EXPECT_EQ(t.lines[0].size, kTextMaxSize);
  t.confirmTransform_forImageResize(1e-12f, 1);
  EXPECT_EQ(t.lines[0].size, kTextMinSize);
}

TEST_F(TextTest, TheFreeTransformCarriesATextLayerAsTextInOneStep) {
  open(800, 600, 2);
  d().layersCount = 2;
  _mtext& t = makeText(1, {lineOf(L"Ab")}, 200, 200);
  d().currentLayer = 1;
  t.renderTextToLayer();
  const std::vector<int> before = alphaBox(layer(1), 800, 600);
  const float size = t.lines[0].runs[0].size;
  const int pos = d().ctrlz.pos;
  _cut& c = d().cut;

  // Started: the frame is the text's, the lifted copy shows instead of the tiles.
  ASSERT_TRUE(d().Cut());
  EXPECT_TRUE(c.active);
  EXPECT_TRUE(t.transforming);
  EXPECT_TRUE(layer(1).minmaxtile.empty());
  ASSERT_NE(d().cutPixels, nullptr);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(c.corner[k].x, t.corners[k].x);
    EXPECT_EQ(c.cornerLift[k].y, t.corners[k].y);
  }
  // Cancelled: the text is back as it was and the history untouched.
  c.disableEsc(d());
  EXPECT_FALSE(c.active);
  EXPECT_FALSE(t.transforming);
  EXPECT_EQ(alphaBox(layer(1), 800, 600), before);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(d().cutPixels, nullptr);

  // A quarter turn of the frame, confirmed: the text turns, its sizes stay.
  ASSERT_TRUE(d().Cut());
  c.rotate(d(), float(std::numbers::pi / 2));
  d().cutAddcutdFinal();
  EXPECT_FALSE(c.active);
  EXPECT_FALSE(t.transforming);
  EXPECT_NEAR(t.angle, std::numbers::pi / 2, 1e-5);
  EXPECT_EQ(t.lines[0].runs[0].size, size);
  const std::vector<int> turned = alphaBox(layer(1), 800, 600);
  ASSERT_LT(turned[0], turned[2]);
  EXPECT_GT(turned[3] - turned[1], turned[2] - turned[0]);  // the letters run down the canvas
  // The lift and the turned text are one step: one undo and one redo.
  const int done = d().ctrlz.pos;
  ASSERT_GT(done, pos);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(t.angle, 0);
  EXPECT_EQ(alphaBox(layer(1), 800, 600), before);
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(d().ctrlz.pos, done);
  EXPECT_NEAR(t.angle, std::numbers::pi / 2, 1e-5);
  EXPECT_EQ(alphaBox(layer(1), 800, 600), turned);
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(alphaBox(layer(1), 800, 600), before);

  // With an image layer beside it, the text is not taken as text.
  d().bundle.slots = {0, 1};
  EXPECT_FALSE(t.isSingleDclText_forCut());
  EXPECT_FALSE(c.active);
}
