// The curve editor: automatic handles of a fresh curve, adding by a press
// near the curve, drags held by the ends and the neighbours, deleting back to
// a line, flipping, the clipboard, the kind keys, the button sizes and the
// curve icons.
#include <cmath>

#include "../ui_fixture.h"
#include "ui/messages.h"
#include "ui/widgets/curve_editor.h"

namespace {

class CurveEditorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    panel(3, 100, 100, 300, 320);
    irf->activeWnd = 3;
    e.init();
    e.owner = 3;
    e.rectX = 20, e.rectY = 40, e.rectW = 200, e.rectH = 200;
    e.noBar = 1;
    savedClipboard = curveClipboard;
  }
  void TearDown() override {
    send(kMsgMove, 0, 0, false);  // ends any drag left running
    curveClipboard = savedClipboard;
    UiTest::TearDown();
  }
  // Screen position of curve coordinates (x, y).
  float sx(double x) const { return float(100 + e.rectX + x * e.rectW); }
  float sy(double y) const { return float(100 + e.rectY + y * e.rectH); }
  void send(unsigned msg, float x, float y, bool down) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = x, mousey = y;
    if (msg == kMsgLeftDown) mousestartx = x, mousestarty = y;
    pen.penDown = down;
    e.getMessage(msg);
  }
  // Hover, press, move to (tx, ty), release.
  void drag(float x, float y, float tx, float ty) {
    send(kMsgMove, x, y, false);
    send(kMsgLeftDown, x, y, true);
    send(kMsgMove, tx, ty, true);
    send(kMsgLeftUp, tx, ty, false);
    send(kMsgMove, tx, ty, false);
  }
  // A click on button slot b.
  void placeAndClick(int b) {
    e.placeButtons();
    const _button& k = e.buttons[size_t(b)];
    const float x = 100 + k.x + k.w / 2, y = 100 + k.y + k.h / 2;
    send(kMsgMove, x, y, false);
    send(kMsgLeftDown, x, y, true);
    send(kMsgLeftUp, x, y, false);
    send(kMsgMove, x, y, false);
  }
  void setPoints(std::initializer_list<std::pair<double, double>> xy, uint8_t kind = 0) {
    e.count = 0;
    for (auto [x, y] : xy) {
      _graphpoint p;
      p.x = p.inx = p.outx = x;
      p.y = p.iny = p.outy = y;
      p.type = kind;
      e.points[size_t(e.count++)] = p;
    }
    e.calculatePoints();
  }
  _graph e;
  _graphminibase savedClipboard;
};

TEST_F(CurveEditorTest, InitGivesTheDiagonalWithThirdHandles) {
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(e.selected, -1);
  EXPECT_EQ(e.barY, 150);
  EXPECT_NEAR(e.points[0].outx, 1.0 / 3, 1e-6);
  EXPECT_NEAR(e.points[0].outy, 2.0 / 3, 1e-6);
  EXPECT_NEAR(e.points[1].inx, 2.0 / 3, 1e-6);
  EXPECT_NEAR(e.points[1].iny, 1.0 / 3, 1e-6);
  EXPECT_NEAR(e.curveY(0.3), 0.7, 1e-4);
}

TEST_F(CurveEditorTest, PressNearTheCurveAddsAPointFartherDoesNot) {
  // The diagonal crosses x 0.5 at y 0.5; 10 units is the reach.
  send(kMsgLeftDown, sx(0.5), sy(0.5) + 11, true);
  EXPECT_EQ(e.count, 2);
  send(kMsgLeftUp, sx(0.5), sy(0.5) + 11, false);
  send(kMsgMove, sx(0.5), sy(0.5) + 9, false);
  send(kMsgLeftDown, sx(0.5), sy(0.5) + 9, true);
  ASSERT_EQ(e.count, 3);
  EXPECT_NEAR(e.points[1].x, 0.5, 1e-6);
  EXPECT_NEAR(e.points[1].y, 0.5 + 9.0 / 200, 1e-6);
  EXPECT_EQ(tool, kToolGraphPoint);  // the press also grabs the new point
  send(kMsgLeftUp, sx(0.5), sy(0.5) + 9, false);
  EXPECT_EQ(tool, maintool);
  // A press on the point grabs it and adds none.
  send(kMsgLeftDown, sx(0.5), sy(0.5) + 9, true);
  EXPECT_EQ(e.count, 3);
  EXPECT_EQ(tool, kToolGraphPoint);
  send(kMsgLeftUp, sx(0.5), sy(0.5) + 9, false);
  // No more than 49 points.
  e.count = 49;
  for (int i = 0; i < 49; i++) {
    _graphpoint p;
    p.x = p.inx = p.outx = i / 48.0;
    p.y = p.iny = p.outy = 1 - p.x;
    e.points[size_t(i)] = p;
  }
  e.calculatePoints();
  send(kMsgLeftDown, sx(0.51), sy(0.49), true);
  send(kMsgLeftUp, sx(0.51), sy(0.49), false);
  EXPECT_EQ(e.count, 49);
}

TEST_F(CurveEditorTest, DragsKeepTheEndsAndStopAtTheNeighbours) {
  setPoints({{0, 1}, {0.3, 0.6}, {0.6, 0.3}, {1, 0}});
  // The first point keeps x 0 and moves only up and down.
  drag(sx(0), sy(1), sx(0.4), sy(0.8));
  EXPECT_EQ(e.points[0].x, 0);
  EXPECT_NEAR(e.points[0].y, 0.8, 1e-6);
  EXPECT_EQ(e.selected, 0);
  // An inner point stops at the next point's x; y stays in the square.
  drag(sx(0.3), sy(0.6), sx(0.9), sy(0.6) - 300);
  EXPECT_NEAR(e.points[1].x, 0.6, 1e-9);
  EXPECT_EQ(e.points[1].y, 0);
  EXPECT_EQ(e.selected, 1);
  // Movable ends may leave x 1.
  e.freeEnds = 1;
  drag(sx(1), sy(0), sx(0.8), sy(0));
  EXPECT_NEAR(e.points[3].x, 0.8, 1e-6);
}

// As the real program sends them: the press keeps the pointer's last
// movement in the old position. The press only starts the drag; the drag
// holds the pointer, so the window router leaves the drag tool alone.
TEST_F(CurveEditorTest, APressStartsADragWithoutTheMovementBeforeIt) {
  setPoints({{0, 1}, {0.5, 0.5}, {1, 0}});
  send(kMsgMove, sx(0.2), sy(0.2), false);
  send(kMsgMove, sx(0.5), sy(0.5), false);  // a jump of 60 units onto the point
  irf->pointerCaptured = 0;
  mousestartx = mousex, mousestarty = mousey;
  pen.penDown = true;
  e.getMessage(kMsgLeftDown);  // mouseold still where the jump started
  EXPECT_NEAR(e.points[1].x, 0.5, 1e-9);
  EXPECT_NEAR(e.points[1].y, 0.5, 1e-9);
  EXPECT_EQ(irf->pointerCaptured, 1);
  send(kMsgMove, sx(0.5), sy(0.4), true);
  EXPECT_NEAR(e.points[1].y, 0.4, 1e-6);
  send(kMsgLeftUp, sx(0.5), sy(0.4), false);
  irf->pointerCaptured = 0;
}

TEST_F(CurveEditorTest, AHandleDragOfASymmetricPointMirrorsTheOther) {
  setPoints({{0, 1}, {0.5, 0.5}, {1, 0}});
  e.selected = 1;
  e.on1234keys('3');
  ASSERT_EQ(e.points[1].type, 2);
  const _graphpoint p = e.points[1];
  drag(sx(p.outx), sy(p.outy), sx(p.outx), sy(p.outy) + 20);
  EXPECT_NEAR(e.points[1].outy, p.outy + 0.1, 1e-6);
  EXPECT_NEAR(e.points[1].inx, 2 * 0.5 - e.points[1].outx, 1e-9);
  EXPECT_NEAR(e.points[1].iny, 2 * 0.5 - e.points[1].outy, 1e-9);
}

TEST_F(CurveEditorTest, DeletingTheMiddleOfThreeLeavesALine) {
  setPoints({{0, 1}, {0.5, 0.2}, {1, 0}});
  e.selected = 1;
  e.deletePoint(0);  // the ends stay
  e.deletePoint(2);
  EXPECT_EQ(e.count, 3);
  e.on1234keys(kGraphKeyDelete);
  ASSERT_EQ(e.count, 2);
  EXPECT_EQ(e.selected, -1);
  for (double x : {0.1, 0.25, 0.5, 0.8}) EXPECT_NEAR(e.curveY(x), 1 - x, 1e-4) << x;
}

TEST_F(CurveEditorTest, FlipTwiceGivesTheStart) {
  setPoints({{0, 0.9}, {0.3, 0.4}, {0.7, 0.6}, {1, 0.1}});
  e.points[1].type = 3;
  e.points[1].inx = 0.2, e.points[1].iny = 0.1, e.points[1].outx = 0.45, e.points[1].outy = 0.7;
  const _graph start = e;
  placeAndClick(kGraphBtnFlip);
  EXPECT_NEAR(e.points[2].x, 0.7, 1e-12);
  EXPECT_NEAR(e.points[2].inx, 0.55, 1e-12);
  EXPECT_NEAR(e.points[2].outx, 0.8, 1e-12);
  EXPECT_NEAR(e.curveY(0.0), 0.1, 1e-9);
  placeAndClick(kGraphBtnFlip);
  for (int i = 0; i < e.count; i++) {
    const _graphpoint &a = e.points[size_t(i)], &b = start.points[size_t(i)];
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.inx, b.inx, 1e-12);
    EXPECT_NEAR(a.outy, b.outy, 1e-12);
    EXPECT_EQ(a.type, b.type);
  }
}

TEST_F(CurveEditorTest, ClipboardCopiesPastesAndKeepsTheCurveWhenEmpty) {
  // Nothing copied yet: an empty clipboard, not a default curve.
  EXPECT_EQ(curveClipboard.count, 0);
  EXPECT_TRUE(curveClipboard.points.empty());
  setPoints({{0, 1}, {0.4, 0.2}, {1, 0}});
  curveClipboard.points.clear();
  curveClipboard.count = 0;
  placeAndClick(kGraphBtnPaste);
  EXPECT_EQ(e.count, 3);
  placeAndClick(kGraphBtnCopy);
  EXPECT_EQ(curveClipboard.count, 3);
  e.init();
  e.owner = 3;
  placeAndClick(kGraphBtnPaste);
  ASSERT_EQ(e.count, 3);
  EXPECT_NEAR(e.points[1].y, 0.2, 1e-12);
  // A curve of more than 50 points is cut to 50.
  _graphminibase big;
  big.resize(60);
  for (int i = 0; i < 60; i++) big.points[size_t(i)] = curvePoint(i / 59.0, 0.5);
  e.copyFromGraphminibase(big);
  EXPECT_EQ(e.count, 50);
  _graphminibase one;
  one.resize(1);
  e.copyFromGraphminibase(one);
  EXPECT_EQ(e.count, 2);
}

TEST_F(CurveEditorTest, KindKeysAndDoubleClickChangeInnerPointsOnly) {
  setPoints({{0, 1}, {0.5, 0.3}, {1, 0}});
  e.selected = 0;
  e.on1234keys('2');
  EXPECT_EQ(e.curKind, 1);
  EXPECT_EQ(e.points[0].type, 0);  // an end keeps its kind
  e.selected = 1;
  e.on1234keys('2');
  EXPECT_EQ(e.points[1].type, 1);
  EXPECT_EQ(e.points[1].inx, 0.5);
  EXPECT_EQ(e.points[1].outy, 0.3);
  send(kMsgMove, sx(0.5), sy(0.3), false);
  send(kMsgLeftDown, sx(0.5), sy(0.3), true);
  send(kMsgLeftUp, sx(0.5), sy(0.3), false);
  send(kMsgDoubleClick, sx(0.5), sy(0.3), true);
  EXPECT_EQ(e.points[1].type, 2);
  send(kMsgLeftUp, sx(0.5), sy(0.3), false);
  EXPECT_EQ(e.curKind, 1);  // new points still get the chosen kind
}

TEST_F(CurveEditorTest, ButtonSizeFollowsTheBarAndTheWidth) {
  struct Case { float bar, width, size; };
  for (Case c : {Case{100, 300, 17}, Case{180, 300, 22}, Case{300, 300, 27},
                 Case{300, 200, 16}, Case{180, 160, 12}, Case{100, 160, 12}}) {
    e.barY = c.bar, e.rectW = c.width;
    EXPECT_EQ(e.buttonSize(), c.size) << c.bar << " " << c.width;
  }
  e.barY = 180, e.rectW = 200;
  e.placeButtons();
  EXPECT_EQ(e.buttons[kGraphBtnDelete].x, 20 + 5 * 20);
  EXPECT_EQ(e.buttons[kGraphBtnFlip].x, 300 - 20 - 16);
  EXPECT_EQ(e.buttons[kGraphBtnCopy].x, 300 - 20 - 3 * 18);
  EXPECT_EQ(e.buttons[0].y, 40 + 200 + 4);
}

TEST_F(CurveEditorTest, IconOfAFlatCurveIsOpaqueBelowItsRow) {
  _graphminibase flat;
  flat.reset(1);  // y 0.5 everywhere
  std::vector<uint8_t> px(64 * 64 * 4);
  curveIconPixels(flat, 64, 63, px.data());
  auto alpha = [&](int col, int row) { return px[size_t(row * 64 + col) * 4 + 3]; };
  EXPECT_EQ(alpha(10, 31), 0);
  EXPECT_GE(alpha(10, 32), 254);  // the crossed row, all but covered
  EXPECT_EQ(alpha(10, 63), 255);
  EXPECT_EQ(px[size_t(40 * 64 + 10) * 4], 255);
  EXPECT_EQ(alpha(63, 50), 0);  // the last column stays clear
  _graphminibase line;
  curveIconPixels(line, 16, 16, px.data());
  // Column 4: y 0.75, row 12 full; the row the curve crosses is partial.
  EXPECT_EQ(px[size_t(12 * 16 + 4) * 4 + 3], 255);
  EXPECT_EQ(px[size_t(11 * 16 + 4) * 4 + 3], 0);
}

}  // namespace
