// Sliders and curves turned into shift tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "colourcorrection/fraw.h"

namespace {

// The largest size of any entry of the nine offset tables.
float largestEntry(const _fraw& f) {
  const float* const all[9] = {f.rgbOffR, f.rgbOffG, f.rgbOffB, f.hslOffH, f.hslOffS,
                               f.hslOffL, f.hsbOffH, f.hsbOffS, f.hsbOffB};
  float m = 0;
  for (const float* t : all)
    for (int i = 0; i < 256; ++i) m = std::max(m, std::fabs(t[i]));
  return m;
}

TEST(ColourAdjust, NeutralSettingsAddNothing) {
  _fraw f;
  f.hsbUsed = true;  // so the HSB stage is computed too
  f.maskCount = 0;
  for (int i = 0; i < 256; ++i) f.outsChroma[i] = f.outsSat[i] = 123;
  f.calculate();
  EXPECT_LT(largestEntry(f), 0.02f);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(f.outsChroma[i], 123);
    ASSERT_EQ(f.outsSat[i], 123);
  }
}

TEST(ColourAdjust, Brightness) {
  _fraw f;
  f.sliders[kSlotBrightness].val = 1;
  f.calculate();
  EXPECT_NEAR(f.rgbOffR[0], 0, 0.01);
  EXPECT_NEAR(f.rgbOffG[255], 0, 0.01);
  for (int i : {32, 64, 128, 192, 230}) EXPECT_GT(f.rgbOffB[i], 1) << i;

  f.sliders[kSlotBrightness].val = 0;
  f.calculate();
  EXPECT_NEAR(f.rgbOffR[255], -178.5, 0.05);
  for (int i = 0; i < 51; ++i) EXPECT_NEAR(f.rgbOffG[i], -i, 0.01) << i;  // x below 0.2
  EXPECT_LT(f.rgbOffB[128], -60);
}

TEST(ColourAdjust, ContrastPivotsAtMeanLuma) {
  _fraw f;
  f.midLum = 0.5f;
  f.sliders[kSlotContrast].val = 1;
  f.calculate();
  EXPECT_NEAR(f.rgbOffR[128], 0, 1.0);
  EXPECT_LT(f.rgbOffR[0], -50);
  EXPECT_NEAR(f.rgbOffR[0], -f.rgbOffR[255], 1.0);
  const float raised = f.rgbOffG[255];

  // Less contrast moves the ends the other way.
  f.sliders[kSlotContrast].val = 0;
  f.calculate();
  EXPECT_GT(f.rgbOffG[0], 10);
  EXPECT_LT(f.rgbOffG[255], 0);
  EXPECT_GT(raised, 0);
}

TEST(ColourAdjust, HighlightsBrightenThreeTimesAsFarAsTheyDarken) {
  _fraw f;
  f.midLum = 0.4f;
  f.sliders[kSlotHighlights].val = 0;
  f.calculate();
  const float dark255 = f.rgbOffR[255], dark220 = f.rgbOffR[220];
  f.sliders[kSlotHighlights].val = 1;
  f.calculate();
  ASSERT_LT(dark255, -1);
  EXPECT_NEAR(f.rgbOffR[255], -3 * dark255, 0.05);
  EXPECT_NEAR(f.rgbOffR[220], -3 * dark220, 0.05);
  EXPECT_NEAR(f.rgbOffR[10], 0, 0.01);  // shadows below the pivot stay
}

TEST(ColourAdjust, ColourBalance) {
  _fraw f;
  ASSERT_TRUE(f.channelBalance);
  // Equal sliders within each range: only differences count.
  for (int j = 0; j < 3; ++j) {
    f.sliders[kSlotBalanceShadows + j].val = 0.8f;
    f.sliders[kSlotBalanceMidtones + j].val = 0.3f;
    f.sliders[kSlotBalanceHighlights + j].val = 0.9f;
  }
  f.calculate();
  EXPECT_LT(largestEntry(f), 0.02f);

  // More red in the midtones: red up, green and blue down, ends kept.
  for (int j = 0; j < 9; ++j) f.sliders[kSlotBalanceShadows + j].val = 0.5f;
  f.sliders[kSlotBalanceMidtones].val = 0.8f;
  f.calculate();
  EXPECT_GT(f.rgbOffR[128], 3);
  EXPECT_LT(f.rgbOffG[128], -3);
  EXPECT_NEAR(f.rgbOffG[128], f.rgbOffB[128], 0.01);
  EXPECT_NEAR(f.rgbOffR[0], 0, 0.05);

  // Each channel alone: a raised red midtone slider still raises red, and
  // leaves green alone.
  f.channelBalance = false;
  f.calculate();
  EXPECT_GT(f.rgbOffR[128], 3);
  EXPECT_NEAR(f.rgbOffG[128], 0, 0.02);
}

TEST(ColourAdjust, RelativeCurvesFlatAtHalfAreNeutralAndSpanTheRange) {
  _fraw f;
  f.relativeCurves = 1;
  f.resetGGgraphics(-1);
  f.hsbUsed = true;
  f.calculate();
  EXPECT_LT(largestEntry(f), 0.02f);

  // A curve flat at the bottom (y 1, output 0): half the hue circle for
  // the hue curves, the whole range for the others.
  for (int k : {int(kCurveHslHue), kCurveHslHue + 1, int(kCurveHsbHue), int(kCurveRgbMaster)}) f.curves[k].reset(2);
  f.calculate();
  EXPECT_NEAR(f.hslOffH[40], -127.5, 0.05);
  EXPECT_NEAR(f.hsbOffH[40], -127.5, 0.05);
  EXPECT_NEAR(f.hslOffS[40], -255, 0.05);
  EXPECT_NEAR(f.rgbOffG[40], -255, 0.05);
}

TEST(ColourAdjust, HslSliders) {
  _fraw f;
  f.sliders[kSlotHslHue].val = 0.75f;
  f.sliders[kSlotHslLightness].val = 0;  // darken: scales with lightness
  f.calculate();
  EXPECT_NEAR(f.hslOffH[7], 63.75, 0.05);
  EXPECT_NEAR(f.hslOffL[0], 0, 0.01);
  EXPECT_NEAR(f.hslOffL[255], -255, 0.05);
  f.sliders[kSlotHslLightness].val = 1;  // brighten: scales with darkness
  f.calculate();
  EXPECT_NEAR(f.hslOffL[0], 255, 0.05);
  EXPECT_NEAR(f.hslOffL[255], 0, 0.01);
}

TEST(ColourAdjust, FinalStageTablesAreWholeNumbers) {
  _fraw f;
  f.sliders[kSlotFinalChroma].val = 0.8f;
  f.sliders[kSlotFinalSaturation].val = 0.9f;
  f.calculate();
  bool moved = false;
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(f.outsChroma[i], std::trunc(f.outsChroma[i]));
    ASSERT_EQ(f.outsSat[i], std::trunc(f.outsSat[i]));
    moved |= f.outsChroma[i] > 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_LT(f.outsSat[64], 0);  // low saturation falls, high saturation rises
  EXPECT_GT(f.outsSat[192], 0);
}

TEST(ColourAdjust, GradientMapTable) {
  _fraw f;
  _gradientmini g;  // opaque black to a quarter-opaque orange
  g.count = 2;
  g.stops[0] = _gradstop{};
  g.stops[0].r = g.stops[0].g = g.stops[0].b = 0;
  g.stops[0].a = 1;
  g.stops[0].pos = 0;
  g.stops[1] = _gradstop{};
  g.stops[1].r = 1;
  g.stops[1].g = 0.5f;
  g.stops[1].b = 0;
  g.stops[1].a = 0.25f;
  g.stops[1].pos = 1;
  f.sliders[kSlotGradientMap].val = 0.005f;  // below 0.01: the table is not rebuilt
  f.calculate(&g);
  EXPECT_EQ(f.gradMapTable[255].r, 0);
  f.sliders[kSlotGradientMap].val = 0.5f;
  f.calculate(&g);
  EXPECT_EQ(f.gradMapTable[255].r, 255);
  EXPECT_EQ(f.gradMapTable[255].g, 128);  // rounded
  EXPECT_FLOAT_EQ(f.gradMapTable[255].a, 0.25f);
  f.gradMapReverse = true;
  f.calculate(&g);
  EXPECT_EQ(f.gradMapTable[0].r, 255);
  EXPECT_EQ(f.gradMapTable[255].r, 0);
}

struct _slidercase {
  int id;
  float value;
  int slot;        // -1: a mask field
  float stored;
};

TEST(ColourAdjust, SliderIdsSnapAndRaiseRecompute) {
  const _slidercase cases[] = {
      {185, 0.505f, kSlotBrightness, 0.5f},  // within 0.01 of the middle
      {186, 0.52f, kSlotContrast, 0.52f},
      {202, 0.3f, kSlotOpacity, 0.3f},
      {208, 0.7f, kSlotFinalChroma, 0.7f},
      {209, 0.2f, kSlotFinalSaturation, 0.2f},
  };
  for (const _slidercase& c : cases) {
    _fraw f;
    f.recalc = 0;
    f.setPolzunParam(c.id, c.value);
    EXPECT_FLOAT_EQ(f.sliders[c.slot].val, c.stored) << c.id;
    EXPECT_EQ(f.recalc, 1);
  }
  // The mask sliders need a selected mask.
  _fraw f;
  f.recalc = 0;
  f.setPolzunParam(205, 0.9f);
  EXPECT_EQ(f.recalc, 0);
  f.masks.emplace_back();
  f.curMask = 0;
  f.setPolzunParam(204, 0.1f);
  f.setPolzunParam(207, 0.9f);
  EXPECT_FLOAT_EQ(f.masks[0].hueOffset.val, 0.1f);
  EXPECT_FLOAT_EQ(f.masks[0].maskShift3.val, 0.9f);
  // The temperature slider picks its colour from the gradient.
  f.setPolzunParam(183, 0);
  EXPECT_NEAR(f.tempColor.r, 19, 0.01);
  EXPECT_NEAR(f.tempColor.b, 255, 0.01);
  f.setPolzunParam(183, 1);
  EXPECT_NEAR(f.tempColor.r, 240, 0.01);
}

}  // namespace
