// The warp mesh without a document: reset, free editing, mirrored edits,
// presets, the grid evaluation and the resampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "deform/warp_mesh.h"
#include "foundation/maths.h"

namespace {

// Corners in the order the mesh takes them: top-left, top-right, bottom-right, bottom-left. Edge k
// runs from c[k] to c[(k + 1) % 4], which the distance loop of the feathering test relies on.
struct Frame {
  _vec2d c[4];
};

// x2 and y2 are the far edges, not the last pixels: rect(10, 20, 40, 41) holds 30 by 21 pixels,
// the last of them at (39, 40).
Frame rect(double x1, double y1, double x2, double y2) { return {{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}}; }

_vec2d centreOf(const Frame& f) {
  return {(f.c[0].x + f.c[1].x + f.c[2].x + f.c[3].x) / 4, (f.c[0].y + f.c[1].y + f.c[2].y + f.c[3].y) / 4};
}

// cols and rows are the size of the source picture and need not match the frame; a larger frame
// stretches the picture. The points are placed here but the grid is not evaluated, so a test that
// reads grid or the out bounds calls calculate first.
_warptool makeTool(const Frame& f, int cols, int rows) {
  _warptool w;
  w.cols = cols, w.rows = rows;
  EXPECT_TRUE(w.sizeGrid(cols, rows));
  w.resetPosition(f.c);
  return w;
}

// A tolerance of 0 asks for exactly equal coordinates, which the tests use for points that must
// not have been touched.
void expectNear(_vec2d a, _vec2d b, double tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// The bottom edge is taken from c[3] to c[2], against the corner order, so that u runs left to
// right on both edges. Swapping them would cross the frame.
_vec2d bil(const Frame& f, double u, double v) {
  const _vec2d top = lerp(f.c[0], f.c[1], u), bottom = lerp(f.c[3], f.c[2], u);
  return lerp(top, bottom, v);
}

_vec2d diff(_vec2d a, _vec2d b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

TEST(WarpMesh, ResetPutsEveryPointOnTheThirdsOfTurnedAndPerspectiveFrames) {
  const double s = std::sin(0.4), c = std::cos(0.4);
  // A 200 by 90 rectangle turned by 0.4 radians about its first corner.
  const Frame turned{{{100, 100}, {100 + 200 * c, 100 + 200 * s}, {100 + 200 * c - 90 * s, 100 + 200 * s + 90 * c},
                      {100 - 90 * s, 100 + 90 * c}}};
  // No two sides are parallel here, so handles placed by adding edge vectors, which would pass on
  // the turned rectangle, miss their thirds.
  const Frame perspective{{{10, 20}, {310, 5}, {280, 260}, {40, 200}}};
  for (const Frame& f : {turned, perspective}) {
    _warptool w = makeTool(f, 60, 30);
    for (int k = 0; k < 4; ++k) expectNear(w.corners[k], f.c[k], 1e-9, "corner");
    for (int k = 0; k < 8; ++k) {
      // The tables hold u and v as counts of thirds, hence the division by 3.0 below.
      const _warpnominal h = kWarpHandleAt[k], i = kWarpInnerAt[k];
      expectNear(w.handles[k], bil(f, h.u / 3.0, h.v / 3.0), 1e-9, "edge handle");
      expectNear(w.innerHandles[k], bil(f, i.u / 3.0, i.v / 3.0), 1e-9, "inner handle");
    }
    // Eight inner handles share four places, two to a place. A reset must give both of a pair the
    // identical point, not just a near one.
    for (auto [a, b] : {std::pair{0, 7}, {1, 2}, {3, 4}, {5, 6}}) expectNear(w.innerHandles[a], w.innerHandles[b], 0, "pair");
    EXPECT_TRUE(w.active);
  }
}

TEST(WarpMesh, BendHandleStartsAboveTheCentreAndMemoryClearsTwice) {
  const Frame f = rect(0, 0, 120, 101);
  for (int m = 1; m <= 6; ++m) {
    _warptool w = makeTool(f, 120, 101);
    const _vec2d centre = centreOf(f);
    w.switchToMode(m, centre, f.c);
    // The full range is half of the 101 rows rounded down, 50. Mode 2 starts at 101 / 2.4 = 42.08
    // instead, so its bend is 42.08 / 50 = 0.84 where the others begin at 1.
    const double h = m == 2 ? 101 / 2.4 : 50;
    EXPECT_NEAR(w.bendHandle.y, centre.y - h, 1e-9) << m;
    EXPECT_EQ(w.bendHandle.x, centre.x);
    EXPECT_NEAR(w.bend, m == 2 ? (101 / 2.4) / 50 : 1.0, 1e-9) << m;
    w.clearMemory();
    // The second call finds the memory already released and must do no harm. The capacity check
    // below tells released storage from a vector that was merely emptied.
    w.clearMemory();
    EXPECT_TRUE(w.grid.empty());
    EXPECT_EQ(w.grid.capacity(), 0u);
  }
  _warptool never;
  never.clearMemory();
  EXPECT_TRUE(never.accum.empty());
}

TEST(WarpMesh, FreeMoveWeightsByGrabPosition) {
  const Frame f = rect(0, 0, 300, 300);
  const _vec2d d{10, -4};
  {
    _warptool w = makeTool(f, 300, 300);
    const _warptool before = w;
    w.freeMoveStart = {0.5, 0.5};
    w.freeMove(d);
    // Each inner handle moves by 0.8143 d and by half of its partner's move.
    for (int k = 0; k < 8; ++k) {
      const _vec2d m = diff(w.innerHandles[k], before.innerHandles[k]);
      // With d.x = 10 the move is 1.5 x 0.8143 x 10 = 12.21, more than the drag itself, because
      // the partner's half comes on top.
      EXPECT_NEAR(m.x, 1.5 * 0.8143 * d.x, 0.001) << k;
      EXPECT_NEAR(m.y, 1.5 * 0.8143 * d.y, 0.001) << k;
    }
    for (int k = 0; k < 4; ++k) expectNear(w.corners[k], before.corners[k], 0, "corner stays");
  }
  {
    _warptool w = makeTool(f, 300, 300);
    const _warptool before = w;
    w.freeMoveStart = {0.1, 0.1};
    w.freeMove(d);
    // A grab at (0.1, 0.1) lies in the top-left cell: the nearest corner moves by 10.15 for a drag
    // of 10, slightly ahead of the pointer.
    EXPECT_NEAR(diff(w.corners[0], before.corners[0]).x, 1.015 * d.x, 1e-9);
    EXPECT_NEAR(diff(w.handles[0], before.handles[0]).x, 0.9308 * d.x, 0.001);
    EXPECT_NEAR(diff(w.handles[7], before.handles[7]).y, 0.9308 * d.y, 0.001);
    // I0: its own 0.0351 plus the follow-up of H7; I1: half of I0's own move
    // plus the far follow-up of H7.
    const double h = 0.93084, i0 = 0.035052;
    // In numbers: 0.0351 + 0.2963 x 0.9308 = 0.3109, so I0 moves by 3.11. I1 gets 0.0175 + 0.0345
    // = 0.052, a move of 0.52.
    EXPECT_NEAR(diff(w.innerHandles[0], before.innerHandles[0]).x, (i0 + 0.2963 * h) * d.x, 0.002);
    EXPECT_NEAR(diff(w.innerHandles[1], before.innerHandles[1]).x, (i0 / 2 + 0.0370333 * h) * d.x, 0.002);
    for (int k = 1; k < 4; ++k) expectNear(w.corners[k], before.corners[k], 0, "other corners");
  }
  // On u = 2/3 the right cell applies as well: I1 takes the centre cell's
  // weight 1.3125 and the right cell's 1.4375.
  for (auto [u, w1] : {std::pair{2 / 3.0, 2.75}, {2 / 3.0 - 1e-12, 1.3125}}) {
    _warptool w = makeTool(f, 300, 300);
    const _vec2d i1 = w.innerHandles[1];
    // Exactly 2/3 belongs to both cells and gives 1.3125 + 1.4375 = 2.75; a hair less belongs to
    // the centre cell alone. The expected move therefore drops from 27.5 to 13.125 across the
    // border.
    w.freeMoveStart = {u, 0.5};
    w.freeMove(d);
    EXPECT_NEAR(diff(w.innerHandles[1], i1).x, w1 * d.x, 1e-6) << u;
  }
  // On v = 1/3 left of the centre no cell takes the grab.
  {
    _warptool w = makeTool(f, 300, 300);
    const _warptool before = w;
    w.freeMoveStart = {0.2, 1 / 3.0};
    w.freeMove(d);
    for (int k = 0; k < 8; ++k) {
      expectNear(w.handles[k], before.handles[k], 0, "edge");
      expectNear(w.innerHandles[k], before.innerHandles[k], 0, "inner");
    }
  }
}

TEST(WarpMesh, MirroredCornerDrags) {
  const Frame f = rect(100, 100, 400, 300);
  const _vec2d q{400, 100}, p{450, 100};
  {
    _warptool w = makeTool(f, 300, 200);
    w.mirrorX = true;
    // dragKind 0 makes handleIndex a corner, dragKind 1 an edge handle. The test moves the dragged
    // point itself; makeSymmetry gets its new and old place and moves the partners.
    w.handleIndex = 1, w.dragKind = 0;
    w.corners[1] = p;
    w.makeSymmetry(0, p, q, false, false, f.c);
    expectNear(w.corners[0], {50, 100}, 1e-4, "left-right partner");
    expectNear(w.corners[2], f.c[2], 0, "no vertical mirror");
  }
  {
    _warptool w = makeTool(f, 300, 200);
    w.mirrorX = w.mirrorY = true;
    w.handleIndex = 1, w.dragKind = 0;
    // The drag is (30, -20). The left-right partner takes (-30, -20), the top-bottom one (30, 20)
    // and the diagonal one (-30, 20), each added to its own corner of the frame.
    const _vec2d p2{430, 80};
    w.corners[1] = p2;
    w.makeSymmetry(0, p2, q, false, false, f.c);
    expectNear(w.corners[3], {70, 320}, 1e-3, "diagonal by -d");
    expectNear(w.corners[0], {70, 80}, 1e-3, "left-right");
    expectNear(w.corners[2], {430, 320}, 1e-3, "top-bottom");
  }
  {
    // Shift mirrors this edit only.
    _warptool w = makeTool(f, 300, 200);
    w.handleIndex = 0, w.dragKind = 1;
    const _vec2d h0 = w.handles[0], h1 = w.handles[1];
    w.handles[0] = {h0.x + 5, h0.y};
    w.makeSymmetry(0, {h0.x + 5, h0.y}, h0, true, false, f.c);
    expectNear(w.handles[1], {h1.x - 5, h1.y}, 1e-4, "shift mirror");
    // The shift argument must not leave the mirror switched on for the next drag.
    EXPECT_FALSE(w.mirrorX);
    _warptool v = makeTool(f, 300, 200);
    v.handleIndex = 0, v.dragKind = 1;
    // Handle 0 is not written this time, since only the partner is looked at: without shift or a
    // mirror flag it stays.
    v.makeSymmetry(0, {h0.x + 5, h0.y}, h0, false, false, f.c);
    expectNear(v.handles[1], h1, 0, "no mirror");
  }
}

TEST(WarpPresets, ArcBendsAsDescribed) {
  const Frame f = rect(100, 200, 400, 350);
  const _vec2d centre = centreOf(f);
  _warptool w = makeTool(f, 300, 150);
  w.switchToMode(6, centre, f.c);
  ASSERT_NEAR(w.bend, 1, 1e-12);
  const double tol = 0.01;
  // At full bend the upper corners go out by half the width, 150, and down by the whole height,
  // 150, while the lower two keep their places.
  expectNear(w.corners[0], {-50, 350}, tol, "C0");
  expectNear(w.corners[1], {550, 350}, tol, "C1");
  expectNear(w.corners[2], {400, 350}, tol, "C2");
  expectNear(w.corners[3], {100, 350}, tol, "C3");
  expectNear(w.handles[0], {-50, -50}, tol, "H0");
  expectNear(w.handles[1], {550, -50}, tol, "H1");
  expectNear(w.handles[4], {400, 150}, tol, "H4");
  expectNear(w.handles[5], {100, 150}, tol, "H5");
  // The range is 75 pixels, so 1000 below the centre is far past it and the bend must stop at -1.
  // The shape is then the first one mirrored about y = 275: C1 at y = 350 becomes C2 at 550 - 350
  // = 200, and H1 at -50 becomes H4 at 600.
  w.bendHandle.y = centre.y + 1000;
  w.setForms(0, centre, f.c);
  ASSERT_NEAR(w.bend, -1, 1e-12);
  expectNear(w.corners[2], {550, 200}, tol, "C2");
  expectNear(w.corners[3], {-50, 200}, tol, "C3");
  expectNear(w.handles[0], {100, 400}, tol, "H0");
  expectNear(w.handles[1], {400, 400}, tol, "H1");
  expectNear(w.handles[4], {550, 600}, tol, "H4");
  expectNear(w.handles[5], {-50, 600}, tol, "H5");
}

TEST(WarpPresets, SphereFisheyeFlatAndCornerKeeping) {
  {
    const Frame sq = rect(0, 0, 300, 300);
    _warptool w = makeTool(sq, 300, 300);
    w.switchToMode(1, centreOf(sq), sq.c);
    // From (100, 0) the handle moves outward by 84.375 and towards the corner by 15.625. The frame
    // is square, so H7 is the same point with x and y swapped.
    expectNear(w.handles[0], {84.375, -84.375}, 0.01, "H0");
    expectNear(w.handles[7], {-84.375, 84.375}, 0.01, "H7");
  }
  const Frame f = rect(100, 200, 400, 350);
  const _vec2d centre = centreOf(f);
  {
    _warptool w = makeTool(f, 300, 150);
    w.switchToMode(2, centre, f.c);
    // 150 / 2.4 = 62.5 over a range of 75.
    EXPECT_NEAR(w.bend, 0.8333, 0.0001);
  }
  for (int m = 1; m <= 6; ++m) {
    _warptool w = makeTool(f, 300, 150);
    const _warptool reset = w;
    w.switchToMode(m, centre, f.c);
    // Mode 6 is the arc, which moves its corners on purpose.
    if (m != 6)
      for (int k = 0; k < 4; ++k) expectNear(w.corners[k], f.c[k], 1e-9, "corners kept");
    if (m != 2 && m != 6) {
      bool bent = false;
      for (int k = 0; k < 8; ++k) bent = bent || getgipd(w.handles[k], reset.handles[k]) > 1;
      EXPECT_TRUE(bent) << m;
    }
    // With the handle level with the centre the bend is 0. The points must come back to the reset
    // mesh from whatever the preset did, including the arc's moved corners, so no bend may build
    // up over repeated calls.
    w.bendHandle.y = centre.y;
    w.setForms(0, centre, f.c);
    EXPECT_EQ(w.bend, 0);
    for (int k = 0; k < 4; ++k) expectNear(w.corners[k], reset.corners[k], 1e-4, "flat corner");
    for (int k = 0; k < 8; ++k) {
      expectNear(w.handles[k], reset.handles[k], 1e-4, "flat handle");
      expectNear(w.innerHandles[k], reset.innerHandles[k], 1e-4, "flat inner");
    }
  }
  // One row of pixels has no bend range: the preset stays flat.
  const Frame thin = rect(0, 0, 90, 1);
  _warptool w = makeTool(thin, 90, 1);
  w.switchToMode(3, centreOf(thin), thin.c);
  // Half of one row rounds down to 0. Dividing the handle's distance by that range would put
  // infinities or NaN into the handles, which the next check would catch.
  EXPECT_EQ(w.bend, 0);
  EXPECT_TRUE(std::isfinite(w.handles[0].x));
}

TEST(WarpGrid, ResetMeshMapsPixelsToThemselves) {
  const Frame f = rect(10, 20, 40, 41);
  _warptool w = makeTool(f, 30, 21);
  w.calculate();
  // The grid is indexed by column, then row, the other way round from the row-by-row pixel
  // buffers. The last column lies at 39, one pixel short of the frame's edge at 40.
  for (int c = 0; c < 30; ++c)
    for (int r = 0; r < 21; ++r) expectNear(w.grid[size_t(c)].points[size_t(r)], {10.0 + c, 20.0 + r}, 1e-9, "pixel");
  // Bounds truncate the points, which may lie a rounding below a whole pixel.
  EXPECT_NEAR(w.outx1, 0, 1);
  // The bounds reach 10 pixels past the points: 10 - 10 = 0 on the left, 20 - 10 = 10 at the top
  // and 39 + 10 = 49 on the right.
  EXPECT_NEAR(w.outy1, 10, 1);
  EXPECT_EQ(w.outx2, 49);
  EXPECT_EQ(w.outw, w.outx2 - w.outx1);
  // A corner moved by 2.0 counts as unmoved; beyond it the last column lands on the right curve.
  for (auto [by, onCurve] : {std::pair{2.0, false}, {2.01, true}}) {
    _warptool m = makeTool(f, 30, 21);
    m.corners[1].x += by;
    m.calculate();
    // After a move of 2.0 the last column still stops a step short of the edge, below 41.5; after
    // 2.01 it sits on the edge at 42.01.
    const double x = m.grid[29].points[0].x;
    if (onCurve) EXPECT_NEAR(x, 40 + by, 1e-9);
    else EXPECT_LT(x, 40 + by - 0.5);
  }
}

TEST(WarpGrid, PreviewQualityByPerimeter) {
  // The perimeters are 4000, 4001, 7000, 15000 and 15002. Exactly 4000 and exactly 15000 still get
  // the smaller step.
  EXPECT_EQ(_warptool::previewStep(rect(0, 0, 1000, 1000).c), 0);
  EXPECT_EQ(_warptool::previewStep(rect(0, 0, 1000, 1000.5).c), 5);
  EXPECT_EQ(_warptool::previewStep(rect(0, 0, 1750, 1750).c), 5);
  EXPECT_EQ(_warptool::previewStep(rect(0, 0, 3750, 3750).c), 10);
  EXPECT_EQ(_warptool::previewStep(rect(0, 0, 3750, 3751).c), 30);
}

namespace {

// Four bytes a pixel, rows packed without padding.
std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> v(size_t(w) * h * 4);
  for (size_t i = 0; i < v.size(); i += 4) v[i] = r, v[i + 1] = g, v[i + 2] = b, v[i + 3] = a;
  return v;
}

// The order matters: calculate sets the out bounds, prepareAccum makes the buffer for that box,
// and resampleFull fills it. The wide limits clip nothing away. A failed ASSERT leaves only this
// helper, not the test that called it.
void resample(_warptool& w, const uint8_t* src) {
  w.calculate();
  ASSERT_TRUE(w.prepareAccum(w.outx1, w.outy1, w.outx2, w.outy2));
  w.resampleFull(src, -1e9, -1e9, 1e9, 1e9);
}

}  // namespace

TEST(WarpResample, FlatMeshReproducesThePixels) {
  const int cols = 30, rows = 21;
  std::vector<uint8_t> src(size_t(cols) * rows * 4);
  // Neighbouring bytes differ, so a picture shifted by a pixel or with swapped channels cannot
  // match. Alpha is then set to 255 to keep the canvas value 7 from blending in.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 37 % 251);
  for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
  _warptool w = makeTool(rect(10, 20, 40, 41), cols, rows);
  resample(w, src.data());
  const int W = 64, H = 64;
  std::vector<uint8_t> canvas(size_t(W) * H * 4, 7);
  w.drawFull(canvas.data(), W, H, 0, 0, W, H);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(canvas[(size_t(20 + r) * W + 10 + c) * 4 + ch], src[(size_t(r) * cols + c) * 4 + ch]) << c << "," << r;
  // One pixel above the first row and one right of the last column: the margin of the buffer must
  // not paint over the canvas.
  EXPECT_EQ(canvas[(size_t(19) * W + 10) * 4], 7);
  EXPECT_EQ(canvas[(size_t(20) * W + 40) * 4], 7);
}

TEST(WarpResample, GizmoMapsTheGridOntoTheFrameQuad) {
  // The bilinear map takes the lifted rectangle's corners to the quad's,
  // shifted so that its smallest x and y are 0; the middle to their mean.
  const _vec2d q[4] = {{5, 3}, {25, 1}, {30, 18}, {2, 20}};
  _warptool g;
  // The smallest x and y are 2 and 1, so (5, 3) maps to (3, 2). The mean of the corners is (15.5,
  // 10.5), shifted (13.5, 9.5), and is expected as (14, 10).
  g.calcGizmo(q, 40, 30);
  ASSERT_TRUE(g.gizmoOn);
  const struct {
    double c, r;
    int x, y;
  } points[] = {{0, 0, 3, 2}, {40, 0, 23, 0}, {40, 30, 28, 17}, {0, 30, 0, 19}, {20, 15, 14, 10}};
  for (const auto& p : points) {
    int sx = -1, sy = -1;
    g.gizmoSource(p.c, p.r, &sx, &sy);
    EXPECT_EQ(sx, p.x) << p.c << "," << p.r;
    EXPECT_EQ(sy, p.y) << p.c << "," << p.r;
  }
  g.calcGizmo(q, 0, 30);
  EXPECT_FALSE(g.gizmoOn);
  // The map is switched on again first, so that the null quad is seen to switch it off.
  g.calcGizmo(q, 40, 30);
  g.calcGizmo(nullptr, 40, 30);
  EXPECT_FALSE(g.gizmoOn);

  // A quad over the top-left quarter: every splat and cell sample reads the
  // red corner through the map, so the whole warped picture is red.
  const int n = 20;
  std::vector<uint8_t> src = solid(n, n, 0, 0, 255, 255);
  // The red block is 12 wide for a quad of 10, so samples rounded onto or just past the quad's
  // border still read red.
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) src[(size_t(r) * n + c) * 4] = 255, src[(size_t(r) * n + c) * 4 + 2] = 0;
  // The first frame has the picture's own size; the second doubles it, which leaves gaps between
  // the grid points for the cell samples to fill.
  for (const Frame& f : {rect(10, 10, 30, 30), rect(10, 10, 50, 50)}) {
    _warptool w = makeTool(f, n, n);
    const _vec2d quarter[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    w.calcGizmo(quarter, n, n);
    resample(w, src.data());
    int covered = 0;
    for (int y = int(f.c[0].y) + 1; y < int(f.c[2].y) - 1; ++y)
      for (int x = int(f.c[0].x) + 1; x < int(f.c[2].x) - 1; ++x) {
        const float* s = &w.accum[size_t(w.accAt(x, y))];
        if (s[3] == 0) continue;
        ++covered;
        ASSERT_NEAR(s[0], 255, 3) << x << "," << y;
        ASSERT_NEAR(s[2], 0, 3) << x << "," << y;
      }
    // Empty pixels were skipped above, so this count keeps an empty result from passing. The
    // smaller frame has 18 x 18 = 324 pixels to check.
    EXPECT_GT(covered, 300);
  }
}

TEST(WarpResample, StretchedMeshLeavesNoHoleAndTransparencyDoesNotTint) {
  const int cols = 12, rows = 9;
  std::vector<uint8_t> src = solid(cols, rows, 255, 0, 0, 255);
  // The right half becomes transparent black. Averaging colour without regard to alpha would
  // darken the red where the halves meet.
  for (int r = 0; r < rows; ++r)
    for (int c = 6; c < cols; ++c) std::memset(&src[(size_t(r) * cols + c) * 4], 0, 4);
  _warptool w = makeTool(rect(10, 10, 46, 37), cols, rows);
  resample(w, src.data());
  // The search runs between the outer grid points, not the frame's edges, because the last column
  // and row stop short of those.
  const _vec2d first = w.grid[0].points[0], last = w.grid[cols - 1].points[rows - 1];
  int partial = 0;
  for (int y = int(first.y); y <= int(last.y); ++y)
    for (int x = int(first.x); x <= int(last.x); ++x) {
      const int64_t k = w.accAt(x, y);
      ASSERT_GE(k, 0);
      EXPECT_GT(w.weights[size_t(k) + 3], 0) << x << "," << y;
      const float* s = &w.accum[size_t(k)];
      if (s[3] > 0 && s[3] < 255) {
        ++partial;
        // The accumulated colour is not multiplied by alpha: a half transparent pixel still holds
        // red 255.
        EXPECT_NEAR(s[0], 255, 0.01) << x;
        EXPECT_NEAR(s[1], 0, 0.01) << x;
      }
    }
  EXPECT_GT(partial, 0);
}

TEST(WarpResample, OnlyTurnedEdgesAreFeathered) {
  const int n = 60;
  const std::vector<uint8_t> src = solid(n, n, 255, 255, 255, 255);
  auto partialPixels = [&](const Frame& f, double* farthest) {
    _warptool w = makeTool(f, n, n);
    resample(w, src.data());
    int count = 0;
    *farthest = 0;
    for (int y = w.accY; y < w.accY + w.accH; ++y)
      for (int x = w.accX; x < w.accX + w.accW; ++x) {
        const float a = w.accum[size_t(w.accAt(x, y)) + 3];
        // Only partly covered pixels count; empty and practically opaque ones are passed over.
        if (a <= 0 || a >= 254.5f) continue;
        ++count;
        // Distance to the nearest frame edge.
        double best = 1e9;
        for (int k = 0; k < 4; ++k) {
          const _vec2d p = f.c[k], q = f.c[(k + 1) % 4];
          best = std::min(best, getVisota(p.x, p.y, x + 0.5, y + 0.5, q.x, q.y));
        }
        *farthest = std::max(*farthest, best);
      }
    return count;
  };
  double far = 0;
  EXPECT_EQ(partialPixels(rect(20, 20, 80, 80), &far), 0);
  // A 60 pixel square turned by 5 degrees has an outline of 240 pixels, so over 100 soft ones are
  // expected, and the limit of 2.5 keeps the softening at the edges.
  const double a = 5 * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  const Frame turned{{{50, 40}, {50 + n * c, 40 + n * s}, {50 + n * c - n * s, 40 + n * s + n * c}, {50 - n * s, 40 + n * c}}};
  EXPECT_GT(partialPixels(turned, &far), 100);
  EXPECT_LT(far, 2.5);
}

TEST(WarpResample, CoarsePreviewCoversTheMeshAndClosesSingleGaps) {
  const int n = 60;
  const std::vector<uint8_t> src = solid(n, n, 0, 200, 0, 255);
  _warptool w = makeTool(rect(10, 10, 130, 130), n, n);  // twice the size
  // Both settings are in place before calculate runs, and the full path further down calls
  // calculate again after clearing fast.
  w.fast = true;
  w.step = 5;
  w.calculate();
  const int W = 150, H = 150;
  std::vector<uint8_t> canvas(size_t(W) * H * 4, 9);
  ASSERT_TRUE(w.prepareAccum(w.outx1, w.outy1, w.outx2, w.outy2));
  w.addcutdFast_superfast(src.data(), canvas.data(), W, H, 0, 0, W, H);
  int green = 0, untouched = 0;
  for (int y = 15; y < 120; ++y)
    for (int x = 15; x < 120; ++x) {
      const uint8_t* p = &canvas[(size_t(y) * W + x) * 4];
      green += p[1] == 200;
      untouched += p[1] == 9;
    }
  EXPECT_EQ(untouched, 0);
  // The 105 by 105 window lies wholly inside the mesh, so a single hole or blended pixel breaks
  // the count.
  EXPECT_EQ(green, 105 * 105);
  EXPECT_EQ(canvas[(size_t(5) * W + 5) * 4 + 1], 9);

  // A handle that is not a number: the cells it reaches give no samples
  // (the others may still draw), and the full path splats none of them.
  _warptool bad = makeTool(rect(10, 10, 130, 130), n, n);
  bad.handles[0].x = std::nan("");
  bad.fast = true;
  bad.step = 5;
  bad.calculate();
  std::vector<uint8_t> clean(size_t(W) * H * 4, 9);
  // The box is given by hand, since bounds taken from points that are not numbers could not be
  // relied on.
  ASSERT_TRUE(bad.prepareAccum(0, 0, W, H));
  bad.addcutdFast_superfast(src.data(), clean.data(), W, H, 0, 0, W, H);
  // (A closed gap blends at alpha 255 x 1/255, a hair under 1: 199.)
  for (size_t k = 1; k < clean.size(); k += 4) ASSERT_TRUE(clean[k] == 9 || clean[k] >= 199) << k / 4 << ": " << int(clean[k]);
  bad.fast = false;
  bad.calculate();
  ASSERT_TRUE(bad.prepareAccum(0, 0, W, H));
  bad.resampleFull(src.data(), -1e9, -1e9, 1e9, 1e9);
  // One NaN added to a pixel's sum would stay there through later splats, so a single bad sample
  // shows up here.
  for (size_t k = 0; k < bad.accum.size(); ++k) ASSERT_TRUE(std::isfinite(bad.accum[k])) << k;
}
