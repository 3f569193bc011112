// The ruler: bending of stroke points (line, ellipse, perspective), the
// perspective multiplier, and editing by handles and the magnet.
#include <cmath>

#include <gtest/gtest.h>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "platform/platform_globals.h"
#include "aids/aids_settings.h"
#include "aids/ruler.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "platform/tablet.h"
#include "ui/messages.h"

namespace {

// An array of bare documents (no pixels or layers: the ruler needs only the
// view) with document 1 current, and a brush for the multiplier.
struct RulerTest : ::testing::Test {
  void SetUp() override {
    doc = new _DOCUMENT[kDocumentCount];
    cd = 1;
    _canvas& c = d().canvas;
    c.width = 300, c.height = 200;
    c.scale = 1;
    c.posx = c.posy = 0;
    c.angle = 0;
    brushf.assign(1, _brush());
    brush = &brushf[0];
    aidsopt = _aidsettings();
    r().active = 1;
    c.strokeActive.store(1);
  }
  void TearDown() override {
    d().canvas.strokeActive.store(0);
    delete[] doc;
    doc = nullptr;
    brush = nullptr;
    brushf.clear();
    aidsopt = _aidsettings();
  }
  _DOCUMENT& d() { return doc[cd]; }
  _ruler& r() { return d().ruler; }
  void lineRuler() {
    r().type = 0;
    r().x1 = 0, r().y1 = 100, r().x2 = 10, r().y2 = 100;
    r().startx = 100, r().starty = 100;
  }
  void ellipseRuler(float anchorx, float anchory) {
    r().type = 1;
    r().cx = 500, r().cy = 500, r().ax = 700, r().ay = 500, r().bx = 500, r().by = 400;
    r().startx = anchorx, r().starty = anchory;
  }
  // The point through both mappings of window points; the view is the
  // identity.
  std::pair<_point, _point> mapped(float x, float y) {
    return {calPoint(x, y), calPoint_THREAD(x, y, _locDocParams{})};
  }
};

struct BendCase {
  int kind;  // 0 line, 1 ellipse
  float x, y, ex, ey;
};

}  // namespace

TEST_F(RulerTest, LineAndEllipseBendThePointOnBothThreads) {
  const BendCase cases[] = {
      {0, 200, 200, 170.71f, 100},  // 45 degrees: half the distance along the parallel
      {0, 100, 200, 100, 100},      // 90 degrees: stays on the anchor
      {0, 0, 200, 29.29f, 100},     // backwards: the reversed direction
      {0, 100, 100, 100, 100},      // on the anchor
      {1, 600, 600, 544.72f, 544.72f},
      {1, 400, 500, 400, 500},      // on the negative axis, on the other side of the centre
      {1, 500, 300, 500, 450},
  };
  for (const BendCase& c : cases) {
    if (c.kind == 0) lineRuler();
    else ellipseRuler(600, 500);
    const auto [main, tablet] = mapped(c.x, c.y);
    EXPECT_NEAR(main.x, c.ex, 0.01) << c.x << "," << c.y;
    EXPECT_NEAR(main.y, c.ey, 0.01) << c.x << "," << c.y;
    EXPECT_NEAR(tablet.x, c.ex, 0.01) << c.x << "," << c.y;
    EXPECT_NEAR(tablet.y, c.ey, 0.01) << c.x << "," << c.y;
  }
}

TEST_F(RulerTest, AnAnchorAtTheEllipseCentreKeepsEveryPointThere) {
  ellipseRuler(500, 500);
  for (auto [x, y] : {std::pair{600.f, 600.f}, {10.f, 900.f}, {500.f, 100.f}}) {
    const _point p = calPoint(x, y);
    EXPECT_NEAR(p.x, 500, 1e-3);
    EXPECT_NEAR(p.y, 500, 1e-3);
  }
}

TEST_F(RulerTest, NothingIsBentWhenOffSwitchedOffOutsideAStrokeOrWhileCapturing) {
  lineRuler();
  auto unbent = [&] {
    const _point p = calPoint(200, 200);
    return std::fabs(p.x - 200) < 1e-3 && std::fabs(p.y - 200) < 1e-3;
  };
  aidsopt.off = 1;
  EXPECT_TRUE(unbent());
  aidsopt.off = 0;
  d().canvas.strokeActive.store(0);
  EXPECT_TRUE(unbent());
  d().canvas.strokeActive.store(1);
  r().capture = 1;
  EXPECT_TRUE(unbent());
  r().capture = 0;
  r().active = 0;
  EXPECT_TRUE(unbent());
  r().active = 1;
  EXPECT_FALSE(unbent());
}

TEST_F(RulerTest, DegenerateGeometryLeavesThePointAsItWas) {
  lineRuler();
  r().x2 = r().x1, r().y2 = r().y1;  // a line without length
  _point p = calPoint(200, 230);
  EXPECT_NEAR(p.x, 200, 1e-3);
  EXPECT_NEAR(p.y, 230, 1e-3);
  ellipseRuler(600, 500);
  r().bx = r().cx, r().by = r().cy;  // an axis without length
  p = calPoint(600, 600);
  EXPECT_NEAR(p.x, 600, 1e-3);
  EXPECT_NEAR(p.y, 600, 1e-3);
  ellipseRuler(600, 500);
  double x = 500, y = 500;  // the centre itself
  r().bendEllipse(x, y, 600, 500);
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 500);
}

// ---- Perspective ----------------------------------------------------------------------

namespace {

// Two vanishing points on a horizontal horizon at y 500 and a third far
// above; the anchor below the horizon.
_ruler perspective() {
  _ruler r;
  r.type = 3;
  r.resetPosition(1000, 1000);
  r.pp[1] = {0, 500};
  r.pp[4] = {1000, 500};
  r.pp[8] = {500, -5000};
  r.startx = 500, r.starty = 700;
  r.line = -1;
  return r;
}

// The distance of p from the line through a and b.
double offLine(_vec2d a, _vec2d b, double x, double y) {
  return std::fabs((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

TEST(RulerPerspective, PinsNearTheAnchorThenKeepsTheChosenLine) {
  _ruler r = perspective();
  const _vec2d A{500, 700};
  // Within 5 screen pixels (2.5 canvas pixels at zoom 2) the point pins.
  double x = 502, y = 701;
  EXPECT_FALSE(r.bendPerspective(x, y, 2, 2000, false));
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 700);
  EXPECT_EQ(r.line, -1);
  // Leaving the circle towards the first vanishing point picks it.
  x = 500 - 25, y = 700 - 10;
  EXPECT_TRUE(r.bendPerspective(x, y, 2, 2000, false));
  EXPECT_EQ(r.line, 0);
  EXPECT_LT(offLine(A, r.pp[1], x, y), 1e-3);
  // Turning towards the second keeps the first.
  x = 500 + 50, y = 700 - 20;
  EXPECT_TRUE(r.bendPerspective(x, y, 2, 2000, false));
  EXPECT_EQ(r.line, 0);
  EXPECT_LT(offLine(A, r.pp[1], x, y), 1e-3);
}

TEST(RulerPerspective, TiesGoToTheFirstVanishingPoint) {
  _ruler r = perspective();
  r.startx = 500, r.starty = 500;  // on the horizon: both lines run along it
  double x = 520, y = 500;
  r.bendPerspective(x, y, 1, 2000, false);
  EXPECT_EQ(r.line, 0);
}

TEST(RulerPerspective, AFixedDirectionAppliesAtOnce) {
  _ruler r = perspective();
  r.shiftDir = 1;
  double x = 501, y = 700;  // inside the pinning circle
  EXPECT_TRUE(r.bendPerspective(x, y, 1, 2000, true));
  EXPECT_EQ(r.line, 1);
  EXPECT_LT(offLine({500, 700}, r.pp[4], x, y), 1e-3);
  // Without the option the fixed direction is given up.
  r.line = -1;
  r.bendPerspective(x, y, 1, 2000, false);
  EXPECT_EQ(r.shiftDir, -1);
}

TEST_F(RulerTest, TheMultiplierFollowsTheDistanceUpToTheReference) {
  r() = perspective();
  r().active = 1;
  r().pp[2] = {0, 700};  // the reference length is 200
  r().line = 0;
  struct Case {
    float x, y, expected;
  } cases[] = {{100, 500, 0.5f}, {200, 500, 0.999f}, {400, 500, 0.999f}};
  for (const Case& c : cases)
    EXPECT_NEAR(r().calculateGuidesPerspective(0, c.x, c.y), c.expected, 0.01) << c.x;
  r().line = -1;
  EXPECT_NEAR(r().calculateGuidesPerspective(0, 100, 500), 0.999f, 0.01);
  // A switched-off ruler keeps the brush's value.
  aidsopt.off = 1;
  EXPECT_EQ(r().calculateGuidesPerspective(0, 100, 500), 1);
}

// ---- Editing --------------------------------------------------------------------------

TEST(RulerEditing, TheMagnetPutsAPressNearTheLineOnIt) {
  _ruler r;
  r.type = 0;
  r.x1 = 0, r.y1 = 100, r.x2 = 10, r.y2 = 100;
  r.takeAnchor({300, 110}, true, 1);  // 10 screen pixels off
  EXPECT_NEAR(r.starty, 100, 1e-3);
  EXPECT_NEAR(r.startx, std::hypot(300.0, 10.0), 1e-2);
  EXPECT_EQ(r.line, 0);
  r.takeAnchor({300, 110}, true, 2);  // 20 screen pixels off at zoom 2
  EXPECT_EQ(r.starty, 110);
  r.takeAnchor({300, 110}, false, 1);
  EXPECT_EQ(r.starty, 110);
  EXPECT_EQ(r.capture, 0);
}

TEST(RulerEditing, AShiftDragTurnsFiveDegreesPerMessageOntoMultiplesOfFive) {
  _ruler r;
  r.type = 0;
  r.x1 = 0, r.y1 = 0, r.x2 = 100, r.y2 = 0;
  const double a = 32 * 3.14159265 / 180;
  const _vec2d P{200 * std::cos(a), 200 * std::sin(a)};
  float expected[] = {5, 10, 15, 20, 25, 30, 30};
  for (float e : expected) {
    r.dragHandle(1, P, true, 1000, 1000);
    EXPECT_NEAR(std::atan2(r.y2, r.x2) * 180 / 3.14159265, e, 1e-3);
    EXPECT_NEAR(std::hypot(r.x2, r.y2), 200, 1e-2);
  }
}

TEST(RulerEditing, TheHorizonCentreMovesAllHandlesAndAVanishingPointKeepsTheHorizon) {
  _ruler r;
  r.type = 2;
  r.resetPosition(1000, 1000);
  _ruler before = r;
  r.dragHandle(0, {r.pp[0].x + 30, r.pp[0].y - 20}, false, 1000, 1000);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(r.pp[i].x, before.pp[i].x + 30, 1e-6) << i;
    EXPECT_NEAR(r.pp[i].y, before.pp[i].y - 20, 1e-6) << i;
  }
  before = r;
  const double dir = std::atan2(r.pp[4].y - r.pp[1].y, r.pp[4].x - r.pp[1].x);
  r.dragHandle(2, {r.pp[1].x - 40, r.pp[1].y + 25}, false, 1000, 1000);
  EXPECT_NEAR(r.pp[1].x, before.pp[1].x - 40, 1e-6);
  EXPECT_NEAR(std::atan2(r.pp[4].y - r.pp[1].y, r.pp[4].x - r.pp[1].x), dir, 1e-6);
  EXPECT_NEAR(std::atan2(r.pp[0].y - r.pp[1].y, r.pp[0].x - r.pp[1].x), dir, 1e-6);
}

TEST(RulerEditing, PerspectiveHitTestLetsTheLaterHandleWin) {
  _ruler r;
  r.type = 2;
  r.resetPosition(1000, 1000);
  r.pp[2] = r.pp[0];  // a guide point over the horizon centre
  EXPECT_EQ(r.perspectiveHandleAt(r.pp[0], 8), 3);
  EXPECT_EQ(r.perspectiveHandleAt(r.pp[11], 8), 12);
  EXPECT_EQ(r.perspectiveHandleAt({-500, -500}, 8), -1);
  // The three-point handles exist only for that kind.
  EXPECT_EQ(r.perspectiveHandleAt(r.pp[9], 1), -1);
  r.type = 3;
  EXPECT_EQ(r.perspectiveHandleAt(r.pp[9], 1), 10);
}

TEST_F(RulerTest, LockedHandlesAreNotEditedButStrokesStillBend) {
  lineRuler();
  d().canvas.strokeActive.store(0);
  aidsopt.locked = 1;
  tool = maintool = kToolBrush;
  mousex = 10, mousey = 100;  // on the second handle
  wacom = new _wacom;
  r().getMessage(kMsgMove);
  EXPECT_EQ(tool, kToolBrush);
  aidsopt.locked = 0;
  r().getMessage(kMsgMove);
  EXPECT_EQ(tool, kToolRulerHover);
  wacom->penDown = 1;
  r().getMessage(kMsgLeftDown);
  EXPECT_EQ(tool, kToolRulerDrag);
  EXPECT_EQ(aidsopt.handleIndex, 1);
  mousex = 50, mousey = 120;
  r().getMessage(kMsgMove);
  EXPECT_NEAR(r().x2, 50, 1e-3);
  EXPECT_NEAR(r().y2, 120, 1e-3);
  wacom->penDown = 0;
  r().getMessage(kMsgLeftUp);
  EXPECT_EQ(tool, maintool);
  EXPECT_EQ(d().rulerStates.states.size(), 1u);  // the edit stored a state
  delete wacom;
  wacom = nullptr;
  aidsopt.locked = 1;
  lineRuler();
  d().canvas.strokeActive.store(1);
  EXPECT_NEAR(calPoint(200, 200).x, 170.71, 0.01);
}
