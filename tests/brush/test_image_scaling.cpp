// Resampling and toning of textures, and the brush texture each stroke
// engine paints with.
#include <gtest/gtest.h>

#include <algorithm>

#include "brush/image_scaling.h"
#include "brush/textures.h"
#include "forms_test_support.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"

namespace {

using formtest::LibraryScope;
using formtest::writePng;

// Checks the CPU resampler and the tone table against values worked out by hand, then the brush
// texture that scaleTexture and prepareBrushTexture leave in brushTexGrey, brushTexColour and
// brushTexSize. The first tests need no GL context; those on PreparedTexture are skipped without
// one. They add pictures to a library, set the brush fields through a scope, ask for a size and a
// texture index, and read the result from entry 0 of those globals. As the globals outlast a test,
// the fixture frees them.
TEST(ImageScaling, EnlargingRepeatsTheLastColumnAndRow) {
  const uint8_t in[4] = {10, 20, 30, 40};
  uint8_t out[16] = {};
  scaleBufNoGl(4, 4, 2, 2, in, out, 1);
  // Output column x reads source position x / 2, so row 0 is 10, the mean 15, then 20; position
  // 1.5 has no right neighbour and repeats 20. Rows follow the same rule, so row 1 mixes 10 and 30
  // into 20 and row 3 equals row 2.
  const uint8_t want[16] = {10, 15, 20, 20, 20, 25, 30, 30, 30, 35, 40, 40, 30, 35, 40, 40};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(ImageScaling, ReducingSpreadsEverySourcePixel) {
  const uint8_t in[4] = {30, 60, 90, 120};
  uint8_t out[2] = {};
  scaleBufNoGl(2, 1, 4, 1, in, out, 1);
  // Source column x lands at x / 2, and a column landing between two outputs gives half its weight
  // to each. Here 30 has weight 1 and 60 has 0.5: 60 / 1.5 = 40.
  EXPECT_EQ(out[0], int((30 + 0.5 * 60) / 1.5));
  // The last column lands at 1.5; half goes here and the other half falls off the end. Dividing by
  // the weight received, 0.5 + 1 + 0.5, gives 180 / 2 = 90.
  EXPECT_EQ(out[1], int((0.5 * 60 + 90 + 0.5 * 120) / 2));
}

TEST(ImageScaling, ToneTable) {
  uint8_t ramp[256], out[256];
  for (int i = 0; i < 256; ++i) ramp[i] = uint8_t(i);

  // Zero brightness and zero contrast with the centre at 0.5 must be an exact identity.
  makeBrightnessAndContrastForBuffer(ramp, out, 256, 1, 0, 0, 0.5f);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], i);

  makeBrightnessAndContrastForBuffer(ramp, out, 256, 1, 1, 0, 0.5f);
  EXPECT_EQ(out[0], 0);
  EXPECT_GT(out[128], 160);

  makeBrightnessAndContrastForBuffer(ramp, out, 256, 1, -1, 0, 0.5f);
  for (int i = 0; i <= 51; ++i) ASSERT_EQ(out[i], 0) << i;
  // At brightness -1 white falls to 76, the value the "brightness -1" row of the GL test expects
  // too.
  EXPECT_EQ(out[255], 76);

  // Contrast turns about its centre 0.5 x brightness + shift (0.4 here).
  makeBrightnessAndContrastForBuffer(ramp, out, 256, 1, 0, 0.8f, 0.4f);
  // 0.4 * 255 = 102 is the fixed point. Positive contrast pushes 40 and 200 away from it, negative
  // contrast pulls them towards it.
  EXPECT_NEAR(out[102], 102, 1);
  EXPECT_LT(out[40], 40);
  EXPECT_GT(out[200], 200);
  makeBrightnessAndContrastForBuffer(ramp, out, 256, 1, 0, -0.8f, 0.4f);
  EXPECT_GT(out[40], 40);
  EXPECT_LT(out[200], 200);
}

TEST(ImageScaling, ToneTableChangesOnlyColourBytes) {
  const uint8_t px[8] = {200, 200, 200, 200, 200, 200, 200, 200};
  uint8_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  makeBrightnessAndContrastForBuffer(px, out, 2, 4, -1, 0, 0.5f);
  EXPECT_EQ(out[3], 1);  // alpha untouched and unwritten
  EXPECT_EQ(out[7], 1);
  EXPECT_LT(out[0], 200);
  EXPECT_EQ(out[0], out[2]);
  uint8_t two[4] = {200, 9, 200, 9};
  // Input and output are the same buffer here, so toning in place has to work; with two channels
  // the second byte of each pair is the alpha.
  makeBrightnessAndContrastForBuffer(two, two, 2, 2, -1, 0, 0.5f);
  EXPECT_EQ(two[1], 9);
  EXPECT_LT(two[0], 200);
}

// The brush texture is made on the GPU; the brush globals keep it.
class PreparedTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    kept = irf;
    irf = &ui;
    scope.b.textureOn = 1;
    scope.b.textureScale.val = 50;
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp has skipped. Without this return irf would be
    // overwritten with the null in kept.
    if (!cvtest::hasGL()) return;
    // These buffers are globals, so left alone they would carry over into the next test.
    freeBrushTextures();
    irf = kept;
  }
  _INTERFACE ui;
  _INTERFACE* kept = nullptr;
  LibraryScope lib;
  formtest::BrushScope scope;
};

TEST_F(PreparedTexture, FitsTheSizeAndTonesAsTheBrushSays) {
  lib.addTexture(writePng("w.png", 200, 100, 1, std::vector<uint8_t>(200 * 100, 255)), L"d/w.png");
  lib.addTexture(writePng("g.png", 200, 100, 1, std::vector<uint8_t>(200 * 100, 100)), L"d/g.png");
  struct Row {
    const char* what;
    int index;
    float brightness;  // percent, 100 unchanged
    uint8_t invert, mirror;
    int want;
  };
  // Index 1 is the picture of grey 100 and index 0 the white one. Inverting gives 255 - 100 = 155,
  // and 0 percent is brightness -1, which takes white to 76.
  const Row rows[] = {{"plain", 1, 100, 0, 0, 100},
                      {"inverted", 1, 100, 1, 0, 155},
                      {"mirrored", 1, 100, 0, 1, 100},
                      {"brightness -1", 0, 0, 0, 0, 76}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    scope.b.textureBrightness.val = r.brightness;
    scope.b.textureScalerOpt = r.invert;
    scope.b.textureMirror = r.mirror;
    scaleTexture(50, r.index);
    EXPECT_EQ(brushTexSize[0], 50);
    EXPECT_FLOAT_EQ(scope.b.textureScale.val2, 50);
    ASSERT_NE(brushTexGrey[0], nullptr);
    EXPECT_EQ(brushTexColour[0], nullptr);
    // 50 x 25 bytes, all of them the toned value.
    for (int i = 0; i < 50 * 25; ++i) ASSERT_NEAR(brushTexGrey[0][i], r.want, 1) << i;
  }
}

// The dab asks for the brush texture before it draws: what the engine holds
// is kept, anything else (another texture, another size, a list preview that
// used the buffer as scratch) is made again.
TEST_F(PreparedTexture, TheDabsRequestRemakesOnlyWhatIsOutOfDate) {
  lib.addTexture(writePng("g.png", 200, 100, 1, std::vector<uint8_t>(200 * 100, 100)), L"d/g.png");
  lib.addTexture(writePng("w.png", 200, 100, 1, std::vector<uint8_t>(200 * 100, 240)), L"d/w.png");
  prepareBrushTexture(50, 0);
  ASSERT_NE(brushTexGrey[0], nullptr);
  EXPECT_EQ(brushTexSize[0], 50);
  const uint8_t* held = brushTexGrey[0];
  prepareBrushTexture(50, 0);
  // The same address means that the buffer was kept, not made again.
  EXPECT_EQ(brushTexGrey[0], held) << "an up-to-date texture was made again";

  struct Row {
    const char* what;
    void (*change)();
    int size, index;
    uint8_t want;
  };
  // The rows run in order and each starts from what the one before left: the second keeps size 80
  // and changes just the texture.
  const Row rows[] = {
      {"another size", [] {}, 80, 0, 100},
      {"another texture", [] {}, 80, 1, 240},
      {"a list preview borrowed the buffer",
       [] {
         // Size and index already match the request that follows, so comparing those two alone
         // would wrongly keep the preview's pixels.
         prepareBrushTexture(256, 0);
         texturef[1].makeTexture(1);
       },
       256, 0, 100},
      {"size 0 is one pixel", [] {}, 0, 0, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.change();
    prepareBrushTexture(r.size, r.index);
    const int side = std::max(r.size, 1);
    EXPECT_EQ(brushTexSize[0], side);
    // The pictures are twice as wide as high, so the height is half the side but at least 1: size
    // 80 gives 80 x 40, size 0 gives 1 x 1.
    const int cells = side * std::max(side / 2, 1);
    for (int i = 0; i < cells; ++i) ASSERT_NEAR(brushTexGrey[0][i], r.want, 1) << i;
  }
}

TEST_F(PreparedTexture, ColourPictureOnlyForThreeAndFourChannels) {
  lib.addTexture(writePng("c.png", 64, 32, 3, std::vector<uint8_t>(64 * 32 * 3, 90)), L"d/c.png");
  lib.addTexture(writePng("a.png", 64, 32, 2, std::vector<uint8_t>(64 * 32 * 2, 90)), L"d/a.png");
  scaleTexture(32, 0);
  ASSERT_NE(brushTexColour[0], nullptr);
  for (int i = 0; i < 32 * 16 * 3; ++i) ASSERT_NEAR(brushTexColour[0][i], 90, 1);
  // The colour picture came first on purpose: the null below shows that its copy is dropped when a
  // grey and alpha texture follows.
  scaleTexture(32, 1);
  EXPECT_NE(brushTexGrey[0], nullptr);
  EXPECT_EQ(brushTexColour[0], nullptr);
}

TEST_F(PreparedTexture, ResultKeepsTheTexturesRowOrder) {
  std::vector<uint8_t> px(64 * 64, 0);
  for (int i = 32 * 64; i < 64 * 64; ++i) px[size_t(i)] = 255;  // lower half white
  lib.addTexture(writePng("h.png", 64, 64, 1, px), L"d/h.png");
  for (bool mirror : {false, true}) {
    std::vector<uint8_t> out(16 * 16, 7);
    ASSERT_TRUE(scaleTextureGL(0, 16, 16, out.data(), 0, 0, false, mirror, 1));
    // GL counts rows from the bottom, so a missed flip would swap row 2, from the black half, with
    // row 13, from the white one. The picture is uniform along each row, so mirroring must change
    // nothing here.
    EXPECT_LT(out[2 * 16 + 8], 10) << mirror;
    EXPECT_GT(out[13 * 16 + 8], 245) << mirror;
  }
  // Sizes beyond what any brush texture takes are refused.
  EXPECT_FALSE(scaleTextureGL(0, 5000, 16, nullptr, 0, 0, false, false, 1));
  // Index 3 is past the one texture in the library.
  EXPECT_FALSE(scaleTextureGL(3, 16, 16, nullptr, 0, 0, false, false, 1));
}

}  // namespace
