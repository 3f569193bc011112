// The keys while colour correction is open: only the view commands act
// (mirror, zoom while held, pan, 100 %, angle 0, fit), nothing at all
// before the lookup tables are complete, only the zoom while a menu is
// open, and no other command (undo, brush choice) reaches the document.
#include <memory>

#include "../app/keyboard_test_support.h"
#include "app/colour_correction_slots.h"
#include "colourcorrection/fraw.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"

using keybtest::chord;

namespace {

class ColourViewKeys : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    state = std::make_unique<_fraw>();
    fraw = state.get();
    fraw->running = true;
    fraw->tablesDone = kTableSlices;
    keyb.entries[kHkMirrorView].chord = chord({kKeyH});
    keyb.entries[kHkUndo].chord = chord({kKeyCmd, kKeyZ});
    keyb.entries[kHkZoomIn].chord = chord({kKeyCmd, kKeyEqual});
    keyb.entries[kHkPan].chord = chord({kKeySpace});
    keyb.entries[kHkZoom100].chord = chord({kKeyCmd, kKeyDigit1});
    keyb.entries[kHkResetViewRotation].chord = chord({kKeyEnd});
    keyb.entries[kHkBrushTool].chord = chord({kKeyB});
    d().canvas.zoomMotion = 0;
    // A step in the history that undo would take back.
    d().ctrlz.makeBuf(0, 0, 1, 1, 0);
    d().ctrlz.addBuf(0, true);
    d().ctrlz.addBuf(0, false);
  }
  void TearDown() override {
    keyb.releaseAllKeys();
    if (fraw) fraw->running = false;
    fraw = nullptr;
    state.reset();
    KeybTest::TearDown();
  }
  // The view turned, zoomed out and not mirrored.
  void turnedView() {
    d().canvas.angle = 30;
    d().canvas.scale = 0.5f;
    d().mirrorView = 0;
  }
  std::unique_ptr<_fraw> state;
};

}  // namespace

TEST_F(ColourViewKeys, OnlyTheViewCommandsActWhileItIsOpen) {
  turnedView();
  tap(kKeyH);
  EXPECT_EQ(d().mirrorView, 1);
  EXPECT_FLOAT_EQ(d().canvas.angle, -30) << "the mirrored view turns the other way";
  press(kKeySpace);
  EXPECT_EQ(tool, kToolPan);
  release(kKeySpace);
  EXPECT_EQ(tool, kToolBrush);
  press(kKeyCmd);
  tap(kKeyDigit1);
  release(kKeyCmd);
  EXPECT_FLOAT_EQ(d().canvas.scale, 1);
  EXPECT_FLOAT_EQ(d().canvas.angle, 0);
  d().canvas.angle = 45;
  tap(kKeyEnd);
  EXPECT_NEAR(d().canvas.angle, 0, 1e-3);

  // Zoom in runs while its keys are held and stops with their release.
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  release(kKeyEqual);
  release(kKeyCmd);
  EXPECT_EQ(d().canvas.zoomMotion, 0);

  // Undo and the brush tool do not reach the document or the tools.
  maintool = tool = kToolFill;
  press(kKeyCmd);
  tap(kKeyZ);
  release(kKeyCmd);
  tap(kKeyB);
  EXPECT_EQ(d().ctrlz.pos, 1);
  EXPECT_EQ(maintool, kToolFill);
  EXPECT_TRUE(fraw->running);
}

TEST_F(ColourViewKeys, NothingBeforeTheTablesAndOnlyZoomUnderAMenu) {
  turnedView();
  fraw->tablesDone = kTableSlices - 1;
  tap(kKeyH);
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_EQ(d().mirrorView, 0) << "the tables are not complete";
  EXPECT_EQ(d().canvas.zoomMotion, 0);
  keyb.releaseAllKeys();

  fraw->tablesDone = kTableSlices;
  irf->modalOpen = 1;  // a drop-down of the correction's windows is open
  tap(kKeyH);
  press(kKeySpace);
  EXPECT_EQ(d().mirrorView, 0);
  EXPECT_EQ(tool, kToolBrush) << "no pan under the menu";
  release(kKeySpace);
  press(kKeyCmd);
  press(kKeyEqual);
  EXPECT_EQ(d().canvas.zoomMotion, 1);
  release(kKeyEqual);
  release(kKeyCmd);
  EXPECT_EQ(d().canvas.zoomMotion, 0);
  irf->modalOpen = 0;
}
