// Liquify on a document: starting and cancelling it, the reduced draft and
// a change of its factor, and the commit into the layers with its undo step.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../common/layer_paint.h"
#include "../selection/selection_fixture.h"
#include "deform/liquify.h"

using layerpaint::kBlue;
using layerpaint::kRed;

namespace {

int hides = 0, restores = 0, messages = 0;
std::wstring lastMessage;

std::vector<uint8_t> layerBytes(const _layer& l, int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const auto p = pixelAt(l, x, y);
      out.insert(out.end(), p.begin(), p.end());
    }
  return out;
}

// One push dab at (px, py) after (ox, oy), closed as a stroke.
void pushStroke(float ox, float oy, float px, float py, float size) {
  liq.oldX = ox, liq.oldY = oy, liq.oldSet = true;
  liq.getMessage(px, py, nullptr, 3, size, 255, 1);
  liq.undo.addlBufAfter(liq);
}

}  // namespace

class LiquifyRunTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    hides = restores = messages = 0;
    lastMessage.clear();
    liqui = _liqui{};
    liqui.hidePanels = [] { ++hides; };
    liqui.restorePanels = [] { ++restores; };
    liqui.message = [](const wchar_t* t) {
      ++messages;
      lastMessage = t;
    };
    liq.dscale = 1;
    liq.mode = 0;
    liq.hardness.val = 0.5f;
  }
  void TearDown() override {
    liq.disableEsc();
    liqui = _liqui{};
    for (int i = 2; doc && i < kDocumentCount; ++i)
      if (doc[i].isOpen()) doc[i].deleteDoc();
    SelectionTest::TearDown();
  }
  _layer& L() { return d().layers[d().currentLayer]; }
  // Liquify started on document 1 and framed, in its liquify phase at the
  // given factor.
  void liquifyAt(float scale) {
    liq.start();
    ASSERT_TRUE(liq.active);
    liq.dscale = scale;
    liq.make();
    ASSERT_TRUE(liq.active);
    ASSERT_FALSE(liq.framing);
  }
};

TEST_F(LiquifyRunTest, EmptyBundleChangesNothing) {
  open(300, 200);
  const int pos = d().ctrlz.pos;
  liq.start();
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(hides, 0);  // the panels stay as they are
  EXPECT_EQ(L().visible, 1);
  EXPECT_EQ(d().ctrlz.pos, pos);
}

TEST_F(LiquifyRunTest, StartFramesCanvasAndContentThenCancelRestores) {
  open(2000, 1000);
  paintRect(L(), -100, 10, 50, 60, kRed);
  liq.start();
  ASSERT_TRUE(liq.active);
  EXPECT_TRUE(liq.framing);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(liq.arect[0], -100);
  EXPECT_EQ(liq.arect[1], 0);
  EXPECT_EQ(liq.arect[2], 2000);
  EXPECT_EQ(liq.arect[3], 1000);
  EXPECT_EQ(liq.dscale, 2);
  // Escape while framing: the panels and the layers come back.
  liq.disableEscForSelRect();
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(L().visible, 1);
}

TEST_F(LiquifyRunTest, TooLargeFrameStaysInFraming) {
  open(400, 300);
  paintRect(L(), 10, 10, 50, 50, kRed);
  liq.start();
  liq.arect[2] = 8192, liq.arect[3] = 9601;
  liq.make();
  EXPECT_TRUE(liq.framing);
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(lastMessage, L"Too large area. Please reduce size.");
  liq.arect[3] = 9600;  // 3000 MB exactly may be made
  EXPECT_TRUE(liq.checkMemory());
}

TEST_F(LiquifyRunTest, DraftCopiesCountInTheEstimate) {
  EXPECT_NEAR(_liquify::draftEstimate(1024, 1024, _rectd{0, 0, 512, 512}), 9.f, 1e-4);
  open(400, 300);
  paintRect(L(), 10, 10, 50, 50, kRed);
  liq.start();
  // 2999.7 MB for the frame: made at full size, refused when a draft adds
  // its three full-size copies of the source.
  liq.arect[0] = liq.arect[1] = 0;
  liq.arect[2] = 8192, liq.arect[3] = 9599;
  liq.dscale = 1;
  EXPECT_TRUE(liq.checkMemory());
  liq.dscale = 2;
  EXPECT_FALSE(liq.checkMemory());
  EXPECT_EQ(messages, 1);
}

TEST_F(LiquifyRunTest, DraftAtFactorFour) {
  open(4000, 3000);
  paintRect(L(), 1000, 1000, 1400, 1200, kRed);
  liq.start();
  ASSERT_TRUE(liq.active);
  // A small frame keeps the mesh small; the draft is the whole canvas.
  liq.arect[0] = 800, liq.arect[1] = 800, liq.arect[2] = 1600, liq.arect[3] = 1400;
  liq.dscale = 4;
  liq.make();
  ASSERT_FALSE(liq.framing);
  ASSERT_NE(cd, 1);
  _DOCUMENT& draft = d();
  EXPECT_EQ(draft.name, L"Liquify");
  EXPECT_EQ(draft.canvas.width, 1000);
  EXPECT_EQ(draft.canvas.height, 750);
  EXPECT_EQ(draft.layersCount, 3);
  EXPECT_EQ(liq.srcX, 200);
  EXPECT_EQ(liq.srcW, 200);
  EXPECT_EQ(liq.srcH, 150);
  EXPECT_EQ(doc[1].layers[doc[1].currentLayer].visible, 1);  // the source keeps its layers shown
  liq.disableEsc();
  EXPECT_EQ(cd, 1);
  for (int i = 2; i < kDocumentCount; ++i) EXPECT_FALSE(doc[i].isOpen()) << i;
  EXPECT_EQ(L().visible, 1);
}

TEST_F(LiquifyRunTest, AFactorChangeClearsTheLiquifyHistory) {
  open(1200, 900);
  paintRect(L(), 300, 300, 700, 500, kRed);
  liquifyAt(4);
  EXPECT_EQ(d().canvas.width, 300);
  pushStroke(120, 100, 140, 100, 40);
  ASSERT_EQ(liq.undo.top, 1);
  // A lower factor: a new draft, the mesh carried over, the history gone.
  liq.changeDscale(2);
  EXPECT_EQ(d().canvas.width, 600);
  EXPECT_EQ(liq.srcW, 600);
  EXPECT_EQ(liq.undo.top, 0);
  EXPECT_TRUE(liq.undo.steps.empty());
  EXPECT_FALSE(liq.undo.lundo(liq, true, nullptr));
  liq.disableEsc();
  EXPECT_EQ(cd, 1);
  EXPECT_FALSE(doc[2].isOpen());
}

TEST_F(LiquifyRunTest, NoFreeSlotLeavesTheSourceUntouched) {
  open(1200, 900);
  for (int i = 2; i <= 9; ++i) {
    doc[i].docIndex = i;
    doc[i].init(16, 16, 1);
  }
  paintRect(L(), 100, 100, 300, 200, kRed);
  const std::vector<uint8_t> before = layerBytes(L(), 0, 0, 400, 300);
  const int count = d().layersCount;
  liquifyAt(2);
  EXPECT_EQ(cd, 1);
  EXPECT_EQ(liq.dscale, 1);  // liquify goes on at full size
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(d().layersCount, count);
  EXPECT_EQ(layerBytes(L(), 0, 0, 400, 300), before);
  EXPECT_EQ(liq.srcW, 1200);
}

TEST_F(LiquifyRunTest, CommitWithoutAStrokeRecordsNothing) {
  open(300, 200);
  paintRect(L(), 50, 50, 150, 120, kRed);
  const int pos = d().ctrlz.pos;
  const std::vector<uint8_t> before = layerBytes(L(), 0, 0, 300, 200);
  liquifyAt(1);
  EXPECT_EQ(L().visible, 0);  // hidden while the mesh stands in for it
  liq.confirm();
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(L().visible, 1);
  EXPECT_EQ(layerBytes(L(), 0, 0, 300, 200), before);
}

TEST_F(LiquifyRunTest, CommitAtFactorFourWritesFullResolutionAsOneStep) {
  open(1200, 900);
  // One-pixel stripes: a draft's reduced copy blends them, the full-size
  // source keeps them.
  for (int x = 0; x < 1200; x += 2) {
    paintRect(L(), x, 0, x + 1, 900, kRed);
    paintRect(L(), x + 1, 0, x + 2, 900, kBlue);
  }
  const std::vector<uint8_t> before = layerBytes(L(), 400, 300, 800, 600);
  const int pos = d().ctrlz.pos;
  liquifyAt(4);
  ASSERT_NE(cd, 1);
  // A push to the right at the draft's (150, 112): full size, a disc of
  // radius 100 around (600, 450).
  pushStroke(140, 112, 150, 112, 50);
  liq.confirm();
  ASSERT_EQ(cd, 1);
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(d().ctrlz.pos, pos + 1);
  EXPECT_EQ(L().visible, 1);
  // Inside the written box but beyond the brush the stripes are exact.
  for (const auto& [x, y] : {std::pair{512, 362}, std::pair{513, 362}, std::pair{690, 540}, std::pair{689, 361}})
    EXPECT_EQ(pixelAt(L(), x, y), x % 2 ? std::vector<uint8_t>(kBlue, kBlue + 4) : std::vector<uint8_t>(kRed, kRed + 4))
        << x << "," << y;
  // Under the brush the stripes moved.
  const std::vector<uint8_t> after = layerBytes(L(), 400, 300, 800, 600);
  EXPECT_NE(after, before);
  undoOnce();
  EXPECT_EQ(layerBytes(L(), 400, 300, 800, 600), before);
}

TEST_F(LiquifyRunTest, CommitKeepsContentOutsideTheFrame) {
  open(400, 300);
  paintRect(L(), 0, 0, 400, 300, kBlue);
  liq.start();
  // A frame over the left half; a push carries its right border a few
  // pixels over the blue beyond it. Where the moved mesh does not reach,
  // inside the written box, the blue stays.
  liq.arect[0] = 0, liq.arect[1] = 0, liq.arect[2] = 200, liq.arect[3] = 300;
  liq.make();
  ASSERT_FALSE(liq.framing);
  pushStroke(180, 150, 195, 150, 40);
  const _rectd box = liq.movedBox();
  ASSERT_GT(box.x2 - 2, 202);
  ASSERT_LT(box.y1 + 2, 133);
  liq.confirm();
  for (const auto& [x, y] : {std::pair{201, 133}, std::pair{202, 134}, std::pair{201, 150}})
    EXPECT_EQ(pixelAt(L(), x, y), std::vector<uint8_t>(kBlue, kBlue + 4)) << x << "," << y;
}
