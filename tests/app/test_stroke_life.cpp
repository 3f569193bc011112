// A stroke driven through the stroke's own calls (pen down, a point and a
// turn per step, pen up) paints exactly what the same stroke paints through
// the program's mouse handlers and idle turns: with a plain brush, a double
// brush whose partner paints beside the brush or follows it, and a brush
// whose after-correction draws the stroke a second time. The pressure of
// the points given to the calls reaches the dabs.
#include <cstdlib>
#include <vector>

#include "spine_fixture.h"

#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "brush/double_brush.h"
#include "document/canvas_view.h"
#include "document/layer.h"
#include "document/undo_commands.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "platform/tablet.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_life.h"
#include "ui/interface.h"
#include "ui/wnd.h"

namespace strokelifetest {

// The stroke: 40 steps from (600, y) to (1000, y + 30) in window pixels.
constexpr float kX0 = 600, kX1 = 1000, kRise = 30;
constexpr int kSteps = 40;
constexpr float kY = 500;

float stepX(int i) { return kX0 + (kX1 - kX0) * float(i) / kSteps; }
float stepY(float y, int i) { return y + kRise * float(i) / kSteps; }

}  // namespace strokelifetest

class StrokeLifeTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    doc[cd].canvas.centerCanvas100();
    for (int i = 0; i < numberOfBrushes; i++)
      if (brushf[size_t(i)].name == L"Hard round") hardRound = i;
    ASSERT_GE(hardRound, 0) << "the default library has its hard round";
    selectCurrentBrush(hardRound);
    // Without the stabiliser the points do not depend on the turns' clock.
    brushf[size_t(hardRound)].stab.strength.val = 0;
  }

  static bool strokeBusy() {
    for (const _mazok& e : mazok)
      if (!e.runs.empty() || e.penDown.load()) return true;
    return false;
  }

  void mouseStroke(float y) {
    using namespace strokelifetest;
    onMouseMove(kX0, y);
    onMouseLeftDown(mousex, mousey);
    for (int i = 1; i <= kSteps; i++) {
      onMouseMove(stepX(i), stepY(y, i));
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
    for (int i = 0; i < 3000 && strokeBusy(); i++) MyIdle();
  }

  // A mouse's pressure and tilt unless told otherwise, a turn of 1/60 s.
  static _strokesample at(float x, float y, float pressure = 0.99f) {
    _strokesample s;
    s.x = x, s.y = y, s.pressure = pressure, s.tilt = 60, s.seconds = 1.0 / 60;
    return s;
  }

  void callStroke(float y, float pressure = 0.99f) {
    using namespace strokelifetest;
    const _strokeparts s = strokeParts(brush, currentBrush);
    strokePenDown(s, at(kX0, y, pressure));
    for (int i = 1; i <= kSteps; i++) {
      strokePoint(s, at(stepX(i), stepY(y, i), pressure));
      strokeTurn(s);
    }
    ASSERT_EQ(strokePenUp(s, kX1, y + kRise), 1);
    for (int i = 0; i < 3000 && strokeBusy(); i++) strokeTurn(s);
    ASSERT_FALSE(strokeBusy());
  }

  // The current layer's pixels around the stroke.
  std::vector<uint8_t> region(float y) {
    _DOCUMENT& d = doc[cd];
    std::vector<uint8_t> px;
    for (int wy = int(y) - 60; wy <= int(y) + 60; wy++)
      for (int wx = 560; wx <= 1040; wx++) {
        const _point p = calPoint(float(wx), float(wy));
        uint8_t c[4] = {};
        d.getPixelsFromLayer3(int(p.x), int(p.y), d.layers[d.currentLayer], c);
        px.insert(px.end(), c, c + 4);
      }
    return px;
  }
  static int painted(const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
  }
  static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return n;
  }
  // An undo once the canvas is up to date (an undo waits for that).
  void undo() {
    _DOCUMENT& d = doc[cd];
    auto settle = [&] {
      for (int i = 0; i < 50 && (d.rebuildUnder || d.needUpload.load()); i++) MyIdle();
    };
    settle();
    const int pos = d.ctrlz.pos;
    ctrlz();
    settle();
    EXPECT_EQ(d.ctrlz.pos, pos - 1) << "one undo step";
  }

  int hardRound = -1;
};

TEST_F(StrokeLifeTest, TheStrokeCallsPaintWhatTheMousePaints) {
  using strokelifetest::kY;
  _brush& main = brushf[size_t(hardRound)];
  struct Case {
    const char* name;
    bool doubleBrush;
    bool partnerFollows;
    bool afterCorrection;
  };
  const Case cases[] = {
      {"plain", false, false, false},
      {"double brush", true, false, false},
      {"double brush whose partner follows", true, true, false},
      {"after-correction", false, false, true},
      {"double brush with after-correction", true, false, true},
  };
  const _control keptOpacity = main.ctrl[1];
  for (const Case& c : cases) {
    if (c.doubleBrush != (main.doubleOn != 0)) dblb.toggleDoubleBrush(hardRound);
    selectCurrentBrush(hardRound);
    ASSERT_EQ(main.doubleOn != 0, c.doubleBrush) << c.name;
    if (c.doubleBrush) {
      _brush& partner = brushf[size_t(main.partner)];
      partner.stab.strength.val = 0;
      partner.size.val = main.size.val * 2;  // its dabs show beside the brush's
    }
    main.follow[0] = c.partnerFollows ? 1 : 0;
    main.ctrl[1] = keptOpacity;
    main.ctrl[1].off = 0;
    main.ctrl[1].useAfterCorrection = c.afterCorrection ? 1 : 0;
    main.calculateAftcor();
    ASSERT_EQ(aftcor, c.afterCorrection ? 1 : 0) << c.name;

    // The same seed for both strokes: the random dynamics repeat.
    std::srand(1234);
    mouseStroke(kY);
    const std::vector<uint8_t> byMouse = region(kY);
    undo();
    ASSERT_EQ(painted(region(kY)), 0) << c.name << ": the undo took the stroke away";
    std::srand(1234);
    callStroke(kY);
    const std::vector<uint8_t> byCalls = region(kY);
    undo();
    EXPECT_GT(painted(byMouse), 1000) << c.name;
    // Both paths run the same engines on the same points: no tolerance.
    EXPECT_EQ(differing(byMouse, byCalls), 0) << c.name;
  }
  if (main.doubleOn) dblb.toggleDoubleBrush(hardRound);
  main.follow[0] = 0;
  main.ctrl[1] = keptOpacity;
  main.calculateAftcor();
}

// With the pen near the tablet, the size follows the pressure of the
// points given to the calls.
TEST_F(StrokeLifeTest, ThePressureOfThePointsReachesTheDabs) {
  using strokelifetest::kY;
  _brush& b = brushf[size_t(hardRound)];
  const _control keptControl = b.ctrl[0];
  const _property keptSize = b.size;
  b.ctrl[0].off = 0;
  b.ctrl[0].usePressure = 1;
  b.size.min = 1;  // the size runs from 1 pixel at no pressure to the brush size
  wacom->penInProximity = 1;
  int coverage[2] = {};
  const float pressures[2] = {0.2f, 1.0f};
  for (int k = 0; k < 2; k++) {
    callStroke(kY, pressures[k]);
    coverage[k] = painted(region(kY));
    undo();
  }
  wacom->penInProximity = 0;
  b.ctrl[0] = keptControl;
  b.size = keptSize;
  EXPECT_GT(coverage[0], 0);
  EXPECT_LT(coverage[0] * 2, coverage[1]) << "a light stroke is much thinner than a firm one";
}
