// The brush change and the commands around it, driven as the artist drives
// them: the B and E keys and a brush's own chord through the keyboard, the
// scroll of the brush list to the current brush, and the dynamics on/off
// mode over the brush panel's sliders.
#include "keyboard_test_support.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/test_support.h"
#include "../document/layer_fixture.h"
#include "app/app_globals.h"
#include "app/commands.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/hotkey_ids.h"
#include "foundation/key_ids.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "library/brush_categories.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "panels/brush_settings/brush_settings_panel.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/slider.h"
#include "ui/ui_globals.h"
#include "ui/widgets/layer_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/window_ids.h"
#include "ui/window_scale.h"
#include "ui/wnd.h"

// The keyboard's world with the Brushes panel (window 11) and the brush
// panel (window 0), and a library of one category of 30 brushes in a list
// much longer than the panel, plus a second category of one brush.
class BrushCommandTest : public KeybTest {
 protected:
  static constexpr int kBrushes = 30;
  void SetUp() override {
    KeybTest::SetUp();
    if (IsSkipped()) return;
    useWindowKinds();
    for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
    tool = maintool = kToolBrush;
    cureraser = -1;
    recbru.clear();

    brgroups.groups.assign(2, _brushgroup{});
    brgroups.count = 2;
    for (int g = 0; g < 2; g++) brgroups.groups[size_t(g)].arrange = g;
    brushf.assign(kBrushes + 1, _brush{});
    numberOfBrushes = kBrushes + 1;
    for (int i = 0; i <= kBrushes; i++) {
      _brush& b = brushf[size_t(i)];
      b.name = L"Brush " + std::to_wstring(i);
      b.group = i == kBrushes ? 1 : 0;
      b.arrange = i == kBrushes ? 0 : i;
      b.tipKind = 1;
    }
    currentGroup = 0;
    currentBrush = 0;
    brush = &brushf[0];

    _wnd& p = wnd[kWndBrushes];
    p.x = 100, p.y = 100, p.w = 240, p.h = 423, p.captionH = 23, p.shown = 1, p.zoom = 1;
    createObj_Brushes(p);
    brushesListMade = true;
  }

  void TearDown() override {
    if (wnd) {
      brgroups.groups.clear();
      brgroups.count = 0;
      cureraser = -1;
      recbru.clear();
      keyb.releaseAllKeys();
      currentBrush = 0;
    }
    KeybTest::TearDown();
    tool = maintool = kToolBrush;
  }

  static _definekeybase chordOf(int k) { return keybtest::chord({k}); }

  _sheet& list() { return brushesPanelList(); }
  // The top of brush i's row in the list as the panel lays it out now.
  float rowTop(int i) {
    wnd[kWndBrushes].getWidthHeight();
    return list().brushItems[i].y;
  }
};

TEST_F(BrushCommandTest, AnIndexPastEitherEndSelectsTheNearestBrush) {
  struct Case {
    int asked, current;
  } cases[] = {{kBrushes + 7, kBrushes}, {kBrushes, kBrushes}, {-3, 0}, {12, 12}};
  for (const Case& c : cases) {
    brtool.brbundle = {1, 2};
    maintool = kToolEyedropper;
    toolcursor = 7;
    cmd::brushChange(c.asked);
    EXPECT_EQ(currentBrush, c.current) << c.asked;
    EXPECT_EQ(brush, &brushf[size_t(c.current)]) << c.asked;
    EXPECT_NE(brush->falloff, nullptr) << "the round tip's falloff is built";
    EXPECT_TRUE(brtool.brbundle.empty()) << "the multi-selection is emptied";
    EXPECT_EQ(maintool, kToolBrush);
    EXPECT_EQ(toolcursor, 3);
  }
}

TEST_F(BrushCommandTest, BAfterEReturnsToTheLastPaintBrush) {
  constexpr int kPaint = 4, kEraser = 9;
  brushf[kEraser].name = L"Soft Eraser sharp";
  cmd::brushChange(kPaint);
  tap(kKeyE);
  EXPECT_EQ(currentBrush, kEraser);
  EXPECT_EQ(brushf[kEraser].eraser, 1) << "the eraser brush is marked erasing";
  EXPECT_EQ(irf->lastBrush, kPaint);
  EXPECT_EQ(maintool, kToolBrush);
  // A second E keeps the eraser, and the brush painted with before it.
  tap(kKeyE);
  EXPECT_EQ(currentBrush, kEraser);
  EXPECT_EQ(irf->lastBrush, kPaint);
  tap(kKeyB);
  EXPECT_EQ(currentBrush, kPaint);
  EXPECT_EQ(tool, kToolBrush);
  // B on a paint brush keeps it.
  tap(kKeyB);
  EXPECT_EQ(currentBrush, kPaint);

  // A double brush's partner is no brush to come back to.
  constexpr int kOther = 6;
  brushf[kBrushes].group = -2;
  brushf[kBrushes].mainBrush = kOther;
  cmd::brushChange(kOther);
  cmd::brushChange(kBrushes);
  EXPECT_EQ(irf->lastBrush, kOther);
  tap(kKeyE);
  EXPECT_EQ(currentBrush, kEraser);
  EXPECT_EQ(irf->lastBrush, kOther);
  tap(kKeyB);
  EXPECT_EQ(currentBrush, kOther);
}

TEST_F(BrushCommandTest, ABrushsChordMakesItCurrentAndAgainScrollsTheListToIt) {
  constexpr int kFar = 25;
  brushf[kFar].hotkey = chordOf(kKeyP);
  ASSERT_EQ(rowTop(kFar) > list().height, true) << "the row starts out of view";
  tap(kKeyP);
  EXPECT_EQ(currentBrush, kFar);
  EXPECT_EQ(maintool, kToolBrush);
  tap(kKeyP);
  EXPECT_EQ(currentBrush, kFar);
  const float top = rowTop(kFar), h = list().brushItems[kFar].height;
  EXPECT_GT(top, 0);
  EXPECT_LT(top + h, list().height) << "the row is in view";

  // Brushes the list does not show do not react: another category, and a
  // member of a closed folder.
  brushf[kBrushes].hotkey = chordOf(kKeyK);
  tap(kKeyK);
  EXPECT_EQ(currentBrush, kFar);
  EXPECT_EQ(cmd::brushListPosition(kBrushes), -1);
  brushf[2].isFolder = 1;
  brushf[2].folderOpen = 0;
  brushf[3].folder = 2;
  brushf[3].hotkey = chordOf(kKeyJ);
  EXPECT_EQ(cmd::brushListPosition(3), -1);
  EXPECT_EQ(cmd::brushListPosition(4), 3) << "the closed folder's member takes no row";
  tap(kKeyJ);
  EXPECT_EQ(currentBrush, kFar);
}

TEST_F(BrushCommandTest, CenteringKeepsAVisibleRowAndNeverScrollsPastTheEnds) {
  rowTop(0);
  const float H = list().height, K = list().contentHeight;
  ASSERT_GT(K, 2 * H) << "the list is longer than its panel";
  const float end = H - K;
  struct Case {
    int current;
    float scroll, expected;  // NAN: the row comes to the middle
  } cases[] = {
      {1, 0, 0},              // in view: left as it is
      {kBrushes - 1, 0, end},  // the last row: the end of the list, no further
      {0, end, 0},             // the first row: the top, no further
      {15, 0, NAN},
      {15, end, NAN},
  };
  for (const Case& c : cases) {
    pointCurrentBrushAt(c.current);
    list().scroll = c.scroll;
    cmd::centerSheetOnCur(kWndBrushes);
    if (std::isnan(c.expected)) {
      const float top = rowTop(c.current), h = list().brushItems[c.current].height;
      EXPECT_NEAR(top, (H - h) / 2, 0.01) << c.current << " from " << c.scroll;
    } else {
      EXPECT_FLOAT_EQ(list().scroll, c.expected) << c.current << " from " << c.scroll;
    }
    EXPECT_LE(list().scroll, 0);
    EXPECT_GE(list().scroll, end);
  }
  // A brush in a closed folder brings its folder into view.
  brushf[20].isFolder = 1;
  brushf[20].folderOpen = 0;
  brushf[21].folder = 20;
  pointCurrentBrushAt(21);
  list().scroll = 0;
  cmd::centerSheetOnCur(kWndBrushes);
  const float top = rowTop(20);
  EXPECT_GT(top, 0);
  EXPECT_LT(top, H);
}

TEST_F(BrushCommandTest, HeldOverASliderAClickSwitchesItsDynamics) {
  _wnd& panel = wnd[kWndBrush];
  panel.x = 0, panel.y = 54, panel.w = 250, panel.h = 700, panel.shown = 1, panel.zoom = 1;
  createObj_Brush(panel);
  panel.w = 250;
  // Drawn once, as the interface draws it before the artist reaches it.
  setCurrentWnd(kWndBrush);
  panel.drawObjects();
  setCurrentWnd(-1);
  // Slider 1 (opacity) drives dynamics control 1.
  _polzun& opacity = panel.polzuns[1];
  ASSERT_GT(opacity.y, -1000) << "the opacity slider is laid out";
  ASSERT_TRUE(opacity.hasControlButton);
  keyb.entries[kHkSliderDynamics].chord = chordOf(kKeyU);
  const float s = Scale(kWndBrush);
  // The pointer moves to (x, y) of the panel, as the event loop reports it.
  auto moveTo = [&](float x, float y) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = mousestartx = panel.x + s * x, mousey = mousestarty = panel.y + s * y;
    irf->sendMessage(kMsgMove);
  };
  const _button& dynamics = opacity.controlButton;

  // Held over the caption, the key starts nothing; moved onto the slider
  // with the key still held, the mode starts.
  moveTo(panel.w / 2, 5);
  ASSERT_EQ(irf->activeWnd, kWndBrush);
  press(kKeyU);
  EXPECT_NE(tool, kToolDynamicsToggle);
  moveTo(dynamics.x + dynamics.w / 2, dynamics.y + dynamics.h / 2);
  EXPECT_EQ(tool, kToolDynamicsToggle);

  // The press on the slider's dynamics button switches its control, and
  // opens no dynamics popup.
  const uint8_t before = brush->ctrl[1].off;
  irf->sendMessage(kMsgLeftDown);
  EXPECT_NE(brush->ctrl[1].off, before) << "the press switched the control";
  EXPECT_FALSE(wnd[2].shown) << "the dynamics popup stays closed";
  irf->sendMessage(kMsgLeftUp);

  // Let go, the key leaves the mode at the next move.
  release(kKeyU);
  moveTo(dynamics.x + dynamics.w / 2 + 1, dynamics.y + dynamics.h / 2);
  EXPECT_NE(tool, kToolDynamicsToggle);
  const uint8_t now = brush->ctrl[1].off;
  irf->sendMessage(kMsgLeftDown);
  irf->sendMessage(kMsgLeftUp);
  EXPECT_EQ(brush->ctrl[1].off, now) << "a plain click does not switch the control";
}

// The layers panel (window 9) over a stack taller than the panel, with a
// closed folder in the middle.
class LayerCentringTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    if (!wnd) return;  // skipped without GL
    registerWindowKinds();
    irf = new _INTERFACE;
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    std::vector<_stackrow> rows;
    for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) rows.push_back({n, 'l'});
    rows.push_back({"inside", 'l', "closed"});
    rows.push_back({"closed", 'F'});
    for (const char* n : {"k", "l", "m", "n", "o", "p", "q", "r", "s", "t"}) rows.push_back({n, 'l'});
    build(rows);
    _wnd& p = wnd[kWndLayers];
    p.x = 100, p.y = 100, p.w = 200, p.h = 423, p.captionH = 23, p.shown = 1, p.zoom = 1;
    createObj_Layers(p);
  }
  void TearDown() override {
    if (wnd) setWndSheets(kWndLayers, nullptr, 0);
    delete irf;
    irf = nullptr;
    LayerFixture::TearDown();
  }
  _sheet& list() { return layersPanelList(); }
  float rowTop(const std::string& name) {
    wnd[kWndLayers].getWidthHeight();
    return list().layerItems[S(name)].y;
  }
};

TEST_F(LayerCentringTest, TheCurrentLayerOrItsClosedFolderComesIntoView) {
  rowTop("t");
  const float H = list().height, K = list().contentHeight;
  ASSERT_GT(K, H) << "the stack is taller than the panel";
  // The top row is current and in view: nothing moves.
  list().scroll = 0;
  cmd::centerSheetOnCur(kWndLayers);
  EXPECT_FLOAT_EQ(list().scroll, 0);
  // The bottom layer: the list's end, no further.
  d().currentLayer = S("a");
  cmd::centerSheetOnCur(kWndLayers);
  EXPECT_FLOAT_EQ(list().scroll, H - K);
  // A layer in the closed folder: the folder's row is shown.
  d().currentLayer = S("inside");
  list().scroll = 0;
  cmd::centerSheetOnCur(kWndLayers);
  const float top = rowTop("closed");
  EXPECT_GT(top, 0);
  EXPECT_LT(top, H);
  EXPECT_LE(list().scroll, 0);
  EXPECT_GE(list().scroll, H - K);
}
