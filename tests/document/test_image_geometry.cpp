// Canvas resize with an anchor, invert, quarter turns and mirrors of the
// image, and flips of the selected layers, with their undo.
#include <cstring>

#include "geometry_fixture.h"
#include "selection/selection_globals.h"

namespace {

// ---- Canvas resize ---------------------------------------------------------

TEST_F(GeometryTest, ShrinkingAndRegrowingWithTheSameAnchorKeepsTheOutside) {
  open(400, 300, 1);
  fillRect(layer(0), 0, 0, 400, 300, kRed);
  fillRect(layer(0), 10, 10, 40, 40, kBlue);  // falls outside the shrunk canvas
  const std::vector<_px> before = canvasOf(layer(0), 400, 300);
  for (int anchor : {0, 1, 2}) {
    // Anchors 0, 1 and 2 give a dx of 0, -100 and -200. With anchor 1, canvas columns 100 to 299
    // stay, so the blue block at 10 to 40 ends up outside.
    const int dx = anchorOffset(400, 200, anchor), dy = anchorOffset(300, 100, anchor);
    // Recording is a separate call and comes before the resize, while the old size and offsets are
    // still there to be saved. The regrowing below is not recorded.
    recordCanvasResize(d(), 200, 100, dx, dy);
    ASSERT_TRUE(canvasResize(d(), 200, 100, dx, dy));
    EXPECT_EQ(d().canvas.width, 200);
    EXPECT_EQ(d().canvas.height, 100);
    const int bx = anchorOffset(200, 400, anchor), by = anchorOffset(100, 300, anchor);
    ASSERT_TRUE(canvasResize(d(), 400, 300, bx, by));
    // A resize moves the layers and does not crop them. Growing by the opposite offset, 0, 100 or
    // 200, therefore brings every pixel back.
    EXPECT_EQ(canvasOf(layer(0), 400, 300), before) << "anchor " << anchor;
  }
}

TEST_F(GeometryTest, AnchorOffsetsHalveTowardZero) {
  struct Case { int from, to, anchor, offset; };
  // Half of an odd difference loses its fraction toward zero, on both sides: 100 to 97 is -3 / 2 =
  // -1, and 101 to 100 as well as 100 to 101 give 0. Rounding down instead would give -2 and -1
  // for the two shrinking cases.
  for (const Case& c : {Case{101, 100, 1, 0}, Case{100, 101, 1, 0}, Case{100, 104, 1, 2},
                        Case{100, 50, 2, -50}, Case{100, 50, 0, 0}, Case{100, 97, 1, -1}})
    EXPECT_EQ(anchorOffset(c.from, c.to, c.anchor), c.offset) << c.from << " " << c.to << " " << c.anchor;
}

TEST_F(GeometryTest, UndoOfACanvasResizeMovesTheLayersBack) {
  open(300, 200, 2);
  fillRect(layer(1), 5, 5, 20, 20, kBlue);
  const int64_t ox = layer(0).offsetX, oy = layer(1).offsetY;
  recordCanvasResize(d(), 350, 180, 50, -20);
  canvasResize(d(), 350, 180, 50, -20);
  // 5 + 50 = 55 and 5 - 20 = -15: the corner is now above the canvas but can still be read from
  // the layer.
  EXPECT_EQ(pixelAt(layer(1), 55, -15), kBlue);
  undoOnce();
  EXPECT_EQ(d().canvas.width, 300);
  EXPECT_EQ(d().canvas.height, 200);
  EXPECT_EQ(layer(0).offsetX, ox);
  EXPECT_EQ(layer(1).offsetY, oy);
  EXPECT_EQ(pixelAt(layer(1), 5, 5), kBlue);
  redoOnce();
  EXPECT_EQ(d().canvas.width, 350);
  // The offset runs against the movement: content that goes 50 to the right has its offset lowered
  // by 50.
  EXPECT_EQ(layer(0).offsetX, ox - 50);
}

// ---- Invert ----------------------------------------------------------------

TEST_F(GeometryTest, InvertComplementsColourKeepsAlphaAndUndoesExactly) {
  open(300, 200, 1);
  fillRect(layer(0), 20, 20, 200, 150, _px{255, 90, 0, 255});
  // A pixel with colour but alpha 0: its colour is complemented as well, 30 to 225, though nothing
  // of it shows.
  putPixel(layer(0), 5, 5, _px{30, 60, 90, 0});
  const _layerstate before = stateOf(layer(0));
  invertLayer(d());
  EXPECT_EQ(pixelAt(layer(0), 100, 100), (_px{0, 165, 255, 255}));
  EXPECT_EQ(pixelAt(layer(0), 5, 5), (_px{225, 195, 165, 0}));
  undoOnce();
  // The whole layer state is compared, not a few pixels, so a tile left behind by the inversion
  // would fail too.
  EXPECT_EQ(stateOf(layer(0)), before);
}

TEST_F(GeometryTest, InvertUnderASelectionIsWeightedByIt) {
  open(200, 100, 1);
  fillRect(layer(0), 0, 0, 200, 100, _px{0, 255, 40, 255});
  std::vector<uint8_t> mask(200 * 100, 0);
  for (int y = 0; y < 100; ++y) {
    // A weight of 128 goes about half way to the complement. The 40 heads for 215, a distance of
    // 175, and ends at 127; 0 and 255 meet at 127 too. Column 150 has full weight, and column 60
    // has none and stays as it was.
    mask[size_t(y) * 200 + 10] = 128;
    mask[size_t(y) * 200 + 150] = 255;
  }
  // Allocated with new[] because the document takes ownership of the selection and releases it.
  d().selection = new uint8_t[mask.size()];
  std::memcpy(d().selection, mask.data(), mask.size());
  d().selectionActive = 1;
  invertLayer(d());
  EXPECT_EQ(pixelAt(layer(0), 10, 50), (_px{127, 127, 127, 255}));
  EXPECT_EQ(pixelAt(layer(0), 150, 50), (_px{255, 0, 215, 255}));
  EXPECT_EQ(pixelAt(layer(0), 60, 50), (_px{0, 255, 40, 255}));
}

TEST_F(GeometryTest, InvertOfAMaskSwitchesItsEmptyValueAndUndoSwitchesBack) {
  open(200, 100, 2);
  // This mask has no tiles, so there are no pixels to complement. What changes is maskBlack, the
  // value the mask has where it is empty, and that change still needs an undo step.
  layer(1).isMask = 1;
  ASSERT_EQ(layer(1).maskBlack, 0);
  d().currentLayer = 1;
  invertLayer(d());
  EXPECT_EQ(layer(1).maskBlack, 1);
  undoOnce();
  EXPECT_EQ(layer(1).maskBlack, 0);
}

TEST_F(GeometryTest, InvertOfAnEmptyLayerRecordsNothing) {
  open(200, 100, 1);
  // For an ordinary layer, emptiness has no value to switch, so the undo position must not move.
  const int pos = d().ctrlz.pos;
  invertLayer(d());
  EXPECT_EQ(d().ctrlz.pos, pos);
}

// ---- Image rotation ----------------------------------------------------------

TEST_F(GeometryTest, QuarterTurnMovesTheCornerMarkers) {
  open(1000, 600, 1);
  _layer& l = layer(0);
  const _px a{1, 0, 0, 255}, b{2, 0, 0, 255}, c{3, 0, 0, 255}, m{4, 0, 0, 255};
  putPixel(l, 0, 0, a);
  putPixel(l, 999, 0, b);
  putPixel(l, 0, 599, c);
  // This point sits on a tile border both ways: 127 is the last column of one tile and 128 the
  // first row of the next.
  putPixel(l, 127, 128, m);
  // Kind 0 sends (x, y) to (599 - y, x), so the top left corner goes to the top right, and (127,
  // 128) goes to (599 - 128, 127) = (471, 127).
  imageRotate(d(), 0);
  EXPECT_EQ(d().canvas.width, 600);
  EXPECT_EQ(d().canvas.height, 1000);
  EXPECT_EQ(pixelAt(l, 599, 0), a);
  EXPECT_EQ(pixelAt(l, 599, 999), b);
  EXPECT_EQ(pixelAt(l, 0, 0), c);
  EXPECT_EQ(pixelAt(l, 471, 127), m);
  undoOnce();
  EXPECT_EQ(d().canvas.width, 1000);
  EXPECT_EQ(pixelAt(l, 0, 0), a);
  EXPECT_EQ(pixelAt(l, 127, 128), m);
}

TEST_F(GeometryTest, EveryKindSendsPixelsAcrossTileEdgesWhereItsFormulaSays) {
  const int W = 300, H = 200;
  const int points[][2] = {{0, 0}, {127, 0}, {128, 127}, {255, 128}, {299, 199}, {298, 1}, {256, 199}};
  open(W, H, 1);
  _layer& l = layer(0);
  uint8_t n = 1;
  // Each point carries its own number in red, so a pixel that lands in another one's place is
  // noticed. The counter restarts at 1 before the comparison, which visits the points in the same
  // order.
  for (auto& p : points) putPixel(l, p[0], p[1], _px{n++, 7, 9, 255});
  for (int kind = 0; kind < 5; ++kind) {
    imageRotate(d(), kind);
    n = 1;
    for (auto& p : points) {
      const int x = p[0], y = p[1];
      int tx = x, ty = y;
      // The last valid index is the side minus 1. For kind 1, for example, (128, 127) goes to
      // (127, 300 - 1 - 128) = (127, 171).
      switch (kind) {
        case 0: tx = H - 1 - y, ty = x; break;
        case 1: tx = y, ty = W - 1 - x; break;
        case 2: tx = W - 1 - x, ty = H - 1 - y; break;
        case 3: tx = W - 1 - x; break;
        default: ty = H - 1 - y; break;
      }
      EXPECT_EQ(pixelAt(l, tx, ty), (_px{n++, 7, 9, 255})) << "kind " << kind << " at " << x << "," << y;
    }
    // Undoing here gives each kind the same starting image. The width is asserted because all
    // further formulas rely on W and H.
    undoOnce();
    ASSERT_EQ(d().canvas.width, W);
  }
}

TEST_F(GeometryTest, HalfTurnTwiceIsTheIdentityOffsetsIncluded) {
  open(1000, 600, 2);
  fillRect(layer(0), 100, 50, 300, 400, kRed);
  // Shifted by 37, the second layer's tiles no longer line up with those of the first, so the turn
  // has to correct the offset as well as the tiles.
  layer(1).offsetX += 37;
  fillRect(layer(1), 0, 0, 130, 131, kBlue);
  const _layerstate a = stateOf(layer(0)), b = stateOf(layer(1));
  imageRotate(d(), 2);
  imageRotate(d(), 2);
  EXPECT_EQ(stateOf(layer(0)), a);
  EXPECT_EQ(stateOf(layer(1)), b);
}

TEST_F(GeometryTest, ContentWhoseTurnedPlaceLeavesTheGridIsLeftOutAndUndoBringsItBack) {
  open(1000, 600, 1);
  _layer& l = layer(0);
  // Far left of the canvas, in grid column 1: a mirror sends it past column 511.
  putPixel(l, -10000, 10, kBlue);
  putPixel(l, 10, 10, kRed);
  imageRotate(d(), 3);
  // The mirror sends column 10 to 999 - 10 = 989.
  EXPECT_EQ(pixelAt(l, 989, 10), kRed);
  undoOnce();
  // The turned layer has no room for this pixel, so the undo step itself must have kept it.
  EXPECT_EQ(pixelAt(l, -10000, 10), kBlue);
  EXPECT_EQ(pixelAt(l, 10, 10), kRed);
}

TEST_F(GeometryTest, ATextLayerKeepsItsTextAndItsFrameTurnsOrMovesToTheMirroredSide) {
  struct Case { int kind; _vec2d c0, c1, c3; };
  // A frame corner is a position, not a pixel index, so there is no minus 1: the quarter turn
  // sends (100, 50) to (600 - 50, 100) = (550, 100). In the mirrored case the frame moves from
  // 100..300 to 700..900, but corner 0 stays its left one, so the text does not read backwards.
  for (const Case& c : {Case{0, {550, 100}, {550, 300}, {490, 100}},
                        Case{3, {700, 50}, {900, 50}, {700, 110}}}) {
    open(1000, 600, 1);
    _layer& l = layer(0);
    l.isText = 1;
    l.text.lines.resize(1);
    l.text.lines[0].runs.push_back(_msubstr{24, {0, 0, 0, 1}, L"", L"", L"H", 0});
    const _vec2d frame[4] = {{100, 50}, {300, 50}, {300, 110}, {100, 110}};
    for (int i = 0; i < 4; ++i) l.text.corners[i] = frame[i];
    fillRect(l, 100, 50, 300, 110, kBlue);
    imageRotate(d(), c.kind);
    ASSERT_EQ(l.text.lines.size(), 1u) << c.kind;
    EXPECT_EQ(l.text.lines[0].runs[0].text, L"H");
    EXPECT_NEAR(l.text.corners[0].x, c.c0.x, 1e-6) << c.kind;
    EXPECT_NEAR(l.text.corners[0].y, c.c0.y, 1e-6) << c.kind;
    EXPECT_NEAR(l.text.corners[1].x, c.c1.x, 1e-6) << c.kind;
    EXPECT_NEAR(l.text.corners[1].y, c.c1.y, 1e-6) << c.kind;
    EXPECT_NEAR(l.text.corners[3].x, c.c3.x, 1e-6) << c.kind;
    EXPECT_NEAR(l.text.corners[3].y, c.c3.y, 1e-6) << c.kind;
    undoOnce();
    EXPECT_NEAR(l.text.corners[0].x, 100, 1e-9);
    EXPECT_NEAR(l.text.corners[0].y, 50, 1e-9);
    // Each case opens a document of its own, so the old array is deleted and the pointer cleared
    // first.
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(GeometryTest, RotationIsRefusedInQuickMaskMode) {
  open(300, 200, 1);
  putPixel(layer(0), 0, 0, kRed);
  d().quickMask.on = 1;
  const int pos = d().ctrlz.pos;
  imageRotate(d(), 0);
  // Neither the canvas nor the undo history may change when the command is refused.
  EXPECT_EQ(d().canvas.width, 300);
  EXPECT_EQ(d().ctrlz.pos, pos);
  d().quickMask.on = 0;
}

// ---- Flip ------------------------------------------------------------------

TEST_F(GeometryTest, FlipMirrorsContentInPlace) {
  open(600, 300, 1);
  fillRect(layer(0), 100, 10, 200, 20, kRed);
  putPixel(layer(0), 100, 15, kBlue);
  // The first flag chooses left to right, and false further down chooses top to bottom. The axis
  // is the middle of the content, not of the canvas: columns 100 to 199 map by x to 299 - x, so
  // 100 goes to 199.
  flipLayers(d(), true, true);
  EXPECT_EQ(pixelAt(layer(0), 199, 15), kBlue);
  EXPECT_EQ(pixelAt(layer(0), 100, 15), kRed);
  EXPECT_EQ(pixelAt(layer(0), 99, 15), _px{});
  EXPECT_EQ(pixelAt(layer(0), 200, 15), _px{});
  undoOnce();
  EXPECT_EQ(pixelAt(layer(0), 100, 15), kBlue);
}

TEST_F(GeometryTest, FlipOfTwoLayersSwapsTheirBlocks) {
  open(600, 300, 2);
  fillRect(layer(0), 0, 0, 100, 50, kRed);
  fillRect(layer(1), 300, 0, 400, 50, kBlue);
  const _layerstate a = stateOf(layer(0)), b = stateOf(layer(1));
  // With both layers selected, the axis belongs to their common box, 0 to 400. Column x goes to
  // 399 - x, which sends the red block to 300..399 and the blue one to 0..99.
  d().bundle.slots = {0, 1};
  flipLayers(d(), true, true);
  EXPECT_EQ(pixelAt(layer(0), 300, 10), kRed);
  EXPECT_EQ(pixelAt(layer(0), 399, 10), kRed);
  EXPECT_EQ(pixelAt(layer(0), 50, 10), _px{});
  EXPECT_EQ(pixelAt(layer(1), 0, 10), kBlue);
  EXPECT_EQ(pixelAt(layer(1), 99, 10), kBlue);
  // pos points past the last step, so the step just made is at pos - 1.
  EXPECT_EQ(d().ctrlz.bufs[d().ctrlz.pos - 1].kind, 21);
  undoOnce();
  EXPECT_EQ(pixelAt(layer(0), 50, 10), kRed);
  EXPECT_EQ(pixelAt(layer(1), 350, 10), kBlue);
  EXPECT_EQ(stateOf(layer(0)).tiles, a.tiles);
  EXPECT_EQ(stateOf(layer(1)).tiles, b.tiles);
}

TEST_F(GeometryTest, VerticalFlipKeepsALinkedMaskAligned) {
  open(300, 400, 2);
  layer(1).isMask = 1;
  fillRect(layer(0), 10, 20, 50, 60, kRed);
  fillRect(layer(1), 10, 20, 50, 30, _px{0, 0, 0, 255});
  d().currentLayer = 0;
  // The mask is not selected, but it follows its layer. Both turn about the layer's rows 20 to 59,
  // y going to 79 - y, so the mask's rows 20 to 29 arrive at 50 to 59.
  d().bundle.slots = {0};
  flipLayers(d(), false, true);
  for (int y = 0; y < 400; y += 3)
    EXPECT_EQ(pixelAt(layer(1), 20, y).a == 255 && pixelAt(layer(1), 20, y).r == 0,
              y >= 50 && y < 60) << y;
  EXPECT_EQ(pixelAt(layer(0), 20, 50), kRed);
  EXPECT_EQ(pixelAt(layer(0), 20, 19), _px{});
}

TEST_F(GeometryTest, FlipOfAnEmptyFolderRecordsNothing) {
  open(300, 200, 2);
  layer(1).isFolder = 1;
  d().currentLayer = 1;
  d().bundle.slots = {1};
  const int pos = d().ctrlz.pos;
  flipLayers(d(), true, true);
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(GeometryTest, FlipWithASelectionMirrorsOnlyTheSelectedPixels) {
  open(300, 200, 1);
  fillRect(layer(0), 0, 0, 300, 200, kRed);
  fillRect(layer(0), 20, 20, 30, 40, kBlue);  // left part of the selection
  std::vector<uint8_t> mask(300 * 200, 0);
  // The selection covers columns 10 to 109, so x goes to 119 - x: blue columns 20 to 29 land on 90
  // to 99, and red takes their place.
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 110; ++x) mask[size_t(y) * 300 + x] = 255;
  d().selection = new uint8_t[mask.size()];
  std::memcpy(d().selection, mask.data(), mask.size());
  d().selectionActive = 1;
  const int pos = d().ctrlz.pos;
  flipLayers(d(), true, true);
  EXPECT_EQ(pixelAt(layer(0), 95, 30), kBlue);
  EXPECT_EQ(pixelAt(layer(0), 25, 30), kRed);
  EXPECT_EQ(pixelAt(layer(0), 150, 30), kRed);
  EXPECT_GT(d().ctrlz.pos, pos);
  // Kind 21 is the step of a flip of whole layers. With a selection the pixels outside it stay
  // put, so the flip has to be recorded some other way.
  for (int r = pos; r < d().ctrlz.pos; ++r) EXPECT_NE(d().ctrlz.bufs[r].kind, 21);
}

}  // namespace
