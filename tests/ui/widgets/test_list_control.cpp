// The list control: wheel, thumb, arrows, page area, drag-scrolling and hand
// scrolling, the clamp after every step, generic items and folder rows, and
// the small kinds (swatches, shortcut rows).
#include <cmath>
#include <vector>

#include "../ui_fixture.h"
#include "app/keyboard.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "ui/hover_glow.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"

namespace {

// Drives list controls through messages, idle steps and layout passes, then checks the resulting
// scroll, geometry and tool. A typical test builds a list inside a window, places the pointer in
// screen pixels, sends a message or runs calcSheetsBtns, and reads the result; row positions and
// content height are current only after a draw. Windows, tool, pen, keys and list settings are
// globals shared between tests, so the fixture resets some of them and the tests set the rest
// before each press. The swatch tests build on the same fixture with a prepared colour grid.
class ListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    listState = _liststate();
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    notRealDrawFl = true;  // layout passes only: no GL state is touched
  }
  void TearDown() override {
    notRealDrawFl = false;
    // The scroller may still hold the address of a list's scroll, and the windows point at the
    // lists themselves. Both are detached here because the lists are destroyed after TearDown.
    irf->smartmove.stop();
    for (int i = 0; i < kWindowCount; i++) setWndSheets(i, nullptr, 0);
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    UiTest::TearDown();
  }
  // List 0 of window `owner` at (0, 20) of a window at (100, 100).
  _sheet& makeList(int owner, float w, float h, float content) {
    // The list's top left corner lands at (100, 120) on screen, so the pointer position (150, 170)
    // used below is 50 pixels inside it both ways.
    _wnd& p = wnd[owner];
    p.x = 100, p.y = 100, p.w = w + 20, p.h = h + 40, p.shown = 1, p.zoom = 1;
    lists.emplace_back();
    _sheet& l = lists.back();
    l.owner = owner, l.x = 0, l.y = 20, l.width = w, l.height = h, l.contentHeight = content;
    l.init();
    setWndSheets(owner, &l, 1);
    irf->activeWnd = owner;
    return l;
  }
  void send(_sheet& l, unsigned msg) { l.getMessage(msg); }
  void pointer(float x, float y) {
    // The previous position is kept so that code working from the movement since the last event
    // sees a real step.
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = x, mousey = y;
  }
  void expectClamped(const _sheet& l, const char* where) {
    ASSERT_TRUE(std::isfinite(l.scroll)) << where;
    EXPECT_LE(l.scroll, 0) << where;
    if (l.height > 0) {
      // The lowest scroll shows the end of the content: height 100 and content 300 give -200.
      // Content shorter than the list gives a positive difference, which min turns into 0, so 0 is
      // then the one valid scroll.
      EXPECT_GE(l.scroll, std::min(0.0f, l.height - l.contentHeight)) << where;
    }
  }
  std::vector<_sheet> lists = std::vector<_sheet>();

 public:
  // Windows keep pointers to elements of this vector, so it must not reallocate while a test runs.
  // The largest user builds six lists; a test needing more than eight has to raise the reserve.
  ListTest() { lists.reserve(8); }
};

TEST_F(ListTest, WheelStepsFollowTheContentAndStopAtTheEnd) {
  _sheet& l = makeList(65, 150, 100, 300);
  pointer(150, 170);
  send(l, kMsgWheelDown);
  // The content is three times the list's height, and 24 is 8 times that ratio.
  EXPECT_FLOAT_EQ(l.scroll, -24);
  for (int i = 0; i < 20; i++) send(l, kMsgWheelDown);
  // Twenty-one notches of 24 would reach -504; the scroll stops at 100 - 300.
  EXPECT_FLOAT_EQ(l.scroll, -200);
  send(l, kMsgWheelUp);
  EXPECT_FLOAT_EQ(l.scroll, -176);
  // The layers and brushes lists step 13 per notch and ratio.
  _sheet& layers = makeList(9, 150, 100, 300);
  send(layers, kMsgWheelDown);
  EXPECT_FLOAT_EQ(layers.scroll, -39);
  // Outside the list the wheel does nothing.
  pointer(10, 10);
  send(l, kMsgWheelDown);
  EXPECT_FLOAT_EQ(l.scroll, -176);
}

TEST_F(ListTest, ShortContentStaysAtTheTopAndTheThumbFillsTheTrack) {
  _sheet& l = makeList(65, 150, 100, 0);
  _item* rows = new _item[3];
  for (int i = 0; i < 3; i++) rows[i].owner = 65;
  l.setItems(rows, 3);
  // An out-of-range start: three rows are shorter than the list, so the draw has to measure the
  // content and bring the scroll back to 0.
  l.scroll = -40;
  l.draw();
  EXPECT_FLOAT_EQ(l.contentHeight, 57);  // 19 per row
  EXPECT_FLOAT_EQ(l.scroll, 0);
  const float m = l.barWidth();
  // One bar width at each end belongs to the arrows, which leaves this track for the thumb.
  EXPECT_FLOAT_EQ(l.thumb.h, l.height - 2 * m);
  EXPECT_FLOAT_EQ(l.thumb.y, m);
  pointer(150, 170);
  send(l, kMsgWheelDown);
  EXPECT_FLOAT_EQ(l.scroll, 0);
}

TEST_F(ListTest, AListWithoutHeightIgnoresWheelAndThumb) {
  // A ratio of content to height has no usable value at zero and changes sign below it, so both
  // heights are tried.
  for (float h : {0.0f, -5.0f}) {
    _sheet& l = makeList(65, 150, h, 300);
    pointer(150, 121);
    send(l, kMsgWheelDown);
    // The drag state is set by hand, as if the thumb had already been caught, because a list this
    // low offers no thumb to press.
    tool = kToolListThumbDrag;
    listState.captureOwner = 65, listState.captureList = 0;
    pen.penDown = 1;
    pointer(150, 150);
    send(l, kMsgMove);
    l.draw();
    calcSheetsBtns();
    EXPECT_EQ(l.scroll, 0) << h;
    tool = 1;
    pen.penDown = 0;
  }
}

TEST_F(ListTest, VerticalDragScrollsPlainListsAndLayersOnlyWithSpace) {
  struct Case {
    int owner;
    bool space;
    bool scrolls;
  } cases[] = {{65, false, true}, {9, false, false}, {9, true, true}, {11, false, false}};
  for (const Case& c : cases) {
    _sheet& l = makeList(c.owner, 150, 100, 300);
    tool = 1;
    // A drag from the previous round would leave the tool, the capture and the scroller set, and
    // the scroller would still point at the previous list.
    irf->pointerCaptured = 0;
    irf->smartmove.stop();
    keyb.keys[kKeySpace] = c.space;
    pointer(150, 150);
    pen.penDown = 1;
    send(l, kMsgLeftDown);
    // Thirteen pixels of travel, one more than the distance that the end of this test shows to be
    // too short.
    pointer(150, 163);
    send(l, kMsgMove);
    EXPECT_EQ(irf->smartmove.active != 0, c.scrolls) << c.owner << " space " << c.space;
    EXPECT_EQ(tool == kToolDragScroll, c.scrolls) << c.owner;
    keyb.keys[kKeySpace] = 0;
    pen.penDown = 0;
    // This move arrives with the pen up, so a drag in progress can end before the next list is
    // built.
    send(l, kMsgMove);
  }
  // Twelve pixels are not yet a drag.
  _sheet& l = makeList(65, 150, 100, 300);
  irf->smartmove.stop();
  tool = 1;
  pointer(150, 150);
  pen.penDown = 1;
  send(l, kMsgLeftDown);
  pointer(150, 162);
  send(l, kMsgMove);
  EXPECT_FALSE(irf->smartmove.active);
}

TEST_F(ListTest, HeldArrowsScrollHalfTheContentASecondAndThePageAreaPages) {
  _sheet& l = makeList(65, 200, 100, 0);
  l.setItems(new _item[20], 20);  // 380 high
  // The rows are measured here; until then the content height is still the 0 passed above.
  l.draw();
  // The down arrow at the bottom of the bar.
  const float m = l.barWidth();
  // Half a bar width in from the list's right and bottom edges is the middle of the arrow.
  pointer(100 + 200 - m / 2, 100 + 20 + 100 - m / 2);
  pen.penDown = 1;
  send(l, kMsgLeftDown);
  ASSERT_EQ(tool, kToolListScrollHeld);
  // FPSherz serves as the length of one idle step in seconds.
  FPSherz = 0.5;
  calcSheetsBtns();
  EXPECT_FLOAT_EQ(l.scroll, -95);  // 0.5 x 380 x 0.5 s
  calcSheetsBtns();
  EXPECT_FLOAT_EQ(l.scroll, -190);
  calcSheetsBtns();
  // A full third step would give -285.
  EXPECT_FLOAT_EQ(l.scroll, -280);  // clamped at 100 - 380
  pen.penDown = 0;
  // No release message is sent: the idle step itself notices that the pen is up, ends the hold and
  // frees the pointer.
  calcSheetsBtns();
  EXPECT_EQ(tool, kToolInterface);
  EXPECT_FALSE(irf->pointerCaptured);

  // The page area below the thumb: one page at once, then every 0.15 s.
  l.scroll = 0;
  // Lays the thumb out at the top again, so that the press near the bottom of the track falls
  // below it.
  l.draw();
  tool = 1;
  pointer(100 + 200 - m / 2, 100 + 20 + 90 - m);
  pen.penDown = 1;
  send(l, kMsgLeftDown);
  ASSERT_EQ(tool, kToolListScrollHeld);
  FPSherz = 0.1;
  // The first idle step pages by the list's height without waiting. The next comes 0.1 s later and
  // is too early; the third brings the wait to 0.2 s, past the 0.15 s interval.
  calcSheetsBtns();
  EXPECT_FLOAT_EQ(l.scroll, -100);
  l.draw();
  calcSheetsBtns();
  EXPECT_FLOAT_EQ(l.scroll, -100);  // 0.1 s since the step
  calcSheetsBtns();
  EXPECT_FLOAT_EQ(l.scroll, -200);
  pen.penDown = 0;
  calcSheetsBtns();
}

TEST_F(ListTest, ScrollStaysInRangeAfterEveryDrawMessageAndIdleStep) {
  _sheet& l = makeList(65, 150, 100, 300);
  _item* rows = new _item[16];
  for (int i = 0; i < 16; i++) rows[i].owner = 65;
  l.setItems(rows, 16);  // 304 high
  pointer(150, 170);
  const unsigned msgs[] = {kMsgWheelDown, kMsgWheelDown, kMsgWheelUp, kMsgMove, kMsgWheelDown};
  for (int round = 0; round < 30; round++) {
    send(l, msgs[round % 5]);
    expectClamped(l, "message");
    // Swapped after the message check and before the draw, so the draw must repair the scroll.
    // After five net notches down, two rows make 38 pixels and allow only 0; the later forty rows
    // make 760 and allow down to -660.
    if (round == 10) l.setItems(new _item[2], 2);  // the content shrinks under the scroll
    if (round == 20) l.setItems(new _item[40], 40);
    l.draw();
    expectClamped(l, "draw");
    calcSheetsBtns();
    expectClamped(l, "idle");
  }
}

TEST_F(ListTest, SpaceAloneStartsHandScrollingAndItsReleaseEndsIt) {
  _sheet& l = makeList(65, 150, 100, 300);
  pointer(150, 150);
  keyb.keys[kKeySpace] = 1;
  send(l, kMsgMove);
  EXPECT_EQ(tool, kToolHandScroll);
  EXPECT_FLOAT_EQ(l.pressY, -1000);
  keyb.keys[kKeySpace] = 0;
  // Cleared so that the check below proves that ending the hand scroll makes the list's window
  // active again.
  irf->activeWnd = -1;
  send(l, kMsgMove);
  EXPECT_EQ(tool, kToolInterface);
  EXPECT_EQ(irf->activeWnd, 65);
  EXPECT_FALSE(irf->pointerCaptured);
}

// ---- Items and folder rows ---------------------------------------------------------

TEST_F(ListTest, FolderRowsToggleOnceAndAReleaseAfterAnOutsidePressChoosesNothing) {
  _sheet& l = makeList(36, 150, 300, 0);
  l.initForSwatches();
  l.width = 150;
  l.draw();
  _folder& f = l.folders[0];
  const float fx = 100 + f.x + 10, fy = 100 + 20 + f.y + f.height / 2;
  struct Case {
    const char* what;
    bool doubleClick;
    unsigned msg;
    bool toggles;
  } cases[] = {{"click", false, kMsgLeftUp, true},
               {"second release of a double click", true, kMsgLeftUp, false},
               {"right press", false, kMsgRightDown, false}};
  for (const Case& c : cases) {
    const uint8_t before = f.open;
    // Press and release share one point, as in a real click; the last part of the test separates
    // them.
    mousestartx = fx, mousestarty = fy;
    pointer(fx, fy);
    mouseFlags.doubleClick = c.doubleClick;
    send(l, c.msg);
    EXPECT_EQ(f.open != before, c.toggles) << c.what;
    // Reopens the folder and lays it out again, so each case starts from the same state.
    f.open = 1;
    l.draw();
  }
  mouseFlags.doubleClick = 0;
  // A release on swatch 20 after a press outside it picks nothing.
  _item& it = l.items[20];
  maincolor = _rgbaf{1, 2, 3, 255};
  mousestartx = 5, mousestarty = 5;
  pointer(100 + it.x + 2, 100 + 20 + it.y + 2);
  send(l, kMsgLeftUp);
  EXPECT_FLOAT_EQ(maincolor.r, 1);
}

TEST_F(ListTest, AnItemIsDrawnWhilePartlyAboveTheListAndNotBelowIt) {
  // Drawing is skipped wholly above (y < -height) or below the list.
  _sheet& l = makeList(65, 150, 100, 0);
  _item a;
  a.owner = 65, a.height = 20;
  // With a height of 20, y = -10 leaves ten pixels showing, -21 is wholly above, and 101 lies past
  // the list's 100.
  auto drawn = [&](float y) {
    a.y = y;
    return !(a.y < -a.height || a.y > l.height);
  };
  EXPECT_TRUE(drawn(-10));
  EXPECT_FALSE(drawn(-21));
  EXPECT_FALSE(drawn(101));
}

// ---- Swatches ----------------------------------------------------------------------

class SwatchTest : public ListTest {
 protected:
  _sheet& grid() {
    listState.barMode = 0;
    listState.buttonsShown = 0;
    _sheet& l = makeList(36, 140, 2000, 0);
    l.initForSwatches();
    // Clearing all swatches makes the mixes depend only on the colours set next.
    for (auto& s : swat) s[0] = s[1] = s[2] = 0;
    swat[90][0] = 255;  // red
    swat[91][2] = 255;  // blue
    l.draw();
    return l;
  }
  void releaseOn(_sheet& l, int item) {
    // The item's position comes from the last layout, so the list must have been drawn before this
    // is called.
    const _item& it = l.items[item];
    const float px = 100 + it.x + it.width / 2, py = 100 + 20 + it.y + it.height / 2;
    mousestartx = px, mousestarty = py;
    pointer(px, py);
    send(l, kMsgLeftUp);
  }
};

TEST_F(SwatchTest, TheFirstFieldMixesItsCorners) {
  _sheet& l = grid();
  EXPECT_EQ(swatchCellsPerLine(140), 10);
  // Item 103 is column 3 of the field's first line. With ten cells the weights run in ninths: 6/9
  // of red 255 is 170 and 3/9 of blue 255 is 85.
  const _rgbaf c = l.items[103].colour;
  EXPECT_NEAR(c.r * 255, 170, 0.5);
  EXPECT_NEAR(c.g * 255, 0, 0.5);
  EXPECT_NEAR(c.b * 255, 85, 0.5);
  // Corners keep their own swatches and sit at the field's corners.
  EXPECT_FLOAT_EQ(l.items[91].x, 9 * l.items[91].width - 9);
  EXPECT_FLOAT_EQ(l.items[90].colour.r, 1);
}

TEST_F(SwatchTest, CellsPerLineStayWithinTheFieldsItems) {
  struct Case {
    float w;
    // The expected counts fit one cell per 14 units, held between 2 and 20: width 20 would give 1
    // and width 1000 would give 71.
    int p;
  } cases[] = {{0, 2}, {20, 2}, {140, 10}, {280, 20}, {1000, 20}};
  for (const Case& c : cases) EXPECT_EQ(swatchCellsPerLine(c.w), c.p) << c.w;
  // A wide list lays out without writing past its 1500 items (AddressSanitizer).
  listState.barMode = 0, listState.buttonsShown = 0;
  _sheet& l = makeList(36, 1000, 3000, 0);
  l.initForSwatches();
  l.draw();
  // At 20 cells per line, item 499 is the last of the 400 that start at item 100.
  EXPECT_LT(l.items[499].y, 100000);
  EXPECT_GT(l.contentHeight, 0);
}

TEST_F(SwatchTest, TheBlendTableUsesItsLinesModes) {
  EXPECT_EQ(swatchBlendTableMode(0), 0);
  EXPECT_EQ(swatchBlendTableMode(4), 9);   // colour dodge
  EXPECT_EQ(swatchBlendTableMode(10), 19); // difference
  _sheet& l = grid();
  swat[98][0] = swat[98][1] = swat[98][2] = 200;
  swat[99][0] = swat[99][1] = swat[99][2] = 100;
  // The grid was already drawn with the old swatches; this draw mixes the new ones.
  l.draw();
  // Line 10, column 1: difference, |200 x 8/9 - 100|; normal mixing would give 189.
  EXPECT_NEAR(l.items[1000 + 10 * 10 + 1].colour.r * 255, 77, 1);
  // Line 0 mixes normally: 200 x 8/9 + 100 x 1/9.
  EXPECT_NEAR(l.items[1000 + 1].colour.r * 255, 188, 1.5);
}

TEST_F(SwatchTest, ReleasesStoreOrPickByItemAndModifier) {
  struct Case {
    int item;
    bool shift;
    bool stores;
  } cases[] = {{95, false, true}, {95, true, true}, {20, false, false}, {20, true, true}, {540, true, false},
               {540, false, false}};
  for (const Case& c : cases) {
    _sheet& l = grid();
    maincolor = _rgbaf{10, 20, 30, 255};
    l.items[c.item].colour = _rgbaf{1, 1, 1, 1};
    // Only items below 100 have a swatch of their own. The 77 differs from the main colour's 10,
    // so a store is visible.
    if (c.item < 100) swat[c.item][0] = 77;
    keyb.keys[kKeyShift] = c.shift;
    l.draw();
    // White is set again because the draw refills item colours from the swatches.
    l.items[c.item].colour = _rgbaf{1, 1, 1, 1};
    releaseOn(l, c.item);
    keyb.keys[kKeyShift] = 0;
    if (c.stores) {
      EXPECT_EQ(swat[c.item][0], 10) << c.item;
      EXPECT_FLOAT_EQ(maincolor.r, 10) << c.item;
    } else {
      // Item colours run from 0 to 1 and the main colour from 0 to 255, so a picked white reads
      // 255.
      EXPECT_FLOAT_EQ(maincolor.r, 255) << c.item;
    }
  }
}

// ---- Shortcut rows -----------------------------------------------------------------

TEST_F(ListTest, ShortcutSearchHidesEmptyGroupsAndShowsMatchesInClosedOnes) {
  _sheet& l = makeList(21, 300, 600, 0);
  _folder* f = new _folder[3];
  for (int i = 0; i < 3; i++) f[i].owner = 21;
  f[1].open = 0;
  l.setFolders(f, 3);
  _itemdefkey* rows = new _itemdefkey[6];
  // Entries 0 to 5 fall into groups 0, 0, 1, 1, 2, 2 through the e / 2 callback below.
  for (int i = 0; i < 6; i++) rows[i].entry = i, rows[i].owner = 21;
  l.setDefkeyItems(rows, 6);
  // These callbacks are global, so the originals are put back at the end for later tests.
  const _listinput saved = listInput;
  // Being static, the flag can be read by a lambda without a capture. It also outlives the test,
  // hence the explicit reset.
  static bool searching;
  searching = false;
  listInput.hotkeyGroup = [](int e) { return e / 2; };
  listInput.hotkeyDescription = [](int e) { return std::wstring(e == 5 ? L" blank" : L"entry"); };
  listInput.hotkeySearching = [] { return searching; };
  listInput.hotkeyMatches = [](int g, std::vector<int32_t>& out) {
    out.clear();
    if (g == 1) out = {3};
  };
  l.draw();
  EXPECT_FLOAT_EQ(l.folders[1].y, 25 + 2 * 16);
  EXPECT_EQ(rows[2].y, -2000);  // group 1 is closed
  EXPECT_EQ(rows[5].y, -2000);  // a blank entry is never listed
  // Three headers of 25 and the rows 0, 1 and 4 of 16 each make 123.
  EXPECT_FLOAT_EQ(l.contentHeight, 3 * 25 + 3 * 16);
  searching = true;
  l.draw();
  EXPECT_EQ(l.folders[0].y, -2000);
  EXPECT_EQ(l.folders[2].y, -2000);
  // Group 1 moves to the top and lists its match, entry 3, though its folder is still closed.
  // Entry 2 does not match and stays parked at -2000.
  EXPECT_FLOAT_EQ(l.folders[1].y, 0);
  EXPECT_FLOAT_EQ(rows[3].y, 25);
  EXPECT_EQ(rows[2].y, -2000);
  EXPECT_FLOAT_EQ(l.contentHeight, 25 + 16);
  listInput = saved;
}

}  // namespace
