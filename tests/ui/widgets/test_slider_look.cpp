// How a slider's track and fill look, read back from an offscreen target:
// round ends through the shader layer for a slider with a caption row,
// square ones for a compact slider or without the layer; the fill in its
// own colour, or along the interface gradient when that preference is on.
#include <gtest/gtest.h>

#include <string>

#include "../../gldraw/gl_target.h"
#include "brush/gradients.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

namespace {

using gltest::Pixel;
using gltest::Target;

class SliderLook : public gltest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (!cvtest::hasGL()) return;
    shirf.init();
    loaded = shirf.enabled;
  }
  void TearDown() override {
    if (cvtest::hasGL()) shirf.enabled = loaded;
    DrawTest::TearDown();
  }
  // A slider of the given height in window `window`, at (10, 10), 300 wide,
  // showing v of 0..1 without texts, filled in orange.
  _polzun slider(int window, float h, float v) {
    _polzun s;
    s.window = int16_t(window);
    s.x = 10, s.y = 10, s.w = 300, s.h = h;
    s.showText = 0;
    s.value = v, s.max = 1;
    s.fillColor = _rgbaf{1, 0.5f, 0, 1};
    return s;
  }
  void draw(_polzun& s) {
    setCurrentWnd(s.window);
    s.draw();
  }
  bool loaded = false;
};

TEST_F(SliderLook, TrackEndsAreRoundWithACaptionRowAndSquareWhenCompactOrWithoutShaders) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  struct Case {
    const char* what;
    int window;  // 0 lays a low slider out compact, 40 never
    float h;
    bool shaders;
    bool round;
  } cases[] = {{"caption row", 40, 30, true, true},
               {"caption row without the shader layer", 40, 30, false, false},
               {"compact", 0, 20, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shirf.enabled = c.shaders;
    Target t(400, 80);
    _polzun s = slider(c.window, c.h, 0.25f);
    draw(s);
    ASSERT_EQ(bool(s.compact), std::string(c.what) == "compact");
    const int left = int(s.trackX), right = int(s.trackX + s.trackLength) - 1, top = int(s.trackY);
    const int mid = int(s.trackY + s.trackThickness / 2);
    EXPECT_TRUE(t.at(int(s.trackX + 0.8f * s.trackLength), mid).lit()) << "the track beyond the fill";
    EXPECT_TRUE(t.at(right - 1, mid).lit()) << "its right end";
    EXPECT_EQ(t.at(right, top).lit(), !c.round) << "the right end's top corner";
    EXPECT_EQ(t.at(left, top).lit(), !c.round) << "the left end's top corner, under the fill";
    EXPECT_FALSE(t.at(right + 3, mid).lit()) << "nothing past the track";
  }
}

TEST_F(SliderLook, TheFillTakesTheInterfaceGradientWhenItIsChosen) {
  CV_REQUIRE_GL();
  ASSERT_TRUE(shirf.enabled);
  _gradientmini& g = irf->sliderGradient;
  g.count = 2;
  g.stops[0] = _gradstop{0, {}, 1, 0, 0, 1, 0, 1};  // red at the left
  g.stops[1] = _gradstop{0, {}, 0, 0, 1, 1, 1, 1};  // blue at the right
  shirf.createSlidersGradTexture(g);
  struct Case {
    const char* what;
    bool gradient, shaders;
    bool graded;
  } cases[] = {{"own colour", false, true, false},
               {"interface gradient", true, true, true},
               {"gradient chosen, no shader layer", true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    irf->gradientFlag = c.gradient;
    shirf.enabled = c.shaders;
    Target t(400, 80);
    _polzun s = slider(40, 30, 1);
    draw(s);
    const int mid = int(s.trackY + s.trackThickness / 2);
    const Pixel a = t.at(int(s.trackX + 0.15f * s.trackLength), mid);
    const Pixel b = t.at(int(s.trackX + 0.85f * s.trackLength), mid);
    if (c.graded) {
      EXPECT_GT(a.r, 150);
      EXPECT_LT(a.b, 90);
      EXPECT_GT(b.b, 150);
      EXPECT_LT(b.r, 90);
    } else {
      // The fill colour itself, within a step of rounding.
      for (const Pixel& p : {a, b}) {
        EXPECT_NEAR(p.r, 255, 1);
        EXPECT_NEAR(p.g, 128, 1);
        EXPECT_NEAR(p.b, 0, 1);
      }
    }
  }
}

}  // namespace
