// The run-length row coding of layer tiles, the preview and the paper.
#include <random>

#include "files/cvd_format.h"
#include "files_fixture.h"

namespace {

std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& in, int rows, int width, int64_t* written,
                               bool literalRuns = true) {
  std::vector<uint8_t> coded;
  const int n = _cvd::packRle(in.data(), coded, rows, width, literalRuns);
  EXPECT_EQ(n, int(coded.size()));
  std::vector<uint8_t> out(in.size(), 0xEE);
  EXPECT_EQ(_cvd::unpackRle(coded.data(), n, out.data(), rows, width, written), n);
  return out;
}

TEST(CvdRle, UniformTileCodesToTwoRunsPerRow) {
  std::vector<uint8_t> planes(65536, 0x5A);
  for (bool literalRuns : {false, true}) {
    std::vector<uint8_t> coded;
    ASSERT_EQ(_cvd::packRle(planes.data(), coded, 512, 128, literalRuns), 1024 + 2048);
    for (int r = 0; r < 512; ++r) {
      ASSERT_EQ(coded[r * 2], 0);
      ASSERT_EQ(coded[r * 2 + 1], 4);
    }
    // A run of 127 (header 1 - 127 = -126) and a run of one (header 0).
    const uint8_t row[4] = {0x82, 0x5A, 0x00, 0x5A};
    for (int r = 0; r < 512; ++r) ASSERT_EQ(std::memcmp(&coded[1024 + r * 4], row, 4), 0) << r;
  }
}

TEST(CvdRle, RowCases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    size_t codedRow;          // with literal runs
    size_t codedRowPairs;     // every byte between runs a packet of its own
    std::vector<uint8_t> start;  // the first coded bytes with literal runs
  };
  std::vector<uint8_t> different(128), run127(128, 9), mixed;
  for (int i = 0; i < 128; ++i) different[size_t(i)] = uint8_t(i);
  // Four different bytes, a run of ten, then a pair between different bytes.
  for (uint8_t v : {1, 2, 3, 4}) mixed.push_back(v);
  mixed.insert(mixed.end(), 10, 8);
  for (uint8_t v : {7, 6, 6, 5, 7}) mixed.push_back(v);
  std::vector<uint8_t> wide(200);
  for (int i = 0; i < 200; ++i) wide[size_t(i)] = uint8_t(i * 7);
  const Case cases[] = {
      {"128 equal bytes", std::vector<uint8_t>(128, 3), 4, 4, {0x82, 3, 0, 3}},
      {"128 different bytes", different, 129, 256, {0x7F, 0, 1, 2}},
      {"200 different bytes: a literal of 128 and one of 72", wide, 202, 400, {0x7F, 0, 7, 14}},
      {"127 equal and one more equal", run127, 4, 4, {0x82, 9, 0, 9}},
      {"one byte", std::vector<uint8_t>(1, 1), 2, 2, {0, 1}},
      {"a pair alone is a run", {4, 4}, 2, 2, {0xFF, 4}},
      {"literal, run, pair inside a literal", mixed, 5 + 2 + 6, 8 + 2 + 2 + 6,
       {3, 1, 2, 3, 4, uint8_t(-9), 8, 4, 7, 6, 6, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> coded;
    ASSERT_EQ(size_t(_cvd::packRle(c.row.data(), coded, 1, int(c.row.size()), true)), 2 + c.codedRow);
    EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), coded.begin() + 2));
    ASSERT_EQ(size_t(_cvd::packRle(c.row.data(), coded, 1, int(c.row.size()), false)), 2 + c.codedRowPairs);
    for (bool literalRuns : {false, true}) {
      int64_t written = 0;
      EXPECT_EQ(roundTrip(c.row, 1, int(c.row.size()), &written, literalRuns), c.row);
      EXPECT_EQ(written, int64_t(c.row.size()));
    }
  }
}

TEST(CvdRle, NoisyFlatAndMixedTilesRoundTrip) {
  // Four planes of 128 rows; both codings read back (files written before
  // literal runs hold the two-byte packets).
  std::mt19937 random(42);
  std::vector<uint8_t> noisy(65536), flat(65536, 200), mixed(65536);
  for (size_t i = 0; i < noisy.size(); ++i) {
    noisy[i] = uint8_t(random());
    if (i > 0 && noisy[i] == noisy[i - 1]) ++noisy[i];  // no runs at all
  }
  for (size_t i = 0; i < mixed.size(); ++i) {
    const size_t x = i % 128;
    mixed[i] = x < 40 ? uint8_t(random()) : x < 90 ? uint8_t(i / 128) : (random() % 3 ? uint8_t(random()) : 7);
  }
  for (const auto* tile : {&noisy, &flat, &mixed})
    for (bool literalRuns : {false, true}) {
      int64_t written = 0;
      EXPECT_EQ(roundTrip(*tile, 512, 128, &written, literalRuns), *tile) << literalRuns;
      EXPECT_EQ(written, 65536);
    }
  // Noise takes one byte a byte and a header for each 128.
  std::vector<uint8_t> coded;
  EXPECT_EQ(_cvd::packRle(noisy.data(), coded, 512, 128, true), 1024 + 512 * 129);
}

TEST(CvdRle, WideRowsUseUnsignedLengths) {
  // A noisy row of 20,000 bytes codes to 40,000 without literal runs:
  // above 32767.
  std::vector<uint8_t> row(20000);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i & 1);
  int64_t written = 0;
  EXPECT_EQ(roundTrip(row, 1, 20000, &written, false), row);
  // Rows too wide for a 16-bit length are refused, not stored wrapped.
  std::vector<uint8_t> huge(66000);
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = uint8_t(i & 1);
  std::vector<uint8_t> coded;
  EXPECT_EQ(_cvd::packRle(huge.data(), coded, 1, 40000, false), -1);
  EXPECT_EQ(_cvd::packRle(huge.data(), coded, 1, 64000, true), 2 + 64000 + 500);
  EXPECT_EQ(_cvd::packRle(huge.data(), coded, 1, 66000, true), -1);
}

TEST(CvdRle, ForeignPacketsAreHandledAndBounded) {
  // Header -128 writes nothing and takes one byte.
  const uint8_t data[] = {0, 3, 0x80, 0xfd, 0x11};
  uint8_t out[4] = {0, 0, 0, 0};
  int64_t written = 0;
  EXPECT_EQ(_cvd::unpackRle(data, sizeof data, out, 1, 4, &written), 5);
  EXPECT_EQ(out[0], 0x11);
  EXPECT_EQ(out[3], 0x11);
  EXPECT_EQ(written, 4);
  // A repeat past the row's end is cut there and the row refused.
  const uint8_t past[] = {0, 5, 0x80, 0x81, 0x11, 0x01, 0x22};
  std::memset(out, 0, 4);
  EXPECT_EQ(_cvd::unpackRle(past, sizeof past, out, 1, 4, &written), -1);
  EXPECT_EQ(written, 4);
  // Row lengths that claim more bytes than the block holds are refused.
  const uint8_t lying[] = {0x7F, 0xFF, 0x00, 0x01};
  EXPECT_EQ(_cvd::unpackRle(lying, sizeof lying, out, 1, 4, &written), -1);
  // A literal that runs past the block end leaves its row short: refused.
  const uint8_t shortLiteral[] = {0, 3, 0x05, 0x33, 0x44};
  std::memset(out, 0, 4);
  EXPECT_EQ(_cvd::unpackRle(shortLiteral, sizeof shortLiteral, out, 1, 4, &written), -1);
  EXPECT_EQ(written, 2);
  // A run cut at the end of the block but not of its row would spill into
  // the next row while the totals still add up: each row stands alone.
  const uint8_t spill[] = {0, 2, 0, 0, 0xfd, 0x11};
  uint8_t two[4] = {0, 0, 0, 0};
  EXPECT_EQ(_cvd::unpackRle(spill, sizeof spill, two, 2, 2, &written), -1);
  EXPECT_EQ(two[2], 0) << "the first row's run wrote into the second";
}

}  // namespace
