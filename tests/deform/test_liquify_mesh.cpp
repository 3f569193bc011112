// The liquify mesh without a window: framing arithmetic, the brush, the
// renderer and its refinement, the step history and the rescaling passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "deform/liquify.h"

namespace {

// A liquify in its liquify phase over a w x h area at (x, y), every source
// pixel opaque with a colour made from its position.
std::unique_ptr<_liquify> meshOf(int x, int y, int w, int h) {
  auto l = std::make_unique<_liquify>();
  l->active = true;
  l->framing = false;
  l->srcX = x;
  l->srcY = y;
  l->srcW = w;
  l->srcH = h;
  // The integer rectangle holds edges, not a size: an area at x = 10 that is 20 wide is stored as
  // 10 and 30.
  l->arectInt[0] = x;
  l->arectInt[1] = y;
  l->arectInt[2] = x + w;
  l->arectInt[3] = y + h;
  l->srcPixels.resize(size_t(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    uint8_t* p = &l->srcPixels[size_t(i) * 4];
    // The casts wrap at 256. Along a row red changes by 7 and green by 13 per pixel, so a render
    // that reads a neighbouring pixel gives a visibly different value.
    p[0] = uint8_t(i * 7);
    p[1] = uint8_t(i * 13 + 5);
    p[2] = uint8_t(i / 3);
    p[3] = 255;
  }
  l->allocBuckets();
  l->remakeGrid(_rectd{x, y, x + w, y + h});
  return l;
}

// Takes positions of the area, offset included, and counts row by row as srcPixels does: over an
// area at (55280, 0), x = 55282 in row 0 gives 2. There is no range check, and points inserted
// later cannot be addressed this way.
int at(const _liquify& l, int x, int y) { return (y - l.srcY) * l.srcW + (x - l.srcX); }

// One dab at (px, py) after a previous dab at (ox, oy), as in the middle of
// a stroke.
void dab(_liquify& l, float ox, float oy, float px, float py, float size = 100, float opacity = 255) {
  // Presetting the previous position makes the travel exactly (px - ox, py - oy). The size is a
  // diameter, so the default 100 reaches 50 px from the centre.
  l.oldX = ox;
  l.oldY = oy;
  l.oldSet = true;
  l.getMessage(px, py, nullptr, 3, size, opacity, 1);
}

// One closed stroke of a single dab.
void stroke(_liquify& l, float ox, float oy, float px, float py, float size = 100) {
  dab(l, ox, oy, px, py, size);
  // Closes the open step, so that each call leaves one entry in the undo history.
  l.undo.addlBufAfter(l);
}

}  // namespace

// ---- Start and framing ---------------------------------------------------------------

TEST(LiquifyFraming, DownscaleFollowsCanvasArea) {
  // Each limit still belongs to the smaller factor: exactly 4,000,000 pixels give 2, one more
  // gives 4.
  struct Case { int64_t area; float scale; };
  for (const Case c : {Case{1000000, 1}, Case{1000001, 2}, Case{4000000, 2}, Case{4000001, 4},
                       Case{10000000, 4}, Case{10000001, 6}})
    EXPECT_EQ(_liquify::autoScale(c.area), c.scale) << c.area;
}

TEST(LiquifyFraming, MemoryEstimateAndLabel) {
  // The figures fit 40 bytes per pixel, counted in units of 2^20 bytes: 8192 x 9600 x 40 / 2^20 is
  // exactly 3000, and one more row goes over it. The 2000 x 1000 canvas gives 76.3, which the
  // label cuts to 76.
  const float ok[4] = {0, 0, 8192, 9600}, big[4] = {0, 0, 8192, 9601};
  EXPECT_FLOAT_EQ(_liquify::memoryEstimate(ok), 3000.f);
  EXPECT_LE(_liquify::memoryEstimate(ok), 3000.f);
  EXPECT_GT(_liquify::memoryEstimate(big), 3000.f);
  const float canvas[4] = {0, 0, 2000, 1000};
  EXPECT_EQ(_liquify::labelMegabytes(canvas), 76);
}

TEST(LiquifyFraming, FrameStartsAsUnionOfBundleAndCanvas) {
  _liquify l;
  // This bundle lies wholly inside the canvas, so the union is the canvas itself; the next one
  // sticks out by 100 on the left and takes that edge along.
  l.initArect(_rectd{300, 200, 900, 700}, 2000, 1000);
  EXPECT_TRUE(l.framing);
  EXPECT_EQ(l.arect[0], 0);
  EXPECT_EQ(l.arect[1], 0);
  EXPECT_EQ(l.arect[2], 2000);
  EXPECT_EQ(l.arect[3], 1000);
  l.initArect(_rectd{-100, 10, 50, 60}, 2000, 1000);
  EXPECT_EQ(l.arect[0], -100);
  // Content beyond the layer grid does not carry the frame off it.
  l.initArect(_rectd{-90000, 0, 100, 100}, 2000, 1000);
  EXPECT_EQ(l.arect[0], -10240);
}

TEST(LiquifyFraming, DragThatWouldCollapseTheFrameIsUndone) {
  _liquify l;
  l.initArect(_rectd{0, 0, 10, 10}, 100, 50);
  // The last two arguments are distances, applied to the frame the previous drag left. Here 100 -
  // 99.5 would leave half a pixel, so the left edge goes back to 0.
  l.dragFrame(65, 7, 99.5f, 0);  // left edge to 99.5: narrower than a pixel
  EXPECT_EQ(l.arect[0], 0);
  EXPECT_EQ(l.arect[2], 100);
  l.dragFrame(65, 7, 99, 0);  // exactly one pixel wide is allowed
  EXPECT_EQ(l.arect[0], 99);
  // Both edges shift with the pointer: the left one from 99 to 99 - 500 = -401, the bottom one
  // from 50 to 50 + 20 = 70.
  l.dragFrame(66, 0, -500, 20);  // the frame may leave the canvas
  EXPECT_EQ(l.arect[0], -401);
  EXPECT_EQ(l.arect[3], 70);
}

// ---- The brush -------------------------------------------------------------------------

TEST(LiquifyBrush, PushFalloffAtHalfHardness) {
  auto l = meshOf(0, 0, 240, 200);
  // Travel 10 px to the right; the dab centre lands on (110, 100).
  dab(*l, 100, 100, 110, 100);
  // The three points lie 0, 25 and 50 px from the dab centre, with a radius of 50. The 10 px of
  // travel move them by 4, 2 and 0 px, a straight-line falloff; the rim is compared exactly
  // because it must not move at all.
  const _liqpix& centre = l->points[size_t(at(*l, 110, 100))];
  const _liqpix& half = l->points[size_t(at(*l, 135, 100))];
  const _liqpix& rim = l->points[size_t(at(*l, 160, 100))];
  EXPECT_NEAR(centre.x - 110, 4.0f, 1e-4);  // 0.4 x the travel
  EXPECT_NEAR(half.x - 135, 2.0f, 1e-4);
  EXPECT_EQ(rim.x, 160);
  EXPECT_EQ(centre.y, 100);
}

TEST(LiquifyBrush, HardnessSetsTheExponent) {
  struct Case { float hardness; float share; };  // movement at half the radius / travel
  // Both shares fit 0.4 x (1 - 0.5^e), with e = 0.5 at hardness 0 and e = 2 at hardness 1, which
  // is about 0.117 and 0.3 of the travel. The test above matches e = 1, giving 0.2.
  for (const Case c : {Case{0, float((1 - std::sqrt(0.5)) * 0.4)}, Case{1, 0.75f * 0.4f}}) {
    auto l = meshOf(0, 0, 240, 200);
    l->hardness.val = c.hardness;
    dab(*l, 100, 100, 110, 100);
    EXPECT_NEAR((l->points[size_t(at(*l, 135, 100))].x - 135) / 10, c.share, 1e-4) << c.hardness;
  }
}

TEST(LiquifyBrush, EdgeDampingBand) {
  struct Case { float dscale; int x; float factor; };
  // The band is measured in unscaled pixels: at a scale of 4, column 5 stands for pixel 20 and
  // gets the same factor 0.25 as column 20 at a scale of 1.
  for (const Case c : {Case{1, 2, 0}, Case{1, 20, 0.25f}, Case{1, 45, 1}, Case{4, 5, 0.25f}, Case{4, 10, 1}}) {
    auto l = meshOf(0, 0, 200, 200);
    l->mode = 1;  // expand: the same push for both runs, no direction from travel
    l->dscale = c.dscale;
    // The area's edges are in unscaled pixels while the mesh stays 200 wide, so at a scale of 4
    // they have to lie at 800.
    l->arectInt[2] = int(200 * c.dscale);
    l->arectInt[3] = int(200 * c.dscale);
    auto ref = meshOf(0, 0, 200, 200);
    ref->mode = 1;
    // The centre is 10 px beside the measured point, well within the radius of 30, so the undamped
    // run moves that point and the ratio below has a divisor other than zero.
    const float cx = float(c.x) + 10;
    dab(*ref, cx, 100, cx, 100, 60);
    l->edgeDamp = true;
    dab(*l, cx, 100, cx, 100, 60);
    const int i = at(*l, c.x, 100);
    const float moved = l->points[size_t(i)].x - float(c.x);
    const float free = ref->points[size_t(i)].x - float(c.x);
    ASSERT_NE(free, 0);
    EXPECT_NEAR(moved / free, c.factor, 1e-4) << c.dscale << " " << c.x;
  }
}

TEST(LiquifyBrush, AltReversesExpandContractTwirlButNotPush) {
  struct Case { int mode; int twin; };  // mode with Alt moves as twin without
  // Static, so that the lambda can read it without a capture.
  static bool alt = false;
  for (const Case c : {Case{1, 3}, Case{3, 1}, Case{0, 0}}) {
    auto a = meshOf(0, 0, 120, 120), b = meshOf(0, 0, 120, 120);
    a->altHeld = [] { return alt; };
    a->mode = c.mode;
    b->mode = c.twin;
    alt = true;
    dab(*a, 50, 60, 60, 60);
    alt = false;
    dab(*b, 50, 60, 60, 60);
    // The point is off both axes through the dab centre, so expanding and contracting show in x as
    // well as in y.
    const int i = at(*a, 75, 70);
    EXPECT_NEAR(a->points[size_t(i)].x, b->points[size_t(i)].x, 1e-5) << c.mode;
    EXPECT_NEAR(a->points[size_t(i)].y, b->points[size_t(i)].y, 1e-5) << c.mode;
  }
  // Twirl turns the other way with Alt.
  auto a = meshOf(0, 0, 120, 120), b = meshOf(0, 0, 120, 120);
  a->mode = b->mode = 2;
  a->altHeld = [] { return true; };
  dab(*a, 60, 60, 60, 60);
  dab(*b, 60, 60, 60, 60);
  // The point is on the centre's row, so a turn shows as vertical movement, and opposite turns
  // give opposite signs. The last check keeps two unmoved points from passing as opposites.
  const int i = at(*a, 70, 60);
  EXPECT_NEAR(a->points[size_t(i)].y - 60, -(b->points[size_t(i)].y - 60), 1e-5);
  EXPECT_GT(std::fabs(b->points[size_t(i)].y - 60), 0.01f);
}

TEST(LiquifyBrush, PointAtTheCentreStaysFiniteAndPushNeedsTravel) {
  for (int mode : {1, 2, 3}) {
    auto l = meshOf(0, 0, 64, 64);
    l->mode = mode;
    dab(*l, 30, 30, 30, 30);
    // This point's distance from the dab centre is zero, and a direction found by dividing by it
    // would be NaN.
    const _liqpix& p = l->points[size_t(at(*l, 30, 30))];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << mode;
    const _liqpix& q = l->points[size_t(at(*l, 34, 30))];
    EXPECT_TRUE(q.x != 34 || q.y != 30) << mode;  // a dab in place still acts
  }
  auto l = meshOf(0, 0, 64, 64);
  dab(*l, 30, 30, 30, 30);  // push without travel moves nothing
  EXPECT_EQ(l->points[size_t(at(*l, 34, 30))].x, 34);
}

TEST(LiquifyBrush, SpacingFollowsSpeed) {
  // The values fit 20 times the speed with a ceiling of 19.8: 0.5 gives 10, while 1 and 1.5 would
  // give 20 and 30 and are both cut.
  EXPECT_FLOAT_EQ(_liquify::spacingFor(1), 19.8f);
  EXPECT_FLOAT_EQ(_liquify::spacingFor(1.5f), 19.8f);
  EXPECT_FLOAT_EQ(_liquify::spacingFor(0.5f), 10);
  EXPECT_FLOAT_EQ(_liquify::spacingFor(0), 0);
}

TEST(LiquifyBrush, BucketsHoldEveryPositionWithinTheGrid) {
  // A bucket number is the row shifted left by 9 plus the column, each from 0 to 511. Canvas zero
  // falls in row and column 80, far positions end in the outermost buckets, and a NaN coordinate
  // goes to 0, since converting it to an integer is undefined.
  EXPECT_EQ(_liquify::getNxNy(0, 0), (80 << 9) + 80);
  EXPECT_EQ(_liquify::getNxNy(-1e9f, 1e9f), (511 << 9) + 0);
  EXPECT_EQ(_liquify::getNxNy(NAN, 5), (80 << 9) + 0);
  auto l = meshOf(0, 0, 40, 40);
  l->getMessage(NAN, 3, nullptr, 3, 100, 255, 1);  // ignored, not a crash
  EXPECT_EQ(l->points[0].x, 0);
}

TEST(LiquifyBrush, PointsStayOnTheLayerGridAndAFirstDabStartsAtThePointer) {
  // A strip at the grid's right edge pushed further right.
  auto l = meshOf(55280, 0, 16, 40);
  for (int i = 0; i < 30; ++i) dab(*l, 55280, 20, 55340, 20, 200);
  float largest = 0;
  for (const _liqpix& p : l->points) largest = std::max(largest, p.x);
  // The layer grid is 65536 px wide and begins at canvas x = -10240, so its last column is 55295.
  // The strip, 16 px from 55280, already ends there, and every push to the right has to be held
  // back.
  EXPECT_EQ(largest, 65536 - 10240 - 1);
  // A stroke's first dab with no raw point yet starts from the pointer.
  auto m = meshOf(0, 0, 64, 64);
  m->getMessage(30, 30, nullptr, 0, 40, 255, 1);
  EXPECT_EQ(m->oldX, 30);
  EXPECT_EQ(m->oldY, 30);
  // Starting at the pointer means no travel, so a push leaves even this point, 4 px from the
  // centre, where it was.
  EXPECT_EQ(m->points[size_t(at(*m, 34, 30))].x, 34);
}

// ---- Rendering -------------------------------------------------------------------------

TEST(LiquifyRender, UnmovedMeshRendersTheSourceExactly) {
  auto l = meshOf(0, 0, 64, 48);
  // The fill of 99 makes a pixel that the render skips differ from nearly every source value.
  std::vector<uint8_t> buf(64 * 48 * 4, 99);
  l->renderInto(buf.data(), 64, 48, 0, 0, 64, 48, false);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 63; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(buf[size_t(y * 64 + x) * 4 + c], l->srcPixels[size_t(y * 64 + x) * 4 + c]) << x << "," << y;
}

TEST(LiquifyRender, SplatWeights) {
  _liquify l;
  l.points.resize(1);
  l.pointCount = 1;
  l.points[0].x = 10.5f;
  l.points[0].y = 20.25f;
  l.points[0].a = 255;
  std::vector<float> colour, weight;
  l.splat(colour, weight, 0, 0, 32, 32, true);
  auto w = [&](int x, int y) { return weight[size_t(y * 32 + x) * 4 + 3]; };
  // The point is split over its four neighbours by its fractions 0.5 and 0.25: the upper two get
  // 0.5 x 0.75 = 0.375 each, the lower two 0.5 x 0.25 = 0.125, together 1.
  EXPECT_FLOAT_EQ(w(10, 20), 0.375f);
  EXPECT_FLOAT_EQ(w(11, 20), 0.375f);
  EXPECT_FLOAT_EQ(w(10, 21), 0.125f);
  EXPECT_FLOAT_EQ(w(11, 21), 0.125f);
  // The colour buffer holds the point's full alpha, not 255 x 0.375; the share is found only in
  // the weight buffer.
  EXPECT_FLOAT_EQ(colour[size_t(20 * 32 + 10) * 4 + 3], 255);
}

TEST(LiquifyRender, StretchedEdgeIsSplitShortOneIsNot) {
  for (const float stretch : {0.f, 0.3f}) {
    auto l = meshOf(0, 0, 2, 2);
    l->points[1].x += stretch;  // the top-right corner: top edge 1 or 1.3 px
    l->points[3].x += stretch;
    l->curTile = _liquify::getNxNy(0, 0);
    l->proverka(-2, -2, 4, 4);
    // Shifting the right-hand points lengthens the top and the bottom edge to 1.3, and each gets
    // one point in its middle: 4 + 2 = 6. Edges of length 1 stay whole.
    EXPECT_EQ(l->pointCount, stretch > 0 ? 6 : 4) << stretch;
  }
}

TEST(LiquifyRender, InsertBetweenTransparentAndRed) {
  auto l = meshOf(0, 0, 2, 1);
  l->points[0].r = l->points[0].g = l->points[0].b = l->points[0].a = 0;
  l->points[1].r = 255;
  l->points[1].g = l->points[1].b = 0;
  l->points[1].a = 255;
  const int n = l->addPixHor(0, 1);
  const _liqpix& p = l->points[size_t(n)];
  // The transparent end adds no colour, so red stays 255 instead of falling to half. Alpha is the
  // plain average, 255 / 2 cut to 127.
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.a, 127);
  EXPECT_EQ(p.x, 0.5f);
  // The new point has to be linked from both sides, or a walk along the row would skip it.
  EXPECT_EQ(l->points[0].right, n);
  EXPECT_EQ(l->points[1].left, n);
}

TEST(LiquifyRender, RefinementStopsAtItsBudget) {
  auto l = meshOf(0, 0, 3, 3);
  // The columns now lie 1000 px apart, so splitting all the horizontal edges down to about a pixel
  // would take thousands of points.
  for (int i = 0; i < 9; ++i) l->points[size_t(i)].x *= 1000;  // absurdly stretched
  l->insertBudget = 50;
  l->proverka(-10, -10, 4000, 10);
  // The bound allows two points more than the budget: 9 + 52 = 61.
  EXPECT_LE(l->pointCount, 9 + 52);
}

// ---- Undo ------------------------------------------------------------------------------

namespace {

// What an undo has to bring back: the number of points, their positions and the bucket contents.
// Colours and neighbour links are not compared.
struct _meshstate {
  int count;
  std::vector<float> xy;
  std::vector<std::vector<int32_t>> buckets;
};

_meshstate stateOf(const _liquify& l) {
  _meshstate s{l.pointCount, {}, {}};
  for (int i = 0; i < l.pointCount; ++i) {
    s.xy.push_back(l.points[size_t(i)].x);
    s.xy.push_back(l.points[size_t(i)].y);
  }
  // Only the contents of filled buckets are kept, in bucket order, so the order of the indices
  // within a bucket counts in the comparison as well.
  for (const auto& b : l.buckets)
    if (!b.empty()) s.buckets.push_back(b);
  return s;
}

void expectSame(const _meshstate& a, const _meshstate& b) {
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.xy, b.xy);
  EXPECT_EQ(a.buckets, b.buckets);
}

// A stroke that renders with refinement while it is open, as a frame does.
void refiningStroke(_liquify& l, float ox, float oy, float px, float py) {
  dab(l, ox, oy, px, py, 40);
  std::vector<uint8_t> buf(300 * 300 * 4, 0);
  // The rectangle reaches 40 px from the dab centre, twice the dab's radius. Rendering before the
  // step is closed puts the inserted points into the same undo step as the push.
  l.renderInto(buf.data(), 300, 300, int(px) - 40, int(py) - 40, int(px) + 40, int(py) + 40, true);
  l.undo.addlBufAfter(l);
}

}  // namespace

TEST(LiquifyUndo, UndoAndRedoTwoStrokesOneInsertingPoints) {
  auto l = meshOf(0, 0, 300, 160);
  const _meshstate start = stateOf(*l);
  stroke(*l, 50, 50, 60, 50, 40);
  const _meshstate one = stateOf(*l);
  // The strokes overlap, each 2 px further on, so their stretching adds up in one place.
  for (int i = 0; i < 6; ++i) refiningStroke(*l, 120 + i * 2.f, 80, 122 + i * 2.f, 80);
  const _meshstate many = stateOf(*l);
  ASSERT_GT(many.count, one.count);  // the strokes inserted points
  // With true lundo undoes, with false it redoes, and it returns false once no step is left in
  // that direction. There are seven steps here, one plain and six refining.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(l->undo.lundo(*l, true, nullptr));
  expectSame(stateOf(*l), one);
  ASSERT_TRUE(l->undo.lundo(*l, true, nullptr));
  expectSame(stateOf(*l), start);
  EXPECT_FALSE(l->undo.lundo(*l, true, nullptr));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(l->undo.lundo(*l, false, nullptr));
  expectSame(stateOf(*l), many);
  EXPECT_FALSE(l->undo.lundo(*l, false, nullptr));
  for (int i = 0; i < l->pointCount; ++i) {
    const _liqpix& p = l->points[size_t(i)];
    // A link left over from an undone insertion would point past the live points. Only the upper
    // bound is tested, so a negative link passes.
    for (int n : {p.right, p.down, p.left, p.up}) ASSERT_LT(n, l->pointCount);
  }
}

TEST(LiquifyUndo, NewStepAfterUndosDropsThem) {
  auto l = meshOf(0, 0, 200, 100);
  stroke(*l, 20, 50, 30, 50);
  stroke(*l, 60, 50, 70, 50);
  stroke(*l, 100, 50, 110, 50);
  ASSERT_TRUE(l->undo.lundo(*l, true, nullptr));
  ASSERT_TRUE(l->undo.lundo(*l, true, nullptr));
  stroke(*l, 150, 50, 160, 50);
  // Two of the three strokes were undone and one was added, so 1 + 1 steps remain and there is
  // nothing to redo.
  EXPECT_EQ(l->undo.count, 2);
  EXPECT_EQ(l->undo.steps.size(), 2u);
  EXPECT_FALSE(l->undo.lundo(*l, false, nullptr));
  EXPECT_TRUE(l->undo.lundo(*l, true, nullptr));
}

TEST(LiquifyUndo, DefaultLimitsHoldAtMost51Steps) {
  auto l = meshOf(0, 0, 30, 30);
  for (int i = 0; i < 70; ++i) stroke(*l, 10, 10 + float(i % 5), 12, 10 + float(i % 5), 6);
  int undos = 0;
  while (l->undo.lundo(*l, true, nullptr)) ++undos;
  // Of the 70 strokes the oldest 19 can no longer be undone.
  EXPECT_EQ(undos, 51);
}

TEST(LiquifyUndo, SixtyOneDabStrokesStayWithinTheirBudget) {
  for (const int limitMB : {800, 20}) {
    auto l = meshOf(0, 0, 120, 100);
    l->undo.memoryLimitMB = limitMB;
    size_t largest = 0;
    for (int i = 0; i < 60; ++i) {
      stroke(*l, 30 + float(i), 50, 38 + float(i), 50, 60);
      // The position top is one past the newest step, so this measures the stroke just closed.
      largest = std::max(largest, l->undo.steps[size_t(l->undo.top - 1)].bytes());
    }
    // What is held stays within a twentieth of the limit, plus the steps
    // that crossed it.
    EXPECT_LT(l->undo.bytesHeld(), size_t(100) << 20);
    // The limits of 800 and 20 allow 40 and 1 MB, plus twice the largest single step.
    EXPECT_LE(l->undo.bytesHeld(), (size_t(limitMB) << 20) / 20 + 2 * largest) << limitMB;
    EXPECT_TRUE(l->undo.lundo(*l, true, nullptr));
  }
}

TEST(LiquifyUndo, UndoRightAfterStartDoesNothing) {
  auto l = meshOf(0, 0, 20, 20);
  const _meshstate s = stateOf(*l);
  EXPECT_FALSE(l->undo.lundo(*l, true, nullptr));
  EXPECT_FALSE(l->undo.lundo(*l, false, nullptr));
  expectSame(stateOf(*l), s);
}

TEST(LiquifyUndo, MeshResetClearsTheHistory) {
  auto l = meshOf(0, 0, 200, 100);
  refiningStroke(*l, 40, 50, 60, 50);
  l->active = false;  // no document to refresh
  l->resetGrid();
  // Taken after the reset, so that a refused undo which still changed the mesh would show.
  const _meshstate fresh = stateOf(*l);
  EXPECT_FALSE(l->undo.lundo(*l, true, nullptr));
  expectSame(stateOf(*l), fresh);
  // The points inserted by the stroke are gone too; only the plain grid of 20,000 remains.
  EXPECT_EQ(l->pointCount, 200 * 100);
}

// ---- Rescaling -------------------------------------------------------------------------

TEST(LiquifyDraft, RescalePassesFollowTheFactor) {
  struct Case { double q; size_t passes; };
  for (const Case c : {Case{1.5, 0}, Case{2, 3}, Case{4, 4}, Case{6, 5}}) {
    auto l = meshOf(0, 0, 8, 6);
    const std::vector<float> used = l->rescaleMesh(c.q);
    EXPECT_EQ(used.size(), c.passes) << c.q;
    if (c.q >= 2) {
      EXPECT_GT(l->pointCount, 8 * 6) << c.q;
    }
    // Positions are multiplied by the factor even when no pass runs: 1 becomes 1.5 in the first
    // case.
    EXPECT_EQ(l->points[size_t(at(*l, 1, 1))].x, float(c.q));
  }
}

TEST(LiquifyDraft, RescaledMeshCoversTheFullArea) {
  auto l = meshOf(0, 0, 25, 20);
  // The source copy at the new scale, as the factor change refills it.
  l->srcW = 100;
  l->srcH = 80;
  // One flat colour, so that any rendered pixel other than 200 counts as a hole; the buffer's own
  // fill is 7.
  l->srcPixels.assign(100 * 80 * 4, 200);
  for (size_t i = 3; i < l->srcPixels.size(); i += 4) l->srcPixels[i] = 255;
  l->rescaleMesh(4);
  // After the passes every cell edge is short: the render leaves no hole.
  std::vector<uint8_t> buf(100 * 80 * 4, 7);
  l->renderInto(buf.data(), 100, 80, 0, 0, 100, 80, false);
  int holes = 0;
  // The last mesh column, 24, lands on x = 96 and the last row, 19, on y = 76, so the mesh does
  // not reach beyond these bounds.
  for (int y = 0; y < 76; ++y)
    for (int x = 0; x < 96; ++x) holes += buf[size_t(y * 100 + x) * 4] != 200;
  EXPECT_EQ(holes, 0);
}
