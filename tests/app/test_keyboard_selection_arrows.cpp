// Selection modifiers, the lasso's Cmd, the arrow keys (blend mode and layer
// nudging) and the curve editor keys.
#include "keyboard_test_support.h"

#include <tuple>

#include "history/undo_records.h"
#include "selection/selection_globals.h"

using keybtest::chord;

namespace {

// The layer move itself belongs to the canvas: here it applies the
// keyboard's step to the current layer as the canvas does for a keyboard
// move. The move's undo record is the history's own.
struct MoveLog {
  int moves = 0;
  float lastStepX = 0, lastStepY = 0;
};
MoveLog moveLog;

class ArrowTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    moveLog = MoveLog();
    keybslots.moveLayer = [] {
      _layer& l = doc[cd].layers[doc[cd].currentLayer];
      if (lsnap.keybMove) {
        l.offsetX += int64_t(lsnap.keybX);
        l.offsetY += int64_t(lsnap.keybY);
        moveLog.lastStepX = lsnap.keybX;
        moveLog.lastStepY = lsnap.keybY;
      }
      ++moveLog.moves;
    };
    maintool = tool = kToolMoveLayer;
  }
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
  // M alone chooses the rectangle tool.
  static int rectChosen = 0;
  keybslots.chooseRectTool = [] { ++rectChosen; };
  press(keyOfLetter('m'));
  EXPECT_EQ(rectChosen, 1);
  selopt = _selopt();
}

TEST_F(KeybTest, ACmdPressDuringALassoContinuesItAsAPolygon) {
  maintool = tool = kToolLasso;
  d().cut.lassoOpen = 1;
  static int undos = 0;
  keybslots.ctrlz = [] { ++undos; };
  tap(keyOfLetter('x'));  // the first key event tells that Cmd was up
  EXPECT_EQ(d().cut.polygonalContinue, 0);
  press(kKeyCmd);
  EXPECT_EQ(d().cut.polygonalContinue, 1);
  press(keyOfLetter('z'));
  EXPECT_EQ(undos, 0) << "no hot key runs while a lasso is drawn";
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

TEST_F(ArrowTest, ThreeRightPressesAndAReleaseAreOneMove) {
  const int64_t x0 = layer().offsetX, y0 = layer().offsetY;
  d().canvas.scale = 1;
  for (int i = 0; i < 3; ++i) press(kKeyRight);  // the first press and two repeats
  EXPECT_EQ(layer().offsetX, x0 + 3);
  EXPECT_EQ(layer().offsetY, y0);
  release(kKeyRight);
  ASSERT_EQ(d().ctrlz.pos, 1);
  EXPECT_EQ(d().ctrlz.bufs[0].kind, 2);
  EXPECT_EQ(d().ctrlz.bufs[0].v[2], x0 + 3);
  EXPECT_EQ(lsnap.enabled, 1) << "snapping is back after each step";
  // One undo, through the keyboard, returns the layer.
  d().needUpload.store(0);
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(layer().offsetX, x0);
  EXPECT_EQ(layer().offsetY, y0);
}

TEST_F(ArrowTest, StepIsOneScreenPixelAndNeverLessThanOneCanvasPixel) {
  struct Case {
    float zoom;
    bool shift, mirrored;
    int key;
    float x, y;
  };
  const Case cases[] = {
      {0.25f, false, false, kKeyRight, 4, 0}, {0.25f, true, false, kKeyRight, 20, 0},
      {2.0f, false, false, kKeyDown, 0, 1},   {2.0f, true, false, kKeyUp, 0, -2.5f},
      {1.0f, false, true, kKeyLeft, 1, 0},
  };
  for (const Case& c : cases) {
    d().canvas.scale = c.zoom;
    d().mirrorView = c.mirrored;
    if (c.shift) press(kKeyShift);
    press(c.key);
    EXPECT_FLOAT_EQ(moveLog.lastStepX, c.x) << c.zoom;
    EXPECT_FLOAT_EQ(moveLog.lastStepY, c.y) << c.zoom;
    release(c.key);
    if (c.shift) release(kKeyShift);
    d().needUpload.store(0);  // the frame has shown the finished move
  }
}

TEST_F(ArrowTest, ALockedLayerOrAPendingStepDoesNotMove) {
  const int64_t x0 = layer().offsetX;
  layer().locked = 1;
  tap(kKeyRight);
  EXPECT_EQ(layer().offsetX, x0);
  EXPECT_EQ(d().ctrlz.pos, 0);
  layer().locked = 0;
  d().needUpload.store(1);  // the previous step is not on screen yet
  press(kKeyRight);
  EXPECT_EQ(layer().offsetX, x0);
  d().needUpload.store(0);
  press(kKeyRight);
  EXPECT_EQ(layer().offsetX, x0 + 1);
}

TEST_F(KeybTest, CurveKeysGoToTheEditorUnderThePointer) {
  static std::vector<std::pair<int, int>> keys;
  keys.clear();
  keybslots.curveEditorKey = [](int w, int k) {
    keys.push_back({w, k});
    return true;
  };
  irf->activeWnd = 1;
  wnd[1].shown = 1;
  press(kKeyDigit0 + 2);
  keyb.releaseAllKeys();
  press(kKeyDel);
  keyb.releaseAllKeys();
  press(kKeyShift);
  press(kKeyDigit0 + 3);  // not alone
  EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{1, 32}, {1, 28}}));
}
