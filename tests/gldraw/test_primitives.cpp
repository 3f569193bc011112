// The window scale and the fixed-function primitives, read back from an
// offscreen target.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "brush/gradients.h"
#include "gl_target.h"
#include "gldraw/primitives.h"

using gltest::DrawTest;
using gltest::Pixel;
using gltest::Target;

namespace {

const _rgbaf kRed{1, 0, 0, 1};

class Primitives : public DrawTest {};

// A negative index names no window and gets scale 1, whatever the interface scale is. Window 4
// gets 1.5 x 2 = 3.
TEST_F(Primitives, ScaleOfNegativeIndexIsOneAndOtherwiseZoomTimesInterfaceScale) {
  wnd[4].zoom = 1.5f;
  irf->uiScale = 2;
  EXPECT_EQ(Scale(-1), 1.0f);
  EXPECT_EQ(Scale(-7), 1.0f);
  EXPECT_FLOAT_EQ(Scale(4), 3.0f);
}

// The held scale of window 20 applies only when it is not negative, the pointer is captured, the
// tool is 7 and the dragged widget is 159. Each later row breaks one of these and falls back to
// the interface scale of 2.
TEST_F(Primitives, PreferencesWindowKeepsItsHeldScaleOnlyWhileItsScaleSliderIsDragged) {
  struct Case {
    float held;
    uint8_t capture;
    int tool;
    int widget;
    float expected;
  };
  const Case cases[] = {
      {0.75f, 1, 7, 159, 0.75f},  // all four conditions
      {-1, 1, 7, 159, 2.0f},      // no held scale
      {0.75f, 0, 7, 159, 2.0f},   // nothing captured
      {0.75f, 1, 1, 159, 2.0f},   // not a slider drag
      {0.75f, 1, 7, 130, 2.0f},   // another slider
  };
  irf->uiScale = 2;
  for (const Case& c : cases) {
    irf->heldScale = c.held;
    irf->pointerCaptured = c.capture;
    tool = c.tool;
    irf->dragIndex = c.widget;
    EXPECT_FLOAT_EQ(Scale(20), c.expected) << c.held << " " << int(c.capture) << " " << c.tool
                                           << " " << c.widget;
    // Window 21 ignores the held scale in every row, including the one where window 20 uses it.
    EXPECT_FLOAT_EQ(Scale(21), 2.0f);
  }
}

// At scale 2 both position and size double: x runs from 20 up to 20 + 100 = 120 and y from 20 up
// to 20 + 40 = 60. The box sides are inclusive, so they end at 119 and 59.
TEST_F(Primitives, RectAtScaleTwoFillsExactlyItsScaledPixels) {
  CV_REQUIRE_GL();
  Target t(160, 100);
  ASSERT_TRUE(t.complete());
  wnd[3].zoom = 2;
  setCurrentWnd(3);
  drawRect(10, 10, 50, 20, kRed);
  int x1, y1, x2, y2;
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_EQ(x1, 20);
  EXPECT_EQ(y1, 20);
  EXPECT_EQ(x2, 119);
  EXPECT_EQ(y2, 59);
  const Pixel inside = t.at(70, 40);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.g, 0);
  // The rectangle replaces the target's alpha too.
  EXPECT_EQ(inside.a, 255);
}

// A line width of 0 means filled and any other width tested here means outline. The middle pixel
// tells the two apart.
TEST_F(Primitives, OutlinesLeaveTheInsideAndFilledRectsDoNot) {
  CV_REQUIRE_GL();
  Target t(100, 100);
  struct Case {
    const char* name;
    std::function<void(float)> draw;  // the argument is the line width
  };
  const Case cases[] = {
      {"drawRect", [](float lw) { drawRect(20, 20, 60, 60, kRed, lw); }},
      {"drawRectSimple", [](float lw) { drawRectSimple(20, 20, 60, 60, kRed, lw); }},
      {"drawRectUnscale", [](float lw) { drawRectUnscale(20, 20, 60, 60, kRed, lw); }},
  };
  for (const Case& c : cases) {
    t.clear(0, 0, 0, 0);
    c.draw(0);
    EXPECT_EQ(t.at(50, 50).r, 255) << c.name << " filled";
    t.clear(0, 0, 0, 0);
    c.draw(2);
    EXPECT_EQ(t.at(50, 50).r, 0) << c.name << " outline";
    int x1, y1, x2, y2;
    ASSERT_TRUE(t.litBox(x1, y1, x2, y2)) << c.name;
    // The rectangle spans 20 to 80. The bounds leave a pixel or so of slack, because the two pixel
    // line may lie on either side of the edge.
    EXPECT_LE(x1, 21) << c.name;
    EXPECT_GE(x2, 78) << c.name;
  }
}

// These shapes blend into the target's colour but must leave its alpha alone, which they can do by
// masking that channel. drawRect is absent from the list because it replaces the alpha as well.
TEST_F(Primitives, BlendedRectanglesKeepTheTargetAlphaAndRestoreTheChannelMask) {
  CV_REQUIRE_GL();
  Target t(100, 60);
  _gradientmini grad;  // two stops by default
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"drawRectSimple", [] { drawRectSimple(10, 10, 40, 20, kRed); }},
      {"drawRectRamka frameless", [] { drawRectRamka(10, 10, 40, 20, kRed, 0, 0, 0.8f); }},
      {"drawRectRamka framed", [] { drawRectRamka(10, 10, 40, 20, kRed, 1, 0.5f, 0.8f); }},
      {"drawRectRamkaGlass frameless", [] { drawRectRamkaGlass(10, 10, 40, 20, kRed, 0, false); }},
      {"drawRectRamkaGlass framed", [] { drawRectRamkaGlass(10, 10, 40, 20, kRed, 1, false); }},
      {"drawRectSimpleGradOpacity", [] { drawRectSimpleGradOpacity(10, 10, 40, 20, kRed); }},
      {"drawRectGrad", [&grad] { drawRectGrad(10, 10, 40, 20, grad); }},
      {"drawTrinagle", [] { drawTrinagle(10, 10, 50, 10, 10, 30, kRed, 1); }},
      {"drawRazdelitel", [] { drawRazdelitel(10, 20, 50, 20, kRed, 1); }},
      {"drawCircle", [] { drawCircle(30, 30, 10, kRed, 1); }},
      {"drawGradientCircle", [] { drawGradientCircle(30, 30, 8, kRed, false, false, false); }},
      {"Line", [] {
         // Line takes no colour argument; it draws in the current GL colour, so that is set first.
         glColor4f(1, 0, 0, 1);
         Line(10, 20, 50, 20, 2);
       }},
  };
  for (const auto& [name, draw] : cases) {
    // The half-transparent black background makes a stray alpha write visible: 0.5 is stored as
    // 128. litBox ignores alpha, so the background itself does not count as lit.
    t.clear(0, 0, 0, 0.5f);
    draw();
    // Checked after each shape, because the clear at the top of the loop turns all channels back
    // on and would hide a mask left switched off.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << name;
    int x1, y1, x2, y2;
    ASSERT_TRUE(t.litBox(x1, y1, x2, y2)) << name << " drew nothing";
    EXPECT_EQ(t.at((x1 + x2) / 2, (y1 + y2) / 2).a, 128) << name << " wrote alpha";
  }
}

// While notRealDrawFl is set the shapes listed here return without output. drawRectUnscale does
// not look at the flag, so callers in a layout pass have to hold it back themselves. TearDown
// resets the flag.
TEST_F(Primitives, LayoutPassDrawsNothingButTheUnscaledRectangle) {
  CV_REQUIRE_GL();
  Target t(100, 60);
  _gradientmini grad;
  notRealDrawFl = true;
  const std::pair<const char*, std::function<void()>> silent[] = {
      {"drawRect", [] { drawRect(10, 10, 40, 20, kRed); }},
      {"drawRectSimple", [] { drawRectSimple(10, 10, 40, 20, kRed); }},
      {"drawRectRamka", [] { drawRectRamka(10, 10, 40, 20, kRed, 1, 0, 0.8f); }},
      {"drawRectRamkaGlass", [] { drawRectRamkaGlass(10, 10, 40, 20, kRed, 1, false); }},
      {"drawRectGrad", [&grad] { drawRectGrad(10, 10, 40, 20, grad); }},
      {"drawRectNaiskosok", [] { drawRectNaiskosok(10, 10, 40, 30, 20, kRed, 10); }},
      {"drawTrinagle", [] { drawTrinagle(10, 10, 50, 10, 10, 30, kRed, 1); }},
      {"drawCircle", [] { drawCircle(30, 30, 10, kRed, 1); }},
      {"drawGradientCircle", [] { drawGradientCircle(30, 30, 8, kRed, false, false, false); }},
      {"drawRazdelitel", [] { drawRazdelitel(10, 20, 50, 20, kRed, 1); }},
      {"drawRectArcUp", [] { drawRectArcUp(10, 10, 50, 10, 50, 40, 10, 40, 5, kRed, 1); }},
      {"drawZagibForMenu", [] { drawZagibForMenu(40, 40); }},
      {"Line", [] {
         glColor4f(1, 0, 0, 1);
         Line(10, 20, 50, 20, 0);
       }},
  };
  int x1, y1, x2, y2;
  for (const auto& [name, draw] : silent) {
    // A clean target for each shape keeps one that does draw from failing those after it.
    t.clear(0, 0, 0, 0);
    draw();
    EXPECT_FALSE(t.litBox(x1, y1, x2, y2)) << name;
  }
  t.clear(0, 0, 0, 0);
  drawRectUnscale(10, 10, 40, 20, kRed);
  EXPECT_TRUE(t.litBox(x1, y1, x2, y2));
}

TEST_F(Primitives, GradientNeedsTwoStopsAndRunsFromItsLeftStopToItsRightStop) {
  CV_REQUIRE_GL();
  Target t(120, 40);
  _gradientmini g;
  g.count = 2;
  g.stops[0] = _gradstop{0, {}, 1, 0, 0, 1, 0, 1};
  g.stops[1] = _gradstop{0, {}, 0, 0, 1, 1, 1, 1};
  drawRectGrad(10, 10, 100, 20, g);
  // The rectangle covers x 10 up to 110, so 11 and 108 lie just inside its ends, where the colour
  // is still almost pure red or blue. x = 5 lies outside and stays black.
  EXPECT_GT(t.at(11, 20).r, 230);
  EXPECT_GT(t.at(108, 20).b, 230);
  EXPECT_EQ(t.at(5, 20).r + t.at(5, 20).b, 0);

  t.clear(0, 0, 0, 0);
  // One stop leaves nothing to run between, so the call draws nothing rather than a flat colour.
  g.count = 1;
  drawRectGrad(10, 10, 100, 20, g);
  int x1, y1, x2, y2;
  EXPECT_FALSE(t.litBox(x1, y1, x2, y2));
}

// k counts along the longer side, and the shorter one gets its proportional share. For 100 x 200
// with k = 10 that is 10 x 100 / 200 = 5 across and 10 down, so a tile measures 20 units both
// ways.
TEST_F(Primitives, CheckerboardTilesStaySquare) {
  struct Case {
    float W, H, k, u, v;
  };
  const Case cases[] = {
      {200, 100, 10, 10, 5},  // twice as wide: k across, k/2 down
      {100, 200, 10, 5, 10},
      {80, 80, 4, 4, 4},
  };
  for (const Case& c : cases) {
    float u = 0, v = 0;
    checkerboardCoords(c.W, c.H, c.k, u, v);
    EXPECT_FLOAT_EQ(u, c.u) << c.W << "x" << c.H;
    EXPECT_FLOAT_EQ(v, c.v) << c.W << "x" << c.H;
  }
}

TEST_F(Primitives, IconsMinusOneAndMinusTwoDrawNothingOthersDrawOnePixelLower) {
  CV_REQUIRE_GL();
  Target t(60, 60);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter needs mipmaps; with a single level uploaded the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  uint32_t icons[212] = {};
  icons[5] = tex;
  drawState.iconTex = icons;
  int x1, y1, x2, y2;
  // These two numbers have no slot in the icon table, so they must be turned away before the
  // lookup, which would read ahead of the array.
  for (int icon : {-1, -2}) {
    drawRectTextured(10, 10, 20, 20, _rgbaf{1, 1, 1, 1}, icon);
    EXPECT_FALSE(t.litBox(x1, y1, x2, y2)) << icon;
  }
  drawRectTextured(10, 10, 20, 20, _rgbaf{1, 1, 1, 1}, 5);
  ASSERT_TRUE(t.litBox(x1, y1, x2, y2));
  EXPECT_EQ(x1, 10);
  // Only y is shifted: the 20 rows start at 11 and end at 30, while the columns stay at 10 to 29.
  EXPECT_EQ(y1, 11);
  EXPECT_EQ(x2, 29);
  EXPECT_EQ(y2, 30);
  // The table is a local array, so the global pointer to it must not outlive this test.
  drawState.iconTex = nullptr;
  glDeleteTextures(1, &tex);
}

TEST_F(Primitives, RoundedCornerCutClearsTheCornersOnly) {
  CV_REQUIRE_GL();
  Target t(100, 100);
  // Opaque white everywhere, so a cleared corner shows up as alpha 0.
  t.clear(1, 1, 1, 1);
  drawUgliHide(0, 0, 99, 0, 10);
  // With radius 10 the arc's centre is at (10, 10). The corner pixel is about 14 away from it,
  // outside the arc, and is cleared; the middle of the top edge is beyond either corner's reach.
  EXPECT_EQ(t.at(0, 0).a, 0);
  EXPECT_EQ(t.at(99, 0).a, 0);
  EXPECT_EQ(t.at(50, 0).a, 255);
  EXPECT_EQ(t.at(50, 50).a, 255);
  EXPECT_EQ(t.at(10, 10).a, 255);  // inside the quarter circle
}

}  // namespace
