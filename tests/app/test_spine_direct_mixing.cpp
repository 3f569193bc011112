// A brush that mixes with the layer, painted through the mouse handlers and
// the idle turn on the CPU: the stroke works in the layer's own pixels, and
// the states that rule it out leave the stroke an ordinary one.
#include <cstdint>

#include "spine_fixture.h"

#include "aids/mirror.h"
#include "app/brush_tool.h"
#include "app/frame_rendering.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

class DirectMixingTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    shad.gpuOn = 0;
    kept = *brush;
    _brush& b = *brush;
    b.tipKind = 1;
    b.isBristle = 0;
    b.doubleOn = 0;
    b.textureOn = 0;
    b.size = {30, 30, 0, 1000};
    b.opacity = {1, 1, 0, 1};
    b.hardness = {0.6f, 0.6f, 0, 1};
    b.spacingAbsolute = 1;
    b.spacing = {4, 4, 0, 5000};
    b.blur = {1, 1, 0, 1};
    b.colorAmount = {0, 0, 0, 1};  // paints only what it picks up
    b.hale = {0.1f, 0.1f, 0, 1};
    b.blending = {1, 1, 0, 1};
    b.stab.strength.val = 0;
    b.stab.finishToRelease = 0;
    b.pickUp = b.eraser = b.cloneMode = 0;
    b.dirty = 0;
    b.reservoirValid = 0;
    b.ownBlend = 1;
    b.blendMode = 0;
    dilurfl = 0;
  }
  void TearDown() override {
    if (!doc) return;
    *brush = kept;
    dilurfl = 0;
  }

  // The current layer: red on the left of document x 400, blue from there
  // to 700 and transparent beyond, along the rows the strokes cross.
  void paintFixture() {
    _DOCUMENT& d = doc[cd];
    _layer& l = d.layers[d.currentLayer];
    for (int y = 300; y < 420; ++y)
      for (int x = 200; x < 900; ++x) {
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* p = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift)) +
                     (size_t(gy & tilegrid::tileMask) * tilegrid::tileSize + size_t(gx & tilegrid::tileMask)) * 4;
        const bool red = x < 400, clear = x >= 700;
        p[0] = red ? 230 : 20, p[1] = red ? 20 : 40, p[2] = red ? 10 : 220;
        p[3] = clear ? 0 : 255;
      }
    l.calculateOpt();
  }
  _rgba at(int x, int y) {
    const _DOCUMENT& d = doc[cd];
    return _rgba::fromPacked(d.getPixelFromLayer(x, y, d.currentLayer));
  }
  // The window point of document point (x, y).
  void windowOf(float x, float y, float& wx, float& wy) {
    const _canvas& c = doc[cd].canvas;
    wx = x * c.scale + c.posx, wy = y * c.scale + c.posy;
  }
  // A drag along document row y from x0 to x1, drawn to its end.
  void drag(float x0, float x1, float y, int steps = 30) {
    float wx, wy;
    windowOf(x0, y, wx, wy);
    onMouseMove(wx, wy);
    onMouseLeftDown(mousex, mousey);
    penDownMix = dilurfl;
    for (int i = 1; i <= steps; i++) {
      windowOf(x0 + (x1 - x0) * float(i) / float(steps), y, wx, wy);
      onMouseMove(wx, wy);
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
    for (int i = 0; i < 2000 && (!mazok[0].runs.empty() || mazok[0].penDown.load()); i++) MyIdle();
  }

  _brush kept;
  uint8_t penDownMix = 0;
};

}  // namespace

TEST_F(DirectMixingTest, AStrokeMixesInTheLayersOwnPixels) {
  _canvas& c = doc[cd].canvas;
  c.scale = 1, c.posx = c.posy = 0, c.angle = 0;
  paintFixture();
  const _rgba farBlue = at(550, 410);
  // From the red into the blue: the brush carries the red into it.
  drag(330, 560, 340);
  EXPECT_EQ(penDownMix, 1);
  const _rgba smeared = at(430, 340);
  EXPECT_GT(smeared.r, 40) << "the red reached the blue";
  EXPECT_LT(smeared.b, 220);
  EXPECT_EQ(smeared.a, 255);
  // A pixel the stroke never reached keeps the layer's own.
  const _rgba still = at(550, 410);
  EXPECT_EQ(still.r, farBlue.r);
  EXPECT_EQ(still.b, farBlue.b);
  EXPECT_EQ(still.a, 255);

  // From the transparent part into the blue: the brush carries the
  // transparency in, which only a stroke working in the layer's own
  // pixels does; an ordinary stroke never thins the layer.
  drag(780, 640, 390);
  EXPECT_LT(at(680, 390).a, 250);
  brush->ownBlend = 0;
  paintFixture();
  drag(780, 640, 390);
  EXPECT_EQ(penDownMix, 0);
  EXPECT_EQ(at(680, 390).a, 255);
}

TEST_F(DirectMixingTest, TheStatesThatRuleItOutLeaveAnOrdinaryStroke) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  ASSERT_NE(d.mirror, nullptr);
  struct Case {
    const char* what;
    uint8_t* flag;
    uint8_t expected;
  };
  uint8_t none = 0;
  const Case cases[] = {
      {"the option alone", &none, 1},
      {"symmetry on", &d.mirror->on, 0},
      {"a mask layer", &l.isMask, 0},
      {"quick mask on", &d.quickMask.on, 0},
      {"an eraser", &brush->eraser, 0},
      {"picking up under the dab", &brush->pickUp, 0},
      {"a clone brush", &brush->cloneMode, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t was = *c.flag;
    *c.flag = 1;
    dilurfl = 1;
    ASSERT_EQ(toolBrush_onMouseLeftDown(800, 500), 0);
    EXPECT_EQ(dilurfl, c.expected);
    toolBrush_onMouseLeftUp(800, 500);
    for (int i = 0; i < 2000 && (!mazok[0].runs.empty() || mazok[0].penDown.load()); i++) MyIdle();
    *c.flag = was;
  }
}
