// Copying dragged layers into another open document: the dwell on a tab,
// what is copied and where it lands, its undo, the source put back, and the
// drops that are refused.
#include <gtest/gtest.h>

#include "../document/layer_fixture.h"
#include "aids/aids_globals.h"
#include "aids/layer_move.h"
#include "aids/layer_snapping.h"
#include "aids/layers_to_other_doc.h"
#include "foundation/options.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"

using namespace layerpaint;

namespace {

class LayersToOtherDoc : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    if (::testing::Test::IsSkipped()) return;
    opt.undoSteps.val = 20;
    lsnap = _lsnap();
    lsnap.enabled = 0;
    lmio = _layersMoveToOtherDocs();
    if (!wacom) {
      ownPen = new _wacom;
      wacom = ownPen;
    }
    saved = {lmioTabUnderPointer, lmioChangeDoc, lmioCapture};
    lmioTabUnderPointer = [] { return tab; };
    lmioChangeDoc = [](int, int to) { cd = to; };
    lmioCapture = [](bool) {};
  }
  void TearDown() override {
    lmioTabUnderPointer = saved.tab;
    lmioChangeDoc = saved.change;
    lmioCapture = saved.capture;
    if (ownPen) {
      wacom = nullptr;
      delete ownPen;
    }
    mouseFlags.pressTool = -1;
    tool = maintool = 0;
    LayerFixture::TearDown();
  }
  // Document 2 of w x h with one layer, not current.
  _DOCUMENT& target(int w, int h) {
    doc[2].init(w, h, 1);
    doc[2].canvas.scale = 1;
    return doc[2];
  }
  // The stack of document index i, as `stack` shows it.
  std::string stackOf(int i) {
    const int keep = cd;
    cd = i;
    const std::string s = stack();
    cd = keep;
    return s;
  }
  // The drop of the current drag from document 1 onto document 2.
  bool drop(int srcTool = kToolLayersDrag) {
    lmio.srcDoc = 1;
    lmio.srcTool = srcTool;
    cd = 2;
    return lmio.make(doc[2], doc[1]);
  }
  struct Hooks {
    int (*tab)();
    void (*change)(int, int);
    void (*capture)(bool);
  } saved{};
  _wacom* ownPen = nullptr;
  static inline int tab = 2;
};

}  // namespace

TEST_F(LayersToOtherDoc, AWobblingPointerNeverSwitches) {
  build({{"A", 'l'}}, 400, 300);
  fill(L("A"), 10, 10, 50, 50, kRed);
  target(300, 200);
  for (const float wobble : {5.0f, 4.0f}) {
    cd = 1;
    tool = maintool = kToolMoveLayer;
    mousex = 300, mousey = 10;
    ASSERT_TRUE(layerMovePress(d()));
    wacom->penDown = 1;
    // One look at the tabs per call, each after the pointer moved.
    for (int i = 0; i < 8 && tool == kToolMoveLayer; ++i) {
      mousex += (i % 2 ? -wobble : wobble);
      lmio.calcTimer(0.31f);
    }
    if (wobble > 4) {
      EXPECT_EQ(cd, 1) << "5 pixels every 0.3 s keep the drag at home";
      EXPECT_EQ(tool, kToolMoveLayer);
      layerMoveRelease(d());
    } else {
      EXPECT_EQ(cd, 2);
      EXPECT_EQ(tool, kToolLayersToOtherDocument);
      EXPECT_EQ(lmio.srcDoc, 1);
    }
  }
  wacom->penDown = 0;
}

TEST_F(LayersToOtherDoc, AFolderKeepsNestingOrderAndItsMaskAndOneUndoRemovesTheCopies) {
  build({{"X", 'l'}, {"A", 'l', "G"}, {"G", 'f', "F"}, {"B", 'l', "F"}, {"F", 'f'}, {"FM", 'm'}}, 400, 300);
  d().currentLayer = S("F");
  d().bundle.slots.assign(1, S("F"));
  fill(L("A"), 10, 10, 20, 20, kRed);
  fill(L("B"), 30, 30, 40, 40, kRed);
  _DOCUMENT& T = target(500, 400);
  T.layers[0].name = L"T0";
  const int pos = T.ctrlz.pos;
  ASSERT_TRUE(drop());
  EXPECT_EQ(stackOf(2), "T0 A<G G<F B<F F FM");
  EXPECT_EQ(T.bundle.slots.size(), 5u);
  const int a = T.findId(1);
  EXPECT_EQ(pixel(T.layers[a], 15, 15), pixel(doc[1].layers[S("A")], 15, 15)) << "kept its place";
  EXPECT_EQ(pixel(T.layers[a], 15, 15), 0xFF0000FFu);
  EXPECT_EQ(tool, kToolMoveLayer);
  // One undo takes every copy away.
  T.ctrlz.undo(T.ctrlz.pos - 1, true);
  EXPECT_EQ(T.ctrlz.pos, pos);
  EXPECT_EQ(stackOf(2), "T0");
  EXPECT_EQ(T.bundle.slots.size(), 1u);
  EXPECT_EQ(stackOf(1), "X A<G G<F B<F F FM") << "the source is unchanged";
}

TEST_F(LayersToOtherDoc, ContentPastTheTargetIsCentred) {
  // (2000 x 1500 stands for a big source: the rule only compares the sizes.)
  build({{"A", 'l'}}, 2000, 1500);
  fill(L("A"), 1700, 1200, 1800, 1300, kRed);
  _DOCUMENT& T = target(1000, 800);
  ASSERT_TRUE(drop());
  const _layer& N = T.layers[T.currentLayer];
  EXPECT_EQ(pixel(N, 450, 350), 0xFF0000FFu) << "centred on 1000 x 800";
  EXPECT_EQ(pixel(N, 449, 350), 0u);
  EXPECT_EQ(pixel(N, 549, 449) >> 24, 255u);
  EXPECT_EQ(pixel(N, 551, 451), 0u);
}

TEST_F(LayersToOtherDoc, FromASmallerDocumentCoordinatesStayAndTheSourceMoveIsTakenBack) {
  build({{"A", 'l'}}, 1000, 800);
  d().canvas.scale = 1;
  d().canvas.posx = d().canvas.posy = 0;
  fill(L("A"), 900, 700, 950, 750, kRed);
  const int64_t x0 = L("A").offsetX, y0 = L("A").offsetY;
  // A move-tool drag that left for the other document.
  tool = maintool = kToolMoveLayer;
  mousex = 100, mousey = 100;
  const int pos = d().ctrlz.pos;
  ASSERT_TRUE(layerMovePress(d()));
  mousex = 160, mousey = 130;
  d().needUpload.store(0);
  layerMoveDrag(d());
  ASSERT_NE(L("A").offsetX, x0);
  _DOCUMENT& T = target(2000, 1600);
  ASSERT_TRUE(drop(kToolMoveLayer));
  const _layer& A = doc[1].layers[S("A")];
  EXPECT_EQ(A.offsetX, x0) << "the source layer is back where the drag began";
  EXPECT_EQ(A.offsetY, y0);
  EXPECT_EQ(doc[1].ctrlz.pos, pos) << "and its move record dropped";
  EXPECT_EQ(pixel(T.layers[T.currentLayer], 900, 700), 0xFF0000FFu) << "where it was before the drag";
}

TEST_F(LayersToOtherDoc, RefusedDropsChangeNothing) {
  // A single mask onto a layer that has a mask.
  build({{"A", 'l'}, {"AM", 'm'}}, 300, 200);
  _DOCUMENT& T = target(300, 200);
  // A mask over T's layer.
  T.layers[1].init(300, 200, 1);
  T.layers[1].arrange = 1;
  T.layers[1].isMask = 1;
  T.layersCount = 2;
  T.currentLayer = 0;
  T.bundle.slots.assign(1, 0);
  const int count = T.layersCount, pos = T.ctrlz.pos;
  d().currentLayer = S("AM");
  d().bundle.slots.assign(1, S("AM"));
  cd = 1;
  EXPECT_FALSE(drop());
  EXPECT_EQ(T.layersCount, count);
  EXPECT_EQ(T.ctrlz.pos, pos);
  EXPECT_EQ(tool, kToolMoveLayer);

  // Fewer free slots than layers: refused before any slot is used.
  cd = 1;
  d().currentLayer = S("A");
  d().bundle.slots.assign(1, S("A"));
  int freeLeft = 0;
  for (int s = 0; s < kLayerSlots; ++s)
    if (T.layers[s].arrange == -2 && T.layers[s].state == 0) {
      if (freeLeft < 1) ++freeLeft;
      else T.layers[s].state = 1;
    }
  EXPECT_FALSE(drop()) << "the layer and its linked mask need two slots";
  EXPECT_EQ(T.layersCount, count);
  EXPECT_EQ(T.ctrlz.pos, pos);
}
