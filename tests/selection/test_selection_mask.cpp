// The selection mask: outline, bounds, the commit and its undo record, the
// commands over the whole mask, and the edge smoothing.
#include <gtest/gtest.h>

#include <vector>

#include "selection/selection_ops.h"
#include "selection_fixture.h"

TEST_F(SelectionTest, OutlineThresholdLiesBetween70And71) {
  open(8, 8);
  for (auto [value, segments] : {std::pair{70, 0}, std::pair{71, 4}, std::pair{1, 0}}) {
    std::vector<uint8_t> m(64, 0);
    m[3 * 8 + 3] = uint8_t(value);
    setMask(m);
    d().prepareSelect();
    EXPECT_EQ(d().selectionOutlineCount, segments) << "byte " << value;
  }
}

TEST_F(SelectionTest, SelectAllOutlinesTheCanvasEdge) {
  open(37, 21);
  d().selectAll();
  EXPECT_EQ(d().selectionOutlineCount, 2 * (37 + 21));
  EXPECT_EQ(selectedCount(), 37 * 21);
  // Invert of a full selection leaves nothing: the selection goes.
  d().selectionInvert();
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_FALSE(d().selectionActive);
}

TEST_F(SelectionTest, BoundsOfEmptyAndPartialMasks) {
  open(40, 30);
  std::vector<uint8_t> m(40 * 30, 0);
  setMask(m);
  const _rectd e = d().getSelectRect();
  EXPECT_EQ(e.x1, 40); EXPECT_EQ(e.y1, 30); EXPECT_EQ(e.x2, 1); EXPECT_EQ(e.y2, 1);
  m[5 * 40 + 7] = 1;
  m[20 * 40 + 33] = 200;
  m[11 * 40 + 2] = 9;
  setMask(m);
  const _rectd r = d().getSelectRect();
  EXPECT_EQ(r.x1, 2); EXPECT_EQ(r.y1, 5); EXPECT_EQ(r.x2, 34); EXPECT_EQ(r.y2, 21);
  int x1, y1, x2, y2, w, h;
  d().getSelectedRect(x1, y1, x2, y2, w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
}

TEST_F(SelectionTest, EmptyCommitRemovesSelectionRecordingOldSpanOnly) {
  open(20, 20);
  dragRect(2, 3, 6, 5);
  ASSERT_TRUE(d().selectionActive);
  const int before = d().ctrlz.pos;
  uint8_t* old = d().selection;
  d().selection = new uint8_t[400]();
  EXPECT_TRUE(d().ctrlzSelectionStandart(old));
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_FALSE(d().selectionActive);
  ASSERT_EQ(d().ctrlz.pos, before + 1);
  const _ctrlzbuf& b = d().ctrlz.bufs[before];
  EXPECT_EQ(b.kind, 11);
  EXPECT_EQ(b.v[2], 3 * 20 + 2);      // the old mask's span first
  EXPECT_EQ(b.v[0], 4 * 20 + 5 + 1);
  EXPECT_EQ(b.v[3], 0);               // and the deselect's (0, 0)
  EXPECT_EQ(b.v[1], 0);
  // Undo brings the rectangle back.
  undoOnce();
  EXPECT_EQ(selectedCount(), 8);
  // Without an old mask nothing is recorded.
  d().selectDisable();
  const int pos = d().ctrlz.pos;
  d().selection = new uint8_t[400]();
  EXPECT_TRUE(d().ctrlzSelectionStandart(nullptr));
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(SelectionTest, DeselectThenReselectBringsTheSameMask) {
  open(30, 30);
  dragRect(4, 5, 14, 9);
  std::vector<uint8_t> kept(d().selection, d().selection + 900);
  d().selectDisable();
  EXPECT_EQ(d().selection, nullptr);
  d().Reselect();
  ASSERT_NE(d().selection, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(d().selection, d().selection + 900), kept);
  // Reselect does nothing while a mask exists.
  const int pos = d().ctrlz.pos;
  d().Reselect();
  EXPECT_EQ(d().ctrlz.pos, pos);
  // After select all and deselect it restores the whole canvas.
  d().selectAll();
  d().selectDisable();
  d().Reselect();
  EXPECT_EQ(selectedCount(), 900);
}

TEST_F(SelectionTest, SelectionFromLayerCombinesByModifiers) {
  open(16, 16);
  const uint8_t opaque[4] = {10, 20, 30, 255};
  paintRect(d().layers[0], 0, 0, 16, 16, opaque);
  setMask(std::vector<uint8_t>(256, 128));
  d().selectOnLayerCtrl(0, true, true);  // intersect
  EXPECT_EQ(sel(5, 5), 128);
  d().selectOnLayerCtrl(0, false, false);
  EXPECT_EQ(sel(5, 5), 255);
  // An empty layer removes the selection whatever the keys.
  d().layers[0].freeTiles();
  d().selectOnLayerCtrl(0, true, false);
  EXPECT_EQ(d().selection, nullptr);
}

TEST(SelectionEdges, NotchedPixelsTakePartialValues) {
  struct Case {
    int neighbours;
    uint8_t expected;
  };
  for (const Case c : {Case{4, 192}, Case{3, 170}}) {
    const int W = 9, H = 9;
    std::vector<uint8_t> m(W * H, 0);
    // A plus of 255 around (4, 4), with one arm missing for three.
    m[4 * W + 5] = m[5 * W + 4] = m[4 * W + 3] = 255;
    if (c.neighbours == 4) m[3 * W + 4] = 255;
    antiAliasingFilter2(m.data(), W, H);
    EXPECT_EQ(m[4 * W + 4], c.expected) << c.neighbours;
  }
}

TEST_F(SelectionTest, ReselectAfterAnUndoneStrokeAndDeselect) {
  open(64, 64);
  dragRect(4, 4, 30, 20);
  const uint8_t red[4] = {255, 0, 0, 255};
  _layer& l = d().layers[0];
  d().ctrlz.makeBuf(0, 0, 64, 64, 0);
  d().ctrlz.addBuf(80 + (80 << tilegrid::gridShift), true);
  paintRect(l, 0, 0, 64, 64, red);
  d().ctrlz.addBuf(80 + (80 << tilegrid::gridShift), false);
  undoOnce();
  ASSERT_TRUE(d().selectionActive);
  d().selectDisable();
  d().Reselect();
  EXPECT_EQ(selectedCount(), 26 * 16);
}
