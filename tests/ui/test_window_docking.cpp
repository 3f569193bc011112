// Moving, snapping, resizing, docking into the columns, hiding windows and
// tab packs, driven through the interface's own pointer messages where the
// behaviour is the pointer's.
#include <cmath>

#include "deform/liquify.h"
#include "filters/ctrlb.h"
#include "filters/ctrlu.h"
#include "filters/filters_globals.h"
#include "foundation/tool_ids.h"
#include "ui/dock_columns.h"
#include "ui/messages.h"
#include "ui/panels/window_list/window_list.h"
#include "ui/tab_packs.h"
#include "ui/window_docking.h"
#include "ui/window_table.h"
#include "ui_fixture.h"

namespace {

class DockingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    wtit.packs.clear();
    irf->barDockedTop = 0;
    wnd[6].h = 0;
    WindowHeight = 900;
    for (int i = 0; i < kWindowCount; i++) wnd[i].texH = 4096, wnd[i].texW = 4096;
  }
  void TearDown() override {
    wtit.packs.clear();
    UiTest::TearDown();
  }
  // Drags the caption of window id from its corner + (20, 5) by (dx, dy), in steps.
  void drag(int id, float dx, float dy, bool releaseAtEnd = true) {
    const float x0 = wnd[id].x + 20, y0 = wnd[id].y + 5;
    moveTo(x0, y0);
    press(x0, y0);
    const int steps = 10;
    for (int s = 1; s <= steps; s++) moveTo(x0 + dx * s / steps, y0 + dy * s / steps);
    if (releaseAtEnd) release();
  }
  _marg& col(int n) { return irf->margs[n]; }
  // Docks id as the first window of an empty column n, w pixels wide.
  void dockNew(int n, int id, float w = 200) {
    _wnd& p = panel(id, 600, 300, w, 200);
    (void)p;
    irf->activeWnd = id;
    irf->dragSub = n < 3 ? 1 : 0;
    const int first = n < 3 ? 0 : 3;
    ASSERT_TRUE(margAddNewMarg(n == first ? first : n - 1)) << id;
    irf->activeWnd = -1;
  }
};

// ---- Snapping --------------------------------------------------------------------------

TEST_F(DockingTest, SnappingPullsWithinTenPixelsAndNeverFurtherThanThePointer) {
  struct Case {
    float startX, startY, freeX, freeY, expectX, expectY;
  } cases[] = {
      {507, 300, 507, 300, 500, 300},  // 7 px right of the neighbour's right edge: flush
      {512, 300, 512, 300, 512, 300},  // 12 px: stays
      {8, 600, 8, 600, 0, 600},        // the left screen edge
      {507, 300, 489, 300, 489, 300},  // the snap would leave the pointer more than 10 px
  };
  panel(1, 300, 280, 200, 200);  // right edge at 500, overlapping vertically
  for (const Case& c : cases) {
    _wnd& a = panel(2, c.startX, c.startY, 150, 100);
    a.freeX = c.freeX, a.freeY = c.freeY;
    irf->activeWnd = 2;
    snapWnd();
    EXPECT_EQ(a.x, c.expectX) << c.startX;
    EXPECT_EQ(a.y, c.expectY) << c.startX;
  }
  // Corners within 10 px line up on both axes.
  _wnd& a = panel(2, 504, 285, 150, 100);
  a.freeX = a.x, a.freeY = a.y;
  snapWnd();
  EXPECT_EQ(a.x, 500);
  EXPECT_EQ(a.y, 280);
}

TEST_F(DockingTest, TheOptionsBarDocksUnderTheMenuBarAndUndocksBelowIt) {
  wnd[6].h = 20, wnd[6].shown = 1, wnd[6].popup = 1;
  _wnd& bar = panel(18, 300, 200, 400, 43);
  irf->activeWnd = 18;
  bar.freeX = 300, bar.freeY = 24;  // 4 px below the menu bar
  bar.x = 300, bar.y = 24;
  dragToolOptionsBar();
  EXPECT_TRUE(irf->barDockedTop);
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.y, 20);
  mousex = 700, mousey = 30;
  bar.freeY = 25;  // 5 px lower
  dragToolOptionsBar();
  EXPECT_FALSE(irf->barDockedTop);
  EXPECT_EQ(bar.x, 650);
  EXPECT_EQ(bar.y, 31);
}

// ---- Resizing --------------------------------------------------------------------------

TEST_F(DockingTest, ABottomEdgeDragMovesTheWindowBelowInTheColumn) {
  dockNew(0, 1);
  irf->activeWnd = 4;
  panel(4, 600, 300, 200, 200);
  col(0).shine = 0, irf->dragIndex = 2;
  ASSERT_TRUE(margInsertNewWnd(col(0)));
  _wnd& upper = wnd[col(0).ids[0]];
  _wnd& lower = wnd[col(0).ids[1]];
  const float lowerY = lower.y, lowerH = lower.h;
  tool = kToolWndResize, irf->dragIndex = 0;
  mouseoldx = mousex = 100, mouseoldy = 100, mousey = 130;
  wndResizeStretch(upper.id);
  EXPECT_EQ(lower.y, lowerY + 30);
  EXPECT_EQ(lower.h, lowerH);
  // A floating window stops at its minimum width.
  _wnd& f = panel(30, 900, 100, 150, 150);
  f.minW = 120;
  irf->dragIndex = 1;
  mouseoldx = 100, mousex = 20, mouseoldy = mousey = 100;
  wndResizeStretch(30);
  EXPECT_EQ(f.w, 120);
}

// ---- Docking ---------------------------------------------------------------------------

TEST_F(DockingTest, InsertionWidensTheColumnAndSizesTheNewWindow) {
  dockNew(0, 1, 200);
  struct Case {
    int id;
    float minW, expectColumnW;
  } cases[] = {{4, 180, 200}, {8, 250, 250}};
  for (const Case& c : cases) {
    _wnd& p = panel(c.id, 600, 300, 200, 500);
    p.minW = c.minW, p.minH = 100;
    irf->activeWnd = c.id;
    col(0).shine = col(0).count - 1, irf->dragIndex = 2;
    ASSERT_TRUE(margInsertNewWnd(col(0)));
    EXPECT_EQ(col(0).w, c.expectColumnW) << c.id;
    EXPECT_EQ(wnd[1].w, c.expectColumnW) << c.id;
  }
  // The non-stretchy panel entered square: 200 before the column widened.
  EXPECT_EQ(col(0).count, 3);
  // The layers panel takes at most half of a 600 px column.
  WindowHeight = DisplayHeight = 600;
  dockNew(3, 36);
  _wnd& layers = panel(9, 600, 100, 200, 500);
  layers.minH = 100;
  irf->activeWnd = 9;
  col(3).position();
  col(3).shine = 0, irf->dragIndex = 2;
  ASSERT_TRUE(margInsertNewWnd(col(3)));
  EXPECT_LE(layers.h, 300);
}

TEST_F(DockingTest, DropsAtTheScreenEdgeShiftTheColumnsAndRefuseAFourth) {
  panel(36, 600, 300, 200, 200);
  panel(37, 600, 300, 200, 200);
  panel(62, 600, 300, 200, 200);
  panel(22, 600, 300, 200, 200);
  for (int id : {36, 37, 62, 22})
    if (wnd[id].dock < 0) wnd[id].x = 1500;
  for (int id : {36, 37, 62}) {
    // Drag the caption to the left screen edge and drop it there.
    wnd[id].x = 600, wnd[id].y = 300;
    moveTo(620, 305);
    press(620, 305);
    for (float x = 600; x >= 2; x -= 40) moveTo(x, 400);
    moveTo(2, 400);
    release();
    EXPECT_EQ(wnd[id].dock, 0) << id;
    for (_marg& m : irf->margs) m.position();
  }
  EXPECT_EQ(col(0).ids[0], 62);
  EXPECT_EQ(col(1).ids[0], 37);
  EXPECT_EQ(col(2).ids[0], 36);
  // A fourth column on the left is refused: the window stays floating.
  irf->activeWnd = 22;
  irf->dragSub = 0;
  EXPECT_FALSE(margAddNewMarg(0));
  EXPECT_EQ(wnd[22].dock, -1);
  // A full column takes no 21st window.
  _marg& m = col(3);
  for (int id = 0; id < kWindowCount && m.count < kMargSlots; id++)
    if (wndRow(id).kind && id != 22) m.insertWnd(id, m.count);
  ASSERT_EQ(m.count, kMargSlots);
  irf->activeWnd = 22;
  m.shine = 0, irf->dragIndex = 1;
  EXPECT_FALSE(margInsertNewWnd(m));
  EXPECT_EQ(m.count, kMargSlots);
  EXPECT_EQ(wnd[22].dock, -1);
}

TEST_F(DockingTest, APanelDraggedOntoTheRightColumnDocksThere) {
  dockNew(3, 4, 300);
  col(3).position();
  _wnd& p = panel(8, 800, 300, 200, 200);
  (void)p;
  const float targetX = col(3).x + 100, targetY = wnd[4].y + wnd[4].screenH() - 20;
  drag(8, targetX - 820, targetY - 305);
  EXPECT_EQ(wnd[8].dock, 3);
  EXPECT_EQ(col(3).count, 2);
  EXPECT_EQ(col(3).ids[1], 8);
}

TEST_F(DockingTest, HidingTheOnlyWindowOfColumnZeroPullsColumnOneIn) {
  dockNew(0, 1);
  dockNew(1, 4);
  ASSERT_EQ(wnd[4].dock, 1);
  wndEnableDisable(1);
  EXPECT_FALSE(wnd[1].shown);
  EXPECT_EQ(wnd[1].dock, -1);
  EXPECT_EQ(col(0).count, 1);
  EXPECT_EQ(col(0).ids[0], 4);
  EXPECT_EQ(wnd[4].dock, 0);
  EXPECT_TRUE(col(1).isEmpty());
  wndEnableDisable(1);
  EXPECT_TRUE(wnd[1].shown);
}

// ---- Tab packs -------------------------------------------------------------------------

TEST_F(DockingTest, ADropOnACaptionMakesAPackAndATabDragTearsItOut) {
  panel(11, 300, 100, 300, 300);
  panel(9, 900, 500, 250, 250);
  // Drop 9 with the pointer on 11's caption.
  drag(9, 300 + 100 - 920, 100 + 10 - 505);
  ASSERT_EQ(wtit.getNum(), 1);
  ASSERT_EQ(wtit.packs[0].tabs.size(), 2u);
  EXPECT_EQ(wtit.packs[0].tabs[0].wndId, 11);
  EXPECT_EQ(wtit.packs[0].tabs[1].wndId, 9);
  EXPECT_FALSE(wnd[11].shown);
  EXPECT_TRUE(wnd[9].shown);
  EXPECT_EQ(wnd[9].x, 300);
  EXPECT_EQ(wnd[9].y, 100);
  // Drag the current tab 21 px down: it tears out, and the pack of one is gone.
  _wzakl& tab = wtit.packs[0].tabs[1];
  tab.x = 2, tab.w = 60;
  irf->activeWnd = 9;
  tool = kToolInterface;
  moveTo(330, 110);
  press(330, 110);
  EXPECT_EQ(tool, 90);
  moveTo(330, 131);
  EXPECT_EQ(wtit.getNum(), 0);
  EXPECT_EQ(wnd[9].tabPack, -1);
  EXPECT_EQ(wnd[11].tabPack, -1);
  EXPECT_TRUE(wnd[11].shown);
  EXPECT_TRUE(wnd[9].shown);
  release();
}

TEST_F(DockingTest, ClickingATabOfADockedPackKeepsTheColumnCount) {
  dockNew(3, 11, 260);
  panel(0, 900, 500, 250, 250);
  ASSERT_TRUE(wtit.addWndToPack(11, 0));
  EXPECT_EQ(col(3).count, 1);
  EXPECT_EQ(col(3).ids[0], 0);
  EXPECT_EQ(wnd[0].dock, 3);
  EXPECT_EQ(wnd[11].dock, -1);
  wtit.packs[0].switchZakladka(0);
  EXPECT_EQ(col(3).count, 1);
  EXPECT_EQ(col(3).ids[0], 11);
  EXPECT_TRUE(wnd[11].shown);
  EXPECT_FALSE(wnd[0].shown);
  // Showing the hidden tab through the View menu switches the pack to it.
  wndEnableDisable(0);
  EXPECT_EQ(col(3).ids[0], 0);
  EXPECT_EQ(wtit.packs[0].current, 1);
}

TEST_F(DockingTest, ColumnsRestWhileLiquifyOrAnAdjustmentRuns) {
  dockNew(0, 9, 200);
  _marg& m = col(0);
  m.position();
  // A press on the column's inner edge starts a width drag, unless a mode
  // that takes the screen runs.
  auto pressEdge = [&] {
    tool = maintool = kToolBrush;
    irf->activeWnd = -1, irf->pointerCaptured = 0;
    mousex = m.x + std::trunc(m.w) + 2, mousey = m.y + 50;
    margGetMessage(m, kMsgLeftDown);
    const bool started = tool == kToolDockColumnResize;
    tool = maintool = kToolBrush;
    irf->pointerCaptured = 0;
    return started;
  };
  EXPECT_TRUE(pressEdge());
  EXPECT_FALSE(margDrawingPaused());
  struct Case {
    const char* what;
    void (*set)(bool on);
    bool input, drawing;
  } cases[] = {
      {"liquify", [](bool on) { liq.active = on; }, true, true},
      {"hue/saturation", [](bool on) { ctrlu.active = on; }, false, true},
      {"colour balance", [](bool on) { ctrlb.active = on; }, false, true},
  };
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_EQ(!pressEdge(), c.input) << c.what;
    EXPECT_EQ(margInputPaused(), c.input) << c.what;
    EXPECT_EQ(margDrawingPaused(), c.drawing) << c.what;
    c.set(false);
  }
  irf->panelsShown = 0;
  EXPECT_FALSE(pressEdge()) << "hidden panels";
  irf->panelsShown = 1;
}

}  // namespace
