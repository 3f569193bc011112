// Quick windows under the pointer while their key is held, and the strip
// of recently painted brushes.
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/recent_brushes.h"
#include "library/library_globals.h"
#include "ui/quick_windows.h"
#include "ui/recent_brush_strip.h"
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

int chosenBrush = -1, centredWindow = -1;

// The strip under the brush list of window 11: four brushes, the strip
// holding 2, 0 and 3 with brush 0 current.
class RecentStripTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    library.resize(4);
    for (int b = 0; b < 4; b++) library[size_t(b)].group = b + 1;
    library.swap(brushf);
    savedCount = numberOfBrushes, savedCurrent = currentBrush, savedGroup = currentGroup;
    numberOfBrushes = 4;
    currentBrush = 0;
    recbru = {2, 0, 3};
    wnd[11].x = 400, wnd[11].y = 100, wnd[11].w = 100, wnd[11].shown = 1;
    recentStrip = _recentbrushes();
    recentStrip.chooseBrush = [](int b) { chosenBrush = b; };
    recentStrip.centerList = [](int w) { centredWindow = w; };
    chosenBrush = centredWindow = -1;
  }
  void TearDown() override {
    recentStrip = _recentbrushes();
    recbru.clear();
    library.swap(brushf);
    numberOfBrushes = savedCount, currentBrush = savedCurrent, currentGroup = savedGroup;
    UiTest::TearDown();
  }
  // Press and release on the middle of strip button i.
  bool click(int i) {
    const _button& b = recentStrip.buttons[size_t(i)];
    mousex = mousestartx = wnd[11].x + b.x + b.w / 2;
    mousey = mousestarty = wnd[11].y + b.y + b.h / 2;
    pen.penDown = 1;
    recentStrip.getMessage(513);
    pen.penDown = 0;
    return recentStrip.getMessage(514);
  }
  std::vector<_brush> library;
  int savedCount = 0, savedCurrent = 0, savedGroup = 0;
};

TEST_F(RecentStripTest, ButtonsFitTheWidthCentredUnderTheList) {
  recentStrip.layout(50);
  // (100 - 20) / 30 gives two buttons, centred in the 80 units.
  EXPECT_EQ(recentStrip.count, 2);
  EXPECT_EQ(recentBrushesFitting, 2);
  ASSERT_EQ(recentStrip.buttons.size(), 3u);
  EXPECT_FLOAT_EQ(recentStrip.buttons[0].x, 22.5f);
  EXPECT_FLOAT_EQ(recentStrip.buttons[1].x, 52.5f);
  EXPECT_FLOAT_EQ(recentStrip.buttons[0].y, 57);
  EXPECT_FALSE(recentStrip.buttons[2].visible);
  EXPECT_TRUE(recentStrip.buttons[1].pressed);  // the current brush
  EXPECT_FALSE(recentStrip.buttons[0].pressed);
  // A brush taken out of the library leaves the strip at the next layout.
  brushf[2].group = -1;
  recentStrip.layout(50);
  EXPECT_EQ(recbru, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(recentStrip.buttons.size(), 2u);
  // Too narrow for one button: nothing to click.
  wnd[11].w = 40;
  recentStrip.layout(50);
  EXPECT_EQ(recentStrip.count, 0);
}

TEST_F(RecentStripTest, AClickChoosesTheBrushOrShowsTheCurrentOnesCategory) {
  recentStrip.layout(50);
  EXPECT_TRUE(click(0));
  EXPECT_EQ(chosenBrush, 2);
  EXPECT_EQ(centredWindow, 11);
  EXPECT_TRUE(wnd[11].dirty);
  // The current brush is not chosen again; its category is shown.
  chosenBrush = -1;
  currentGroup = 0;
  recentStrip.layout(50);
  EXPECT_TRUE(click(1));
  EXPECT_EQ(chosenBrush, -1);
  EXPECT_EQ(currentGroup, 1);
  // A button beyond the fitting ones and any click while a custom panel is
  // edited do nothing.
  irf->customEditPanel = 23;
  recentStrip.layout(50);
  EXPECT_FALSE(click(0));
  EXPECT_EQ(chosenBrush, -1);
}

TEST_F(RecentStripTest, OnlyAMainBrushJoinsTheStripAfterItsStroke) {
  recbru.clear();
  recentBrushesFitting = 2;
  currentBrush = 1;
  addCurrentRecentBrush();
  brushf[3].mainBrush = 1;  // brush 3 paints as brush 1's partner
  currentBrush = 3;
  addCurrentRecentBrush();
  currentBrush = 7;         // outside the list
  addCurrentRecentBrush();
  EXPECT_EQ(recbru, (std::vector<int32_t>{1}));
}

}  // namespace
