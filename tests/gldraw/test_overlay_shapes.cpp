// Canvas overlay lines, circles and handles over a document's composite.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/options.h"
#include "gl_target.h"
#include "gldraw/overlay_shapes.h"

using gltest::DrawTest;
using gltest::Target;

namespace {

TEST(OverlayGeometry, ContrastLineSamplesBySteppedDistanceEndingAtTheEndPoint) {
  std::vector<_vec2d> pts;
  contrastLinePoints(0, 0, 10, 0, 100, 100, false, pts);
  ASSERT_EQ(pts.size(), 12u);
  EXPECT_DOUBLE_EQ(pts[1].x, 1);
  EXPECT_DOUBLE_EQ(pts[10].x, 10);
  EXPECT_DOUBLE_EQ(pts[11].x, 10);

  contrastLinePoints(0, 0, 11, 0, 100, 100, false, pts);
  ASSERT_GE(pts.size(), 2u);
  EXPECT_DOUBLE_EQ(pts[1].x, 2);

  // A line without length gives no points. The vector still holds those of the previous call, so
  // this also shows that the function empties it first.
  contrastLinePoints(0, 0, 0, 0, 100, 100, false, pts);
  EXPECT_TRUE(pts.empty());
}

TEST(OverlayGeometry, StepGrowsWithTheLength) {
  struct Case {
    float length, step;
  };
  // Each limit belongs to the finer step: a length of exactly 60 still steps by 2, and 61 is the
  // first to step by 4.
  const Case cases[] = {{10, 1}, {11, 2}, {60, 2}, {61, 4}, {400, 4}, {401, 10}, {1000, 10},
                        {1001, 20}};
  for (const Case& c : cases) EXPECT_EQ(contrastStep(c.length), c.step) << c.length;
}

// The canvas here is 100 x 100. A line wholly left of x = -100 yields nothing unless the flag asks
// for it, and one that crosses into view loses only its far part, so its first kept point is at
// -100 or later.
TEST(OverlayGeometry, PointsFarOutsideTheCanvasAreSkippedUnlessAsked) {
  std::vector<_vec2d> pts;
  contrastLinePoints(-300, 10, -150, 10, 100, 100, false, pts);
  EXPECT_TRUE(pts.empty());
  contrastLinePoints(-300, 10, -150, 10, 100, 100, true, pts);
  EXPECT_FALSE(pts.empty());
  contrastLinePoints(-150, 10, 50, 10, 100, 100, false, pts);
  ASSERT_FALSE(pts.empty());
  EXPECT_GE(pts.front().x, -100);
}

// With the flag set only the first byte counts, as L. So 200, 0, 0 is bright as L though its red
// alone makes a dark colour, and 100, 255, 255 is dark as L though bright as RGB.
TEST(OverlayGeometry, ContrastUsesLumaOrTheLByte) {
  EXPECT_FALSE(isDarkForContrast(_rgba{255, 255, 255, 255}, false));
  EXPECT_TRUE(isDarkForContrast(_rgba{0, 0, 0, 255}, false));
  // Bright in L, dark as RGB.
  EXPECT_TRUE(isDarkForContrast(_rgba{200, 0, 0, 255}, false));
  EXPECT_FALSE(isDarkForContrast(_rgba{200, 0, 0, 255}, true));
  EXPECT_TRUE(isDarkForContrast(_rgba{100, 255, 255, 255}, true));
}

TEST(OverlayGeometry, CircleSegmentsAndHandleSides) {
  EXPECT_EQ(circleSegments(199), 100);
  EXPECT_EQ(circleSegments(200), 360);
  // The side is divided by the zoom so that it stays constant on screen: 10 / 2 = 5 canvas pixels,
  // which the zoom draws as 10 again.
  EXPECT_FLOAT_EQ(handleSide(1, 1, 2), 5);   // 10 screen pixels at zoom 2
  EXPECT_FLOAT_EQ(handleSide(1, 2, 1), 20);
}

// Document 1 open, 64 x 64, its composite filled with one grey, shown 1:1.
class Overlay : public DrawTest {
 protected:
  // Without GL the documents are not created, so a test must pass CV_REQUIRE_GL before it touches
  // doc.
  void SetUp() override {
    DrawTest::SetUp();
    savedWidth = opt.lineWidth;
    opt.lineWidth.val = 3;  // wide enough to cover whole pixels
    if (!cvtest::hasGL()) return;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(64, 64, 1);
    doc[1].canvas.posx = doc[1].canvas.posy = 0;
    doc[1].canvas.scale = 1;
    doc[1].canvas.angle = 0;
  }
  // Runs after skipped tests too; deleting a null doc does nothing. The documents go before the
  // base fixture deletes the windows and the interface object.
  void TearDown() override {
    opt.lineWidth = savedWidth;
    delete[] doc;
    doc = nullptr;
    DrawTest::TearDown();
  }
  // Sets all four channels, alpha included. The size must match the 64 x 64 passed to init in
  // SetUp.
  void fill(uint8_t v) { std::memset(doc[1].renderdata, v, 64 * 64 * 4); }
  _property savedWidth;
};

TEST_F(Overlay, BlackWhiteLineIsDarkOverLightAndLightOverDark) {
  CV_REQUIRE_GL();
  ASSERT_NE(doc[1].renderdata, nullptr);
  Target t(64, 64);
  fill(255);
  lineGlMatrixBlackWhite(0, 20.5f, 60, 20.5f, 1);
  EXPECT_NEAR(t.at(30, 20).r, 76, 3);  // grey 0.3
  t.clear(0, 0, 0, 0);
  fill(0);
  lineGlMatrixBlackWhite(0, 20.5f, 60, 20.5f, 1);
  EXPECT_NEAR(t.at(30, 20).r, 178, 3);  // grey 0.7
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 1);
}

TEST_F(Overlay, MirroredViewMirrorsTheLine) {
  CV_REQUIRE_GL();
  Target t(64, 64);
  fill(0);
  // Mirroring maps x to 64 - x, so the line from 2 to 12 lands on 52 to 62: pixel 58 is lit and
  // pixel 5 stays black.
  doc[1].mirrorView = 1;
  lineGlMatrixBlackWhite(2, 10.5f, 12, 10.5f, 1);
  EXPECT_EQ(t.at(5, 10).r, 0);
  EXPECT_GT(t.at(58, 10).r, 100);
}

TEST_F(Overlay, ColourLineDarkensOverLightPixels) {
  CV_REQUIRE_GL();
  Target t(64, 64);
  fill(255);
  lineGlMatrixColor(0, 30.5f, 60, 30.5f, 1, _rgbaf{0, 0, 1, 1});
  EXPECT_NEAR(t.at(30, 30).b, 153, 3);  // 0.6 of the colour
  t.clear(0, 0, 0, 0);
  fill(0);
  lineGlMatrixColor(0, 30.5f, 60, 30.5f, 1, _rgbaf{0, 0, 1, 1});
  EXPECT_NEAR(t.at(30, 30).b, 255, 3);
}

TEST_F(Overlay, HandleKeepsItsScreenSizeAtAnyZoom) {
  CV_REQUIRE_GL();
  Target t(64, 64);
  fill(0);
  doc[1].canvas.scale = 2;
  // The centre lands at 15 x 2 = 30 on screen, and half of the 10 pixel side to either way gives
  // 25 to 35.
  drawRectController(15, 15, 0, 1);  // 5 canvas pixels, 10 on screen
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_NEAR(x1, 25, 1);
  EXPECT_NEAR(x2, 35, 1);
  EXPECT_NEAR(y1, 25, 1);
  EXPECT_NEAR(y2, 35, 1);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[3]);
}

TEST_F(Overlay, ContrastCircleClosesOnItsStart) {
  CV_REQUIRE_GL();
  Target t(64, 64);
  fill(0);
  // Radius 20 puts the rightmost point at (52, 32) and the top at (32, 12). The black centre shows
  // that only the outline is drawn.
  circleGlMatrixBlackWhite(32, 32, 20, 1);
  EXPECT_GT(t.at(52, 32).r, 100);
  EXPECT_GT(t.at(32, 12).r, 100);
  EXPECT_EQ(t.at(32, 32).r, 0);
}

TEST_F(Overlay, UnscaledReversedRectIsSkippedInALayoutPassAndMirrored) {
  CV_REQUIRE_GL();
  Target t(64, 64);
  notRealDrawFl = true;
  drawRectUnscaleRev(4, 4, 10, 10, _rgbaf{1, 1, 1, 1}, 0, 0);
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
  notRealDrawFl = false;
  // The rectangle covers x 4 up to 14; mirrored in a view 64 wide that is 50 up to 60, so the last
  // lit pixel is 59.
  doc[1].mirrorView = 1;
  drawRectUnscaleRev(4, 4, 10, 10, _rgbaf{1, 1, 1, 1}, 0, 0);
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_EQ(x1, 50);
  EXPECT_EQ(x2, 59);
}

}  // namespace
