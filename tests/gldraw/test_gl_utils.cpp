// The OpenGL utilities and the progress box.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "gl_target.h"
#include "platform/gl_utils.h"
#include "gldraw/progress_box.h"
#include "platform/scratch_record.h"

using gltest::DrawTest;
using gltest::Target;

namespace {

TEST(GlVersion, ComparesMajorThenMinor) {
  struct Case {
    int major, minor;
    bool atLeast32;
  };
  const Case cases[] = {{3, 3, true}, {4, 0, true}, {3, 2, true}, {3, 1, false}, {2, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(glVersionAtLeast(c.major, c.minor, 3, 2), c.atLeast32) << c.major << "." << c.minor;
}

TEST(GlVersion, TheTestContextIsAtLeastThreeTwo) {
  CV_REQUIRE_GL();
  EXPECT_TRUE(myGetGLversionSupport(3, 2));
  EXPECT_TRUE(myGetGLversionSupport(2, 1));
  EXPECT_FALSE(myGetGLversionSupport(99, 0));
}

TEST(GlTextures, DeleteTextureClearsOnlyRealTextures) {
  CV_REQUIRE_GL();
  uint32_t none = 0;
  myDeleteTexture(none);
  EXPECT_EQ(none, 0u);
  uint32_t notATexture = 987654;
  myDeleteTexture(notATexture);
  EXPECT_EQ(notATexture, 987654u);

  uint32_t tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);  // a name becomes a texture when first bound
  glBindTexture(GL_TEXTURE_2D, 0);
  const uint32_t name = tex;
  myDeleteTexture(tex);
  EXPECT_EQ(tex, 0u);
  EXPECT_FALSE(glIsTexture(name));
}

TEST(GlTextures, DeleteTexturesClearsTheFirstNameOnly) {
  CV_REQUIRE_GL();
  uint32_t names[3] = {};
  glGenTextures(3, names);
  const uint32_t second = names[1], third = names[2];
  myglDeleteTextures(3, names);
  EXPECT_EQ(names[0], 0u);
  EXPECT_EQ(names[1], second);
  EXPECT_EQ(names[2], third);
}

// The box at scale 1, 300 x 100 units in a 400 x 300 window: box from x 50,
// trough from x 80 (30 to the right), 240 wide, 50 below the box's top.
class ProgressBox : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    savedSwap = opt.swapThread;
    // The test has no main window to present to: hand the frame to the
    // swap thread's flag instead.
    opt.swapThread = 1;
    mthr.swapRequest.store(0);
    WindowWidth = 400;
    WindowHeight = 300;
  }
  void TearDown() override {
    opt.swapThread = savedSwap;
    mthr.swapRequest.store(0);
    gtemp.quietFl = 0;
    WindowWidth = WindowHeight = 0;
    DrawTest::TearDown();
  }
  // True where the trough's row shows the bar's colour rather than the trough's.
  bool barAt(const Target& t, int x) {
    const gltest::Pixel p = t.at(x, 100 + 60);
    return p.r > 200;  // RED is a warm orange, GRAY a dark grey
  }
  uint8_t savedSwap = 0;
};

TEST_F(ProgressBox, BarFollowsTheClampedShareOfTheTrough) {
  CV_REQUIRE_GL();
  Target t(400, 300);
  struct Case {
    double done, total;
    bool left, middle, right;
  };
  const Case cases[] = {
      {-5, 10, false, false, false},  // nothing done yet
      {5, 10, true, false, false},
      {15, 10, true, true, true},     // clamped to full
      {3, 0, true, true, true},       // no total: full
  };
  for (const Case& c : cases) {
    t.clear(0, 0, 0, 0);
    mthr.swapRequest.store(0);
    drawProgressBar(c.done, c.total, 300, 100, L"");
    EXPECT_EQ(mthr.swapRequest.load(), 1);
    EXPECT_EQ(barAt(t, 85), c.left) << c.done << "/" << c.total;
    EXPECT_EQ(barAt(t, 205), c.middle) << c.done << "/" << c.total;
    EXPECT_EQ(barAt(t, 314), c.right) << c.done << "/" << c.total;
  }
}

TEST_F(ProgressBox, TroughStartsThirtyUnitsInAndIsTwoHundredFortyWide) {
  CV_REQUIRE_GL();
  Target t(400, 300);
  drawProgressBar(0, 10, 300, 100, L"");
  const _rgbaf gray = irf->themeColors[kThemeGRAY];
  auto isTrough = [&](int x) { return t.at(x, 160).r == int(gray.r * 255 + 0.5f); };
  EXPECT_FALSE(isTrough(79));
  EXPECT_TRUE(isTrough(80));
  EXPECT_TRUE(isTrough(319));
  EXPECT_FALSE(isTrough(320));
  // The box itself spans 300 x 100 around the window's centre.
  EXPECT_TRUE(t.at(200, 105).lit());
  EXPECT_FALSE(t.at(200, 95).lit());
}

TEST_F(ProgressBox, QuietFlagDrawsAndPresentsNothing) {
  CV_REQUIRE_GL();
  Target t(400, 300);
  gtemp.quietFl = 1;
  drawProgressBar(5, 10, 300, 100, L"Saving");
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
  EXPECT_EQ(mthr.swapRequest.load(), 0);
}

TEST_F(ProgressBox, WaitsWhileTheSwapThreadHasNotPresentedThePreviousFrame) {
  CV_REQUIRE_GL();
  Target t(400, 300);
  mthr.swapRequest.store(1);
  drawProgressBar(5, 10, 300, 100, L"");
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

TEST_F(ProgressBox, RestoresTheCurrentWindow) {
  CV_REQUIRE_GL();
  Target t(400, 300);
  wnd[9].zoom = 0.5f;
  setCurrentWnd(9);
  drawProgressBar(5, 10, 300, 100, L"");
  EXPECT_EQ(irf->currentWnd, 9);
  EXPECT_EQ(drawState.window, 9);
  EXPECT_EQ(drawState.scale, 0.5f);
}

}  // namespace
