// The per-pixel transform over the real lookup tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "colour_fixture.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

using cctest::_px;
using cctest::at;
using cctest::corrected;

namespace {

// What the neutral path gives: the colour rebuilt from its own hue byte,
// chroma and luma.
_px roundTrip(const _fraw& f, _px src) {
  // x holds hue, chroma and luma as bytes, which index the reverse table directly. Storing the hue
  // in one byte is what loses precision.
  const uint8_t* x = at(f.rgbToHcl, src[0], src[1], src[2]);
  const uint8_t* t = at(f.hslToRgb, x[0], x[1], x[2]);
  return _px{t[0], t[1], t[2], src[3]};
}

// Gives each test its own settings over the shared lookup tables. calculate() fills the offset
// tables from the neutral sliders, and blendmode, a global, is reset on both sides so that a mode
// set by one test cannot reach the next.
class ColourPixel : public testing::Test {
 protected:
  void SetUp() override {
    blendmode = 0;
    b.f.calculate();
  }
  void TearDown() override { blendmode = 0; }
  cctest::_borrowed b;
  // Declared after b because members are constructed in order and this one refers into b.
  _fraw& f = b.f;
};

TEST_F(ColourPixel, TransparentSourceSetsOnlyAlpha) {
  // Brightness is raised so that a colour write would be noticed; the destination's fill of 7 must
  // survive while alpha becomes 0.
  f.sliders[kSlotBrightness].val = 1;
  f.calculate();
  EXPECT_EQ(corrected(f, {200, 10, 30, 0}, 7), (_px{7, 7, 7, 0}));
}

TEST_F(ColourPixel, NeutralKeepsGreysAndQuantisesOnlyTheHue) {
  for (int v = 0; v < 256; v += 17) EXPECT_EQ(corrected(f, {uint8_t(v), uint8_t(v), uint8_t(v), 90}),
                                              (_px{uint8_t(v), uint8_t(v), uint8_t(v), 90}));
  const _px colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {10, 40, 250, 255},
                         {250, 200, 3, 128}, {90, 30, 160, 255}};
  for (const _px& c : colours) {
    const _px got = corrected(f, c);
    EXPECT_EQ(got, roundTrip(f, c));
    // The hue byte is coarse, so saturated colours may move by up to 12 per channel; the greys
    // above must match exactly.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c[k], 12) << int(c[0]) << "," << int(c[1]);
  }
}

TEST_F(ColourPixel, HueShiftWrapsByWholePeriods) {
  const _px src{200, 60, 20, 255};
  const uint8_t* x = at(f.rgbToHcl, src[0], src[1], src[2]);
  const int h0 = x[0];
  struct {
    float shift;
    int hue;
  } cases[] = {{float(255 - h0 + 10), 10},  // past 255: 265 - 255
               {float(-h0 - 5), 250},       // below 0: -5 + 255
               {float(255 - h0), 255}};     // 255 itself stays
  for (auto c : cases) {
    // Writes the offset table directly. A calculate() after this would replace the entry with the
    // slider's value.
    f.hslOffH[h0] = c.shift;
    const uint8_t* t = at(f.hslToRgb, c.hue, x[1], x[2]);
    EXPECT_EQ(corrected(f, src), (_px{t[0], t[1], t[2], 255})) << c.shift;
  }
}

TEST_F(ColourPixel, GradientMapNeedsMoreThanOnePercent) {
  // The table is filled by hand with opaque blue and calculate() is not called again, so the
  // slider alone decides whether it is used.
  for (_rgbaf& e : f.gradMapTable) e = _rgbaf{0, 0, 255, 1};
  const _px src{180, 120, 60, 255};
  const _px plain = corrected(f, src);
  f.sliders[kSlotGradientMap].val = 0.01f;
  EXPECT_EQ(corrected(f, src), plain);
  f.sliders[kSlotGradientMap].val = 1;
  EXPECT_EQ(corrected(f, src), (_px{0, 0, 255, 255}));
  // A stop with alpha 0 contributes nothing.
  for (_rgbaf& e : f.gradMapTable) e.a = 0;
  EXPECT_EQ(corrected(f, src), plain);
}

TEST_F(ColourPixel, OnlyFullOpacityInNormalModeWritesDirectly) {
  f.sliders[kSlotBrightness].val = 0.8f;
  f.calculate();
  const _px src{120, 80, 200, 200};
  // Taken while the mode is 0 and the opacity 1, so this is the corrected colour before any
  // blending; the cases below blend it over the source.
  const _px direct = corrected(f, src);
  EXPECT_NE(direct, roundTrip(f, src));  // the brightness moved it
  struct {
    int mode;
    float opacity;
  } cases[] = {{0, 0.0f}, {0, 0.5f}, {3, 1.0f}, {19, 0.7f}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " opacity " << c.opacity);
    blendmode = c.mode;
    f.sliders[kSlotOpacity].val = c.opacity;
    _px expected = src;
    const uint8_t p[4] = {direct[0], direct[1], direct[2], 255};
    blend(p, expected.data(), c.opacity, 1 - c.opacity);
    // Set keeps the source's alpha whatever blend leaves in this byte.
    expected[3] = src[3];
    EXPECT_EQ(corrected(f, src), expected);
  }
  // Opacity 0 blends back to the source itself.
  blendmode = 0;
  f.sliders[kSlotOpacity].val = 0;
  EXPECT_EQ(corrected(f, src), src);
}

// Each slider goes back to 0.5 before the next stage is tried, so that each comparison with plain
// sees one change. Temperature and tint act without calculate(), while lightness and chroma reach
// the pixel only through the tables it fills.
TEST_F(ColourPixel, StagesMoveColoursTheWayTheirSlidersSay) {
  const _px src{150, 100, 90, 255};
  const _px plain = corrected(f, src);
  auto luma = [](const _px& p) { return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]; };
  auto chroma = [](const _px& p) {
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  };

  f.sliders[kSlotTemperature].val = 1;  // warm: toward red
  f.tempColor = _rgbaf{240, 0, 0, 1};
  _px warm = corrected(f, src);
  EXPECT_GT(warm[0] - warm[2], plain[0] - plain[2]);
  f.sliders[kSlotTemperature].val = 0.5f;

  f.sliders[kSlotTint].val = 0.2f;  // tint below the middle adds green
  EXPECT_GT(corrected(f, src)[1], plain[1]);
  f.sliders[kSlotTint].val = 0.5f;

  f.sliders[kSlotHslLightness].val = 0.8f;
  f.calculate();
  EXPECT_GT(luma(corrected(f, src)), luma(plain) + 10);
  // The lightness table is still the old one here; the next calculate() brings it back to neutral
  // along with the new chroma.
  f.sliders[kSlotHslLightness].val = 0.5f;

  f.sliders[kSlotFinalChroma].val = 0.1f;  // less chroma in the final stage
  f.calculate();
  EXPECT_LT(chroma(corrected(f, src)), chroma(plain));
  f.sliders[kSlotFinalChroma].val = 0.5f;
  f.calculate();

  // The HSB stage runs only once an HSB curve was edited.
  f.curves[kCurveHsbHue + 2].reset(2);  // brightness curve flat at output 0
  f.calculate();
  // The flat curve would turn the pixel black, yet nothing changes while hsbUsed is false.
  EXPECT_EQ(corrected(f, src), plain);
  f.hsbUsed = true;
  f.calculate();
  EXPECT_EQ(corrected(f, src), (_px{0, 0, 0, 255}));
}

TEST_F(ColourPixel, RowEqualsPixels) {
  f.sliders[kSlotContrast].val = 0.9f;
  f.calculate();
  // Five pixels, the second with alpha 0, so the row covers the path that writes only alpha.
  uint8_t src[4 * 5] = {1, 2, 3, 255, 90, 80, 70, 0, 255, 255, 255, 255, 12, 200, 99, 100, 0, 0, 0, 1};
  // Transparent pixels keep their colour bytes, so start from the source.
  uint8_t row[4 * 5], one[4 * 5];
  std::memcpy(row, src, sizeof row);
  std::memcpy(one, src, sizeof one);
  f.setRow(src, row, 5);
  for (int i = 0; i < 5; ++i) f.Set(src + 4 * i, one + 4 * i);
  EXPECT_EQ(std::memcmp(row, one, sizeof row), 0);
  // In place gives the same.
  f.setRow(src, src, 5);
  EXPECT_EQ(std::memcmp(row, src, sizeof row), 0);
}

// The sum is divided by the total alpha weight plus 1: one opaque pixel of 200 and one transparent
// pixel give 200 / (1 + 1) = 100, or 0.39 of the range. Black would give 0 and is held at 1 / 255.
TEST(ColourMidLum, WeightsByAlphaAndStaysInsideTheRange) {
  _fraw f;
  const uint8_t half[8] = {200, 200, 200, 255, 0, 0, 0, 0};
  f.calcMidLum(half, 2, 1);
  EXPECT_NEAR(f.midLum, 200.0 / 2 / 255, 0.01);  // 200 / (1 + 1)
  const uint8_t black[4] = {0, 0, 0, 255};
  f.calcMidLum(black, 1, 1);
  EXPECT_FLOAT_EQ(f.midLum, 1.0f / 255);
  // An image without rows ends at the same lower bound.
  f.calcMidLum(black, 1, 0);
  EXPECT_FLOAT_EQ(f.midLum, 1.0f / 255);
}

}  // namespace
