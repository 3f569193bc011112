// Liquify's key handler in the keyboard: Escape and Enter in both phases,
// nothing while the pen paints, a press while the last strokes are drawn
// run after them, undo and redo on liquify's own history, and Enter held
// through the key repeat.
#include "keyboard_test_support.h"

#include <chrono>
#include <thread>

#include "app/deferred_hotkeys.h"
#include "app/liquify_slots.h"
#include "deform/liquify.h"
#include "document/layer.h"
#include "document/tile_grid.h"
#include "foundation/key_ids.h"
#include "ui/window_ids.h"

namespace {

// A press that comes well after the last release: not a key repeat.
void pastRepeat() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

class LiquifyKeysTest : public KeybTest {
 protected:
  void SetUp() override {
    KeybTest::SetUp();
    connectLiquify();
    for (int i = 0; i < kWindowCount; ++i) wnd[i].id = i;
    // Some panels shown, one docked: liquify hides them and puts them back.
    wnd[kWndLayers].shown = 1;
    wnd[kWndNavigator].shown = 1;
    wnd[kWndNavigator].dock = 2;
    irf->margs[2].count = 1;
    irf->margs[2].ids[0] = kWndNavigator;
    // Content for the bundle: a red square on the current layer.
    _layer& l = layer();
    for (int y = 40; y < 80; ++y)
      for (int x = 40; x < 80; ++x) {
        const int64_t gx = x + l.offsetX, gy = y + l.offsetY;
        uint8_t* t = l.tileForWrite(int(gx >> tilegrid::tileShift), int(gy >> tilegrid::tileShift));
        uint8_t* p = t + ((gy & tilegrid::tileMask) * tilegrid::tileSize + (gx & tilegrid::tileMask)) * 4;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
      }
    l.calculateMinmaxtileAll();
    liq.dscale = 1;
    liq.start();
    ASSERT_TRUE(liq.active);
    ASSERT_TRUE(liq.framing);
    pastRepeat();
  }
  void TearDown() override {
    liq.disableEsc();
    liqui = _liqui{};
    KeybTest::TearDown();
  }
  // Enter tapped after a pause: the liquify phase.
  void toLiquifyPhase() {
    tap(kKeyReturn);
    pastRepeat();
    ASSERT_TRUE(liq.active);
    ASSERT_FALSE(liq.framing);
  }
  // One push stroke of liquify's own.
  static void pushStroke() {
    liq.oldX = 50, liq.oldY = 60, liq.oldSet = true;
    liq.getMessage(60, 60, nullptr, 3, 40, 255, 1);
    liq.undo.addlBufAfter(liq);
  }
};

}  // namespace

TEST_F(LiquifyKeysTest, EscapeWhileFramingPutsPanelsAndColumnsBack) {
  EXPECT_EQ(wnd[kWndLayers].shown, 0);
  EXPECT_EQ(wnd[kWndNavigator].dock, -1);
  EXPECT_EQ(irf->margs[2].count, 0);
  EXPECT_EQ(wnd[kWndLiquify].shown, 1);
  EXPECT_EQ(layer().visible, 1);
  tap(kKeyEsc);
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(wnd[kWndLayers].shown, 1);
  EXPECT_EQ(wnd[kWndNavigator].shown, 1);
  EXPECT_EQ(wnd[kWndNavigator].dock, 2);
  EXPECT_EQ(irf->margs[2].count, 1);
  EXPECT_EQ(irf->margs[2].ids[0], kWndNavigator);
  EXPECT_EQ(wnd[kWndLiquify].shown, 0);
  EXPECT_EQ(tool, kToolBrush);
}

TEST_F(LiquifyKeysTest, EnterWithATooLargeFrameStaysInFraming) {
  liq.arect[2] = 8192, liq.arect[3] = 9601;
  tap(kKeyReturn);
  EXPECT_TRUE(liq.framing);
  ASSERT_EQ(keybtest::asked.size(), 1u);
  EXPECT_EQ(keybtest::asked[0].text, L"Too large area. Please reduce size.");
  EXPECT_EQ(keybtest::asked[0].caption, L"Corvendale");
  liq.arect[2] = 256, liq.arect[3] = 256;
  pastRepeat();
  tap(kKeyReturn);
  EXPECT_FALSE(liq.framing);
  EXPECT_TRUE(liq.active);
}

TEST_F(LiquifyKeysTest, NoKeyActsWhileThePenPaints) {
  toLiquifyPhase();
  pushStroke();
  d().canvas.strokeActive = 1;
  wacom->penDown = 1;
  tap(kKeyEsc);
  pastRepeat();
  tap(kKeyReturn);
  pastRepeat();
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  keyb.releaseAllKeys();
  EXPECT_TRUE(liq.active);
  EXPECT_EQ(liq.undo.top, 1);
  wacom->penDown = 0;
  d().canvas.strokeActive = 0;
  runDeferredHotkeys();
  EXPECT_EQ(liq.undo.top, 1) << "presses with the pen down are not kept";
  pastRepeat();
  tap(kKeyEsc);
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(layer().visible, 1);
}

// Liquify opened just after quick strokes: the stroke engine still draws
// them when Enter is tapped, and the tap starts liquifying once they end.
TEST_F(LiquifyKeysTest, AnEnterWhileTheLastStrokesAreDrawnRunsAfterThem) {
  d().canvas.strokeActive = 1;
  tap(kKeyReturn);
  runDeferredHotkeys();
  EXPECT_TRUE(liq.framing) << "the strokes still run";
  d().canvas.strokeActive = 0;
  runDeferredHotkeys();
  EXPECT_TRUE(liq.active);
  EXPECT_FALSE(liq.framing);
  EXPECT_EQ(deferredHotkeyCount(), 0);
}

TEST_F(LiquifyKeysTest, UndoAndRedoEntriesStepLiquifyNotTheDocument) {
  toLiquifyPhase();
  const int docPos = d().ctrlz.pos;
  const float start = liq.points[size_t(60 * liq.srcW + 60)].x;
  pushStroke();
  const float pushed = liq.points[size_t(60 * liq.srcW + 60)].x;
  ASSERT_NE(pushed, start);
  press(kKeyCmd);
  tap(keyOfLetter('z'));
  EXPECT_EQ(liq.undo.top, 0);
  EXPECT_EQ(liq.points[size_t(60 * liq.srcW + 60)].x, start);
  tap(keyOfLetter('y'));
  EXPECT_EQ(liq.undo.top, 1);
  EXPECT_EQ(liq.points[size_t(60 * liq.srcW + 60)].x, pushed);
  keyb.releaseAllKeys();
  EXPECT_EQ(d().ctrlz.pos, docPos);
  EXPECT_TRUE(liq.active);
}

TEST_F(LiquifyKeysTest, EnterHeldThroughTheRepeatDoesNotConfirm) {
  press(kKeyReturn);
  ASSERT_FALSE(liq.framing);
  pushStroke();
  // The key repeat: a release and a press at once, again and again.
  for (int i = 0; i < 5; ++i) {
    release(kKeyReturn);
    press(kKeyReturn);
  }
  EXPECT_TRUE(liq.active);
  release(kKeyReturn);
  pastRepeat();
  // A fresh press confirms.
  const int docPos = d().ctrlz.pos;
  tap(kKeyReturn);
  EXPECT_FALSE(liq.active);
  EXPECT_EQ(d().ctrlz.pos, docPos + 1);
  EXPECT_EQ(layer().visible, 1);
}
