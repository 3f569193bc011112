// The history's block of records: records come into being a group at a time
// when first addressed, keep what they hold, and are all freed with the block.
#include "history_fixture.h"
#include "tile_allocations.h"

TEST(RecordBlock, RecordsAreMadeByGroupAndKeepTheirContents) {
  constexpr int kGroup = _ctrlzrecords::groupSize;
  _ctrlzrecords t;
  EXPECT_FALSE(t);
  EXPECT_EQ(t, nullptr);
  EXPECT_FALSE(t.made(0));

  // A count that is not a whole number of groups: the last group is short.
  const int count = 2 * kGroup + kGroup / 2;
  t.allocate(count);
  ASSERT_TRUE(t);
  EXPECT_NE(t, nullptr);
  for (int r : {0, kGroup, count - 1}) EXPECT_FALSE(t.made(r)) << r;

  // Both sides of a group boundary, and the very last record.
  t[kGroup - 1].kind = 7;
  t[kGroup].kind = 8;
  t[count - 1].v[0] = 5;
  t[count - 1].ints.assign(3, 9);
  EXPECT_TRUE(t.made(0));
  EXPECT_TRUE(t.made(2 * kGroup - 1));
  EXPECT_TRUE(t.made(count - 1));
  for (int r : {-1, count}) EXPECT_FALSE(t.made(r)) << r;

  EXPECT_EQ(t[kGroup - 1].kind, 7);
  EXPECT_EQ(t[kGroup].kind, 8);
  EXPECT_EQ(t[count - 1].v[0], 5);
  EXPECT_EQ(t[count - 1].ints.size(), 3u);
  // A record made with its group but never written is empty.
  EXPECT_EQ(t[kGroup - 2].kind, -1);
  EXPECT_EQ(t[kGroup + 1].tiles, nullptr);

  // A new block starts empty, and holds no group of the old one.
  t.allocate(count);
  EXPECT_FALSE(t.made(kGroup));
  EXPECT_EQ(t[kGroup].kind, -1);
  t.release();
  EXPECT_FALSE(t);
  EXPECT_FALSE(t.made(0));
}

TEST_F(HistoryTest, AFewStepsMakeOnlyTheFirstRecordsAndReleasingFreesEveryCopy) {
  constexpr int kGroup = _ctrlzrecords::groupSize;
  opt.undoSteps.val = 2 * kGroup;
  opt.undoMemory.val = 800;
  _DOCUMENT& D = open(256, 256, 1);
  auto held = [&D] { return liveTileBlocks() - int64_t(D.tilePool.kept()); };
  const int64_t fresh = held();

  // One step less than a group: the rest of the block is never made.
  for (int i = 0; i < kGroup - 1; ++i) {
    const uint8_t shade[4] = {uint8_t(i), 0, 0, 255};
    recordPaint(D, 0, 0, 8, 8, shade);
  }
  ASSERT_EQ(h().pos, kGroup - 1);
  EXPECT_TRUE(h().bufs.made(kGroup - 2));
  EXPECT_FALSE(h().bufs.made(kGroup));
  EXPECT_FALSE(h().bufs.made(_ctrlz::recordCount - 1));

  // Steps into the next group: their copies live in records made later,
  // and releasing the block must free them all.
  for (int i = 0; i < kGroup / 2; ++i) {
    const uint8_t shade[4] = {0, uint8_t(i), 0, 255};
    recordPaint(D, 100, 100, 140, 140, shade);
  }
  ASSERT_GT(h().pos, kGroup);
  EXPECT_TRUE(h().bufs.made(kGroup));
  EXPECT_GT(held(), fresh + kGroup);

  h().releaseRecords();
  EXPECT_FALSE(h().bufs);
  // What is held now is the layer's own tiles only.
  EXPECT_EQ(held(), fresh + allocatedTiles(layer(0)));
  h().clearAllCtrlzMemory();
  ASSERT_TRUE(h().bufs);
  EXPECT_FALSE(h().bufs.made(0));
}
