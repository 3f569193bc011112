// The GPU mirror of the document: the tile grid, how rectangles split over
// tiles, what uploads put into the layer textures, and the touched-tile flags.
#include <GL/glew.h>

#include "gpu_fixture.h"

using gputest::GpuTest;

// The expected counts follow side / 1024 + 1 in whole numbers: 1023 gives 0 + 1 = 1, 1024 gives 1
// + 1 = 2 and 5000 gives 4 + 1 = 5. A side that is an exact multiple of 1024 therefore ends in a
// tile that holds no document pixels.
TEST(GpuTileGrid, SidesGetOneTileMoreThanTheyFill) {
  const struct {
    int w, h, cols, rows;
  } cases[] = {{1024, 1024, 2, 2}, {1023, 1023, 1, 1}, {2048, 1024, 3, 2}, {1, 5000, 1, 5}};
  for (const auto& c : cases) {
    int cols = 0, rows = 0;
    _mshaders::gridFor(c.w, c.h, cols, rows);
    EXPECT_EQ(cols, c.cols) << c.w << "x" << c.h;
    EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h;
  }
}

TEST(GpuTileGrid, RectanglesSplitAtTileEdges) {
  // The rectangle is given as left, top, right, bottom with the far edges exclusive, then the
  // grid's columns and rows. Columns 1000 to 1099 split at 1024 into 1024 - 1000 = 24 and 1100 -
  // 1024 = 76 pixels, and each part's x counts from its own tile's left edge, so the second starts
  // at 0.
  auto parts = _mshaders::tileParts(1000, 5, 1100, 6, 3, 2);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].col, 0);
  EXPECT_EQ(parts[0].x, 1000);
  EXPECT_EQ(parts[0].w, 24);
  EXPECT_EQ(parts[1].col, 1);
  EXPECT_EQ(parts[1].x, 0);
  EXPECT_EQ(parts[1].w, 76);
  for (const auto& p : parts) {
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.h, 1);
  }
  // An end on a tile edge adds no empty part; outside columns are skipped.
  EXPECT_EQ(_mshaders::tileParts(0, 0, 1024, 1024, 2, 2).size(), 1u);
  EXPECT_TRUE(_mshaders::tileParts(-1500, 0, -1000, 10, 2, 2).empty());
  // Equal left and right edges make the rectangle empty, even though it is 5 rows high.
  EXPECT_TRUE(_mshaders::tileParts(5, 5, 5, 10, 2, 2).empty());
  // Every pixel of a large rectangle lands in exactly one part.
  long total = 0;
  // A grid of 3 by 2 tiles spans 3072 x 2048 pixels, so nothing of this rectangle is cut off and
  // the parts' areas must add up to 2400 * 1100 = 2640000.
  for (const auto& p : _mshaders::tileParts(100, 200, 2500, 1300, 3, 2)) total += long(p.w) * p.h;
  EXPECT_EQ(total, (2500L - 100) * (1300 - 200));
}

TEST_F(GpuTest, EmptyTilesReadAsTheLayerKindsBackground) {
  openDocument(1100, 300);
  ASSERT_EQ(shad.tileCols, 2);
  ASSERT_EQ(shad.tileRows, 1);
  const struct {
    const char* what;
    uint8_t isMask, maskBlack;
    uint8_t expect[4];
  } cases[] = {
      {"plain layer", 0, 0, {0, 0, 0, 0}},
      {"mask", 1, 0, {255, 255, 255, 255}},
      {"black-background mask", 1, 1, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    layer().isMask = c.isMask;
    layer().maskBlack = c.maskBlack;
    // The mask fields have to be set before this call, since the background is written during the
    // upload. A first coordinate of -1 uploads the whole layer, so each case replaces what the
    // previous one left in both tiles.
    shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
    for (int tile = 0; tile < 2; ++tile) {
      // In tile 1 this texel is document pixel 1024 + 40 = 1064, still inside the 1100 wide
      // canvas.
      const auto px = read(shad.layerTextures[size_t(tile)], 40, 17, 1, 1);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(px[size_t(k)], c.expect[k]) << c.what << " tile " << tile;
    }
  }
}

TEST_F(GpuTest, APatternComesBackIdenticalAndUpright) {
  openDocument(1100, 1030);
  // An asymmetric pattern across the corner of four tiles: an L of distinct
  // colours, each pixel coded by its position.
  const int x0 = 1010, y0 = 1016, w = 30, h = 12;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < 3 || y == h - 1) put(layer(), x0 + x, y0 + y, uint8_t(x * 8), uint8_t(y * 20), 77, 255);
  shad.copyLayerToTextures(&layer(), x0, y0, x0 + w, y0 + h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x0 + x, dy = y0 + y;
      // Tiles are numbered row by row. Document pixel 1030, 1026 falls in tile 1 * 2 + 1 = 3, at
      // texel 6, 2 of it.
      const int tile = (dy / 1024) * shad.tileCols + dx / 1024;
      const auto px = read(shad.layerTextures[size_t(tile)], dx % 1024, dy % 1024, 1, 1);
      const bool lit = x < 3 || y == h - 1;
      EXPECT_EQ(px[0], lit ? x * 8 : 0) << x << "," << y;
      EXPECT_EQ(px[1], lit ? y * 20 : 0) << x << "," << y;
      EXPECT_EQ(px[3], lit ? 255 : 0) << x << "," << y;
    }
}

TEST_F(GpuTest, OnlyTheCurrentLayerAndOnlyTheRectangleAreUploaded) {
  openDocument(300, 200);
  put(layer(), 10, 10, 200, 100, 50, 255);
  put(layer(), 100, 10, 200, 100, 50, 255);
  _layer other;
  // This layer is not the document's current one, so the call must leave the textures as they
  // were; the zero alpha read below shows it.
  shad.copyLayerToTextures(&other, -1, 0, 0, 0);
  layer().makePreviewTexture(false);  // a thumbnail made without telling the engine uploads nothing
  EXPECT_EQ(read(shad.layerTextures[0], 10, 10, 1, 1)[3], 0);
  shad.copyLayerToTextures(&layer(), 0, 0, 50, 50);
  EXPECT_EQ(read(shad.layerTextures[0], 10, 10, 1, 1)[0], 200);
  // The layer holds an opaque pixel here, but x 100 lies beyond the uploaded 50 x 50 rectangle, so
  // the texture still reads empty.
  EXPECT_EQ(read(shad.layerTextures[0], 100, 10, 1, 1)[3], 0);
}

TEST_F(GpuTest, UnderlayerAndSelectionUploads) {
  openDocument(1100, 40);
  _DOCUMENT& d = doc[cd];
  uint8_t* u = d.underlayer + (size_t(20) * 1100 + 1050) * 4;
  u[0] = 11;
  u[1] = 22;
  u[2] = 33;
  shad.copyUnderlayerToTextures(1040, 20, 1060, 21);
  // Document x 1050 is texel 1050 - 1024 = 26 of the second tile.
  const auto px = read(shad.underTextures[1], 26, 20, 1, 1);
  EXPECT_EQ(px[0], 11);
  EXPECT_EQ(px[1], 22);
  EXPECT_EQ(px[2], 33);
  // Without an active selection the selection textures keep their content.
  d.selection = new uint8_t[1100 * 40]();
  d.selection[5 * 1100 + 7] = 200;
  shad.copyMdatToTextures(-1, 0, 0, 0);
  EXPECT_EQ(read(shad.selectTextures[0], 7, 5, 1, 1)[0], 0);
  d.selectionActive = 1;
  shad.copyMdatToTextures(-1, 0, 0, 0);
  EXPECT_EQ(read(shad.selectTextures[0], 7, 5, 1, 1)[0], 200);
  d.selectionActive = 0;
}

TEST_F(GpuTest, AChangedRectangleFlagsEveryTileItCrosses) {
  openDocument(3000, 1100);
  ASSERT_EQ(shad.tileFlags.size(), 6u);
  _canvas& c = doc[cd].canvas;
  // Flags are raised only while a stroke is active; the end of the test repeats the call without
  // one.
  c.strokeActive.store(1);
  // 2000 x 10 from x 500: no corner inside tile 1, which is crossed.
  c.putx1 = 500;
  c.putx2 = 2500;
  c.puty1 = 100;
  c.puty2 = 110;
  shad.calcDots(false);
  // Columns 500 to 2499 cross tiles 0, 1 and 2, and rows 100 to 109 stay in the upper tile row, so
  // the three lower flags remain 0.
  EXPECT_EQ(shad.tileFlags, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0}));
  shad.resetDots();
  c.strokeActive.store(0);
  shad.calcDots(false);
  EXPECT_EQ(shad.tileFlags, (std::vector<uint8_t>(6, 0)));
}

TEST_F(GpuTest, TheLayerCopiedIntoTheStrokeTexturesAndClearedAgain) {
  openDocument(300, 200);
  put(layer(), 3, 4, 10, 20, 30, 255);
  // The next call takes its pixels from the layer textures, not from the layer in memory, so the
  // layer must be uploaded first.
  shad.copyLayerToTextures(&layer(), -1, 0, 0, 0);
  shad.copyLaytexturesToMtextures();
  EXPECT_FALSE(shad.strokeTexturesClear);
  auto px = read(shad.strokeTextures[0], 3, 4, 1, 1);
  EXPECT_EQ(px[0], 10);
  EXPECT_EQ(px[2], 30);
  EXPECT_EQ(px[3], 255);
  shad.clearShaderTexture();
  // The flag follows the textures' content: the copy lowers it and clearing raises it again,
  // together with the alpha going back to 0.
  EXPECT_TRUE(shad.strokeTexturesClear);
  EXPECT_EQ(read(shad.strokeTextures[0], 3, 4, 1, 1)[3], 0);
}
