// Interface text: fonts per script, face sizes, drawing, measuring, fitting.
#include <gtest/gtest.h>

#include <FTGL/ftgl.h>

#include <string>

#include "foundation/foundation_globals.h"
#include "gl_target.h"
#include "gldraw/text_drawing.h"

using gltest::DrawTest;
using gltest::messages;
using gltest::Target;

namespace {

const _rgbaf kWhite{1, 1, 1, 1};

TEST(TextFaceSize, SixIsRaisedToSevenSmallerSizesStay) {
  struct Case {
    float fontSize, scale;
    int face;
  };
  // The product is cut to a whole number: 7 x 0.8 = 5.6 gives 5, and 7 x 0.9 = 6.3 gives 6, which
  // is then raised to 7. Only 6 is raised, so a face of 5 can be smaller than the next step
  // suggests.
  const Case cases[] = {{7, 0.9f, 7}, {7, 0.8f, 5}, {12, 1, 12}, {12, 1.5f, 18}, {6, 1, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(faceSizeFor(c.fontSize, c.scale), c.face) << c.fontSize << " x " << c.scale;
}

TEST(TextFonts, ScriptFamilyChoosesFileWidthAndSize) {
  struct Case {
    int yaHei;
    std::wstring file;
    float width, size;
  };
  // Families 0 and 3 share one file and differ only in character width. Family 2 has no file,
  // which the missing font test below relies on.
  const Case cases[] = {
      {0, L"/Defaults/font.ttf", 6.2f, 0},      {3, L"/Defaults/font.ttf", 6.8f, 0},
      {4, L"/Defaults/koreanfont.ttf", 11, 11}, {1, L"/Defaults/arialuni.ttf", 11, 11},
      {2, L"", 7, 0},
  };
  for (const Case& c : cases) {
    const _fontchoice f = fontForScript(c.yaHei);
    EXPECT_EQ(f.file, c.file) << c.yaHei;
    EXPECT_FLOAT_EQ(f.charWidth, c.width) << c.yaHei;
    EXPECT_FLOAT_EQ(f.fontSize, c.size) << c.yaHei;
  }
}

// Starts each test with script family 0 at size 12 and puts the global family back afterwards.
class Text : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    savedYaHei = YaHei;
    YaHei = 0;
    // Set before setWndsFont(), which may replace it, as the Korean family does with 11.
    drawState.fontSize = 12;
    if (cvtest::hasGL()) setWndsFont();
  }
  void TearDown() override {
    YaHei = savedYaHei;
    DrawTest::TearDown();
  }
  int savedYaHei = 0;
};

TEST_F(Text, TheInterfaceFontOpensAtEverySizeAndWindowsOfOneScaleShareIt) {
  CV_REQUIRE_GL();
  EXPECT_TRUE(messages().empty());
  ASSERT_NE(interfaceFont(12), nullptr);
  EXPECT_NE(interfaceFont(24), nullptr);
  // Asking twice for one size gives the same font object, so the pointer can be compared; another
  // size gives another object.
  EXPECT_EQ(interfaceFont(12), interfaceFont(12));
  EXPECT_NE(interfaceFont(12), interfaceFont(24));
  EXPECT_FLOAT_EQ(drawState.charWidth, 6.2f);
}

TEST_F(Text, KoreanTakesItsOwnFontAtSizeEleven) {
  CV_REQUIRE_GL();
  YaHei = 4;
  // SetUp() loaded the fonts for family 0, so a changed family takes effect only after this call.
  setWndsFont();
  EXPECT_TRUE(messages().empty());
  EXPECT_FLOAT_EQ(drawState.fontSize, 11);
  EXPECT_FLOAT_EQ(drawState.charWidth, 11);
  EXPECT_NE(interfaceFont(11), nullptr);
  EXPECT_GT(getTextLengthW(L"\xD55C\xAE00"), 10);  // Hangul glyphs exist in it
}

TEST_F(Text, MissingFontIsReportedOnceAndTheProgramGoesOn) {
  CV_REQUIRE_GL();
  YaHei = 2;  // no font for this family
  setWndsFont();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Can not load font");
  Target t(100, 40);
  // Drawing without a font must simply return, and measuring gives 0.
  drawText(10, 20, 1, kWhite, L"Abc");
  EXPECT_EQ(getTextLengthW(L"Abc"), 0);
}

TEST_F(Text, DrawnTextStaysInsideTheMeasuredBox) {
  CV_REQUIRE_GL();
  Target t(200, 60);
  const float length = getTextLengthW(L"Abc");
  EXPECT_GT(length, 15);
  EXPECT_LT(length, 40);
  drawText(20, 40, 1, kWhite, L"Abc");
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_GE(x1, 19);
  // One pixel of slack on each side allows for smoothed glyph edges.
  EXPECT_LE(x2, 20 + length + 1);
  EXPECT_LE(y2, 40) << "no descender in Abc: nothing below the baseline";
  EXPECT_GE(y1, 40 - 12 - 1) << "caps stay within the face size above it";
  EXPECT_EQ(t.at(x1, 40 - 4).a + t.at(x2, 40 - 4).a, 0) << "alpha is not written";
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  // Text is drawn with alpha writes off, so the mask has to be on again afterwards or later
  // drawing would lose its alpha.
  EXPECT_TRUE(mask[3]);
}

TEST_F(Text, ScaledWindowDrawsAndMeasuresAtItsScale) {
  CV_REQUIRE_GL();
  const float atOne = getTextLengthW(L"Abc");
  wnd[5].zoom = 2;
  // The zoom counts for text only once the window is the current one.
  setCurrentWnd(5);
  // The text is measured with the larger face and brought back to unscaled units. The two faces
  // round differently, hence the tolerance.
  EXPECT_NEAR(getTextLengthW(L"Abc"), atOne, 1.5f) << "in interface units";
  Target t(200, 100);
  drawText(10, 40, 1, kWhite, L"Abc");
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The position is scaled too: 10 x 2 = 20, less one pixel of slack.
  EXPECT_GE(x1, 19);
  // The width should be near twice the unscaled one, and 1.6 leaves room for rounding and side
  // bearings.
  EXPECT_GT(x2 - x1, 1.6f * atOne);
}

TEST_F(Text, TrailingBlankAddsThreeAndEmptyTextMeasuresNothing) {
  CV_REQUIRE_GL();
  // Measures with the very face that getTextLengthW() uses, so the only difference left is the 3
  // units added for the trailing blank.
  const FTBBox box = interfaceFont(faceSizeFor(drawState.fontSize, drawState.scale))->BBox(L"Abc ");
  EXPECT_FLOAT_EQ(getTextLengthW(L"Abc "), box.Upper().Xf() - box.Lower().Xf() + 3);
  EXPECT_EQ(getTextLengthW(L""), 0);
  Target t(100, 40);
  drawText(10, 20, 1, kWhite, L"");
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(Text, LayoutPassMeasuresButDrawsNothing) {
  CV_REQUIRE_GL();
  Target t(200, 60);
  // Layout needs text widths, so measuring has to go on working while all three drawing calls are
  // silent.
  notRealDrawFl = true;
  EXPECT_GT(getTextLengthW(L"Abc"), 15);
  drawText(20, 40, 1, kWhite, L"Abc");
  drawTextFit(20, 40, 1, kWhite, L"Abc", 100);
  drawTextUnscale(20, 40, 1, kWhite, L"Abc");
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(Text, FittingShortensWithAnEllipsisOrADot) {
  CV_REQUIRE_GL();
  const std::wstring longText = L"A rather long caption for a narrow box";
  const std::wstring fitted = fitText(longText, 1, 80, 20, 40, L"...");
  ASSERT_LT(fitted.size(), longText.size());
  EXPECT_EQ(fitted.substr(fitted.size() - 3), L"...");
  const std::wstring prefix = fitted.substr(0, fitted.size() - 3);
  // The cut is made at the first prefix wider than 80 - 40 = 40: the prefix passes that limit, and
  // with one character less it does not.
  EXPECT_GT(getTextLengthW(prefix), 40);
  EXPECT_LE(getTextLengthW(prefix.substr(0, prefix.size() - 1)), 40);
  EXPECT_EQ(longText.substr(0, prefix.size()), prefix);

  // Here the limit is 80 - 20 = 60, so more characters are kept than with 40.
  const std::wstring dotted = fitText(longText, 1, 80, 10, 20, L".");
  EXPECT_EQ(dotted.back(), L'.');
  EXPECT_GT(dotted.size(), fitted.size() - 3) << "tighter margins keep more";

  const float len = getTextLengthW(L"Abc");
  // 25 units to spare is more than the margin of 20, so the text comes back unchanged.
  EXPECT_EQ(fitText(L"Abc", 1, len + 25, 20, 40, L"..."), L"Abc");
  // It would fit, but with less than 20 units to spare it is shortened.
  EXPECT_NE(fitText(L"Abc", 1, len + 15, 20, 40, L"..."), L"Abc");
}

TEST_F(Text, FittedTextIsDrawnWithinItsBox) {
  CV_REQUIRE_GL();
  Target t(300, 60);
  drawTextFit(10, 40, 1, kWhite, L"A rather long caption for a narrow box", 100);
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  // The width of 100 counts from the start of the text at x = 10.
  EXPECT_LE(x2, 10 + 100);
}

TEST_F(Text, UnscaledTextDrawsWithoutAWindow) {
  CV_REQUIRE_GL();
  // No window is current, so this call cannot depend on a window's scale.
  setCurrentWnd(-1);
  Target t(200, 60);
  drawTextUnscale(20.7f, 40, 1, kWhite, L"Abc");
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_GE(x1, 19);
}

}  // namespace
