/*
 * Checks how a dab made of separate bristles paints, by calling putCircleVors2 directly on a small
 * canvas. Bristles mark by being dragged: the dab with dabCount 1 only gives them positions, and a
 * later dab draws from there towards the new ones. So the tests set mazok[0].dabCount by hand
 * before each call, in rising order, and put it back to 0 at the end because that state outlives
 * the test.
 */
#include "brush/bristles.h"
#include "stroke/mazok.h"
#include "dab_fixture.h"

namespace {

// A brush of `count` bristles at the tip centre, each with full weight.
class BristleDab : public DabTest {
 protected:
  void makeCloud(int count) {
    b.isBristle = 1;
    // Both arrays get one entry more than vorsCount, and the loop fills that one too: makeCloud(2)
    // sets entries 0, 1 and 2 while vorsCount is 2.
    b.vors = new _vors[size_t(count) + 1];
    b.vorsOrder = new int32_t[size_t(count) + 1];
    for (int i = 0; i <= count; ++i) {
      b.vors[i].weight = 1;
      b.vors[i].own = {255, 0, 0, 1};
      b.vors[i].color = {255, 0, 0, 1};
      b.vorsOrder[i] = i;
    }
    b.vorsCount = count;
    b.size.val2 = 10;
    b.feature.val = b.feature.val2 = 1;
    b.bristleSize.val2 = 1;
    b.bristleColor.val2 = 0;
    b.squeeze.val2 = b.squeeze2.val2 = 1;
  }
  int painted() {
    int n = 0;
    for (int y = 0; y < d().canvas.height; ++y)
      for (int x = 0; x < d().canvas.width; ++x) n += !untouched(x, y);
    return n;
  }
};

TEST_F(BristleDab, FirstDabOnlyPlacesTheBristlesSecondPaints) {
  openDocument(60, 60);
  makeCloud(2);
  mazok[0].dabCount = 1;
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  EXPECT_EQ(painted(), 0);
  mazok[0].dabCount = 2;
  layer().putCircleVors2(30, 30, 255, 0, 0, 1);
  EXPECT_GT(painted(), 0);
  EXPECT_EQ(b.vors[0].flag, 1);
  mazok[0].dabCount = 0;
}

TEST_F(BristleDab, WalkStopsBeforeTheTargetColumn) {
  openDocument(60, 60);
  makeCloud(1);
  mazok[0].dabCount = 1;
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  const float startX = b.vors[0].px;
  mazok[0].dabCount = 2;
  layer().putCircleVors2(30, 30, 255, 0, 0, 1);  // ten pixels to the right
  // Points start + 1 .. start + 9 with bilinear marks (weights 1 without
  // antialiasing on their right and lower neighbours too).
  const int y = int(b.vors[0].py);
  // With startX at 20 the points are 21 to 29, the marks reach column 30, and columns 20 and 31
  // must stay empty.
  const int first = int(startX) + 1, last = int(startX) + 9;
  EXPECT_TRUE(untouched(first - 1, y));
  for (int x = first; x <= last + 1; ++x) EXPECT_FALSE(untouched(x, y)) << x;
  EXPECT_TRUE(untouched(last + 2, y));
  EXPECT_FLOAT_EQ(b.vors[0].px, startX + 9);
  mazok[0].dabCount = 0;
}

TEST_F(BristleDab, UnmovedBristleDrawsNothing) {
  openDocument(60, 60);
  makeCloud(2);
  mazok[0].dabCount = 1;
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  mazok[0].dabCount = 2;
  // The same point again gives a path of no length, so even the second dab has nothing to draw.
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  EXPECT_EQ(painted(), 0);
  mazok[0].dabCount = 0;
}

TEST_F(BristleDab, SharpTurnWithDirectionAngleLeavesAGap) {
  openDocument(60, 60);
  makeCloud(2);
  b.angleFollows = 1;
  mazok[0].dabCount = 1;
  b.angle.val2 = 0;
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  mazok[0].dabCount = 2;
  b.angle.val2 = 90;
  layer().putCircleVors2(30, 30, 255, 0, 0, 1);
  EXPECT_EQ(painted(), 0);
  // The angle stays at 90 for the third dab, so there is no turn any more and painting resumes:
  // the gap lasts one dab.
  mazok[0].dabCount = 3;
  layer().putCircleVors2(40, 30, 255, 0, 0, 1);
  EXPECT_GT(painted(), 0);
  mazok[0].dabCount = 0;
}

TEST_F(BristleDab, ZeroCeilingAndZeroDensityStayDefined) {
  openDocument(60, 60);
  makeCloud(2);
  b.blending.val2 = 0;            // a ceiling of 0 over empty pixels adds nothing
  b.feature.val = b.feature.val2 = 0;  // a set density of 0 must not divide
  mazok[0].dabCount = 1;
  layer().putCircleVors2(20, 30, 255, 0, 0, 1);
  mazok[0].dabCount = 2;
  layer().putCircleVors2(30, 30, 255, 0, 0, 1);
  EXPECT_EQ(painted(), 0);
  mazok[0].dabCount = 0;
}

}  // namespace
