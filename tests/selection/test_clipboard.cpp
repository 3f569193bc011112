// The program's own clipboard: what a copy stores, where a paste lands,
// cut and paste as undo steps, and the refused cases.
#include <cstring>
#include <string>
#include <vector>

#include "app/selection_command_slots.h"
#include "foundation/lab_tables.h"
#include "platform/platform_globals.h"
#include "selection/clipboard.h"
#include "selection_fixture.h"
#include "ui/interface.h"

namespace {

std::wstring lastMessage;
int noteMessage(const wchar_t* text, const wchar_t*, int) {
  lastMessage = text;
  return 1;
}

const uint8_t* clipAt(int x, int y) { return clip.pixels + (size_t(y) * clip.width + x) * 4; }

}  // namespace

class ClipboardTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    lastMessage.clear();
    messageBoxHook = noteMessage;
    delete[] clip.pixels;
    clip.pixels = nullptr;
    clip.hasContent = false;
  }
  void TearDown() override {
    messageBoxHook = nullptr;
    SelectionTest::TearDown();
  }
  _layer& L() { return d().layers[d().currentLayer]; }
  // Opens document n beside the current one and makes it current.
  _DOCUMENT& openSecond(int n, int width, int height) {
    doc[n].init(width, height, 1);
    cd = n;
    return doc[n];
  }
};

TEST_F(ClipboardTest, CopyIsTrimmedToSelectedOpaquePixelsAlphaTimesSelection) {
  open(32, 32);
  const uint8_t px[4] = {10, 20, 30, 200};
  paintRect(L(), 6, 8, 10, 12, px);
  setMask(rectMask(32, 32, 2, 2, 20, 20, 128));
  setClipBoard(false, false);
  ASSERT_TRUE(clip.hasContent);
  EXPECT_EQ(clip.x, 6);
  EXPECT_EQ(clip.y, 8);
  EXPECT_EQ(clip.width, 4);
  EXPECT_EQ(clip.height, 4);
  const uint8_t* p = clipAt(0, 0);
  EXPECT_EQ(p[0], 30);  // B, G, R, A
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], uint8_t(255 * (200 / 255.f) * (128 / 255.f)));

  // Copy merged without a selection takes the whole visible canvas.
  d().selectDisable();
  setClipBoard(false, true);
  EXPECT_EQ(clip.width, 32);
  EXPECT_EQ(clip.height, 32);
}

TEST_F(ClipboardTest, NothingToCopyKeepsTheOldImageAndRecordsNothing) {
  open(32, 32);
  const uint8_t px[4] = {1, 2, 3, 255};
  paintRect(L(), 0, 0, 4, 4, px);
  setMask(rectMask(32, 32, 0, 0, 4, 4, 255));
  setClipBoard(false, false);
  ASSERT_EQ(clip.width, 4);
  const int pos = d().ctrlz.pos;
  for (const auto& mask : {rectMask(32, 32, 10, 10, 20, 20, 255), std::vector<uint8_t>(32 * 32, 0)}) {
    setMask(mask);  // over transparent pixels, then a mask that selects nothing
    lastMessage.clear();
    setClipBoard(true, false);
    EXPECT_FALSE(lastMessage.empty());
    EXPECT_EQ(clip.width, 4);
    EXPECT_EQ(clipAt(0, 0)[2], 1);
    EXPECT_EQ(d().ctrlz.pos, pos);
  }
}

TEST_F(ClipboardTest, CutThenPasteGivesThePictureBackAndUndoesInTwoSteps) {
  open(32, 32, 1);
  const uint8_t px[4] = {200, 100, 50, 255};
  paintRect(L(), 4, 4, 12, 12, px);
  setMask(rectMask(32, 32, 4, 4, 12, 12, 255));
  const int base = d().currentLayer, layers = d().layersCount;
  setClipBoard(true, false);
  EXPECT_EQ(pixelAt(L(), 5, 5)[3], 0);
  EXPECT_FALSE(d().selectionActive);
  getClipBoard();
  EXPECT_EQ(d().layersCount, layers + 1);
  EXPECT_NE(d().currentLayer, base);
  EXPECT_EQ(pixelAt(L(), 4, 4), (std::vector<uint8_t>{200, 100, 50, 255}));  // in place
  EXPECT_EQ(pixelAt(L(), 3, 4)[3], 0);
  undoOnce();  // the pasted layer goes
  EXPECT_EQ(d().layersCount, layers);
  EXPECT_EQ(d().currentLayer, base);
  EXPECT_EQ(pixelAt(L(), 5, 5)[3], 0);
  undoOnce();  // the cut and its deselection together
  EXPECT_EQ(pixelAt(L(), 5, 5)[3], 255);
  EXPECT_EQ(sel(5, 5), 255);
}

TEST_F(ClipboardTest, PasteElsewhereIsCentredOrAtTheOrigin) {
  open(64, 64);
  const uint8_t px[4] = {9, 9, 9, 255};
  paintRect(L(), 0, 0, 10, 6, px);
  setMask(rectMask(64, 64, 0, 0, 10, 6, 255));
  setClipBoard(false, false);
  openSecond(2, 40, 30);
  getClipBoard();
  EXPECT_EQ(pixelAt(L(), 15, 12)[3], 255);  // (40 / 2 - 5, 30 / 2 - 3)
  EXPECT_EQ(pixelAt(L(), 14, 12)[3], 0);
  EXPECT_EQ(pixelAt(L(), 15, 11)[3], 0);
  // Larger than the canvas both ways: at (0, 0).
  cd = 1;
  setMask(rectMask(64, 64, 0, 0, 64, 64, 255));
  paintRect(L(), 0, 0, 64, 64, px);
  setClipBoard(false, false);
  openSecond(3, 20, 20);
  getClipBoard();
  EXPECT_EQ(pixelAt(L(), 0, 0)[3], 255);
  EXPECT_EQ(pixelAt(L(), 19, 19)[3], 255);
}

// From another document whose canvas does not fit the free part of the
// window (the window less the shown dock columns), a paste lands at that
// part's centre; with the panels hidden the canvas fits and it is centred.
TEST_F(ClipboardTest, PasteElsewhereFollowsThePartOfTheWindowTheDocksLeaveFree) {
  open(64, 64);
  const uint8_t px[4] = {9, 9, 9, 255};
  paintRect(L(), 0, 0, 10, 6, px);
  setMask(rectMask(64, 64, 0, 0, 10, 6, 255));
  setClipBoard(false, false);
  _INTERFACE ui;
  _INTERFACE* kept = irf;
  irf = &ui;
  const int keptW = WindowWidth, keptH = WindowHeight;
  WindowWidth = 1000, WindowHeight = 600;
  connectTransformCommands();
  for (_marg& m : ui.margs) m.count = 0;
  ui.margs[0].count = ui.margs[3].count = 1;
  ui.margs[0].w = 300, ui.margs[3].w = 200;
  _DOCUMENT& e = openSecond(2, 1000, 400);
  e.canvas.posx = 0, e.canvas.posy = 100, e.canvas.scale = 1, e.canvas.angle = 0;
  struct Row {
    uint8_t panels;
    int x, y;
  };
  // Free from 304 to 796: its centre (550, 300) is canvas (550, 200). The
  // view's mapping may leave the point a hair short of a whole pixel, so the
  // 10 x 6 copy is looked for within a pixel of (x, y).
  for (const Row& r : {Row{1, 545, 197}, Row{0, 495, 197}}) {
    SCOPED_TRACE(int(r.panels));
    ui.panelsShown = r.panels;
    getClipBoard();
    EXPECT_EQ(pixelAt(L(), r.x + 1, r.y + 1)[3], 255);
    EXPECT_EQ(pixelAt(L(), r.x + 8, r.y + 4)[3], 255);
    EXPECT_EQ(pixelAt(L(), r.x - 2, r.y + 2)[3], 0);
    EXPECT_EQ(pixelAt(L(), r.x + 11, r.y + 2)[3], 0);
    EXPECT_EQ(pixelAt(L(), r.x + 4, r.y - 2)[3], 0);
    EXPECT_EQ(pixelAt(L(), r.x + 4, r.y + 7)[3], 0);
  }
  irf = kept;
  WindowWidth = keptW, WindowHeight = keptH;
}

TEST_F(ClipboardTest, PasteConvertsBetweenRgbAndLabButNotIntoAMask) {
  if (!_mlab::haveTables()) GTEST_SKIP() << "no LAB tables";
  open(16, 16);
  const uint8_t px[4] = {200, 40, 40, 255};
  paintRect(L(), 0, 0, 2, 2, px);
  setMask(rectMask(16, 16, 0, 0, 2, 2, 255));
  setClipBoard(false, false);
  _DOCUMENT& lab = openSecond(2, 16, 16);
  lab.colorMode = 1;
  getClipBoard();
  uint8_t want[4] = {200, 40, 40, 255};
  _mlab::RGB2LAB_table(want);
  const auto got = pixelAt(L(), 7, 7);
  EXPECT_EQ(got[0], want[0]);
  EXPECT_EQ(got[1], want[1]);
  EXPECT_EQ(got[2], want[2]);
  // A mask target takes the stored bytes as they are.
  L().isMask = 1;
  d().bundle.slots.clear();
  getClipBoard();
  EXPECT_NE(pixelAt(L(), 7, 7)[0], want[0]);
}

TEST_F(ClipboardTest, PasteWithEveryLayerSlotInUseIsRefused) {
  open(16, 16);
  const uint8_t px[4] = {1, 1, 1, 255};
  paintRect(L(), 0, 0, 2, 2, px);
  setMask(rectMask(16, 16, 0, 0, 2, 2, 255));
  setClipBoard(false, false);
  // Every other slot held by the history.
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (s != d().currentLayer) d().layers[s].state = 1;
  ASSERT_EQ(d().freeLayerSlot(), kNoLayer);
  const int pos = d().ctrlz.pos, count = d().layersCount;
  getClipBoard();
  EXPECT_FALSE(lastMessage.empty());
  EXPECT_EQ(d().ctrlz.pos, pos);
  EXPECT_EQ(d().layersCount, count);
  for (int s = 0; s < kQuickMaskSlot; ++s)
    if (s != d().currentLayer) d().layers[s].state = 0;
}
