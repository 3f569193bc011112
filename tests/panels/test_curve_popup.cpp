// The curve popup: a preset edited and stored lands in its slot, in slot 0
// and in the live curve, ticks the source, and links the curve to the
// control it was opened on; the hardness target stores the brush's curve,
// the colour-to-alpha target the filter's.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/input_curve.h"
#include "filters/filters_globals.h"
#include "panels/brush_dynamics/dynamics_popup.h"
#include "panels/curve_popup/curve_popup.h"
#include "panels/curve_window/curve_window.h"
#include "foundation/key_ids.h"
#include "panels/hardness/hardness_popup.h"
#include "ui/messages.h"
#include "ui/widgets/curve_editor.h"
#include "ui/window_ids.h"

namespace {

class CurvePopupTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    brushf.assign(2, _brush());
    currentBrush = 0;
    brush = &brushf[0];
    numberOfBrushes = 2;
    createObj_Menu_Controls(wnd[2]);
    createObj_Menu_Graph(wnd[3]);
    graphminis.assign(curvepopup::kSlots, _graphmini());
    setCurve(graphminis[7], {curvePoint(0, 0.8), curvePoint(1, 0.1)});
  }
  void TearDown() override {
    brush = savedBrush;
    for (_brush& b : brushf) b.destructor();  // the falloff the hardness curve rebuilt
    brushf.clear();
    numberOfBrushes = 0;
    graphminis.clear();
    curvepopup::lgraph = {};
    UiTest::TearDown();
  }
  _brush* savedBrush = nullptr;
};

TEST_F(CurvePopupTest, PresetEditedAndEscapedIsStoredEverywhere) {
  dynamics::open(1, 100, 100);
  ASSERT_TRUE(dynamics::takeCurve(0));  // pressure of the opacity control
  curvepopup::open(dynamics::curveTarget(), 100, 100);
  curvepopup::chooseSlot(7, kWndMenuGraph);
  _graph& e = curvepopup::editor();
  EXPECT_NEAR(e.points[0].y, 0.8, 1e-12);
  e.points[1].y = 0.3;  // the edit
  getMessage_Menu_Graph(wnd[3], kMsgCancel);
  const _graphminibase& live = brushf[0].ctrl[1].graph[kPressureGraph];
  ASSERT_EQ(live.count, 2);
  EXPECT_NEAR(live.points[1].y, 0.3, 1e-12);
  EXPECT_NEAR(graphminis[7].points[1].y, 0.3, 1e-12);
  EXPECT_NEAR(graphminis[0].points[1].y, 0.3, 1e-12);
  EXPECT_EQ(curvepopup::currentSlot(), 0);
  EXPECT_EQ(brushf[0].ctrl[1].graphEdited[kPressureGraph], 1);
  EXPECT_EQ(wnd[2].items[0].checked, 1);
  EXPECT_EQ(wnd[2].shown, 1);  // the dynamics popup comes back
  EXPECT_EQ(wnd[3].shown, 0);
  // The link keeps the control it was stored on.
  EXPECT_EQ(curvepopup::lgraph.on, 1);
  EXPECT_EQ(curvepopup::lgraph.target, 0);
  EXPECT_EQ(curvepopup::lgraph.control, 1);
  EXPECT_EQ(curvepopup::liveCurve(0, 0, curvepopup::lgraph.control), &live);
}

// Opened from the preferences dialog: the popup works on the global pressure
// curve, stores the edit there on OK and goes back to the dialog, leaving
// the brush and the curve window's link alone.
TEST_F(CurvePopupTest, GlobalPressureTargetStoresTheProgramCurveAndReturnsToPreferences) {
  struct Restore {
    ~Restore() { globalPressureCurve = _graphminibase(); }
  } restore;
  setCurve(globalPressureCurve, {curvePoint(0, 1), curvePoint(0.4, 0.7), curvePoint(1, 0)});
  const _graphminibase hardness = brushf[0].hardnessCurve;
  wnd[kWndSettings].shown = 1;
  wnd[kWndSettings].x = 400, wnd[kWndSettings].y = 30;
  curvepopup::openGlobalPressure(120, 140);
  EXPECT_EQ(wnd[kWndSettings].shown, 0);
  EXPECT_EQ(wnd[3].shown, 1);
  EXPECT_EQ(curvepopup::target(), curvepopup::kTargetPressure);
  _graph& e = curvepopup::editor();
  ASSERT_EQ(e.count, 3);
  EXPECT_NEAR(e.points[1].y, 0.7, 1e-12);
  e.points[1].y = 0.2;  // the edit
  getMessage_Menu_Graph(wnd[3], kMsgCancel);  // Escape keeps the edit like OK
  ASSERT_EQ(globalPressureCurve.count, 3);
  EXPECT_NEAR(globalPressureCurve.points[1].y, 0.2, 1e-12);
  EXPECT_NEAR(graphminis[0].points[1].y, 0.2, 1e-12);
  EXPECT_EQ(wnd[3].shown, 0);
  EXPECT_EQ(wnd[kWndSettings].shown, 1);
  EXPECT_EQ(irf->activeWnd, kWndSettings);
  EXPECT_FLOAT_EQ(wnd[kWndSettings].x, 400);
  EXPECT_EQ(wnd[2].shown, 0);
  EXPECT_EQ(curvepopup::lgraph.on, 0);
  EXPECT_EQ(brushf[0].hardnessCurve.count, hardness.count);
  EXPECT_EQ(brushf[0].ctrl[0].graphEdited[kPressureGraph], 0);
}

// Opened from the colour-to-alpha dialog: the edit goes into the filter's
// curve, and the dialog is the active window again.
TEST_F(CurvePopupTest, ColourToAlphaTargetStoresTheFilterCurveAndReturnsToItsDialog) {
  const _graphminibase saved = colortoalpha.curve;
  setCurve(colortoalpha.curve, {curvePoint(0, 1), curvePoint(0.5, 0.6), curvePoint(1, 0)});
  wnd[kWndColorToAlpha].shown = 1;
  wnd[kWndColorToAlpha].x = 300, wnd[kWndColorToAlpha].y = 40;
  curvepopup::openColourToAlpha(120, 140);
  EXPECT_EQ(wnd[3].shown, 1);
  EXPECT_EQ(curvepopup::target(), curvepopup::kTargetColourToAlpha);
  _graph& e = curvepopup::editor();
  ASSERT_EQ(e.count, 3);
  e.points[1].y = 0.25;
  _graphminibase live;
  ASSERT_TRUE(curvepopup::editedCurve(curvepopup::kTargetColourToAlpha, live));
  EXPECT_NEAR(live.points[1].y, 0.25, 1e-12);
  EXPECT_NEAR(colortoalpha.curve.points[1].y, 0.6, 1e-12);  // not stored yet
  getMessage_Menu_Graph(wnd[3], kMsgCancel);
  EXPECT_NEAR(colortoalpha.curve.points[1].y, 0.25, 1e-12);
  EXPECT_EQ(wnd[3].shown, 0);
  EXPECT_FALSE(curvepopup::editedCurve(curvepopup::kTargetColourToAlpha, live));
  EXPECT_EQ(irf->activeWnd, kWndColorToAlpha);
  EXPECT_FLOAT_EQ(wnd[kWndColorToAlpha].x, 300);
  EXPECT_EQ(wnd[2].shown, 0);
  colortoalpha.curve = saved;
}

TEST_F(CurvePopupTest, HardnessTargetStoresTheBrushCurve) {
  setCurve(graphminis[0], {curvePoint(0, 0), curvePoint(0.5, 0.5), curvePoint(1, 1)});
  curvepopup::open(curvepopup::kTargetHardness, 100, 100);
  EXPECT_GE(curvepopup::editor().barY, 150);
  getMessage_Menu_Graph(wnd[3], kMsgCancel);
  EXPECT_EQ(brushf[0].hardnessCurve.count, 3);
  EXPECT_EQ(wnd[3].shown, 0);
  EXPECT_EQ(wnd[2].shown, 0);
  EXPECT_EQ(curvepopup::lgraph.on, 0);
  EXPECT_EQ(curvepopup::liveCurve(7, 0, 1), nullptr);
}

}  // namespace

namespace {

TEST_F(CurvePopupTest, HardnessChoiceOfTheCurveOpensTheCurvePopup) {
  createObj_Hardness(wnd[66]);
  hardness::open(100, 100);
  brushf[0].hardnessCurveOn = 0;
  hardness::chooseMode(wnd[66], 0);  // Gaussian stays
  EXPECT_EQ(brushf[0].hardnessCurveOn, 0);
  EXPECT_EQ(wnd[66].shown, 1);
  hardness::chooseMode(wnd[66], -1);  // cancelled
  EXPECT_EQ(brushf[0].hardnessCurveOn, 0);
  setCurve(brushf[0].hardnessCurve, {curvePoint(0, 0), curvePoint(0.3, 0.9), curvePoint(1, 1)});
  hardness::chooseMode(wnd[66], 1);
  EXPECT_EQ(brushf[0].hardnessCurveOn, 1);
  EXPECT_EQ(wnd[66].shown, 0);
  EXPECT_EQ(wnd[3].shown, 1);
  EXPECT_EQ(curvepopup::target(), curvepopup::kTargetHardness);
  EXPECT_EQ(curvepopup::editor().count, 3);
}

}  // namespace

namespace {

// The curve window: slot 0 goes into the linked curve only while the link
// is on and its brush is current; other slots and no link change no brush.
TEST_F(CurvePopupTest, TheCurveWindowWritesTheLinkedCurveOnlyFromSlotZero) {
  createObj_Graph(wnd[kWndGraph]);
  const _graphminibase straight = brushf[0].ctrl[1].graph[kPressureGraph];
  struct Case {
    const char* what;
    curvepopup::_curvelink link;
    int slot;
    bool written;
  } cases[] = {
      {"linked, slot 0", {1, 0, 0, 1}, 0, true},
      {"no link", {0, 0, 0, 1}, 0, false},
      {"linked, slot 7", {1, 0, 0, 1}, 7, false},
      {"linked to another brush", {1, 0, 1, 1}, 0, false},
  };
  for (const Case& c : cases) {
    brushf[0].ctrl[1].graph[kPressureGraph] = straight;
    brushf[0].savePending = 0;
    curvepopup::open(0, 10, 10);
    curvepopup::chooseSlot(c.slot, kWndMenuGraph);
    curvepopup::lgraph = c.link;
    _graph& e = curvepopup::windowEditor();
    e.points[0].y = 0.25;  // an edit in the window, finished by the release
    graphTakeResult(kWndGraph);
    const _graphminibase& live = brushf[0].ctrl[1].graph[kPressureGraph];
    EXPECT_EQ(live.points[0].y == 0.25, c.written) << c.what;
    EXPECT_EQ(brushf[0].savePending == 1, c.written) << c.what;
    // Both editors show the slot the edit went into.
    EXPECT_NEAR(curvepopup::editor().points[0].y, 0.25, 1e-12) << c.what;
    EXPECT_NEAR(graphminis[size_t(c.slot)].points[0].y, 0.25, 1e-12) << c.what;
  }
}

// Target 20's drop-down: Gaussian leaves the curve and opens the hardness
// popup; the curve item and a cancel change nothing.
TEST_F(CurvePopupTest, TheHardnessDropDownSwitchesTheBrushToGaussian) {
  createObj_Hardness(wnd[66]);
  struct Case {
    int index;
    uint8_t curveOn;
    bool popupStays;
  } cases[] = {{0, 0, false}, {1, 1, true}, {-1, 1, true}};
  for (const Case& c : cases) {
    brushf[0].hardnessCurveOn = 1;
    wnd[66].shown = 0;
    curvepopup::open(curvepopup::kTargetHardness, 100, 100);
    curvepopup::chooseHardnessMode(wnd[3], c.index);
    EXPECT_EQ(brushf[0].hardnessCurveOn, c.curveOn) << c.index;
    EXPECT_EQ(wnd[3].shown == 1, c.popupStays) << c.index;
    EXPECT_EQ(wnd[66].shown == 1, !c.popupStays) << c.index;
  }
}

// Keys 1 to 4 and Del reach the editor of an open curve window or popup
// only, and the edit is stored at once.
TEST_F(CurvePopupTest, CurveKeysReachTheOpenEditorOnly) {
  createObj_Graph(wnd[kWndGraph]);
  setCurve(graphminis[0], {curvePoint(0, 1), curvePoint(0.5, 0.4), curvePoint(1, 0)});
  curvepopup::open(0, 10, 10);
  _graph& e = curvepopup::editor();
  e.selected = 1;
  EXPECT_FALSE(curvepopup::editorKey(kWndLayers, kKeyDel));
  EXPECT_FALSE(curvepopup::editorKey(kWndMenuGraph, kKeyA));
  wnd[kWndGraph].shown = 0;
  EXPECT_FALSE(curvepopup::editorKey(kWndGraph, kKeyDel));
  EXPECT_TRUE(curvepopup::editorKey(kWndMenuGraph, kKeyDigit2));
  EXPECT_EQ(e.points[1].type, 1);
  EXPECT_EQ(graphminis[0].points[1].type, 1);
  EXPECT_TRUE(curvepopup::editorKey(kWndMenuGraph, kKeyDel));
  EXPECT_EQ(e.count, 2);
  EXPECT_EQ(graphminis[0].count, 2);
  EXPECT_EQ(curvepopup::windowEditor().count, 2);
}

}  // namespace
