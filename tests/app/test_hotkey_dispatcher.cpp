// The dispatcher: which commands a key press or release runs, in which
// order, and what the fixed keys and guards do.
#include "keyboard_test_support.h"

#include "app/deferred_hotkeys.h"
#include "app/frame_rendering.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

#include <cstring>
#include <map>

using keybtest::chord;

namespace {

// Commands run, by name, in order.
std::vector<std::string> ran;

class DispatchTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    ran.clear();
    keybslots.ctrlz = [] { ran.push_back("undo"); };
    keybslots.ctrly = [] { ran.push_back("redo"); };
    // The view's temporary tools switch the tool as the canvas does.
    keybslots.canvasMove = [] {
      ran.push_back("pan");
      tool = kToolPan;
    };
    keybslots.sendMessage = [](unsigned m) { ran.push_back("message " + std::to_string(m)); };
    keybslots.switchToNextDocument = [] { ran.push_back("next document"); };
    keybslots.cancelTransform = [] { ran.push_back("cancel transform"); };
    keybslots.saveIrf = [] { ran.push_back("save layout"); };
    keybslots.loadIrf = [] { ran.push_back("load layout " + std::to_string(irf->workspace)); };
  }
  static int count(const std::string& name) { return int(std::count(ran.begin(), ran.end(), name)); }
};

}  // namespace

TEST_F(DispatchTest, UndoAndRedoWithTheDefaultChords) {
  press(kKeyCmd);
  EXPECT_EQ(tool, kToolEyedropper) << "Cmd alone over the canvas is the eyedropper";
  press(keyOfLetter('z'));
  EXPECT_EQ(ran, std::vector<std::string>{"undo"});
  // Letting z go while Cmd is held runs the walk with only Cmd held.
  release(keyOfLetter('z'));
  EXPECT_EQ(tool, kToolEyedropper);
  EXPECT_EQ(irf->dragIndex, -2);
  // A release with no modifier left runs nothing and ends the eyedropper.
  release(kKeyCmd);
  EXPECT_EQ(tool, kToolBrush);
  press(kKeyCmd);
  press(keyOfLetter('y'));
  EXPECT_EQ(ran, (std::vector<std::string>{"undo", "redo"}));
  // Key repeats undo again.
  press(keyOfLetter('y'));
  EXPECT_EQ(count("redo"), 2);
  // The right Control key is not Cmd.
  keyb.releaseAllKeys();
  press(kKeyCtrl);
  press(keyOfLetter('z'));
  EXPECT_EQ(count("undo"), 1);
}

// A tap after the pen is up but before the stroke's last dabs are drawn runs
// once the stroke has ended (on a busy machine a quick tap falls in that
// time); a press with the pen down is never a hot key.
TEST_F(DispatchTest, ATapWhileTheStrokeIsFinishingRunsAfterIt) {
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_TRUE(ran.empty());
  runDeferredHotkeys();
  EXPECT_TRUE(ran.empty()) << "the stroke still runs";
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_EQ(ran, std::vector<std::string>{"undo"});
  EXPECT_EQ(tool, kToolBrush) << "the release that followed ended the eyedropper";
  runDeferredHotkeys();
  EXPECT_EQ(count("undo"), 1) << "each kept press runs once";

  // Pen down: the keys belong to the stroke.
  ran.clear();
  d().canvas.strokeActive.store(1);
  wacom->penDown = 1;
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  wacom->penDown = 0;
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(deferredHotkeyCount(), 0);
}

// While a kept press waits, the window's events after it wait unread (a
// press on the canvas after the key comes after its command); ten seconds
// at most.
TEST_F(DispatchTest, EventsAfterAKeptPressWaitForIt) {
  EXPECT_FALSE(windowEventsWait(100));
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_TRUE(windowEventsWait(100));
  EXPECT_TRUE(windowEventsWait(109));
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_EQ(ran, std::vector<std::string>{"undo"});
  EXPECT_FALSE(windowEventsWait(110));

  // A stroke that does not end lets the events go after ten seconds.
  d().canvas.strokeActive.store(1);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  release(kKeyCmd);
  EXPECT_TRUE(windowEventsWait(200));
  EXPECT_FALSE(windowEventsWait(210.5));
  d().canvas.strokeActive.store(0);
  runDeferredHotkeys();
  EXPECT_FALSE(windowEventsWait(211));
}

TEST_F(DispatchTest, SpacePansUntilReleased) {
  press(kKeySpace);
  EXPECT_EQ(tool, kToolPan);
  EXPECT_EQ(maintool, kToolBrush);
  release(kKeySpace);
  EXPECT_EQ(tool, kToolBrush) << "the next drag paints";
  // Space alone over a window goes to the window.
  irf->activeWnd = 11;
  press(kKeySpace);
  EXPECT_EQ(count("message 256"), 1);
}

TEST_F(DispatchTest, HoldingFDSTogglesTheFrameCounter) {
  press(keyOfLetter('f'));
  press(keyOfLetter('d'));
  EXPECT_FALSE(showFps);
  press(keyOfLetter('s'));
  EXPECT_TRUE(showFps);
  release(keyOfLetter('s'));
  release(keyOfLetter('d'));
  release(keyOfLetter('f'));
  for (char c : {'f', 'd', 's'}) press(keyOfLetter(c));
  EXPECT_FALSE(showFps);
}

TEST_F(DispatchTest, OnlyZoomHoldsWorkWhileAModalWindowIsOpen) {
  irf->modalOpen = 1;
  brushf[1].hotkey = chord({kKeyP});
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
  release(keyOfLetter('z'));
  press(kKeyEqual);  // Cmd+= zooms in
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  keyb.releaseAllKeys();
  press(keyOfLetter('p'));
  EXPECT_EQ(currentBrush, 0);
  EXPECT_EQ(holdkeys.active, false);
}

TEST_F(DispatchTest, LiquifyAndColourCorrectionTakeTheKeys) {
  static bool running = true;
  keybslots.liquifyKeys = [](bool) { return running; };
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(tool, kToolBrush);
  keyb.releaseAllKeys();
  keybslots.liquifyKeys = nullptr;
  keybslots.frawKeys = [](bool) { return running; };
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, MoveAndSelectionToolsKeepAltShift) {
  keyb.entries[kHkDrawingAids].chord = chord({kKeyAlt, kKeyShift});
  for (int t : {kToolMoveLayer, kToolWand, kToolLasso, kToolBrush}) {
    maintool = tool = t;
    const uint8_t before = irf->aidsOption;
    press(kKeyShift);
    press(kKeyAlt);
    EXPECT_EQ(irf->aidsOption != before, t == kToolBrush) << t;
    keyb.releaseAllKeys();
  }
}

// Cmd+Alt with the brush starts resizing it by dragging, with the pen of
// the stroke engine lifted; over a window it leaves the tool alone.
TEST_F(DispatchTest, DragResizeStartsOnlyOffTheWindows) {
  for (const int active : {4, -1}) {
    SCOPED_TRACE(active);
    maintool = tool = kToolBrush;
    irf->activeWnd = active;
    mazok[0].penDown.store(1);
    press(kKeyCmd);
    press(kKeyAlt);
    EXPECT_EQ(tool == kToolBrushResize, active == -1);
    EXPECT_EQ(mazok[0].penDown.load() == 0, active == -1);
    keyb.releaseAllKeys();
  }
  mazok[0].penDown.store(0);
}

TEST_F(DispatchTest, EscapeCancelsAndReleasesEveryKey) {
  d().cut.active = 1;
  press(kKeyShift);
  press(kKeyEsc);
  EXPECT_EQ(count("cancel transform"), 1);
  EXPECT_EQ(count("message 32768"), 1);
  EXPECT_FALSE(keyb.anyKeyHeld());
}

TEST_F(DispatchTest, HeldCmdTabSwitchesDocumentsOnce) {
  press(kKeyCmd);
  press(kKeyTab);
  for (int repeat = 0; repeat < 5; ++repeat) press(kKeyTab);
  EXPECT_EQ(count("next document"), 1);
  release(kKeyTab);
  press(kKeyTab);
  EXPECT_EQ(count("next document"), 2);
}

TEST_F(DispatchTest, EntriesWithTheSameKeysBothRunInEntryOrder) {
  // Set without the conflict check: selection from layer holds redo's keys
  // reordered.
  keyb.entries[kHkSelectionFromLayer].chord = chord({kKeyY, kKeyCmd});
  keybslots.selectOnLayerCtrl = [](int) { ran.push_back("select layer"); };
  press(kKeyCmd);
  press(keyOfLetter('y'));
  EXPECT_EQ(ran, (std::vector<std::string>{"select layer", "redo"}));
}

TEST_F(DispatchTest, NoCommandDuringAStrokeOrTyping) {
  d().canvas.strokeActive = 1;
  wacom->penDown = 1;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
  keyb.releaseAllKeys();
  wacom->penDown = 0;
  d().canvas.strokeActive = 0;
  tool = kToolEditField;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, QuickOverviewLastsWhileHeld) {
  press(kKeyShift);
  press(kKeySpace);
  EXPECT_EQ(tool, kToolQuickOverview);
  EXPECT_EQ(irf->pointerCaptured, 1);
  release(kKeySpace);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_EQ(irf->pointerCaptured, 0);
}

TEST_F(DispatchTest, WorkspacesAndToolKeys) {
  press(kKeyF7);  // workspace 3
  EXPECT_EQ(ran, (std::vector<std::string>{"save layout", "load layout 2"}));
  release(kKeyF7);
  // G is the gradient tool, kept as the main tool.
  keyb.releaseAllKeys();
  keyb.entries[kHkGradientTool].chord = chord({keyOfLetter('k')});
  press(keyOfLetter('k'));
  EXPECT_EQ(maintool, kToolGradient);
  EXPECT_EQ(toolcursor, 15);
  EXPECT_EQ(wnd[18].dirty, 1);
}

TEST_F(DispatchTest, ShiftStartsTheShiftLineWithTheBrush) {
  mousex = 100;
  mousey = 50;
  mouseoldx = 90;
  mouseoldy = 48;
  press(kKeyShift);
  EXPECT_EQ(shiftd.on, 1);
  EXPECT_EQ(shiftd.startX, 100);
  EXPECT_EQ(shiftd.horizontal, 1);
  release(kKeyShift);
  EXPECT_EQ(shiftd.on, 0);
}

TEST_F(DispatchTest, ZoomHoldEndsWhenLetGo) {
  press(kKeyCmd);
  press(kKeyMinus);  // Cmd+- zooms out while held
  EXPECT_EQ(d().canvas.zoomMotion, 2);
  release(kKeyMinus);
  EXPECT_EQ(d().canvas.zoomMotion, 0);
}

namespace {

// What a command leaves behind that the tests can see.
struct Outcome {
  std::vector<std::string> ran;
  int tool, maintool, toolcursor;
  bool holding;
  uint8_t panelsShown;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome() {
  return {ran, tool, maintool, toolcursor, holdkeys.active, irf->panelsShown};
}

// The state every case starts from: nothing run, the brush chosen.
const Outcome kUntouched{{}, kToolBrush, kToolBrush, 3, false, 1};

}  // namespace

// The table is the program's command table: running an entry by its name
// does what its keys do, so a menu item or a script step reaches the same
// command through the same body.
TEST_F(DispatchTest, RunningAnEntryByNameDoesWhatItsKeysDo) {
  keybslots.selectAll = [] { ran.push_back("select all"); };
  keybslots.reverseCanvas = [] { ran.push_back("mirror view"); };
  keybslots.wndEnableDisable = [](int w) { ran.push_back("show or hide " + std::to_string(w)); };
  struct Case {
    int entry;
    std::vector<int> keys;  // its default chord
  };
  const Case cases[] = {
      {kHkUndo, {kKeyCmd, kKeyZ}},
      {kHkSelectAll, {kKeyCmd, kKeyA}},
      {kHkWorkspace3, {kKeyF7}},
      {kHkNextDocument, {kKeyTab, kKeyCmd}},
      {kHkMirrorView, {kKeyH}},
      {kHkGradientTool, {kKeySpace, kKeyG}},
      {kHkShowLayers, {kKeyShift, kKeyF7}},
      {kHkHidePanels, {kKeyTab}},
  };
  auto reset = [] {
    ran.clear();
    keyb.releaseAllKeys();
    keyb.lastChord.clear();
    holdkeys = _holdkeys();
    tool = maintool = kToolBrush;
    toolcursor = 3;
    irf->panelsShown = 1;
  };
  for (const Case& c : cases) {
    reset();
    // The whole chord down at once: one dispatch, as for the last key of it.
    for (int k : c.keys) keyb.onKeyDown(keybtest::codeOf(k));
    keyb.sendCommand(true);
    const Outcome byKeys = outcome();
    ASSERT_FALSE(byKeys == kUntouched) << c.entry;

    reset();
    keyb.runCommand(c.entry);
    EXPECT_TRUE(outcome() == byKeys) << c.entry;
  }

  // A release, and a key repeat for the document switch, run what those run.
  reset();
  keyb.runCommand(kHkMirrorView, false);
  keyb.runCommand(kHkNextDocument, true, true);
  EXPECT_TRUE(ran.empty());
  // Entries without a command do nothing.
  keyb.runCommand(kHkStraightLine);
  keyb.runCommand(kHkBlankTools);
  EXPECT_TRUE(outcome() == kUntouched);
}

namespace {

// A stroke of the current layer as the stroke engine records it: one pixel
// step holding the touched tiles before and after.
void recordStroke(_DOCUMENT& doc1, int x1, int y1, int x2, int y2) {
  using namespace tilegrid;
  _layer& l = doc1.layers[doc1.currentLayer];
  std::vector<int> tiles;
  for (int64_t r = (y1 + l.offsetY) >> tileShift; r <= (y2 - 1 + l.offsetY) >> tileShift; ++r)
    for (int64_t c = (x1 + l.offsetX) >> tileShift; c <= (x2 - 1 + l.offsetX) >> tileShift; ++c)
      tiles.push_back(int(c + (r << gridShift)));
  doc1.ctrlz.makeBuf(x1, y1, x2, y2, 0);
  for (int t : tiles) doc1.ctrlz.addBuf(t, true);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
      uint8_t* t = l.tileForWrite(int(gx >> tileShift), int(gy >> tileShift));
      const int64_t at = ((gy & tileMask) * tileSize + (gx & tileMask)) * 4;
      const uint8_t red[4] = {220, 30, 20, 255};
      std::memcpy(t + at, red, 4);
    }
  l.optSetFullBox();
  for (int t : tiles) doc1.ctrlz.addBuf(t, false);
}

}  // namespace

// The program's own undo and redo commands, reached by the default chords.
TEST_F(KeybTest, CmdZUndoesAStrokeAndCmdYRedoesIt) {
  recordStroke(d(), 20, 20, 60, 40);
  auto alphaAt = [this](int x, int y) { return d().getPixelFromLayer(x, y, d().currentLayer) >> 24; };
  ASSERT_EQ(alphaAt(30, 30), 255u);
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_EQ(alphaAt(30, 30), 0u) << "the canvas shows white again";
  release(keyOfLetter('z'));
  d().needUpload.store(0);  // the frame has shown the undo
  press(keyOfLetter('y'));
  EXPECT_EQ(alphaAt(30, 30), 255u);
}

TEST_F(DispatchTest, FrameKeysStepTheAnimation) {
  keybslots.makeAnimStep = [](bool up) { ran.push_back(up ? "next frame" : "previous frame"); };
  press(kKeyCmd);
  press(kKeyDown);
  release(kKeyDown);
  press(kKeyUp);
  EXPECT_EQ(ran, (std::vector<std::string>{"previous frame", "next frame"}));
}

TEST_F(DispatchTest, AltJTurnsTheDirectCanvasOverOnlyWhileTheBrushPaintsOnTheGpu) {
  connectDirectCanvas();
  const int32_t keptTile = shad.tileSize;
  const uint8_t keptUnsupported = shad.brushUnsupported, keptOn = shad.gpuOn,
                keptReady = shad.shadersReady;
  shad.tileSize = _mshaders::kTileSide;
  shad.gpuOn = shad.shadersReady = 1;
  struct Case {
    uint8_t unsupported, before, after;
  };
  const Case cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    shad.brushUnsupported = c.unsupported;
    shad.directCanvas = c.before;
    d().needUpload.store(0);
    press(kKeyAlt);
    press(keyOfLetter('j'));
    release(keyOfLetter('j'));
    release(kKeyAlt);
    EXPECT_EQ(shad.directCanvas, c.after) << int(c.unsupported) << int(c.before);
    // Turned off, the document is drawn again from its composite.
    if (c.before && !c.after) {
      EXPECT_NE(d().needUpload.load(), 0);
    }
  }
  shad.tileSize = keptTile;
  shad.brushUnsupported = keptUnsupported;
  shad.gpuOn = keptOn;
  shad.shadersReady = keptReady;
  shad.directCanvas = 0;
  shad.canvasColours = nullptr;
  keybslots.gpuEnable = nullptr;
  keybslots.toggleGpuDisplay = nullptr;
}
