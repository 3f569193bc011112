// The brush's images on the GPU: gradient and bristle packing, the tip-form
// factor, the falloff upload and the dirt texel.
#include <GL/glew.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "brush/bristles.h"
#include "brush/gradients.h"
#include "brush/image_scaling.h"
#include "brush/textures.h"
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

namespace {

// A library texture of w x h whose pixels differ everywhere, with a colour
// copy of `channels` bytes per pixel when channels > 1.
void lend(_texture& t, int w, int h, int channels) {
  t.destructor();
  t.width = w, t.height = h, t.channels = channels;
  t.grey = new uint8_t[size_t(w) * size_t(h)];
  t.colour = channels > 1 ? new uint8_t[size_t(w) * size_t(h) * size_t(channels)] : nullptr;
  for (int i = 0; i < w * h; ++i) {
    t.grey[i] = uint8_t(i * 7 + i / w);
    for (int c = 0; c < channels && t.colour; ++c) t.colour[i * channels + c] = uint8_t(i * 3 + 50 * c);
  }
}

// Level 0 of a texture as `channels` bytes per texel, rows packed.
std::vector<uint8_t> level0(uint32_t texture, int w, int h, int channels) {
  static const GLenum formats[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
  std::vector<uint8_t> out(size_t(w) * size_t(h) * size_t(channels));
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, formats[channels - 1], GL_UNSIGNED_BYTE, out.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

struct GpuBrushTexture : GpuTest {
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped()) return;
    texturef.assign(2, _texture());
    numberOfTextures = 2;
    lend(texturef[0], 100, 64, 3);
    lend(texturef[1], 128, 256, 1);
    brush->textureOn = 1;
    brush->textureIndex = 0;
    brush->textureBrightness = {100, 100, 0, 200};
    brush->textureContrast = {100, 100, 0, 200};
    doc[1].init(64, 64, 1);
  }
  void TearDown() override {
    freeBrushTextures();  // the CPU's prepared copies made here
    for (_texture& t : texturef) t.destructor();
    texturef.clear();
    numberOfTextures = 0;
    GpuTest::TearDown();
  }
};

}  // namespace

// The GPU's brush texture is the CPU's prepared copy byte for byte (grey
// and colour), made again whenever anything the copy depends on changes.
TEST_F(GpuBrushTexture, TheCopyIsTheCpusScaledCopyAndFollowsItsKey) {
  // The copy's bytes of GPU engine 0 and of the CPU's engine 0, 60 x 38
  // for the 100 x 64 picture at scale 60 (61 x 39 at 61).
  const auto same = [](int w, int h) {
    EXPECT_EQ(level0(shad.brushTextures[0], w, h, 1),
              std::vector<uint8_t>(brushTexGrey[0], brushTexGrey[0] + w * h));
    ASSERT_NE(brushTexColour[0], nullptr);
    EXPECT_EQ(level0(shad.brushTextures[1], w, h, 3),
              std::vector<uint8_t>(brushTexColour[0], brushTexColour[0] + w * h * 3));
  };
  cm = 0;
  brush->textureScale = {60, 60, 1, 4096};
  scaleTexture(60, 0);
  ASSERT_NE(shad.brushTextures[0], 0u);
  ASSERT_NE(shad.brushTextures[1], 0u);
  same(60, 38);
  const int uploads = shad.brushTexUploads;
  shad.createBrushTexture(0);  // nothing changed
  EXPECT_EQ(shad.brushTexUploads, uploads);

  struct Change {
    const char* what;
    void (*apply)(_brush&);
  } changes[] = {
      {"brightness 100 to 101", [](_brush& b) { b.textureBrightness.val = 101; }},
      {"contrast", [](_brush& b) { b.textureContrast.val = 130; }},
      {"invert", [](_brush& b) { b.textureScalerOpt = 1; }},
      {"mirror", [](_brush& b) { b.textureMirror = 1; }},
      {"the document to Lab", [](_brush&) { doc[1].colorMode = 1; }},
      {"scale 60 to 61", [](_brush& b) { b.textureScale.val = 61; }},
  };
  for (const Change& c : changes) {
    c.apply(*brush);
    shad.createBrushTexture(0);
    EXPECT_EQ(shad.brushTexUploads, uploads + int(&c - changes) + 1) << c.what;
  }
  // The CPU's copy with all of them is the one the GPU made already.
  scaleTexture(61, 0);
  EXPECT_EQ(shad.brushTexUploads, uploads + int(std::size(changes)));
  same(61, 39);

  // A one-channel texture leaves no colour texture behind; the partner has
  // no texture while the brush is no double brush.
  brush->textureIndex = 1;
  shad.createBrushTexture(0);
  EXPECT_EQ(shad.brushTextures[1], 0u);
  EXPECT_NE(shad.brushTextures[0], 0u);
  shad.createBrushTexture(1);
  EXPECT_EQ(shad.brushTextures[2], 0u);
}

TEST(GpuBrushImages, TextureUploadsInvertColourNotAlphaAndAlignByTheirSides) {
  _texture t;
  lend(t, 3, 2, 2);
  const std::vector<uint8_t> inv = tonedTexturePixels(t, 2, true, 0, 0, false);
  ASSERT_EQ(inv.size(), 12u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(inv[size_t(2 * i)], 255 - t.colour[2 * i]) << i;
    EXPECT_EQ(inv[size_t(2 * i + 1)], t.colour[2 * i + 1]) << i;
  }
  EXPECT_TRUE(tonedTexturePixels(t, 3, false, 0, 0, false).empty());  // not its channel count
  t.destructor();
  const int sides[][3] = {{100, 64, 1}, {128, 256, 4}, {64, 4096, 4}, {32, 64, 1}, {8192, 64, 1}};
  for (const auto& s : sides) EXPECT_EQ(textureUnpackAlignment(s[0], s[1]), s[2]) << s[0] << " " << s[1];
}
