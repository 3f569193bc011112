#include "dab_fixture.h"
#include "stroke/clone_source.h"

namespace {

using CloneSource = DabTest;

TEST_F(CloneSource, ResetPutsTheSourceAtTheCanvasCentre) {
  openDocument(1001, 701);
  myclone.reset();
  EXPECT_EQ(myclone.sourceX, 500);
  EXPECT_EQ(myclone.sourceY, 350);
  EXPECT_EQ(myclone.offsetFixed, 0);
}

TEST_F(CloneSource, SourcePixelByKind) {
  openDocument(300, 300);
  std::vector<uint8_t> pixels(128 * 128 * 4, 0);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 90, pixels[i + 3] = 255;
  layer().loadFonNotInvert(128, 128, pixels.data());  // only tile (0, 0) exists
  for (size_t i = 0; i < size_t(300 * 300 * 4); i += 4) d().renderdata[i + 1] = 77;
  myclone.reset();
  struct Case {
    int kind, offsetX, x, y;
    float a, r;
  } cases[] = {
      {0, 0, 10, 10, 1, 90},        // a pixel of the layer
      {0, 0, 200, 10, 0, -1},       // no tile there: not painted
      {0, -20, 10, 10, 0, -1},      // the source lies left of the canvas
      {1, 0, 200, 10, 1, 0},        // the composite shows something everywhere
      {1, 150, 200, 10, 0, -1},     // beyond the right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.offsetX << " " << c.x);
    myclone.sourceKind = c.kind;
    myclone.offsetX = c.offsetX;
    myclone.offsetY = 0;
    float r = -1, g = -1, bl = -1, a = -1;
    myclone.calculate((c.y * 300 + c.x) * 4, r, g, bl, a);
    EXPECT_FLOAT_EQ(a, c.a);
    EXPECT_FLOAT_EQ(r, c.r);
  }
  seaml.on = 1;
  myclone.sourceKind = 1;
  myclone.offsetX = 150;
  float r = -1, g = -1, bl = -1, a = -1;
  myclone.calculate((10 * 300 + 200) * 4, r, g, bl, a);  // wraps to column 50
  EXPECT_FLOAT_EQ(a, 1);
  EXPECT_FLOAT_EQ(g, 77);
}

TEST_F(CloneSource, RoundDabCopiesOnlyWhatTheSourceHolds) {
  openDocument(300, 300);
  std::vector<uint8_t> pixels(128 * 128 * 4, 0);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = 200, pixels[i + 3] = 255;
  layer().loadFonNotInvert(128, 128, pixels.data());
  myclone.reset();
  myclone.sourceKind = 0;
  myclone.offsetX = -100;  // the dab at x 150 copies around x 50
  myclone.offsetY = 0;
  b.cloneMode = 1;
  b.size.val2 = 20;
  layer().putCircle(150, 50, 255, 0, 0, 1);
  EXPECT_EQ(px(149, 49)[2], 200 * 257);
  EXPECT_EQ(px(149, 49)[0], 0);
  // A dab whose source has no tile paints nothing.
  layer().putCircle(150, 200, 255, 0, 0, 1);
  EXPECT_TRUE(untouched(149, 199));
}

TEST_F(CloneSource, PickOnlyWithTheBrushTool) {
  openDocument(100, 100);
  myclone.reset();
  b.cloneMode = 1;
  const int saved = maintool;
  maintool = 5;
  EXPECT_EQ(myclone.pick(10, 20), 0);
  EXPECT_EQ(myclone.sourceX, 50);
  maintool = 1;
  EXPECT_EQ(myclone.pick(10, 20), 1);
  EXPECT_EQ(myclone.sourceX, 10);
  EXPECT_EQ(myclone.sourceY, 20);
  maintool = saved;
}

// The cross-hair follows the pen while the offset is fixed, unless the clone
// mode keeps the source where it was picked.
TEST_F(CloneSource, TheMarkedPointByOffsetAndMode) {
  static int mode = 0;
  int (*const savedHook)() = cloneModeHook;
  cloneModeHook = [] { return mode; };
  struct Case {
    int mode;
    uint8_t offsetFixed;
    float x, y;
  } cases[] = {
      {0, 0, 40, 30},  // no offset yet: the source itself
      {0, 1, 75, 15},  // the pen (100, 20) plus the offset (-25, -5)
      {1, 1, 75, 15},
      {2, 1, 40, 30},  // the source fixed
  };
  for (const Case& c : cases) {
    mode = c.mode;
    myclone.sourceX = 40, myclone.sourceY = 30;
    myclone.offsetX = -25, myclone.offsetY = -5;
    myclone.offsetFixed = c.offsetFixed;
    float x = 0, y = 0;
    myclone.markedPoint(100, 20, x, y);
    EXPECT_EQ(x, c.x) << "mode " << c.mode << " fixed " << int(c.offsetFixed);
    EXPECT_EQ(y, c.y) << "mode " << c.mode << " fixed " << int(c.offsetFixed);
  }
  cloneModeHook = savedHook;
  myclone.reset();
}

}  // namespace
