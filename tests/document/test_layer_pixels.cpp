// Writing buffers into layers, blending into masks, exporting content and
// the content rectangle.
#include <gtest/gtest.h>

#include <memory>

#include "doc_fixture.h"

using namespace tilegrid;

namespace {

// Canvas coordinates become grid coordinates by adding the layer's offset; shift and mask then
// split those into a tile and a place within it. In a layer that has not been moved, canvas x 130
// is grid x 10370, which is tile column 81, pixel 2. The result is null when the tile has no
// pixels. Nothing is range checked here, so x and y must lie inside the grid.
const uint8_t* pixelBytes(const _layer& l, int x, int y) {
  const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
  const uint8_t* t = l.tiles[slotOf(int(gx >> tileShift), int(gy >> tileShift))].pixels;
  return t ? t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4 : nullptr;
}

// The -1 sizes and the null pointer are what a test sees when an export yields nothing.
struct Image {
  int w = -1, h = -1;
  std::unique_ptr<uint8_t[]> px;
};

Image exportLayer(_layer& l) {
  Image im;
  uint8_t* buf = nullptr;
  l.getImageFromLayer(&im.w, &im.h, &buf);
  // The array form of unique_ptr takes over the exported buffer and releases it with delete[]; a
  // null buffer leaves px null.
  im.px.reset(buf);
  return im;
}

// x2 and y2 are exclusive: a single pixel at (300, 5) gives 300, 5, 301, 6.
void expectRect(const _rectd& r, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(r.x1, x1);
  EXPECT_EQ(r.y1, y1);
  EXPECT_EQ(r.x2, x2);
  EXPECT_EQ(r.y2, y2);
}

}  // namespace

TEST(LayerPixels, TransparentHalfAllocatesNothingButWidensTheBox) {
  _layer l;
  l.init(300, 300, 0);
  auto buf = solidBuffer(256, 256, 0, 0, 0, 0);
  // Only columns 128 to 255 become opaque, so the edge of the content falls exactly between tile
  // columns 80 and 81.
  for (int y = 0; y < 256; ++y)
    for (int x = 128; x < 256; ++x) {
      uint8_t* p = &buf[(size_t(y) * 256 + x) * 4];
      p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;  // B, G, R, A
    }
  l.loadFon(256, 256, buf.data());
  EXPECT_EQ(l.tiles[slotOf(80, 80)].pixels, nullptr);
  EXPECT_EQ(l.tiles[slotOf(80, 81)].pixels, nullptr);
  EXPECT_NE(l.tiles[slotOf(81, 80)].pixels, nullptr);
  EXPECT_NE(l.tiles[slotOf(81, 81)].pixels, nullptr);
  // The box covers the whole loaded rectangle and starts at column 80 although no tile was
  // allocated there. Code that walks the box must still expect tiles without pixels.
  EXPECT_EQ(l.minmaxtile.minX, 80);
  EXPECT_EQ(l.minmaxtile.maxX, 81);
  EXPECT_EQ(l.tiles[slotOf(81, 80)].full, 1);
  const uint8_t* p = pixelBytes(l, 200, 100);
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 255);
}

TEST(LayerPixels, TransparentSourceLeavesOldPixels) {
  _layer l;
  l.init(300, 300, 0);
  auto red = solidBuffer(4, 4, 255, 0, 0, 255);
  l.loadFonNotInvert(4, 4, red.data());
  // The colour is nonzero under zero alpha, so a plain copy would show up as 9 in byte 0.
  auto clear = solidBuffer(4, 4, 9, 9, 9, 0);
  l.loadFonNotInvert(4, 4, clear.data());
  EXPECT_EQ(pixelBytes(l, 2, 2)[0], 255);
  auto half = solidBuffer(4, 4, 0, 0, 255, 100);
  l.loadFonNotInvert(4, 4, half.data());  // replaced, not blended
  // Blending at alpha 100 would have left about 155 of the red and an alpha of 255.
  EXPECT_EQ(pixelBytes(l, 2, 2)[0], 0);
  EXPECT_EQ(pixelBytes(l, 2, 2)[3], 100);
}

TEST(LayerPixels, OpaqueBufferAtTheOriginFillsFourTiles) {
  _layer l;
  l.init(300, 300, 0);
  auto buf = solidBuffer(256, 256, 1, 2, 3, 255);
  l.loadFonNotInvert(256, 256, buf.data());
  for (auto [c, r] : {std::pair{80, 80}, {81, 80}, {80, 81}, {81, 81}})
    EXPECT_EQ(l.tiles[slotOf(c, r)].full, 1) << c << "," << r;
  // The buffer's last pixel lands in the far corner of tile (81, 81) and keeps its byte order,
  // unlike with loadFon.
  EXPECT_EQ(pixelBytes(l, 255, 255)[0], 1);
}

TEST(LayerPixels, LoadFonXYPlacesTheBuffer) {
  _layer l;
  l.init(300, 300, 0);
  const uint8_t px[4] = {10, 20, 30, 40};
  l.loadFonXY(130, 7, 1, 1, px);
  const uint8_t* p = pixelBytes(l, 130, 7);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 40);
  EXPECT_EQ(l.minmaxtile.minX, 81);
}

// Writes that reach past the grid's edges are clipped to it.
TEST(LayerPixels, WritesAreClippedToTheGrid) {
  _layer l;
  l.init(300, 300, 0);
  auto buf = solidBuffer(20, 3, 1, 2, 3, 255);
  const int rightEdge = gridPixels - gridMargin;  // canvas x of the grid's last column + 1
  l.loadFonXY(rightEdge - 5, 0, 20, 3, buf.data());
  // Starts 15 columns left of the grid and one row above it, which leaves 5 columns by 2 rows in
  // the first corner.
  l.loadFonXY(-gridMargin - 15, -gridMargin - 1, 20, 3, buf.data());
  l.loadFonXY(rightEdge + 100, 0, 20, 3, buf.data());  // wholly outside: nothing
  // Starts in the grid's last row, five columns before its edge, so one row of five pixels remains
  // in the opposite corner.
  l.insertBufToMaskXY(rightEdge - 5, gridPixels - gridMargin - 1, 20, 3, buf.data());
  l.calculateMinmaxtileAll();
  EXPECT_EQ(l.minmaxtile.minX, 0);
  EXPECT_EQ(l.minmaxtile.minY, 0);
  EXPECT_EQ(l.minmaxtile.maxX, gridTiles - 1);
  EXPECT_EQ(l.minmaxtile.maxY, gridTiles - 1);
  EXPECT_NE(pixelBytes(l, rightEdge - 1, 2), nullptr);
  EXPECT_EQ(pixelBytes(l, rightEdge - 1, 2)[3], 255);
  EXPECT_EQ(pixelBytes(l, -gridMargin + 4, -gridMargin + 1)[0], 3);  // B, G, R, A in
  const _rectd r = l.getLayerpixelsRect();
  // The grid is square with the same margin on both axes, so rightEdge serves as the bottom edge
  // too.
  expectRect(r, -gridMargin, -gridMargin, rightEdge, rightEdge);
}

TEST(LayerPixels, MaskInsertionTurnsTheSourceGreyAndBlendsIt) {
  _layer l;
  l.init(300, 300, 0);
  l.isMask = 1;
  const uint8_t px[4] = {255, 0, 0, 128};
  l.insertBufToMaskXY(5, 6, 1, 1, px);
  const uint8_t* p = pixelBytes(l, 5, 6);
  ASSERT_NE(p, nullptr);
  // 165 fits a grey of about 76 laid over white at alpha 128: 76 x 128/255 + 255 x 127/255 is
  // about 38 + 127.
  EXPECT_EQ(p[0], 165);
  EXPECT_EQ(p[1], 165);
  EXPECT_EQ(p[2], 165);
  EXPECT_EQ(p[3], 255);
  // The rest of the new tile is the white background.
  EXPECT_EQ(pixelBytes(l, 6, 6)[0], 255);
}

TEST_F(DocTest, MaskInsertionWaitsForTheUnderlayerRebuildAndDropsTheSelection) {
  openDocument(300, 300, 1);
  _layer& l = d().layers[0];
  l.isMask = 1;
  const uint8_t px[4] = {0, 0, 0, 255};
  // While this flag is set the insertion is dropped, without even allocating the tile, so it has
  // to be repeated once the flag is clear.
  d().rebuildUnder = 1;
  l.insertBufToMaskXY(5, 6, 1, 1, px);
  EXPECT_EQ(pixelBytes(l, 5, 6), nullptr);
  d().rebuildUnder = 0;
  d().selection = new uint8_t[300 * 300]();
  d().selectionActive = 1;
  // Cleared so that the 1 checked below can only come from this insertion.
  d().needUpload.store(0);
  l.insertBufToMaskXY(5, 6, 1, 1, px);
  EXPECT_EQ(pixelBytes(l, 5, 6)[0], 0);
  EXPECT_EQ(d().selection, nullptr);
  EXPECT_EQ(d().selectionActive, 0);
  EXPECT_EQ(d().needUpload.load(), 1);
  EXPECT_EQ(d().canvas.putx2, 300);
}

TEST(LayerPixels, OnePixelContent) {
  _layer l;
  l.init(400, 300, 0);
  l.opacity = 0.5f;
  const uint8_t px[4] = {10, 20, 30, 201};
  l.loadFonXY(300, 5, 1, 1, px);
  expectRect(l.getLayerpixelsRect(), 300, 5, 301, 6);
  EXPECT_EQ(l.layerpixelsRectValid, 1);
  Image im = exportLayer(l);
  ASSERT_EQ(im.w, 1);
  ASSERT_EQ(im.h, 1);
  EXPECT_EQ(im.px[0], 30);  // B, G, R, A in, R, G, B, A out
  EXPECT_EQ(im.px[2], 10);
  EXPECT_EQ(im.px[3], 100);  // trunc(201 x 0.5)
}

TEST(LayerPixels, TransparentTilesAreFreedAndExportNothing) {
  _layer l;
  l.init(400, 300, 0);
  for (int c = 80; c < 84; ++c)
    for (int r = 80; r < 83; ++r) l.tileForWrite(c, r);
  // With no content the result is this fixed marker, not a zero-sized rectangle, and the valid
  // flag stays 0.
  expectRect(l.getLayerpixelsRect(), -33333, -1, -1, -1);
  EXPECT_EQ(l.layerpixelsRectValid, 0);
  // Asking for the rectangle also frees tiles without content, so a tile pointer taken earlier may
  // no longer be used.
  for (int c = 80; c < 84; ++c)
    for (int r = 80; r < 83; ++r) EXPECT_EQ(l.tiles[slotOf(c, r)].pixels, nullptr);
  Image im = exportLayer(l);
  EXPECT_EQ(im.w, -1);
  EXPECT_EQ(im.px, nullptr);
}

TEST(LayerPixels, EmptyBorderTilesAreTrimmedAroundTheContent) {
  _layer l;
  l.init(1000, 1000, 0);
  for (int c = 80; c < 85; ++c)
    for (int r = 80; r < 85; ++r) l.tileForWrite(c, r);
  const uint8_t px[4] = {1, 1, 1, 255};
  l.loadFonXY(2 * 128 + 17, 2 * 128 + 90, 1, 1, px);  // inside tile (82, 82)
  expectRect(l.getLayerpixelsRect(), 273, 346, 274, 347);
  EXPECT_EQ(l.tiles[slotOf(80, 80)].pixels, nullptr);
  EXPECT_EQ(l.tiles[slotOf(81, 82)].pixels, nullptr);
  EXPECT_EQ(l.tiles[slotOf(84, 84)].pixels, nullptr);
  EXPECT_NE(l.tiles[slotOf(82, 82)].pixels, nullptr);
}

TEST(LayerPixels, MovedLayerExportsExactlyItsContent) {
  _layer l;
  l.init(400, 300, 0);
  auto buf = solidBuffer(11, 4, 7, 8, 9, 255);
  l.loadFonNotInvert(11, 4, buf.data());
  // A canvas position is the grid position minus the offset, so adding 300 shifts columns 0 to 10
  // to -300 to -291 + 1, with -289 as the exclusive edge.
  l.offsetX += 300;  // all content now lies left of the canvas
  expectRect(l.getLayerpixelsRect(), -300, 0, -289, 4);
  Image im = exportLayer(l);
  EXPECT_EQ(im.w, 11);
  EXPECT_EQ(im.h, 4);
  // The last pixel of the 11 x 4 image, at byte 172; finding it there shows that rows are packed
  // without padding.
  EXPECT_EQ(im.px[(3 * 11 + 10) * 4], 7);
}

TEST(LayerPixels, MaskContentIsWhatDiffersFromTheBackground) {
  _layer l;
  l.init(400, 300, 0);
  l.isMask = 1;
  l.opacity = 0.5f;
  EXPECT_EQ(exportLayer(l).px, nullptr);  // a white mask without tiles
  const uint8_t black[4] = {0, 0, 0, 255};
  l.insertBufToMaskXY(40, 50, 1, 1, black);
  // The insertion allocates a whole white tile, but white is a mask's background, so only the
  // black pixel counts as content.
  expectRect(l.getLayerpixelsRect(), 40, 50, 41, 51);
  Image im = exportLayer(l);
  ASSERT_EQ(im.w, 1);
  ASSERT_EQ(im.h, 1);
  EXPECT_EQ(im.px[0], 0);
  EXPECT_EQ(im.px[3], 127);  // trunc(255 x 0.5)
}

TEST(LayerPixels, FoldersExportNothing) {
  _layer l;
  l.init(400, 300, 0);
  const uint8_t px[4] = {1, 1, 1, 255};
  l.loadFonNotInvert(1, 1, px);
  // Set after the load, so the layer does hold a pixel and the empty export is due to this flag
  // alone.
  l.isFolder = 1;
  EXPECT_EQ(exportLayer(l).px, nullptr);
}

TEST_F(DocTest, ContentRectangleCache) {
  openDocument(400, 300, 2);
  _layer& other = d().layers[1];
  _layer& current = d().layers[0];
  const uint8_t px[4] = {1, 1, 1, 255};
  // Both layers get the same content and one query before the poke. The poked pixel (20, 10)
  // shares a tile with (10, 10), so its address is never null.
  for (_layer* l : {&other, &current}) {
    l->loadFonXY(10, 10, 1, 1, px);
    l->getLayerpixelsRect();
    // A change the cache cannot see: a pixel poked straight into the tile.
    const_cast<uint8_t*>(pixelBytes(*l, 20, 10))[3] = 255;
  }
  expectRect(current.getLayerpixelsRect(), 10, 10, 21, 11);  // always recomputed
  expectRect(other.getLayerpixelsRect(), 10, 10, 11, 11);    // cached
  // Lowering offsetY by 1 moves the content down one row. The new offset makes the cached
  // rectangle stale, and the fresh scan also finds the poked pixel, hence x2 = 21.
  other.offsetY -= 1;
  expectRect(other.getLayerpixelsRect(), 10, 11, 21, 12);    // recomputed after the move
}
