// The run-length row coding of layer tiles, the preview and the paper.
#include <random>

#include "files/cvd_format.h"
#include "files_fixture.h"

namespace {

std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& in, int rows, int width, int64_t* written) {
  std::vector<uint8_t> coded;
  const int n = _cvd::packRle(in.data(), coded, rows, width);
  EXPECT_EQ(n, int(coded.size()));
  std::vector<uint8_t> out(in.size(), 0xEE);
  EXPECT_EQ(_cvd::unpackRle(coded.data(), n, out.data(), rows, width, written), n);
  return out;
}

TEST(CvdRle, UniformTileCodesToTwoRunsPerRow) {
  std::vector<uint8_t> planes(65536, 0x5A);
  std::vector<uint8_t> coded;
  ASSERT_EQ(_cvd::packRle(planes.data(), coded, 512, 128), 1024 + 2048);
  for (int r = 0; r < 512; ++r) {
    ASSERT_EQ(coded[r * 2], 0);
    ASSERT_EQ(coded[r * 2 + 1], 4);
  }
  // A run of 127 (header 1 - 127 = -126) and a run of one (header 0).
  const uint8_t row[4] = {0x82, 0x5A, 0x00, 0x5A};
  for (int r = 0; r < 512; ++r) ASSERT_EQ(std::memcmp(&coded[1024 + r * 4], row, 4), 0) << r;
}

TEST(CvdRle, RowCases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    size_t codedRow;
  };
  std::vector<uint8_t> different(128), run127(128, 9);
  for (int i = 0; i < 128; ++i) different[size_t(i)] = uint8_t(i);
  const Case cases[] = {
      {"128 equal bytes", std::vector<uint8_t>(128, 3), 4},
      {"128 different bytes", different, 256},
      {"127 equal and one more equal", run127, 4},
      {"one byte", std::vector<uint8_t>(1, 1), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> coded;
    ASSERT_EQ(size_t(_cvd::packRle(c.row.data(), coded, 1, int(c.row.size()))), 2 + c.codedRow);
    int64_t written = 0;
    EXPECT_EQ(roundTrip(c.row, 1, int(c.row.size()), &written), c.row);
    EXPECT_EQ(written, int64_t(c.row.size()));
  }
}

TEST(CvdRle, RandomTileRoundTrips) {
  std::mt19937 random(42);
  std::vector<uint8_t> planes(65536);
  for (auto& b : planes) b = uint8_t(random() % 3 ? random() : 7);
  int64_t written = 0;
  EXPECT_EQ(roundTrip(planes, 512, 128, &written), planes);
  EXPECT_EQ(written, 65536);
}

TEST(CvdRle, WideRowsUseUnsignedLengths) {
  // A noisy row of 20,000 bytes codes to 40,000: above 32767.
  std::vector<uint8_t> row(20000);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i & 1);
  int64_t written = 0;
  EXPECT_EQ(roundTrip(row, 1, 20000, &written), row);
  // Rows too wide for a 16-bit length are refused, not stored wrapped.
  std::vector<uint8_t> huge(40000);
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = uint8_t(i & 1);
  std::vector<uint8_t> coded;
  EXPECT_EQ(_cvd::packRle(huge.data(), coded, 1, 40000), -1);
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
