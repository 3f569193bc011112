// Dock columns: fitting windows into the column height, the refusal of a
// full column and the repair of column records read from layout files.
#include <cstring>

#include "platform/window_placement.h"
#include "ui/dock_columns.h"
#include "ui/options_bar_band.h"
#include "ui/quick_windows.h"
#include "ui/window_docking.h"
#include "ui_fixture.h"

namespace {

class DockTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    irf->barDockedTop = 0;
    wnd[6].h = 0;  // no menu bar: the column starts at the top
    WindowHeight = 900;
  }
  _marg& column(std::initializer_list<int> ids, float w, float h, float minH) {
    _marg& m = irf->margs[0];
    for (int id : ids) {
      _wnd& p = panel(id, 0, 0, w, h);
      p.minH = minH;
      p.texH = 4096;
      EXPECT_TRUE(m.insertWnd(id, m.count));
    }
    m.position();
    return m;
  }
  static float stackHeight(const _marg& m) {
    float t = 0;
    for (int i = 0; i < m.count; i++) t += static_cast<int>(wnd[m.ids[i]].screenH());
    return t;
  }
};

bool keyHeld164 = false;
bool held(int entry) { return entry == 164 && keyHeld164; }

// Drawing a column: floating windows pushed aside, the stack aligned to the
// column's top, and a docked panel popped up by its key.
class ColumnDrawTest : public DockTest {
 protected:
  void SetUp() override {
    DockTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    fastwnd = _fastwnd();
    keyHeld164 = false;
  }
  void TearDown() override {
    fastwnd = _fastwnd();
    DockTest::TearDown();
  }
};

TEST_F(ColumnDrawTest, FloatingWindowsOverlappingTheColumnMoveBesideIt) {
  _marg& m = column({1, 9}, 200, 300, 100);
  panel(4, 150, 300, 250, 200);   // left edge inside the column
  panel(8, 600, 300, 250, 200);   // clear of it
  panel(62, -100, 300, 110, 200); // right edge inside
  wnd[62].popup = 1;              // popups stay
  m.draw();
  EXPECT_EQ(wnd[4].x, m.x + m.w + 3);
  EXPECT_EQ(wnd[8].x, 600);
  EXPECT_EQ(wnd[62].x, -100);
}

TEST_F(ColumnDrawTest, AShiftedStackMovesBackKeepingTheLastBottom) {
  _marg& m = column({1, 9}, 200, 300, 100);
  m.placeWnds();
  m.draw();
  const float bottom = wnd[9].y + wnd[9].screenH();
  for (int id : {1, 9}) wnd[id].y += 30;  // the stack slid down by 30
  wnd[9].h -= 30;
  m.draw();
  EXPECT_EQ(wnd[1].y, m.y);
  EXPECT_EQ(wnd[9].y + wnd[9].screenH(), bottom);
}

TEST_F(ColumnDrawTest, ADockedPanelPopsUpAtThePointerAndReturnsToItsSlot) {
  _marg& m = column({1, 11}, 200, 300, 100);
  m.placeWnds();
  m.draw();
  const float slotX = wnd[11].x, slotY = wnd[11].y;
  mousex = 900, mousey = 500;
  keyHeld164 = true;
  fastwnd.onKeyPress(held);
  ASSERT_EQ(fastwnd.quickWnd, 11);
  m.draw();
  // Drawn where the key put it, its slot kept for the release.
  EXPECT_EQ(wnd[11].x, 900 - wnd[11].w / 2);
  EXPECT_EQ(fastwnd.savedX, slotX);
  EXPECT_EQ(fastwnd.savedY, slotY);
  irf->panelsShown = 0;
  EXPECT_TRUE(isWndVisible(11));
  EXPECT_FALSE(isWndVisible(1));
  irf->panelsShown = 1;
  keyHeld164 = false;
  fastwnd.onKeyPress(held);
  m.draw();
  EXPECT_EQ(wnd[11].x, slotX);
  EXPECT_EQ(wnd[11].y, slotY);
}

TEST_F(DockTest, OverTheColumnsEmptyPartTheBrushCursorGivesWayToTheArrow) {
  _marg& m = column({1}, 200, 300, 100);
  irf->cursorTex[0] = 100, irf->cursorTex[3] = 103, irf->cursorTex[9] = 109;
  struct Case {
    float x;
    int active, tool, cursor;
    bool panels, arrow;
  };
  for (const Case& c : {Case{50, -1, 1, 103, true, true},    // brush cursor over the column
                        Case{199, -1, 1, 103, true, true},   // its last pixel column
                        Case{200, -1, 1, 103, true, false},  // beside it
                        Case{50, 1, 1, 103, true, false},    // over a window of it
                        Case{50, -1, 1, 103, false, false},  // panels hidden
                        Case{50, -1, 42, 109, true, false}}) {  // a cursor that shows itself
    mousex = c.x, mousey = 700;
    irf->activeWnd = c.active, tool = c.tool, globcursor = c.cursor;
    irf->panelsShown = c.panels;
    EXPECT_EQ(margDrawsArrowCursor(m), c.arrow) << c.x << " " << c.active << " " << c.tool;
  }
  // An empty column draws nothing over the canvas.
  irf->activeWnd = -1, tool = 1, globcursor = 103, irf->panelsShown = 1;
  EXPECT_FALSE(margDrawsArrowCursor(irf->margs[1]));
  globcursor = 0;
}

TEST_F(DockTest, AvailableHeightFollowsTheWindowAndTheDisplay) {
  struct Case {
    int window, display;
    uint8_t placement;
    int expect;
  } cases[] = {
      {450, 900, 0, 500}, {700, 1200, 0, 800}, {450, 1000, 0, 450},
      {900, 1080, 0, 900}, {600, 1000, 1, 700}, {1000, 1080, 1, 1000},
  };
  for (const Case& c : cases) {
    WindowHeight = c.window, DisplayHeight = c.display, mainWindow.windowed = c.placement;
    EXPECT_EQ(margWindowHeight(), c.expect) << c.window << " " << c.display;
  }
  mainWindow = {};
}

TEST_F(DockTest, ThreeTallPanelsShrinkUntilTheyFit) {
  _marg& m = column({1, 9, 11}, 200, 400, 100);
  ASSERT_EQ(m.h, 900);
  m.placeWnds();
  EXPECT_LE(stackHeight(m), 900);
  EXPECT_GE(stackHeight(m), 0.9f * 900 - 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_FALSE(wnd[m.ids[i]].collapsed) << i;
    EXPECT_EQ(wnd[m.ids[i]].y, i == 0 ? 0 : wnd[m.ids[i - 1]].y + static_cast<int>(wnd[m.ids[i - 1]].h));
  }
}

TEST_F(DockTest, WithSixPanelsTheLowestCollapseFirst) {
  _marg& m = column({1, 9, 11, 36, 37, 62}, 200, 400, 200);
  m.placeWnds();
  EXPECT_LE(stackHeight(m), 900);
  for (int i = 0; i < 4; i++) EXPECT_FALSE(wnd[m.ids[i]].collapsed) << i;
  EXPECT_TRUE(wnd[m.ids[4]].collapsed);
  EXPECT_TRUE(wnd[m.ids[5]].collapsed);
}

TEST_F(DockTest, ToolPanelsNeverCollapse) {
  _marg& m = column({15, 16, 1, 9}, 200, 400, 380);
  m.placeWnds();
  EXPECT_FALSE(wnd[15].collapsed);
  EXPECT_FALSE(wnd[16].collapsed);
}

TEST_F(DockTest, AFullColumnRefusesAnotherWindow) {
  _marg& m = irf->margs[3];
  int id = 0;
  while (m.count < kMargSlots) {
    ASSERT_TRUE(m.insertWnd(id, 0)) << id;
    id++;
  }
  int snapshot[kMargSlots];
  std::memcpy(snapshot, m.ids, sizeof snapshot);
  EXPECT_FALSE(m.insertWnd(30, 0));
  EXPECT_FALSE(m.insertWnd(31, kMargSlots));
  EXPECT_EQ(m.count, kMargSlots);
  EXPECT_EQ(std::memcmp(snapshot, m.ids, sizeof snapshot), 0);
  EXPECT_EQ(wnd[30].dock, -1);
  // Neither a window already docked nor slot 43, which has no window.
  _marg& other = irf->margs[4];
  EXPECT_FALSE(other.insertWnd(3, 0));
  EXPECT_FALSE(other.insertWnd(43, 0));
  EXPECT_FALSE(other.insertWnd(80, 0));
  EXPECT_TRUE(m.removeWnd(5));
  EXPECT_EQ(wnd[5].dock, -1);
  EXPECT_TRUE(other.insertWnd(5, 0));
}

TEST_F(DockTest, ColumnRecordsFromLayoutFilesAreRepairedBeforeUse) {
  struct Case {
    const char* name;
    int count;
    int ids[4];
    int number;
    int keptCount;
  } cases[] = {
      {"sound", 2, {9, 11, -1, -1}, 2, 2},
      {"count past the slots", 5000, {9, 11, -1, -1}, 2, 2},
      {"negative count", -7, {9, 11, -1, -1}, 2, 0},
      {"unknown and absent ids", 4, {9, 43, 200, -5}, 2, 1},
      {"repeated id", 3, {9, 9, 11, -1}, 2, 2},
      {"wrong number", 2, {9, 11, -1, -1}, 77, 2},
  };
  for (const Case& c : cases) {
    _marg m;
    m.count = c.count;
    for (int i = 0; i < 4; i++) m.ids[i] = c.ids[i];
    // Garbage in the unused slots must not survive either.
    for (int i = 4; i < kMargSlots; i++) m.ids[i] = c.count > 4 ? 12345 : -1;
    m.number = c.number;
    const bool sound = std::strcmp(c.name, "sound") == 0;
    EXPECT_EQ(m.sanitize(2), sound) << c.name;
    EXPECT_EQ(m.count, c.keptCount) << c.name;
    EXPECT_EQ(m.number, 2) << c.name;
    for (int i = 0; i < kMargSlots; i++) {
      if (i < m.count) {
        EXPECT_TRUE(m.ids[i] >= 0 && m.ids[i] < kWindowCount && m.ids[i] != 43);
      } else {
        EXPECT_EQ(m.ids[i], -1) << c.name << " slot " << i;
      }
    }
  }
}

TEST_F(DockTest, CursorIndexFromOutsideIsChecked) {
  EXPECT_EQ(checkedCursorIndex(0), 0);
  EXPECT_EQ(checkedCursorIndex(49), 49);
  EXPECT_EQ(checkedCursorIndex(50), -1);
  EXPECT_EQ(checkedCursorIndex(-1), -1);
  EXPECT_EQ(checkedCursorIndex(int64_t(1) << 40), -1);
}

TEST(OptionsBarBand, SlantedJointsFollowTheBarHeightAndTheWiderOfBarAndHalfDisplay) {
  const _rgbaf edge{0.5f, 0.05f, 0.3f, 0.8f}, middle{0.2f, 0.2f, 0.2f, 1};
  // Scale 1, a bar 1920 x 43 on a 1920 display: f 150, u 30, m 43, b 1920.
  auto q = wndupBandQuads(1, 1920, 43, 1920, edge, middle);
  EXPECT_EQ(q[0].x[2], 193);                  // m + f
  EXPECT_EQ(q[1].x[1], 180);                  // f + u
  EXPECT_EQ(q[2].x[1], 1920 - 150 - 30);      // e
  EXPECT_EQ(q[2].x[2], 1920 - 150 - 30 - 43);  // e - m
  EXPECT_EQ(q[4].x[1], 1920);
  EXPECT_EQ(q[2].y[3], 43);
  // The darker edge colour never goes below 0 and keeps its alpha.
  EXPECT_FLOAT_EQ(q[0].c[2].r, 0.4f);
  EXPECT_FLOAT_EQ(q[0].c[2].g, 0);
  EXPECT_FLOAT_EQ(q[0].c[2].a, 0.8f);
  EXPECT_FLOAT_EQ(q[2].c[0].r, 0.2f);
  // A narrow floating bar still spans half the display; scale 1.5 truncates.
  q = wndupBandQuads(1.5f, 300, 43, 2560, edge, middle);
  EXPECT_EQ(q[4].x[1], 1280);
  EXPECT_EQ(q[0].x[1], 225);
  EXPECT_EQ(q[0].y[2], 64);
}

}  // namespace
