// Rectangle, ellipse and lasso selection, and the region finder of the
// magic wand and the bucket fill.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/platform_globals.h"
#include "selection/clipboard.h"
#include "selection/flood_region.h"
#include "selection/lasso_mask.h"
#include "selection/lasso_tool.h"
#include "selection/shape_masks.h"
#include "selection_fixture.h"

// ======== Rectangle and ellipse =====================================================

TEST_F(SelectionTest, RectangleSelectsItsPixelsAndAClickDeselects) {
  open(40, 40);
  dragRect(10, 10, 20, 20);
  EXPECT_EQ(selectedCount(), 100);
  EXPECT_EQ(sel(10, 10), 255);
  EXPECT_EQ(sel(19, 19), 255);
  EXPECT_EQ(sel(20, 19), 0);
  // Wholly outside: the old selection stays.
  dragRect(-30, -30, -5, -2);
  EXPECT_EQ(selectedCount(), 100);
  // A click without a drag deselects.
  dragRect(5, 5, 5, 5);
  EXPECT_EQ(d().selection, nullptr);
  // Shift makes a square, growing upwards when dragged up.
  dragRect(0, 0, 30, 10, 36, true);
  EXPECT_EQ(selectedCount(), 900);
  dragRect(5, 39, 15, 35, 36, true);
  EXPECT_EQ(selectedCount(), 100);
  EXPECT_EQ(sel(5, 29), 255);
  EXPECT_EQ(sel(5, 28), 0);
}

TEST_F(SelectionTest, RectangleVariantsCombineWithTheOldMask) {
  open(30, 30);
  struct Case {
    int variant, count;
  };
  for (const Case c : {Case{37, 150}, Case{38, 50}, Case{109, 50}}) {
    dragRect(0, 0, 10, 10);
    dragRect(5, 0, 15, 10, c.variant);
    EXPECT_EQ(selectedCount(), c.count) << c.variant;
  }
  // Subtract without a selection selects the shape.
  d().selectDisable();
  dragRect(0, 0, 4, 4, 38);
  EXPECT_EQ(selectedCount(), 16);
  // An intersect that leaves nothing removes the selection.
  dragRect(20, 20, 25, 25, 109);
  EXPECT_EQ(d().selection, nullptr);
}

TEST_F(SelectionTest, EllipseRimAndTooSmallRadius) {
  open(60, 60);
  selopt.ellipse = 1;
  dragRect(30, 30, 32, 45);  // radius 2 across: nothing
  EXPECT_EQ(d().selection, nullptr);
  dragRect(30, 30, 50, 40);
  ASSERT_NE(d().selection, nullptr);
  EXPECT_EQ(sel(30, 30), 255);
  EXPECT_EQ(sel(47, 30), 255);  // inside radius - 2
  // Along the axis the rim starts right after the inner ellipse.
  EXPECT_EQ(sel(48, 30), 242);
  EXPECT_EQ(sel(51, 30), 0);
  std::vector<uint8_t> m(60 * 60, 0);
  ellipseMask(m.data(), 60, 60, 30, 30, 20, 10);
  EXPECT_EQ(m[30 * 60 + 48], 242);
}

TEST_F(SelectionTest, LayerIntersectKeepsHalfSelection) {
  open(10, 10);
  setMask(std::vector<uint8_t>(100, 128));
  selopt.ellipse = 0;
  dragRect(0, 0, 10, 10, 109);
  EXPECT_EQ(sel(3, 3), 128);
}

// ======== Lasso =====================================================================

namespace {

std::vector<_vec2d> star(double cx, double cy, double r) {
  std::vector<_vec2d> p;
  constexpr double kPi = 3.14159265358979;
  for (int i = 0; i < 5; ++i) {
    const double a = -kPi / 2 + i * 4 * kPi / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

}  // namespace

TEST(LassoMask, PentagramCentreIsOutsideOnEveryRun) {
  const int W = 120, H = 120;
  for (bool antialias : {false, true}) {
    std::vector<uint8_t> m(W * H, 0);
    lassoMask(m.data(), W, H, star(60, 60, 50), antialias, false);
    EXPECT_EQ(m[60 * W + 60], 0) << "centre, antialias " << antialias;
    EXPECT_EQ(m[20 * W + 60], 255) << "top tip";
    EXPECT_EQ(m[2 * W + 2], 0) << "outside";
  }
}

TEST(LassoMask, CornerPixelStaysUnselected) {
  const int W = 30, H = 30;
  std::vector<uint8_t> m(W * H, 0);
  lassoMask(m.data(), W, H, {{-5, -5}, {40, -5}, {40, 40}, {-5, 40}}, false, false);
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 255);
  EXPECT_EQ(m[W * H - 1], 255);
}

TEST_F(SelectionTest, PolygonalLassoClosesNearTheFirstVertexAndEnterMakesATriangle) {
  open(100, 100);
  selopt.antialias = 0;
  lassoPress(d(), 10, 10, 1.0f, true, true, 39);
  lassoPress(d(), 10.5, 10, 1.0f, true, true, 39);  // within 1 of the last: nothing
  EXPECT_EQ(d().cut.lassoCount(), 1);
  lassoPress(d(), 80, 10, 1.0f, true, true, 39);
  lassoPress(d(), 80, 80, 1.0f, true, true, 39);
  // 6 screen pixels at zoom 2 are 3 canvas units.
  lassoPress(d(), 13.9, 10, 2.0f, true, true, 39);
  EXPECT_TRUE(d().cut.lassoOpen);
  lassoPress(d(), 12.5, 10, 2.0f, true, true, 39);
  EXPECT_FALSE(d().cut.lassoOpen);
  EXPECT_EQ(sel(60, 30), 255);
  EXPECT_EQ(sel(30, 60), 0);
  // Two vertices and Enter: the triangle through the pointer.
  lassoPress(d(), 10, 90, 1.0f, true, true, 39);
  lassoPress(d(), 90, 90, 1.0f, true, true, 39);
  lassoKey(d(), kLassoKeyEnter, 90, 50, 39);
  EXPECT_FALSE(d().cut.lassoOpen);
  EXPECT_EQ(sel(80, 80), 255);
  EXPECT_EQ(sel(60, 30), 0);
  // Back on a one-vertex path abandons it.
  lassoPress(d(), 10, 10, 1.0f, true, true, 39);
  EXPECT_TRUE(lassoKey(d(), kLassoKeyBack, 0, 0, 39));
  EXPECT_FALSE(d().cut.lassoOpen);
}

TEST_F(SelectionTest, LongFreehandPathsGrowAndOffCanvasPathsDeselect) {
  open(64, 64);
  dragRect(0, 0, 5, 5);
  lassoPress(d(), -100, -100, 1.0f, false, false, 39);
  _lassostab st;
  _lassoturn turn;
  turn.smoothing = 0;
  for (int i = 0; i < 45000; ++i) {
    turn.pointerBefore = turn.pointer;
    turn.pointer = {-100 - (i % 2) * 2.0 - i * 1e-3, -100.0 - i};
    lassoStabilizer(d(), st, turn);
  }
  EXPECT_GT(d().cut.lassoCount(), 40000);
  lassoRelease(d(), false, false, 39);
  EXPECT_EQ(d().selection, nullptr);
}

namespace {

// A shaky hand's loop round (50, 50): the radius jumps between 24 and 36
// at every point. Drawn one point a turn, each followed by a turn with the
// pointer at rest, then a second's rest at the end.
std::vector<_vec2d> drawJaggedLoop(_DOCUMENT& d, float smoothing, std::vector<_vec2d>* shown = nullptr) {
  const double pi = 3.14159265358979323846;
  std::vector<_vec2d> loop;
  for (int i = 0; i < 90; ++i) {
    const double r = i % 2 ? 36 : 24, a = i * 2 * pi / 90;
    loop.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  lassoPress(d, loop[0].x, loop[0].y, 1.0f, false, false, 39);
  _lassostab st;
  _lassoturn turn;
  turn.smoothing = smoothing;
  turn.frameTime = 1 / 60.0;
  turn.pointer = turn.pointerBefore = loop[0];
  lassoStabilizer(d, st, turn);
  for (size_t i = 1; i < loop.size() + 30; ++i) {
    if (i < loop.size()) turn.pointerBefore = turn.pointer, turn.pointer = loop[i];
    lassoStabilizer(d, st, turn);
    lassoStabilizer(d, st, turn);
  }
  if (shown) *shown = loop;
  std::vector<_vec2d> path;
  for (size_t i = 0; i < size_t(d.cut.lassoCount()); ++i)
    path.push_back({d.cut.lassoPts[i * 2], d.cut.lassoPts[i * 2 + 1]});
  return path;
}

// The spread of the path's distances from the centre: 6 for the shaky loop
// itself, small for a smooth one.
double radiusSpread(const std::vector<_vec2d>& path) {
  double sum = 0, sum2 = 0;
  for (const _vec2d& p : path) {
    const double r = std::hypot(p.x - 50, p.y - 50);
    sum += r, sum2 += r * r;
  }
  const double mean = sum / double(path.size());
  return std::sqrt(std::max(0.0, sum2 / double(path.size()) - mean * mean));
}

}  // namespace

TEST_F(SelectionTest, FreehandLassoSmoothsAShakyLoopOnlyWithSmoothing) {
  open(100, 100);
  // Without smoothing every point of the loop is a vertex (to the pixel).
  std::vector<_vec2d> loop;
  const std::vector<_vec2d> raw = drawJaggedLoop(d(), 0, &loop);
  ASSERT_EQ(raw.size(), loop.size());
  for (size_t i = 0; i < loop.size(); ++i)
    EXPECT_LT(std::hypot(raw[i].x - loop[i].x, raw[i].y - loop[i].y), 1.0) << i;
  EXPECT_GT(radiusSpread(raw), 5.5);
  d().cut.lassoPts.clear();
  // With smoothing the path runs between the jags, yet all the way round.
  for (float s : {0.25f, 0.6f}) {
    const std::vector<_vec2d> smooth = drawJaggedLoop(d(), s);
    ASSERT_GT(smooth.size(), 20u) << s;
    EXPECT_LT(radiusSpread(smooth), 3.0) << s;
    double turned = 0;  // how far round the centre the path goes
    const double pi = 3.14159265358979323846;
    auto bearing = [](_vec2d p) { return std::atan2(p.y - 50, p.x - 50); };
    for (size_t i = 1; i < smooth.size(); ++i) {
      double a = bearing(smooth[i]) - bearing(smooth[i - 1]);
      if (a > pi) a -= 2 * pi;
      if (a < -pi) a += 2 * pi;
      turned += a;
    }
    EXPECT_GT(turned, 5.0) << s;
    d().cut.lassoPts.clear();
  }
  // A closed path does not move.
  d().cut.lassoOpen = 0;
  _lassostab st;
  lassoStabilizer(d(), st, {{10, 10}, {10, 10}, 1, 0, 1});
  EXPECT_EQ(d().cut.lassoCount(), 0);
}

TEST_F(SelectionTest, LassoAutoActionDeleteWithCtrlIsOneUndo) {
  open(40, 40);
  const uint8_t red[4] = {200, 0, 0, 255};
  paintRect(d().layers[0], 0, 0, 40, 40, red);
  selopt.lassoAutoAction = 1;
  selkeys.ctrl = 1;
  selopt.antialias = 0;
  const int pos = d().ctrlz.pos;
  d().cut.lassoPts = {5, 5, 30, 5, 30, 30, 5, 30};
  d().selectLasso(39);
  EXPECT_EQ(pixelAt(d().layers[0], 15, 15)[3], 0);   // deleted, not filled
  EXPECT_EQ(pixelAt(d().layers[0], 35, 35)[3], 255);
  EXPECT_EQ(d().selection, nullptr);                 // the action drops the selection
  ASSERT_GT(d().ctrlz.pos, pos);
  undoOnce();
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(pixelAt(d().layers[0], 15, 15)[3], 255);
  EXPECT_EQ(d().selection, nullptr);
}

// Auto action 4 cuts the selected pixels into a new layer above the current
// one, which stays current; over transparent pixels nothing is cut, no layer
// comes and the selection stays.
TEST_F(SelectionTest, LassoAutoActionCutMovesThePixelsToANewLayerAbove) {
  open(40, 40);
  static std::wstring said;
  said.clear();
  messageBoxHook = [](const wchar_t* text, const wchar_t*, int) {
    said = text;
    return 1;
  };
  delete[] clip.pixels;
  clip.pixels = nullptr;
  clip.hasContent = false;
  const uint8_t red[4] = {200, 0, 0, 255};
  paintRect(d().layers[0], 0, 0, 20, 40, red);
  selopt.lassoAutoAction = 4;
  selopt.antialias = 0;
  const int pos = d().ctrlz.pos;
  d().cut.lassoPts = {5, 5, 30, 5, 30, 30, 5, 30};
  d().selectLasso(39);
  ASSERT_EQ(d().layersCount, 2);
  EXPECT_EQ(d().currentLayer, 0) << "the layer cut from stays current";
  const _layer& above = d().layers[d().findId(1)];
  EXPECT_EQ(pixelAt(d().layers[0], 15, 15)[3], 0);
  EXPECT_EQ(pixelAt(d().layers[0], 2, 15)[3], 255);
  EXPECT_EQ(pixelAt(above, 15, 15), (std::vector<uint8_t>{200, 0, 0, 255}));
  EXPECT_EQ(pixelAt(above, 2, 15)[3], 0);
  EXPECT_EQ(d().selection, nullptr);
  while (d().ctrlz.pos > pos) undoOnce();
  EXPECT_EQ(d().layersCount, 1);
  EXPECT_EQ(pixelAt(d().layers[0], 15, 15)[3], 255);

  // Over the transparent half: refused, the selection stays and shows.
  d().cut.lassoPts = {24, 5, 38, 5, 38, 30, 24, 30};
  d().selectLasso(39);
  EXPECT_FALSE(said.empty());
  EXPECT_EQ(d().layersCount, 1);
  EXPECT_EQ(sel(30, 20), 255);
  EXPECT_FALSE(d().selectionOutline.empty());
  messageBoxHook = nullptr;
}

// ======== Flood fill ================================================================

namespace {

// A composite source of one colour with single pixels changed.
struct Canvas {
  int W, H;
  std::vector<uint8_t> px;
  Canvas(int w, int h, uint8_t grey) : W(w), H(h), px(size_t(w) * h * 4, grey) {}
  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = &px[(size_t(y) * W + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  }
  _floodsource source() const {
    _floodsource s;
    s.composite = px.data();
    s.W = W, s.H = H;
    return s;
  }
};

_floodsettings plain(int tolerance) {
  _floodsettings s;
  s.tolerance = tolerance;
  s.antialias = false;
  return s;
}

}  // namespace

TEST(FloodRegion, ToleranceIsStrict) {
  Canvas c(4, 1, 100);
  c.set(1, 0, 129, 100, 100);  // 29 apart
  c.set(2, 0, 130, 100, 100);  // 30 apart
  c.set(3, 0, 120, 120, 120);  // 20 in each channel: trunc(60 x 0.333) = 19
  const _floodsource s = c.source();
  const _rgba seed = floodSeed(s, 0, 0, false);
  EXPECT_TRUE(floodMatches(s, seed, 1, 0, 30));
  EXPECT_FALSE(floodMatches(s, seed, 2, 0, 30));
  EXPECT_TRUE(floodMatches(s, seed, 3, 0, 30));
  // Tolerance 0: only the seed.
  Canvas flat(10, 10, 50);
  std::vector<uint8_t> m(100, 0);
  floodRegion(flat.source(), 4, 4, floodSeed(flat.source(), 4, 4, false), plain(0), m.data());
  int n = 0;
  for (uint8_t v : m) n += v == 255;
  EXPECT_EQ(n, 1);
}

TEST(FloodRegion, TransparentLayerPixelsMatchByAlpha) {
  _layer l;
  l.init(64, 64, 0);
  const uint8_t ink[4] = {0, 0, 0, 255};
  paintRect(l, 0, 10, 64, 11, ink);  // a line across
  _floodsource s;
  s.layer = &l;
  s.W = s.H = 64;
  std::vector<uint8_t> m(64 * 64, 0);
  floodRegion(s, 5, 5, floodSeed(s, 5, 5, false), plain(30), m.data());
  EXPECT_EQ(m[0], 255);          // unallocated pixels join a transparent seed
  EXPECT_EQ(m[10 * 64 + 3], 0);  // the line stops it
  EXPECT_EQ(m[20 * 64 + 3], 0);
  l.freeTiles();
}

TEST(FloodRegion, CloseGapsKeepsABrokenRingFromLeaking) {
  // A ring two pixels wide, longer than a boundary walk of 300 steps, with
  // a gap of three rows at its right.
  const int W = 160, H = 160;
  Canvas c(W, H, 255);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const double r = std::hypot(x + 0.5 - 80, y + 0.5 - 80);
      if (r >= 58 && r < 60 && !(x > 130 && std::abs(y + 0.5 - 80) < 1.5)) c.set(x, y, 0, 0, 0);
    }
  for (int gaps : {0, 5}) {
    std::vector<uint8_t> m(W * H, 0);
    _floodsettings s = plain(30);
    s.closeGaps = gaps;
    floodRegion(c.source(), 80, 80, floodSeed(c.source(), 80, 80, false), s, m.data());
    EXPECT_EQ(m[80 * W + 80], 255);
    EXPECT_EQ(m[2 * W + 2] == 255, gaps == 0) << "gaps " << gaps;
  }
}

TEST(FloodRegion, GrowAddsARimButNeverTheBorder) {
  const int W = 20, H = 20;
  std::vector<uint8_t> m(W * H, 0);
  m[10 * W + 10] = 255;
  m[1 * W + 1] = 255;
  zatravka(2, m.data(), W, H);
  EXPECT_EQ(m[10 * W + 12], 255);
  EXPECT_EQ(m[12 * W + 12], 255);  // 8-connected
  EXPECT_EQ(m[10 * W + 13], 0);
  EXPECT_EQ(m[0], 0);              // border pixels never grow
  EXPECT_EQ(m[2 * W + 2], 255);
}

TEST(FloodRegion, FindWayStopsWhenItsListIsFull) {
  // A solid boundary region: a walk of 300 steps could visit far more
  // pixels than its list holds.
  const int W = 400, H = 400;
  std::vector<uint8_t> m(W * H, 1);
  std::vector<int32_t> stack, visited;
  EXPECT_FALSE(findWay(0, (H - 1) * W + W - 1, m.data(), W, H, stack, visited));
  EXPECT_EQ(int(visited.size()), kFindWayVisited);
  for (uint8_t v : m) ASSERT_EQ(v, 1);  // every visited pixel is set back
  // A near target is still found.
  EXPECT_TRUE(findWay(0, 5, m.data(), W, H, stack, visited));
}

TEST_F(SelectionTest, WandIntersectWithHalfSelectionRemovesIt) {
  open(20, 20);
  setMask(std::vector<uint8_t>(400, 128));
  d().Paint(5, 5, 110);
  EXPECT_EQ(d().selection, nullptr);
  d().Paint(5, 5, 28);
  EXPECT_EQ(selectedCount(), 400);
}
