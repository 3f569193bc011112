// The long-press detector on the layers panel's list without scroll buttons:
// a press held still on the current row sends the long press to the panel,
// which starts the layer drag; moving away or letting go first cancels it;
// the indicator is an outline round the row that fades out. And the drag
// scroller's coast after a release, which bounces off the list's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "layer_list_fixture.h"
#include "../../gldraw/gl_target.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/hover_glow.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"

namespace {

class LongPressTest : public LayerListTest {
 protected:
  void SetUp() override {
    LayerListTest::SetUp();
    if (!irf) return;
    listState.barMode = 0;  // no scroll buttons: a long press drags
    listState.buttonsShown = 0;
    WindowWidth = DisplayWidth = 1920;
    WindowHeight = DisplayHeight = 1080;
  }
  void TearDown() override {
    if (irf) {
      irf->smartmove.stop();
      listState = _liststate();
    }
    LayerListTest::TearDown();
  }
  // The pointer to (dx, dy) of a row, in screen pixels, as a move.
  void moveTo(const std::string& name, float dx, float dy) {
    at(name, dx, dy);
    irf->sendMessage(kMsgMove);
  }
  void press() {
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    irf->sendMessage(kMsgLeftDown);
  }
  void release() {
    pen.penDown = 0;
    irf->sendMessage(kMsgLeftUp);
  }
  // What a main-loop turn of that length does for the detector: its clock,
  // then the frame's check.
  void turn(float seconds) {
    irf->waitpress.held += 2 * seconds;
    irf->waitpress.make();
  }
};

TEST_F(LongPressTest, AStillPressOnTheCurrentRowStartsTheDragAndMovingOrLettingGoCancelsIt) {
  struct Case {
    const char* what;
    float dx, dy;  // the pointer's way while held
    bool letGo;
    bool drags;
  } cases[] = {{"held still", 0, 0, false, true},
               {"4 pixels down", 0, 4, false, true},
               {"sideways along the row", 40, 0, false, true},
               {"5 pixels up", 0, -5, false, false},
               {"let go", 0, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});  // D current
    tool = 1;
    irf->pointerCaptured = 0;
    layout();
    moveTo("D", 60, 20);
    press();
    ASSERT_TRUE(irf->waitpress.armed) << "a press on the current row watches it";
    turn(0.05f);
    moveTo("D", 60 + c.dx, 20 + c.dy);
    if (c.letGo) release();
    turn(0.05f);
    EXPECT_NE(tool, kToolLayersDrag) << "not before a quarter second of holding";
    turn(0.05f);
    EXPECT_EQ(tool == kToolLayersDrag, c.drags);
    if (c.drags) {
      // Dragged over the bottom row and let go there.
      EXPECT_EQ(d().bundle.grabbed, S("D"));
      moveTo("A", 60, 30);
      layout();
    }
    if (!c.letGo) release();
    EXPECT_NE(tool, kToolLayersDrag);
    EXPECT_EQ(stack(), c.drags ? "D A B C" : "A B C D");
    // Once fired or cancelled the detector waits for the next press.
    pen.penDown = 1;
    turn(0.5f);
    EXPECT_NE(tool, kToolLayersDrag);
    pen.penDown = 0;
  }
}

TEST_F(LongPressTest, APressOnARowNotSelectedIsNotWatched) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
  layout();
  moveTo("B", 60, 20);
  press();
  EXPECT_FALSE(irf->waitpress.armed);
  turn(0.5f);
  EXPECT_NE(tool, kToolLayersDrag);
  release();
}

// The outline round the watched row starts 5 pixels out in the theme's
// highlight colour and fades within a few frames.
TEST_F(LongPressTest, TheIndicatorOutlinesTheRowAndFades) {
  build({{"A", 'l'}, {"B", 'l'}, {"C", 'l'}, {"D", 'l'}});
  layout();
  moveTo("D", 60, 20);
  press();
  turn(0.2f);
  ASSERT_EQ(tool, kToolLayersDrag);
  gltest::Target t(400, 600);
  const _waitpress& wp = irf->waitpress;
  const int left = int(100 + wp.x - 5), top = int(100 + wp.y - 5);
  const int midY = int(100 + wp.y + wp.h / 2);
  turn(0.01f);  // the first frame after the fire draws it whole
  // The 3-pixel line lies on the edge; an exact colour within 3 pixels of it.
  const _rgbaf shine = irf->themeColors[6];
  auto shineNear = [&](int x, int y, int dx, int dy) {
    for (int k = -3; k <= 3; k++) {
      const gltest::Pixel q = t.at(x + k * dx, y + k * dy);
      if (std::abs(q.r - int(shine.r * 255 + 0.5f)) <= 2 && std::abs(q.g - int(shine.g * 255 + 0.5f)) <= 2 &&
          std::abs(q.b - int(shine.b * 255 + 0.5f)) <= 2)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(shineNear(left, midY, 1, 0)) << "left edge";
  EXPECT_TRUE(shineNear(int(100 + wp.x + wp.w / 2), top, 0, 1)) << "top edge";
  EXPECT_FALSE(t.at(left + 20, midY).lit()) << "only the outline is drawn";
  for (int i = 0; i < 20 && wp.indicator; i++) turn(0.02f);
  EXPECT_FALSE(wp.indicator) << "the indicator ends on its own";
  release();
}

// A flick towards the top of the content coasts on after the release, hits
// the end, comes back by a tenth of its speed and comes to rest.
TEST_F(LongPressTest, ACoastingScrollBouncesOffTheEndAndStops) {
  _sheet l;
  l.owner = 65, l.x = 0, l.y = 20, l.width = 150, l.height = 100, l.contentHeight = 400;
  l.init();
  _wnd& p = wnd[65];
  p.x = 600, p.y = 100, p.w = 170, p.h = 140, p.shown = 1, p.zoom = 1;
  setWndSheets(65, &l, 1);
  l.scroll = -50;
  FPSherz = 0.01;
  irf->smartmove.set(&l.scroll, l.height - l.contentHeight, 0, 65, 0);
  mouseoldy = 150, mousey = 180;  // the last move of the drag: 30 pixels down
  irf->smartmove.move(2);
  EXPECT_TRUE(irf->smartmove.coasting);
  float lowest = 1, highest = -1000;
  bool touched = false;
  for (int i = 0; i < 500 && irf->smartmove.active; i++) {
    irf->smartmove.move(0);
    if (l.scroll == 0) touched = true;
    if (touched) lowest = std::min(lowest, l.scroll);
    highest = std::max(highest, l.scroll);
  }
  EXPECT_TRUE(touched) << "the coast runs into the top";
  EXPECT_LE(highest, 0) << "never past it";
  EXPECT_LT(lowest, -10) << "it comes back";
  EXPECT_GT(lowest, -50) << "at a tenth of the speed it had";
  EXPECT_FALSE(irf->smartmove.active) << "and stops";
  EXPECT_FALSE(irf->pointerCaptured);
  setWndSheets(65, nullptr, 0);
}

}  // namespace
