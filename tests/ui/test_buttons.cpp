// Buttons, check items and round check buttons: when a press, drag and
// release counts as a click.
#include "ui_fixture.h"

namespace {

// Feeds press, move and release (513, 512, 514) straight into the getMessage of buttons and check
// items, then checks the click answer and the state left behind. The widgets take the pointer from
// the mouse globals and their place from the owner window, so both are set first. Button b stands
// at 10, 10 in window 9 at 100, 100, and so covers screen x 110 to 160 and y 110 to 130.
class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    wnd[9].x = wnd[9].y = 100;
    wnd[9].shown = 1;
    b.x = 10, b.y = 10, b.w = 50, b.h = 20, b.owner = 9;
  }
  // Press at p, move by (dx, dy), release; the click answer of the release.
  bool gesture(float px, float py, float dx, float dy) {
    mousex = mousestartx = px, mousey = mousestarty = py;
    pen.penDown = 1;
    b.getMessage(513);
    mouseoldx = mousex, mouseoldy = mousey;
    mousex += dx, mousey += dy;
    b.getMessage(512);
    pen.penDown = 0;
    return b.getMessage(514);
  }
  _button b;
};

TEST_F(ButtonTest, ReleaseCountsAsClickOnlyAfterAPressInsideOrNearby) {
  // A press at x 105 is 5 short of the button's left edge and still counts once the pointer slips
  // in to 115; one at 95 is 15 short and does not, though it ends inside at 125.
  struct Case {
    const char* name;
    float px, py, dx, dy;
    bool click;
  } cases[] = {
      {"press inside, slip 8", 120, 115, 8, 0, true},
      {"press outside, drag 30 in", 95, 115, 30, 0, false},
      {"press just outside, slip 10 in", 105, 115, 10, 0, true},
      {"press inside, release outside", 120, 115, 60, 0, false},
  };
  for (const Case& c : cases) {
    b.pressed = 0;
    EXPECT_EQ(gesture(c.px, c.py, c.dx, c.dy), c.click) << c.name;
    EXPECT_FALSE(b.pressed) << c.name;
  }
}

TEST_F(ButtonTest, ToggleFlipsOnThePressAndStaysOnAfterTheRelease) {
  b.toggle = 1;
  mousex = mousestartx = 120, mousey = mousestarty = 115;
  EXPECT_FALSE(b.getMessage(513));
  EXPECT_TRUE(b.pressed);
  EXPECT_TRUE(b.getMessage(514));
  EXPECT_TRUE(b.pressed);
  EXPECT_FALSE(b.getMessage(513));
  EXPECT_FALSE(b.pressed);
}

TEST_F(ButtonTest, LeavingAHeldButtonUnpressesIt) {
  mousex = mousestartx = 120, mousey = mousestarty = 115;
  pen.penDown = 1;
  b.getMessage(513);
  b.getMessage(512);
  mousex = 300;
  b.getMessage(512);
  EXPECT_FALSE(b.pressed);
}

TEST_F(ButtonTest, BrushPanelWidgetsIgnoreMessagesUnlessTheirWindowIsActive) {
  wnd[0].x = wnd[0].y = 100;
  b.owner = 0;
  // Windows 0 and 9 stand at the same place, so the two gestures differ only in the active window.
  irf->activeWnd = 9;
  EXPECT_FALSE(gesture(120, 115, 0, 0));
  irf->activeWnd = 0;
  EXPECT_TRUE(gesture(120, 115, 0, 0));
}

TEST_F(ButtonTest, RoundCheckButtonReportsOnThePress) {
  _cheackbtn c;
  c.x = 10, c.y = 10, c.w = 50, c.h = 20, c.owner = 9;
  mousex = mousestartx = 120, mousey = mousestarty = 115;
  pen.penDown = 1;
  EXPECT_TRUE(c.getMessage(513));
  EXPECT_TRUE(c.on);
  // The press clears penDown itself and the release reports nothing, so one tap gives one answer.
  EXPECT_FALSE(pen.penDown);
  EXPECT_FALSE(c.getMessage(514));
  EXPECT_TRUE(c.on);
}

TEST_F(ButtonTest, MenuItemShowsPressedOnlyWhileHeldCheckBoxKeepsItsState) {
  for (int checkable = 0; checkable < 2; checkable++) {
    _cheack c;
    c.x = 10, c.y = 10, c.w = 50, c.h = 20, c.owner = 9, c.checkable = checkable;
    mousex = mousestartx = 120, mousey = mousestarty = 115;
    c.getMessage(513);
    EXPECT_TRUE(c.checked);
    EXPECT_TRUE(c.getMessage(514));
    EXPECT_EQ(c.checked, checkable) << checkable;
  }
}

}  // namespace
