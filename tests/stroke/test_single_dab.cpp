/*
 * Checks what ifNothingDraw_cm0 draws for a stroke with a given number of published points and no
 * dabs yet. Tests open a document, adjust the brush, then call click and judge by pixels, dab
 * count or brush flags.
 */
#include "dab_fixture.h"
#include "stroke/mazok.h"
#include "stroke/single_dab.h"

namespace {

class SingleDab : public DabTest {
 protected:
  void SetUp() override {
    DabTest::SetUp();
    b.tipKind = 1;
    for (_control& c : b.ctrl) c.off = 1;  // every parameter at its value
    b.size.val = 10;
    b.opacity.val = 1;
    b.blending.val = 1;
    b.colorAmount.val = 1;
    b.spacing.val = 1;
    b.brushColor = {255, 0, 0, 1};
  }
  // Only points[0] gets coordinates, whatever count is published; dabCount restarts at 0, so a
  // count of 1 afterwards comes from this call alone.
  void click(int points, float x, float y) {
    mazok[0].points[0].x = x;
    mazok[0].points[0].y = y;
    mazok[0].pointsPublished.store(points);
    mazok[0].dabCount = 0;
    ifNothingDraw_cm0();
  }
  int painted() {
    int n = 0;
    for (int yy = 0; yy < d().canvas.height; ++yy)
      for (int xx = 0; xx < d().canvas.width; ++xx) n += !untouched(xx, yy);
    return n;
  }
};

TEST_F(SingleDab, ClickLeavesOneDabAtThePoint) {
  openDocument(60, 60);
  click(1, 30, 30);
  EXPECT_FALSE(untouched(29, 29));
  // Size 10 around x = 30 reaches roughly 25 to 35, so 45 and 15 lie well outside.
  EXPECT_TRUE(untouched(45, 30));
  EXPECT_TRUE(untouched(15, 30));
  EXPECT_EQ(mazok[0].dabCount, 1);
}

TEST_F(SingleDab, NoExtraDabForBristlesOrLongerStrokes) {
  struct Case {
    const char* name;
    int points;
    uint8_t bristle;
  } cases[] = {{"three points", 3, 0}, {"bristles", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openDocument(60, 60);
    b.isBristle = c.bristle;
    click(c.points, 30, 30);
    EXPECT_EQ(painted(), 0);
    // Each case opens its own document, so this one is released first.
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(SingleDab, DirectionFollowingIsSwitchedOffForTheDabOnly) {
  openDocument(60, 60);
  b.angleFollows = 1;
  b.ctrl[9].useStrokeDirection = 1;
  click(1, 30, 30);
  EXPECT_EQ(b.angleFollows, 1);
  EXPECT_EQ(b.ctrl[9].useStrokeDirection, 1);
}

}  // namespace
