// The layer move tool and layer snapping: offsets from the pointer, the
// range limits, folders and linked masks, the Shift lock, undo, and where
// the moved box snaps at different zooms.
#include <gtest/gtest.h>

#include "../document/layer_fixture.h"
#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "aids/layer_move.h"
#include "aids/layer_snapping.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/options.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/tablet.h"

using namespace layerpaint;

namespace {

constexpr int64_t kHome = tilegrid::gridMargin;

class LayerMove : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    if (::testing::Test::IsSkipped()) return;
    lsnap = _lsnap();
    keystate.keys[kKeyShift] = 0;
    opt.undoSteps.val = 20;
  }
  void TearDown() override {
    keystate.keys[kKeyShift] = 0;
    mouseFlags.pressTool = -1;
    LayerFixture::TearDown();
  }
  // A 600 x 400 canvas shown at `zoom` with its origin at the window's.
  void stackOf(const std::vector<_stackrow>& rows, float zoom = 1) {
    build(rows, 600, 400);
    d().canvas.scale = zoom;
    d().canvas.posx = d().canvas.posy = 0;
    d().canvas.angle = 0;
  }
  // Pointer positions in canvas pixels.
  void press(double x, double y) {
    const float z = d().canvas.scale;
    mousex = mouseoldx = float(x * z);
    mousey = mouseoldy = float(y * z);
    ASSERT_TRUE(layerMovePress(d()));
  }
  void dragTo(double x, double y) {
    const float z = d().canvas.scale;
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = float(x * z), mousey = float(y * z);
    d().needUpload.store(0);
    layerMoveDrag(d());
  }
  void release() { layerMoveRelease(d()); }
  int64_t dx(const char* n) { return kHome - L(n).offsetX; }  // content shift right
  int64_t dy(const char* n) { return kHome - L(n).offsetY; }
};

}  // namespace

TEST_F(LayerMove, SnapReachFollowsTheZoom) {
  // The box's left edge 100 px from the canvas's left edge is dragged
  // towards it and stops `gap` canvas pixels short.
  struct Case {
    float zoom;
    double gap;
    bool snaps;
  };
  const Case cases[] = {{1, 4.9, true}, {1, 5.0, false}, {2, 2.9, true}, {2, 3.0, false},
                        {32, 0.9, true}, {32, 1.0, false}};
  for (const Case& c : cases) {
    stackOf({{"A", 'l'}}, c.zoom);
    fill(L("A"), 100, 150, 200, 250, kRed);
    press(300, 300);
    dragTo(300 - 100 + c.gap, 300);
    if (c.snaps) {
      EXPECT_EQ(dx("A"), -100) << c.zoom << " " << c.gap;
      EXPECT_EQ(lsnap.xSnapped, 1);
      EXPECT_EQ(lsnap.xLine[0], 0);
    } else {
      EXPECT_EQ(dx("A"), -int64_t(100 - c.gap + 0.5)) << c.zoom << " " << c.gap;
      EXPECT_EQ(lsnap.xSnapped, 0) << c.zoom << " " << c.gap;
    }
    release();
  }
}

TEST_F(LayerMove, ASingleLayerHoldsItsPlaceAndSnapsHome) {
  stackOf({{"A", 'l'}});
  fill(L("A"), 150, 150, 250, 230, kRed);
  press(300, 300);
  dragTo(303, 302);
  EXPECT_EQ(dx("A"), 0);
  EXPECT_EQ(dy("A"), 0);
  dragTo(310, 300);
  EXPECT_EQ(dx("A"), 10);
  dragTo(302, 301);
  EXPECT_EQ(dx("A"), 0) << "back within reach of where it started";
  EXPECT_EQ(dy("A"), 0);
}

TEST_F(LayerMove, EarlierCandidateWinsATie) {
  // Left edge 3 px right of the canvas's left edge, right edge 3 px left of
  // the vertical centre line: the left edge snaps.
  stackOf({{"A", 'l'}});
  fill(L("A"), 50, 100, 344, 200, kRed);
  press(300, 300);
  dragTo(300 - 47, 300);
  EXPECT_EQ(dx("A"), -50);
}

TEST_F(LayerMove, OtherLayersLinesAttract) {
  stackOf({{"B", 'l'}, {"A", 'l'}});
  fill(L("B"), 400, 40, 480, 90, kRed);
  fill(L("A"), 100, 200, 160, 260, kRed);
  press(300, 300);
  // A's left edge to 402: two pixels right of B's left edge.
  dragTo(300 + 302, 300);
  EXPECT_EQ(dx("A"), 300);
  EXPECT_EQ(lsnap.xLayer, S("B"));
  EXPECT_EQ(lsnap.xLine[0], 400);
  // The line runs from B's top down to A's bottom.
  EXPECT_EQ(lsnap.xLine[1], 40);
  EXPECT_EQ(lsnap.xLine[3], 260);
  // A hidden layer is no candidate.
  release();
  L("B").visible = 0;
  press(300, 300);
  dragTo(300 + 302, 300);
  EXPECT_EQ(dx("A"), 300 + 302);
}

TEST_F(LayerMove, TheBoxCentreSnapsToCentreLines) {
  // A's centre column is 130 (content 100..160), B's 440 (400..480).
  stackOf({{"B", 'l'}, {"A", 'l'}});
  fill(L("B"), 400, 40, 480, 90, kRed);
  fill(L("A"), 100, 200, 160, 260, kRed);
  struct Case {
    double travel;
    int64_t moved;
    int slotOrCanvas;  // the winner's slot, -1 the canvas
    int32_t line[4];
  } cases[] = {
      // Centre 2 px right of the canvas's centre line: along the whole height.
      {172, 170, -1, {300, 0, 300, 400}},
      // Centre 1 px right of B's centre: from B's middle down to A's middle.
      {311, 310, S("B"), {440, 65, 440, 230}},
  };
  for (const Case& c : cases) {
    press(300, 300);
    dragTo(300 + c.travel, 300);
    EXPECT_EQ(dx("A"), c.moved) << c.travel;
    EXPECT_EQ(lsnap.xSnapped, 1) << c.travel;
    EXPECT_EQ(lsnap.xLayer, c.slotOrCanvas) << c.travel;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(lsnap.xLine[k], c.line[k]) << c.travel << " " << k;
    release();
    d().ctrlz.undo(d().ctrlz.pos - 1, true);
    ASSERT_EQ(dx("A"), 0);
  }
}

TEST_F(LayerMove, ShiftLockSnapsOnlyTheFreeAxis) {
  stackOf({{"A", 'l'}});
  fill(L("A"), 100, 100, 200, 200, kRed);
  keystate.keys[kKeyShift] = 1;
  press(300, 300);
  // The first step is more vertical: x is held, y follows and snaps to 0.
  dragTo(300 - 97, 300 - 97 - 1);
  EXPECT_EQ(gtemp.operation, 1);
  EXPECT_EQ(dx("A"), 0);
  EXPECT_EQ(dy("A"), -100);
  EXPECT_EQ(lsnap.xSnapped, 0);
  EXPECT_EQ(lsnap.ySnapped, 1);
  release();
}

TEST_F(LayerMove, ShiftAxisIsDecidedAnewAtEveryPress) {
  stackOf({{"A", 'l'}});
  fill(L("A"), 200, 150, 260, 210, kRed);
  lsnap.enabled = 0;
  keystate.keys[kKeyShift] = 1;
  press(300, 300);
  dragTo(320, 305);  // more horizontal: y is locked
  EXPECT_EQ(dx("A"), 20);
  EXPECT_EQ(dy("A"), 0);
  release();
  const int64_t x0 = L("A").offsetX;
  press(300, 300);
  dragTo(303, 330);  // the next drag is vertical
  EXPECT_EQ(L("A").offsetX, x0);
  EXPECT_EQ(kHome - L("A").offsetY, 30);
  release();
  // Shift pressed during a drag after 30 right and 10 down: the key
  // dispatcher keeps the larger travel free (state 0 locks y).
  keystate.keys[kKeyShift] = 0;
  press(300, 300);
  dragTo(330, 310);
  gtemp.operation = 0;
  keystate.keys[kKeyShift] = 1;
  dragTo(350, 340);
  EXPECT_EQ(kHome - L("A").offsetX, 20 + 50);
  EXPECT_EQ(kHome - L("A").offsetY, 30) << "y held at where it was at the press";
}

TEST_F(LayerMove, RoundingRangeMasksAndUndo) {
  stackOf({{"A", 'l'}, {"AM", 'm'}, {"B", 'l'}, {"BM", 'm'}});
  lsnap.enabled = 0;
  d().currentLayer = S("B");
  d().bundle.slots.assign(1, S("B"));
  fill(L("B"), 200, 150, 260, 210, kRed);
  // Half-pixel rounding of the pointer's travel.
  press(300, 300);
  dragTo(300.4, 300);
  EXPECT_EQ(dx("B"), 0);
  dragTo(300.6, 300);
  EXPECT_EQ(dx("B"), 1);
  EXPECT_EQ(dx("BM"), 1) << "a linked mask follows";
  release();
  // One undo restores the offsets of the layer and its mask.
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(L("B").offsetX, kHome);
  EXPECT_EQ(L("BM").offsetX, kHome);

  // An unlinked mask stays behind.
  L("BM").maskLinked = 0;
  press(300, 300);
  dragTo(310, 300);
  EXPECT_EQ(dx("B"), 10);
  EXPECT_EQ(dx("BM"), 0);
  release();

  // Below 100 on x the layer stops on x, y still follows.
  L("B").offsetX = 105;
  press(300, 300);
  dragTo(310, 320);
  EXPECT_EQ(L("B").offsetX, 105);
  EXPECT_EQ(dy("B"), 20);
  release();
}

TEST_F(LayerMove, AFolderCarriesItsMembers) {
  stackOf({{"X", 'l'}, {"A", 'l', "F"}, {"B", 'l', "F"}, {"F", 'f'}});
  lsnap.enabled = 0;
  fill(L("A"), 10, 10, 20, 20, kRed);
  fill(L("B"), 30, 30, 40, 40, kRed);
  fill(L("X"), 50, 50, 60, 60, kRed);
  L("A").offsetX = 101;  // one more pixel right and A leaves the range
  press(300, 300);
  dragTo(305, 307);
  EXPECT_EQ(L("A").offsetX, 101);
  EXPECT_EQ(dy("A"), 7);
  EXPECT_EQ(dx("B"), 5);
  EXPECT_EQ(dy("B"), 7);
  EXPECT_EQ(dx("X"), 0) << "not in the folder";
  release();
}

TEST_F(LayerMove, TransformFrameSnapsOnlyWhenAxisAligned) {
  stackOf({{"A", 'l'}});
  const _vec2d square[4] = {{3, 50}, {103, 50}, {103, 150}, {3, 150}};
  const _vec2d turned[4] = {{3, 50}, {90, 0}, {140, 87}, {53, 137}};
  EXPECT_TRUE(_lsnap::isCutSquare(square));
  EXPECT_FALSE(_lsnap::isCutSquare(turned));
  double mx = -0.5, my = 0;
  _point cur;
  lsnap.calcCtrlt_move(d(), 0, turned, &mx, &my, cur);
  EXPECT_EQ(mx, -0.5) << "a rotated frame never snaps";
  mx = -0.5, my = 0;
  lsnap.calcCtrlt_move(d(), 0, square, &mx, &my, cur);
  EXPECT_EQ(mx, -3) << "the frame's left edge lands on the canvas edge";
  EXPECT_EQ(lsnap.engaged, 1);
}
