// The lookup tables: their entries, the per-frame build, the cache file and
// its damage, the allocation check and a build interrupted by closing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "colour_fixture.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

using cctest::at;
using cctest::narrow;

namespace {

struct _entrycase {
  int r, g, b;
  int hue, chroma, luma;  // rgbToHcl
  int sat, bri;           // rgbToHsb (the same hue byte)
};

TEST(ColourTables, ForwardEntries) {
  const _entrycase cases[] = {
      {100, 100, 100, 0, 0, 100, 0, 100},  // grey
      {255, 0, 0, 0, 255, 77, 255, 255},   // red: luma 76.5 rounds up
      {0, 255, 0, 84, 255, 150, 255, 255}, // green: 120 degrees
      {0, 0, 255, 169, 255, 28, 255, 255}, // blue: 240 degrees
      {255, 0, 1, 0, 255, 77, 255, 255},   // -0.235 degrees truncates to 0
      {0, 0, 0, 0, 0, 0, 0, 0},
  };
  const _fraw& f = cctest::builtTables();
  for (const _entrycase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    const uint8_t* hcl = at(f.rgbToHcl, c.r, c.g, c.b);
    EXPECT_EQ(hcl[0], c.hue);
    EXPECT_EQ(hcl[1], c.chroma);
    EXPECT_EQ(hcl[2], c.luma);
    const uint8_t* hsb = at(f.rgbToHsb, c.r, c.g, c.b);
    EXPECT_EQ(hsb[0], c.hue);
    EXPECT_EQ(hsb[1], c.sat);
    EXPECT_EQ(hsb[2], c.bri);
  }
}

TEST(ColourTables, BackEntries) {
  const _fraw& f = cctest::builtTables();
  const uint8_t* red = at(f.hsbToRgb, 0, 255, 255);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
  // Saturation 0 is grey at the brightness or luma, whatever the hue.
  for (int hue : {0, 40, 128, 200, 255})
    for (int v : {0, 1, 77, 200, 255}) {
      SCOPED_TRACE(testing::Message() << "hue " << hue << " value " << v);
      for (const uint8_t* table : {f.hsbToRgb, f.hslToRgb}) {
        const uint8_t* e = at(table, hue, 0, v);
        EXPECT_EQ(e[0], v);
        EXPECT_EQ(e[1], v);
        EXPECT_EQ(e[2], v);
      }
    }
  // Hue byte 255 is the colour of 360 degrees, red again.
  const uint8_t* h255 = at(f.hslToRgb, 255, 255, 77);
  EXPECT_GT(h255[0], 200);
  EXPECT_LT(h255[1], 20);
}

// The table file of the user data folder of this test process.
std::wstring tablesFile() {
  if (profilePath[0] == 0) macProfilePath();
  std::filesystem::create_directories(std::filesystem::path(cvtest::homeDir()) / "Corvendale" / "Data");
  return _fraw::tablesFilePath();
}

bool sameTables(const _fraw& a, const _fraw& b) {
  return std::memcmp(a.rgbToHcl, b.rgbToHcl, kColourTableBytes) == 0 &&
         std::memcmp(a.hslToRgb, b.hslToRgb, kColourTableBytes) == 0 &&
         std::memcmp(a.rgbToHsb, b.rgbToHsb, kColourTableBytes) == 0 &&
         std::memcmp(a.hsbToRgb, b.hsbToRgb, kColourTableBytes) == 0;
}

// Opens a new run's state whose first tick meets the file as it is now.
std::unique_ptr<_fraw> nextRun() {
  auto f = std::make_unique<_fraw>();
  EXPECT_TRUE(f->prepareTables());
  f->running = true;
  return f;
}

void finishBuild(_fraw& f) {
  while (f.tablesDone < kTableSlices) f.createTables();
}

TEST(ColourTables, TickBuildsSlicesThenCacheIsLoadedAndDamageRebuilds) {
  const std::wstring path = tablesFile();
  std::remove(narrow(path).c_str());

  {
    auto f = nextRun();
    for (int n = 1; n <= kTableSlices; ++n) {
      EXPECT_FALSE(f->createTables());
      ASSERT_EQ(f->tablesDone, n);
      if (n == kTableSlices - 1) {
        EXPECT_FALSE(std::filesystem::exists(narrow(path)));
      }
    }
    EXPECT_TRUE(sameTables(*f, cctest::builtTables()));
    // Ready: the tick now only reports a raised recompute, once.
    EXPECT_TRUE(f->createTables());
    EXPECT_EQ(f->recalc, 0);
    EXPECT_FALSE(f->createTables());
  }

  // The file: version, then hslToRgb, rgbToHcl, hsbToRgb, rgbToHsb.
  ASSERT_EQ(std::filesystem::file_size(narrow(path)), kColourTablesFileBytes);
  EXPECT_EQ(kColourTablesFileBytes, 201326596u);
  {
    FILE* in = std::fopen(narrow(path).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    int32_t version = 0;
    ASSERT_EQ(std::fread(&version, 4, 1, in), 1u);
    EXPECT_EQ(version, 173);
    const _fraw& t = cctest::builtTables();
    std::vector<uint8_t> block(kColourTableBytes);
    for (const uint8_t* expected : {t.hslToRgb, t.rgbToHcl, t.hsbToRgb, t.rgbToHsb}) {
      ASSERT_EQ(std::fread(block.data(), 1, block.size(), in), block.size());
      EXPECT_EQ(std::memcmp(block.data(), expected, block.size()), 0);
    }
    std::fclose(in);
  }

  // The next run's first tick loads it whole.
  {
    auto f = nextRun();
    EXPECT_FALSE(f->createTables());
    EXPECT_EQ(f->tablesDone, kTableSlices);
    EXPECT_TRUE(sameTables(*f, cctest::builtTables()));
  }

  // A file one byte short or one byte long is never used: the tables are
  // built instead.
  for (int delta : {-1, 1}) {
    SCOPED_TRACE(delta);
    std::filesystem::resize_file(narrow(path), kColourTablesFileBytes + delta);
    auto f = nextRun();
    std::memset(f->rgbToHcl, 0xAB, kColourTableBytes);
    f->createTables();
    EXPECT_EQ(f->tablesDone, 1);
    // Slice 1 was not read from the file.
    EXPECT_EQ(at(f->rgbToHcl, 1, 0, 0)[0], 0xAB);
  }
  std::filesystem::resize_file(narrow(path), kColourTablesFileBytes);

  // An older version is ignored and replaced once the build ends.
  {
    FILE* io = std::fopen(narrow(path).c_str(), "r+b");
    ASSERT_NE(io, nullptr);
    const int32_t old = 172;
    std::fwrite(&old, 4, 1, io);
    std::fclose(io);
    auto f = nextRun();
    f->createTables();
    EXPECT_EQ(f->tablesDone, 1);
    finishBuild(*f);
    FILE* in = std::fopen(narrow(path).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    int32_t version = 0;
    std::fread(&version, 4, 1, in);
    std::fclose(in);
    EXPECT_EQ(version, 173);
    EXPECT_EQ(std::filesystem::file_size(narrow(path)), kColourTablesFileBytes);
    EXPECT_FALSE(std::filesystem::exists(narrow(path) + ".tmp"));
  }
}

TEST(ColourTables, ClosedCorrectionDoesNotTick) {
  _fraw f;
  ASSERT_TRUE(f.prepareTables());
  f.tablesFileTried = true;
  EXPECT_FALSE(f.createTables());
  EXPECT_EQ(f.tablesDone, 0);
}

TEST(ColourTables, InterruptedBuildGoesOnAfterReopening) {
  _fraw f;
  ASSERT_TRUE(f.prepareTables());
  f.running = true;
  f.tablesFileTried = true;  // no cache in play
  for (int i = 0; i < 10; ++i) f.createTables();
  f.running = false;  // closed half-way
  ASSERT_TRUE(f.prepareTables());
  EXPECT_EQ(f.tablesDone, 10);
  f.running = true;
  f.createTables();
  EXPECT_EQ(f.tablesDone, 11);
}

int allocationsAllowed = 0;
uint8_t* limitedAllocator(size_t bytes) {
  if (allocationsAllowed-- <= 0) return nullptr;
  return static_cast<uint8_t*>(std::malloc(bytes));
}

TEST(ColourTables, MissingMemoryRefusesAndAllocatesNothing) {
  const _tableallocator saved = colourTableAllocator;
  colourTableAllocator = &limitedAllocator;
  for (int allowed : {0, 2, 3}) {
    SCOPED_TRACE(allowed);
    allocationsAllowed = allowed;
    _fraw f;
    EXPECT_FALSE(f.prepareTables());
    EXPECT_EQ(f.rgbToHcl, nullptr);
    EXPECT_EQ(f.hsbToRgb, nullptr);
    f.running = true;
    EXPECT_FALSE(f.createTables());  // a tick without tables does nothing
  }
  colourTableAllocator = saved;
}

}  // namespace
