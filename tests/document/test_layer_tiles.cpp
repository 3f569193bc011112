// The layer slot's tile grid: a fresh layer, addressing, full and empty
// tiles, and the opaque-tile list.
#include <gtest/gtest.h>

#include <functional>

#include "doc_fixture.h"

using namespace tilegrid;

TEST(LayerTiles, FreshLayerInSlot7) {
  _layer l;
  // A value other than the default-looking 0 shows whether init touches the stack position.
  l.arrange = 3;
  l.init(300, 200, 7);
  EXPECT_EQ(l.name, L"Layer 7");
  EXPECT_EQ(l.id, 7);
  EXPECT_EQ(l.arrange, 3);  // init leaves the stack position to the caller
  // The empty box is inside out, so the first tile replaces all four limits: for column 80,
  // min(10000, 80) and max(-10000, 80) both give 80.
  EXPECT_EQ(l.minmaxtile.minX, 10000);
  EXPECT_EQ(l.minmaxtile.minY, 10000);
  EXPECT_EQ(l.minmaxtile.maxX, -10000);
  EXPECT_EQ(l.minmaxtile.maxY, -10000);
  EXPECT_EQ(l.canvasWidth, 300u);
  EXPECT_EQ(l.canvasHeight, 200u);
  EXPECT_EQ(l.offsetX, gridMargin);
  EXPECT_EQ(l.labelColor.packed(), (_rgba{180, 180, 180, 255}.packed()));
  ASSERT_NE(l.tiles, nullptr);
  for (int s = 0; s < gridSlots; ++s) ASSERT_EQ(l.tiles[s].pixels, nullptr) << s;
  l.calculateOpt();
  EXPECT_EQ(l.optCount, 0);
}

// The slot number is row x 512 + column: 80 x 512 + 80 = 41040. The margin is a whole number of
// tiles, so canvas pixel (0, 0) falls on the first four bytes of that tile.
TEST(LayerTiles, CanvasOriginIsFirstByteOfTile41040) {
  _layer l;
  l.init(300, 200, 7);
  const uint8_t px[4] = {1, 2, 3, 4};
  l.loadFonNotInvert(1, 1, px);
  ASSERT_EQ(slotOf(80, 80), 41040);
  // This has to be an ASSERT, since the next line reads through the pointer.
  ASSERT_NE(l.tiles[41040].pixels, nullptr);
  EXPECT_EQ(0, std::memcmp(l.tiles[41040].pixels, px, 4));
  EXPECT_EQ(l.minmaxtile.minX, 80);
  EXPECT_EQ(l.minmaxtile.maxY, 80);
}

TEST(LayerTiles, FullNeedsEveryAlphaAt255) {
  _layer l;
  l.init(300, 200, 0);
  fillTiles(l, {{80, 80}});
  EXPECT_EQ(l.tiles[slotOf(80, 80)].full, 1);
  l.tiles[slotOf(80, 80)].pixels[tileBytes - 1] = 254;  // the last pixel of the tile
  // The full flag is stored, not worked out on reading, so a direct write to the pixels shows in
  // it only after this call.
  l.optSetFull(slotOf(80, 80));
  EXPECT_EQ(l.tiles[slotOf(80, 80)].full, 0);
  l.optSetFull(slotOf(3, 3));  // a null tile is never full
  EXPECT_EQ(l.tiles[slotOf(3, 3)].full, 0);
}

TEST(LayerTiles, DeleteTileIfEmptyKeepsAnyAlpha) {
  _layer l;
  l.init(300, 200, 0);
  uint8_t* t = l.tileForWrite(81, 80);
  // This is the alpha byte of the pixel at column 64 of the last row, 127, so the scan for
  // emptiness has to reach the end of the tile to find it.
  t[(127 * 128 + 64) * 4 + 3] = 1;
  l.deleteTileIfEmpty(slotOf(81, 80));
  EXPECT_NE(l.tiles[slotOf(81, 80)].pixels, nullptr);
  // The pointer is still good here because the tile was kept; after the next call it is not.
  t[(127 * 128 + 64) * 4 + 3] = 0;
  l.deleteTileIfEmpty(slotOf(81, 80));
  EXPECT_EQ(l.tiles[slotOf(81, 80)].pixels, nullptr);
  // Freeing does not shrink the box.
  EXPECT_EQ(l.minmaxtile.maxX, 81);
  l.calculateMinmaxtileAll();
  EXPECT_TRUE(l.minmaxtile.empty());
}

TEST(LayerTiles, MaskTilesStartAsTheBackground) {
  for (uint8_t black : {0, 1}) {
    _layer l;
    l.init(300, 200, 0);
    l.isMask = 1;
    // Both flags must be set before the first tileForWrite, which picks the fill of a new tile
    // from them.
    l.maskBlack = black;
    const uint8_t* t = l.tileForWrite(80, 80);
    const uint8_t v = black ? 0 : 255;
    for (int i = 0; i < tileBytes; i += 4) {
      ASSERT_EQ(t[i], v);
      ASSERT_EQ(t[i + 2], v);
      ASSERT_EQ(t[i + 3], 255);
    }
  }
}

// Neither tile gives the whole box alone: the first supplies minX and maxY, the second maxX and
// minY.
TEST(LayerTiles, BoxRecomputationFindsAllocatedTiles) {
  _layer l;
  l.init(300, 200, 0);
  l.tileForWrite(3, 400);
  l.tileForWrite(500, 2);
  l.calculateMinmaxtileAll();
  EXPECT_EQ(l.minmaxtile.minX, 3);
  EXPECT_EQ(l.minmaxtile.minY, 2);
  EXPECT_EQ(l.minmaxtile.maxX, 500);
  EXPECT_EQ(l.minmaxtile.maxY, 400);
}

// ---- Opaque-tile list ------------------------------------------------------

struct OptCase {
  const char* what;
  // Runs on an empty layer before calculateOpt; the expected count in rects is compared
  // afterwards.
  std::function<void(_layer&)> setup;
  int rects;
};

class OpaqueTiles : public DocTest, public ::testing::WithParamInterface<OptCase> {};

TEST_P(OpaqueTiles, Rectangles) {
  openDocument(600, 400, 1);
  _layer& l = d().layers[0];
  GetParam().setup(l);
  l.calculateOpt();
  EXPECT_EQ(l.optCount, GetParam().rects) << GetParam().what;
}

namespace {
// The smallest arrangement that yields a rectangle; the cases below start from it and change one
// thing.
void block2x2(_layer& l) { fillTiles(l, {{80, 80}, {81, 80}, {80, 81}, {81, 81}}); }
}  // namespace

// A rectangle is counted for each full tile whose right, lower and diagonal neighbours are full
// too. The 3x2 block therefore gives 2, from columns 80 and 81 of its upper row, and a single row
// gives 0. The last four cases keep the full 2x2 block, so their 0 comes from the one layer
// property they change.
INSTANTIATE_TEST_SUITE_P(
    LayerTiles, OpaqueTiles,
    ::testing::Values(
        OptCase{"one row of full tiles", [](_layer& l) { fillTiles(l, {{80, 80}, {81, 80}, {82, 80}}); }, 0},
        OptCase{"2x2 block", block2x2, 1},
        OptCase{"2x2 block, one tile not full",
                [](_layer& l) {
                  block2x2(l);
                  // Filling the tile again with 254 leaves the block complete but one tile no
                  // longer full.
                  fillTiles(l, {{81, 81}}, 254);
                },
                0},
        OptCase{"3x2 block", [](_layer& l) {
                  fillTiles(l, {{80, 80}, {81, 80}, {82, 80}, {80, 81}, {81, 81}, {82, 81}});
                }, 2},
        OptCase{"opacity 0.999", [](_layer& l) { block2x2(l); l.opacity = 0.999f; }, 0},
        OptCase{"blend mode 3", [](_layer& l) { block2x2(l); l.blendmode = 3; }, 0},
        OptCase{"clipping", [](_layer& l) { block2x2(l); l.clipping = 1; }, 0},
        OptCase{"hidden", [](_layer& l) { block2x2(l); l.visible = 0; }, 0}));

TEST_F(DocTest, OpaqueRectangleIsTheTopLeftTileInCanvasPixels) {
  openDocument(600, 400, 1);
  _layer& l = d().layers[0];
  block2x2(l);
  // The block starts at grid pixel 80 x 128 = 10240, which is also the starting offset. With 30
  // taken off, x1 = 10240 - 10210 = 30 and x2 = 30 + 128 = 158: one tile wide, although the block
  // covers 256 pixels.
  l.offsetX -= 30;  // moved right by 30 pixels
  l.calculateOpt();
  ASSERT_EQ(l.optCount, 1);
  EXPECT_EQ(l.optRects[0].x1, 30);
  EXPECT_EQ(l.optRects[0].y1, 0);
  EXPECT_EQ(l.optRects[0].x2, 158);
  EXPECT_EQ(l.optRects[0].y2, 128);
}

TEST_F(DocTest, NoOpaqueRectanglesInsideAHiddenFolder) {
  openDocument(600, 400, 3);
  _DOCUMENT& D = d();
  // Position 0: the layer; 1: a folder holding it; 2: a top-level layer.
  D.layers[1].isFolder = 1;
  // The parent is a slot number, here that of the folder.
  D.layers[0].parent = 1;
  _layer& l = D.layers[0];
  block2x2(l);
  l.calculateOpt();
  EXPECT_EQ(l.optCount, 1);
  D.layers[1].visible = 0;
  // The list belongs to the layer and is rebuilt by this call, so it is run again after each
  // change to the folder or the parent.
  l.calculateOpt();
  EXPECT_EQ(l.optCount, 0);
  // A hidden folder that does not hold the layer does not matter.
  D.layers[0].parent = -1;
  // The folder is still hidden at this point; only the broken parent link brings the rectangle
  // back.
  l.calculateOpt();
  EXPECT_EQ(l.optCount, 1);
}
