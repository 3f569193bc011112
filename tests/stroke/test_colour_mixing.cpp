#include "dab_fixture.h"

namespace {

class ColourMixing : public DabTest {
 protected:
  // Left half of the current layer opaque red, right half opaque blue.
  void redThenBlue(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        p[0] = x < width / 2 ? 255 : 0;
        p[2] = x < width / 2 ? 0 : 255;
        p[3] = 255;
      }
    layer().loadFonNotInvert(width, height, pixels.data());
  }
};

TEST_F(ColourMixing, DragFromRedIntoBlueLeavesIntermediateColours) {
  openDocument(120, 40);
  redThenBlue(120, 40);
  b.size.val2 = 10;
  b.colorAmount.val2 = 0;  // paint only with what the brush picks up
  b.hale.val2 = 0.3f;
  b.reservoirValid = 0;
  for (float x = 20; x <= 100; x += 2) {
    const _rgbaf c = layer().blendSaiCircle(x, 20);
    layer().putCircle(x, 20, c.r, c.g, c.b, c.a);
  }
  int mixed = 0;
  for (int x = 60; x < 100; ++x) {
    const uint16_t* p = px(x, 19);
    if (p[0] > 40 * 257 && p[2] > 40 * 257) ++mixed;
  }
  EXPECT_GT(mixed, 5);
  // Far into the blue the carried red has worn off.
  EXPECT_LT(px(99, 19)[0], px(61, 19)[0]);
  EXPECT_EQ(px(25, 19)[2], 0);  // the red side picked no blue
}

TEST_F(ColourMixing, ReservoirOverEmptyCanvas) {
  openDocument(40, 40);
  b.size.val2 = 6;
  b.hale.val2 = 0.25f;
  b.colorAmount.val2 = 0.5f;
  b.brushColor = {200, 100, 0, 1};
  b.reservoirValid = 1;
  b.reservoirColor = {10, 20, 30, 0.8f};
  const _rgbaf c = layer().blendSaiCircle(20, 20);
  // Weights 0: the reservoir keeps its colour, its alpha falls to u (1 - H).
  EXPECT_FLOAT_EQ(b.reservoirColor.r, 10);
  EXPECT_FLOAT_EQ(b.reservoirColor.a, 0.8f * 0.75f);
  EXPECT_FLOAT_EQ(c.r, 10 * 0.5f + 200 * 0.5f);
  EXPECT_FLOAT_EQ(c.a, 1 * 0.5f + 0.5f * 0.6f);
}

TEST_F(ColourMixing, AfterBlendResults) {
  openDocument(10, 10);
  struct Case {
    const char* name;
    float amount, brushAlpha;
    uint8_t valid;
    float sumR, sumA, total, count;
    float r, a;
  } cases[] = {
      // Colour amount 1: the brush colour and alpha.
      {"own colour", 1, 1, 1, 100, 1, 1, 1, 200, 1},
      // A brush without paint over a reservoir with paint gives the reservoir.
      {"empty brush", 1, 0, 1, 100, 1, 1, 1, 0.5f * 100 + 0.5f * 50, 0},
      // Nothing found: the reservoir is dropped, the brush colour stays.
      {"empty area", 0.5f, 1, 1, 0, 0, 0, 0, 200, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.colorAmount.val2 = c.amount;
    b.hale.val2 = 0.5f;
    b.brushColor = {200, 0, 0, c.brushAlpha};
    b.reservoirColor = {50, 0, 0, 1};
    b.reservoirValid = c.valid;
    b.dirty = 0;
    const _rgbaf out = layer().afterBlend(c.sumR, 0, 0, c.sumA, c.total, c.count);
    EXPECT_FLOAT_EQ(out.r, c.r);
    EXPECT_NEAR(out.a, c.a, 1e-6);
  }
  EXPECT_EQ(b.reservoirValid, 0);  // the empty area dropped the reservoir
}

TEST_F(ColourMixing, DirectModeLeavesUntouchedEmptyPixels) {
  openDocument(40, 40);
  dilurfl = 1;
  b.size.val2 = 6;
  layer().blendSaiCircle(20, 20);
  EXPECT_TRUE(untouched(20, 20));
  // Over a tile the pick-up copies the layer's pixels into the buffer.
  std::vector<uint8_t> red(40 * 40 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  layer().loadFonNotInvert(40, 40, red.data());
  layer().blendSaiCircle(20, 20);
  EXPECT_EQ(px(20, 20)[0], 65535);
  EXPECT_EQ(px(20, 20)[3], 65535);
  EXPECT_TRUE(untouched(2, 2));
}

}  // namespace
