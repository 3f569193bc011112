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
// newest and the one before it.
TEST_F(HistoryTest, MemoryLimitKeepsTwoFullCanvasStepsAndFreesTheOldestGradually) {
  opt.undoMemory.val = 100;
  const int64_t base = liveTileBlocks();
  _DOCUMENT& D = open(4000, 4000, 1);
  for (const auto& shade : kShades) recordPaint(D, 0, 0, 4000, 4000, shade);
  EXPECT_EQ(h().oldest, 1);
  // The first step is being freed a few copies per idle turn.
  ASSERT_EQ(h().pendingFree[0].row, 0);
  EXPECT_EQ(h().bufs[0].kind, 0);

  // A freed copy goes to the document's free tiles: what is held is every
  // live tile block but those.
  auto held = [&D] { return liveTileBlocks() - int64_t(D.tilePool.kept()); };
  D.canvas.strokeActive.store(1);
  int64_t live = held();
  const size_t keptBefore = D.tilePool.kept();
  h().deleteBufSlow();
  EXPECT_EQ(held(), live);  // never while a stroke is painted
  EXPECT_EQ(D.tilePool.kept(), keptBefore);
  D.canvas.strokeActive.store(0);
  for (int turn = 0; turn < 3; ++turn) {
    live = held();
    h().deleteBufSlow();
    EXPECT_GT(live - held(), 0);
    EXPECT_LE(live - held(), _ctrlz::copiesPerTurn + 2);
  }
  // The freed copies are kept for reuse, within the bound.
  EXPECT_GT(D.tilePool.kept(), keptBefore);
  EXPECT_LE(D.tilePool.kept(), _tilepool::boundFor(4000, 4000));
  EXPECT_EQ(h().pendingFree[0].row, 0);

  const auto last = snapshot(layer(0));
  undoOnce();
  undoOnce();
  EXPECT_EQ(h().pos, 1);
  undoOnce();
  EXPECT_EQ(h().pos, 1);
  redoOnce();
  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), last);

  // Closing frees every copy once, the parked record's rest included.
  D.deleteDoc();
  EXPECT_EQ(liveTileBlocks(), base);
}

TEST_F(HistoryTest, GradualFreeingFinishesTheParkedRecord) {
  opt.undoSteps.val = 2;
  _DOCUMENT& D = open(2048, 2048, 1);
  for (const auto& shade : kShades) recordPaint(D, 0, 0, 2048, 2048, shade);
  ASSERT_EQ(h().pendingFree[0].row, 0);
  int turns = 0;
  while (h().pendingFree[0].row != -1 && turns < 100) {
    h().deleteBufSlow();
    ++turns;
  }
  EXPECT_GT(turns, 1);
  EXPECT_EQ(h().bufs[0].kind, -1);
  EXPECT_EQ(h().bufs[0].tiles, nullptr);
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
