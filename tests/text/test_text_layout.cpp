// Layout of text blocks: widths, extents, line positions, the frame, the
// rotated box, following a moved layer and the layer name.
#include <cmath>
#include <numbers>

#include "text_fixture.h"

TEST_F(TextTest, AlignedLinesShareTheAnchor) {
  // Letters of round advances: x 10, y 101.
  const int32_t f = madeUpFont(40, {{L'x', 10}, {L'y', 101}});
  mttool.fontsDoc = 1, mttool.fontsLayer = 0;  // the cache counts as built
  _mtext t;
  t.lines = {madeUpLine(f, L"xxxxxxxxxx", 2), madeUpLine(f, L"xxxx", 0)};
  EXPECT_EQ(t.getMaxLeft(), 100);
  EXPECT_EQ(t.getMaxRight(), 40);
  EXPECT_EQ(t.getAllTextWidth(), 140);
  EXPECT_EQ(t.calcAddx(0), 0);
  EXPECT_EQ(t.calcAddx(1), 100);
  EXPECT_EQ(t.getSSxpos(1, 3), 30);
  EXPECT_EQ(t.getSSxpos(1, 0), 0);

  t.lines = {madeUpLine(f, L"y", 1)};
  EXPECT_EQ(t.getMaxLeft(), 50);  // 50.5 truncated
  EXPECT_FLOAT_EQ(t.getMaxRight(), 50.5f);

  // Baselines: the first an ascender below the top, the next a line height on.
  t.lines = {madeUpLine(f, L"x", 0), madeUpLine(f, L"x", 0)};
  EXPECT_EQ(t.getSSypos(0), 30);
  EXPECT_EQ(t.getSSypos(1), 75);
  EXPECT_EQ(t.lines[0].getMaxDescender(), 8);   // truncated, as a size
  EXPECT_FLOAT_EQ(t.getBlockHeight(), 83.5f);   // not truncated

  // The frame at angle 0, then turned a quarter clockwise about (posX, top).
  t.lines = {madeUpLine(f, L"xxxxxxxxxx", 2), madeUpLine(f, L"xxxx", 0)};
  t.posX = 200, t.posY = 100;
  const _textrect r = t.getAllTextRect();
  EXPECT_FLOAT_EQ(r.x1, 99);
  EXPECT_FLOAT_EQ(r.y1, 69);
  EXPECT_FLOAT_EQ(r.x2, 241);
  EXPECT_NEAR(t.corners[0].x, 100, 1e-9);
  EXPECT_NEAR(t.corners[0].y, 70, 1e-9);
  EXPECT_NEAR(t.corners[2].x, 240, 1e-9);
  EXPECT_NEAR(t.corners[2].y, 70 + 83.5, 1e-4);
  t.angle = std::numbers::pi / 2;
  t.getAllTextRect();
  EXPECT_NEAR(t.corners[0].x, 200, 1e-9);
  EXPECT_NEAR(t.corners[0].y, 70 - 100, 1e-9);
  EXPECT_NEAR(t.corners[1].x, 200, 1e-9);
  EXPECT_NEAR(t.corners[1].y, 70 + 40, 1e-9);
  EXPECT_LT(t.corners[3].x, 200);  // the block lies to the left of its top edge
}

TEST_F(TextTest, AnEmptyLineIsMeasuredWithItsOwnFont) {
  const int32_t f = madeUpFont(40, {{L'x', 10}});
  mttool.fontsDoc = 1, mttool.fontsLayer = 0;
  _mtext t;
  _mstrings empty = madeUpLine(f, L"", 0);
  t.lines = {empty};
  EXPECT_EQ(t.getAllTextWidth(), 0);
  EXPECT_EQ(t.getMaxLeft(), 0);
  EXPECT_EQ(t.getBlockHeight(), 30);  // its ascender; the descender counts as 0
  EXPECT_EQ(t.lines[0].getHeight(), 45);
  EXPECT_EQ(mttool.fonts.size(), 1u);  // found in the cache, not added
}

TEST_F(TextTest, TheRotatedBoxOfAQuarterTurnEitherWay) {
  struct Case { double angle; float w, h, dx, dy; };
  constexpr double kPi = std::numbers::pi;
  for (const Case& c : {Case{kPi / 2, 4, 10, 4, 0}, Case{-kPi / 2, 4, 10, 0, 10}, Case{kPi, 10, 4, 10, 4}}) {
    _mtext t;
    t.angle = c.angle;
    float dx = 0, dy = 0, w = 10, h = 4;
    t.calcAngle(&dx, &dy, &w, &h);
    EXPECT_NEAR(w, c.w, 1e-4) << c.angle;
    EXPECT_NEAR(h, c.h, 1e-4) << c.angle;
    EXPECT_NEAR(dx, c.dx, 1e-4) << c.angle;
    EXPECT_NEAR(dy, c.dy, 1e-4) << c.angle;
    EXPECT_GE(t.angle, 0);
  }
  _mtext t;
  t.angle = -kPi / 2;
  float dx = 0, dy = 0, w = 10, h = 4;
  t.calcAngle(&dx, &dy, &w, &h);
  EXPECT_NEAR(t.angle, 3 * kPi / 2, 1e-6);
  // Angle 0 changes nothing.
  t.angle = 0;
  dx = dy = 0, w = 10, h = 4;
  t.calcAngle(&dx, &dy, &w, &h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 4);
}

TEST_F(TextTest, RasterisingPadsCoverGlyphOverhangs) {
  const int32_t f = madeUpFont(40, {{L'x', 10}});
  mttool.fonts[size_t(f)].ftfont.glyphs[0].xMin = -3;   // reaches 3 left of its pen
  mttool.fonts[size_t(f)].ftfont.glyphs[0].xMax = 14;   // and 4 beyond its advance
  mttool.fontsDoc = 1, mttool.fontsLayer = 0;
  _mtext t;
  t.lines = {madeUpLine(f, L"xx", 0)};
  const auto [left, extra] = t.checkAllTextPads();
  EXPECT_EQ(left, 4);
  EXPECT_EQ(extra, 2 * 4 + 4);
  t.lines.clear();
  EXPECT_EQ(t.checkAllTextPads(), std::make_pair(0, 0));
}

TEST_F(TextTest, TheTextFollowsItsMovedLayerOnce) {
  open(300, 200, 1);
  _mtext& t = makeText(0, {lineOf(L"ab")}, 50, 60);
  t.getAllTextRect();
  const _vec2d c0 = t.corners[0];
  layer(0).offsetX -= 15;
  layer(0).offsetY -= 7;
  t.correctPpx();
  EXPECT_EQ(t.posX, 65);
  EXPECT_EQ(t.posY, 67);
  EXPECT_NEAR(t.corners[0].x, c0.x + 15, 1e-9);
  EXPECT_NEAR(t.corners[0].y, c0.y + 7, 1e-9);
  t.correctPpx();
  EXPECT_EQ(t.posX, 65);
  EXPECT_EQ(t.posY, 67);
}

TEST_F(TextTest, TheLayerIsNamedAfterItsText) {
  open(300, 200, 1);
  struct Case { std::vector<std::wstring> lines; std::wstring name; };
  const std::wstring thirty(30, L'q');
  for (const Case& c : {Case{{L"ab", L"", L"cd"}, L"ab  cd "}, Case{{thirty}, thirty.substr(0, 21)},
                        Case{{L"", L"", L"z"}, L"z "}}) {
    std::vector<_mstrings> lines;
    for (const std::wstring& l : c.lines) lines.push_back(lineOf(l));
    _mtext& t = makeText(0, lines, 10, 50);
    EXPECT_EQ(t.getTextWstringForLayerName(), c.name);
  }
  layer(0).isText = 0;
  EXPECT_EQ(layer(0).text.getTextWstringForLayerName(), L"");
}

TEST(TextRecords, UnitsBeforeTheNthLeadUnitAndAFreshText) {
  EXPECT_EQ(utf8Wsubstr(L"abc", 1), L"");
  EXPECT_EQ(utf8Wsubstr(L"abc", 2), L"a");
  EXPECT_EQ(utf8Wsubstr(L"a\xC3\xA9" L"b", 3), L"a\xC3\xA9");  // a two-unit letter counts once
  EXPECT_EQ(utf8Wsubstr(L"ab", 5), L"ab");

  _mtext t;
  t.lines.resize(2);
  t.angle = 1.5;
  t.layoutOffX = 7;
  t.fontMissing = true;
  t.layerIndex = 4;
  t.editing = true;
  t.nameKept = true;
  t.posX = 9;
  t.init();
  EXPECT_TRUE(t.lines.empty());
  EXPECT_FALSE(t.editing);
  EXPECT_FALSE(t.nameKept);
  EXPECT_EQ(t.posX, 0);
  EXPECT_EQ(t.angle, 1.5);
  EXPECT_EQ(t.layoutOffX, 7);
  EXPECT_TRUE(t.fontMissing);
  EXPECT_EQ(t.layerIndex, 4);
}
