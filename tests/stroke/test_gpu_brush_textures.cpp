// The brush's images on the GPU: gradient and bristle packing, the tip-form
// factor, the falloff upload and the dirt texel.
#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "brush/bristles.h"
#include "brush/gradients.h"
#include "gpu_fixture.h"

using gputest::GpuTest;

TEST(GpuBrushImages, TwoStopsFillTheFirstFiveGradientTexels) {
  _gradientmini g;
  g.count = 2;
  g.stops[0] = _gradstop{};
  g.stops[0].pos = 0.1f;
  g.stops[0].value = 0.25f;
  g.stops[0].r = 1;
  g.stops[0].a = 1;
  g.stops[1] = _gradstop{};
  g.stops[1].pos = 0.8f;
  g.stops[1].kind = 7;
  g.stops[1].g = 0.5f;
  g.stops[1].a = 0.75f;
  std::vector<float> t(size_t(_mshaders::kGradientTexels) * 4, -1.f);
  _mshaders::packGradient(g, t.data());
  const float expect[20] = {2, 0, 0, 0,  0.25f, 0.1f, 0, 0,  1, 0.8f, 7,    0,
                            1, 0, 0, 1,  0,     0.5f, 0, 0.75f};
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(t[size_t(i)], expect[i]) << i;
  for (size_t i = 20; i < t.size(); ++i) ASSERT_EQ(t[i], 0.f) << i;
}

TEST(GpuBrushImages, BristleRecordsFillRowsOf53AndStopAtCapacity) {
  std::vector<_vors> v(1000);
  for (int i = 0; i < 1000; ++i) {
    v[size_t(i)].x = float(i);
    v[size_t(i)].color = {255, 51, 0, 1};
  }
  std::vector<float> packed;
  EXPECT_EQ(_mshaders::packBristles(v.data(), 1000, packed), 1000);
  // Record 999 is the 46th of row 18.
  const size_t last = 18 * 1024 + 45 * 19;
  EXPECT_EQ(packed[last + 6], 999.f);
  EXPECT_FLOAT_EQ(packed[last + 11], 1.f);
  EXPECT_FLOAT_EQ(packed[last + 12], 0.2f);
  EXPECT_EQ(packed[last + 14], 1.f);
  EXPECT_EQ(packed[18 * 1024 + 46 * 19 + 14], 0.f);  // nothing after it
  EXPECT_EQ(packed[19 * 1024 + 14], 0.f);
  EXPECT_EQ(packed[1007], 0.f);                      // a row's spare floats stay empty
  EXPECT_EQ(packed[1024 + 6], 53.f);
  // More records than the texture holds stop at its capacity.
  std::vector<_vors> many(60000);
  EXPECT_EQ(_mshaders::packBristles(many.data(), 60000, packed), 53 * 1024);
  EXPECT_EQ(packed.size(), 1024u * 1024u);
}

TEST(GpuBrushImages, AnEmptyFormGetsAFiniteFactor) {
  std::vector<uint8_t> grey(16 * 16, 0);
  EXPECT_TRUE(std::isfinite(_mshaders::formCoverageFactor(grey.data(), 16, 1)));
  std::vector<uint8_t> half(8 * 8 * 4, 0);
  for (size_t i = 0; i < 64; ++i) half[i * 4 + 3] = i % 2 ? 255 : 0;
  EXPECT_FLOAT_EQ(_mshaders::formCoverageFactor(half.data(), 8, 4), 2.4f);
}

TEST_F(GpuTest, PutDirtyWritesTheTexelThatIsReadBack) {
  brush->dirtColor = {51, 102, 204, 0.5f};
  shad.putDirty();
  float px[4];
  shad.getPixelFormTexture(shad.blendTexture, 5, shad.workSize - 1, px);
  EXPECT_NEAR(px[0], 0.2f, 1e-3);
  EXPECT_NEAR(px[1], 0.4f, 1e-3);
  EXPECT_NEAR(px[2], 0.8f, 1e-3);
  EXPECT_NEAR(px[3], 0.5f, 1e-3);
  shad.getPixelFormTexture(shad.blendTexture, 4, shad.workSize - 1, px);
  EXPECT_EQ(px[3], 0.f);
}

TEST_F(GpuTest, TheFalloffAndGradientAreUploaded) {
  shad.createCircleFadeTexture(0);
  ASSERT_TRUE(glIsTexture(shad.falloffTextures[0]));
  ASSERT_NE(brush->shaderFalloff, nullptr);
  float px[4];
  // The centre of the falloff image is the dab's full strength.
  shad.getPixelFormTexture(shad.falloffTextures[0], 0, 0, px);
  EXPECT_NEAR(px[0], brush->shaderFalloff[0] / 65535.f, 1e-3);
  shad.createBrgradTexture(0);
  EXPECT_TRUE(glIsTexture(shad.gradientTextures[0]));
  shad.destroy();
  EXPECT_EQ(shad.falloffTextures[0], 0u);
  EXPECT_EQ(shad.gradientTextures[0], 0u);
}
