// The gradient stop editor: end stops keep their order, adding beside an end
// moves it out, deleting an end promotes its neighbour, at most 19 stops are
// added, a drag far below the strip deletes.
#include "../ui_fixture.h"
#include "brush/brush_globals.h"
#include "ui/messages.h"
#include "ui/widgets/gradient_editor.h"

namespace {

class GradientEditorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    saved = grmini;
    grmini.assign(1, _gradientmini());
    _gradientmini& g = grmini[0];
    g.count = 2;
    g.stops[0] = stop(0.2f, 1, 0, 0);
    g.stops[1] = stop(0.8f, 0, 0, 1);
    panel(13, 100, 100, 300, 200);
    e.owner = 13, e.x = 20, e.y = 60, e.w = 200, e.h = 20;
    irf->activeWnd = 13;
  }
  void TearDown() override {
    grmini = saved;
    UiTest::TearDown();
  }
  static _gradstop stop(float pos, float r, float g, float b) {
    _gradstop s;
    s.pos = pos, s.r = r, s.g = g, s.b = b, s.a = 1;
    return s;
  }
  _gradientmini& g() { return grmini[0]; }
  std::vector<_gradientmini> saved;
  _gradient e;
};

TEST_F(GradientEditorTest, EndStopsKeepTheirOrder) {
  e.moveStop(0, 0.95f);
  EXPECT_NEAR(g().stops[0].pos, 0.8f - 0.001f, 1e-6);
  e.moveStop(1, 0.0f);
  EXPECT_NEAR(g().stops[1].pos, g().stops[0].pos + 0.001f, 1e-6);
  e.moveStop(1, 0.9f);
  e.addStop(0.85f);
  e.moveStop(2, 0.99f);  // an inner stop never passes the right end
  EXPECT_NEAR(g().stops[2].pos, 0.9f, 1e-6);
}

TEST_F(GradientEditorTest, AddingLeftOfTheLeftEndMovesItOut) {
  ASSERT_TRUE(e.addStop(0.05f));
  EXPECT_EQ(g().count, 3);
  EXPECT_NEAR(g().stops[0].pos, 0.05f, 1e-6);
  EXPECT_EQ(g().stops[0].r, 1);  // the end keeps its colour
  EXPECT_NEAR(g().stops[2].pos, 0.2f, 1e-6);
  EXPECT_EQ(g().selected, 0);
  // No stop past 19.
  while (g().count < 19) ASSERT_TRUE(e.addStop(0.5f));
  EXPECT_FALSE(e.addStop(0.5f));
  EXPECT_EQ(g().count, 19);
}

TEST_F(GradientEditorTest, DeletingTheLeftEndOfThreeLeavesTwo) {
  g().stops[2] = stop(0.5f, 0, 1, 0);
  g().count = 3;
  e.deletePoint(0);
  EXPECT_EQ(g().count, 2);
  EXPECT_NEAR(g().stops[0].pos, 0.5f, 1e-6);
  EXPECT_EQ(g().stops[0].g, 1);
  const _rgbaf left = g().getRgbaf(0.1f);
  EXPECT_EQ(left.g, 1);
  // Two stops: the ends stay.
  e.deletePoint(0);
  e.deletePoint(1);
  e.deletePoint(7);
  EXPECT_EQ(g().count, 2);
}

TEST_F(GradientEditorTest, DragFarBelowTheStripDeletes) {
  g().stops[2] = stop(0.5f, 0, 1, 0);
  g().count = 3;
  // The marker of stop 2 sits below the strip at its position.
  const float mx = 100 + e.x + 0.5f * e.w, my = 100 + e.y + e.h + 5;
  press(mx, my);
  e.getMessage(kMsgLeftDown);
  EXPECT_EQ(irf->dragIndex, 2);
  mousex = mx + 10, mousey = 100 + e.y + e.h + 20;  // 20 below: still there
  e.getMessage(kMsgMove);
  EXPECT_EQ(g().count, 3);
  mousey = 100 + e.y + e.h + 26;
  e.getMessage(kMsgMove);
  EXPECT_EQ(g().count, 2);
  EXPECT_EQ(irf->dragIndex, -1);
  EXPECT_FALSE(pen.penDown);
}

}  // namespace
