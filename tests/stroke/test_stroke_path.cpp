// Capture, stabiliser pass-through, path interpolation and spacing, the
// per-turn dab limit of a stroke, and brushes on the global stabiliser.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "foundation/trycatch.h"
#include "stroke/stabiliser_settings.h"
#include "../common/layer_paint.h"
#include "stroke_harness.h"

namespace {

// A horizontal stroke from (50, 100) to (250, 100) in 4-pixel steps, one
// pointer sample per turn, then the pen-up and turns until the merge.
struct StraightStroke : StrokeTest {
  void run() {
    penDown(50, 100);
    for (float x = 54; x <= 250; x += 4) turn(x, 100);
    penUp(250, 100);
    ASSERT_GT(finish(250, 100), 0);
  }
};

}  // namespace

TEST_F(StraightStroke, DabsLieOnTheLineOneSpacingApartAfterAOnePixelStart) {
  run();
  ASSERT_GE(dabs.size(), 2u);
  // The first segment starts with a spacing of 1, so the first dab lies one
  // pixel from the pen-down point; the rest are the brush's 10 pixels apart.
  EXPECT_NEAR(dabs[0].x, 51, 1e-3);
  for (size_t i = 0; i < dabs.size(); ++i) {
    EXPECT_NEAR(dabs[i].y, 100, 1e-3) << i;
    EXPECT_NEAR(dabs[i].x, 51 + 10 * float(i), 1e-2) << i;
  }
  EXPECT_NEAR(dabs.back().x, 241, 1e-2);
  EXPECT_EQ(dabs.size(), 20u);
}

TEST_F(StraightStroke, TheMergeEmptiesTheStrokeBufferAndPaintsTheLayer) {
  run();
  // The dab at (61, 100) is red on the layer now, and the buffer is empty.
  const _rgba p = layerPixel(62, 101);
  EXPECT_EQ(p.r, 255);
  EXPECT_GT(p.a, 0);
  for (int x = 40; x < 260; x += 7) {
    const uint16_t* s = strokePixel(x, 100);
    EXPECT_TRUE(isUntouched(s)) << x;
  }
  EXPECT_EQ(mazok[0].pointsDrawn, 0);
  EXPECT_TRUE(mazok[0].runs.empty());
}

TEST_F(StrokeTest, ALongSegmentIsDrawnAtMost51DabsPerTurnWithoutRepeats) {
  brushf[0].spacing = {2, 2, 0, 5000};
  penDown(10, 100);
  turn(290, 100);
  penUp(290, 100);
  ASSERT_GT(finish(290, 100), 0);
  size_t calls = 0, full = 0;
  for (size_t n : perCall) {
    EXPECT_LE(n, 51u);
    calls += n > 0;
    full += n == 51;
  }
  EXPECT_GE(calls, 3u);
  EXPECT_GE(full, 2u);
  // One pixel apart all the way, none twice.
  std::set<int> seen;
  for (size_t i = 0; i < dabs.size(); ++i) {
    EXPECT_TRUE(seen.insert(int(std::lround(dabs[i].x * 10))).second) << i;
    if (i > 0) {
      EXPECT_NEAR(dabs[i].x - dabs[i - 1].x, 2, 1e-3) << i;
    }
  }
  EXPECT_NEAR(dabs.back().x, 290, 2.01);
}

// A turn goes on drawing while each call is cut short by the dab limit, for
// as long as its budget allows: with none it makes one call, with a long one
// it finishes the segment, the same dabs in the same order.
TEST_F(StrokeTest, ATurnDrawsOnWithinItsBudget) {
  brushf[0].spacing = {2, 2, 0, 5000};
  auto stroke = [&](double budget) {
    dabs.clear();
    penDown(10, 100);
    turn(150, 100);
    turn(290, 100);
    turn(290, 160);
    _mazok& e = mazok[0];
    const size_t before = dabs.size();
    e.drawForTurn(budget);
    const size_t drawn = dabs.size() - before;
    const bool caughtUp = e.resumeSample == 0;  // the segment finished
    penUp(290, 160);
    EXPECT_GT(finish(290, 160), 0);
    std::vector<float> xs;
    for (const _dabrecord& dab : dabs) xs.push_back(dab.x);
    return std::make_tuple(drawn, caughtUp, xs);
  };
  const auto [oneCall, oneCaughtUp, xsOne] = stroke(0);
  const auto [many, manyCaughtUp, xsMany] = stroke(10);
  EXPECT_LE(oneCall, 51u);
  EXPECT_FALSE(oneCaughtUp);
  EXPECT_GT(many, 51u);
  EXPECT_TRUE(manyCaughtUp);
  EXPECT_EQ(xsOne, xsMany);
}

TEST_F(StrokeTest, WithoutStabiliserEveryPointerPositionBecomesAPoint) {
  penDown(20, 40);
  const float xs[] = {25, 31, 38, 50};
  _mazok& e = mazok[0];
  for (float x : xs) {  // the stabiliser alone: drawing moves the points
    e.frameTime = 0.016;
    e.mazp_beforeStab();
    e.stabilizer2(x, 40, 0);
    e.mazp_afterStab();
  }
  const _mazpoints& run = mazok[0].runs[0];
  ASSERT_EQ(run.lastIndex, 4);
  for (int i = 0; i < 4; ++i) {
    // Each step advances by whole pixels towards the pointer.
    EXPECT_NEAR(run.points[size_t(i + 1)].x, xs[i], 1.01);
    EXPECT_NEAR(run.points[size_t(i + 1)].y, 40, 1e-4);
    EXPECT_FLOAT_EQ(run.points[size_t(i + 1)].pressure, 1);  // a mouse
  }
  EXPECT_EQ(mazok[0].pointsPublished.load(), 4);
}

TEST_F(StrokeTest, TheClassicStabiliserTrailsThePointer) {
  brushf[0].stab.strength.val = 0.6f;
  penDown(20, 100);
  for (int i = 0; i < 5; ++i) turn(120, 100);
  const _mazpoints& run = mazok[0].runs[0];
  ASSERT_GE(run.lastIndex, 1);
  const double lastX = run.points[size_t(run.lastIndex)].x;
  EXPECT_GT(lastX, 20);
  EXPECT_LT(lastX, 120);
  // The pen-down point of an active stabiliser starts at pressure 0.
  EXPECT_FLOAT_EQ(run.points[0].pressure, 0);
}

TEST_F(StrokeTest, FinishToReleaseEndsTheStrokeAtTheReleasePoint) {
  brushf[0].stab.finishToRelease = 1;
  brushf[0].stab.taperToZero = 1;
  penDown(20, 100);
  for (float x = 30; x <= 100; x += 10) turn(x, 100);
  penUp(140, 100);
  const _mazpoints& run = mazok[0].runs[0];
  const _point& last = run.points[size_t(run.lastIndex)];
  EXPECT_NEAR(last.x, 140, 1.01);
  EXPECT_NEAR(last.y, 100, 1e-3);
  EXPECT_FLOAT_EQ(last.pressure, 0);
  // The two closing copies repeat the last finishing point.
  EXPECT_DOUBLE_EQ(run.points[size_t(run.lastIndex - 1)].x, last.x);
}

TEST_F(StrokeTest, StrokeRangeSumsTheDistancesUpToAPoint) {
  _mazok& e = mazok[0];
  e.points[0] = _point{0, 0};
  e.points[1] = _point{3, 4};
  e.points[2] = _point{3, 14};
  e.pointsReady = 3;
  EXPECT_FLOAT_EQ(e.strokeRange(0), 0);
  EXPECT_FLOAT_EQ(e.strokeRange(2), 15);
  EXPECT_FLOAT_EQ(e.strokeRange(-1), 15);
  EXPECT_FLOAT_EQ(e.strokeLength, 15);
  e.pointsReady = 1;
  EXPECT_FLOAT_EQ(e.strokeRange(-1), 0);
  EXPECT_FLOAT_EQ(e.strokeLength, 0);
}

TEST_F(StrokeTest, APenDownWhileDrainingIsQueuedUntilTheMerge) {
  penDown(20, 50);
  for (float x = 30; x <= 200; x += 10) turn(x, 50);
  penUp(200, 50);
  penDown(20, 150);  // the second stroke waits
  turn(40, 150);
  EXPECT_EQ(mazok[0].runs.size(), 2u);
  for (const _dabrecord& r : dabs) EXPECT_NEAR(r.y, 50, 1e-3);
  // Drain, merge the first, then the queued run becomes the first.
  for (int i = 0; i < 100 && mazok[0].runs.size() > 1; ++i) turn(40, 150);
  ASSERT_EQ(mazok[0].runs.size(), 1u);
  EXPECT_NEAR(mazok[0].points[0].y, 150, 1e-4);
}

TEST_F(StrokeTest, ATapGivesExactlyOneDabPerBrush) {
  struct Case {
    bool doubleBrush;
    size_t dabs;
  };
  for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
    dabs.clear();
    brushf[0].doubleOn = c.doubleBrush ? 1 : 0;
    brushf[0].partnerCopy = 1;
    brushf[0].follow[0] = 1;  // the partner shares the main brush's dabs
    penDown(120, 80);
    penUp(120, 80);
    ASSERT_GT(finish(120, 80), 0);
    ASSERT_EQ(dabs.size(), c.dabs) << c.doubleBrush;
    for (const _dabrecord& r : dabs) {
      EXPECT_NEAR(r.x, 120, 1e-3);
      EXPECT_NEAR(r.y, 80, 1e-3);
    }
    if (c.doubleBrush) {
      EXPECT_NE(dabs[0].engine, dabs[1].engine);
    }
    EXPECT_GT(layerPixel(121, 81).a, 0);
  }
}

TEST_F(StrokeTest, AReleaseBeforeAnyTurnStillDrawsToTheReleasePoint) {
  // A busy program reads the press, the moves and the release in one turn:
  // no turn took a sample between them.
  for (const uint8_t finishToRelease : {0, 1}) {
    dabs.clear();
    brushf[0].stab.finishToRelease = finishToRelease;
    const float y = finishToRelease ? 140 : 60;
    penDown(50, y);
    penUp(250, y);
    ASSERT_GT(finish(250, y), 0);
    ASSERT_GE(dabs.size(), 2u) << int(finishToRelease);
    EXPECT_GT(dabs.back().x, 239) << int(finishToRelease);
    for (const _dabrecord& r : dabs) EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_GT(layerPixel(150, int(y)).a, 0) << int(finishToRelease);
    EXPECT_GT(layerPixel(245, int(y)).a, 0) << int(finishToRelease);
  }
}

TEST_F(StrokeTest, ADeferredPenUpAfterAZeroPressureKeepsAFinitePressure) {
  _brush& b = brushf[0];
  b.stab.strength.val = 0.6f;
  penDown(20, 100);
  _mazok& e = mazok[0];
  for (float x = 30; x < 90; x += 10) {
    e.frameTime = 0.016;
    e.mazp_beforeStab();
    e.stabilizer2(x, 100, 0);
    e.mazp_afterStab();
  }
  _mazpoints& run = e.runs[0];
  ASSERT_GE(run.lastIndex, 1);
  run.points[size_t(run.lastIndex - 1)].pressure = 0;  // the point before the last
  b.stab.releasing = 1;
  const int64_t before = run.lastIndex;
  for (float x = 100; x < 200; x += 10) {
    e.frameTime = 0.016;
    e.mazp_beforeStab();
    e.stabilizer2(x, 100, 0);
    e.mazp_afterStab();
  }
  ASSERT_GT(run.lastIndex, before);
  for (int64_t i = 0; i <= run.lastIndex; ++i) {
    EXPECT_TRUE(std::isfinite(run.points[size_t(i)].pressure)) << i;
    EXPECT_LE(run.points[size_t(i)].pressure, 1) << i;
  }
}

TEST_F(StrokeTest, TheStartDrawRepairLeavesBothEnginesIdleAndTheBufferEmpty) {
  penDown(20, 100);
  for (float x = 30; x <= 120; x += 10) turn(x, 100);
  ASSERT_FALSE(dabs.empty());
  ASSERT_NE(mtryslots.repairStartDraw, nullptr);
  mtryslots.repairStartDraw();
  for (const _mazok& e : mazok) {
    EXPECT_EQ(e.penDown.load(), 0);
    EXPECT_EQ(e.pointsDrawn, 0);
    EXPECT_EQ(e.pointsReady, 0);
    EXPECT_EQ(e.strokeRect[0], 20000);
    EXPECT_EQ(e.lastDabRect[2], -20000);
  }
  for (int x = 0; x < 300; x += 3) {
    const uint16_t* s = strokePixel(x, 100);
    EXPECT_TRUE(isUntouched(s)) << x;
  }
}

TEST_F(StrokeTest, TheRopeEmitsNothingUntilTautThenFollowsARopeBehind) {
  _brush& b = brushf[0];
  b.stab.strength.val = 0.5f;  // rope of 0.5^2 x 200 = 50 pixels
  b.stab.screenSpace = 1;
  b.strokeFlags[0] = 1;
  b.strokeFlags[1] = 0;
  penDown(20, 100);
  _mazok& e = mazok[0];
  auto step = [&](float x) {
    e.frameTime = 0.016;
    e.mazp_beforeStab();
    const float R = e.stabilizer2(x, 100, 0);
    e.mazp_afterStab();
    return R;
  };
  EXPECT_NEAR(step(40), 50, 1e-3);
  step(65);
  EXPECT_EQ(e.runs[0].lastIndex, 0);  // slack: less than the rope away
  for (int i = 0; i < 60; ++i) step(200);
  const _point& last = e.runs[0].points[size_t(e.runs[0].lastIndex)];
  EXPECT_GT(e.runs[0].lastIndex, 0);
  EXPECT_LE(last.x, 150 + 1e-3);  // never closer than the rope
  EXPECT_GT(last.x, 100);
}

TEST_F(StrokeTest, HoldingTheFillKeyRefillsTwoDabsPerHold) {
  _layer& l = layer();
  _mazok& e = mazok[0];
  keyb.entries[kHkFillWhileDrawing].chord.clear();
  keyb.entries[kHkFillWhileDrawing].chord.key[0] = kKeyA;
  brushf[0].colorAmount.val2 = 1;  // no pick-up to touch the carried colour
  e.pointsDrawn = 10;              // past the stroke's start
  auto dabColour = [&]() {
    brushf[0].brushColor = {0, 0, 255, 0.5f};
    const size_t at = dabs.size();
    e.drawTo(100, 100, l);
    EXPECT_EQ(dabs.size(), at + 1);
    return brushf[0].reservoirColor;
  };
  int refills = 0;
  for (int hold = 0; hold < 2; ++hold) {
    keyb.keys[kKeyA] = 1;
    for (int i = 0; i < 5; ++i) {
      brushf[0].reservoirColor = {1, 2, 3, 0};
      refills += dabColour().r == 255;
      // The GPU mixing is told of each refill.
      EXPECT_EQ(shad.cleanBrushDab, i < 2 ? 1 : 0) << i;
    }
    keyb.keys[kKeyA] = 0;
    brushf[0].reservoirColor = {1, 2, 3, 0};
    EXPECT_NE(dabColour().r, 255);
    EXPECT_EQ(shad.cleanBrushDab, 0);
  }
  EXPECT_EQ(refills, 4);
  keyb.entries[kHkFillWhileDrawing].chord.clear();
  e.pointsDrawn = 0;
}

namespace {

// A zigzag between y 70 and 130, 8 pixels on per turn; the dabs' mean
// distance from the middle line.
struct ZigzagStroke : StrokeTest {
  double wiggle() {
    dabs.clear();
    penDown(40, 100);
    float y = 70;
    for (float x = 48; x <= 260; x += 8, y = 200 - y) turn(x, y);
    penUp(260, 100);
    EXPECT_GT(finish(260, 100), 0);
    double sum = 0;
    int n = 0;
    for (const _dabrecord& r : dabs)
      if (r.x > 80 && r.x < 220) sum += std::fabs(r.y - 100), ++n;
    EXPECT_GT(n, 3);
    return n ? sum / n : 0;
  }
};

}  // namespace

// A brush that follows the global stabiliser paints with its settings (the
// strength stays the brush's own); one that does not keeps its own.
TEST_F(ZigzagStroke, AFollowingBrushPaintsWithTheGlobalStabiliser) {
  const _stabilizer saved = stabglob.global;
  stabglob.global.curve.val = 1.2f;  // a slow response: strong smoothing
  stabglob.global.strength.val = 0;  // not taken over
  struct Case {
    uint8_t follows;
    double atMost, atLeast;
  };
  double wiggles[2] = {};
  // Bounds with room around the 9.8 and 3.6 pixels these fixed points give.
  for (const Case& c : {Case{0, 100, 8}, Case{1, 5, 0}}) {
    SCOPED_TRACE(int(c.follows));
    _brush& b = brushf[0];
    b.stab.strength.val = 0.2f;
    b.stab.curve.val = 3;  // its own: a quick response
    b.followsGlobalStabilizer = c.follows;
    stabglob.confirmGlobStabilizerToAllBrushes();
    const double w = wiggle();
    wiggles[c.follows] = w;
    EXPECT_LE(w, c.atMost);
    EXPECT_GE(w, c.atLeast);
    // Smoothed, not left behind: the stroke still reaches the far end.
    ASSERT_FALSE(dabs.empty());
    EXPECT_GT(dabs.back().x, 200);
    EXPECT_FLOAT_EQ(b.stab.curve.val, c.follows ? 1.2f : 3.0f);
    EXPECT_FLOAT_EQ(b.stab.strength.val, 0.2f);
  }
  EXPECT_LT(wiggles[1], wiggles[0] / 2);
  stabglob.global = saved;
}

// The share of the pages of [p, p + bytes) that are in memory.
double residentShare(const void* p, size_t bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const uintptr_t a = uintptr_t(p) / page * page;
  const size_t pages = (uintptr_t(p) + bytes - a + page - 1) / page;
  std::vector<unsigned char> in(pages);
  if (mincore(reinterpret_cast<void*>(a), pages * page, in.data()) != 0) return 1;
  size_t n = 0;
  for (unsigned char v : in) n += v & 1;
  return double(n) / double(pages);
}

// Five curved strokes right after the document is made, on a 1000 x 1000
// and on an 8000 x 8000 canvas: the same points give the same dabs and the
// same layer tiles, byte for byte (tolerance 0), and the big canvas keeps
// its stroke mask out of the tiles it never touched.
TEST_F(StrokeTest, TheFirstStrokesOnABigCanvasMatchASmallCanvas) {
  struct _result {
    std::vector<std::pair<float, float>> dabs;
    std::map<int, std::vector<uint8_t>> tiles;
  };
  auto paint = [&](int side) {
    if (d().isOpen()) d().deleteDoc();
    d().init(side, side, 1);
    _canvas& c = d().canvas;
    c.scale = 1;
    c.posx = c.posy = 0;
    c.angle = 0;
    dabs.clear();
    std::srand(11);
    for (int s = 0; s < 5; ++s) {
      const float x0 = 100 + 120 * float(s), y0 = 120;  // all inside the small canvas
      penDown(x0, y0);
      for (int k = 1; k <= 30; ++k) turn(x0 + 10 * float(k), y0 + float(k * k) / 3);
      penUp(x0 + 300, y0 + 300);
      EXPECT_GT(finish(x0 + 300, y0 + 300), 0) << side << " stroke " << s;
    }
    _result r;
    for (const _dabrecord& dab : dabs) r.dabs.emplace_back(dab.x, dab.y);
    r.tiles = layerpaint::tiles(layer());
    return r;
  };
  const _result small = paint(1000);
  const _result big = paint(8000);
  ASSERT_GT(small.dabs.size(), 100u);
  ASSERT_EQ(big.dabs.size(), small.dabs.size());
  for (size_t i = 0; i < small.dabs.size(); ++i) {
    EXPECT_FLOAT_EQ(big.dabs[i].first, small.dabs[i].first) << i;
    EXPECT_FLOAT_EQ(big.dabs[i].second, small.dabs[i].second) << i;
  }
  ASSERT_FALSE(small.tiles.empty());
  EXPECT_TRUE(big.tiles == small.tiles) << "the layer tiles differ";
  // The stroke mask is zero all over, the far corner too.
  EXPECT_EQ(d().strokeMask[size_t(8000) * 8000 - 1], 0);
  // The big canvas's stroke buffer (512 MB) holds pages only about the
  // strokes, which lie in 1 % of the canvas; a buffer filled whole when the
  // document was made would have every page.
  EXPECT_LT(residentShare(d().ldataf, size_t(8000) * 8000 * 8), 0.05);
}
