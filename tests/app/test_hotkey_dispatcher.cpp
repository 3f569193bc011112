// The dispatcher: which commands a key press or release runs, in which
// order, and what the fixed keys and guards do.
#include "keyboard_test_support.h"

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
      tool = 2;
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
  EXPECT_EQ(tool, 15) << "Cmd alone over the canvas is the eyedropper";
  press(keyOfLetter('z'));
  EXPECT_EQ(ran, std::vector<std::string>{"undo"});
  // Letting z go while Cmd is held runs the walk with only Cmd held.
  release(keyOfLetter('z'));
  EXPECT_EQ(tool, 15);
  EXPECT_EQ(irf->targetField, -2);
  // A release with no modifier left runs nothing and ends the eyedropper.
  release(kKeyCmd);
  EXPECT_EQ(tool, 1);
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

TEST_F(DispatchTest, SpacePansUntilReleased) {
  press(kKeySpace);
  EXPECT_EQ(tool, 2);
  EXPECT_EQ(maintool, 1);
  release(kKeySpace);
  EXPECT_EQ(tool, 1) << "the next drag paints";
  // Space alone over a window goes to the window.
  irf->activeWindow = 11;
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
  irf->popupOpen = 1;
  brushf[1].hotkey = chord({55});
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
  release(keyOfLetter('z'));
  press(114);  // =: Cmd+= zooms in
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
  EXPECT_EQ(tool, 1);
  keyb.releaseAllKeys();
  keybslots.liquifyKeys = nullptr;
  keybslots.frawKeys = [](bool) { return running; };
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, MoveAndSelectionToolsKeepAltShift) {
  keyb.entries[33].chord = chord({10, 8});
  for (int t : {14, 28, 39, 1}) {
    maintool = tool = t;
    const uint8_t before = irf->aidsOption;
    press(kKeyShift);
    press(kKeyAlt);
    EXPECT_EQ(irf->aidsOption != before, t == 1) << t;
    keyb.releaseAllKeys();
  }
}

TEST_F(DispatchTest, EscapeCancelsAndReleasesEveryKey) {
  d().cut.transformOpen = 1;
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
  // Set without the conflict check: entry 9 holds entry 12's keys reordered.
  keyb.entries[9].chord = chord({64, 123});
  keybslots.selectOnLayerCtrl = [](int) { ran.push_back("select layer"); };
  press(kKeyCmd);
  press(keyOfLetter('y'));
  EXPECT_EQ(ran, (std::vector<std::string>{"select layer", "redo"}));
}

TEST_F(DispatchTest, NoCommandDuringAStrokeOrTyping) {
  d().canvas.strokeActive = 1;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
  keyb.releaseAllKeys();
  d().canvas.strokeActive = 0;
  tool = 18;
  press(kKeyCmd);
  press(keyOfLetter('z'));
  EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, QuickOverviewLastsWhileHeld) {
  press(kKeyShift);
  press(kKeySpace);
  EXPECT_EQ(tool, 19);
  EXPECT_EQ(irf->dragFlag, 1);
  release(kKeySpace);
  EXPECT_EQ(tool, 1);
  EXPECT_EQ(irf->dragFlag, 0);
}

TEST_F(DispatchTest, WorkspacesAndToolKeys) {
  press(88);  // F7: workspace 3
  EXPECT_EQ(ran, (std::vector<std::string>{"save layout", "load layout 2"}));
  release(88);
  // G is the gradient tool, kept as the main tool.
  keyb.releaseAllKeys();
  keyb.entries[57].chord = chord({keyOfLetter('k')});
  press(keyOfLetter('k'));
  EXPECT_EQ(maintool, 43);
  EXPECT_EQ(toolcursor, 15);
  EXPECT_EQ(wnd[18].redraw, 1);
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
  press(116);  // -: Cmd+- zooms out while held
  EXPECT_EQ(d().canvas.zoomMotion, 2);
  release(116);
  EXPECT_EQ(d().canvas.zoomMotion, 0);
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
