// The colour wheel: hue from the ring's angle, the ring's strict edges, the
// limit windows, the triangle's grey edge, and picking pure red.
#include <cmath>

#include "../ui_fixture.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "ui/messages.h"
#include "ui/widgets/colour_picker.h"

namespace {

TEST(ColourPickerMaths, HueAtAngleAndCheckedLimits) {
  EXPECT_FLOAT_EQ(hueAtAngle(210), 0);
  EXPECT_FLOAT_EQ(hueAtAngle(209), 359);
  EXPECT_FLOAT_EQ(hueAtAngle(-150), 0);
  EXPECT_FLOAT_EQ(hueAtAngle(300), 90);
  struct Case {
    float lo, hi, wantLo, wantHi;
  };
  for (const Case c : {Case{-1, 2, 0, 1}, Case{0.5f, 0.52f, 0.5f, 0.6f}, Case{0.98f, 1, 0.9f, 1},
                       Case{NAN, NAN, 0, 1}}) {
    const _lim l = checkedLimits(c.lo, c.hi);
    EXPECT_NEAR(l.low, c.wantLo, 1e-6) << c.lo;
    EXPECT_NEAR(l.high, c.wantHi, 1e-6) << c.hi;
    EXPECT_GE(l.high - l.low, 0.1f - 1e-6);
  }
}

class ColourPickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    _wnd& w = panel(4, 100, 100, 250, 250);
    w.captionH = 23;
    p.owner = 4;
    notRealDrawFl = true;
    p.draw();  // lays it out
    notRealDrawFl = false;
    irf->activeWnd = 4;
    savedMain = maincolor;
  }
  void TearDown() override {
    maincolor = savedMain;
    UiTest::TearDown();
  }
  // The screen point at angle a (degrees) and radius r of the wheel.
  void at(float a, float r, float& x, float& y) {
    x = 100 + p.centerX + r * std::cos(a * 3.14159265f / 180);
    y = 100 + p.centerY + r * std::sin(a * 3.14159265f / 180);
  }
  void pressAt(float x, float y) {
    mousex = mousestartx = x, mousey = mousestarty = y;
    pen.penDown = 1;
    irf->pointerCaptured = 0;
    tool = maintool;
    p.getMessage(kMsgLeftDown);
  }
  _colorpicker p;
  _rgbaf savedMain{};
};

TEST_F(ColourPickerTest, RingEdgesAndPureRed) {
  float x, y;
  // Exactly on the ring's outer or inner edge: no hue drag.
  for (float r : {p.outerRadius, p.innerRadius}) {
    at(0, r, x, y);
    pressAt(x, y);
    EXPECT_NE(tool, 17) << r;
  }
  // On the ring at angle 210: hue 0; then the field's top right corner.
  at(210, (p.outerRadius + p.innerRadius) / 2, x, y);
  pressAt(x, y);
  EXPECT_EQ(tool, 17);
  EXPECT_NEAR(p.hue, 0, 0.5f);
  p.hue = 0;
  pressAt(100 + p.centerX + p.fieldHalf - 0.5f, 100 + p.centerY - p.fieldHalf + 0.5f);
  EXPECT_EQ(tool, 16);
  EXPECT_NEAR(p.sat, 1, 0.01f);
  EXPECT_NEAR(p.val, 1, 0.01f);
  p.sat = p.val = 1;
  p.applyColour();
  EXPECT_EQ(maincolor.r, 255);
  EXPECT_EQ(maincolor.g, 0);
  EXPECT_EQ(maincolor.b, 0);
}

TEST_F(ColourPickerTest, LimitWindowsStayAtLeastATenthWide) {
  p.satLim = {0.2f, 0.6f};
  p.setLimit(1, 0.9f);  // the lower end pushed past the upper
  EXPECT_NEAR(p.satLim.low, 0.5f, 1e-6);
  p.setLimit(2, 0.0f);
  EXPECT_NEAR(p.satLim.high, 0.6f, 1e-6);
  p.valLim = {0.3f, 0.4f};
  p.setLimit(4, 0.1f);
  EXPECT_NEAR(p.valLim.high, 0.4f, 1e-6);
  // Recentred on the colour, widths kept.
  p.sat = 0.95f, p.val = 0.5f;
  p.sdvigLims();
  EXPECT_NEAR(p.satLim.high, 1, 1e-6);
  EXPECT_NEAR(p.satLim.high - p.satLim.low, 0.1f, 1e-6);
  EXPECT_NEAR(p.valLim.low, 0.45f, 1e-6);
}

TEST_F(ColourPickerTest, TriangleGreyEdgeHasNoSaturation) {
  p.triangle = 1;
  _vec2d W, H, K;
  p.triangleCorners(W, H, K);
  float s, v;
  for (float f : {0.0f, 0.3f, 0.7f}) {
    p.triangleSatVal(float(W.x + f * (K.x - W.x)), float(W.y + f * (K.y - W.y)), s, v);
    EXPECT_NEAR(s, 0, 1e-3) << f;
    EXPECT_NEAR(v, 1 - f, 1e-3) << f;
  }
  p.triangleSatVal(float(K.x), float(K.y), s, v);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 0);
  p.triangleSatVal(float(H.x), float(H.y), s, v);
  EXPECT_NEAR(s, 1, 1e-3);
  EXPECT_NEAR(v, 1, 1e-3);
}

}  // namespace
