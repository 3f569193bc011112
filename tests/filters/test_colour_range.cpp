#include "filters_fixture.h"
#include "selection/colour_range.h"

namespace {

class ColourRange : public FilterTest {};

TEST_F(ColourRange, WeightsAgainstSamples) {
  _colorrange c;
  c.calculateMinsSpads();
  EXPECT_NEAR(c.tolUp[0], 0.2f, 1e-6);
  EXPECT_NEAR(c.fallUp[0], 0.143f, 1e-3);
  EXPECT_NEAR(c.tolDown[2], 0.4f, 1e-6);
  EXPECT_NEAR(c.fallDown[2], 0.172f, 1e-3);
  c.samples = {{350, 0.5f, 0.3f}};
  struct Case {
    _hsb colour;
    float weight;
  };
  const Case cases[] = {
      {{10, 0.5f, 0.3f}, 1},        // 20 degrees apart across 0: d = 0.111
      {{350, 0.5f, 0.6f}, 1},       // brightness 0.3 above: inside 0.4
      {{350, 0.5f, 0.8f}, 0.418f},  // 0.5 above: 0.1 into a falloff of 0.172
      {{170, 0.5f, 0.3f}, 0},       // opposite hue
  };
  for (const Case& k : cases) EXPECT_NEAR(c.weightOf(k.colour), k.weight, 0.005f) << k.colour.h << " " << k.colour.b;
  c.samples = {{350, 0.5f, 0.3f}, {352, 0.5f, 0.3f}};
  EXPECT_EQ(c.weightOf({351, 0.5f, 0.3f}), 1.0f);  // two full matches cap at 1
  c.invertWeights = true;
  EXPECT_EQ(c.weightOf({351, 0.5f, 0.3f}), 0.0f);
  c.samples.clear();
  EXPECT_EQ(c.weightOf({351, 0.5f, 0.3f}), 1.0f);  // no samples: 0, inverted
}

TEST_F(ColourRange, PreviewAndSelection) {
  open(256, 128);
  paint(0, 0, 128, 128, {255, 0, 0, 255});
  paint(128, 0, 200, 128, {0, 0, 255, 255});  // 200..256 transparent
  _colorrange& c = crange;
  c.start({255, 0, 0, 255});
  // The canvas fills the preview's top-left 512 x 256 by nearest sampling.
  auto prev = [&](int x, int y) { return &c.previewRGBA[(size_t(y) * 512 + x) * 4]; };
  EXPECT_EQ(prev(10, 10)[3], 255);
  EXPECT_EQ(prev(300, 10)[3], 0);   // blue: no match
  EXPECT_EQ(prev(10, 256)[3], 0);   // below the canvas
  EXPECT_EQ(c.sourceRGBA[(size_t(300) * 512 + 10) * 4 + 3], 0);
  EXPECT_EQ(c.sourceRGBA[(size_t(10) * 512 + 300) * 4 + 2], 255);
  c.confirm();
  EXPECT_FALSE(c.active);
  ASSERT_NE(d().selection, nullptr);
  EXPECT_EQ(d().selection[10 * 256 + 10], 255);
  EXPECT_EQ(d().selection[10 * 256 + 150], 0);
  EXPECT_EQ(d().selection[10 * 256 + 220], 0);  // transparent: weight 0

  // Adding blue keeps red.
  c.combineMode = 1;
  c.start({0, 0, 255, 255});
  c.confirm();
  c.combineMode = 0;
  EXPECT_EQ(d().selection[10 * 256 + 10], 255);
  EXPECT_EQ(d().selection[10 * 256 + 150], 255);
  undoOnce();
  EXPECT_EQ(d().selection[10 * 256 + 150], 0);

  // Inverted: the transparent pixels become fully selected.
  c.start({255, 0, 0, 255});
  c.invertWeights = true;
  c.confirm();
  c.invertWeights = false;
  EXPECT_EQ(d().selection[10 * 256 + 10], 0);
  EXPECT_EQ(d().selection[10 * 256 + 220], 255);

  // Subtract with no selection leaves none.
  d().selectDisable();
  c.combineMode = 2;
  c.start({255, 0, 0, 255});
  c.confirm();
  c.combineMode = 0;
  EXPECT_TRUE(d().selection == nullptr || !d().selectionActive);
}

TEST_F(ColourRange, LargeCanvasSpreadsBilinearly) {
  open(1024, 600);
  paint(0, 0, 1024, 600, {0, 200, 0, 255});
  crange.start({0, 200, 0, 255});
  EXPECT_EQ(crange.sourceRGBA[(size_t(100) * 512 + 100) * 4 + 1], 200);
  EXPECT_EQ(crange.sourceRGBA[(size_t(100) * 512 + 100) * 4 + 3], 255);
  EXPECT_EQ(crange.sourceRGBA[(size_t(400) * 512 + 100) * 4 + 3], 0);  // below the scaled canvas
  crange.cancel();
}

}  // namespace
