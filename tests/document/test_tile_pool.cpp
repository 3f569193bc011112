// The document's free tiles: a tile let go comes back on the next take, up
// to the bound; a zero-filled take is zero whatever the kept tile held; a
// whole-layer clear, its undo and redo reuse the tiles they let go with the
// same bytes; closing the document gives the kept tiles back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "compositing_fixture.h"
#include "document/layer_actions.h"
#include "document/tile_pool.h"

using namespace tilegrid;

namespace {
class TilePoolDoc : public DocTest {};
}  // namespace

TEST(TilePool, KeepsUpToItsBoundAndHandsKeptTilesOutFirst) {
  _tilepool pool;
  pool.setBound(3);
  std::vector<uint8_t*> tiles;
  for (int i = 0; i < 5; ++i) tiles.push_back(newTile(&pool, false));
  for (uint8_t* t : tiles) freeTile(&pool, t);
  EXPECT_EQ(pool.kept(), 3u);  // the last two were freed
  uint8_t* again = newTile(&pool, false);
  EXPECT_EQ(again, tiles[2]);  // the last kept comes out first
  EXPECT_EQ(pool.kept(), 2u);
  // A zero-filled take is zero though the kept tile was written.
  std::memset(tiles[1], 0x77, tileBytes);
  uint8_t* zeroed = newTile(&pool, true);
  EXPECT_EQ(zeroed, tiles[1]);
  EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + tileBytes), std::vector<uint8_t>(tileBytes, 0));
  freeTile(&pool, nullptr);
  EXPECT_EQ(pool.kept(), 1u);
  // A smaller bound frees what it no longer keeps; release frees the rest.
  freeTile(&pool, again);
  freeTile(&pool, zeroed);
  pool.setBound(1);
  EXPECT_EQ(pool.kept(), 1u);
  pool.release();
  EXPECT_EQ(pool.kept(), 0u);
  // Without a pool the allocator is new and delete[].
  uint8_t* plain = newTile(nullptr, true);
  EXPECT_EQ(plain[tileBytes - 1], 0);
  freeTile(nullptr, plain);
}

TEST(TilePool, BoundIsAWholeLayerStepWithinLimits) {
  struct Case {
    int width, height;
    size_t bound;
  };
  const Case cases[] = {{1, 1, 64},         {4096, 4096, 2048}, {4097, 4096, 2 * 33 * 32},
                        {8192, 8192, 8192}, {30000, 30000, 8192}, {0, -5, 64}};
  for (const Case& c : cases)
    EXPECT_EQ(_tilepool::boundFor(c.width, c.height), c.bound) << c.width << " x " << c.height;
}

// A layer of painted tiles cleared, the clear undone and redone, with the
// same bytes: the clear copies each tile for its undo into the tile it let
// go just before, the undo takes back what the list keeps, the redo lets
// every tile go to the list, and closing the document empties it.
TEST_F(TilePoolDoc, ClearUndoAndRedoReuseTheTilesTheyLetGo) {
  openDocument(512, 384, 1);
  _DOCUMENT& D = d();
  _layer& l = D.layers[0];
  EXPECT_EQ(l.tilePool, &D.tilePool);
  paintRect(l, 0, 0, 512, 384, _rgba{10, 200, 30, 255});
  paintRect(l, 100, 50, 20, 20, _rgba{1, 2, 3, 128});
  auto tilesOf = [&] {
    std::vector<std::vector<uint8_t>> out;
    for (int s = 0; s < gridSlots; ++s)
      if (l.tiles[s].pixels) out.emplace_back(l.tiles[s].pixels, l.tiles[s].pixels + tileBytes);
    return out;
  };
  const auto painted = tilesOf();
  ASSERT_EQ(painted.size(), 12u);
  ASSERT_EQ(D.tilePool.kept(), 0u);

  freeCurrentLayerTiles(D);
  EXPECT_TRUE(tilesOf().empty());
  EXPECT_EQ(D.tilePool.kept(), 1u);

  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(tilesOf(), painted);
  EXPECT_EQ(D.tilePool.kept(), 0u);
  D.ctrlz.undo(D.ctrlz.pos, false);
  EXPECT_TRUE(tilesOf().empty());
  EXPECT_EQ(D.tilePool.kept(), 12u);
  D.ctrlz.undo(D.ctrlz.pos - 1, true);
  EXPECT_EQ(tilesOf(), painted);
  EXPECT_EQ(D.tilePool.kept(), 0u);

  D.ctrlz.undo(D.ctrlz.pos, false);
  D.deleteDoc();
  EXPECT_EQ(D.tilePool.kept(), 0u);
}
