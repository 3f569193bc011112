// Pixel steps of one layer and of several layers, and selection steps.
#include "history_fixture.h"

#include "history/undo_internal.h"
#include "tile_allocations.h"

using namespace tilegrid;

TEST_F(HistoryTest, SquareOnEmptyLayerUndoesToNoTilesAndRedoesTheSameBytes) {
  _DOCUMENT& D = open(512, 512, 1);
  recordPaint(D, 100, 100, 300, 300, kOpaqueRed);
  const auto painted = snapshot(layer(0));
  ASSERT_EQ(painted.size(), 9u);
  // Only the tile that the square covers whole is opaque throughout.
  int full = 0;
  for (const auto& [slot, t] : painted) full += t.full;
  EXPECT_EQ(full, 1);
  EXPECT_EQ(painted.at((80 + 1) + ((80 + 1) << gridShift)).full, 1);

  undoOnce();
  EXPECT_EQ(allocatedTiles(layer(0)), 0);
  EXPECT_TRUE(layer(0).minmaxtile.empty());
  EXPECT_EQ(h().pos, 0);

  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), painted);
  EXPECT_EQ(h().pos, 1);
  EXPECT_EQ(layer(0).minmaxtile.minX, 80);
  EXPECT_EQ(layer(0).minmaxtile.maxX, 82);
}

// A step over many tiles (more than its first room), a tile offered twice
// before and after, and one offered only after: undo gives back the first
// state of every tile offered before, redo the last state after, and the
// tile offered only after is left as it is.
TEST_F(HistoryTest, PixelStepKeepsEachTouchedTileOnceWhateverTheOrder) {
  _DOCUMENT& D = open(1024, 768, 1);
  paintRect(layer(0), 0, 0, 1024, 768, kHalfBlue);
  const auto before = snapshot(layer(0));
  const std::vector<int> tiles = tilesOf(layer(0), 0, 0, 1024, 640);
  ASSERT_EQ(tiles.size(), 40u);
  const int outside = tilesOf(layer(0), 0, 700, 10, 768)[0];
  D.ctrlz.makeBuf(0, 0, 1024, 768, 0);
  for (int t : tiles) D.ctrlz.addBuf(t, true);
  paintRect(layer(0), 0, 0, 1024, 640, kOpaqueRed);
  D.ctrlz.addBuf(tiles[3], true);  // its first state before stays
  for (int t : tiles) D.ctrlz.addBuf(t, false);
  const auto red = snapshot(layer(0));
  const uint8_t grey[4] = {90, 90, 90, 200};
  paintRect(layer(0), 0, 0, 1024, 768, grey);
  D.ctrlz.addBuf(tiles[5], false);  // a later state after replaces the first
  D.ctrlz.addBuf(outside, false);
  const auto after = snapshot(layer(0));
  // The record holds the touched tiles, not arrays of the whole grid.
  EXPECT_LE(h().recordBytes(0), 1024 * 768 * 8 + 64 * kEntryBytes);

  undoOnce();
  auto expected = after;
  for (int t : tiles) expected.at(t) = before.at(t);
  EXPECT_EQ(snapshot(layer(0)), expected);
  redoOnce();
  expected = after;
  for (int t : tiles) expected.at(t) = red.at(t);
  expected.at(tiles[5]) = after.at(tiles[5]);
  EXPECT_EQ(snapshot(layer(0)), expected);
}

// States before handed over as copies, as a filter that kept the tiles it
// changed gives them: the step keeps those very blocks and copies only the
// states after; undo brings back their bytes and the tiles that did not
// exist, redo the change. A second state before of a tile, and one for a
// tile the step cannot hold, are let go.
TEST_F(HistoryTest, StatesBeforeHandedOverAreKeptNotCopied) {
  _DOCUMENT& D = open(512, 256, 1);
  paintRect(layer(0), 0, 0, 256, 256, kHalfBlue);
  const auto before = snapshot(layer(0));
  const std::vector<int> tiles = tilesOf(layer(0), 0, 0, 512, 256);
  ASSERT_EQ(tiles.size(), 8u);  // the left four exist, the right four do not
  std::vector<uint8_t*> copies;
  for (int t : tiles) {
    const uint8_t* p = layer(0).tiles[t].pixels;
    copies.push_back(p ? new uint8_t[tileBytes] : nullptr);
    if (p) std::memcpy(copies.back(), p, tileBytes);
  }
  paintRect(layer(0), 0, 0, 512, 256, kOpaqueRed);
  const auto after = snapshot(layer(0));
  auto held = [&D] { return liveTileBlocks() - int64_t(D.tilePool.kept()); };

  D.ctrlz.makeBuf(0, 0, 512, 256, 0);
  const int64_t start = held();
  for (size_t i = 0; i < tiles.size(); ++i) D.ctrlz.addBufBeforeTaking(tiles[i], copies[i], 0);
  D.ctrlz.addBufBeforeTaking(tiles[0], new uint8_t[tileBytes](), 0);
  D.ctrlz.addBufBeforeTaking(-1, new uint8_t[tileBytes](), 0);
  EXPECT_EQ(held(), start);
  for (int t : tiles) D.ctrlz.addBuf(t, false);
  EXPECT_EQ(held(), start + 8);  // the states after
  const _ctrlzbuf& b = h().bufs[h().pos - 1];
  ASSERT_EQ(b.count, 8);
  for (int e = 0; e < b.count; ++e) EXPECT_EQ(b.tiles[e].pixels, copies[size_t(e)]) << e;

  undoOnce();
  EXPECT_EQ(snapshot(layer(0)), before);
  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), after);
}

TEST_F(HistoryTest, StrokeOverPaintUndoesToThePaintBefore) {
  _DOCUMENT& D = open(300, 300, 1);
  paintRect(layer(0), 0, 0, 300, 300, kHalfBlue);
  const auto before = snapshot(layer(0));
  recordPaint(D, 10, 10, 20, 20, kOpaqueRed);
  const auto after = snapshot(layer(0));
  ASSERT_NE(before, after);
  undoOnce();
  EXPECT_EQ(snapshot(layer(0)), before);
  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), after);
}

TEST_F(HistoryTest, UndoingAnInvertedMaskFlipsItsEmptyDefaultToo) {
  _DOCUMENT& D = open(256, 256, 2);
  layer(1).isMask = 1;
  D.currentLayer = 1;
  const std::vector<int> tiles = tilesOf(layer(1), 0, 0, 128, 128);
  h().makeBuf(0, 0, 256, 256, 0);
  for (int t : tiles) h().addBuf(t, true);
  paintRect(layer(1), 0, 0, 128, 128, kOpaqueRed);
  layer(1).maskBlack = 1;
  for (int t : tiles) h().addBuf(t, false);
  h().bufs[h().pos - 1].v[7] = ctrlzlink::invertedMask;

  undoOnce();
  EXPECT_EQ(layer(1).maskBlack, 0);
  EXPECT_EQ(allocatedTiles(layer(1)), 0);
  redoOnce();
  EXPECT_EQ(layer(1).maskBlack, 1);
  EXPECT_EQ(allocatedTiles(layer(1)), 1);
}

TEST_F(HistoryTest, MultiLayerStepRestoresEveryListedLayer) {
  _DOCUMENT& D = open(300, 200, 3);
  paintRect(layer(0), 0, 0, 140, 20, kOpaqueRed);
  paintRect(layer(2), 150, 150, 160, 160, kHalfBlue);
  const auto before0 = snapshot(layer(0)), before2 = snapshot(layer(2));

  // Slot 1 has no tiles: its whole tile box is empty and gives no copies.
  h().makeBufBundle(-333, 0, 0, 0, 18, {0, 1, 2});
  h().addBufBundle(true);
  const _ctrlzbuf& b = h().bufs[h().pos - 1];
  EXPECT_EQ(b.v[6], 3);                      // two tiles of slot 0, one of slot 2
  EXPECT_EQ(b.ints[4], 2);                   // slot 0's count follows the three slots
  EXPECT_EQ(b.ints[4 + 1 + 2], 0);           // slot 1
  EXPECT_EQ(b.ints[4 + 1 + 2 + 1], 1);       // slot 2
  layer(0).freeTiles();
  paintRect(layer(2), 150, 150, 160, 160, kOpaqueRed);
  h().addBufBundle(false);
  const auto after0 = snapshot(layer(0)), after2 = snapshot(layer(2));

  D.bundle.slots = {1};
  undoOnce();
  EXPECT_EQ(snapshot(layer(0)), before0);
  EXPECT_EQ(snapshot(layer(2)), before2);
  EXPECT_EQ(D.bundle.slots, (std::vector<int32_t>{0, 1, 2}));
  redoOnce();
  EXPECT_EQ(snapshot(layer(0)), after0);
  EXPECT_EQ(snapshot(layer(2)), after2);
}

TEST_F(HistoryTest, MultiLayerRectangleCopiesTheTilesUnderItInEachLayersGrid) {
  _DOCUMENT& D = open(512, 512, 2);
  layer(1).offsetX += 64;  // the second layer was moved half a tile
  h().makeBufBundle(0, 0, 100, 10, 18, {0, 1});
  h().addBufBundle(true);
  const _ctrlzbuf& b = h().bufs[h().pos - 1];
  // Columns (offset + 0) >> 7 to ((offset + 100) >> 7) + 1, exclusive; one row.
  EXPECT_EQ(b.ints[3], 1);
  EXPECT_EQ(b.ints[4], 80 + (80 << gridShift));
  EXPECT_EQ(b.ints[5], 2);
  EXPECT_EQ(b.ints[6], 80 + (80 << gridShift));
  EXPECT_EQ(b.ints[7], 81 + (80 << gridShift));
  EXPECT_EQ(b.v[6], 3);
  (void)D;
}

// The selection mask of a 100 x 50 canvas.
namespace {
constexpr int kW = 100, kH = 50;
std::vector<uint8_t> maskWith(int from, int to) {
  std::vector<uint8_t> m(kW * kH, 0);
  for (int i = from; i < to; ++i) m[i] = uint8_t(1 + i % 250);
  return m;
}
}  // namespace

TEST_F(HistoryTest, SelectionStepsBringBackTheMaskOrItsAbsence) {
  _DOCUMENT& D = open(kW, kH, 1);
  const auto first = maskWith(120, 900);
  const auto second = maskWith(2000, 2600);

  // A selection where none existed.
  D.selection = new uint8_t[kW * kH];
  std::memcpy(D.selection, first.data(), first.size());
  D.selectionActive = 1;
  h().selection(120, 900, first.data(), -1, -1, nullptr);
  // A second selection replacing it.
  std::memcpy(D.selection, second.data(), second.size());
  h().selection(2000, 2600, second.data(), 120, 900, first.data());
  // A deselect keeps the mask before as its first span.
  h().selection(2000, 2600, second.data(), 0, 0, nullptr);
  delete[] D.selection;
  D.selection = nullptr;
  D.selectionActive = 0;

  auto mask = [&] { return std::vector<uint8_t>(D.selection, D.selection + kW * kH); };
  undoOnce();  // the deselect
  ASSERT_NE(D.selection, nullptr);
  EXPECT_EQ(D.selectionActive, 1);
  EXPECT_EQ(mask(), second);
  undoOnce();
  EXPECT_EQ(mask(), first);
  undoOnce();
  EXPECT_EQ(D.selection, nullptr);
  EXPECT_EQ(D.selectionActive, 0);

  redoOnce();
  EXPECT_EQ(mask(), first);
  redoOnce();
  EXPECT_EQ(mask(), second);
  redoOnce();
  EXPECT_EQ(D.selection, nullptr);
  EXPECT_EQ(D.selectionActive, 0);
}

TEST_F(HistoryTest, SelectionSpansAreKeptInsideTheMask) {
  _DOCUMENT& D = open(kW, kH, 1);
  const auto m = maskWith(4990, 5000);
  h().selection(4990, 7000, m.data(), -1, -1, nullptr);
  EXPECT_EQ(h().bufs[0].v[0], 5000);
  D.selection = new uint8_t[kW * kH]();
  D.selectionActive = 1;
  redoOnce();  // nothing to redo
  undoOnce();
  EXPECT_EQ(D.selection, nullptr);
  redoOnce();
  ASSERT_NE(D.selection, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(D.selection, D.selection + kW * kH), m);
}
