// The option keys of the drawing aids, the eyedropper and the dabs, pressed
// through the keyboard of the running program: the aids' lock takes their
// handles away, "current layer only" picks from the current layer, and the
// soft dab edge goes and comes back.
#include <cstdint>
#include <vector>

#include "spine_fixture.h"

#include "keyboard_test_support.h"

#include "aids/aids_settings.h"
#include "aids/mirror.h"
#include "app/commands.h"
#include "app/frame_rendering.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "brush/main_colour.h"
#include "document/canvas_view.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo_commands.h"
#include "foundation/hotkey_ids.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// The chords the artist gave the three option entries.
constexpr int kAidsKey = kKeyF11, kPickKey = kKeyF12, kDabKey = kKeyF1;
constexpr int kOptionEntries[3] = {kHkDrawingAids, kHkPickCurrentLayerOnly, kHkSmoothDabs};

class OptionKeysTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    shad.gpuOn = 0;  // the CPU dabs
    _canvas& c = doc[cd].canvas;
    c.scale = 1, c.posx = c.posy = 0, c.angle = 0;
    keptAids = aidsopt;
    keptSoft = brushAntialiasing;
    // The options as the program starts: handles free, soft edges, the composite.
    aidsopt.locked = 0;
    brushAntialiasing = 1;
    irf->pickOption = 0;
    keptBrush = *brush;
    keptColour = maincolor;
    for (int i = 0; i < 3; i++) keptChords[i] = keyb.entries[kOptionEntries[i]].chord;
    keyb.entries[kHkDrawingAids].chord = keybtest::chord({kAidsKey});
    keyb.entries[kHkPickCurrentLayerOnly].chord = keybtest::chord({kPickKey});
    keyb.entries[kHkSmoothDabs].chord = keybtest::chord({kDabKey});
    plainRoundBrush(*brush);
    dilurfl = 0;
  }
  void TearDown() override {
    if (!doc) return;
    keyb.releaseAllKeys();
    for (int i = 0; i < 3; i++) keyb.entries[kOptionEntries[i]].chord = keptChords[i];
    aidsopt = keptAids;
    brushAntialiasing = keptSoft;
    irf->pickOption = 0;
    *brush = keptBrush;
    cmd::colorDop(uint8_t(keptColour.r), uint8_t(keptColour.g), uint8_t(keptColour.b));
    tool = maintool = kToolBrush;
  }

  static void tapKey(int k) {
    keyb.onKeyDown(keybtest::codeOf(k));
    keyb.sendCommand(true);
    keyb.onKeyUp(keybtest::codeOf(k));
    keyb.sendCommand(false);
  }
  static _rgba layerPixel(int slot, int x, int y) {
    return _rgba::fromPacked(doc[cd].getPixelFromLayer(x, y, slot));
  }

  _aidsettings keptAids;
  uint8_t keptSoft = 1;
  _brush keptBrush;
  _rgbaf keptColour;
  _definekeybase keptChords[3];
};

}  // namespace

// Each aid's first handle, dragged by the pointer: while the aids key has
// locked them, hovering it keeps the brush and a drag paints instead of
// moving it; a second press gives the handle back.
TEST_F(OptionKeysTest, TheAidsKeyLocksTheHandlesOfEveryAid) {
  _DOCUMENT& d = doc[cd];
  d.rulerPosUnset = 0;  // the aids stay where the test puts them
  struct Aid {
    const char* name;
    int hoverTool;
    void (*turn)(_DOCUMENT&, bool on);
    _vec2d (*handle)(_DOCUMENT&);
  };
  const Aid aids[] = {
      {"ruler", kToolRulerHover,
       [](_DOCUMENT& doc1, bool on) {
         doc1.ruler.active = on;
         doc1.ruler.type = 0;
         doc1.ruler.x1 = 500, doc1.ruler.y1 = 300, doc1.ruler.x2 = 900, doc1.ruler.y2 = 300;
       },
       [](_DOCUMENT& doc1) { return _vec2d{doc1.ruler.x1, doc1.ruler.y1}; }},
      {"guides", kToolGuidesHover,
       [](_DOCUMENT& doc1, bool on) {
         doc1.guidesMode = on ? 1 : -1;
         doc1.guides.resetPosition(doc1.canvas.width, doc1.canvas.height);
       },
       [](_DOCUMENT& doc1) { return _vec2d{double(doc1.guides.x), double(doc1.guides.y)}; }},
      {"symmetry", kToolMirrorHover,
       [](_DOCUMENT& doc1, bool on) {
         doc1.mirror->on = on;
         doc1.mirror->cx = 700, doc1.mirror->cy = 450, doc1.mirror->ax = 700, doc1.mirror->ay = 250;
       },
       [](_DOCUMENT& doc1) { return _vec2d{doc1.mirror->cx, doc1.mirror->cy}; }},
  };
  for (const Aid& a : aids) {
    SCOPED_TRACE(a.name);
    a.turn(d, true);
    const _vec2d h = a.handle(d);
    const float hx = float(h.x), hy = float(h.y);
    tapKey(kAidsKey);
    onMouseMove(hx, hy);
    EXPECT_EQ(tool, kToolBrush) << "a locked handle is not offered";
    const int steps = d.ctrlz.pos;
    drag(hx, hy, hx + 60, hy + 40);
    EXPECT_EQ(a.handle(d).x, h.x);
    EXPECT_EQ(a.handle(d).y, h.y);
    EXPECT_EQ(d.ctrlz.pos, steps + 1) << "the press painted a stroke";
    ctrlz();
    for (int i = 0; i < 5; i++) MyIdle();
    tapKey(kAidsKey);
    onMouseMove(hx, hy);
    EXPECT_EQ(tool, a.hoverTool) << "the handle is offered again";
    drag(hx, hy, hx + 60, hy + 40);
    EXPECT_NEAR(a.handle(d).x, h.x + 60, 1);
    EXPECT_NEAR(a.handle(d).y, h.y + 40, 1);
    EXPECT_EQ(tool, kToolBrush);
    a.turn(d, false);
  }
}

// Two layers: blue along row 300 on the lower, current one, green down
// column 800 on the one above. The eyedropper takes the composite, or with
// "current layer only" the current layer wherever it holds paint.
TEST_F(OptionKeysTest, ThePickKeyTakesTheColourOfTheCurrentLayer) {
  _DOCUMENT& d = doc[cd];
  const int lower = d.currentLayer;
  cmd::colorDop(20, 40, 220);
  drag(600, 300, 1000, 300);
  cmd::newLayer();
  ASSERT_NE(d.currentLayer, lower);
  cmd::colorDop(30, 200, 40);
  drag(800, 150, 800, 450);
  d.changeLayer(lower);
  for (int i = 0; i < 20 && (d.rebuildUnder || d.needUpload.load()); i++) MyIdle();
  ASSERT_EQ(d.currentLayer, lower);
  tool = maintool = kToolEyedropper;
  auto pick = [](float x, float y) {
    cmd::colorDop(0, 0, 0);
    onMouseMove(x, y);
    onMouseLeftDown(x, y);
    onMouseLeftUp(x, y);
    return std::vector<int>{int(maincolor.r), int(maincolor.g), int(maincolor.b)};
  };
  const std::vector<int> blue{20, 40, 220}, green{30, 200, 40};
  EXPECT_EQ(pick(800, 300), green) << "the composite";
  EXPECT_EQ(pick(700, 300), blue);
  tapKey(kPickKey);
  EXPECT_EQ(pick(800, 300), blue) << "the current layer under the green";
  EXPECT_EQ(pick(800, 200), green) << "where the current layer is empty, the composite";
  tapKey(kPickKey);
  EXPECT_EQ(pick(800, 300), green);
}

// Strokes across a fresh layer, counted down column 800: the pixels their
// edges left partly covered, and those covered fully.
TEST_F(OptionKeysTest, TheDabKeyHardensTheDabEdge) {
  _DOCUMENT& d = doc[cd];
  cmd::newLayer();
  cmd::colorDop(200, 30, 30);
  auto stroke = [&](float y, int& partial, int& full) {
    drag(600, y, 1000, y);
    partial = full = 0;
    for (int r = int(y) - 20; r <= int(y) + 20; r++) {
      const int a = layerPixel(d.currentLayer, 800, r).a;
      partial += a > 0 && a < 255;
      full += a == 255;
    }
  };
  int partial = 0, full = 0;
  stroke(300, partial, full);
  EXPECT_GT(partial, 0) << "soft edges at start";
  tapKey(kDabKey);
  stroke(450, partial, full);
  EXPECT_EQ(partial, 0) << "a hard edge";
  EXPECT_GE(full, 18);
  tapKey(kDabKey);
  stroke(600, partial, full);
  EXPECT_GT(partial, 0) << "soft again";
}
