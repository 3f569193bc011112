#include <cmath>
#include <vector>

#include "brush/tip_forms.h"
#include "dab_fixture.h"

namespace {

// Lends the main stroke engine a form bitmap for the test and takes it back.
class FormDab : public DabTest {
 protected:
  std::vector<uint8_t> plain, aa;
  uint8_t *savedBuf = nullptr, *savedAa = nullptr;
  void SetUp() override {
    DabTest::SetUp();
    b.tipKind = 2;
    savedBuf = mazok[0].formBuf;
    savedAa = mazok[0].formBufAa;
  }
  void TearDown() override {
    mazok[0].formBuf = savedBuf;
    mazok[0].formBufAa = savedAa;
    DabTest::TearDown();
  }
  // A grey form of side `side` with every cell `value` (the sub-pixel copy
  // is side + 2 wide with a border of `value` too).
  void lendForm(int side, uint8_t value) {
    plain.assign(size_t(side) * size_t(side), value);
    aa.assign(size_t(side + 2) * size_t(side + 4), value);
    mazok[0].formBuf = plain.data();
    mazok[0].formBufAa = aa.data();
    mazok[0].formCacheChannels = 1;
    mazok[0].brformSide = side;
    mazok[0].formAaStride = side + 2;
  }
  int paintedCount() {
    int n = 0;
    for (int y = 0; y < d().canvas.height; ++y)
      for (int x = 0; x < d().canvas.width; ++x) n += !untouched(x, y);
    return n;
  }
};

TEST_F(FormDab, CoverageThresholdWithoutAntialiasing) {
  struct Case {
    uint8_t value;
    int painted;
    uint16_t alpha;
  } cases[] = {{99, 0, 0}, {100, 100, 65535}, {255, 100, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    openDocument(40, 40);
    lendForm(10, c.value);
    layer().putbrForm(20, 20, 4, 255, 0, 0, 1);
    EXPECT_EQ(paintedCount(), c.painted);
    if (c.painted) {
      EXPECT_EQ(px(20, 20)[3], c.alpha);
    }
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(FormDab, BoxSideFollowsTheSubPixelCopy) {
  struct Case {
    float jitter;
    int side;
  } cases[] = {{5, 10}, {0, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jitter);
    openDocument(40, 40);
    brushAntialiasing = 1;
    b.jitter.val2 = c.jitter;
    lendForm(10, 255);
    layer().putbrForm(20, 20, 4, 255, 0, 0, 1);
    EXPECT_EQ(paintedCount(), c.side * c.side);
    EXPECT_FALSE(untouched(15, 15));  // the box starts size / 2 = 5 left of the centre
    EXPECT_TRUE(untouched(14, 15));
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(FormDab, NearlyFullCoverageTakesTheFastPath) {
  openDocument(40, 40);
  brushAntialiasing = 1;
  lendForm(10, 253);
  layer().putbrForm(20, 20, 4, 0, 0, 255, 1);
  EXPECT_EQ(px(20, 20)[3], 65535);
  EXPECT_EQ(px(20, 20)[2], 65535);
}

TEST_F(FormDab, EdgesAreClippedNotWrappedIntoTheNextRow) {
  openDocument(40, 40);
  lendForm(10, 255);
  layer().putbrForm(38, 20, 10, 255, 0, 0, 1);
  for (int y = 0; y < 40; ++y) EXPECT_TRUE(untouched(0, y)) << y;
  EXPECT_FALSE(untouched(39, 20));
}

TEST_F(FormDab, RotatedFormIsSymmetricAboutItsCentre) {
  openDocument(100, 100);
  brushAntialiasing = 1;
  // A bar across the middle of the square form, point-symmetric.
  _brform f;
  f.channels = 1;
  f.side = 64;
  f.loaded = 1;
  f.square = new uint8_t[64 * 64]();
  for (int y = 24; y < 40; ++y)
    for (int x = 8; x < 56; ++x) f.square[y * 64 + x] = 255;
  _brform* savedForm = brform;
  brform = &f;
  b.size.val2 = 40;
  b.angle.val2 = 30;
  b.jitter.val2 = 5;
  mazok[0].formBuf = savedBuf;  // the engine builds its own bitmap
  mazok[0].formBufAa = savedAa;
  mazok[0].scalebrForm2(50, 50);
  ASSERT_NE(mazok[0].formBuf, nullptr);
  savedBuf = mazok[0].formBuf;
  savedAa = mazok[0].formBufAa;
  layer().putbrForm(50, 50, 40, 255, 255, 255, 1);
  brform = savedForm;
  f.destructor();

  double sx = 0, sy = 0, sw = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const double w = px(x, y)[3];
      sx += w * x, sy += w * y, sw += w;
    }
  ASSERT_GT(sw, 0);
  // The box of side 40 starts at 30: its centre is at 30 + 19.5.
  EXPECT_NEAR(sx / sw, 49.5, 1.0);
  EXPECT_NEAR(sy / sw, 49.5, 1.0);
  // Turned by 30 degrees the 16-row bar spans far more rows.
  int rows = 0;
  for (int y = 0; y < 100; ++y) {
    bool any = false;
    for (int x = 0; x < 100; ++x) any = any || px(x, y)[3] > 32768;
    rows += any;
  }
  EXPECT_GT(rows, 20);
  // Point symmetry within one pixel: every well covered pixel has a well
  // covered partner at or next to its mirror image through the centre.
  for (int y = 1; y < 99; ++y)
    for (int x = 1; x < 99; ++x) {
      if (px(x, y)[3] < 49152) continue;
      bool partner = false;
      for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) partner = partner || px(99 - x + ox, 99 - y + oy)[3] >= 32768;
      EXPECT_TRUE(partner) << x << "," << y;
    }
}

}  // namespace
