// The shared widget behaviour: what a sequence of pointer messages reports
// and which of them mark the owner window dirty.
#include "../ui_fixture.h"
#include "ui/messages.h"
#include "ui/widgets/widget_behaviour.h"

namespace {

class WidgetBehaviourTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    wnd[9].x = wnd[9].y = 100;
    wnd[9].shown = 1;
  }
  // Puts the pointer at (x, y), pressing first when press is set, and runs
  // the behaviour for msg; dirty tells whether window 9 was marked.
  _widgetstate run(float x, float y, unsigned msg) {
    mousex = x, mousey = y;
    if (msg == kMsgLeftDown) mousestartx = x, mousestarty = y;
    wnd[9].dirty = 0;
    const _widgetstate s = widgetBehaviour(r, 9, msg, hover, kGlowButton);
    dirty = wnd[9].dirty;
    return s;
  }
  const _widgetrect r{10, 10, 50, 20};  // (110, 110) to (160, 130) on the screen
  uint8_t hover = 0;
  bool dirty = false;
};

TEST_F(WidgetBehaviourTest, HoverIsSetByAMoveOverItAndClearedByTheNextMessage) {
  _widgetstate s = run(120, 115, kMsgMove);
  EXPECT_TRUE(s.hovered);
  EXPECT_TRUE(hover);
  EXPECT_TRUE(dirty);
  EXPECT_FALSE(s.left);

  s = run(300, 300, kMsgMove);
  EXPECT_FALSE(s.hovered);
  EXPECT_TRUE(s.left);
  EXPECT_FALSE(hover);
  EXPECT_TRUE(dirty);

  s = run(300, 300, kMsgMove);  // nothing over it, nothing changed
  EXPECT_FALSE(s.left);
  EXPECT_FALSE(dirty);
}

TEST_F(WidgetBehaviourTest, PressReleaseAndClick) {
  struct Case {
    const char* name;
    float pressX, releaseX;
    bool released, clicked;
  } cases[] = {
      {"press and release inside", 120, 150, true, true},
      {"press outside, release 8 pixels away inside", 103, 111, true, true},
      {"press far outside, release inside", 50, 150, true, false},
      {"press inside, release outside", 120, 200, false, false},
  };
  for (const Case& c : cases) {
    pen.penDown = 1;
    const _widgetstate down = run(c.pressX, 115, kMsgLeftDown);
    EXPECT_EQ(down.pressed, down.hovered) << c.name;
    EXPECT_TRUE(down.held) << c.name;
    pen.penDown = 0;
    const _widgetstate up = run(c.releaseX, 115, kMsgLeftUp);
    EXPECT_FALSE(up.pressed) << c.name;
    EXPECT_FALSE(up.held) << c.name;
    EXPECT_EQ(up.released, c.released) << c.name;
    EXPECT_EQ(up.clicked, c.clicked) << c.name;
    EXPECT_EQ(dirty, c.released) << c.name;
  }
}

TEST_F(WidgetBehaviourTest, TheHighlightCoversTheGrownRectangle) {
  glow.disableAll();
  mousex = 120, mousey = 115;
  widgetBehaviour(r, 9, kMsgMove, hover, kGlowCheckButton, 1);
  ASSERT_EQ(glow.activeCount(), 1);
  const _glowslot* g = nullptr;
  for (const _glowslot& s : glow.slots)
    if (s.active) g = &s;
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->y, 109);
  EXPECT_FLOAT_EQ(g->h, 22);
  EXPECT_EQ(g->type, kGlowCheckButton);
  EXPECT_EQ(g->window, 9);
}

}  // namespace
