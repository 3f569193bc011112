// The checks a picture file passes before a decoder sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/picture_checks.h"
#include "stb_image_write.h"

namespace {

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> encoded(bool png, int w, int h) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3), out;
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 13);
  if (png) stbi_write_png_to_func(append, &out, w, h, 3, px.data(), w * 3);
  else stbi_write_bmp_to_func(append, &out, w, h, 3, px.data());
  return out;
}

TEST(PictureChecks, FormatSizeChunksAndLength) {
  const std::vector<uint8_t> png = encoded(true, 40, 30), bmp = encoded(false, 40, 30);
  int w = 0, h = 0, n = 0;
  const _picturelimits roomy{100, 100 * 100}, narrow{39, 100 * 100}, few{100, 1000};
  EXPECT_TRUE(checkPictureBytes(png.data(), png.size(), kPicturePng, roomy, w, h, n));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(checkPictureBytes(bmp.data(), bmp.size(), kPictureBmp, roomy, w, h, n));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t formats;
    _picturelimits limits;
  };
  std::vector<uint8_t> longChunk = png, shortBmp = bmp, header = png, wide = png;
  longChunk[8] = 0x7f;  // the header chunk claims most of 2 GiB
  shortBmp.resize(shortBmp.size() - 40 * 3);
  header.resize(33);  // the header alone: no image data for 30 rows
  // The header states 60000 x 30: a few hundred bytes cannot inflate to it.
  wide[16] = 0, wide[17] = 0, wide[18] = 0xea, wide[19] = 0x60;
  const Case cases[] = {
      {"a PNG where a BMP is asked for", png, kPictureBmp, roomy},
      {"a BMP where a PNG is asked for", bmp, kPicturePng, roomy},
      {"a side beyond the limit", png, kPicturePng, narrow},
      {"more pixels than the limit", bmp, kPictureBmp, few},
      {"a chunk longer than the file", longChunk, kPicturePng, roomy},
      {"a BMP without its last row", shortBmp, kPictureBmp, roomy},
      {"a PNG without image data", header, kPicturePng, roomy},
      {"a PNG too short for its width", wide, kPicturePng, {100000, int64_t(1) << 30}},
      {"no bytes", {}, kPicturePng | kPictureBmp, roomy},
  };
  for (const Case& c : cases) {
    const char* why = nullptr;
    EXPECT_FALSE(checkPictureBytes(c.bytes.data(), c.bytes.size(), c.formats, c.limits, w, h, n,
                                   &why))
        << c.what;
    EXPECT_NE(why, nullptr) << c.what;
  }
}

}  // namespace

namespace {

// A BMP is checked by the form its header states: only the compression
// words the decoders honour pass, whatever bytes follow, and packed rows
// need their bytes too.
TEST(PictureChecks, BmpCompressionWords) {
  const std::vector<uint8_t> bmp = encoded(false, 40, 30);  // 24 bits, 40-byte header
  const _picturelimits roomy{100, 100 * 100};
  auto with = [&](uint32_t compression, uint16_t bits, size_t keep) {
    std::vector<uint8_t> b(bmp.begin(), bmp.begin() + std::ptrdiff_t(std::min(keep, bmp.size())));
    for (int i = 0; i < 4; ++i) b[30 + size_t(i)] = uint8_t(compression >> (8 * i));
    b[28] = uint8_t(bits), b[29] = uint8_t(bits >> 8);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool passes;
  };
  const size_t all = bmp.size();
  const Case cases[] = {
      {"uncompressed", with(0, 24, all), true},
      {"8-bit packed", with(1, 8, all), true},
      {"4-bit packed", with(2, 4, all), true},
      {"8-bit packing of 24-bit rows", with(1, 24, all), false},
      {"4-bit packing of 8-bit rows", with(2, 8, all), false},
      {"bit fields over 24 bits", with(3, 24, all), false},
      {"bit fields over 32 bits", with(3, 32, all), false},  // 32-bit rows need more bytes than 24-bit ones
      {"JPEG inside", with(4, 24, all), false},
      {"PNG inside", with(5, 24, all), false},
      {"alpha bit fields", with(6, 32, all), false},
      {"word 7", with(7, 24, all), false},
      {"CMYK", with(11, 24, all), false},
      {"CMYK packed", with(12, 8, all), false},
      {"word 2^31", with(0x80000000u, 24, all), false},
      {"uncompressed, a row short", with(0, 24, all - 120), false},
      {"8-bit packed, under two bytes a row", with(1, 8, 54 + 59), false},
      {"8-bit packed, two bytes a row", with(1, 8, 54 + 60), true},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0, n = 0;
    const char* why = nullptr;
    EXPECT_EQ(checkPictureBytes(c.bytes.data(), c.bytes.size(), kPictureBmp, roomy, w, h, n, &why), c.passes)
        << c.what << ": " << (why ? why : "");
    if (!c.passes) {
      EXPECT_NE(why, nullptr) << c.what;
    }
  }
  // Packed rows may not run top-down.
  std::vector<uint8_t> topDown = with(1, 8, all);
  const int32_t negative = -30;
  std::memcpy(&topDown[22], &negative, 4);
  int w = 0, h = 0, n = 0;
  EXPECT_FALSE(checkPictureBytes(topDown.data(), topDown.size(), kPictureBmp, roomy, w, h, n));
}

// A picture the memory free cannot hold is refused before decoding, with
// its size and what it needs in the reason.
TEST(PictureChecks, MemoryAPictureNeeds) {
  constexpr uint64_t kMB = 1 << 20;
  EXPECT_EQ(pictureMemoryRefusal(16384, 16384, 24, 6144 * kMB), nullptr);
  const char* why = pictureMemoryRefusal(16384, 16384, 24, 6143 * kMB);
  ASSERT_NE(why, nullptr);
  EXPECT_STREQ(why, "the picture of 16384 x 16384 pixels needs 6144 MB of memory, and only 6143 MB are free");
  EXPECT_EQ(pictureMemoryRefusal(0, 16384, 24, 0), nullptr);
  EXPECT_GT(freeMemoryBytes(), 64 * kMB);
  // The checks ask what the decoded picture, a copy and the reader's own
  // buffers need: a picture within every limit still passes on this machine.
  const std::vector<uint8_t> png = encoded(true, 40, 30);
  int w = 0, h = 0, n = 0;
  EXPECT_TRUE(checkPictureBytes(png.data(), png.size(), kPicturePng, {100, 100 * 100, 16}, w, h, n));
}

}  // namespace
