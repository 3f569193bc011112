// The free transform: lifting, the frame and its handles, the preview, the
// final resampling, the step undo, frame-only mode and layer snapping, on
// small documents.
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "../common/layer_paint.h"
#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "app/app_globals.h"
#include "app/commands.h"
#include "app/selection_command_slots.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "selection/free_transform.h"
#include "selection/transform_gizmo.h"
#include "selection/transform_internal.h"
#include "selection_fixture.h"

using layerpaint::kRed;

namespace {

// A pointer event for the frame handlers.
_cutinput at(double x, double y, double ox, double oy, bool button = true) {
  _cutinput in;
  in.p = {x, y};
  in.o = {ox, oy};
  in.press = {ox, oy};
  in.button = button;
  return in;
}

std::vector<uint8_t> layerBytes(const _layer& l, int W, int H) {
  std::vector<uint8_t> out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto p = pixelAt(l, x, y);
      out.insert(out.end(), p.begin(), p.end());
    }
  return out;
}

}  // namespace

class TransformTest : public SelectionTest {
 protected:
  _layer& L() { return d().layers[d().currentLayer]; }
  _cut& C() { return d().cut; }
  // A drag of the handle under (x0, y0) to (x1, y1) as one step of the step undo.
  void drag(double x0, double y0, double x1, double y1, _cutinput base = {}) {
    base.p = {x0, y0}, base.o = {x0, y0}, base.press = {x0, y0}, base.button = false;
    int t = C().getMessage(d(), 512, base, kToolTransform);
    t = C().getMessage(d(), 513, base, t);
    C().stepUndo.getMessage(d(), 513, t);
    base.p = {x1, y1}, base.button = true;
    C().getMessage(d(), 512, base, t);
    C().stepUndo.getMessage(d(), 514, t);
  }
};

// ======== Lifting ===================================================================

TEST_F(TransformTest, LiftSplitsSoftSelectionAndWhitensMasks) {
  open(32, 32);
  paintRect(L(), 4, 4, 12, 12, kRed);
  setMask(rectMask(32, 32, 4, 4, 12, 12, 128));
  ASSERT_TRUE(d().Cut());
  EXPECT_TRUE(C().active);
  EXPECT_EQ(pixelAt(L(), 5, 5)[3], 127);                 // left in the layer
  EXPECT_EQ(L().liftedPixels[(1 * 8 + 1) * 4 + 3], 128);  // lifted
  EXPECT_EQ(C().liftW, 8);
  EXPECT_EQ(tool, kToolTransform);
  C().disableEsc(d());
  EXPECT_FALSE(C().active);
  EXPECT_EQ(pixelAt(L(), 5, 5)[3], 255);
  EXPECT_EQ(L().liftedPixels, nullptr);

  // A mask layer: the lifted grey keeps the selection as alpha, the mask
  // turns white where it was lifted.
  L().isMask = 1;
  const uint8_t grey[4] = {40, 40, 40, 255};
  paintRect(L(), 4, 4, 12, 12, grey);
  ASSERT_TRUE(d().Cut());
  EXPECT_EQ(pixelAt(L(), 5, 5)[0], 168);
  EXPECT_EQ(L().liftedPixels[0], 40);
  EXPECT_EQ(L().liftedPixels[3], 128);
}

TEST_F(TransformTest, WholeLayerLiftAndRefusedLifts) {
  open(32, 32);
  paintPixel(L(), 5, 7, kRed);
  ASSERT_TRUE(d().Cut());
  EXPECT_EQ(C().corner[0].x, 5);
  EXPECT_EQ(C().corner[0].y, 7);
  EXPECT_EQ(C().corner[2].x, 6);
  EXPECT_EQ(C().corner[2].y, 8);
  EXPECT_TRUE(L().minmaxtile.empty());
  EXPECT_TRUE(C().noSelection);
  C().disableEsc(d());
  EXPECT_EQ(pixelAt(L(), 5, 7)[0], 255);

  // A mask that selects nothing, and an empty layer, lift nothing.
  const int pos = d().ctrlz.pos;
  setMask(std::vector<uint8_t>(32 * 32, 0));
  EXPECT_FALSE(d().Cut());
  delete[] d().selection;
  d().selection = nullptr;
  d().selectionActive = 0;
  L().freeTiles();
  EXPECT_FALSE(d().Cut());
  EXPECT_FALSE(C().active);
  EXPECT_EQ(d().ctrlz.pos, pos);
}

// ======== Frame =====================================================================

TEST_F(TransformTest, HandleSizesPivotHoverAndShiftRotation) {
  open(400, 400);
  paintRect(L(), 100, 100, 231, 231, kRed);  // 131 pixels: longer than 130
  ASSERT_TRUE(d().Cut());
  EXPECT_EQ(C().handleSize(1), 28);
  EXPECT_EQ(C().handleSize(2), 14);
  EXPECT_EQ(C().handleSize(0.5f), 16);
  C().corner[1].x = C().corner[2].x = 230;  // 130: not longer
  EXPECT_EQ(C().handleSize(1), 8);
  EXPECT_EQ(C().handleSize(20), 2);
  C().corner[1].x = C().corner[2].x = 231;

  int cursor = 0;
  EXPECT_EQ(C().selectTool(at(C().center.x, C().center.y, 0, 0, false), 1, false, &cursor), kToolPivotDrag);
  EXPECT_EQ(C().selectTool(at(231, 231, 0, 0, false), 1, false, &cursor), kToolTransformScale);
  EXPECT_EQ(C().transformHandle, 2);
  EXPECT_EQ(C().selectTool(at(10, 10, 0, 0, false), 1, false, &cursor), kToolTransformRotate);

  // Shift rotation goes in whole 5-degree steps from the press point.
  const _vec2d O = C().center;
  for (auto [deg, want] : {std::pair{7.4, 5.0}, {7.6, 5.0}, {10.4, 10.0}}) {
    for (int k = 0; k < 4; ++k) C().corner[k] = C().cornerCentred[k];
    _cutinput in = at(O.x + 100 * std::cos(deg * M_PI / 180), O.y + 100 * std::sin(deg * M_PI / 180), O.x + 100,
                      O.y);
    in.shift = true;
    C().getMessage(d(), 512, in, kToolTransformRotate);
    const double got = (std::atan2(C().corner[1].y - O.y, C().corner[1].x - O.x) -
                        std::atan2(C().cornerCentred[1].y - O.y, C().cornerCentred[1].x - O.x)) *
                       180 / M_PI;
    EXPECT_NEAR(got, want, 1e-3) << deg;
  }
}

TEST_F(TransformTest, CornerDraggedAcrossTheFrameMirrorsIt) {
  open(200, 200);
  paintRect(L(), 50, 50, 100, 100, kRed);
  ASSERT_TRUE(d().Cut());
  // c2 (bottom-right) dragged far to the left, past c3's side.
  C().transformHandle = 2;
  C().edgeGrab = 0;
  C().getMessage(d(), 512, at(30, 100, 100, 100), kToolTransformScale);
  // The frame is mirrored, not folded: its diagonals still cross.
  EXPECT_TRUE(C().convex());
  EXPECT_LT(C().corner[2].x, C().corner[3].x);
}

TEST_F(TransformTest, FitToCanvasAltAxesAndArrowSteps) {
  open(1000, 1000);
  paintRect(L(), 10, 10, 410, 110, kRed);
  ASSERT_TRUE(d().Cut());
  C().fitToCanvas(d());
  EXPECT_DOUBLE_EQ(C().corner[0].x, 0);
  EXPECT_DOUBLE_EQ(C().corner[0].y, 375);
  EXPECT_DOUBLE_EQ(C().corner[2].x, 1000);
  EXPECT_DOUBLE_EQ(C().corner[2].y, 625);

  // Alt scaling on independent axes with the dragged corner level with the
  // origin: the corner stays and nothing turns to NaN.
  C().pivotSwitch = 1;
  C().pivot = {1000, 300};
  C().transformHandle = 2;
  C().edgeGrab = 0;
  _cutinput in = at(1010, 640, 1000, 625);
  in.alt = true;
  C().getMessage(d(), 512, in, kToolTransformScale);
  EXPECT_DOUBLE_EQ(C().corner[2].x, 1000);
  for (const _vec2d& c : C().corner) EXPECT_FALSE(std::isnan(c.x) || std::isnan(c.y));

  // An arrow step is one canvas pixel at any zoom.
  connectTransformCommands();
  for (float zoom : {0.25f, 1.f, 3.f}) {
    d().canvas.scale = zoom;
    const double x = C().corner[0].x;
    cmd::transformMove(-zoom, 0);  // Right
    EXPECT_NEAR(C().corner[0].x, x + 1, 1e-4) << zoom;
  }
}

// ======== Preview ===================================================================

TEST_F(TransformTest, PreviewBlocksBowTieAndQuickMoveOffCanvas) {
  EXPECT_LE(previewBlockFactor(0, 0, 2099, 0), 2);
  EXPECT_EQ(previewBlockFactor(0, 0, 2100, 0), 3);
  EXPECT_EQ(previewBlockFactor(0, 0, 14000, 0), 20);
  EXPECT_EQ(previewBlockFactor(0, 0, 30000, 0), 20);

  open(64, 64);
  paintRect(L(), 8, 8, 24, 24, kRed);
  setMask(rectMask(64, 64, 8, 8, 24, 24, 255));
  ASSERT_TRUE(d().Cut());
  // Moved right by 20: the preview shows the red square there.
  C().getMessage(d(), 512, at(36, 16, 16, 16), kToolTransform);
  std::memset(d().renderdata, 0, 64 * 64 * 4);
  d().refresh();
  d().cutAddcutdFast();
  EXPECT_EQ(d().renderdata[(16 * 64 + 36) * 4], 255);
  EXPECT_EQ(d().renderdata[(16 * 64 + 12) * 4], 0);
  // A bow-tie frame draws nothing and Enter leaves the transform open.
  std::swap(C().corner[1], C().corner[2]);
  std::memset(d().renderdata, 0, 64 * 64 * 4);
  d().cutAddcutdFast();
  for (int i = 0; i < 64 * 64 * 4; ++i) ASSERT_EQ(d().renderdata[i], 0);
  d().cutAddcutdFinal();
  EXPECT_TRUE(C().active);
  C().disableEsc(d());

  // A quick move that drags the pixels off the canvas removes the selection.
  setMask(rectMask(64, 64, 8, 8, 24, 24, 255));
  ASSERT_TRUE(d().Cut());
  C().overSelection = 1;
  C().getMessage(d(), 512, at(16 + 100, 16, 16, 16), kToolTransform);
  d().cutAddcutdFastFinal();
  EXPECT_FALSE(C().active);
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_FALSE(d().selectionActive);
}

// ======== Final resampling ==========================================================

TEST_F(TransformTest, UnchangedFrameGivesThePixelsBack) {
  open(64, 64);
  const uint8_t a253[4] = {10, 20, 30, 253}, a254[4] = {40, 50, 60, 254};
  paintRect(L(), 10, 10, 30, 30, kRed);
  paintPixel(L(), 15, 15, a253);
  paintPixel(L(), 16, 15, a254);
  const auto before = layerBytes(L(), 64, 64);
  setMask(rectMask(64, 64, 10, 10, 30, 30, 255));
  ASSERT_TRUE(d().Cut());
  d().cutAddcutdFinal();
  EXPECT_FALSE(C().active);
  auto after = layerBytes(L(), 64, 64);
  EXPECT_EQ(pixelAt(L(), 15, 15)[3], 255);
  EXPECT_EQ(pixelAt(L(), 16, 15)[3], 255);
  after[(15 * 64 + 15) * 4 + 3] = 253, after[(15 * 64 + 16) * 4 + 3] = 254;
  EXPECT_TRUE(after == before);
  EXPECT_EQ(sel(10, 10), 255);
  EXPECT_EQ(sel(9, 10), 0);
  // One undo returns to before the lift.
  undoOnce();
  auto undone = layerBytes(L(), 64, 64);
  EXPECT_TRUE(undone == before);
}

TEST_F(TransformTest, HalfSizeTakesTheAccumulationPath) {
  open(64, 64);
  // Columns alternate opaque red and transparent green: the shrunk colour
  // comes from the opaque pixels only, the alpha from all of them.
  const uint8_t clear[4] = {0, 255, 0, 0};
  for (int x = 0; x < 16; ++x) paintRect(L(), x, 0, x + 1, 16, x % 2 ? clear : kRed);
  setMask(rectMask(64, 64, 0, 0, 16, 16, 255));
  ASSERT_TRUE(d().Cut());
  C().corner[1].x = C().corner[2].x = 8;
  C().corner[2].y = C().corner[3].y = 8;
  d().cutAddcutdFinal();
  const auto p = pixelAt(L(), 3, 3);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_NEAR(p[3], 128, 3);
  EXPECT_EQ(pixelAt(L(), 10, 10)[3], 0);
}

TEST_F(TransformTest, PoolRowsEqualOneThreadAndFarFramesStayInTheGrid) {
  EXPECT_FALSE(cutFinalOnPool(199));
  opt.multiThread = 1;
  EXPECT_TRUE(cutFinalOnPool(200));
  auto run = [&](bool pool) {
    open(256, 256);
    paintRect(L(), 20, 20, 120, 120, kRed);
    const uint8_t blue[4] = {0, 0, 255, 200};
    paintRect(L(), 40, 40, 60, 90, blue);
    setMask(rectMask(256, 256, 20, 20, 120, 120, 255));
    EXPECT_TRUE(d().Cut());
    // Enlarged and turned: 200 rows tall, the sampling path.
    C().corner[0] = {20, 20}, C().corner[1] = {230, 35}, C().corner[2] = {215, 220}, C().corner[3] = {5, 205};
    C().calculateMinMax(d());
    opt.multiThread = pool ? 1 : 0;
    d().cutAddcutdFinal();
    auto bytes = layerBytes(L(), 256, 256);
    TearDown();
    SetUp();
    return bytes;
  };
  const int32_t workers = mthr.workerCount;
  mthr.workerCount = 3;
  mthr.startLiveThreads();
  const auto pooled = run(true), single = run(false);
  mthr.stopLiveThreads();
  mthr.workerCount = workers;
  opt.multiThread = 1;
  EXPECT_TRUE(pooled == single);

  // A frame far off the canvas and very wide neither writes outside the
  // grid nor fails.
  open(64, 64);
  paintRect(L(), 0, 0, 8, 8, kRed);
  setMask(rectMask(64, 64, 0, 0, 8, 8, 255));
  ASSERT_TRUE(d().Cut());
  C().corner[0] = {-20000, 0}, C().corner[1] = {40000, 0}, C().corner[2] = {40000, 2}, C().corner[3] = {-20000, 2};
  d().cutAddcutdFinal();
  EXPECT_FALSE(C().active);
}

TEST_F(TransformTest, TransparentResultRemovesTheSelection) {
  open(64, 64);
  setMask(rectMask(64, 64, 10, 10, 20, 20, 255));  // over nothing painted
  ASSERT_TRUE(d().Cut());
  C().Move(d(), 5, 5);
  d().cutAddcutdFinal();
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_FALSE(d().selectionActive);
  undoOnce();
  EXPECT_EQ(sel(10, 10), 255);
}

// ======== Step undo =================================================================

TEST_F(TransformTest, StepUndoLosesRedoAndRestoresThePivot) {
  open(200, 200);
  paintRect(L(), 50, 50, 100, 100, kRed);
  ASSERT_TRUE(d().Cut());
  C().stepUndo.ctrlz(d());  // nothing to undo yet
  EXPECT_DOUBLE_EQ(C().corner[0].x, 50);
  drag(75, 60, 85, 60);   // move by 10
  drag(85, 60, 105, 60);  // move by 20
  EXPECT_DOUBLE_EQ(C().corner[0].x, 80);
  C().stepUndo.ctrlz(d());
  EXPECT_DOUBLE_EQ(C().corner[0].x, 60);
  drag(85, 60, 90, 60);
  C().stepUndo.ctrly(d());  // the second drag is gone
  EXPECT_DOUBLE_EQ(C().corner[0].x, 65);
  C().stepUndo.ctrlz(d());
  C().stepUndo.ctrlz(d());
  EXPECT_DOUBLE_EQ(C().corner[0].x, 50);

  C().setPivotSwitch(d(), true);
  C().pivot = {10, 10};
  C().stepUndo.ctrlz(d());
  EXPECT_FALSE(C().pivotSwitch);
  C().stepUndo.ctrly(d());
  EXPECT_TRUE(C().pivotSwitch);
  EXPECT_DOUBLE_EQ(C().pivot.x, C().center.x);
}

// ======== Frame-only mode ===========================================================

TEST_F(TransformTest, GizmoCoverageIsHardOnStraightEdgesSoftOnSlantedOnes) {
  open(64, 64);
  _cut& c = C();
  auto frame = [&](std::initializer_list<_vec2d> q) {
    int k = 0;
    for (const _vec2d& p : q) c.corner[k++] = p;
    return framePolygon(c);
  };
  const _framepoly square = frame({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  const _framepoly diamond = frame({{32, 10}, {52, 30}, {32, 50}, {12, 30}});
  struct Case {
    const _framepoly* f;
    float x, y;
    int lo, hi;
  };
  const float h = 0.72f * float(M_SQRT2);  // 0.72 from the slanted edge x + y = 42
  for (const Case& k : {Case{&square, 20.5f, 20.5f, 255, 255}, Case{&square, 10.5f, 20.5f, 255, 255},
                        Case{&square, 9.5f, 20.5f, 0, 0}, Case{&diamond, 32.5f, 30.5f, 255, 255},
                        Case{&diamond, 21 + h / 2, 21 + h / 2, 120, 135}, Case{&diamond, 5.f, 5.f, 0, 0}}) {
    const int cov = gizmoCoverage(*k.f, k.x, k.y);
    EXPECT_GE(cov, k.lo) << k.x << "," << k.y;
    EXPECT_LE(cov, k.hi) << k.x << "," << k.y;
  }
}

TEST_F(TransformTest, FrameOnlySwitchDropsThePixelsAndLiftsThemAgain) {
  open(100, 100);
  paintRect(L(), 10, 10, 50, 50, kRed);
  const auto before = layerBytes(L(), 100, 100);
  setMask(rectMask(100, 100, 10, 10, 50, 50, 255));
  const int pos = d().ctrlz.pos;
  ASSERT_TRUE(d().Cut());
  drag(19, 19, 24, 19);  // a step of the step undo
  frameOnlySwitch(d());
  // Dropped: the layer as before, the lift's records gone, the frame kept.
  EXPECT_TRUE(C().active);
  EXPECT_FALSE(C().pixelsLifted);
  EXPECT_TRUE(C().gizmoMode);
  EXPECT_TRUE(layerBytes(L(), 100, 100) == before);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(L().liftedPixels, nullptr);
  EXPECT_DOUBLE_EQ(C().corner[0].x, 15);
  EXPECT_TRUE(C().stepUndo.records.empty());
  // Enter without pixels changes nothing and leaves the frame open.
  d().cutAddcutdFinal();
  EXPECT_TRUE(C().active);
  EXPECT_TRUE(layerBytes(L(), 100, 100) == before);

  // Lifted again inside the frame where it now is: columns 15..54.
  frameOnlySwitch(d());
  ASSERT_TRUE(C().pixelsLifted);
  EXPECT_EQ(pixelAt(L(), 12, 20)[3], 255);  // outside the frame
  EXPECT_EQ(pixelAt(L(), 20, 20)[3], 0);    // lifted
  EXPECT_EQ(C().gizmoOrigin[0], 15);
  EXPECT_DOUBLE_EQ(C().gizmoSrc[0].x, 0);
  // Put down unchanged: the pixels come back to their places, one undo
  // returns to before the first lift.
  d().cutAddcutdFinal();
  EXPECT_FALSE(C().active);
  EXPECT_FALSE(C().gizmoMode);
  EXPECT_TRUE(layerBytes(L(), 100, 100) == before);
  EXPECT_EQ(sel(20, 20), 255);
  undoOnce();
  EXPECT_TRUE(layerBytes(L(), 100, 100) == before);
  EXPECT_EQ(d().ctrlz.pos, pos);

  // A text layer is never switched, and its frame's edges offer no handle.
  ASSERT_TRUE(d().Cut());
  L().isText = 1;
  frameOnlySwitch(d());
  EXPECT_TRUE(C().pixelsLifted);
  int cursor = 0;
  const _cutinput edge = at(48, 30, 48, 30, false);  // inside, on the right edge
  EXPECT_EQ(frameHoverTool(d(), edge, &cursor), kToolTransform);
  L().isText = 0;
  EXPECT_EQ(frameHoverTool(d(), edge, &cursor), kToolTransformScale);
  C().disableEsc(d());
}

TEST_F(TransformTest, GizmoLiftScalesThroughTheFrame) {
  open(128, 128);
  paintRect(L(), 10, 10, 30, 30, kRed);
  ASSERT_TRUE(d().Cut());  // the whole layer
  disableGizmo(d());
  EXPECT_EQ(pixelAt(L(), 20, 20)[3], 255);
  ASSERT_TRUE(CutGizmo(d()));
  // Twice as large from the top-left corner: sampled, 40 x 40.
  C().corner[1].x = C().corner[2].x = 50;
  C().corner[2].y = C().corner[3].y = 50;
  d().cutAddcutdFinal();
  EXPECT_FALSE(C().active);
  for (auto [x, y, a] : {std::tuple{12, 12, 255}, {47, 47, 255}, {30, 45, 255}, {52, 20, 0}, {20, 52, 0}}) {
    EXPECT_EQ(pixelAt(L(), x, y)[3], a) << x << "," << y;
    if (a) {
      EXPECT_EQ(pixelAt(L(), x, y)[0], 255) << x << "," << y;
    }
  }
  EXPECT_EQ(d().selection, nullptr);  // whole layers make no selection

  // Half as large: the accumulation path, colour from the opaque pixels.
  L().freeTiles();
  const uint8_t clear[4] = {0, 255, 0, 0};
  for (int x = 0; x < 16; ++x) paintRect(L(), x, 0, x + 1, 16, x % 2 ? clear : kRed);
  ASSERT_TRUE(d().Cut());
  disableGizmo(d());
  C().corner[0] = {0, 0}, C().corner[1] = {16, 0}, C().corner[2] = {16, 16}, C().corner[3] = {0, 16};
  ASSERT_TRUE(CutGizmo(d()));
  C().corner[1].x = C().corner[2].x = 8;
  C().corner[2].y = C().corner[3].y = 8;
  d().cutAddcutdFinal();
  const auto p = pixelAt(L(), 3, 3);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_NEAR(p[3], 128, 4);
}

TEST_F(TransformTest, GizmoPoolRowsEqualOneThreadAndHugeFramesLiftLittle) {
  auto run = [&](bool pool) {
    open(256, 256);
    paintRect(L(), 20, 20, 120, 120, kRed);
    const uint8_t blue[4] = {0, 0, 255, 200};
    paintRect(L(), 40, 40, 60, 90, blue);
    setMask(rectMask(256, 256, 20, 20, 120, 120, 255));
    EXPECT_TRUE(d().Cut());
    disableGizmo(d());
    // Turned before the lift, then enlarged: 200 rows, job 5 on the pool.
    C().corner[0] = {30, 20}, C().corner[1] = {120, 30}, C().corner[2] = {110, 120}, C().corner[3] = {20, 110};
    EXPECT_TRUE(CutGizmo(d()));
    C().corner[0] = {20, 20}, C().corner[1] = {230, 35}, C().corner[2] = {215, 220}, C().corner[3] = {5, 205};
    C().calculateMinMax(d());
    opt.multiThread = pool ? 1 : 0;
    d().cutAddcutdFinal();
    auto bytes = layerBytes(L(), 256, 256);
    TearDown();
    SetUp();
    return bytes;
  };
  const int32_t workers = mthr.workerCount;
  mthr.workerCount = 3;
  mthr.startLiveThreads();
  const auto pooled = run(true), single = run(false);
  mthr.stopLiveThreads();
  mthr.workerCount = workers;
  opt.multiThread = 1;
  EXPECT_TRUE(pooled == single);

  // A frame far off the canvas, or tens of thousands of pixels wide, lifts
  // only the canvas and the layer's content.
  open(64, 64);
  paintRect(L(), 0, 0, 8, 8, kRed);
  ASSERT_TRUE(d().Cut());
  disableGizmo(d());
  C().corner[0] = {-30000, 0}, C().corner[1] = {-20000, 0}, C().corner[2] = {-20000, 8}, C().corner[3] = {-30000, 8};
  EXPECT_FALSE(CutGizmo(d()));
  EXPECT_FALSE(C().pixelsLifted);
  C().corner[0] = {-20000, -100}, C().corner[1] = {40000, -100}, C().corner[2] = {40000, 60000},
  C().corner[3] = {-20000, 60000};
  ASSERT_TRUE(CutGizmo(d()));
  EXPECT_LE(C().liftW, 132);
  EXPECT_LE(C().liftH, 132);
  EXPECT_EQ(pixelAt(L(), 4, 4)[3], 0);
  C().disableEsc(d());
  EXPECT_EQ(pixelAt(L(), 4, 4)[3], 255);
}

// ======== Layer snapping ============================================================

TEST_F(TransformTest, FrameMovesAndHandlesSnapToTheCanvasLines) {
  open(100, 100);  // lines at 0, 50 and 100
  paintRect(L(), 10, 10, 46, 46, kRed);
  setMask(rectMask(100, 100, 10, 10, 46, 46, 255));
  struct Case {
    int tool;       // the frame moved from (19, 19), or corner 2 dragged
    bool shift, on;
    double dx, dy;  // the drag
    double x, y;    // where c0 (move) or c2 (corner) ends
  };
  const Case cases[] = {
      // The right edge 49 meets 50, the bottom edge 46 too.
      {kToolTransform, false, true, 3, 0, 14, 14},
      {kToolTransform, false, true, 20, 0, 32, 14},  // the centre 48 meets 50
      {kToolTransform, false, false, 3, 0, 13, 10},  // snapping off
      {kToolTransform, false, true, 10, 0, 20, 14},  // no line near in x
      {kToolTransformScale, false, true, 3, 3, 50, 50},
      {kToolTransformScale, false, true, 10, -10, 56, 36},
      {kToolTransformScale, true, true, 2, 2, 50, 50},  // along the diagonal
  };
  for (const Case& k : cases) {
    lsnap.enabled = k.on;
    ASSERT_TRUE(d().Cut());
    _cutinput in;
    in.shift = k.shift;
    const double at = k.tool == kToolTransform ? 19 : 46;
    drag(at, at, at + k.dx, at + k.dy, in);
    const _vec2d got = C().corner[k.tool == kToolTransform ? 0 : 2];
    EXPECT_NEAR(got.x, k.x, 1e-6) << k.dx << (k.on ? "" : " off");
    EXPECT_NEAR(got.y, k.y, 1e-6) << k.dx << (k.on ? "" : " off");
    C().disableEsc(d());
  }
  lsnap.enabled = 1;
}
