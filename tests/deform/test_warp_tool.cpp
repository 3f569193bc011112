// Warp mode on a document: when it is offered, entering and leaving it with
// the step undo, the pointer gestures, the preview and the commit into the
// layers with its undo step.
#include <cmath>
#include <cstring>
#include <vector>

#include "../common/layer_paint.h"
#include "../selection/selection_fixture.h"
#include "deform/warp_tool.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "selection/free_transform.h"
#include "selection/transform_internal.h"

using layerpaint::kRed;

namespace {

std::vector<uint8_t> layerBytes(const _layer& l, int W, int H) {
  std::vector<uint8_t> out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto p = pixelAt(l, x, y);
      out.insert(out.end(), p.begin(), p.end());
    }
  return out;
}

_cutinput at(_vec2d p, _vec2d o, bool button) {
  _cutinput in;
  in.p = p, in.o = o, in.press = o, in.button = button;
  return in;
}

}  // namespace

class WarpTest : public SelectionTest {
 protected:
  _layer& L() { return d().layers[d().currentLayer]; }
  _cut& C() { return d().cut; }
  _warptool& W() { return warpOf(d().cut); }
  // A red square 10..40 selected and lifted, warp mode on.
  void liftAndWarp() {
    open(64, 64, 2);
    paintRect(L(), 10, 10, 40, 40, kRed);
    setMask(rectMask(64, 64, 10, 10, 40, 40));
    ASSERT_TRUE(d().Cut());
    ASSERT_TRUE(warpIsSupport(d()));
    warpOnBtnPress(d());
    ASSERT_TRUE(warpActive(C()));
  }
  // A press at a, a drag to b and the release, as the pointer handlers see them.
  int drag(_vec2d a, _vec2d b, _cutinput mods = {}) {
    _cutinput in = mods;
    in.p = in.o = in.press = a, in.button = false;
    int t = warpMessage(d(), 512, in, kToolTransform);
    in.button = true;
    t = warpMessage(d(), 513, in, t);
    const int grabbed = t;
    in.o = a, in.p = b;
    t = warpMessage(d(), 512, in, t);
    C().stepUndo.getMessage(d(), 514, t);
    in.button = false, in.o = b;
    warpMessage(d(), 512, in, t);
    return grabbed;
  }
  int otherSlot() {
    for (int s = 0; s < kLayerSlots; ++s)
      if (s != d().currentLayer && d().layers[s].arrange >= 0) return s;
    return -1;
  }
};

TEST_F(WarpTest, OfferedOnlyForLiftedPixelsOfPlainLayers) {
  open(64, 64, 2);
  EXPECT_FALSE(warpIsSupport(d()));  // nothing lifted
  paintRect(L(), 20, 20, 40, 40, kRed);
  setMask(rectMask(64, 64, 20, 20, 40, 40));
  ASSERT_TRUE(d().Cut());
  EXPECT_TRUE(warpIsSupport(d()));
  d().quickMask.on = 1;
  EXPECT_FALSE(warpIsSupport(d()));
  d().quickMask.on = 0;
  const int other = otherSlot();
  ASSERT_GE(other, 0);
  L().isMask = 1;
  d().bundle.slots = {d().currentLayer};
  EXPECT_FALSE(warpIsSupport(d()));  // a mask alone
  d().bundle.slots = {d().currentLayer, other};
  EXPECT_TRUE(warpIsSupport(d()));
  d().layers[other].isText = 1;
  EXPECT_FALSE(warpIsSupport(d()));
  d().layers[other].isText = 0;
  L().isMask = 0;
  d().bundle.slots = {d().currentLayer};
}

// A document closed while warping takes its transform and warp state with
// it: the next document opened in the same slot starts with no lifted
// frame, mesh, steps or mirror.
TEST_F(WarpTest, ANewDocumentInAWarpedSlotStartsWithoutWarpState) {
  liftAndWarp();
  EXPECT_EQ(drag({40, 40}, {50, 45}), kToolWarpHandleDrag);
  W().mirrorX = true;
  ASSERT_TRUE(C().warp);
  d().deleteDoc();
  EXPECT_FALSE(C().warp);
  d().init(64, 64, 2);
  EXPECT_FALSE(C().active);
  EXPECT_FALSE(C().warp);
  EXPECT_FALSE(warpActive(C()));
  EXPECT_TRUE(W().grid.empty());
  EXPECT_FALSE(W().mirrorX);
  // The new document lifts and warps from its own frame.
  paintRect(L(), 10, 10, 40, 40, kRed);
  setMask(rectMask(64, 64, 10, 10, 40, 40));
  ASSERT_TRUE(d().Cut());
  warpOnBtnPress(d());
  ASSERT_TRUE(warpActive(C()));
  EXPECT_NEAR(W().corners[2].x, 40, 1e-9);
}

TEST_F(WarpTest, EnteringLeavingAndTheStepUndo) {
  liftAndWarp();
  EXPECT_EQ(W().grid.size(), 30u);
  EXPECT_TRUE(W().accum.empty());  // the work arrays come with the first resampling
  // A corner drag, undone and redone with the entry.
  EXPECT_EQ(drag({40, 40}, {50, 45}), kToolWarpHandleDrag);
  EXPECT_NEAR(W().corners[2].x, 50, 1e-9);
  C().stepUndo.ctrlz(d());
  EXPECT_NEAR(W().corners[2].x, 40, 1e-9);
  C().stepUndo.ctrlz(d());
  EXPECT_FALSE(warpActive(C()));
  EXPECT_TRUE(W().grid.empty());
  C().stepUndo.ctrly(d());
  EXPECT_TRUE(warpActive(C()));
  C().stepUndo.ctrly(d());
  EXPECT_NEAR(W().corners[2].x, 50, 1e-9);
  // Leaving keeps the dragged corner as the frame's.
  warpOnBtnPress(d());
  EXPECT_FALSE(warpActive(C()));
  EXPECT_NEAR(C().corner[2].x, 50, 1e-9);
  EXPECT_NEAR(C().cornerGrab[2].y, 45, 1e-9);
  EXPECT_TRUE(W().grid.empty());
  // Escape ends warp with the transform.
  warpOnBtnPress(d());
  ASSERT_TRUE(warpActive(C()));
  C().disableEsc(d());
  EXPECT_FALSE(warpActive(C()));
  EXPECT_TRUE(W().grid.empty());
}

TEST_F(WarpTest, PressesGrabTheRightThing) {
  liftAndWarp();
  d().canvas.scale = 1;
  // An edge handle on a corner wins over the corner.
  W().handles[0] = W().corners[0];
  _cutinput in = at({10, 10}, {10, 10}, true);
  EXPECT_EQ(warpMessage(d(), 513, in, kToolTransform), kToolWarpHandleDrag);
  EXPECT_EQ(W().dragKind, 1);
  EXPECT_EQ(W().handleIndex, 0);
  C().stepUndo.getMessage(d(), 514, kToolWarpHandleDrag);
  // Beside the mesh: 11 px from the nearest mapped pixel grabs the inside, 12 px nothing.
  for (auto [x, grabs] : {std::pair{39.0 + 11, true}, {39.0 + 12, false}}) {
    _cutinput up = at({x, 25}, {x, 25}, false);
    warpMessage(d(), 512, up, kToolTransform);
    _cutinput press = at({x, 25}, {x, 25}, true);
    EXPECT_EQ(warpMessage(d(), 513, press, kToolTransform) == kToolWarpFreeMove, grabs) << x;
    C().stepUndo.getMessage(d(), 514, kToolWarpFreeMove);
  }
  // The pivot snaps to a corner within 10 px at zoom 1, not beyond.
  for (auto [dx, anchor] : {std::pair{9.0, 1}, {11.0, -2}}) {
    C().pivot = {25, 25};
    drag({25, 25}, {40 + dx, 10});
    EXPECT_EQ(C().pivotAnchor, anchor) << dx;
  }
}

TEST_F(WarpTest, MirrorXMovesThePartnerCorner) {
  liftAndWarp();
  warpSetMirror(d(), true, false);
  drag({40, 10}, {50, 10});
  EXPECT_NEAR(W().corners[1].x, 50, 1e-9);
  EXPECT_NEAR(W().corners[0].x, 0, 1e-3);
  EXPECT_NEAR(W().corners[2].x, 40, 1e-9);
  // A press whose previous pointer position lies far away (the pointer
  // jumped onto the corner) moves no partner and no handle by that distance.
  for (auto [where, kind] : {std::pair{_vec2d{50, 10}, 0}, {_vec2d{30, 10}, 1}}) {
    const _warptool before = W();
    _cutinput press = at(where, {500, 900}, true);
    EXPECT_EQ(warpMessage(d(), 513, press, kToolWarpHover), kToolWarpHandleDrag);
    EXPECT_EQ(W().dragKind, kind);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(getgipd(W().corners[k], before.corners[k]), 0, 1e-9) << kind << k;
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(getgipd(W().handles[k], before.handles[k]), 0, 1e-9) << kind << k;
    C().stepUndo.getMessage(d(), 514, kToolWarpHandleDrag);
  }
}

TEST_F(WarpTest, PreviewShowsTheLiftedPixels) {
  liftAndWarp();
  std::memset(d().renderdata, 0, size_t(64) * 64 * 4);
  d().refresh();
  warpPreview(d());
  EXPECT_EQ(d().renderdata[(size_t(15) * 64 + 15) * 4], 255);
  EXPECT_EQ(d().renderdata[(size_t(39) * 64 + 39) * 4], 255);
  EXPECT_EQ(d().renderdata[(size_t(9) * 64 + 15) * 4], 0);
  EXPECT_EQ(d().renderdata[(size_t(15) * 64 + 40) * 4], 0);
  // Sphere from the mode list bulges the top edge out to about y = 3.7.
  EXPECT_EQ(d().renderdata[(size_t(6) * 64 + 25) * 4], 0);
  warpSwitchToMode(d(), 1);
  std::memset(d().renderdata, 0, size_t(64) * 64 * 4);
  d().refresh();
  warpPreview(d());
  EXPECT_EQ(d().renderdata[(size_t(6) * 64 + 25) * 4], 255);
  EXPECT_EQ(d().renderdata[(size_t(25) * 64 + 25) * 4], 255);
  EXPECT_EQ(d().renderdata[(size_t(2) * 64 + 25) * 4], 0);
  // The preview's path by the frame's perimeter: 4000 full, 7000 coarse at
  // step 5, 15000 at step 10.
  warpSwitchToMode(d(), 0);
  for (auto [side, step] : {std::pair{1000.0, 0.0}, {1750.0, 5.0}, {3750.0, 10.0}}) {
    const _vec2d frame[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    W().resetPosition(frame);
    std::memset(d().renderdata, 0, size_t(64) * 64 * 4);
    d().refresh();
    warpPreview(d());
    EXPECT_EQ(W().fast, step > 0) << side;
    if (step > 0) {
      EXPECT_EQ(W().step, step) << side;
    }
    EXPECT_EQ(d().renderdata[(size_t(20) * 64 + 20) * 4], 255) << side;
  }
}

TEST_F(WarpTest, IdentityCommitIsOneLinkedUndoStep) {
  open(64, 64, 2);
  for (int y = 20; y < 41; ++y)
    for (int x = 20; x < 41; ++x) {
      const uint8_t c[4] = {uint8_t(x * 6), uint8_t(y * 5), 90, 255};
      paintPixel(L(), x, y, c);
    }
  const auto original = layerBytes(L(), 64, 64);
  // A side of 21 splits into whole thirds: the flat mesh lands on whole pixels.
  setMask(rectMask(64, 64, 20, 20, 41, 41));
  ASSERT_TRUE(d().Cut());
  const auto lifted = layerBytes(L(), 64, 64);
  warpOnBtnPress(d());
  warpCommit(d());
  EXPECT_FALSE(C().active);
  EXPECT_FALSE(warpActive(C()));
  const auto after = layerBytes(L(), 64, 64);
  int worst = 0;
  for (size_t i = 0; i < after.size(); ++i) worst = std::max(worst, std::abs(int(after[i]) - int(original[i])));
  EXPECT_LE(worst, 1);
  EXPECT_EQ(sel(20, 20), 255);
  EXPECT_EQ(sel(19, 20), 0);
  _ctrlz& z = d().ctrlz;
  ASSERT_GE(z.pos, 2);
  EXPECT_EQ(z.bufs[z.pos - 2].kind, 13);
  EXPECT_EQ(z.bufs[z.pos - 1].kind, 11);
  EXPECT_EQ(z.bufs[z.pos - 1].v[4], ctrlzlink::transform);
  // As for the plain transform, one undo returns to before the lift.
  undoOnce();
  EXPECT_TRUE(layerBytes(L(), 64, 64) == original);
  EXPECT_FALSE(layerBytes(L(), 64, 64) == lifted);
}

TEST_F(WarpTest, CommitKeepsOffCanvasPixelsAndSumsTwoLayers) {
  open(64, 64, 2);
  const int other = otherSlot();
  ASSERT_GE(other, 0);
  const uint8_t half[4] = {0, 0, 255, 100};
  paintRect(L(), 20, 20, 40, 40, half);
  paintRect(d().layers[other], 20, 20, 40, 40, half);
  d().bundle.slots = {d().currentLayer, other};
  setMask(rectMask(64, 64, 20, 20, 40, 40));
  ASSERT_TRUE(d().Cut());
  warpOnBtnPress(d());
  // The whole mesh 30 px to the left: a third lands off the canvas.
  _cutinput cmd;
  cmd.cmd = true;
  drag({30, 30}, {0, 30}, cmd);
  warpCommit(d());
  const uint8_t* off = cutpx::pixel(L(), -5, 25);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off[3], 100);
  EXPECT_EQ(pixelAt(L(), 5, 25)[3], 100);
  EXPECT_EQ(pixelAt(L(), 25, 25)[3], 0);
  EXPECT_NEAR(sel(5, 25), 200, 2);  // about 100 from each layer
  EXPECT_EQ(sel(25, 25), 0);
}

TEST_F(WarpTest, EverythingPushedOffDropsTheSelectionAndFarHandlesStayBounded) {
  liftAndWarp();
  _cutinput cmd;
  cmd.cmd = true;
  drag({25, 25}, {325, 25}, cmd);
  warpCommit(d());
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_FALSE(d().selectionActive);
  undoOnce();  // the commit and the lift
  EXPECT_EQ(sel(25, 25), 255);
  EXPECT_EQ(pixelAt(L(), 25, 25)[0], 255);

  // An edge handle dragged 100000 px away: the preview's work arrays stay
  // within the canvas and its margin, the commit writes only tiles near the
  // canvas, all inside the grid.
  ASSERT_TRUE(d().Cut());
  warpOnBtnPress(d());
  ASSERT_TRUE(warpActive(C()));
  d().canvas.scale = 1;
  EXPECT_EQ(drag({30, 10}, {100030, -99990}), kToolWarpHandleDrag);
  EXPECT_NEAR(W().handles[1].x, 100030, 1e-9);
  d().refresh();
  warpPreview(d());
  EXPECT_LE(W().accum.size(), size_t(64 + 32) * (64 + 32) * 4);
  warpCommit(d());
  EXPECT_FALSE(C().active);
  const int home = tilegrid::gridMargin >> tilegrid::tileShift;
  EXPECT_FALSE(L().minmaxtile.empty());
  EXPECT_GE(L().minmaxtile.minX, home - 1);
  EXPECT_GE(L().minmaxtile.minY, home - 1);
  EXPECT_LE(L().minmaxtile.maxX, home + 1);
  EXPECT_LE(L().minmaxtile.maxY, home + 1);
}

// What a commit writes for the kinds of layers a bundle can hold: new tiles
// of a mask take its empty value, a folder is left alone while its
// neighbour is warped.
TEST_F(WarpTest, CommitByLayerKind) {
  const uint8_t grey[4] = {128, 128, 128, 255};
  const struct {
    const char* what;
    bool mask, maskBlack, folder;
    std::vector<uint8_t> offCanvas;  // an untouched pixel of a new tile left of the canvas
  } cases[] = {
      {"mask on white", true, false, false, {255, 255, 255, 255}},
      {"mask on black", true, true, false, {0, 0, 0, 255}},
      {"folder beside a layer", false, false, true, {0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    open(64, 64, 2);
    const int other = otherSlot();
    ASSERT_GE(other, 0);
    L().isMask = k.mask, L().maskBlack = k.maskBlack;
    paintRect(L(), 10, 10, 40, 40, grey);
    if (k.folder) d().layers[other].isFolder = 1;
    else paintRect(d().layers[other], 10, 10, 40, 40, kRed);
    d().bundle.slots = {d().currentLayer, other};
    setMask(rectMask(64, 64, 10, 10, 40, 40));
    ASSERT_TRUE(d().Cut());
    ASSERT_TRUE(warpIsSupport(d()));
    warpOnBtnPress(d());
    // The mesh 30 px to the left: a third of the pixels lands in the tiles left of the canvas.
    _cutinput cmd;
    cmd.cmd = true;
    drag({25, 25}, {-5, 25}, cmd);
    warpCommit(d());
    ASSERT_FALSE(C().active);
    EXPECT_EQ(pixelAt(L(), -5, 25), std::vector<uint8_t>(grey, grey + 4));
    EXPECT_EQ(pixelAt(L(), -60, 25), k.offCanvas);
    if (k.folder) {
      EXPECT_TRUE(d().layers[other].minmaxtile.empty());
    } else {
      EXPECT_EQ(pixelAt(d().layers[other], -5, 25), std::vector<uint8_t>(kRed, kRed + 4));
    }
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(WarpTest, RotationPresetsAndFrameCommandsAreSteps) {
  liftAndWarp();
  d().canvas.scale = 1;
  // A drag from far outside the mesh turns it about the centre.
  const _vec2d c0 = W().corners[0];
  _cutinput hover = at({25, 200}, {25, 200}, false);
  EXPECT_EQ(warpMessage(d(), 512, hover, kToolTransform), kToolWarpRotate);
  drag({25, 200}, {-150, 25});
  EXPECT_NEAR(getgipd(W().corners[0], {25, 25}), getgipd(c0, {25, 25}), 1e-3);
  EXPECT_GT(getgipd(W().corners[0], c0), 10);
  EXPECT_NEAR(C().corner[0].x, W().corners[0].x, 1e-9);
  C().stepUndo.ctrlz(d());
  EXPECT_NEAR(W().corners[0].x, c0.x, 1e-6);
  // A preset is one step: undo gives the free mesh back.
  warpSwitchToMode(d(), 4);
  EXPECT_EQ(W().mode, 4);
  const _vec2d bulged = W().handles[0];
  EXPECT_GT(getgipd(bulged, {20, 10}), 5);
  C().stepUndo.ctrlz(d());
  EXPECT_EQ(W().mode, 0);
  EXPECT_NEAR(W().handles[0].x, 20, 1e-6);
  // The frame's flip mirrors the mesh's coordinates about the centre.
  W().handles[0].y -= 6;
  C().flip(d(), false);
  EXPECT_NEAR(W().handles[0].x, 30, 1e-6);
  EXPECT_NEAR(W().handles[0].y, 4, 1e-6);
  EXPECT_NEAR(W().corners[0].x, 40, 1e-6);
  C().stepUndo.ctrlz(d());
  EXPECT_NEAR(W().handles[0].x, 20, 1e-6);
  EXPECT_NEAR(W().corners[0].x, 10, 1e-6);
}
