// The splash picture and its progress bar, measured on a rendered frame.
#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "stb_image_write.h"
#include "ui/splash.h"
#include "ui_fixture.h"

namespace {

TEST(SplashLayoutTest, PictureIsCentredAndTheBarFillsASeventhPerStage) {
  const _splashlayout l = splashLayout(1920, 1080, 500, 300, 0);
  EXPECT_EQ(l.picX, 710);
  EXPECT_EQ(l.picY, 390);
  EXPECT_FLOAT_EQ(l.barX, 835);
  EXPECT_FLOAT_EQ(l.barY, 750);
  EXPECT_FLOAT_EQ(l.barW, 250);
  for (int step = 0; step <= 9; step++) {
    const float expect = 250.0f * (step > 7 ? 7 : step) / 7;
    EXPECT_NEAR(splashLayout(1920, 1080, 500, 300, step).fillW, expect, 1e-3) << step;
  }
}

class SplashTest : public UiTest {};

TEST_F(SplashTest, ScreenshotShowsThePictureAndTheBar) {
  CV_REQUIRE_GL();
  const int W = 1920, H = 1080;
  GLuint fbo = 0, tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

  _loading splash;
  splash.loadZastavka();
  ASSERT_NE(splash.texture, 0u) << "the start-up picture is in the data folder";
  ASSERT_EQ(splash.pictureW, 500);
  ASSERT_EQ(splash.pictureH, 300);
  splash.progress = 3;
  splash.drawFrame(W, H);
  std::vector<unsigned char> px(size_t(W) * H * 4);
  glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // OpenGL rows run bottom-up: flip for the picture and for the reads below.
  std::vector<unsigned char> top(px.size());
  for (int y = 0; y < H; y++)
    std::copy_n(&px[size_t(H - 1 - y) * W * 4], W * 4, &top[size_t(y) * W * 4]);
  stbi_write_png((cvtest::buildDir() + "/splash_screenshot.png").c_str(), W, H, 4, top.data(), W * 4);
  auto at = [&](int x, int y) { return &top[(size_t(y) * W + x) * 4]; };

  // Grey outside the picture.
  EXPECT_NEAR(at(100, 100)[0], 89, 2);
  // The bar: orange for 3/7 of 250 pixels from x = 835, grey after.
  const int filled = 835 + 250 * 3 / 7;
  EXPECT_EQ(at(840, 753)[0], 252);
  EXPECT_EQ(at(840, 753)[1], 86);
  EXPECT_EQ(at(filled - 2, 753)[0], 252);
  EXPECT_EQ(at(filled + 3, 753)[0], 100);
  EXPECT_EQ(at(1080, 753)[0], 100);
  EXPECT_NEAR(at(1090, 753)[0], 89, 2);  // past the bar's end
  EXPECT_NEAR(at(840, 745)[0], 89, 2);   // above it
  // The picture covers its rectangle and not a pixel to its left.
  EXPECT_NE(at(712, 500)[0], 89);
  EXPECT_NEAR(at(705, 500)[0], 89, 2);

  splash.destroyZastavka();
  EXPECT_EQ(splash.texture, 0u);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
}

TEST_F(SplashTest, MissingPictureLeavesNoTexture) {
  CV_REQUIRE_GL();
  setenv("CORVENDALE_DATA", cvtest::freshFolder("nodata").c_str(), 1);
  _loading splash;
  splash.loadZastavka();
  EXPECT_EQ(splash.texture, 0u);
  setenv("CORVENDALE_DATA", cvtest::dataDir().c_str(), 1);
}

}  // namespace
