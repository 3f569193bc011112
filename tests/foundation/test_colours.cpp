/*
 * Pins down the colour conversions, the shading and grey helpers, and the merging of one RGBA
 * buffer into another. Most tests walk a table of inputs with results worked out by hand, because
 * the exact rounding matters: some functions truncate, others round, and some neither scale nor
 * clamp. The buffer tests depend on the global blendmode, which they set first. One test needs a
 * GL context, since it reads the current drawing colour back.
 */
#include <gtest/gtest.h>
#include <GL/glew.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../common/test_support.h"
#include "foundation/colours.h"
#include "stroke/blend_modes.h"
#include "stroke/collapse_buffers.h"
#include "stroke/stroke_globals.h"

namespace {

TEST(Colours, HsbToRgb) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    _hsb in;
    int r, g, b;
  };
  // The output starts as (1, 2, 3, 9): a hue naming no sector leaves it so.
  const Case cases[] = {
      {{0, 1, 1}, 255, 0, 0},       {{360, 1, 1}, 255, 0, 0},     {{720, 1, 1}, 255, 0, 0},
      {{120, 0.5f, 1}, 127, 255, 127}, {{240, 1, 1}, 0, 0, 255},   {{300, 1, 0.5f}, 127, 0, 127},
      {{60, 1, 1}, 255, 255, 0},    {{30, 1, 1}, 255, 127, 0},    {{77, 0, 0.5f}, 127, 127, 127},
      {{-30, 0, 1}, 255, 255, 255},  // grey needs no hue
      {{-30, 1, 1}, 1, 2, 3},       {{nan, 1, 1}, 1, 2, 3},
  };
  // Channels are cut to integers, not rounded: hue 30 puts green at half, 127.5, which becomes
  // 127. Whole turns such as 360 and 720 land on red again. Alpha is not part of the conversion
  // and must keep its 9.
  for (const Case& c : cases) {
    _rgba out{1, 2, 3, 9};
    HSV2RGB(out, c.in);
    EXPECT_EQ(out.r, c.r) << c.in.h << " " << c.in.s << " " << c.in.b;
    EXPECT_EQ(out.g, c.g) << c.in.h << " " << c.in.s << " " << c.in.b;
    EXPECT_EQ(out.b, c.b) << c.in.h << " " << c.in.s << " " << c.in.b;
    EXPECT_EQ(out.a, 9);
  }
}

TEST(Colours, RgbToHsb) {
  struct Case {
    _rgba in;
    float h, s, b;
  };
  // Hue is 60 degrees per sector, offset by the difference of the lower two channels over the
  // spread: {100, 50, 0} gives 60 x 50 / 100 = 30. Greys have no spread to divide by and get hue 0
  // and saturation 0.
  const Case cases[] = {
      {{255, 0, 0, 0}, 0, 1, 1},
      {{255, 0, 1, 0}, 360 - 60.f / 255, 1, 1},  // just below 360
      {{0, 0, 0, 0}, 0, 0, 0},
      {{128, 128, 128, 0}, 0, 0, 128 / 255.f},
      {{0, 255, 0, 0}, 120, 1, 1},
      {{0, 0, 255, 0}, 240, 1, 1},
      {{255, 0, 255, 0}, 300, 1, 1},
      {{100, 50, 0, 0}, 30, 1, 100 / 255.f},
  };
  for (const Case& c : cases) {
    // Starting from 7 in all three fields shows up a field that the conversion fails to write,
    // which matters most for black and grey.
    _hsb out{7, 7, 7};
    RGB2HSV(out, c.in);
    EXPECT_NEAR(out.h, c.h, 1e-4) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
    EXPECT_NEAR(out.s, c.s, 1e-6);
    EXPECT_NEAR(out.b, c.b, 1e-6);
    // Hue stays in a half-open range: a red with a trace of blue comes out at about 359.76 and
    // must not reach 360.
    EXPECT_LT(out.h, 360);
  }
}

TEST(Colours, HsbRoundTripStaysWithinOneStep) {
  // Steps of 15 hit both 0 and 255, giving 18 values per channel and 5832 colours. One step of
  // error is allowed because HSV2RGB truncates, so a float just under a whole number loses 1.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        _rgba in{uint8_t(r), uint8_t(g), uint8_t(b), 255}, out{};
        _hsb h;
        RGB2HSV(h, in);
        HSV2RGB(out, h);
        ASSERT_NEAR(out.r, r, 1) << r << "," << g << "," << b;
        ASSERT_NEAR(out.g, g, 1) << r << "," << g << "," << b;
        ASSERT_NEAR(out.b, b, 1) << r << "," << g << "," << b;
      }
}

TEST(Colours, PackingAndScaling) {
  _rgba p = convert255toRGBA(0x11, 0x22, 0x33, 0x44);
  EXPECT_EQ(p.packed(), 0x44332211u);  // red in the lowest byte
  // This conversion only changes the type and keeps the 0 to 255 range, whereas setColorRGBAFnoGl
  // and rgba2rgbaf divide by 255, so 51 becomes 0.2.
  _rgbaf f = convert255toRGBAF(1, 2, 3, 255);
  EXPECT_EQ(f.r, 1);
  EXPECT_EQ(f.a, 255);
  _rgbaf u = setColorRGBAFnoGl(255, 0, 51, 255);
  EXPECT_FLOAT_EQ(u.r, 1);
  EXPECT_FLOAT_EQ(u.g, 0);
  EXPECT_FLOAT_EQ(u.b, 0.2f);
  EXPECT_FLOAT_EQ(u.a, 1);
  _rgbaf v = rgba2rgbaf(_rgba{51, 255, 0, 102});
  EXPECT_FLOAT_EQ(v.r, 0.2f);
  EXPECT_FLOAT_EQ(v.a, 0.4f);
  _rgbaf w = rgba2rgbaf(_rgbaf{255, 51, 0, 510});
  EXPECT_FLOAT_EQ(w.r, 1);
  EXPECT_FLOAT_EQ(w.g, 0.2f);
  EXPECT_FLOAT_EQ(w.a, 2);  // no clamping

  struct Case {
    float in;
    int out;
  };
  // Truncated to int, low byte kept: no scaling, no clamping.
  const Case bytes[] = {{256.0f, 0}, {255.9f, 255}, {0.99f, 0}, {300, 44}, {-1, 255}};
  // 300 keeps its low byte, 300 - 256 = 44, and -1 wraps to 255, so callers must pass values
  // already scaled to 0 to 255.
  for (const Case& c : bytes) {
    _rgba b = rgbaf2rgba(_rgbaf{c.in, c.in, c.in, c.in});
    EXPECT_EQ(b.r, c.out) << c.in;
    EXPECT_EQ(b.a, c.out) << c.in;
  }
}

TEST(Colours, ShadingKeepsAlpha) {
  const _rgbaf c{0.5f, 0.1f, 0.9f, 0.3f};
  struct Case {
    _rgbaf got, want;
  };
  // brighten scales the distance to white, so 0.1 at factor 0.5 becomes 1 - 0.9 x 0.5 = 0.55 and a
  // factor of 1 changes nothing; darken scales the value itself. The Dec forms add or subtract a
  // fixed amount and stop at 1 and 0, as 0.9 + 0.2 and 0.1 - 0.2 show.
  const Case cases[] = {
      {brighten(c, 0.5f), {0.75f, 0.55f, 0.95f, 0.3f}},
      {brighten(c, 1), c},
      {brightenDec(c, 0.2f), {0.7f, 0.3f, 1, 0.3f}},
      {darken(c, 0.5f), {0.25f, 0.05f, 0.45f, 0.3f}},
      {darkenDec(c, 0.2f), {0.3f, 0, 0.7f, 0.3f}},
  };
  for (const Case& k : cases) {
    EXPECT_FLOAT_EQ(k.got.r, k.want.r);
    EXPECT_FLOAT_EQ(k.got.g, k.want.g);
    EXPECT_FLOAT_EQ(k.got.b, k.want.b);
    EXPECT_EQ(k.got.a, k.want.a);
  }
}

TEST(Colours, GreyValues) {
  struct Case {
    uint8_t r, g, b;
    int grey;
  };
  // The weights are 0.299, 0.587 and 0.114, and the byte versions round to nearest: pure green
  // gives 149.685, so 150, and the mixed colour gives 29.9 + 88.05 + 22.8 = 140.75, so 141.
  const Case cases[] = {{255, 255, 255, 255}, {0, 0, 0, 0},     {255, 0, 0, 76},
                        {0, 255, 0, 150},     {0, 0, 255, 29},  {100, 150, 200, 141}};
  for (const Case& c : cases) {
    const uint8_t px[4] = {c.r, c.g, c.b, 17};
    EXPECT_EQ(getGammacor(px), c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(getBufGammacor(px), c.grey);
    _rgba g = getGammacor(_rgba{c.r, c.g, c.b, 17});
    EXPECT_EQ(g.r, c.grey);
    EXPECT_EQ(g.g, c.grey);
    EXPECT_EQ(g.b, c.grey);
    EXPECT_EQ(g.a, 17);
  }
  _rgbaf f = getGammacor(_rgbaf{1, 0, 0, 0.5f});
  EXPECT_FLOAT_EQ(f.r, 0.299f);  // not rounded
  EXPECT_FLOAT_EQ(f.b, 0.299f);
  EXPECT_EQ(f.a, 0.5f);
}

TEST(Colours, SetColorMakesItTheDrawingColour) {
  CV_REQUIRE_GL();
  _rgbaf c = setColorRGBAF(255, 0, 51, 102);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
  float cur[4];
  // Reads the colour back from GL, which shows that the call set the state as well as returning
  // the value.
  glGetFloatv(GL_CURRENT_COLOR, cur);
  EXPECT_NEAR(cur[0], 1, 1e-6);
  EXPECT_NEAR(cur[1], 0, 1e-6);
  EXPECT_NEAR(cur[2], 0.2, 1e-6);
  EXPECT_NEAR(cur[3], 0.4, 1e-6);
}

TEST(Colours, CollapseTransparentPairsAndOpaqueSources) {
  blendmode = 0;
  struct Case {
    uint8_t dst[4], src[4], want[4];
  };
  const Case cases[] = {
      {{10, 20, 30, 0}, {200, 100, 50, 0}, {10, 20, 30, 0}},       // both transparent
      {{10, 20, 30, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},  // opaque over nothing
      {{10, 20, 30, 255}, {200, 100, 50, 0}, {10, 20, 30, 255}},    // nothing over opaque
      {{10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
      {{10, 20, 30, 255}, {10, 20, 30, 1}, {10, 20, 30, 255}},  // 254 is stored as 255
  };
  for (const Case& c : cases) {
    // The merge writes into its first buffer, so it gets a copy of the constant case. The last
    // argument counts bytes, 4 for one pixel.
    uint8_t d[4] = {c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
    collapseTwoBuffers(d, c.src, 4);
    for (int k = 0; k < 4; k++) EXPECT_EQ(d[k], c.want[k]) << "channel " << k;
  }
}

TEST(Colours, CollapseMatchesThePixelFormulaOverLongBuffers) {
  // More pixels than one batch of the blender, with transparent pairs
  // scattered through, in two blend modes.
  const int n = 700;
  std::vector<uint8_t> dst(n * 4), src(n * 4);
  for (int i = 0; i < n; i++) {
    for (int c = 0; c < 3; c++) {
      dst[i * 4 + c] = uint8_t(i * 7 + c * 31);
      src[i * 4 + c] = uint8_t(i * 13 + c * 17);
    }
    // Besides every fifth pixel, a solid run of 12 pixels from 250 to 261 is clear in both
    // buffers.
    bool bothClear = i % 5 == 0 || (i >= 250 && i < 262);
    dst[i * 4 + 3] = bothClear ? 0 : uint8_t(i * 11);
    src[i * 4 + 3] = bothClear ? 0 : uint8_t(i * 3 + 1);
  }
  for (int mode : {0, 3}) {
    blendmode = mode;
    std::vector<uint8_t> want = dst, got = dst;
    for (int i = 0; i < n; i++) {
      uint8_t* d = &want[i * 4];
      float a = float(d[3] * 0.0039215686), b = float(src[i * 4 + 3] * 0.0039215686);
      // The combined coverage m divides both weights: with a and b at 0.5, m is 0.75 and source
      // and target weigh 0.667 and 0.333. When m is 0 the blend is skipped, which avoids dividing
      // by zero and leaves the target's colour as it was.
      float m = a + b - a * b;
      if (m != 0) blendf(&src[i * 4], d, b / m, (1 - b) * a / m, a);
      int alpha = int(m * 255);
      d[3] = uint8_t(alpha == 254 ? 255 : alpha);
    }
    collapseTwoBuffers(got.data(), src.data(), n * 4);
    ASSERT_EQ(got, want) << "mode " << mode;
  }
  // blendmode is global, so the mode goes back to 0 for whatever runs next.
  blendmode = 0;
}

}  // namespace
