// BMP, JPG and PNG pictures opened as documents and the composite written
// as one of them.
#include <array>
#include <cstdio>

#include "files/image_files.h"
#include "files_fixture.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace {

class ImageFiles : public FilesTest {
 protected:
  // The R, G, B, A bytes of a layer at canvas (x, y).
  static std::array<int, 4> pixel(const _layer& l, int x, int y) {
    const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
    const uint8_t* t = l.tiles[(gx >> 7) + ((gy >> 7) << 9)].pixels;
    if (!t) return {0, 0, 0, 0};
    const uint8_t* p = t + ((gy & 127) * 128 + (gx & 127)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  int openDocuments() {
    int n = 0;
    for (int i = 1; i <= 9; ++i) n += doc[i].isOpen();
    return n;
  }
};

TEST_F(ImageFiles, OpeningPictures) {
  const std::wstring dir = folder("pictures");
  // A PNG with a transparent, a translucent and an opaque pixel.
  const uint8_t rgba[3 * 4] = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255};
  const std::string png = narrow(dir) + "t.png";
  ASSERT_TRUE(stbi_write_png(png.c_str(), 3, 1, 4, rgba, 12));
  ASSERT_TRUE(loadBmpJpg(dir + L"t.png", nullptr, true, 2));
  EXPECT_EQ(openDocuments(), 1);
  const _layer& l = doc[cd].layers[doc[cd].currentLayer];
  EXPECT_EQ(doc[cd].canvas.width, 3);
  EXPECT_EQ(pixel(l, 0, 0)[3], 0);
  EXPECT_EQ(pixel(l, 1, 0), (std::array<int, 4>{40, 50, 60, 128}));
  EXPECT_EQ(pixel(l, 2, 0), (std::array<int, 4>{70, 80, 90, 255}));

  // The same PNG named .bmp is no BMP: refused, nothing opened.
  std::rename(png.c_str(), (narrow(dir) + "t.bmp").c_str());
  EXPECT_FALSE(loadBmpJpg(dir + L"t.bmp", nullptr, true, 0));
  EXPECT_EQ(openDocuments(), 1);

  // A 32-bit BMP with alpha 0 opens opaque.
  ASSERT_TRUE(stbi_write_bmp((narrow(dir) + "a.bmp").c_str(), 3, 1, 4, rgba));
  ASSERT_TRUE(loadBmpJpg(dir + L"a.bmp", nullptr, true, 0));
  EXPECT_EQ(pixel(doc[cd].layers[0], 0, 0), (std::array<int, 4>{10, 20, 30, 255}));

  // A grey JPEG opens grey and opaque.
  std::vector<uint8_t> grey(16 * 16, 77), jpg;
  ASSERT_TRUE(jpegEncode(grey.data(), 16, 16, 1, 1, 100, jpg));
  writeBytes(dir + L"g.jpg", jpg);
  ASSERT_TRUE(loadBmpJpg(dir + L"g.jpg", nullptr, true, 1));
  const auto g = pixel(doc[cd].layers[0], 5, 5);
  EXPECT_NEAR(g[0], 77, 1);
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[1], g[2]);
  EXPECT_EQ(g[3], 255);

  // An untouched start-up document is replaced instead of joined by another.
  const int before = openDocuments();
  doc[cd].modified = 1;
  ASSERT_TRUE(loadBmpJpg(dir + L"g.jpg", nullptr, true, 1));
  EXPECT_EQ(openDocuments(), before);

  // A file the decoder cannot read changes nothing.
  writeBytes(dir + L"bad.png", std::vector<uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  for (int kind : {0, 1, 2}) {
    shownMessages().clear();
    EXPECT_FALSE(loadBmpJpg(dir + L"bad.png", nullptr, true, kind));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0], L"Error opening file");
    EXPECT_EQ(openDocuments(), before);
  }
  EXPECT_FALSE(loadBmpJpg(dir + L"absent.png", nullptr, true, 2));
}

TEST_F(ImageFiles, SavingTheComposite) {
  _DOCUMENT& d = doc[1];
  d.init(30, 20, 1);
  d.layersCount = 1;
  paintRect(d.layers[0], 0, 0, 10, 10, _rgba{200, 10, 20, 255});
  d.refresh();
  d.makeRenderData();
  const std::wstring dir = folder("composite");

  ASSERT_TRUE(saveBmpJpg(dir + L"c.bmp", 0));
  FILE* p = popen(("file -b '" + narrow(dir) + "c.bmp'").c_str(), "r");
  ASSERT_TRUE(p);
  char line[512] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, p));
  pclose(p);
  EXPECT_NE(std::string(line).find("PC bitmap"), std::string::npos) << line;
  EXPECT_NE(std::string(line).find("30 x 20 x 24"), std::string::npos) << line;

  // Without paper texture the PNG keeps the transparency of the layers.
  ASSERT_EQ(d.paperTexture.enabled, 0);
  ASSERT_TRUE(saveBmpJpg(dir + L"c.png", 2));
  int w = 0, h = 0, n = 0;
  uint8_t* px = stbi_load((narrow(dir) + "c.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[(15 * 30 + 25) * 4 + 3], 0);
  stbi_image_free(px);

  ASSERT_TRUE(saveBmpJpg(dir + L"c.jpg", 1));
  const std::vector<uint8_t> jpg = fileBytes(dir + L"c.jpg");
  ASSERT_TRUE(jpegInfo(jpg.data(), jpg.size(), w, h, n));
  EXPECT_EQ(n, 3);

  // A writer that cannot write says so.
  EXPECT_FALSE(saveBmpJpg(dir + L"missing/c.bmp", 0));
  EXPECT_FALSE(saveBmpJpg(dir + L"missing/c.png", 2));
}

}  // namespace
