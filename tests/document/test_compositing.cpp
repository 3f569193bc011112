// Layer compositing for display: the underlayer, the per-frame composite,
// masks, clipping groups, folders, covered tiles, the incremental rebuild
// and the live stroke.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "compositing_fixture.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"

namespace {

class Compositing : public CompositingTest {
 protected:
  _layer& L(int slot) { return d().layers[slot]; }
  // Composites the whole canvas the way a frame does after a structural change.
  void compose() {
    d().remakeUnderlayerInstant();
    d().refresh();
    d().makeRenderData();
  }
  std::array<int, 4> shown(int x, int y) { return px(d().renderdata, d().canvas.width, x, y); }
  std::array<int, 4> under(int x, int y) { return px(d().underlayer, d().canvas.width, x, y); }
};

}  // namespace

// A LAB document composited while another one is current (export, the
// reference view) blends with the LAB variants of its modes, as it does when
// it is current; clipped layers of those modes too.
TEST_F(Compositing, LabDocumentBlendsAsLabWhileAnotherIsCurrent) {
  openDocument(64, 64, 1);  // document 1, RGB, current
  _DOCUMENT& lab = doc[2];
  struct Shot {
    std::vector<uint8_t> shown, exported;
  };
  auto composite = [&lab](int current) {
    cd = current;
    lab.remakeUnderlayerInstant();
    lab.refresh();
    lab.makeRenderData();
    Shot s;
    s.shown.assign(lab.renderdata, lab.renderdata + 64 * 64 * 4);
    s.exported.assign(64 * 64 * 4, 9);
    EXPECT_TRUE(lab.createBufferForPng(lab.layersCount, _rectd{0, 0, 64, 64}, s.exported.data()));
    cd = 1;
    return s;
  };
  for (const int mode : {3, 5, 8, 10}) {
    for (const bool clipped : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (clipped ? " clipped" : ""));
      lab.init(64, 64, 3);
      lab.colorMode = 1;
      paintRect(lab.layers[0], 0, 0, 64, 64, _rgba{180, 100, 200, 255});
      paintRect(lab.layers[1], 0, 0, 64, 64, _rgba{120, 200, 60, 255});
      paintRect(lab.layers[2], 8, 8, 40, 40, _rgba{90, 210, 40, 160});
      lab.layers[2].blendmode = mode;
      lab.layers[2].clipping = clipped;
      lab.currentLayer = 1;
      const Shot asCurrent = composite(2);
      const Shot asOther = composite(1);
      EXPECT_EQ(px(asOther.shown.data(), 64, 20, 20), px(asCurrent.shown.data(), 64, 20, 20));
      EXPECT_TRUE(asOther.shown == asCurrent.shown);
      EXPECT_EQ(px(asOther.exported.data(), 64, 20, 20), px(asCurrent.exported.data(), 64, 20, 20));
      EXPECT_TRUE(asOther.exported == asCurrent.exported);
      // The LAB variant is what was drawn: the same layers in RGB differ.
      lab.colorMode = 0;
      EXPECT_NE(px(composite(2).exported.data(), 64, 20, 20), px(asCurrent.exported.data(), 64, 20, 20));
      lab.deleteDoc();
    }
  }
}

// The composite of a multiply layer at half opacity over a normal layer,
// worked by hand from the formulas.
TEST_F(Compositing, MultiplyAtHalfOpacityOverNormalLayer) {
  openDocument(300, 200, 2);
  paintRect(L(0), 0, 0, 300, 200, _rgba{200, 100, 50, 255});
  paintRect(L(1), 0, 0, 300, 200, _rgba{100, 200, 255, 255});
  L(1).blendmode = 3;
  L(1).opacity = 0.5f;
  d().currentLayer = 1;
  compose();
  // The bottom layer is opaque at opacity 1: alpha x factor = 255 x
  // 0.0039215684 reaches 0.999, so its colour is copied over the white.
  EXPECT_EQ(under(10, 10), rgba(200, 100, 50, 255));
  // Top layer: a = 255 x (0.5 x 0.0039215684) = 0.49999997, b = 1 - a.
  // Multiply: trunc(d x b + a x (s x d x 0.0039215686)):
  //   R: 200 x 0.50000003 + 0.49999997 x 78.431372 = 139.2157 -> 139
  //   G: 100 x 0.50000003 + 0.49999997 x 78.431372 =  89.2157 ->  89
  //   B:  50 x 0.50000003 + 0.49999997 x 49.999999 =  49.99999 -> 49
  EXPECT_EQ(shown(10, 10), rgba(139, 89, 49, 255));
}

TEST_F(Compositing, WhiteDocumentHasAWhiteUnderlayer) {
  openDocument(130, 70, 1);
  d().fillUnderlayerByBgc();
  for (size_t i = 0; i < size_t(130) * 70 * 4; ++i) ASSERT_EQ(d().underlayer[i], 255) << i;
}

// A clipped layer shows only where its base has pixels, and not at all over
// a hidden base, whichever side of the split point the group lies on.
TEST_F(Compositing, ClippingGroupFollowsItsBase) {
  for (bool baseVisible : {true, false}) {
    SCOPED_TRACE(baseVisible);
    openDocument(256, 128, 4);
    paintRect(L(0), 0, 0, 256, 128, kRed);
    paintRect(L(1), 0, 0, 128, 128, kGreen);  // base covers the left half
    paintRect(L(2), 0, 0, 256, 128, kBlue);
    L(1).visible = baseVisible;
    L(2).clipping = 1;
    const auto left = baseVisible ? rgba(0, 0, 255, 255) : rgba(255, 0, 0, 255);
    for (int current : {3, 2, 1, 0}) {
      SCOPED_TRACE(current);
      d().currentLayer = current;
      compose();
      EXPECT_EQ(d().clipsCount, baseVisible ? 1 : 0);
      EXPECT_EQ(shown(10, 10), left);
      EXPECT_EQ(shown(200, 10), rgba(255, 0, 0, 255));
    }
    std::vector<uint8_t> out(size_t(256) * 128 * 4, 7);
    ASSERT_TRUE(d().createBufferForPng(4, _rectd{0, 0, 256, 128}, out.data()));
    EXPECT_EQ(px(out.data(), 256, 10, 10), left);
    EXPECT_EQ(px(out.data(), 256, 200, 10), rgba(255, 0, 0, 255));
    TearDown();
  }
}

// A mask above a folder acts on every member: its group starts at the
// folder's bottom member.
TEST_F(Compositing, MaskAboveFolderActsOnTheWholeFolder) {
  openDocument(256, 128, 5);
  // 0 background red, 1 A (green, left half), 2 B (blue, top rows), 3 folder
  // F holding A and B, 4 mask of F: black on the left 64 columns.
  paintRect(L(0), 0, 0, 256, 128, kRed);
  paintRect(L(1), 0, 0, 128, 128, kGreen);
  paintRect(L(2), 0, 0, 256, 32, kBlue);
  L(3).isFolder = 1;
  L(1).parent = L(2).parent = 3;
  L(4).isMask = 1;
  paintRect(L(4), 0, 0, 64, 128, _rgba{0, 0, 0, 255});
  for (int current : {4, 0}) {
    d().currentLayer = current;
    compose();
    SCOPED_TRACE(current);
    ASSERT_EQ(d().clipsCount, 1);
    EXPECT_EQ(d().clips[0].isMask, 1);
    EXPECT_EQ(d().clips[0].owner, 1);  // the folder's bottom member
    EXPECT_EQ(d().clips[0].top, 4);
    EXPECT_EQ(shown(10, 10), rgba(255, 0, 0, 255));   // mask black: both members hidden
    EXPECT_EQ(shown(10, 100), rgba(255, 0, 0, 255));
    EXPECT_EQ(shown(100, 10), rgba(0, 0, 255, 255));  // mask white: B over A
    EXPECT_EQ(shown(100, 100), rgba(0, 255, 0, 255));
    EXPECT_EQ(shown(200, 100), rgba(255, 0, 0, 255));
  }
  std::vector<uint8_t> out(size_t(256) * 128 * 4);
  ASSERT_TRUE(d().createBufferForPngFromTo_withMaskFolds(0, 4, _rectd{0, 0, 256, 128}, out.data(), 0));
  EXPECT_EQ(px(out.data(), 256, 10, 10), rgba(255, 0, 0, 255));
  EXPECT_EQ(px(out.data(), 256, 100, 10), rgba(0, 0, 255, 255));
  EXPECT_EQ(px(out.data(), 256, 100, 100), rgba(0, 255, 0, 255));
}

// An opaque plain layer hides the lower tiles whose corners lie in its
// opaque 2 x 2 blocks; at opacity 0.99 it hides none.
TEST_F(Compositing, OpaqueLayerCoversLowerTiles) {
  struct Case {
    float opacity;
    int mode;
    bool covered;
  };
  for (const Case c : {Case{1.f, 0, true}, Case{0.99f, 0, false}, Case{1.f, 3, false}}) {
    SCOPED_TRACE(c.opacity);
    openDocument(512, 512, 2);
    paintRect(L(0), 0, 0, 512, 512, kRed);
    paintRect(L(1), 0, 0, 256, 256, kBlue);
    L(1).calculateOpt();
    // The list was built at opacity 1; the pass must not trust it afterwards.
    L(1).opacity = c.opacity;
    L(1).blendmode = c.mode;
    d().disableOpt();
    EXPECT_EQ(d().findOpt(0, 80, 80, 2), c.covered);
    EXPECT_FALSE(d().findOpt(0, 81, 80, 2));  // its right neighbour starts outside the block
    EXPECT_FALSE(d().findOpt(0, 80, 80, 1));  // nothing above within the limit
    d().clearOptDisabled();
    d().currentLayer = 0;
    d().refresh();
    d().makeRenderData();
    EXPECT_EQ(shown(300, 300), rgba(255, 0, 0, 255));  // the uncovered rest is drawn
    TearDown();
  }
}

TEST_F(Compositing, IsolateViewSkipsNoCoveredTile) {
  openDocument(512, 512, 2);
  paintRect(L(1), 0, 0, 256, 256, kBlue);
  L(1).calculateOpt();
  ASSERT_TRUE(d().findOpt(0, 80, 80, 2));
  d().solo.isolateOn = 1;
  EXPECT_FALSE(d().findOpt(0, 80, 80, 2));
}

// A rebuild composites 20 positions in a turn while more than 10 remain,
// then one per turn; a layer with a large tile box ends its turn.
TEST_F(Compositing, RebuildBudgetPerTurn) {
  struct Case {
    bool largeBottom;
    std::vector<int> positionsAfterEachTurn;
  };
  const std::vector<Case> cases = {
      {false, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 0}},
      {true, {1, 21, 22, 23, 24, 25, 26, 27, 28, 29, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largeBottom);
    openDocument(256, 256, 31);
    for (int s = 0; s < 31; ++s) paintRect(L(s), s, s, 1, 1, kBlue);
    if (c.largeBottom) {  // a 20 x 20 tile box: 19 x 19 = 361 > 300
      L(0).tileForWrite(80, 80);
      L(0).tileForWrite(99, 99);
    }
    d().currentLayer = 30;  // 30 positions to go
    d().rebuildRenderData_split0();
    for (size_t turn = 0; turn < c.positionsAfterEachTurn.size(); ++turn) {
      ASSERT_EQ(d().rebuildUnder, 1) << turn;
      d().needUpload.store(0);
      d().splitUnderLayer();
      EXPECT_EQ(d().rebuildPos, c.positionsAfterEachTurn[turn]) << turn;
    }
    EXPECT_EQ(d().rebuildUnder, 0);
    EXPECT_EQ(d().needUpload.load(), 1);
    EXPECT_EQ(d().canvas.putx2, 256);
    EXPECT_EQ(under(29, 29), rgba(0, 0, 255, 255));
    EXPECT_EQ(under(30, 30), rgba(255, 255, 255, 255));  // the current layer stays out
    TearDown();
  }
}

TEST_F(Compositing, RebuildEndsAtOnceForTheBottomLayer) {
  openDocument(64, 64, 2);
  d().currentLayer = 0;
  d().rebuildRenderData_split0();
  d().splitUnderLayer();
  EXPECT_EQ(d().rebuildUnder, 0);
}

// A mask on the bottom layer has no layer below it whose finish would take
// its group's snapshot; the rebuild takes it from the background, whatever
// the group buffer held before.
TEST_F(Compositing, RebuildSnapshotsGroupsOfTheBottomLayer) {
  openDocument(256, 128, 3);
  paintRect(L(0), 0, 0, 256, 128, kRed);
  L(1).isMask = 1;
  paintRect(L(1), 0, 0, 128, 128, _rgba{0, 0, 0, 255});
  d().currentLayer = 2;
  d().calculateClips();
  ASSERT_EQ(d().clipsCount, 1);
  std::memset(d().clips[0].buffer, 7, size_t(256) * 128 * 4);  // an older picture
  d().rebuildRenderData_split0();
  while (d().rebuildUnder) d().splitUnderLayer();
  EXPECT_EQ(under(10, 10), rgba(255, 255, 255, 255));
  EXPECT_EQ(under(200, 10), rgba(255, 0, 0, 255));
}

// A layer at opacity 0 inside a folder draws nothing, and neither does a
// mask whose owner is hidden.
TEST_F(Compositing, InvisibleLayersDrawNothing) {
  openDocument(128, 128, 4);
  paintRect(L(0), 0, 0, 128, 128, kRed);
  L(1).isFolder = 1;
  L(0).parent = 1;
  L(1).opacity = 0;
  paintRect(L(2), 0, 0, 128, 128, kGreen);
  L(2).visible = 0;
  L(3).isMask = 1;
  L(3).maskBlack = 1;  // would hide everything below if it acted
  d().currentLayer = 0;
  compose();
  EXPECT_EQ(shown(5, 5), rgba(255, 255, 255, 255));
}

// The live stroke: a half-covering black stroke on an empty current layer
// is shown as it will be merged: trunc(255 x 0.50000763 + 0.5) = 128.
TEST_F(Compositing, LiveStrokeIsShownOverTheComposite) {
  openDocument(128, 128, 1);
  uint16_t* s = d().ldataf + (size_t(7) * 128 + 5) * 4;
  s[0] = s[1] = s[2] = 0;
  s[3] = 32767;  // coverage 0.49999237
  d().canvas.strokeActive.store(1);
  d().refresh();
  d().makeRenderData();
  EXPECT_EQ(shown(5, 7), rgba(128, 128, 128, 255));
  EXPECT_EQ(shown(6, 7), rgba(255, 255, 255, 255));
  d().canvas.strokeActive.store(0);
}

TEST_F(Compositing, QuickMaskViewTintsWhereTheMaskIsBlack) {
  openDocument(128, 128, 1);
  _layer& q = L(kQuickMaskSlot);
  q.arrange = 1;
  q.init(128, 128, kQuickMaskSlot);
  d().layersCount = 2;
  paintRect(q, 0, 0, 64, 128, _rgba{255, 255, 255, 255});
  paintRect(q, 64, 0, 64, 128, _rgba{0, 0, 0, 255});
  d().quickMask.on = 1;
  d().currentLayer = kQuickMaskSlot;
  compose();
  EXPECT_EQ(shown(10, 10), rgba(255, 255, 255, 255));
  const auto tinted = shown(100, 10);
  EXPECT_GE(tinted[0], 254);
  EXPECT_LT(tinted[1], 200);  // the quick-mask colour is red by default
  EXPECT_EQ(tinted[1], tinted[2]);
}

// The same composite on the worker pool gives the same bytes as on the
// calling thread, for every path a layer can take.
TEST_F(Compositing, PoolAndCallingThreadAgree) {
  const int W = 1000, H = 520;  // 8 x 5 = 40 tiles per layer pass, ragged at both edges
  auto build = [&] {
    openDocument(W, H, 9);
    for (int s = 0; s < 9; ++s) {
      if (s == 7) continue;  // the folder
      _layer& l = L(s);
      for (int y = 0; y < H; y += 37)
        for (int x = 0; x < W; x += 41)
          paintRect(l, x, y, 29, 23,
                    _rgba{uint8_t(x * 7 + s * 31), uint8_t(y * 5 + s), uint8_t(x + y),
                          uint8_t(128 + ((x * 3 + y + s * 17) & 127))});
      l.calculateOpt();
    }
    paintRect(L(0), 0, 0, W, H, _rgba{40, 80, 120, 255});  // opaque: covers nothing, is covered by none
    L(1).blendmode = 3;
    L(2).blendmode = 12;  // clipping base
    L(2).opacity = 0.7f;
    L(3).clipping = 1;
    L(5).isMask = 1;  // mask of layer 4
    L(6).blendmode = 25;
    L(6).parent = 7;
    L(7).isFolder = 1;
    L(7).opacity = 0.6f;
    L(8).blendmode = 8;
  };
  auto run = [&](bool pool, std::vector<uint8_t>& shownOut, std::vector<uint8_t>& exportOut) {
    build();
    opt.multiThread = pool ? 1 : 0;
    shownOut.clear();
    for (int current : {5, 3}) {  // a mask on screen; a clipping group across the split
      d().currentLayer = current;
      compose();
      shownOut.insert(shownOut.end(), d().renderdata, d().renderdata + size_t(W) * H * 4);
    }
    exportOut.assign(size_t(W) * H * 4, 0);
    ASSERT_TRUE(d().createBufferForPng(9, _rectd{0, 0, W, H}, exportOut.data()));
    TearDown();
  };
  const int32_t workers = mthr.workerCount;
  mthr.workerCount = 4;
  mthr.startLiveThreads();
  std::vector<uint8_t> shownPool, exportPool, shownOne, exportOne;
  run(true, shownPool, exportPool);
  run(false, shownOne, exportOne);
  mthr.stopLiveThreads();
  mthr.workerCount = workers;
  opt.multiThread = 1;
  EXPECT_TRUE(shownPool == shownOne);
  EXPECT_TRUE(exportPool == exportOne);
}
