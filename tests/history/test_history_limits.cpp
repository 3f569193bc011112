// The recording protocol: step and memory limits, gradual freeing of old
// steps, dropped redo steps, whole user actions, and the end of the block.
#include "history_fixture.h"
#include "tile_allocations.h"

using namespace tilegrid;

namespace {
constexpr uint8_t kShades[3][4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}};
}

TEST_F(HistoryTest, TwoStepsKeepOnlyTheNewestOpacityChanges) {
  opt.undoSteps.val = 2;
  _DOCUMENT& D = open(64, 64, 1);
  for (float v : {0.1f, 0.2f, 0.3f, 0.4f}) {
    h().changeLayerOpacity(v);
    layer(0).opacity = v;
  }
  undoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 0.3f);
  undoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 0.2f);

  clearRedraws();
  D.needUpload.store(0);
  const int pos = h().pos;
  undoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 0.2f);
  EXPECT_EQ(h().pos, pos);
  EXPECT_FALSE(anyRedraw());
  EXPECT_EQ(D.needUpload.load(), 0);

  redoOnce();
  redoOnce();
  EXPECT_FLOAT_EQ(layer(0).opacity, 0.4f);
  clearRedraws();
  redoOnce();
  EXPECT_FALSE(anyRedraw());
}

// Each full-canvas step of a 4000 x 4000 layer is estimated at about
// 131 MB. The limit is applied to the steps before the one being recorded,
// so with a limit below one such step the history holds two of them: the
// newest and the one before it. The oldest step's copies go to the
// document's free tiles at once, and the next step takes them from there.
TEST_F(HistoryTest, MemoryLimitKeepsTwoFullCanvasStepsAndTheNextReusesTheOldestsTiles) {
  opt.undoMemory.val = 100;
  const int64_t base = liveTileBlocks();
  _DOCUMENT& D = open(4000, 4000, 1);
  for (const auto& shade : kShades) recordPaint(D, 0, 0, 4000, 4000, shade);
  EXPECT_EQ(h().oldest, 1);
  EXPECT_EQ(h().bufs[0].kind, -1);
  EXPECT_EQ(h().parkedCopies(), 0);
  for (const _pendingfree& p : h().pendingFree) EXPECT_EQ(p.row, -1);

  // Steps recorded back to back hold no more tiles than the steps kept.
  const int64_t live = liveTileBlocks();
  recordPaint(D, 0, 0, 4000, 4000, kShades[0]);
  recordPaint(D, 0, 0, 4000, 4000, kShades[1]);
  EXPECT_EQ(h().oldest, 3);
  EXPECT_LE(liveTileBlocks(), live);
  EXPECT_LE(D.tilePool.kept(), _tilepool::boundFor(4000, 4000));

  const auto last = snapshot(layer(0));
  undoOnce();
  undoOnce();
  EXPECT_EQ(h().pos, 3);
  undoOnce();
  EXPECT_EQ(h().pos, 3);
  redoOnce();
  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), last);

  D.deleteDoc();
  EXPECT_EQ(liveTileBlocks(), base);
}

// Copies the free tiles cannot take go back to the system a turn's worth at
// a time: a dropped step is parked, and idle turns finish it.
TEST_F(HistoryTest, GradualFreeingFinishesTheParkedRecord) {
  opt.undoSteps.val = 2;
  _DOCUMENT& D = open(2048, 2048, 1);
  D.tilePool.setBound(0);
  for (const auto& shade : kShades) recordPaint(D, 0, 0, 2048, 2048, shade);
  ASSERT_EQ(h().pendingFree[0].row, 0);
  EXPECT_GT(h().parkedCopies(), 0);
  EXPECT_EQ(h().bufs[0].kind, 0);

  D.canvas.strokeActive.store(1);
  int64_t live = liveTileBlocks();
  h().deleteBufSlow();
  EXPECT_EQ(liveTileBlocks(), live);  // never while a stroke is painted
  D.canvas.strokeActive.store(0);
  int turns = 0;
  while (h().pendingFree[0].row != -1 && turns < 100) {
    live = liveTileBlocks();
    h().deleteBufSlow();
    EXPECT_LE(live - liveTileBlocks(), _ctrlz::copiesPerTurn + 2);
    ++turns;
  }
  EXPECT_GT(turns, 1);
  EXPECT_EQ(h().parkedCopies(), 0);
  EXPECT_EQ(h().bufs[0].kind, -1);
  EXPECT_EQ(h().bufs[0].tiles, nullptr);
}

// Whole-layer steps recorded back to back, with no idle turn between them
// and no room in the free tiles: the parked steps never hold more than
// their bound, and what the history holds stays the steps it keeps.
TEST_F(HistoryTest, BackToBackStepsKeepTheParkedCopiesWithinTheirBound) {
  opt.undoSteps.val = 2;
  const int64_t base = liveTileBlocks();
  _DOCUMENT& D = open(2048, 2048, 1);
  D.tilePool.setBound(0);
  const int64_t stepCopies = 2 * 16 * 16;
  for (int s = 0; s < 12; ++s) {
    recordPaint(D, 0, 0, 2048, 2048, kShades[s % 3]);
    EXPECT_LE(h().parkedCopies(), _ctrlz::parkedCopiesMax);
    // The layer, the steps kept, and the parked copies.
    EXPECT_LE(liveTileBlocks() - base, 256 + 2 * stepCopies + _ctrlz::parkedCopiesMax);
  }
  D.deleteDoc();
  EXPECT_EQ(liveTileBlocks(), base);
}

// The limits drop the oldest steps; the steps kept undo to the very pixels
// they were recorded over, and undo stops where the kept steps end.
TEST_F(HistoryTest, TheLimitsDropTheOldestStepsAndTheKeptOnesUndoExactly) {
  struct Case {
    const char* what;
    float steps, memoryMB;
    int kept;  // steps in effect after the last recording
  };
  // The steps are estimated at 7.7 to 8.1 MB (their rectangles' area x 8):
  // the newest seven pass 50 MiB, so seven are kept besides the one
  // recorded; a step limit of 4 keeps three besides it.
  const Case cases[] = {
      {"step limit 4", 4, 1500, 4},
      {"memory limit 50 MB", 300, 50, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opt.undoSteps.val = c.steps;
    opt.undoMemory.val = c.memoryMB;
    const int64_t base = liveTileBlocks();
    _DOCUMENT& D = open(1024, 1024, 1);
    std::vector<std::map<int, _tilestate>> states{snapshot(layer(0))};
    for (int s = 0; s < 12; ++s) {
      // Back to back, each over the whole layer and one more corner.
      const uint8_t shade[4] = {uint8_t(20 * s), uint8_t(255 - 20 * s), uint8_t(s), 255};
      recordPaint(D, 0, 0, 1024 - 8 * s, 1024, shade);
      states.push_back(snapshot(layer(0)));
    }
    ASSERT_EQ(h().pos - h().oldest, c.kept);
    for (int k = 1; k <= c.kept; ++k) {
      undoOnce();
      EXPECT_EQ(snapshot(layer(0)), states[states.size() - 1 - size_t(k)]) << "undo " << k;
    }
    const int pos = h().pos;
    undoOnce();
    EXPECT_EQ(h().pos, pos);
    EXPECT_EQ(snapshot(layer(0)), states[states.size() - 1 - size_t(c.kept)]);
    for (int k = 1; k <= c.kept; ++k) redoOnce();
    EXPECT_EQ(snapshot(layer(0)), states.back());
    delete[] doc;
    doc = nullptr;
    EXPECT_EQ(liveTileBlocks(), base);
  }
}

TEST_F(HistoryTest, RecordingAfterUndoFreesTheRedoSteps) {
  const int64_t base = liveTileBlocks();
  _DOCUMENT& D = open(256, 256, 1);
  for (int i = 0; i < 4; ++i) recordPaint(D, 0, 0, 128, 128, kShades[i % 3]);
  for (int i = 0; i < 3; ++i) undoOnce();
  ASSERT_EQ(h().pos, 1);
  const int64_t blocks = liveTileBlocks();
  recordPaint(D, 0, 0, 128, 128, kHalfBlue);
  // The new step's copies are the dropped ones' blocks, not new ones.
  EXPECT_EQ(liveTileBlocks(), blocks);
  EXPECT_EQ(h().top, 1);
  EXPECT_EQ(h().bufs[2].kind, -1);
  EXPECT_EQ(h().bufs[3].kind, -1);
  // The layer's tile, the first step's copy and the new step's two; the
  // dropped redo steps' copies wait in the document's free tiles.
  EXPECT_EQ(liveTileBlocks() - int64_t(D.tilePool.kept()) - base, 4);
  EXPECT_GT(D.tilePool.kept(), 0u);
  const auto now = snapshot(layer(0));
  redoOnce();
  EXPECT_EQ(h().pos, 2);
  EXPECT_EQ(snapshot(layer(0)), now);
  // Closing gives every block back, the free tiles included.
  D.deleteDoc();
  EXPECT_EQ(D.tilePool.kept(), 0u);
  EXPECT_EQ(liveTileBlocks(), base);
}

// A merge down writes the deletion of the upper layer and the pixels of the
// lower one as one user action.
namespace {
void mergeDown(_DOCUMENT& D) {
  D.currentLayer = 1;
  D.ctrlz.deleteLayer();
  D.ctrlz.clippingAdd();
  D.deleteLayer();
  recordPaint(D, 0, 0, 64, 64, kOpaqueRed);
  D.ctrlz.bufs[D.ctrlz.pos - 1].kind = 7;
}
}  // namespace

TEST_F(HistoryTest, LimitKeepsTheNewestUserActionWhole) {
  opt.undoSteps.val = 2;
  _DOCUMENT& D = open(128, 128, 2);
  recordPaint(D, 0, 0, 64, 64, kShades[0]);
  const auto lowerBefore = snapshot(layer(0));
  mergeDown(D);
  recordPaint(D, 0, 0, 64, 64, kShades[1]);
  // The limit would keep only the pixels of the merge; its deletion stays.
  EXPECT_EQ(h().oldest, 1);
  undoOnce();
  undoOnce();
  EXPECT_EQ(h().pos, 1);
  EXPECT_EQ(layer(1).arrange, 1);
  EXPECT_EQ(layer(1).state, 0);
  EXPECT_EQ(D.layersCount, 2);
  EXPECT_EQ(snapshot(layer(0)), lowerBefore);
}

TEST_F(HistoryTest, LimitDropsAnOlderUserActionWhole) {
  opt.undoSteps.val = 3;
  _DOCUMENT& D = open(128, 128, 2);
  paintRect(layer(1), 0, 0, 64, 64, kHalfBlue);
  recordPaint(D, 0, 0, 64, 64, kShades[0]);
  mergeDown(D);
  const auto merged = snapshot(layer(0));
  recordPaint(D, 0, 0, 64, 64, kShades[1]);
  recordPaint(D, 0, 0, 64, 64, kShades[2]);
  EXPECT_EQ(h().oldest, 3);
  undoOnce();
  undoOnce();
  undoOnce();
  EXPECT_EQ(h().pos, 3);
  // No half of the merge comes back: the merged pixels stay, and the upper
  // layer left with its deletion step.
  EXPECT_EQ(snapshot(layer(0)), merged);
  EXPECT_EQ(layer(1).state, 2);
  EXPECT_EQ(allocatedTiles(layer(1)), 0);
}

TEST_F(HistoryTest, EstimateCountsWhatRecordsHold) {
  _DOCUMENT& D = open(100, 100, 1);
  paintRect(layer(0), 0, 0, 100, 100, kOpaqueRed);  // one tile
  h().makeBuf(0, 0, 10, 10, 0);
  h().enterToQmask();
  h().makeBufBundle(0, 0, 100, 100, 24, {0});
  h().addBufBundle(true);
  h().addBufBundle(false);
  std::vector<uint8_t> mask(100 * 100, 0);
  mask[5] = 9;
  h().selection(0, 10, mask.data(), -1, -1, nullptr);
  const struct {
    int row;
    int64_t bytes;
  } rows[] = {
      {0, 10 * 10 * 8 + 16 * kEntryBytes},  // a one-layer record's room for its first tiles
      {1, 1 * tileBytes + kGridArrayBytes},  // every tile of the quick-mask layer
      {2, 2 * tileBytes},                    // a settings change: its tiles before and after
      {3, 100 * 100 / 10},                   // a mask span, at least a tenth of the canvas
  };
  for (const auto& r : rows) EXPECT_EQ(h().recordBytes(r.row), r.bytes) << r.row;
  (void)D;
}

TEST_F(HistoryTest, SmallStepsCountOnlyTheirTilesAgainstTheLimit) {
  opt.undoMemory.val = 50;
  _DOCUMENT& D = open(64, 64, 1);
  for (int i = 0; i < 10; ++i) recordPaint(D, 0, 0, 10, 10, kShades[i % 3]);
  int undos = 0;
  for (int pos = h().pos; undos < 20; ++undos) {
    undoOnce();
    if (h().pos == pos) break;
    pos = h().pos;
  }
  // Ten one-tile steps stay far below 50 MB: every one is undone.
  EXPECT_EQ(undos, 10);
}

TEST_F(HistoryTest, PassingTheEndOfTheBlockKeepsTheSteps) {
  _DOCUMENT& D = open(32, 32, 1);
  const int steps = _ctrlz::lastPosition + 60;
  for (int i = 1; i <= steps; ++i) {
    const float v = float(i % 1000) / 1000.0f;
    h().changeLayerOpacity(v);
    layer(0).opacity = v;
  }
  EXPECT_LT(h().pos, 400);
  // The newest 150 changes are still undoable, each back to the one before.
  for (int i = steps; i > steps - 150; --i) {
    undoOnce();
    ASSERT_FLOAT_EQ(layer(0).opacity, float((i - 1) % 1000) / 1000.0f) << i;
  }
  const int pos = h().pos;
  undoOnce();
  EXPECT_EQ(h().pos, pos);
  (void)D;
}
