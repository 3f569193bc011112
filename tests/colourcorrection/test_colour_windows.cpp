// What the colour-correction windows do to the settings: the curve editors'
// hand-over and group flags, the curve-mode choice, the slider bindings,
// the mask commands, the section resets and the page markers.
#include <gtest/gtest.h>

#include "colourcorrection/fraw.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "ui/widgets/slider_hooks.h"

namespace {

class WindowLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<_fraw>();
    fraw = state.get();
    ccwin::bindControls();
    // The editors as window 58 makes them: owned by it, each naming its curve.
    for (int e = 0; e < ccwin::kEditors; ++e) {
      _graph& g = ccwin::editors()[size_t(e)];
      g.init();
      g.owner = 58;
      g.target = e;
    }
    ccwin::resetGGgraphics(-1);
  }
  void TearDown() override { fraw = nullptr; }
  std::unique_ptr<_fraw> state;
};

TEST_F(WindowLogicTest, EditedCurvesMarkTheirGroupAndTheCurveModeResetsAll) {
  _graph& red = ccwin::editors()[1];
  red.points[0].y = 0.8;  // the red curve's black point lifted
  red.calculatePoints();
  EXPECT_TRUE(fraw->rgbUsed);
  EXPECT_FALSE(fraw->hslUsed);
  EXPECT_DOUBLE_EQ(fraw->curves[kCurveRgbMaster + 1].points[0].y, 0.8);
  EXPECT_TRUE(fraw->isSectionChanged(1));
  _graph& hsbHue = ccwin::editors()[7];
  hsbHue.points[1].y = 0.3;
  hsbHue.calculatePoints();
  EXPECT_TRUE(fraw->hsbUsed);

  // Choosing the mode that is already active still resets every group.
  ASSERT_EQ(fraw->relativeCurves, 0);
  fraw->recalc = 0;
  ccwin::chooseCurveMode(0);
  EXPECT_FALSE(fraw->rgbUsed || fraw->hslUsed || fraw->hsbUsed);
  EXPECT_TRUE(fraw->isGraphSetAsDefault(fraw->curves[kCurveRgbMaster + 1]));
  EXPECT_DOUBLE_EQ(red.points[0].y, 1.0);
  EXPECT_EQ(fraw->recalc, 1);
  ccwin::chooseCurveMode(1);
  EXPECT_EQ(fraw->relativeCurves, 1);
  EXPECT_TRUE(fraw->isGraphSetAsDefault(fraw->curves[kCurveHslHue]));
  EXPECT_FALSE(fraw->isSectionChanged(1));
}

TEST_F(WindowLogicTest, SlidersReachTheirSettingsThroughTheirIds) {
  struct Case { int id; float value; float* setting; float stored; };
  for (const Case& c : {Case{185, 0.505f, &fraw->sliders[kSlotBrightness].val, 0.5f},
                        Case{186, 0.7f, &fraw->sliders[kSlotContrast].val, 0.7f},
                        Case{202, 0.3f, &fraw->sliders[kSlotOpacity].val, 0.3f},
                        Case{208, 0.2f, &fraw->sliders[kSlotFinalChroma].val, 0.2f},
                        Case{209, 0.9f, &fraw->sliders[kSlotFinalSaturation].val, 0.9f}}) {
    const _sliderhook* h = sliderHook(c.id);
    ASSERT_NE(h, nullptr) << c.id;
    h->write(c.value);
    EXPECT_FLOAT_EQ(*c.setting, c.stored) << c.id;
    _property p;
    ASSERT_TRUE(h->read(p));
    EXPECT_FLOAT_EQ(p.val, c.stored);
  }
  // The mask sliders read nothing while no mask is selected.
  _property p;
  EXPECT_FALSE(sliderHook(205)->read(p));
  fraw->addNewCustomMsk();
  sliderHook(205)->write(0.75f);
  EXPECT_FLOAT_EQ(fraw->masks[0].maskShift1.val, 0.75f);
  EXPECT_TRUE(fraw->isSectionChanged(3));
}

TEST_F(WindowLogicTest, ResetsKeepOpacityAndEndOnThePresetsPage) {
  fraw->sliders[kSlotOpacity].val = 0.4f;
  fraw->sliders[kSlotTint].val = 0.8f;
  fraw->sliders[kSlotBalanceMidtones].val = 0.2f;
  fraw->sliders[kSlotGradientMap].val = 0.6f;
  fraw->addNewCustomMsk();
  EXPECT_TRUE(fraw->isSectionChanged(0) && fraw->isSectionChanged(2) && fraw->isSectionChanged(4));
  fraw->section = 2;
  fraw->resetCurrentSection();
  EXPECT_FALSE(fraw->isSectionChanged(2));
  EXPECT_TRUE(fraw->isSectionChanged(0));
  fraw->resetAll();
  for (int s = 0; s <= 4; ++s) EXPECT_FALSE(fraw->isSectionChanged(s)) << s;
  EXPECT_EQ(fraw->section, 5);
  EXPECT_EQ(fraw->curPreset, -1);
  EXPECT_FLOAT_EQ(fraw->sliders[kSlotOpacity].val, 0.4f);
  EXPECT_EQ(fraw->cnum(), 0);
  EXPECT_EQ(fraw->curMask, -1);
}

}  // namespace
