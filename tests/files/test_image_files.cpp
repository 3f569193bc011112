// BMP, JPG and PNG pictures opened as documents and the composite written
// as one of them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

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

  // The same PNG named .bmp opens by its content, transparency and all.
  std::rename(png.c_str(), (narrow(dir) + "t.bmp").c_str());
  doc[cd].modified = 2;
  ASSERT_TRUE(loadBmpJpg(dir + L"t.bmp", nullptr, true, 0));
  EXPECT_EQ(openDocuments(), 2);
  EXPECT_EQ(pixel(doc[cd].layers[0], 0, 0)[3], 0);
  EXPECT_EQ(pixel(doc[cd].layers[0], 1, 0), (std::array<int, 4>{40, 50, 60, 128}));

  // A 32-bit BMP keeps its alpha.
  ASSERT_TRUE(stbi_write_bmp((narrow(dir) + "a.bmp").c_str(), 3, 1, 4, rgba));
  ASSERT_TRUE(loadBmpJpg(dir + L"a.bmp", nullptr, true, 0));
  EXPECT_EQ(pixel(doc[cd].layers[0], 0, 0)[3], 0);
  EXPECT_EQ(pixel(doc[cd].layers[0], 1, 0), (std::array<int, 4>{40, 50, 60, 128}));
  EXPECT_EQ(pixel(doc[cd].layers[0], 2, 0), (std::array<int, 4>{70, 80, 90, 255}));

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
  const wchar_t* named[] = {L"BMP", L"JPG", L"PNG"};
  for (int kind : {0, 1, 2}) {
    shownMessages().clear();
    EXPECT_FALSE(loadBmpJpg(dir + L"bad.png", nullptr, true, kind));
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0], std::wstring(L"Error opening file: the file is not a ") + named[kind] + L" picture");
    EXPECT_EQ(openDocuments(), before);
  }
  EXPECT_FALSE(loadBmpJpg(dir + L"absent.png", nullptr, true, 2));
}

// Pictures made by ImageMagick, compared with its own decoding of them.
TEST_F(ImageFiles, PictureForms) {
  if (std::system("/usr/bin/convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::wstring dir = folder("forms");
  const std::string d = narrow(dir);
  auto convert = [&](const std::string& args) {
    return std::system(("/usr/bin/convert " + args + " 2>/dev/null").c_str()) == 0;
  };
  // The reference: ImageMagick's RGB of a file, as R, G, B, A.
  auto reference = [&](const std::string& file, int& w, int& h) {
    std::vector<uint8_t> out;
    if (!convert(d + file + " -colorspace sRGB -depth 8 " + d + file + ".ref.png")) return out;
    int n = 0;
    uint8_t* px = stbi_load((d + file + ".ref.png").c_str(), &w, &h, &n, 4);
    if (px) out.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return out;
  };
  struct Form {
    const char* what;
    std::string file;
    std::string make;  // ImageMagick arguments; empty: the bytes below
    std::vector<uint8_t> bytes;
    int tolerance;     // per channel against ImageMagick's decoding
  };
  // 4 x 2 pixels of 4-bit run-length packing, bottom row first: a run of
  // 0, 1, 0, 1, an end of line, the literal pixels 1, 1, 0, 0, an end of
  // line and the end of the picture. Palette: (10, 20, 200) and (220, 30, 40).
  const std::vector<uint8_t> data = {4, 0x01, 0, 0, 0, 4, 0x11, 0x00, 0, 0, 0, 1};
  std::vector<uint8_t> rle4 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                               1, 0, 4, 0, 2, 0, 0, 0, uint8_t(data.size()), 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0,
                               2, 0, 0, 0, 0, 0, 0, 0, 200, 20, 10, 0, 40, 30, 220, 0};
  rle4.insert(rle4.end(), data.begin(), data.end());
  rle4[2] = uint8_t(rle4.size());
  // Packed rows and CMYK by ImageMagick: the colours of a plain conversion
  // differ from its own by the rounding of the two (3 per channel at most).
  const std::vector<Form> forms = {
      {"CMYK JPEG", "cmyk.jpg",
       "-size 32x16 xc:'rgb(200,100,50)' -fill 'rgb(20,180,230)' -draw 'rectangle 16,0 31,15' -colorspace CMYK -quality 100",
       {}, 3},
      {"8-bit packed BMP", "rle8.bmp", "-size 40x30 gradient:red-blue -colors 16 -type Palette -compress RLE BMP3:", {}, 0},
      {"4-bit packed BMP", "rle4.bmp", "", rle4, 0},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    if (f.make.empty()) {
      writeBytes(dir + std::wstring(f.file.begin(), f.file.end()), f.bytes);
    } else {
      const size_t colon = f.make.rfind(':');
      const bool prefixed = colon != std::string::npos && colon + 1 == f.make.size();
      ASSERT_TRUE(convert(prefixed ? f.make + d + f.file : f.make + " " + d + f.file));
    }
    int w = 0, h = 0;
    const std::vector<uint8_t> ref = reference(f.file, w, h);
    ASSERT_FALSE(ref.empty());
    shownMessages().clear();
    doc[cd].modified = 2;
    ASSERT_TRUE(loadBmpJpg(dir + std::wstring(f.file.begin(), f.file.end()), nullptr, true, 0));
    EXPECT_TRUE(shownMessages().empty());
    ASSERT_EQ(doc[cd].canvas.width, w);
    ASSERT_EQ(doc[cd].canvas.height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto p = pixel(doc[cd].layers[0], x, y);
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(p[size_t(c)] - ref[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)]));
        EXPECT_EQ(p[3], 255);
      }
    EXPECT_LE(worst, f.tolerance);
  }
  // The 4-bit picture as its bytes say, top row first.
  const std::array<int, 4> blue{10, 20, 200, 255}, red{220, 30, 40, 255};
  EXPECT_EQ(pixel(doc[cd].layers[0], 0, 0), red);
  EXPECT_EQ(pixel(doc[cd].layers[0], 2, 0), blue);
  EXPECT_EQ(pixel(doc[cd].layers[0], 0, 1), blue);
  EXPECT_EQ(pixel(doc[cd].layers[0], 1, 1), red);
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
