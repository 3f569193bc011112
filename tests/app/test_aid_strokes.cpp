// Brush strokes through the program's mouse handlers and idle turns with the
// perspective guides shown: a stroke keeps to the fan line from the guides'
// centre through the point where it started, whichever way the pointer
// wanders, and goes free again with the guides hidden.
#include <cmath>

#include "spine_fixture.h"

#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/layer.h"
#include "foundation/hotkey_ids.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

namespace {

class AidStrokesTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    shad.gpuOn = 0;  // the CPU dabs
    _canvas& c = doc[cd].canvas;
    c.scale = 1, c.posx = c.posy = 0, c.angle = 0;
    keptBrush = *brush;
    plainRoundBrush(*brush);
    brush->size = {6, 6, 0, 1000};
    dilurfl = 0;
  }
  void TearDown() override {
    if (!doc) return;
    _DOCUMENT& d = doc[cd];
    if (d.guidesMode == 1) keyb.runCommand(kHkPerspectiveGuides);
    *brush = keptBrush;
    tool = maintool = kToolBrush;
  }
  static bool painted(double x, double y) {
    const _DOCUMENT& d = doc[cd];
    return _rgba::fromPacked(d.getPixelFromLayer(int(x), int(y), d.currentLayer)).a > 0;
  }
  _brush keptBrush;
};

struct GuidedStroke {
  int centreX, centreY;   // the guides' centre
  float fromX, fromY;     // the press
  float toX, toY;         // where the pointer is dragged
  const char* what;
};

}  // namespace

TEST_F(AidStrokesTest, AStrokeKeepsToTheFanLineThroughItsStart) {
  _DOCUMENT& d = doc[cd];
  ASSERT_EQ(d.guidesMode, -1);
  keyb.runCommand(kHkPerspectiveGuides);
  ASSERT_EQ(d.guidesMode, 1);
  const GuidedStroke cases[] = {
      // A flat line, the pointer dragged 40 pixels below it.
      {300, 200, 500, 250, 700, 340, "flat"},
      // A steep line, the pointer dragged sideways off it.
      {300, 200, 340, 400, 420, 560, "steep"},
      // Towards the centre, over it and beyond.
      {300, 200, 600, 200, 100, 230, "through the centre"},
  };
  for (const GuidedStroke& c : cases) {
    d.guides.x = c.centreX, d.guides.y = c.centreY;
    drag(c.fromX, c.fromY, c.toX, c.toY);
    // The line from the centre through the start, followed as far as the
    // pointer went along it.
    const double ux = c.fromX - c.centreX, uy = c.fromY - c.centreY;
    const double len = std::hypot(ux, uy);
    const double along = ((c.toX - c.fromX) * ux + (c.toY - c.fromY) * uy) / len;
    const double nx = -uy / len, ny = ux / len;
    int onLine = 0, samples = 0;
    for (double t = 4; t < std::fabs(along) - 4; t += 8) {
      const double s = along < 0 ? -t : t;
      const double x = c.fromX + ux / len * s, y = c.fromY + uy / len * s;
      ++samples;
      onLine += painted(x, y);
      // Nothing 8 pixels to either side of the line (the brush is 6 wide).
      EXPECT_FALSE(painted(x + 8 * nx, y + 8 * ny)) << c.what << " at " << s;
      EXPECT_FALSE(painted(x - 8 * nx, y - 8 * ny)) << c.what << " at " << s;
    }
    EXPECT_GT(samples, 5) << c.what;
    EXPECT_EQ(onLine, samples) << c.what;
    // Where the pointer went, off the line, nothing is painted.
    EXPECT_FALSE(painted(c.toX, c.toY)) << c.what;
    keyb.runCommand(kHkUndo);
    MyIdle();
    EXPECT_FALSE(painted(c.fromX, c.fromY)) << c.what;
  }
  // Between strokes the pointer maps free.
  const _point free = calPoint(640, 360);
  EXPECT_NEAR(free.x, 640, 0.01);
  EXPECT_NEAR(free.y, 360, 0.01);
  // The guides hidden, the stroke follows the pointer.
  keyb.runCommand(kHkPerspectiveGuides);
  ASSERT_EQ(d.guidesMode, -1);
  drag(500, 250, 700, 340);
  EXPECT_TRUE(painted(700, 340));
  EXPECT_TRUE(painted(600, 295));
  keyb.runCommand(kHkUndo);
  MyIdle();
}
