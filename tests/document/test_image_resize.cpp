// Image resize: the two resampling paths, the step that undoes and redoes
// without resampling, the paper texture's size and the refusals.
#include "foundation/worker_pool.h"
#include "geometry_fixture.h"
#include "script/script.h"
#include "script/script_globals.h"

namespace {

TEST_F(GeometryTest, HalvingAnOpaqueCanvasLayerKeepsAlphaToItsEdges) {
  open(300, 200, 1);
  fillRect(layer(0), 0, 0, 300, 200, _px{200, 100, 50, 255});
  // The first two numbers are divisors, old size over new: 300 / 150 and 200 / 100.
  ASSERT_TRUE(imageResize(d(), 2, 2, 150, 100));
  EXPECT_EQ(d().canvas.width, 150);
  EXPECT_EQ(d().canvas.height, 100);
  // The columns at the border are the ones at risk: averaging in empty pixels from beyond the
  // canvas would lower their alpha below 255.
  for (int y = 0; y < 100; ++y)
    for (int x : {0, 1, 75, 148, 149}) ASSERT_EQ(pixelAt(layer(0), x, y).a, 255) << x << "," << y;
  for (int x = 0; x < 150; ++x) ASSERT_EQ(pixelAt(layer(0), x, 99).a, 255) << x;
  EXPECT_EQ(pixelAt(layer(0), 149, 99), (_px{200, 100, 50, 255}));
}

TEST_F(GeometryTest, AShrunkRedPixelStaysPureRedWithLessAlpha) {
  open(300, 200, 1);
  putPixel(layer(0), 101, 61, _px{255, 0, 0, 255});
  ASSERT_TRUE(imageResize(d(), 2, 2, 150, 100));
  int found = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 150; ++x) {
      const _px p = pixelAt(layer(0), x, y);
      if (p.a == 0) continue;
      ++found;
      // Colours have to be weighted by alpha. A plain average of this pixel with transparent
      // neighbours would darken the red, to about 63 if it were one of four, where just the alpha
      // may fall.
      EXPECT_EQ(p.r, 255);
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.b, 0);
      EXPECT_LT(p.a, 255);
    }
  // Without this, a resize that lost the pixel altogether would pass, since the loop would compare
  // nothing.
  EXPECT_GT(found, 0);
}

TEST_F(GeometryTest, OneDivisorAtMostOneSamplesInsteadOfAveraging) {
  open(256, 128, 1);
  // Alternate black and white columns: averaging would give grey.
  for (int x = 0; x < 256; ++x)
    fillRect(layer(0), x, 0, x + 1, 128, x % 2 ? _px{255, 255, 255, 255} : _px{0, 0, 0, 255});
  // Horizontally the image halves, but the vertical divisor is 1, and that is enough to choose
  // sampling. Each target column then takes one source column, here a black one.
  ASSERT_TRUE(imageResize(d(), 2, 1, 128, 128));
  for (int x = 4; x < 124; ++x) EXPECT_EQ(pixelAt(layer(0), x, 64).r, 0) << x;
}

TEST_F(GeometryTest, UndoAndRedoOfAResizeAreByteIdentical) {
  open(200, 150, 3);
  fillRect(layer(0), 0, 0, 200, 150, _px{250, 250, 240, 255});
  fillRect(layer(1), 30, 40, 170, 90, _px{10, 200, 30, 180});
  // The folder takes part in the resize without having pixels; it must not disturb the step that
  // restores the other two layers.
  layer(2).isFolder = 1;
  const _layerstate a0 = stateOf(layer(0)), a1 = stateOf(layer(1));
  // A divisor below 1 enlarges: 200 / 0.5 = 400.
  ASSERT_TRUE(imageResize(d(), 0.5f, 0.5f, 400, 300));
  const _layerstate b0 = stateOf(layer(0)), b1 = stateOf(layer(1));
  EXPECT_EQ(d().ctrlz.bufs[d().ctrlz.pos - 1].kind, 16);
  undoOnce();
  EXPECT_EQ(d().canvas.width, 200);
  EXPECT_EQ(stateOf(layer(0)), a0);
  EXPECT_EQ(stateOf(layer(1)), a1);
  redoOnce();
  EXPECT_EQ(d().canvas.width, 400);
  EXPECT_EQ(d().canvas.height, 300);
  EXPECT_EQ(stateOf(layer(0)), b0);
  EXPECT_EQ(stateOf(layer(1)), b1);
}

TEST_F(GeometryTest, AnEnlargementToManyMoreTilesIsRecordedWhole) {
  // One opaque tile becomes 30 x 30 of them: the undo step holds every
  // copy, so undo gives the single tile back and redo all 900.
  open(128, 128, 1);
  fillRect(layer(0), 0, 0, 128, 128, _px{40, 80, 120, 255});
  const _layerstate before = stateOf(layer(0));
  // 3840 / 128 = 30 tiles each way. The count below is a lower bound, so extra tiles along the
  // borders are allowed.
  ASSERT_TRUE(imageResize(d(), 128.0f / 3840, 128.0f / 3840, 3840, 3840));
  const _layerstate after = stateOf(layer(0));
  EXPECT_GE(after.tiles.size(), 900u);
  for (int xy : {0, 1919, 3800}) {
    const _px p = pixelAt(layer(0), xy, xy);
    EXPECT_EQ(p.a, 255) << xy;
    // Resampling may shift a colour by 1, while the alpha of the opaque tile must stay exactly
    // 255.
    EXPECT_NEAR(p.b, 120, 1) << xy;
  }
  undoOnce();
  EXPECT_EQ(d().canvas.width, 128);
  EXPECT_EQ(stateOf(layer(0)), before);
  redoOnce();
  EXPECT_EQ(d().canvas.width, 3840);
  EXPECT_EQ(stateOf(layer(0)), after);
}

TEST_F(GeometryTest, ThePoolAndOneThreadResampleAlike) {
  auto resized = [&](bool pool) {
    // Each run starts from a new document with the same content, so the threading is the one
    // difference between the two results.
    open(200, 100, 1);
    fillRect(layer(0), 20, 30, 60, 70, _px{90, 20, 200, 200});
    putPixel(layer(0), 40, 40, _px{255, 255, 0, 255});
    opt.multiThread = pool ? 1 : 0;
    // 384 source rows (the widened tile box) make 1163 target rows: the
    // pool takes them.
    imageResize(d(), 1.0f, 0.33f, 200, 303);
    _layerstate s = stateOf(layer(0));
    delete[] doc;
    doc = nullptr;
    return s;
  };
  const uint8_t saved = opt.multiThread;
  mthr.startLiveThreads();
  ASSERT_TRUE(mthr.poolRun.load());
  const _layerstate pooled = resized(true);
  // The pool must be running for the first result and is stopped before the second one. A
  // difference in any byte would mean that the split into rows changes the image.
  mthr.stopLiveThreads();
  const _layerstate single = resized(false);
  opt.multiThread = saved;
  EXPECT_EQ(pooled, single);
}

TEST_F(GeometryTest, ThePaperTextureSizeFollowsTheDivisorWithinBounds) {
  struct Case { int size; float f; int expected; };
  // The size is divided like the image and then kept between 1 and 4096: 512 / 4 = 128, 3000 / 0.5
  // = 6000 is cut to 4096, and 2 / 4 would fall to 0 and is raised to 1.
  for (const Case& c : {Case{512, 4, 128}, Case{3000, 0.5f, 4096}, Case{2, 4, 1}}) {
    open(256, 256, 1);
    d().paperTexture.enabled = 1;
    d().paperTexture.size = c.size;
    const int w = int(256 / c.f);
    imageResize(d(), c.f, c.f, w, w);
    EXPECT_EQ(d().paperTexture.size, c.expected) << c.size << " / " << c.f;
    d().paperTexture.enabled = 0;
    delete[] doc;
    doc = nullptr;
  }
}

TEST_F(GeometryTest, ResizeIsRefusedInQuickMaskModeAndWhileAScriptRecords) {
  open(300, 200, 1);
  fillRect(layer(0), 0, 0, 30, 30, _px{1, 2, 3, 255});
  const _layerstate before = stateOf(layer(0));
  const int pos = d().ctrlz.pos;
  d().quickMask.on = 1;
  EXPECT_FALSE(imageResize(d(), 2, 2, 150, 100));
  // Quick mask goes off before the second attempt, so that refusal can come from the recording
  // script alone.
  d().quickMask.on = 0;
  _script recorder;
  recorder.mode = 3;
  _script* saved = script;
  script = &recorder;
  // The refusal tells the artist in a box: answered here.
  messageBoxHook = [](const wchar_t*, const wchar_t*, int) { return 1; };
  EXPECT_FALSE(imageResize(d(), 2, 2, 150, 100));
  messageBoxHook = nullptr;
  script = saved;
  EXPECT_EQ(d().canvas.width, 300);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(stateOf(layer(0)), before);
}

TEST_F(GeometryTest, ABufferReducedIntoALayerReplacesItsContent) {
  open(300, 200, 2);
  fillRect(layer(0), 250, 150, 260, 160, _px{9, 9, 9, 255});
  std::vector<uint8_t> buf(size_t(80) * 40 * 4, 0);
  for (size_t i = 0; i < buf.size(); i += 4) buf[i] = 200, buf[i + 1] = 10, buf[i + 2] = 10, buf[i + 3] = 255;
  // The rectangle is in source pixels and is divided by 2: 40, 20 to 120, 60 becomes 20, 10 to 60,
  // 30. The buffer has the rectangle's size, 80 x 40.
  ASSERT_TRUE(reduceBufferAndPutOnLayer(d(), {40, 20, 120, 60}, 2, 0, buf.data()));
  // The old block lies outside the target rectangle and is gone as well: the layer's content is
  // replaced, not painted over.
  EXPECT_EQ(pixelAt(layer(0), 255, 155), _px{});
  EXPECT_EQ(pixelAt(layer(0), 20, 10), (_px{200, 10, 10, 255}));
  EXPECT_EQ(pixelAt(layer(0), 58, 28), (_px{200, 10, 10, 255}));
  // The last target column and row receive no pixel of their own.
  EXPECT_EQ(pixelAt(layer(0), 60, 10).a, 0);
  EXPECT_EQ(pixelAt(layer(0), 19, 10).a, 0);
  layer(1).isFolder = 1;
  // A folder has no pixels to receive the buffer, so the call reports false.
  EXPECT_FALSE(reduceBufferAndPutOnLayer(d(), {0, 0, 80, 40}, 2, 1, buf.data()));
}

}  // namespace
