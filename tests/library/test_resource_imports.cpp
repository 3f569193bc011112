// Pictures imported as textures and tip forms: the pixel conversions, the
// size limits, the names of repeated imports, and the lists they join.
#include <deque>

#include "app/resource_imports.h"
#include "brush/textures.h"
#include "brush/tip_forms.h"
#include "library/picture_conversion.h"
#include "library_test_support.h"
#include "platform/file_choosers.h"
#include "stb_image.h"
#include "stb_image_write.h"
#include "ui/widgets/list_control.h"

using namespace libtest;

TEST(PictureConversion, GreyForTexturesAndFormsColourForForms) {
  struct Case {
    int channels;
    std::vector<uint8_t> px;
    int texture, form;
  };
  const std::vector<Case> cases = {
      {1, {90}, 90, 90},
      {2, {200, 128}, 100, 227},       // grey 200 at alpha 128
      {3, {255, 0, 0}, 76, 76},
      {4, {255, 0, 0, 0}, 255, 255},   // transparent red is paper white
      {4, {255, 0, 0, 255}, 76, 76},
      {4, {255, 255, 255, 255}, 255, 255},
  };
  for (const Case& c : cases) {
    uint8_t t = 0, f = 0;
    greyForTexture(c.px.data(), 1, c.channels, &t);
    greyForForm(c.px.data(), 1, c.channels, &f);
    EXPECT_EQ(t, c.texture) << c.channels << " channels, first " << int(c.px[0]);
    EXPECT_EQ(f, c.form) << c.channels << " channels, first " << int(c.px[0]);
  }
  uint8_t out[4] = {};
  const uint8_t rgb[3] = {255, 0, 0}, ga[2] = {40, 99}, g[1] = {7};
  ASSERT_TRUE(colourForForm(rgb, 1, 3, out));
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{255, 0, 0, 179}));
  ASSERT_TRUE(colourForForm(ga, 1, 2, out));
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{40, 40, 40, 99}));
  EXPECT_FALSE(colourForForm(g, 1, 1, out)) << "a grey picture is no colour form";
}

namespace {

std::wstring& chosen() {
  static std::wstring c;
  return c;
}

class ResourceImportTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    fileChooserHook = [](int, const std::wstring&) { return chosen(); };
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    listState.currentFolder = 0;
    LibraryTest::TearDown();
  }
  // A grey-and-alpha PNG of w x h at home/name, every pixel (200, 128).
  std::wstring picture(const std::string& name, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 2);
    for (size_t i = 0; i < px.size(); i += 2) px[i] = 200, px[i + 1] = 128;
    const fs::path p = home() / name;
    EXPECT_TRUE(stbi_write_png(p.c_str(), w, h, 2, px.data(), w * 2));
    return p.wstring();
  }
  static int firstByte(const std::wstring& path, int& channels) {
    int w = 0, h = 0;
    const std::string narrow(path.begin(), path.end());
    uint8_t* px = stbi_load(narrow.c_str(), &w, &h, &channels, 0);
    const int v = px ? px[0] : -1;
    stbi_image_free(px);
    return v;
  }
};

TEST_F(ResourceImportTest, TexturesKeepTheirSizeLimitsAndTakeFreeNames) {
  CV_REQUIRE_GL();
  startLibrary();
  listState.currentFolder = 0;
  const std::wstring folder = textureFolders[0];
  const int textures = numberOfTextures;
  struct Case {
    int w, h;
    bool accepted;
  };
  for (const Case& c : {Case{16, 4096, true}, Case{15, 100, false}, Case{4097, 100, false}}) {
    messages().clear();
    chosen() = picture("size.png", c.w, c.h);
    EXPECT_EQ(importNewTexture(false), c.accepted) << c.w << " x " << c.h;
    if (!c.accepted) {
      ASSERT_EQ(messages().size(), 1u);
      EXPECT_EQ(messages()[0],
                L"Error: Image size must be in the range from 16 to 4096 pixels | Application");
    }
  }
  EXPECT_EQ(numberOfTextures, textures + 1);

  chosen() = picture("stone.png", 32, 32);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(importNewTexture(false));
  const std::vector<std::wstring> expect = {folder + L"/stone.png", folder + L"/stone (0).png",
                                            folder + L"/stone (1).png"};
  for (int i = 0; i < 3; ++i) {
    const _texture& t = texturef[size_t(textures + 1 + i)];
    EXPECT_EQ(t.relPath, expect[size_t(i)]);
    EXPECT_EQ(t.present, 1);
    int channels = 0;
    EXPECT_EQ(firstByte(t.fullPath, channels), 100) << "grey 200 at alpha 128, as a texture";
    EXPECT_EQ(channels, 1);
  }
  _foldarrange* a = nullptr;
  for (_foldarrange& f : texarr.folders)
    if (f.name == folder) a = &f;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->files.back().name, expect[2]) << "the arrangement ends with the newest";
}

TEST_F(ResourceImportTest, FormsAreGreyOrColourAndRefuseWhatTheyCannotBe) {
  CV_REQUIRE_GL();
  startLibrary();
  listState.currentFolder = 0;
  const int forms = numberOfBrforms;
  chosen() = picture("tip.png", 20, 10);
  ASSERT_TRUE(importNewBrform(false));
  ASSERT_EQ(numberOfBrforms, forms + 1);
  int channels = 0;
  EXPECT_EQ(firstByte(brformf[size_t(forms)].fullPath, channels), 227) << "as a grey form";
  EXPECT_EQ(channels, 1);
  ASSERT_TRUE(importNewBrform(true));
  EXPECT_EQ(firstByte(brformf[size_t(forms + 1)].fullPath, channels), 200);
  EXPECT_EQ(channels, 4);

  messages().clear();
  chosen() = picture("wide.png", 1025, 4);
  EXPECT_FALSE(importNewBrform(false));
  // A one-channel picture as a colour form.
  const fs::path grey = home() / "grey.png";
  const uint8_t g[4] = {1, 2, 3, 4};
  ASSERT_TRUE(stbi_write_png(grey.c_str(), 2, 2, 1, g, 2));
  chosen() = grey.wstring();
  EXPECT_FALSE(importNewBrform(true));
  chosen() = (home() / "missing.png").wstring();
  EXPECT_FALSE(importNewBrform(false));
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[0], L"Error: Image size must be in the range from 1 to 1024 pixels | Application");
  EXPECT_EQ(messages()[1], L"You can not load grayscale picture as RGBA image | Application");
  EXPECT_EQ(messages()[2], L"Error reading this file | Application");
  EXPECT_EQ(numberOfBrforms, forms + 2);
}

}  // namespace
