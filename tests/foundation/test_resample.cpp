#include <gtest/gtest.h>
#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../common/test_support.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/resample.h"

namespace {

using Image = std::vector<uint8_t>;

Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Image img(size_t(w) * h * 4);
  for (size_t i = 0; i < img.size(); i += 4) {
    img[i] = r;
    img[i + 1] = g;
    img[i + 2] = b;
    img[i + 3] = a;
  }
  return img;
}

uint8_t* at(Image& img, int w, int x, int y) { return &img[(size_t(y) * w + x) * 4]; }

std::unique_ptr<uint8_t[]> resize(int w, int h, int nw, int nh, const Image& src) {
  uint8_t* out = nullptr;
  imageBufResize(w, h, nw, nh, src.data(), &out);
  return std::unique_ptr<uint8_t[]>(out);
}

TEST(Resample, BilinearAndCubicKernels) {
  // Two RGBA pixels per row, one channel read at offset 0.
  const uint8_t px[16] = {0, 0, 0, 0, 100, 0, 0, 0, 200, 0, 0, 0, 40, 0, 0, 0};
  struct Case {
    float fx, fy;
    int v;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 100}, {0, 1, 200}, {1, 1, 40}, {0.5f, 0.5f, 85}, {0.25f, 0, 25}};
  for (const Case& c : cases) EXPECT_EQ(bilinear4(px, 8, c.fx, c.fy), c.v) << c.fx << "," << c.fy;

  const double line[4] = {0, 1, 2, 3};
  EXPECT_DOUBLE_EQ(cubicInterpolate(line, 0), 1);
  EXPECT_DOUBLE_EQ(cubicInterpolate(line, 1), 2);
  EXPECT_DOUBLE_EQ(cubicInterpolate(line, 0.5), 1.5);  // exact on straight lines
  const double step[4] = {0, 0, 255, 255};
  EXPECT_DOUBLE_EQ(cubicInterpolate(step, 0.5), 127.5);
  // Catmull-Rom overshoots next to a step: a sample just left of it dips
  // below the low side.
  const double edge[4] = {255, 0, 0, 0};
  EXPECT_LT(cubicInterpolate(edge, 0.5), 0);

  double grid[4][4];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) grid[i][j] = 10 * i + j;  // [column][row]
  EXPECT_NEAR(bicubicInterpolate(grid, 0.5, 0.25), 10 * 1.5 + 1.25, 1e-12);
}

TEST(Resample, SampleReadsOnlyInsideAndReturnsUniformColour) {
  const int w = 5, h = 4;
  Image img = filled(w, h, 30, 60, 90, 255);
  // Exact-size heap copy so AddressSanitizer sees any read past the ends.
  std::unique_ptr<uint8_t[]> tight(new uint8_t[img.size()]);
  std::memcpy(tight.get(), img.data(), img.size());
  const int corners[][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {2, 1}};
  for (auto& c : corners)
    for (double f : {0.0, 0.5, 0.99}) {
      uint8_t out[4];
      getInterpolatedPixel(tight.get(), c[0], c[1], f, f, w, h, 0, out);
      EXPECT_EQ(out[0], 30);
      EXPECT_EQ(out[1], 60);
      EXPECT_EQ(out[2], 90);
      EXPECT_EQ(out[3], 255);
    }
}

TEST(Resample, TransparentNeighboursDoNotDarkenALonePixel) {
  const int w = 9, h = 9;
  Image img = filled(w, h, 0, 0, 0, 0);
  uint8_t* red = at(img, w, 4, 4);
  red[0] = 255;
  red[3] = 255;
  for (double fx : {0.25, 0.5, 0.75}) {
    uint8_t out[4];
    getInterpolatedPixel(img.data(), 4, 4, fx, 0.5, w, h, 0, out);
    EXPECT_EQ(out[0], 255) << fx;
    EXPECT_EQ(out[1], 0) << fx;
    EXPECT_EQ(out[2], 0) << fx;
    EXPECT_GT(out[3], 0) << fx;
    EXPECT_LT(out[3], 255) << fx;
  }
}

TEST(Resample, OvershootIsClampedAtSharpEdges) {
  // Opaque bands 0 | 255 | 0, each one pixel wide in x: the cubic
  // overshoots past both ends of the range.
  const int w = 6, h = 3;
  Image img = filled(w, h, 0, 0, 0, 255);
  for (int y = 0; y < h; y++)
    for (int x = 3; x < 6; x++) at(img, w, x, y)[0] = 255;
  uint8_t out[4];
  getInterpolatedPixel(img.data(), 2, 1, 0.5, 0, w, h, 0, out);  // midway across the step
  EXPECT_EQ(out[0], 128);
  getInterpolatedPixel(img.data(), 1, 1, 0.7, 0, w, h, 0, out);  // below 0 before the step
  EXPECT_EQ(out[0], 0);
  getInterpolatedPixel(img.data(), 3, 1, 0.3, 0, w, h, 0, out);  // above 255 after it
  EXPECT_EQ(out[0], 255);
}

TEST(Resample, EnlargingSamplesAndLeavesClearSamplesZero) {
  // 100 x 100 to 200 x 50 grows one side, which is enough for sampling.
  Image img = filled(100, 100, 0, 0, 0, 0);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 50; x++) {
      uint8_t* p = at(img, 100, x, y);
      p[0] = 10, p[1] = 200, p[2] = 30, p[3] = 255;
    }
  auto out = resize(100, 100, 200, 50, img);
  ASSERT_TRUE(out);
  const uint8_t* left = &out[(10 * 200 + 20) * 4];
  EXPECT_EQ(left[0], 10);
  EXPECT_EQ(left[1], 200);
  EXPECT_EQ(left[3], 255);
  const uint8_t* right = &out[(10 * 200 + 180) * 4];
  for (int c = 0; c < 4; c++) EXPECT_EQ(right[c], 0);
  // Pure sampling of a uniform image changes nothing.
  Image grey = filled(10, 10, 77, 77, 77, 255);
  auto big = resize(10, 10, 23, 17, grey);
  for (int i = 0; i < 23 * 17 * 4; i++) ASSERT_EQ(big[i], i % 4 == 3 ? 255 : 77) << i;
}

// A grey step from 64 to 192: plain averaging stays between the two, the
// sharpening overshoots clearly beside the step.
bool overshoots(const uint8_t* img, int w, int h) {
  for (int i = 0; i < w * h; i++)
    if (img[i * 4] < 60 || img[i * 4] > 196) return true;
  return false;
}

TEST(Resample, StrongReductionsAreSharpened) {
  Image img = filled(100, 100, 64, 64, 64, 255);
  for (int y = 0; y < 100; y++)
    for (int x = 50; x < 100; x++) std::memset(at(img, 100, x, y), 192, 3);
  struct Case {
    int nw, nh;
    bool sharpened;
  };
  const Case cases[] = {{60, 60, true}, {80, 50, false}, {50, 80, false}, {30, 69, true}, {69, 70, false}};
  for (const Case& c : cases) {
    auto out = resize(100, 100, c.nw, c.nh, img);
    ASSERT_TRUE(out);
    EXPECT_EQ(overshoots(out.get(), c.nw, c.nh), c.sharpened) << c.nw << " x " << c.nh;
    // Far from the step the image stays flat (give or take the sharpen's
    // rounding) and opaque either way.
    const uint8_t* mid = &out[size_t(c.nh / 2 * c.nw) * 4];
    EXPECT_NEAR(mid[4], 64, 2) << c.nw << " x " << c.nh;
    EXPECT_NEAR(mid[(c.nw - 2) * 4], 192, 2) << c.nw << " x " << c.nh;
    EXPECT_EQ(mid[7], 255);
    if (!c.sharpened) {
      for (int i = 0; i < c.nw * c.nh; i++) {
        ASSERT_GE(out[i * 4], 64);
        ASSERT_LE(out[i * 4], 192);
      }
    }
  }
}

TEST(Resample, ShrinkingAveragesWithoutTransparentDilution) {
  // Left half opaque blue, right half fully transparent with a white colour
  // that must not leak into the visible pixels. 8 to 6 is not sharpened.
  Image img = filled(8, 8, 255, 255, 255, 0);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 4; x++) {
      uint8_t* p = at(img, 8, x, y);
      p[0] = 0, p[1] = 0, p[2] = 200, p[3] = 255;
    }
  auto out = resize(8, 8, 6, 6, img);
  for (int y = 0; y < 6; y++) {
    const uint8_t* inner = &out[(y * 6 + 1) * 4];
    EXPECT_EQ(inner[2], 200) << y;
    EXPECT_EQ(inner[3], 255) << y;
    // Column 3 mixes one quarter of a blue pixel with transparent ones:
    // partly transparent, and still pure blue.
    const uint8_t* edge = &out[(y * 6 + 3) * 4];
    EXPECT_EQ(edge[0], 0) << y;
    EXPECT_EQ(edge[1], 0) << y;
    EXPECT_EQ(edge[2], 200) << y;
    EXPECT_GT(edge[3], 0) << y;
    EXPECT_LT(edge[3], 255) << y;
    const uint8_t* clear = &out[(y * 6 + 5) * 4];
    for (int c = 0; c < 4; c++) EXPECT_EQ(clear[c], 0) << y;
  }
  // Shrinking to a single row still takes in every source row.
  Image rows = filled(4, 10, 0, 0, 0, 255);
  for (int x = 0; x < 4; x++) at(rows, 4, x, 9)[0] = 250;  // only the last row is red
  auto line = resize(4, 10, 2, 1, rows);
  EXPECT_GT(line[0], 0);
  EXPECT_EQ(line[3], 255);
}

TEST(Resample, SizesThatAreNotPositiveGiveNoBuffer) {
  Image img = filled(4, 4, 1, 2, 3, 255);
  const int sizes[][4] = {{4, 4, 0, 2}, {4, 4, 2, -1}, {0, 4, 2, 2}, {4, -4, 2, 2}};
  for (auto& s : sizes) {
    uint8_t* out = reinterpret_cast<uint8_t*>(&img);
    imageBufResize(s[0], s[1], s[2], s[3], img.data(), &out);
    EXPECT_EQ(out, nullptr);
  }
}

TEST(Resample, TextureSharpnessBias) {
  EXPECT_FLOAT_EQ(bias, -0.5f);
  struct Case {
    float sharpness, lod;
  };
  const Case cases[] = {{0, 0}, {0.5f, -0.5f}, {1, -1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(textureLodBias(c.sharpness), c.lod);

  CV_REQUIRE_GL();
  const float saved = opt.textureSharpness.val;
  for (const Case& c : cases) {
    opt.textureSharpness.val = c.sharpness;
    setBias();
    float got = 99;
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &got);
    EXPECT_FLOAT_EQ(got, c.lod);
  }
  opt.textureSharpness.val = saved;
}

}  // namespace
