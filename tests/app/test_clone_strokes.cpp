// The clone source in the running program: Ctrl (the eyedropper key) and a
// click with a cloning brush set the source instead of picking a colour,
// and the clone mode decides where the next stroke copies from: mode 0
// keeps the offset the first stroke took, mode 1 takes it again at every
// pen-down. Also the upload throttle, which reads the stroke engine's path.
#include <vector>

#include "spine_fixture.h"

#include "keyboard_test_support.h"

#include "app/commands.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/canvas.h"
#include "document/document.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "stroke/clone_source.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"

namespace {

class CloneStrokesTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    shad.gpuOn = 0;  // the CPU dabs
    _canvas& c = doc[cd].canvas;
    c.scale = 1, c.posx = c.posy = 0, c.angle = 0;
    keptBrush = *brush;
    keptColour = maincolor;
    keptMode = irf->cloneMode;
    plainRoundBrush(*brush);
    dilurfl = 0;
    myclone.reset();
  }
  void TearDown() override {
    if (!doc) return;
    keyb.releaseAllKeys();
    *brush = keptBrush;
    irf->cloneMode = keptMode;
    cmd::colorDop(uint8_t(keptColour.r), uint8_t(keptColour.g), uint8_t(keptColour.b));
    tool = maintool = kToolBrush;
    myclone.reset();
  }

  // A click at (x, y) with Ctrl, the eyedropper key, held round it.
  static void ctrlClick(float x, float y) {
    onMouseMove(x, y);
    keyb.onKeyDown(keybtest::codeOf(kKeyCmd));
    keyb.sendCommand(true);
    onMouseLeftDown(x, y);
    onMouseLeftUp(x, y);
    keyb.onKeyUp(keybtest::codeOf(kKeyCmd));
    keyb.sendCommand(false);
    MyIdle();
  }
  static std::vector<int> rgbAt(int x, int y) {
    const _DOCUMENT& d = doc[cd];
    const _rgba p = _rgba::fromPacked(d.getPixelFromLayer(x, y, d.currentLayer));
    return {p.r, p.g, p.b, p.a};
  }

  _brush keptBrush;
  _rgbaf keptColour;
  uint8_t keptMode = 0;
};

// Red at row 100 and blue at row 300, both from x 100 to 140; the source is
// set on the red. The first stroke of each mode copies the red; the second,
// started 200 pixels lower, copies the blue while the offset is kept (mode
// 0) and the red again when every pen-down takes it anew (mode 1). The
// brush's own colour, green, is never painted.
TEST_F(CloneStrokesTest, TheSecondStrokeCopiesByTheCloneMode) {
  _DOCUMENT& d = doc[cd];
  ASSERT_EQ(brush, &brushf[size_t(currentBrush)]);
  cmd::colorDop(250, 0, 0);
  drag(100, 100, 140, 100, 10);
  cmd::colorDop(0, 0, 250);
  drag(100, 300, 140, 300, 10);
  cmd::colorDop(0, 250, 0);
  const std::vector<int> red{250, 0, 0, 255}, blue{0, 0, 250, 255};
  ASSERT_EQ(rgbAt(120, 100), red);
  ASSERT_EQ(rgbAt(120, 300), blue);
  brush->cloneMode = 1;

  struct Case {
    int mode;
    float x;  // where both strokes start
    std::vector<int> second;
  } cases[] = {{0, 500, blue}, {1, 800, red}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clone mode " << c.mode);
    irf->cloneMode = uint8_t(c.mode);
    const int steps = d.ctrlz.pos;
    ctrlClick(120, 100);
    // The view's unrotation may leave the point a hair short of 120.
    EXPECT_NEAR(myclone.sourceX, 120, 1);
    EXPECT_NEAR(myclone.sourceY, 100, 1);
    EXPECT_EQ(d.ctrlz.pos, steps) << "the click painted";
    EXPECT_EQ(int(maincolor.g), 250) << "the click picked a colour";
    EXPECT_EQ(tool, kToolBrush);
    drag(c.x, 100, c.x + 20, 100, 10);
    EXPECT_EQ(rgbAt(int(c.x) + 10, 100), red) << "the first stroke";
    drag(c.x, 300, c.x + 20, 300, 10);
    EXPECT_EQ(rgbAt(int(c.x) + 10, 300), c.second) << "the second stroke";
  }
  // Without a cloning brush the same click picks the colour.
  brush->cloneMode = 0;
  myclone.reset();
  ctrlClick(120, 300);
  EXPECT_EQ(int(maincolor.b), 250);
  EXPECT_EQ(myclone.sourceX, d.canvas.width / 2);
}

// During a stroke whose points run 500 pixels ahead of its dabs the main
// loop uploads in the first turn (the stroke's start) and then once in 81
// turns (20 + 480 x 0.5^3 + 1); with the backlog drawn it uploads every turn.
TEST_F(CloneStrokesTest, TheUploadThrottleFollowsTheStrokesBacklog) {
  _DOCUMENT& d = doc[cd];
  _mazok& m = mazok[0];
  ASSERT_NE(m.points, nullptr);
  const int64_t keptReady = m.pointsReady, keptDrawn = m.pointsDrawn;
  for (int i = 0; i <= 10; i++) m.points[i] = _point{}, m.points[i].x = 100 + 50 * i, m.points[i].y = 200;
  m.pointsReady = 10;
  m.pointsDrawn = 0;
  _strokeoptimize& t = d.canvas.strokeopt;
  t.skipCount = 10000;
  d.canvas.strokeActive.store(1);
  std::vector<int> uploads;
  for (int turn = 0; turn < 200; turn++)
    if (t.needToDrawSubImage()) uploads.push_back(turn);
  EXPECT_EQ(uploads, (std::vector<int>{0, 81, 162}));
  m.pointsDrawn = 9;
  EXPECT_TRUE(t.needToDrawSubImage());
  EXPECT_TRUE(t.needToDrawSubImage());
  d.canvas.strokeActive.store(0);
  m.pointsReady = keptReady, m.pointsDrawn = keptDrawn;
}

}  // namespace
