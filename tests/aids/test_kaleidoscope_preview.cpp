// The kaleidoscope's preview on the screen: the canvas drawn through the
// kaleidoscope program shows the same pattern as the CPU apply.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../document/compositing_fixture.h"
#include "../gldraw/gl_target.h"
#include "aids_fixture.h"
#include "aids/kaleidoscope_pattern.h"
#include "app/frame_rendering.h"

using gltest::Pixel;
using gltest::Target;

namespace {

// Canvas, window and render target share this size. With the view at scale 1, position 0 and angle
// 0, a target pixel and the canvas pixel at the same x, y can be compared directly.
constexpr int kW = 300, kH = 300;

class KaleidoscopePreview : public gltest::DrawTest {
 protected:
  void SetUp() override {
    gltest::DrawTest::SetUp();
    CV_REQUIRE_GL();
    shirf.init();
    ASSERT_TRUE(shirf.enabled);
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(kW, kH, 1);
    _DOCUMENT& d = doc[1];
    // The dot is five pixels wide so that an expected position cut down to whole pixels still
    // lands inside its mirrored copies. The centre comes out at (169, 77), and the CPU source
    // below must paint the same square.
    paintRect(d.layers[0], dotX - 2, dotY - 2, 5, 5, _rgba{255, 0, 0, 255});
    d.layers[0].calculateMinmaxtileAll();
    d.layers[0].calculateOpt();
    _canvas& c = d.canvas;
    c.posx = c.posy = 0;
    c.scale = 1;
    c.angle = 0;
    WindowWidth = kW;
    WindowHeight = kH;
    d.refresh();
    d.remakeUnderlayerInstant();
    c.drawSubImage();
    _kalei& k = d.kalei;
    k.center = {150, 150};
    // Straight up is 270 degrees because y grows downwards. Three pairs make six wedges of 60
    // degrees, with edges at 270, 330, 30 and so on. The dot at 285 therefore mirrors to 255 about
    // one edge and to 15 about the other.
    k.handle = {150, 50};
    k.pairs = 3;
    k.mode = 0;
    k.duplicate = 0;
    k.segmentFlag = 1;
    k.recentre = 0;
  }
  void TearDown() override {
    delete[] doc;
    doc = nullptr;
    cd = 1;
    gltest::DrawTest::TearDown();
  }
  // A red dot at 285 degrees, 75 pixels from the centre.
  const int dotX = int(150 + 75 * std::cos(285 * kRadPerDeg)), dotY = int(150 + 75 * std::sin(285 * kRadPerDeg));
};

// A half-blended pixel such as (255, 128, 128) counts as neither red nor white.
bool red(const Pixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool white(const Pixel& p) { return p.r > 240 && p.g > 240 && p.b > 240; }

}  // namespace

TEST_F(KaleidoscopePreview, ShowsTheSixDotsTheApplyMakes) {
  _DOCUMENT& d = doc[1];
  d.kalei.on = 1;
  Target t(kW, kH);
  ASSERT_TRUE(t.complete());
  renderCanvas();
  glFinish();
  for (double a : {15.0, 45.0, 135.0, 165.0, 255.0, 285.0}) {
    const int x = int(150 + 75 * std::cos(a * kRadPerDeg)), y = int(150 + 75 * std::sin(a * kRadPerDeg));
    EXPECT_TRUE(red(t.at(x, y))) << a << " degrees";
  }
  // If the wedges were turned copies instead of mirrored ones, dots would show at 105 and 225
  // degrees, so these checks also prove the mirroring.
  for (double a : {0.0, 75.0, 105.0, 195.0, 225.0, 315.0}) {
    const int x = int(150 + 75 * std::cos(a * kRadPerDeg)), y = int(150 + 75 * std::sin(a * kRadPerDeg));
    EXPECT_TRUE(white(t.at(x, y))) << a << " degrees";
  }
  // The same pattern from the CPU over the paper, sampled away from the
  // wedge edges: within a few levels.
  std::vector<uint8_t> S(size_t(kW) * kH * 4), D(S.size());
  for (size_t i = 0; i < S.size(); i += 4) S[i] = S[i + 1] = S[i + 2] = S[i + 3] = 255;
  for (int y = dotY - 2; y <= dotY + 2; ++y)
    for (int x = dotX - 2; x <= dotX + 2; ++x) {
      uint8_t* p = &S[(size_t(y) * kW + size_t(x)) * 4];
      p[1] = p[2] = 0;
    }
  ASSERT_TRUE(kaleiMakeImage(d.kalei, S.data(), kW, kH, D.data()));
  int samples = 0, close = 0;
  for (int y = 2; y < kH - 2; y += 3)
    for (int x = 2; x < kW - 2; x += 3) {
      double a = std::atan2(y + 0.5 - 150, x + 0.5 - 150) / kRadPerDeg;
      if (a < 0) a += 360;
      // Adding 720 keeps the remainder positive for angles below 270. An angle of 329 gives 59,
      // which the next line turns into 1 degree from the edge and skips.
      const double toEdge = std::fabs(std::fmod(a - 270 + 720, 60.0));
      if (std::min(toEdge, 60 - toEdge) < 3 || std::hypot(x - 150, y - 150) < 6) continue;
      const uint8_t* q = &D[(size_t(y) * kW + size_t(x)) * 4];
      if (q[3] != 255) continue;  // its source lies off the canvas
      const Pixel p = t.at(x, y);
      ++samples;
      close += std::abs(p.r - q[0]) <= 6 && std::abs(p.g - q[1]) <= 6 && std::abs(p.b - q[2]) <= 6;
    }
  EXPECT_GT(samples, 5000);
  // One sample in a hundred may differ, which leaves room for the dots' borders, where filtering
  // can round differently.
  EXPECT_GE(close, samples * 99 / 100) << close << " of " << samples;
  // The preview leaves the view unrotated and unflipped.
  EXPECT_EQ(d.canvas.angle, 0);
  EXPECT_EQ(d.mirrorView, 0);
}

TEST_F(KaleidoscopePreview, AHandleOnTheCentreDrawsWithoutHanging) {
  _DOCUMENT& d = doc[1];
  d.kalei.on = 1;
  Target t(kW, kH);
  for (int mode : {0, 1}) {
    d.kalei.mode = mode;
    d.kalei.duplicate = 1;
    // The handle length is now zero, and so is any cell size derived from it. The test needs
    // renderCanvas to return in both modes before kaleiConfirm refuses the same settings.
    d.kalei.handle = d.kalei.center;
    renderCanvas();
    glFinish();
    EXPECT_FALSE(kaleiConfirm(d)) << mode;
  }
}
