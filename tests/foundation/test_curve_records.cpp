// The curve and gradient records data files embed, and "Data/graph.dat".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "brush/curve_records.h"
#include "brush/curves.h"
#include "brush/gradients.h"

namespace {

std::string tempPath(const std::string& name) { return cvtest::freshFolder("records") + "/" + name; }

// Copies byte by byte, which gives the right name only for ASCII paths.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Finds the length by seeking to the end, then returns to the old position so that the caller can
// go on reading or writing where it was.
long fileSize(FILE* f) {
  std::fflush(f);
  const long at = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return size;
}

// Spaces n points at x = i / n, so three points sit at 0, 1/3 and 2/3. The x values must rise,
// because the reader refuses a curve whose points are out of order; the types cycle through 0 to
// 3.
_graphminibase curveOf(int n) {
  _graphminibase g;
  g.resize(n);
  for (int i = 0; i < n; ++i) {
    g.points[size_t(i)].x = i / double(n);
    g.points[size_t(i)].y = 1 - i / double(n);
    g.points[size_t(i)].type = uint8_t(i % 4);
  }
  return g;
}

// Writes raw int32 values followed by count bytes of filler.
FILE* fileWith(std::initializer_list<int32_t> values, size_t filler) {
  // A tmpfile is deleted when it is closed, so these tests leave nothing to clean up.
  FILE* f = std::tmpfile();
  for (int32_t v : values) std::fwrite(&v, 4, 1, f);
  const std::vector<uint8_t> zeros(filler, 0);
  if (filler) std::fwrite(zeros.data(), 1, filler, f);
  std::rewind(f);
  return f;
}

}  // namespace

TEST(CurveRecords, CurveRecordSizeAndRoundTrip) {
  FILE* f = std::tmpfile();
  const _graphminibase three = curveOf(3);
  ASSERT_TRUE(writeGraphminibaseToFile(&three, f));
  // A 4-byte count is followed by 56 bytes per point, 172 bytes for three points.
  EXPECT_EQ(fileSize(f), 4 + 3 * 56);
  std::rewind(f);
  // The target starts once with more points than the record and once with fewer, so the read has
  // to both shrink and grow it to 3.
  for (int before : {5, 1}) {
    _graphminibase g = curveOf(before);
    std::rewind(f);
    ASSERT_TRUE(readGraphminibaseFromFile(&g, f));
    ASSERT_EQ(g.count, 3);
    ASSERT_EQ(g.points.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g.points[size_t(i)].x, three.points[size_t(i)].x);
      EXPECT_EQ(g.points[size_t(i)].type, three.points[size_t(i)].type);
    }
  }
  std::fclose(f);
}

TEST(CurveRecords, DamagedCurveRecordsLeaveTheCurve) {
  struct Case {
    const char* what;
    int32_t count;
    size_t bytes;
  };
  // The filler decides which check is put to work. Four points need 224 bytes but only 168 follow,
  // so that record is too short, while the 5000-point and one-point records have all their bytes
  // and must be refused for the count itself.
  const Case cases[] = {{"-1 points", -1, 560},
                        {"2^31-1 points", 0x7fffffff, 560},
                        {"points past the end", 4, 3 * 56},
                        {"more than a curve may have", 5000, 5000 * 56},
                        {"one point, no segment", 1, 56}};
  for (const Case& c : cases) {
    FILE* f = fileWith({c.count}, c.bytes);
    _graphminibase g;
    EXPECT_FALSE(readGraphminibaseFromFile(&g, f)) << c.what;
    // A default curve has 2 points, and a refused record must leave them in place.
    EXPECT_EQ(g.count, 2) << c.what;
    EXPECT_EQ(g.points.size(), 2u) << c.what;
    std::fclose(f);
  }
  // Points that are not numbers or not in order of x cannot be evaluated.
  for (int bad = 0; bad < 2; ++bad) {
    _graphminibase stored = curveOf(3);
    // Each pass spoils one thing: a NaN in outy, or a last x of 0.1 that falls below the 1/3
    // before it. The writer accepts both, so the refusal has to come from the reader.
    if (bad == 0) stored.points[1].outy = std::nan("");
    else stored.points[2].x = 0.1;
    FILE* f = std::tmpfile();
    ASSERT_TRUE(writeGraphminibaseToFile(&stored, f));
    std::rewind(f);
    _graphminibase g;
    EXPECT_FALSE(readGraphminibaseFromFile(&g, f)) << bad;
    EXPECT_EQ(g.points.size(), 2u) << bad;
    std::fclose(f);
  }
  // A count of 0 is an empty curve.
  FILE* f = fileWith({0}, 0);
  _graphminibase g;
  EXPECT_TRUE(readGraphminibaseFromFile(&g, f));
  EXPECT_EQ(g.count, 0);
  std::fclose(f);
}

TEST(CurveRecords, GradientRecordSizeFieldsAndCounts) {
  _gradientmini g;
  g.stops[1].kind = 17;
  g.stops[1].value = 0.25f;
  FILE* f = std::tmpfile();
  ASSERT_TRUE(saveGradientminToFile(&g, f));
  // A 4-byte count and 25 bytes per stop, 54 bytes for two stops.
  EXPECT_EQ(fileSize(f), 4 + 2 * 25);
  std::rewind(f);
  _gradientmini r;
  // These values differ from the stored gradient's. The count must be replaced by the record's 2,
  // while flag and name are not in the record and must survive the load.
  r.count = 7;
  r.flag = 3;
  r.name = L"kept";
  ASSERT_TRUE(loadGradientminFromFile(&r, f));
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.stops[1].kind, 17);
  EXPECT_FLOAT_EQ(r.stops[1].value, 0.25f);
  EXPECT_FLOAT_EQ(r.stops[1].g, g.stops[1].g);
  EXPECT_EQ(r.flag, 3);
  EXPECT_EQ(r.name, L"kept");
  std::fclose(f);

  // Counts that do not fit the 20 stops, or the file, change nothing.
  for (int32_t count : {25, -1, 0x7fffffff, 3}) {
    // There are bytes for two stops only, so a count of 3 fits the 20 slots but asks for 75 bytes
    // where 50 follow.
    FILE* bad = fileWith({count}, 2 * 25);
    _gradientmini x;
    // A mark in the last slot shows whether a refused load wrote into the stops.
    x.stops[19].pos = 0.5f;
    EXPECT_FALSE(loadGradientminFromFile(&x, bad)) << count;
    EXPECT_EQ(x.count, 2) << count;
    EXPECT_FLOAT_EQ(x.stops[19].pos, 0.5f) << count;
    std::fclose(bad);
  }
  FILE* none = fileWith({0}, 0);
  _gradientmini x;
  EXPECT_TRUE(loadGradientminFromFile(&x, none));
  // Unlike a curve, which a count of 0 empties, a gradient reports success here and keeps its two
  // default stops.
  EXPECT_EQ(x.count, 2);
  std::fclose(none);
}

TEST(CurveRecords, GradientCopyKeepsTheRestOfTheTarget) {
  _gradientmini src, dst;
  // The target differs from the source in every field checked below. Count and flag come over, but
  // stop 5 lies past the source's two stops and stays, as do the name and the selection.
  dst.count = 7;
  dst.stops[5].pos = 0.6f;
  dst.name = L"mine";
  dst.selected = 4;
  src.flag = 9;
  copyGradientmini(src, &dst);
  EXPECT_EQ(dst.count, 2);
  EXPECT_EQ(dst.flag, 9);
  EXPECT_FLOAT_EQ(dst.stops[5].pos, 0.6f);
  EXPECT_EQ(dst.name, L"mine");
  EXPECT_EQ(dst.selected, 4);
}

TEST(CurveRecords, GraphFileHoldsThePresetsAndThePressureCurve) {
  const std::string path = tempPath("graph.dat");
  std::vector<_graphminibase> presets(kCurvePresets);
  // Four points instead of the default two make this preset recognisable when it is read back from
  // the same slot.
  presets[49] = curveOf(4);
  const _graphminibase pressure = curveOf(3);
  ASSERT_TRUE(writeGraphFile(widen(path).c_str(), presets.data(), kCurvePresets, &pressure));

  std::vector<_graphminibase> read(kCurvePresets);
  _graphminibase p;
  ASSERT_TRUE(readGraphFile(widen(path).c_str(), read.data(), kCurvePresets, &p));
  EXPECT_EQ(read[49].count, 4);
  EXPECT_EQ(p.count, 3);

  // More stored presets than slots: the extra ones are skipped, the
  // pressure curve still found.
  std::vector<_graphminibase> many(60);
  // Nine points make a curve record of 4 + 9 x 56 = 508 bytes against 116 for a default one, so
  // skipping has to follow each record's own count to land on the pressure curve.
  many[55] = curveOf(9);
  ASSERT_TRUE(writeGraphFile(widen(path).c_str(), many.data(), 60, &pressure));
  std::vector<_graphminibase> slots(kCurvePresets);
  _graphminibase q;
  ASSERT_TRUE(readGraphFile(widen(path).c_str(), slots.data(), kCurvePresets, &q));
  EXPECT_EQ(q.count, 3);

  // A missing file changes nothing.
  _graphminibase untouched = curveOf(5);
  EXPECT_FALSE(readGraphFile(widen(path + ".none").c_str(), slots.data(), kCurvePresets,
                             &untouched));
  EXPECT_EQ(untouched.count, 5);
}
