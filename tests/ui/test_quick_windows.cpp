// Quick windows under the pointer while their key is held, and the strip
// of recently painted brushes.
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/recent_brushes.h"
#include "ui/quick_windows.h"
#include "ui_fixture.h"

namespace {

bool heldKeys[200];
bool isHeld(int entry) { return entry >= 0 && entry < 200 && heldKeys[entry]; }

class QuickWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (bool& k : heldKeys) k = false;
    fastwnd = _fastwnd();
    panel(23, 100, 100, 200, 120).shown = 0;
    panel(11, 1500, 200, 260, 300);
    mousex = 800, mousey = 500;
  }
  void TearDown() override {
    fastwnd = _fastwnd();
    UiTest::TearDown();
  }
};

TEST_F(QuickWindowTest, AHeldKeyShowsThePanelUnderThePointerUntilItsRelease) {
  heldKeys[111] = true;  // custom panel 1
  fastwnd.onKeyPress(isHeld);
  EXPECT_EQ(fastwnd.quickWnd, 23);
  EXPECT_TRUE(wnd[23].shown);
  EXPECT_EQ(wnd[23].x, 700);
  EXPECT_EQ(wnd[23].y, 440);
  // A second key changes nothing while the first is held.
  heldKeys[164] = true;
  fastwnd.onKeyPress(isHeld);
  EXPECT_EQ(fastwnd.quickWnd, 23);
  EXPECT_EQ(wnd[11].x, 1500);
  heldKeys[164] = false;
  // The release puts it back; a stroke under way keeps the pointer.
  irf->pointerCaptured = 1;
  pen.penDown = 1;
  heldKeys[111] = false;
  fastwnd.onKeyPress(isHeld);
  EXPECT_EQ(fastwnd.quickWnd, -1);
  EXPECT_FALSE(wnd[23].shown);
  EXPECT_EQ(wnd[23].x, 100);
  EXPECT_EQ(irf->pointerCaptured, 1);
  pen.penDown = 0;
  // Two keys found held at once: the earlier in the table wins.
  heldKeys[165] = heldKeys[164] = true;
  fastwnd.onKeyPress(isHeld);
  EXPECT_EQ(fastwnd.quickWnd, 11);
}

TEST(RecentBrushes, TheStripKeepsEachBrushOnceNewestFirst) {
  std::vector<_brush> library(4);
  library.swap(brushf);
  const int savedCount = numberOfBrushes;
  numberOfBrushes = 4;
  recbru.clear();
  for (int b : {0, 1, 0}) addRecentBrush(b, 5);
  EXPECT_EQ(recbru, (std::vector<int32_t>{0, 1}));
  // The duplicate check covers the whole strip, not only what was drawn.
  for (int b : {2, 3, 1}) addRecentBrush(b, 2);
  EXPECT_EQ(recbru, (std::vector<int32_t>{1, 3, 2, 0}));
  // A brush taken out of the library leaves the strip.
  brushf[3].group = -1;
  pruneRecentBrushes();
  EXPECT_EQ(recbru, (std::vector<int32_t>{1, 2, 0}));
  numberOfBrushes = 2;
  pruneRecentBrushes();
  EXPECT_EQ(recbru, (std::vector<int32_t>{1, 0}));
  for (int b = 0; b < 40; b++) addRecentBrush(b, 5);
  EXPECT_EQ(recbru.size(), 30u);
  recbru.clear();
  library.swap(brushf);
  numberOfBrushes = savedCount;
}

}  // namespace
