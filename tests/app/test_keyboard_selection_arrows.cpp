// Selection modifiers, the lasso's Cmd, the arrow keys (blend mode and layer
// nudging) and the curve editor keys.
#include "keyboard_test_support.h"

#include <tuple>

#include "brush/curves.h"
#include "brush/input_curve.h"
#include "document/tile_grid.h"
#include "history/undo_records.h"
#include "panels/curve_popup/curve_popup.h"
#include "selection/selection_globals.h"
#include "ui/widgets/curve_editor.h"

using keybtest::chord;

namespace {

constexpr int kX = 60, kY = 70;

// The move tool chosen, and one red pixel at (kX, kY) of the current layer
// so that where the layer stands shows on the canvas.
class ArrowTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    maintool = tool = kToolMoveLayer;
    _layer& l = layer();
    const int64_t gx = kX + l.offsetX, gy = kY + l.offsetY;
    uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
    uint8_t* p = t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
    p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    l.calculateMinmaxtileAll();
    x0 = l.offsetX, y0 = l.offsetY;
  }
  // How far the layer's content has moved on the canvas, in canvas pixels
  // (right and down positive).
  int64_t movedX() { return x0 - layer().offsetX; }
  int64_t movedY() { return y0 - layer().offsetY; }
  bool pixelAt(int x, int y) { return d().getPixelFromLayer(x, y, d().currentLayer) >> 24 == 255; }
  // The frame has shown the last step: the next one may follow.
  void frameShown() { d().needUpload.store(0); }
  int64_t x0 = 0, y0 = 0;
};

}  // namespace

TEST_F(KeybTest, ModifiersChooseTheSelectionVariant) {
  struct Case {
    int mode;                    // the wand mode of the tool options bar
    std::vector<int> keys;       // held, in press order
    int held;                    // the wand tool while they are held
    int after;                   // and after they are let go
  };
  const Case cases[] = {
      {0, {kKeyShift}, kToolWandAdd, kToolWand},
      {0, {kKeyCmd}, kToolWandSubtract, kToolWand},
      {0, {kKeyShift, kKeyCmd}, kToolWandIntersect, kToolWand},
      {2, {kKeyShift}, kToolWandAdd, kToolWandSubtract},
  };
  for (const Case& c : cases) {
    irf->wandMode = c.mode;
    maintool = tool = c.mode == 2 ? kToolWandSubtract : kToolWand;
    for (int k : c.keys) press(k);
    EXPECT_EQ(maintool, c.held);
    for (int k : c.keys) release(k);
    EXPECT_EQ(maintool, c.after);
  }
  EXPECT_EQ(toolcursor, 12);
}

TEST_F(KeybTest, ShiftWithTheToolKeyTogglesTheShape) {
  selopt = _selopt();
  maintool = tool = kToolRectSelect;
  press(kKeyShift);
  press(keyOfLetter('m'));
  EXPECT_EQ(irf->rectEllipse, 1);
  EXPECT_EQ(selopt.ellipse, 1) << "the rectangle tool draws what the key chose";
  keyb.releaseAllKeys();
  maintool = tool = kToolLasso;
  press(kKeyShift);
  press(keyOfLetter('l'));
  EXPECT_EQ(irf->lassoPolygonal, 1);
  EXPECT_EQ(selopt.polygonal, 1);
  EXPECT_EQ(toolcursor, 28);  // the add variant's polygonal cursor
  keyb.releaseAllKeys();
  // M alone, with the brush, chooses the rectangle tool and leaves its shape.
  maintool = tool = kToolBrush;
  toolcursor = 3;
  press(keyOfLetter('m'));
  EXPECT_EQ(maintool, kToolRectSelect);
  EXPECT_EQ(tool, kToolRectSelect);
  EXPECT_EQ(toolcursor, 9);
  EXPECT_EQ(irf->rectEllipse, 1);
  selopt = _selopt();
}

TEST_F(KeybTest, ACmdPressDuringALassoContinuesItAsAPolygon) {
  // A step in the history that Cmd+Z would take back.
  d().ctrlz.makeBuf(0, 0, 1, 1, 0);
  d().ctrlz.addBuf(0, true);
  d().ctrlz.addBuf(0, false);
  const int pos = d().ctrlz.pos;
  ASSERT_EQ(pos, 1);
  maintool = tool = kToolLasso;
  d().cut.lassoOpen = 1;
  tap(keyOfLetter('x'));  // the first key event tells that Cmd was up
  EXPECT_EQ(d().cut.polygonalContinue, 0);
  press(kKeyCmd);
  EXPECT_EQ(d().cut.polygonalContinue, 1);
  press(keyOfLetter('z'));
  EXPECT_EQ(d().ctrlz.pos, pos) << "no hot key runs while a lasso is drawn";
}

TEST_F(KeybTest, ArrowsStepTheBlendModeAfterTheChooser) {
  irf->blendModeKeys = 1;
  layer().blendmode = 25;
  tap(kKeyDown);
  EXPECT_EQ(layer().blendmode, 26);
  tap(kKeyDown);
  EXPECT_EQ(layer().blendmode, 0);
  tap(kKeyUp);
  EXPECT_EQ(layer().blendmode, 26);
  layer().blendmode = 4;
  press(kKeyDown);
  press(kKeyUp);
  EXPECT_EQ(layer().blendmode, 5) << "Up with Down held leaves the mode";
  EXPECT_EQ(d().needUpload.load(), 1);
  EXPECT_EQ(wnd[9].dirty, 1);
  // A LAB document steps over the modes it does not offer.
  release(kKeyUp);
  release(kKeyDown);
  d().colorMode = 1;
  const int pos = d().ctrlz.pos;
  for (auto [from, key, to] : {std::tuple{1, kKeyDown, 3}, {3, kKeyUp, 1}, {18, kKeyDown, 0},
                               {0, kKeyUp, 18}, {6, kKeyDown, 8}}) {
    layer().blendmode = from;
    tap(key);
    EXPECT_EQ(layer().blendmode, to) << "from " << from;
  }
  EXPECT_EQ(d().ctrlz.pos, pos + 5) << "each step is one undo step";
}

// Each step waits for the frame to show the one before; the layer's undo
// record is opened by the first press and closed by the release.
TEST_F(ArrowTest, ThreeRightPressesAndAReleaseAreOneMove) {
  d().canvas.scale = 1;
  for (int i = 0; i < 3; ++i) {  // the first press and two repeats
    press(kKeyRight);
    frameShown();
  }
  EXPECT_EQ(movedX(), 3);
  EXPECT_EQ(movedY(), 0);
  EXPECT_TRUE(pixelAt(kX + 3, kY));
  EXPECT_FALSE(pixelAt(kX, kY));
  release(kKeyRight);
  ASSERT_EQ(d().ctrlz.pos, 1);
  EXPECT_EQ(d().ctrlz.bufs[0].kind, 2);
  EXPECT_EQ(d().ctrlz.bufs[0].v[2], x0 - 3);
  EXPECT_EQ(lsnap.enabled, 1) << "snapping is back after each step";
  // One undo, through the keyboard, returns the layer.
  frameShown();
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(layer().offsetX, x0);
  EXPECT_EQ(layer().offsetY, y0);
  EXPECT_TRUE(pixelAt(kX, kY));
}

// One screen pixel, five with Shift, never less than a canvas pixel; the
// layer's offset is in whole canvas pixels.
TEST_F(ArrowTest, StepIsOneScreenPixelAndNeverLessThanOneCanvasPixel) {
  struct Case {
    float zoom;
    bool shift, mirrored;
    int key;
    int64_t x, y;  // the content's move on the canvas
  };
  const Case cases[] = {
      {0.25f, false, false, kKeyRight, 4, 0}, {0.25f, true, false, kKeyRight, 20, 0},
      {2.0f, false, false, kKeyDown, 0, 1},
      {2.0f, true, false, kKeyUp, 0, -3},  // 2.5 canvas pixels, the offset rounded
      {1.0f, false, true, kKeyLeft, 1, 0},  // on a mirrored view left is the canvas's right
  };
  for (const Case& c : cases) {
    d().canvas.scale = c.zoom;
    d().mirrorView = c.mirrored;
    const int64_t fromX = movedX(), fromY = movedY();
    if (c.shift) press(kKeyShift);
    press(c.key);
    EXPECT_EQ(movedX() - fromX, c.x) << c.zoom;
    EXPECT_EQ(movedY() - fromY, c.y) << c.zoom;
    release(c.key);
    if (c.shift) release(kKeyShift);
    frameShown();  // the frame has shown the finished move
  }
}

TEST_F(ArrowTest, ALockedLayerOrAPendingStepDoesNotMove) {
  layer().locked = 1;
  tap(kKeyRight);
  EXPECT_EQ(movedX(), 0);
  EXPECT_EQ(d().ctrlz.pos, 0);
  layer().locked = 0;
  d().needUpload.store(1);  // the previous step is not on screen yet
  press(kKeyRight);
  EXPECT_EQ(movedX(), 0);
  frameShown();
  press(kKeyRight);
  EXPECT_EQ(movedX(), 1);
  EXPECT_TRUE(pixelAt(kX + 1, kY));
}

// Keys 1 to 4 and Del alone go to the curve window's editor under the
// pointer: the selected point's kind, and deleting it, stored in the slot.
TEST_F(KeybTest, CurveKeysGoToTheEditorUnderThePointer) {
  useWindowKinds();
  graphminis.assign(curvepopup::kSlots, _graphmini());
  constexpr int kSlot = 7;
  wndRow(kWndGraph).create(wnd[kWndGraph]);
  curvepopup::chooseSlot(0, kWndGraph);
  setCurve(graphminis[kSlot], {curvePoint(0, 1), curvePoint(0.5, 0.4), curvePoint(1, 0)});
  curvepopup::chooseSlot(kSlot, kWndGraph);  // the artist picks the slot's curve
  wnd[kWndGraph].shown = 1;
  irf->activeWnd = kWndGraph;
  _graph& e = curvepopup::windowEditor();
  ASSERT_EQ(e.count, 3);
  e.selected = 1;
  press(kKeyDigit0 + 2);
  EXPECT_EQ(e.points[1].type, 1);
  EXPECT_EQ(graphminis[kSlot].points[1].type, 1) << "the edit is stored at once";
  keyb.releaseAllKeys();
  press(kKeyShift);
  press(kKeyDigit0 + 3);  // not alone
  EXPECT_EQ(e.points[1].type, 1);
  keyb.releaseAllKeys();
  press(kKeyDel);
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(graphminis[kSlot].count, 2);
  keyb.releaseAllKeys();
  graphminis.clear();
}
