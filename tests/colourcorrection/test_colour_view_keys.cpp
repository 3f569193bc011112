// The keys while colour correction is open: only the view commands act
// (mirror, zoom while held, pan, 100 %, angle 0, fit), nothing at all
// before the lookup tables are complete, only the zoom while a menu is
// open, and no other command (undo, brush choice) reaches the document.
#include <memory>
#include <string>
#include <vector>

#include "../app/keyboard_test_support.h"
#include "app/colour_correction_slots.h"
#include "colourcorrection/fraw.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"

using keybtest::chord;

namespace {

std::vector<std::string> ran;

class ColourViewKeys : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    ran.clear();
    state = std::make_unique<_fraw>();
    fraw = state.get();
    fraw->running = true;
    fraw->tablesDone = kTableSlices;
    keybslots.frawKeys = colourCorrectionKeys;
    keybslots.ctrlz = [] { ran.push_back("undo"); };
    keybslots.reverseCanvas = [] { ran.push_back("mirror"); };
    keybslots.canvasMove = [] { ran.push_back("pan"); };
    keybslots.centerCanvas100 = [] { ran.push_back("100 %"); };
    keybslots.rotateCanvasAlf = [](float, float) { ran.push_back("angle 0"); };
    keybslots.brushChange = [](int) { ran.push_back("brush"); };
    keyb.entries[kHkMirrorView].chord = chord({kKeyH});
    keyb.entries[kHkUndo].chord = chord({kKeyCmd, kKeyZ});
    keyb.entries[kHkZoomIn].chord = chord({kKeyCmd, kKeyEqual});
    keyb.entries[kHkPan].chord = chord({kKeySpace});
    keyb.entries[kHkZoom100].chord = chord({kKeyCmd, kKeyDigit1});
    keyb.entries[kHkResetViewRotation].chord = chord({kKeyEnd});
    keyb.entries[kHkBrushTool].chord = chord({kKeyB});
    d().canvas.zoomMotion = 0;
  }
  void TearDown() override {
    keyb.releaseAllKeys();
    if (fraw) fraw->running = false;
    fraw = nullptr;
    state.reset();
    KeybTest::TearDown();
  }
  std::unique_ptr<_fraw> state;
};

}  // namespace

TEST_F(ColourViewKeys, OnlyTheViewCommandsActWhileItIsOpen) {
  tap(kKeyH);
  EXPECT_EQ(ran, std::vector<std::string>{"mirror"});
  press(kKeySpace);
  release(kKeySpace);
  press(kKeyCmd);
  tap(kKeyDigit1);
  release(kKeyCmd);
  tap(kKeyEnd);
  EXPECT_EQ(ran, (std::vector<std::string>{"mirror", "pan", "100 %", "angle 0"}));

  // Zoom in runs while its keys are held and stops with their release.
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  release(kKeyEqual);
  release(kKeyCmd);
  EXPECT_EQ(d().canvas.zoomMotion, 0);

  // Undo and the brush tool do not reach the document or the tools.
  ran.clear();
  const int toolBefore = maintool;
  press(kKeyCmd);
  tap(kKeyZ);
  release(kKeyCmd);
  tap(kKeyB);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(maintool, toolBefore);
  EXPECT_TRUE(fraw->running);
}

TEST_F(ColourViewKeys, NothingBeforeTheTablesAndOnlyZoomUnderAMenu) {
  fraw->tablesDone = kTableSlices - 1;
  tap(kKeyH);
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_TRUE(ran.empty()) << "the tables are not complete";
  EXPECT_EQ(d().canvas.zoomMotion, 0);
  keyb.releaseAllKeys();

  fraw->tablesDone = kTableSlices;
  irf->modalOpen = 1;  // a drop-down of the correction's windows is open
  tap(kKeyH);
  tap(kKeySpace);
  EXPECT_TRUE(ran.empty());
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  release(kKeyEqual);
  release(kKeyCmd);
  EXPECT_EQ(d().canvas.zoomMotion, 0);
  irf->modalOpen = 0;
}
