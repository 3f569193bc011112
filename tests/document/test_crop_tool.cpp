// The crop tool: drawing and editing the frame, confirming with and
// without deleting the pixels outside, and the undo of a deleting crop.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "document/crop_tool.h"
#include "foundation/worker_pool.h"
#include "geometry_fixture.h"

namespace {

class CropTest : public GeometryTest {
 protected:
  // Puts a default-built crop tool back first, so that no frame or deleteOutside setting left by
  // one test is still there in the next.
  void TearDown() override {
    crop = _crop();
    GeometryTest::TearDown();
  }
  // A frame drawn from (ax, ay) to (bx, by) and released.
  void draw(float ax, float ay, float bx, float by, bool shift = false) {
    // Each draw starts from a new tool, which also resets its deleteOutside flag. The fixture's
    // flag is therefore copied in here, and a test must set it before it calls draw.
    crop = _crop{};
    crop.deleteOutside = deleteOutside;
    crop.startSelect(ax, ay);
    crop.dragTo(d(), bx, by, shift);
    crop.endSelect();
  }
  bool deleteOutside = false;
};

// Both directions should give 200 x 160, from 250 - 50 and 200 - 40. The pixels are compared as
// well as the size, since a wrong origin could still give the right size.
TEST_F(CropTest, AFrameDrawnEitherWayCropsTheSameRectangle) {
  std::vector<_px> results[2];
  for (int way = 0; way < 2; ++way) {
    open(400, 300, 1);
    fillRect(layer(0), 0, 0, 400, 300, kRed);
    fillRect(layer(0), 60, 50, 70, 60, kBlue);
    if (way == 0)
      draw(50, 40, 250, 200);
    else
      draw(250, 200, 50, 40);
    ASSERT_TRUE(crop.active);
    ASSERT_TRUE(crop.makeCrop(d()));
    EXPECT_EQ(d().canvas.width, 200);
    EXPECT_EQ(d().canvas.height, 160);
    // Pixel (10, 10) of the cropped canvas was (60, 50) before, the first corner of the blue
    // block. An origin one pixel too far left or up would show red here.
    EXPECT_EQ(pixelAt(layer(0), 10, 10), kBlue);
    results[way] = canvasOf(layer(0), 200, 160);
    // The loop opens another document, so this one is freed by hand, and the null keeps a dangling
    // pointer from reaching teardown.
    delete[] doc;
    doc = nullptr;
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(CropTest, FramesUnder32PixelsOnASideAreDropped) {
  struct Case { int w, h; bool crops; };
  // One side of 31 is enough to refuse the frame, whichever side it is, and 32 x 32 is the
  // smallest that passes.
  for (const Case& c : {Case{31, 100, false}, Case{100, 31, false}, Case{32, 32, true}}) {
    open(400, 300, 1);
    const int pos = d().ctrlz.pos;
    draw(10, 10, float(10 + c.w), float(10 + c.h));
    EXPECT_EQ(crop.makeCrop(d()), c.crops);
    // The frame is gone in both outcomes: a refused one is dropped, not left for another try.
    EXPECT_FALSE(crop.active);
    EXPECT_EQ(d().canvas.width, c.crops ? c.w : 400);
    EXPECT_EQ(d().ctrlz.pos > pos, c.crops);
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(CropTest, AFrameMovedPartlyBeyondTheCanvasEnlargesIt) {
  open(400, 300, 1);
  fillRect(layer(0), 0, 0, 400, 300, kRed);
  draw(300, 100, 400, 200);
  crop.drag(kCropToolMove, -1, 50, 0, false);  // now 350..450
  ASSERT_TRUE(crop.makeCrop(d()));
  EXPECT_EQ(d().canvas.width, 100);
  // After the move, column 49 is old column 399, the last one painted. Column 50 is old column
  // 400, beyond the old canvas, and must be empty.
  EXPECT_EQ(pixelAt(layer(0), 49, 50), kRed);
  EXPECT_EQ(pixelAt(layer(0), 50, 50), _px{});
}

TEST_F(CropTest, AFrameDraggedPastTheCanvasLimitIsKeptWithinIt) {
  const uint8_t large = opt.largeCanvas;
  opt.largeCanvas = 0;
  open(400, 40, 1);
  draw(0, 0, 400, 40);
  // Handle 5 moves only the right edge, which would land at 20400. With largeCanvas off the crop
  // stops at 7000, and the height of 40 keeps the frame above the 32-pixel minimum.
  crop.drag(kCropToolHandle, 5, 20000, 0, false);
  ASSERT_TRUE(crop.makeCrop(d()));
  EXPECT_EQ(d().canvas.width, 7000);
  opt.largeCanvas = large;
}

TEST_F(CropTest, WithoutDeletingTheCutContentComesBackWithItOneUndoRestores) {
  for (bool del : {false, true}) {
    open(400, 300, 1);
    fillRect(layer(0), 0, 0, 400, 300, kRed);
    fillRect(layer(0), 10, 10, 20, 20, kBlue);
    const _layerstate before = stateOf(layer(0));
    deleteOutside = del;
    draw(100, 100, 300, 250);
    ASSERT_TRUE(crop.makeCrop(d()));
    const int pos = d().ctrlz.pos;
    // Grow back to the old canvas (the frame's corner returns to (100, 100)).
    canvasResize(d(), 400, 300, 100, 100);
    // (15, 15) lies in the blue block outside the frame, so it tells hidden pixels from deleted
    // ones. (150, 150) was inside the frame and survives either way.
    EXPECT_EQ(pixelAt(layer(0), 15, 15), del ? _px{} : kBlue) << del;
    EXPECT_EQ(pixelAt(layer(0), 150, 150), kRed);
    canvasResize(d(), 200, 150, -100, -100);
    // Calling canvasResize directly records no step, so the undo below acts on the crop itself.
    ASSERT_EQ(d().ctrlz.pos, pos);
    undoOnce();
    EXPECT_EQ(d().canvas.width, 400);
    EXPECT_EQ(stateOf(layer(0)), before) << del;
    redoOnce();
    EXPECT_EQ(d().canvas.width, 200);
    EXPECT_EQ(pixelAt(layer(0), 0, 0), kRed);
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(CropTest, DeletingOutsideGivesMasksTheirEmptyValueAndKeepsTextLayers) {
  open(400, 300, 3);
  layer(1).isMask = 1;
  fillRect(layer(1), 0, 0, 400, 300, _px{0, 0, 0, 255});
  layer(2).isText = 1;
  fillRect(layer(2), 0, 0, 50, 50, kBlue);
  deleteOutside = true;
  draw(100, 100, 300, 250);
  ASSERT_TRUE(crop.makeCrop(d()));
  // Coordinates are relative to the new canvas, so (-50, -50) is old (50, 50). An emptied mask is
  // opaque white, not transparent.
  EXPECT_EQ(pixelAt(layer(1), -50, -50), (_px{255, 255, 255, 255}));
  // Columns -1 and 0 are old 99 and 100, either side of the frame's left edge, so the cut must be
  // exact to the pixel.
  EXPECT_EQ(pixelAt(layer(1), -1, 10), (_px{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(layer(1), 0, 10), (_px{0, 0, 0, 255}));
  EXPECT_EQ(pixelAt(layer(2), -90, -90), kBlue);
}

TEST_F(CropTest, ADeletingCropWaitsForTheBackgroundSaveBeforeFreeingTiles) {
  open(400, 300, 1);
  fillRect(layer(0), 0, 0, 400, 300, kRed);
  const _layer& l = layer(0);
  // Slot of the tile holding canvas pixel (10, 10): the layer offset is added, then the tile
  // column is combined with the tile row shifted by gridShift.
  const int outside = int((l.offsetX + 10) >> tilegrid::tileShift) +
                      int(((l.offsetY + 10) >> tilegrid::tileShift) << tilegrid::gridShift);
  ASSERT_NE(l.tiles[outside].pixels, nullptr);
  deleteOutside = true;
  draw(200, 200, 390, 290);
  // A save of this document in flight: the writer still reads the tile
  // outside the frame until it lets the document go.
  mthr.saver.docIndex.store(cd);
  std::atomic<bool> keptWhileSaving{false};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Read just before the document is let go. Had the crop freed the tile without waiting, the
    // pointer would already be null after the sleep.
    keptWhileSaving = l.tiles[outside].pixels != nullptr;
    mthr.saver.docIndex.store(-1);
  });
  const bool cropped = crop.makeCrop(d());
  // The join comes before the assertion because a failing ASSERT returns at once, and destroying a
  // thread that is still joinable ends the program.
  writer.join();
  ASSERT_TRUE(cropped);
  EXPECT_TRUE(keptWhileSaving.load());
  EXPECT_EQ(l.tiles[outside].pixels, nullptr);
}

TEST_F(CropTest, ShiftSquaresCornerDragsOnly) {
  open(400, 300, 1);
  draw(10, 10, 110, 60);
  // The 100 x 50 frame would become 120 x 55; shift raises the height to match the width. Handle 5
  // below is an edge, so shift leaves the height at 120.
  crop.drag(kCropToolHandle, 2, 20, 5, true);
  EXPECT_FLOAT_EQ(crop.x2 - crop.x1, 120);
  EXPECT_FLOAT_EQ(crop.y2 - crop.y1, 120);
  crop.drag(kCropToolHandle, 5, 30, 0, true);
  EXPECT_FLOAT_EQ(crop.x2 - crop.x1, 150);
  EXPECT_FLOAT_EQ(crop.y2 - crop.y1, 120);
}

TEST_F(CropTest, HandlesAreHitByTheirSquares) {
  open(400, 300, 1);
  draw(10, 10, 110, 60);
  struct Case { float x, y; int tool, handle; };
  // The handle points lie a pixel or two off the corners or the bottom edge's middle, some outside
  // the frame. A point well inside means a move, with handle -1.
  for (const Case& c : {Case{11, 9, kCropToolHandle, 0}, Case{109, 12, kCropToolHandle, 1},
                        Case{110, 60, kCropToolHandle, 2}, Case{60, 61, kCropToolHandle, 6},
                        Case{50, 30, kCropToolMove, -1}}) {
    const _crop::_hover h = crop.hover(c.x, c.y, 7, false);
    EXPECT_EQ(h.tool, c.tool) << c.x << "," << c.y;
    EXPECT_EQ(h.handle, c.handle) << c.x << "," << c.y;
  }
}

TEST_F(CropTest, ChoosingTheToolWithASelectionStartsWithItsRectangle) {
  open(400, 300, 1);
  std::vector<uint8_t> mask(400 * 300, 0);
  for (int y = 40; y < 90; ++y)
    for (int x = 30; x < 130; ++x) mask[size_t(y) * 400 + x] = 255;
  d().selection = new uint8_t[mask.size()];
  std::memcpy(d().selection, mask.data(), mask.size());
  d().selectionActive = 1;
  ASSERT_TRUE(crop.onToolChoose(d()));
  EXPECT_TRUE(crop.active);
  int l, t, r, b;
  // The mask covers columns 30 to 129 and rows 40 to 89, so sizes of 100 and 50 mean that the
  // right and bottom edges are exclusive.
  crop.normalised(l, t, r, b);
  EXPECT_EQ(l, 30);
  EXPECT_EQ(t, 40);
  EXPECT_EQ(r - l, 100);
  EXPECT_EQ(b - t, 50);
}

}  // namespace
