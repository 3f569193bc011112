// Library textures: the grey picture, the colour copy, the mean brightness,
// the preview size and the fallback for pictures that cannot be read.
#include <gtest/gtest.h>

#include "brush/textures.h"
#include "forms_test_support.h"

namespace {

using formtest::LibraryScope;
using formtest::writePng;

// Loads small pictures into a library and checks what a texture record derives from them: the grey
// bytes, the untouched colour copy, the mean brightness and the preview. Later tests cover a
// picture that cannot be read, which still yields a usable record, and releasing a record that was
// never filled. None of them asks for a GL context.
TEST(Textures, GreyPictureAndMeanBrightnessByChannelCount) {
  struct Row {
    const char* what;
    int channels;
    std::vector<uint8_t> pixel;
    int grey;
    float mean;
  };
  // Grey with alpha is laid over black, 200 * 128 / 255 = 100, but RGBA over white, so a clear
  // pixel gives 255. Pure red has luma 0.299 * 255 = 76. Where no pixel has any coverage the mean
  // is 0.5, whatever the grey bytes say.
  const Row rows[] = {
      {"grey", 1, {51}, 51, 51 / 255.0f},
      {"grey over black", 2, {200, 128}, 100, 100 / 255.0f},
      {"transparent grey", 2, {200, 0}, 0, 0.5f},
      {"mid-grey RGB", 3, {128, 128, 128}, 128, 128 / 255.0f},
      {"RGB luma", 3, {255, 0, 0}, 76, 76 / 255.0f},
      {"transparent RGBA over white", 4, {0, 0, 0, 0}, 255, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    LibraryScope lib;
    std::vector<uint8_t> px;
    for (int i = 0; i < 6; ++i) px.insert(px.end(), r.pixel.begin(), r.pixel.end());
    _texture& t = lib.addTexture(writePng("t.png", 3, 2, r.channels, px), L"d/t.png");
    ASSERT_EQ(t.loaded, 1);
    EXPECT_EQ(t.channels, r.channels);
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t.grey[i], r.grey);
    EXPECT_FLOAT_EQ(t.meanBrightness, r.mean);
    if (r.channels == 1) {
      EXPECT_EQ(t.colour, nullptr);
    } else {
      ASSERT_NE(t.colour, nullptr);
      // The colour copy keeps the source bytes with their alpha, not the blended result.
      EXPECT_EQ(std::vector<uint8_t>(t.colour, t.colour + px.size()), px);
    }
  }
}

TEST(Textures, PreviewSizeKeepsTheProportions) {
  struct Row {
    int w, h, pw, ph;
  };
  // The longer side becomes 256 and the other follows, rounded down: 100 * 256 / 300 = 85. For 1 x
  // 1000 that would be 0, so it is raised to 1.
  for (const Row& r : {Row{1024, 512, 256, 128}, Row{100, 300, 85, 256}, Row{1, 1000, 1, 256}}) {
    _texture t;
    t.width = r.w;
    t.height = r.h;
    int pw = 0, ph = 0;
    t.getTextureWidthHeightByScale(256, pw, ph);
    EXPECT_EQ(pw, r.pw) << r.w << "x" << r.h;
    EXPECT_EQ(ph, r.ph) << r.w << "x" << r.h;
  }
}

TEST(Textures, PreviewIsResampledOnTheCpu) {
  LibraryScope lib;
  _texture& t = lib.addTexture(writePng("p.png", 512, 256, 1, std::vector<uint8_t>(512 * 256, 77)),
                               L"d/p.png");
  t.makePreviewTextureData();
  ASSERT_NE(t.preview, nullptr);
  // 512 x 256 becomes 256 x 128, and an even picture must keep its exact value through the
  // resampling.
  for (int i = 0; i < 256 * 128; ++i) ASSERT_EQ(t.preview[i], 77);
}

TEST(Textures, UnreadablePictureBecomesBlankFallback) {
  LibraryScope lib;
  brushtest::MessageCapture messages;
  _texture& t = lib.addTexture(L"/nonexistent/t.png", L"d/t.png");
  // The fallback counts as loaded: 32 x 32 black grey pixels, no colour copy and a neutral mean of
  // 0.5. The user is told once.
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.width, 32);
  EXPECT_EQ(t.height, 32);
  EXPECT_EQ(t.channels, 1);
  EXPECT_EQ(t.colour, nullptr);
  EXPECT_FLOAT_EQ(t.meanBrightness, 0.5f);
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(t.grey[i], 0);
  ASSERT_EQ(messages.texts().size(), 1u);
  EXPECT_EQ(messages.texts()[0], L"cannot load texture | Application");
}

TEST(Textures, ReleasingANeverLoadedRecordIsHarmless) {
  _texture t;
  t.destructor();
  // The second call shows that the first left nothing behind to free twice.
  t.destructor();
  EXPECT_EQ(t.grey, nullptr);
  EXPECT_EQ(t.colour, nullptr);
  EXPECT_EQ(t.listTexture, 0u);
}

}  // namespace
