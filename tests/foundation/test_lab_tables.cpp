// The LAB conversion and its tables: the encoding's fixed points, the two
// directions inverting each other, the picker coordinates, and the cache
// file (written whole once, read afterwards, rebuilt when damaged).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

namespace {

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A user data folder of its own, the pool running, no table in memory.
class LabTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(macProfilePath());
    std::filesystem::create_directories(narrow(std::wstring(profilePath) + L"Data"));
    mthr.startLiveThreads();
  }
  static void TearDownTestSuite() {
    mthr.stopLiveThreads();
    _mlab::releaseTables();
    std::filesystem::remove(narrow(_mlab::cacheFile(1)));
  }
  static std::string cache() { return narrow(_mlab::cacheFile(1)); }
};

_rgba table(bool toLab, uint8_t c0, uint8_t c1, uint8_t c2) {
  _rgba o;
  if (toLab)
    _mlab::RGB2LAB_table(_rgba{c0, c1, c2, 7}, &o);
  else
    _mlab::LAB2RGB_table(_rgba{c0, c1, c2, 7}, &o);
  return o;
}

// The tables agree with the direct conversion, and greys stay neutral.
void expectTablesSound() {
  for (int v = 0; v < 256; v += 5) {
    const _rgba lab = table(true, uint8_t(v), uint8_t(v), uint8_t(v));
    EXPECT_EQ(lab.g, 128) << v;
    EXPECT_EQ(lab.b, 128) << v;
    const _rgba back = table(false, lab.r, lab.g, lab.b);
    EXPECT_NEAR(back.r, v, 1) << v;
    EXPECT_NEAR(back.g, v, 1) << v;
    EXPECT_NEAR(back.b, v, 1) << v;
  }
  for (int c : {0x102030, 0xff0000, 0x00ff80, 0x4080c0}) {
    uint8_t L, a, b;
    _mlab::R_G_B_255_2_L_A_B_255(c >> 16, (c >> 8) & 255, c & 255, &L, &a, &b);
    const _rgba t = table(true, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    EXPECT_EQ(t.r, L);
    EXPECT_EQ(t.g, a);
    EXPECT_EQ(t.b, b);
    EXPECT_EQ(t.a, 7);
  }
}

TEST(LabConversion, BlackWhiteAndGreys) {
  uint8_t L, a, b;
  _mlab::R_G_B_255_2_L_A_B_255(0, 0, 0, &L, &a, &b);
  EXPECT_EQ(L, 0);
  EXPECT_EQ(a, 128);
  EXPECT_EQ(b, 128);
  _mlab::R_G_B_255_2_L_A_B_255(255, 255, 255, &L, &a, &b);
  EXPECT_EQ(L, 255);
  EXPECT_EQ(a, 128);
  EXPECT_EQ(b, 128);
  for (int v = 0; v < 256; ++v) {
    _mlab::R_G_B_255_2_L_A_B_255(v, v, v, &L, &a, &b);
    ASSERT_EQ(a, 128) << v;
    ASSERT_EQ(b, 128) << v;
    uint8_t r, g, bb;
    _mlab::L_A_B_255_2_R_G_B_255(L, a, b, &r, &g, &bb);
    ASSERT_NEAR(r, v, 1) << v;
    ASSERT_NEAR(g, v, 1) << v;
    ASSERT_NEAR(bb, v, 1) << v;
  }
}

// Before bytes are taken the two directions invert each other on a grid
// of colours (in bytes a near-zero channel of a bright colour loses more).
TEST(LabConversion, DirectionsInvertOnAGrid) {
  for (int r = 0; r <= 256; r += 16)
    for (int g = 0; g <= 256; g += 16)
      for (int b = 0; b <= 256; b += 16) {
        const float c[3] = {float(std::min(r, 255)), float(std::min(g, 255)), float(std::min(b, 255))};
        float lab[3], back[3];
        _mlab::rgbToLabExact(c[0], c[1], c[2], lab);
        _mlab::labToRgbExact(lab[0], lab[1], lab[2], back);
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(back[i], c[i], 1) << r << " " << g << " " << b;
      }
}

TEST(LabConversion, PickerCoordinates) {
  struct Row {
    int L, a, b;
    float hue, sat;
  };
  const Row rows[] = {{200, 255, 255, 0, 127.f / 128}, {200, 1, 255, 90, 127.f / 128},
                      {200, 0, 0, 180, 1}, {200, 255, 1, 270, 127.f / 128}};
  for (const Row& r : rows) {
    _hsb h{33, 0, 0};
    _mlab::LAB255toHSBcoords(r.L, r.a, r.b, &h);
    EXPECT_NEAR(h.h, r.hue, 1e-3) << r.a << " " << r.b;
    EXPECT_NEAR(h.s, r.sat, 1e-6);
    EXPECT_NEAR(h.b, 200.f / 255, 1e-6);
  }
  _hsb grey{33, 1, 1};
  _mlab::LAB255toHSBcoords(90, 128, 128, &grey);
  EXPECT_EQ(grey.h, 33);  // a neutral colour has no hue of its own
  EXPECT_EQ(grey.s, 0);

  struct Corner {
    float hue, u, v;
    _rgba lab;
  };
  const Corner corners[] = {{0, 1, 0, {255, 255, 255, 255}},   {77, 0, 0, {255, 128, 128, 255}},
                            {300, 0, 1, {0, 128, 128, 255}},    {180, 1, 1, {0, 0, 0, 255}},
                            {90, 1, 0, {255, 0, 255, 255}},     {270, 1, 0.5f, {128, 255, 0, 255}}};
  for (const Corner& c : corners) {
    _rgba o;
    _mlab::HSBcoords2LAB255(c.hue, c.u, c.v, &o);
    EXPECT_EQ(o.r, c.lab.r) << c.hue;
    EXPECT_EQ(o.g, c.lab.g) << c.hue;
    EXPECT_EQ(o.b, c.lab.b) << c.hue;
    EXPECT_EQ(o.a, 255);
  }
}

// The triangular field: v runs from the white-to-border edge (0) to the
// black corner (1), u from the grey edge (0) to the border edge (1).
TEST(LabConversion, TriangleCoordinates) {
  const _vec2d A{10, 10}, B{10 + 86.6, 60}, T{10, 110};
  struct Row {
    const char* what;
    _vec2d p;
    float u, v;
  };
  const Row rows[] = {{"white corner", A, 0, 0},
                      {"border corner", B, 1, 0},
                      {"black corner", T, 0, 1},
                      {"middle of the grey edge", {10, 60}, 0, 0.5f},
                      {"middle of the lower edge", {10 + 43.3, 85}, 1, 0.5f},
                      {"middle of the upper edge", {10 + 43.3, 35}, 0.5f, 0},
                      {"centre", {10 + 86.6 / 3, 60}, 0.5f, 1.f / 3}};
  for (const Row& r : rows) {
    float u = -1, v = -1;
    _mlab::triangleCoords(A, B, T, r.p, &u, &v);
    EXPECT_NEAR(u, r.u, 2e-3) << r.what;
    EXPECT_NEAR(v, r.v, 2e-3) << r.what;
  }
  float u = -1, v = -1;
  _mlab::triangleCoords(A, A, T, T, &u, &v);
  EXPECT_EQ(u, 0) << "a degenerate triangle gives the corner's coordinates";
  EXPECT_EQ(v, 0);
}

// The first LAB document writes the cache whole; a second one reuses the
// tables in memory and leaves the file alone.
TEST_F(LabTables, FirstUseWritesTheCacheSecondReadsNothing) {
  _mlab::releaseTables();
  std::filesystem::remove(cache());
  _mlab::useMode(1);
  EXPECT_TRUE(_mlab::currentIsLab());
  ASSERT_EQ(std::filesystem::file_size(cache()), kLabCacheBytes);
  EXPECT_EQ(kLabCacheBytes, 100663300u);
  {
    std::ifstream f(cache(), std::ios::binary);
    unsigned char head[4];
    f.read(reinterpret_cast<char*>(head), 4);
    EXPECT_EQ(head[0], 0xE7);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(head[2], 0);
    EXPECT_EQ(head[3], 0);
  }
  EXPECT_FALSE(std::filesystem::exists(cache() + ".tmp"));
  expectTablesSound();

  // Backdated, so a rewrite would show.
  const auto old = std::filesystem::last_write_time(cache()) - std::chrono::hours(1);
  std::filesystem::last_write_time(cache(), old);
  _mlab::useMode(0);
  EXPECT_FALSE(_mlab::currentIsLab());
  _mlab::useMode(1);
  EXPECT_EQ(std::filesystem::last_write_time(cache()), old);

  // A fresh process reads the file rather than building.
  _mlab::releaseTables();
  EXPECT_TRUE(_mlab::loadLABtables());
  expectTablesSound();
  EXPECT_EQ(std::filesystem::last_write_time(cache()), old);
}

// A damaged cache is not loaded; the next use rebuilds the tables and
// writes a sound file. (Every refused file takes the same way on: one of
// them is rebuilt here.)
TEST_F(LabTables, DamagedCachesAreRebuilt) {
  _mlab::useMode(1);  // a sound file to damage
  ASSERT_EQ(std::filesystem::file_size(cache()), kLabCacheBytes);
  // Each damage is done to the file in place, in this order.
  auto putVersion = [&](int32_t v) {
    std::fstream f(cache(), std::ios::binary | std::ios::in | std::ios::out);
    f.write(reinterpret_cast<const char*>(&v), 4);
  };
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"version 230", [&] { putVersion(230); }},
      {"one byte short", [&] { putVersion(kLabCacheVersion), std::filesystem::resize_file(cache(), kLabCacheBytes - 1); }},
      {"one byte long", [&] { std::filesystem::resize_file(cache(), kLabCacheBytes + 1); }},
      {"empty", [&] { std::filesystem::resize_file(cache(), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    _mlab::releaseTables();
    EXPECT_FALSE(_mlab::loadLABtables());
  }
  // The last file left is empty: the next use builds the tables again.
  _mlab::useMode(1);
  expectTablesSound();
  EXPECT_EQ(std::filesystem::file_size(cache()), kLabCacheBytes);
  _mlab::releaseTables();
  EXPECT_TRUE(_mlab::loadLABtables());
  expectTablesSound();
}

// Going from an RGB to a LAB document and back keeps the painting colours:
// the LAB side holds the tables' LAB bytes of the same colours.
TEST_F(LabTables, PaintingColoursKeepTheirColourAcrossModes) {
  const _rgbaf rgb[3] = {{255, 0, 0, 255}, {10, 200, 90, 255}, {128, 128, 128, 255}};
  maincolor = rgb[0], secondcolor = rgb[1], prevcolor = rgb[2];
  _mlab::useMode(1);
  _mlab::changeMaincolor(0, 1);
  _rgbaf* colours[3] = {&maincolor, &secondcolor, &prevcolor};
  for (int i = 0; i < 3; ++i) {
    const _rgba want = table(true, uint8_t(rgb[i].r), uint8_t(rgb[i].g), uint8_t(rgb[i].b));
    EXPECT_EQ(colours[i]->r, want.r) << i;
    EXPECT_EQ(colours[i]->g, want.g) << i;
    EXPECT_EQ(colours[i]->b, want.b) << i;
    EXPECT_EQ(colours[i]->a, 255) << i;
  }
  EXPECT_EQ(prevcolor.g, 128);  // grey stays neutral
  _mlab::useMode(0);
  _mlab::changeMaincolor(1, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(colours[i]->r, rgb[i].r, 1) << i;
    EXPECT_NEAR(colours[i]->g, rgb[i].g, 1) << i;
    EXPECT_NEAR(colours[i]->b, rgb[i].b, 1) << i;
  }
}

}  // namespace
