// Merging the stroke buffer into the layer: the per-pixel rule, the undo
// step, preserve opacity, the eraser, and the fill merge on the pool.
#include <vector>

#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "document/layer_actions.h"
#include "document/wrap_around.h"
#include "history/ctrlz.h"
#include "stroke_harness.h"

namespace {

using namespace tilegrid;

// These tests skip the pen: strokeAt writes pixels straight into the stroke buffer and widens the
// stroke rectangle, a merge call follows, and the layer's tiles are read back. A merge needs both,
// since the rectangle says where the buffer holds paint.
struct MergeTest : StrokeTest {
  void fillLayer(_rgba c, int width = 300) {
    _layer& l = layer();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < width; ++x) {
        // The layer's offset turns canvas coordinates into grid coordinates; the shift picks the
        // tile and the mask the place inside it. With tiles 128 wide, gx = 300 is column 44 of
        // tile 2.
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
        uint8_t* p = t + ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    for (int s = 0; s < gridSlots; ++s)
      if (l.tiles[s].pixels) l.optSetFull(s);
  }
  // A stroke pixel as a dab leaves it, and the rectangle the stroke touched.
  void strokeAt(int x, int y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    // 300 is the width of the fixture's canvas, and a pixel takes four 16-bit values: (200, 100)
    // starts at value 120800.
    uint16_t* s = d().ldataf + (size_t(y) * 300 + x) * 4;
    s[0] = r, s[1] = g, s[2] = b, s[3] = a;
    int32_t* rc = mazok[0].strokeRect;
    // The right and bottom edges are exclusive, hence the + 1. A lone pixel at (100, 100) in an
    // empty rectangle gives 100, 100, 101, 101.
    rc[0] = std::min(rc[0], x), rc[1] = std::min(rc[1], y);
    rc[2] = std::max(rc[2], x + 1), rc[3] = std::max(rc[3], y + 1);
  }
  // Each allocated tile is preceded by the low three bytes of its slot number, so two layers
  // compare equal only if the same slots hold the same pixels.
  std::vector<uint8_t> layerBytes() {
    std::vector<uint8_t> out;
    const _layer& l = layer();
    for (int s = 0; s < gridSlots; ++s)
      if (l.tiles[s].pixels) {
        out.push_back(uint8_t(s)), out.push_back(uint8_t(s >> 8)), out.push_back(uint8_t(s >> 16));
        out.insert(out.end(), l.tiles[s].pixels, l.tiles[s].pixels + tileBytes);
      }
    return out;
  }
  int allocatedTiles() {
    int n = 0;
    for (int s = 0; s < gridSlots; ++s) n += layer().tiles[s].pixels != nullptr;
    return n;
  }
};

}  // namespace

TEST_F(MergeTest, HalfAlphaRedOnWhiteAndOnTransparent) {
  // The left half of the layer is opaque white, the right half transparent.
  fillLayer({255, 255, 255, 255}, 150);
  strokeAt(100, 100, 65535, 0, 0, 32768);
  strokeAt(200, 100, 65535, 0, 0, 32768);
  mazok[0].mlayerToClayer();
  struct Case {
    int x;
    _rgba expect;
  };
  // An alpha of 32768 is about half of 65535. Over opaque white, green and blue fall from 255 to
  // about 127.5, hence the tolerance of 1; over nothing, the colour stays pure red and only alpha
  // is halved, to 128.
  for (const Case& c : {Case{100, {255, 127, 127, 255}}, Case{200, {255, 0, 0, 128}}}) {
    const _rgba p = layerPixel(c.x, 100);
    EXPECT_EQ(p.r, c.expect.r) << c.x;
    EXPECT_NEAR(p.g, c.expect.g, 1) << c.x;
    EXPECT_NEAR(p.b, c.expect.b, 1) << c.x;
    EXPECT_EQ(p.a, c.expect.a) << c.x;
    const uint16_t* s = strokePixel(c.x, 100);
    EXPECT_TRUE(isUntouched(s));
  }
}

TEST_F(MergeTest, EachStrokeLowersTheRefillRateByItsValueNotBelowZero) {
  brushf[0].colorRefill = {0.3f, 0.5f, 0, 1};
  // The first value is taken from the second at every merge: 0.5 - 0.3 leaves 0.2, and the next
  // step would give -0.1, so it stops at 0 and stays there.
  for (float expected : {0.2f, 0.0f, 0.0f}) {
    strokeAt(100, 100, 65535, 0, 0, 32768);
    mazok[0].mlayerToClayer();
    EXPECT_NEAR(brushf[0].colorRefill.val2, expected, 1e-6);
  }
}

TEST_F(MergeTest, OneUndoRestoresTheLayerByteForByte) {
  fillLayer({10, 200, 30, 255});
  const std::vector<uint8_t> before = layerBytes();
  const int steps = d().ctrlz.pos;
  // The line is 260 pixels long, more than two tile widths, so the single undo step has to cover
  // several tiles.
  for (int x = 20; x < 280; ++x) strokeAt(x, 60 + x / 10, 0, 0, 65535, 50000);
  mazok[0].mlayerToClayer();
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_NE(layerBytes(), before);
  // The position asked for is the one held before the merge, equal to steps.
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(layerBytes(), before);
}

TEST_F(MergeTest, AStrokeWhollyOffTheCanvasAddsNoUndoStep) {
  const int steps = d().ctrlz.pos;
  int32_t* rc = mazok[0].strokeRect;
  // The canvas is 300 x 200. The third rectangle starts at column 300, one past the last, so it
  // checks the exact border as well as the clearly distant cases.
  const int32_t offs[][4] = {{400, 10, 450, 50}, {-80, -60, -5, -2}, {300, 0, 320, 40}};
  for (const auto& r : offs) {
    for (int k = 0; k < 4; ++k) rc[k] = r[k];
    mazok[0].mlayerToClayer();
    EXPECT_EQ(d().ctrlz.pos, steps) << r[0];
  }
  // An untouched stroke (empty rectangle) records nothing either.
  mazok[0].mlayerToClayer();
  EXPECT_EQ(d().ctrlz.pos, steps);
}

TEST_F(MergeTest, PreserveOpacityAllocatesNoTile) {
  // One opaque tile at the top left; the stroke also covers empty tiles.
  _layer& l = layer();
  uint8_t* t = l.tileForWrite(int(l.offsetX >> tileShift), int(l.offsetY >> tileShift));
  std::memset(t, 255, tileBytes);
  l.preserveopacity = 1;
  const int tiles = allocatedTiles();
  // Row 150 lies below the first row of 128-pixel tiles, so this whole line falls on tiles that do
  // not exist yet.
  for (int x = 100; x < 290; ++x) strokeAt(x, 150, 65535, 0, 0, 65535);
  strokeAt(5, 5, 0, 0, 0, 65535);
  mazok[0].mlayerToClayer();
  EXPECT_EQ(allocatedTiles(), tiles);
  EXPECT_EQ(layerPixel(5, 5).r, 0);  // painted inside the opaque tile
  EXPECT_EQ(layerPixel(5, 5).a, 255);
  EXPECT_EQ(strokePixel(200, 150)[3], 0);  // the buffer is emptied anyway
}

TEST_F(MergeTest, ErasingAnOpaqueTileCompletelyFreesIt) {
  _layer& l = layer();
  const int tx = int(l.offsetX >> tileShift), ty = int(l.offsetY >> tileShift);
  uint8_t* t = l.tileForWrite(tx, ty);
  std::memset(t, 255, tileBytes);
  l.optSetFull(tx + (ty << gridShift));
  brushf[0].eraser = 1;
  // Every pixel of the tile is erased at full alpha. This relies on the layer's offset being a
  // whole number of tiles, so that canvas pixels 0 to tileSize - 1 fill exactly one tile.
  for (int y = 0; y < tileSize; ++y)
    for (int x = 0; x < tileSize; ++x) strokeAt(x, y, 0, 0, 0, 65535);
  mazok[0].mlayerToClayer();
  EXPECT_EQ(l.tiles[tx + (ty << gridShift)].pixels, nullptr);
}

TEST_F(MergeTest, AFillOf200TilesGivesTheSameBytesOnAndOffThePool) {
  // 1920 x 1664 canvas pixels: 15 x 13 tiles, 17 x 15 with the border.
  delete[] doc;
  doc = new _DOCUMENT[kDocumentCount];
  for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
  const int W = 1920, H = 1664;
  auto run = [&](bool pool) {
    // Both runs start from a newly made document; otherwise the second would merge over the paint
    // of the first and the bytes would differ.
    doc[1].deleteDoc();
    doc[1].init(W, H, 1);
    doc[1].clearLdataf();
    for (int y = 0; y < H; y += 3)
      for (int x = (y * 7) % 5; x < W; x += 2) {
        uint16_t* s = doc[1].ldataf + (size_t(y) * W + x) * 4;
        // Alpha runs from 300 to at most 21409, so no painted pixel has alpha 0 and none is
        // opaque. The gaps between rows and columns leave untouched pixels among the painted ones.
        s[0] = uint16_t(x * 31), s[1] = uint16_t(y * 17), s[2] = 40000, s[3] = uint16_t(300 + x * 11);
      }
    const uint8_t keep = opt.multiThread;
    opt.multiThread = pool ? 1 : 0;
    if (pool) mthr.startLiveThreads();
    mazok[0].mlayerToClayerForFill(0, 0, W, H);
    opt.multiThread = keep;
    std::vector<uint8_t> out;
    const _layer& l = doc[1].layers[doc[1].currentLayer];
    for (int s = 0; s < gridSlots; ++s)
      if (l.tiles[s].pixels) out.insert(out.end(), l.tiles[s].pixels, l.tiles[s].pixels + tileBytes);
    // Counts the pixels whose alpha the merge left in the buffer, over the whole canvas, so a tile
    // skipped by a worker would show here.
    size_t left = 0;
    for (size_t i = 0; i < size_t(W) * H; ++i) left += doc[1].ldataf[i * 4 + 3] != 0;
    EXPECT_EQ(left, 0u);
    return out;
  };
  const std::vector<uint8_t> alone = run(false);
  const std::vector<uint8_t> pooled = run(true);
  mthr.stopLiveThreads();
  // Two empty results would compare equal and prove nothing.
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(alone, pooled);
}

TEST_F(MergeTest, AWrapAroundStrokeMergesWhatCrossedTheEdge) {
  seaml.on = 1;
  // A dab 40 pixels wide centred on x = 290 reaches 310, which wraps round to column 10; that is
  // why column 4 must hold paint.
  brushf[0].size = {40, 40, 0, 1000};
  penDown(270, 100);
  for (float x = 275; x <= 296; x += 3) turn(x, 100);
  penUp(296, 100);
  ASSERT_GT(finish(296, 100), 0);
  seaml.on = 0;
  EXPECT_GT(layerPixel(294, 100).a, 0);
  EXPECT_GT(layerPixel(4, 100).a, 0);  // the part past the right edge
  for (int x = 0; x < 300; x += 5) EXPECT_EQ(strokePixel(x, 100)[3], 0) << x;
}

TEST_F(MergeTest, OnTheMixingPadNewTilesStartClearAndTheEraserUncoversThePaper) {
  // The pad, document 0, is a clear layer over its paper colour: paint that
  // reaches a new tile leaves the rest of that tile clear, and erasing goes
  // back to the paper rather than painting white over it.
  doc[0].init(300, 200, 1);
  doc[0].clearLdataf();
  // cd selects the document that the helpers and the merge work on, so it is set back to 1 at the
  // end.
  cd = 0;
  struct Case {
    const char* what;
    bool fill;
  };
  for (const Case& c : {Case{"stroke", false}, Case{"fill", true}}) {
    SCOPED_TRACE(c.what);
    // Without this the second pass would find the tile left by the first, and would not test how a
    // new one starts.
    freeCurrentLayerTiles(d());
    brushf[0].eraser = 0;
    strokeAt(200, 100, 0, 0, 65535, 65535);
    // The fill merge takes its rectangle as arguments, again with exclusive right and bottom
    // edges: this one is a single pixel.
    if (c.fill) mazok[0].mlayerToClayerForFill(200, 100, 201, 101);
    else mazok[0].mlayerToClayer();
    EXPECT_EQ(layerPixel(200, 100).b, 255);
    EXPECT_EQ(layerPixel(200, 100).a, 255);
    // These columns lie between 128 and 255, in the same tile as the painted pixel, so they show
    // what the new tile was filled with.
    for (int x : {140, 199, 201, 250})
      EXPECT_EQ(layerPixel(x, 110).a, 0) << x;
    brushf[0].eraser = 1;
    strokeAt(200, 100, 0, 0, 0, 65535);
    mazok[0].mlayerToClayer();
    EXPECT_EQ(layerPixel(200, 100).a, 0);
  }
  cd = 1;
}
