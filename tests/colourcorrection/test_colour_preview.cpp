// The draft preview and the apply of colour correction: preview scales and
// captions, the reduction, the preview worker, confirm with its undo step,
// cancel, and the refusals of opening.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "../filters/filters_fixture.h"
#include "colour_fixture.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "platform/platform_globals.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {


// A selected pixel: the corrected colour mixed in by the selection byte
// (a full byte mixes by 255 x 0.0039215686, a hair below 1).
_px mixed(_px from, _px to, int byte) {
  const float m = byte * 0.0039215686f;
  _px r = from;
  for (int c = 0; c < 3; ++c) r[size_t(c)] = uint8_t(int(from[size_t(c)] * (1 - m) + to[size_t(c)] * m));
  return r;
}

// The filters' document fixture with a correction state that reads the
// shared lookup tables as `fraw`.
class CorrectionTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    state = std::make_unique<cctest::_borrowed>();
    // `fraw` points into `state`, which owns the object, so it must not outlive it.
    fraw = &state->f;
  }
  void TearDown() override {
    // An open draft is closed while the documents and the state still exist. The pointer is then
    // cleared before the state is destroyed, and the base fixture goes last.
    if (fraw && fraw->running) fraw->disableEsc();
    fraw = nullptr;
    state.reset();
    FilterTest::TearDown();
  }

  _fraw& f() { return state->f; }
  // Document 1 with the given number of layers.
  _DOCUMENT& openWith(int width, int height, int layers) {
    _DOCUMENT& doc1 = open(width, height);
    doc1.deleteDoc();
    doc1.init(width, height, layers);
    return doc1;
  }
  // Paints and reads layer slot s (it becomes the current layer).
  void paintLayer(int s, int x1, int y1, int x2, int y2, _px c) {
    d().currentLayer = s;
    paint(x1, y1, x2, y2, c);
  }
  _px pixelOf(int s, int x, int y) {
    d().currentLayer = s;
    return pixel(x, y);
  }
  // A correction that visibly changes colours.
  void brighten() {
    f().sliders[kSlotBrightness].val = 0.8f;
    // Runs after the slider is set, so that it works from the new value.
    f().calculate();
  }

  std::unique_ptr<cctest::_borrowed> state;
};

TEST(CorrectionScale, ScalesChoicesAndCaptions) {
  struct Case { float kept; int w, h; float expected; };
  // A kept scale of -1 stands for none. 4000 pixels then shrink to 1024, a scale of 0.256. A kept
  // 0.128 gives 512 pixels there and stays, but just 384 of 3000, so 1024 / 3000 replaces it.
  for (const Case& c : {Case{-1, 800, 600, 1}, Case{-1, 4000, 3000, 0.256f}, Case{0.128f, 4000, 3000, 0.128f},
                        Case{0.128f, 3000, 2000, 1024.0f / 3000}, Case{0.5f, 300, 200, 1},
                        Case{0.25f, 1024, 1024, 1}})
    EXPECT_FLOAT_EQ(_fraw::chooseScale(c.kept, c.w, c.h), c.expected) << c.kept << " " << c.w;
  EXPECT_EQ(_fraw::getTextOfscale(0.5f, 1024, 768), L"512x384 (50%)");
  EXPECT_EQ(_fraw::getTextOfscale(1, 2000, 1000), L"2000x1000 (100%)");
  EXPECT_EQ(_fraw::scaleChoices(512, 300), std::vector<float>{1});
  const std::vector<float> five = _fraw::scaleChoices(5000, 100);
  ASSERT_EQ(five.size(), 5u);
  // The long side decides: for 5000 pixels the second choice shrinks it to 4096 (0.8192) and the
  // fifth to 512 (0.1024).
  EXPECT_FLOAT_EQ(five[1], 4096.0f / 5000);
  EXPECT_FLOAT_EQ(five[4], 512.0f / 5000);
}

TEST(CorrectionReduce, EdgesAndTransparentSources) {
  // Scale 1: every pixel lands on itself, the last row and column get nothing.
  const int W = 5, H = 4;
  std::vector<uint8_t> src(W * H * 4);
  for (int i = 0; i < W * H; ++i) src[i * 4] = 200, src[i * 4 + 1] = 10, src[i * 4 + 2] = 30, src[i * 4 + 3] = 255;
  // A transparent pixel carrying a colour adds none of it.
  src[(1 * W + 1) * 4 + 0] = 0, src[(1 * W + 1) * 4 + 1] = 255, src[(1 * W + 1) * 4 + 3] = 0;
  // Filled with 9 so that the zeros expected in the last row and column prove that reduce() wrote
  // them.
  std::vector<uint8_t> out(W * H * 4, 9);
  ASSERT_TRUE(_fraw::reduce(src.data(), W, H, 1, out.data(), W, H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = &out[(y * W + x) * 4];
      const _px got{p[0], p[1], p[2], p[3]};
      const bool empty = x == W - 1 || y == H - 1 || (x == 1 && y == 1);
      EXPECT_EQ(got, (empty ? _px{0, 0, 0, 0} : _px{200, 10, 30, 255})) << x << "," << y;
    }

  // Half size over a checker of opaque red and transparent green: the
  // colour is red wherever there is weight, the alpha in between.
  const int S = 16;
  std::vector<uint8_t> chk(S * S * 4);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      uint8_t* p = &chk[(y * S + x) * 4];
      if ((x + y) % 2) p[1] = 255, p[3] = 0;
      else p[0] = 255, p[3] = 255;
    }
  std::vector<uint8_t> half(8 * 8 * 4);
  ASSERT_TRUE(_fraw::reduce(chk.data(), S, S, 0.5f, half.data(), 8, 8));
  // Stops two short of the 8 rows and columns, clear of the far edge, which at scale 1 receives
  // nothing.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const uint8_t* p = &half[(y * 8 + x) * 4];
      EXPECT_EQ(p[1], 0) << x << "," << y;
      // A plain average over the checker would darken red to about half and let green in. Full red
      // shows that colours are weighted by their alpha.
      EXPECT_EQ(p[0], 255) << x << "," << y;
    }
}

TEST_F(CorrectionTest, PreviewMixesBySelectionValue) {
  open(8, 8);
  paint(0, 0, 8, 8, _px{120, 90, 60, 255});
  std::vector<uint8_t> m(64, 0);
  // Column 0 stays unselected, column 1 is fully selected and column 2 about half, one column for
  // each check below.
  for (int y = 0; y < 8; ++y) m[y * 8 + 1] = 255, m[y * 8 + 2] = 128;
  setMask(m);
  f().srcDoc = 1;
  // At scale 1 preview pixels and document pixels coincide, so the mask columns can be looked up
  // directly in the output.
  f().previewScale = 1;
  ASSERT_TRUE(f().makeData());
  brighten();
  f().previewRows(0, f().previewH);
  const _px plain{120, 90, 60, 255};
  const _px full = cctest::corrected(f(), plain);
  // If the correction left this colour alone, the comparisons below would pass without proving
  // anything.
  ASSERT_NE(full, plain);
  // The last row is left out because the reduction puts nothing there at scale 1.
  for (int y = 0; y < 7; ++y) {
    const uint8_t* row = f().dstBuf + y * 8 * 4;
    EXPECT_EQ((_px{row[0], row[1], row[2], row[3]}), plain);
    EXPECT_EQ((_px{row[4], row[5], row[6], row[7]}), mixed(plain, full, 255));
    EXPECT_EQ((_px{row[8], row[9], row[10], row[11]}), mixed(plain, full, 128));
  }
  // The buffers were made without Start(), so `running` is not set and TearDown would not close
  // them through disableEsc().
  f().releaseDraftBuffers();
}

TEST_F(CorrectionTest, ConfirmKeepsUnselectedPixelsAndAlphaAndUndoesExactly) {
  open(300, 200);
  paint(0, 0, 300, 200, _px{150, 80, 40, 255});
  // A strip of partly transparent pixels across the top, used below to show that the correction
  // leaves alpha alone.
  paint(0, 0, 300, 20, _px{150, 80, 40, 100});
  std::vector<uint8_t> m(300 * 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 150; x < 300; ++x) m[y * 300 + x] = 255;
  setMask(m);
  d().bundle.slots = {0};
  const _tilesnap before = snapshot();
  const int steps = d().ctrlz.pos;
  brighten();
  f().applyToLayers(d());
  // The whole apply must count as a single undo step.
  EXPECT_EQ(d().ctrlz.pos, steps + 1);
  EXPECT_EQ(pixel(10, 100), (_px{150, 80, 40, 255}));
  const _px c = cctest::corrected(f(), _px{150, 80, 40, 255});
  EXPECT_NE(c, (_px{150, 80, 40, 255}));
  EXPECT_EQ(pixel(200, 100), mixed(_px{150, 80, 40, 255}, c, 255));
  EXPECT_EQ(pixel(200, 10)[3], 100);
  const _tilesnap after = snapshot();
  // Goes one step back and then, with false, forward again; both states must match their snapshots
  // exactly.
  d().ctrlz.undo(d().ctrlz.pos - 1, true);
  EXPECT_EQ(snapshot(), before);
  d().ctrlz.undo(d().ctrlz.pos, false);
  EXPECT_EQ(snapshot(), after);
}

TEST_F(CorrectionTest, AllLayersSkipsFoldersAndMasksAndKeepsTheBundle) {
  openWith(64, 64, 3);
  for (int s = 0; s < 3; ++s) paintLayer(s, 0, 0, 64, 64, _px{100, 100, 100, 255});
  d().layers[2].isMask = 1;
  // Slot 0 is outside the bundle on purpose: with target 1 it must be corrected too, and the
  // bundle must still be {1} afterwards.
  d().bundle.slots = {1};
  // paintLayer() left slot 2, the mask, as the current layer.
  d().currentLayer = 1;
  brighten();
  f().target = 1;
  f().applyToLayers(d());
  const _px c = cctest::corrected(f(), _px{100, 100, 100, 255});
  EXPECT_EQ(pixelOf(0, 5, 5), c);
  EXPECT_EQ(pixelOf(1, 5, 5), c);
  EXPECT_EQ(pixelOf(2, 5, 5), (_px{100, 100, 100, 255}));
  EXPECT_EQ(d().bundle.slots, std::vector<int32_t>{1});
}

TEST_F(CorrectionTest, PooledConfirmEqualsTheMainThreadLoop) {
  auto run = [&](bool pool) {
    delete[] doc;
    open(1280, 1280);
    for (int y = 0; y < 1280; y += 64)
      for (int x = 0; x < 1280; x += 64)
        paint(x, y, x + 64, y + 64, _px{uint8_t(x / 5), uint8_t(y / 5), uint8_t((x + y) / 10), 255});
    d().bundle.slots = {0};
    opt.multiThread = pool ? 1 : 0;
    f().applyToLayers(d());
    return snapshot();
  };
  brighten();
  f().sliders[kSlotHslHue].val = 0.3f;
  f().calculate();
  const uint8_t saved = opt.multiThread;
  // The worker threads live just for the pooled run; the second run does without them.
  mthr.startLiveThreads();
  const _tilesnap pooled = run(true);
  mthr.stopLiveThreads();
  const _tilesnap single = run(false);
  opt.multiThread = saved;
  // Also rules out that two empty snapshots compare as equal.
  EXPECT_EQ(pooled.size(), 100u);
  // A plain boolean check, so a failure does not print the pixels of both snapshots.
  EXPECT_TRUE(pooled == single);
}

TEST_F(CorrectionTest, StartOpensADraftAndCancelChangesNothing) {
  open(400, 300);
  paint(0, 0, 400, 300, _px{10, 200, 30, 255});
  const _tilesnap before = snapshot();
  const int steps = d().ctrlz.pos;
  ASSERT_TRUE(f().Start());
  EXPECT_TRUE(f().running);
  EXPECT_EQ(f().draftDoc, 2);
  EXPECT_EQ(cd, 2);
  EXPECT_EQ(doc[2].name, L"Color correction");
  EXPECT_EQ(doc[2].canvas.width, 400);
  // Changes a value and computes a preview first, so that cancelling has something to discard.
  f().setPolzunParam(185, 0.9f);
  f().calculatePreview();
  f().disableEsc();
  EXPECT_FALSE(f().running);
  EXPECT_EQ(cd, 1);
  EXPECT_FALSE(doc[2].isOpen());
  EXPECT_EQ(d().ctrlz.pos, steps);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CorrectionTest, ConfirmUsesTheNewestValuesAndDeletesOnlyTheDraft) {
  open(200, 100);
  paint(0, 0, 200, 100, _px{90, 90, 160, 255});
  ASSERT_TRUE(f().Start());
  const int draft = f().draftDoc;
  f().calculatePreview();
  // The user looks at another document when confirming.
  doc[draft + 1].init(50, 50, 1);
  // With a third document current, confirm() cannot find the draft or its source through `cd`; it
  // must go by what it stored at the start.
  cd = draft + 1;
  // Set after the last preview, so the computed preview is out of date and the result must come
  // from 0.85.
  f().setPolzunParam(185, 0.85f);
  f().confirm();
  EXPECT_FALSE(f().running);
  EXPECT_FALSE(doc[draft].isOpen());
  EXPECT_TRUE(doc[draft + 1].isOpen());
  EXPECT_EQ(cd, 1);
  f().calculate();
  // No selection was set, so the corrected colour is expected as it is, without mixed().
  EXPECT_EQ(pixel(20, 20), cctest::corrected(f(), _px{90, 90, 160, 255}));
  EXPECT_NE(pixel(20, 20), (_px{90, 90, 160, 255}));
}

TEST_F(CorrectionTest, RefusedOpeningsChangeNothing) {
  open(100, 100);
  d().colorMode = 1;
  EXPECT_FALSE(f().Start());
  EXPECT_FALSE(f().running);
  // The colour mode is refused silently, while the lack of a free document below must give one
  // message.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(cd, 1);
  d().colorMode = 0;
  // Occupies documents 2 to 9, which leaves no place for the draft. The colour mode was put back
  // first, so it cannot be the cause of this refusal.
  for (int i = 2; i <= 9; ++i) doc[i].init(20, 20, 1);
  const int steps = d().ctrlz.pos;
  EXPECT_FALSE(f().Start());
  EXPECT_FALSE(f().running);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(f().draftDoc, -1);
  EXPECT_EQ(d().ctrlz.pos, steps);
}

}  // namespace
