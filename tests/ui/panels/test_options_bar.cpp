// The tool options bar: which row shows, where its controls go, the
// selection-mode switch, the sample flags and the modal OK and cancel.
#include "../ui_fixture.h"
#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/crop_tool.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "panels/layers/layer_panel_state.h"
#include "panels/layers/layers_panel.h"
#include "selection/fills.h"
#include "selection/lasso_tool.h"
#include "selection/selection_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/widgets/slider.h"
#include "ui/window_table.h"

namespace {

using namespace optionsbar;

bool cropOn = false, liquifyOn = false;

// Drives the real bar, window 18, without a visible frame. A test sets the globals the bar reads
// (maintool, selopt, irf), calls layout() so that the row places its controls, and then reads
// their positions or clicks them. What the bar wants done outside itself goes through the actions
// table, whose entries tests replace with small recorders. Positions are those of the last layout,
// so a change of state needs another layout() before anything is read.
class OptionsBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The whole table is copied before any hook is replaced and put back in TearDown, so a test
    // may overwrite entries without cleaning up after itself.
    saved = actions;
    actions.cropActive = [] { return cropOn; };
    actions.liquifyActive = [] { return liquifyOn; };
    cropOn = liquifyOn = false;
    selopt = _selopt{};
    // Only the place of the window matters to the tests: the size given here is replaced at
    // layout, for example by a width of 171 with the pan tool.
    _wnd& b = panel(18, 300, 200, 400, 43);
    b.captionH = 14;
    wndRow(18).create(b);
    // Tests start with a floating bar. Docking changes the width and the number of lines, so a
    // test that docks it sets this flag itself.
    irf->barDockedTop = 0;
  }
  void TearDown() override {
    actions = saved;
    // Deleting null does nothing, so tests that never call open() pass through here too. Clearing
    // the pointer matters because other tests rely on a null doc meaning that no document is open.
    delete[] doc;
    doc = nullptr;
    cd = 1;
    UiTest::TearDown();
  }
  // Runs the row's own draw with layoutOnly set, so the positions come from the same code that
  // paints the bar. The flag is cleared at once, so that a later draw is a full one.
  void layout() {
    _wnd& b = wnd[18];
    b.layoutOnly = 1;
    wndRow(18).draw(b);
    b.layoutOnly = 0;
  }
  // Controls that don't belong to the current row are parked far above the window, below y =
  // -1000. That coordinate is how the tests tell whether a control is offered.
  bool placed(int i) { return wnd[18].buttons[size_t(i)].y > -1000; }
  // Collects the placed buttons from number 3 upwards in ascending order, so an expected list must
  // be ascending too or be sorted before the comparison.
  std::vector<int> placedButtons() {
    std::vector<int> out;
    for (int i = 3; i < kButtonCount; i++)
      if (placed(i)) out.push_back(i);
    return out;
  }
  // Lays the bar out first, so the press goes where the button is now. Button positions are
  // relative to the window, hence the added window origin. Clicking a button that is not in the
  // row is allowed: its parked position puts the press far above the bar, where it hits nothing.
  void click(int i) {
    layout();
    const _button& b = wnd[18].buttons[size_t(i)];
    moveTo(wnd[18].x + b.x + b.w / 2, wnd[18].y + b.y + b.h / 2);
    press(wnd[18].x + b.x + b.w / 2, wnd[18].y + b.y + b.h / 2);
    release();
  }
  // The array belongs to TearDown, which frees it. Call this at most once in a test, since a
  // second call would replace the pointer without freeing the first array. The tests check for a
  // GL context before they come here.
  _DOCUMENT& open(int width, int height) {
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(width, height, 1);
    return doc[1];
  }
  Actions saved;
};

// Each row gives the current tool, the button pressed and the expected tool, mode and cursor.
// Modes are 0 new, 1 add, 2 subtract and 3 intersect. Pressing the button of the mode already in
// force returns to the plain tool with mode 0, as with wand-intersect plus intersect. The
// polygonal flag changes just the cursor here: lasso plus add gives cursor 28 with it and 20
// without.
TEST(OptionsBarModes, SwitchTable) {
  struct Case {
    int tool, button;
    bool polygonal;
    ModeChoice want;
  };
  const Case cases[] = {
      {kToolWand, kBtnModeIntersect, false, {kToolWandIntersect, 3, 39}},
      {kToolWandIntersect, kBtnModeIntersect, false, {kToolWand, 0, 10}},
      {kToolLasso, kBtnModeAdd, true, {kToolLassoAdd, 1, 28}},
      {kToolLasso, kBtnModeAdd, false, {kToolLassoAdd, 1, 20}},
      {kToolLassoAdd, kBtnModeAdd, true, {kToolLasso, 0, 26}},
      {kToolLassoAdd, kBtnModeSubtract, true, {kToolLassoSubtract, 2, 27}},
      {kToolRectSelectAdd, kBtnModeAdd, false, {kToolRectSelect, 0, 15}},
      {kToolRectSelect, kBtnModeSubtract, false, {kToolRectSelectSubtract, 2, 16}},
      {kToolRectSelectSubtract, kBtnModeIntersect, false, {kToolRectSelectIntersect, 3, 38}},
      {kToolWandAdd, kBtnModeSubtract, false, {kToolWandSubtract, 2, 12}},
  };
  for (const Case& c : cases) {
    ModeChoice got{};
    ASSERT_TRUE(modeSwitch(c.tool, c.button, c.polygonal, &got)) << c.tool << " " << c.button;
    EXPECT_EQ(got.tool, c.want.tool) << c.tool << " " << c.button;
    EXPECT_EQ(got.mode, c.want.mode) << c.tool << " " << c.button;
    EXPECT_EQ(got.cursor, c.want.cursor) << c.tool << " " << c.button;
  }
  // The two ways to be refused: a tool that has no selection modes, and a button that is not a
  // mode button.
  ModeChoice none{};
  EXPECT_FALSE(modeSwitch(kToolBrush, kBtnModeAdd, false, &none));
  EXPECT_FALSE(modeSwitch(kToolWand, kBtnUndo, false, &none));
}

// flipSample(true) flips the reference flag and flipSample(false) the all-layers flag; switching
// one on clears the other. Written as (reference, all), the test goes from (1, 0) to (0, 1), to
// (1, 0) and then to (0, 0), because switching a flag off does not switch its partner on.
TEST(OptionsBarSamples, FlagsExcludeEachOtherAndMayBothBeClear) {
  selopt = _selopt{};
  selopt.sampleReference = 1, selopt.sampleAll = 0;
  flipSample(false);
  EXPECT_EQ(selopt.sampleAll, 1);
  EXPECT_EQ(selopt.sampleReference, 0);
  flipSample(true);
  EXPECT_EQ(selopt.sampleReference, 1);
  EXPECT_EQ(selopt.sampleAll, 0);
  flipSample(true);
  EXPECT_EQ(selopt.sampleReference, 0);
  EXPECT_EQ(selopt.sampleAll, 0);
  selopt = _selopt{};
}

// Compares the two frames with the pan tool, whose row is just undo and redo. Floating, the bar
// fits its content; docked, it spans the 1920 pixel screen in the window's own scaled units, and
// the buttons move right to make room.
TEST_F(OptionsBarTest, FloatingAndDockedFrame) {
  maintool = kToolPan;
  layout();
  EXPECT_EQ(wnd[18].w, 171);
  EXPECT_EQ(wnd[18].h, 43);
  // Copied by value, because the docked layout below writes new positions into the same button.
  const float floatingUndo = wnd[18].buttons[kBtnUndo].x;
  EXPECT_EQ(placedButtons(), (std::vector<int>{kBtnUndo, kBtnRedo}));
  irf->barDockedTop = 1;
  layout();
  EXPECT_EQ(wnd[18].w, 1920 / Scale(18) + 1);
  EXPECT_EQ(wnd[18].buttons[kBtnUndo].x - floatingUndo, 247);
  EXPECT_EQ(wnd[18].buttons[kBtnRedo].x, 254 + 74 - 38);
  // A floating fill row takes a second line.
  irf->barDockedTop = 0;
  maintool = kToolFill;
  layout();
  EXPECT_EQ(wnd[18].h, 86);
}

// A running crop or liquify decides the row before the tool does: brush and lasso give the same
// list while cropping, and the lasso loses its mode buttons under liquify. No document is open, so
// the buttons that need a selection stay out of the lists.
TEST_F(OptionsBarTest, RowsByState) {
  struct Case {
    int tool;
    bool crop, liquify;
    std::vector<int> want;
  };
  const Case cases[] = {
      {kToolBrush, true, false, {kBtnOk, kBtnCancel, kBtnMagnet}},
      {kToolLasso, true, false, {kBtnOk, kBtnCancel, kBtnMagnet}},
      {kToolLasso, false, true, {kBtnUndo, kBtnRedo}},
      {kToolRectSelect, false, false,
       {kBtnUndo, kBtnRedo, kBtnRect, kBtnEllipse, kBtnProportions, kBtnModeAdd, kBtnModeSubtract,
        kBtnModeIntersect}},
      {kToolWand, false, false,
       {kBtnUndo, kBtnRedo, kBtnModeAdd, kBtnModeSubtract, kBtnAntialias, kBtnModeIntersect}},
  };
  for (const Case& c : cases) {
    maintool = c.tool, cropOn = c.crop, liquifyOn = c.liquify;
    layout();
    std::vector<int> want = c.want;
    // The expected lists are written in a readable order, while placedButtons() returns ascending
    // numbers.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(placedButtons(), want) << c.tool << " crop " << c.crop << " liquify " << c.liquify;
  }
}

TEST_F(OptionsBarTest, PickerAndSampleCheckButtonsFlipTheirFlags) {
  // ASSERT_GT returns from the enclosing function, which must return void. Here that is the
  // lambda, so a check button that is not placed skips its own press but not the rest of the test.
  auto clickCheck = [this](int i) {
    layout();
    const _cheackbtn& c = wnd[18].checkButtons[size_t(i)];
    ASSERT_GT(c.y, -1000) << i;
    moveTo(wnd[18].x + c.x + 5, wnd[18].y + c.y + c.h / 2);
    press(wnd[18].x + c.x + 5, wnd[18].y + c.y + c.h / 2);
    release();
  };
  maintool = kToolEyedropper;
  irf->pickOption = 0;
  pickBar = 1;
  clickCheck(kCheckPickLayerOnly);
  EXPECT_EQ(irf->pickOption, 1);
  clickCheck(kCheckPickBar);
  EXPECT_EQ(pickBar, 0);
  EXPECT_EQ(irf->pickOption, 1);
  pickBar = 1;
  maintool = kToolFill;
  // Starting with the reference flag set lets a single click show both effects: the all-layers
  // flag goes on and the reference flag goes off.
  selopt.sampleReference = 1, selopt.sampleAll = 0;
  clickCheck(kCheckSampleAll);
  EXPECT_EQ(selopt.sampleAll, 1);
  EXPECT_EQ(selopt.sampleReference, 0);
}

TEST_F(OptionsBarTest, CropRowFlipsDeleteOutsideAndSnappingBesideOkAndCancel) {
  // Static so that the capture-free hook can reach it. A static keeps its value if the test is run
  // again in the same process, so it is reset by hand rather than by an initialiser.
  static int cropped;
  cropped = 0;
  actions.cropOk = [] { ++cropped; };
  cropOn = true;
  crop.deleteOutside = false;
  lsnap.enabled = 1;
  layout();
  // These are references into the window's own arrays, so they show the new values after every
  // later layout.
  const _cheackbtn& check = wnd[18].checkButtons[kCheckDeleteOutside];
  const _button& cancel = wnd[18].buttons[kBtnCancel];
  const _button& magnet = wnd[18].buttons[kBtnMagnet];
  // Pins the order of the row from left to right: cancel, the delete-outside check, then the
  // magnet, with the bar ending 36 units after the magnet's left edge.
  EXPECT_EQ(check.x, cancel.x + 83);
  EXPECT_FALSE(check.on);
  EXPECT_GT(magnet.x, check.x + check.w);
  EXPECT_TRUE(magnet.pressed);
  EXPECT_EQ(wnd[18].w, magnet.x + 36);
  const float cx = wnd[18].x + check.x + 5, cy = wnd[18].y + check.y + check.h / 2;
  moveTo(cx, cy);
  press(cx, cy);
  release();
  EXPECT_TRUE(crop.deleteOutside);
  layout();
  EXPECT_TRUE(wnd[18].checkButtons[kCheckDeleteOutside].on);
  click(kBtnMagnet);
  EXPECT_EQ(lsnap.enabled, 0);
  EXPECT_FALSE(wnd[18].buttons[kBtnMagnet].pressed);
  EXPECT_EQ(cropped, 0);  // neither option confirms the crop
  click(kBtnOk);
  EXPECT_EQ(cropped, 1);
  EXPECT_TRUE(crop.deleteOutside);  // the crop reads it; the option stays
  // The fixture's TearDown restores the hooks but not the crop and snapping globals, so the test
  // sets them itself before it ends.
  crop.deleteOutside = false;
  lsnap.enabled = 1;
}

// The hook receives the button number less 45, so button 50 reports 5 and button 46 reports 1. The
// value -1 means that the hook was not called.
TEST_F(OptionsBarTest, AlignButtonsActOnlyWhenTheLayersCanBeAligned) {
  static int aligned;
  aligned = -1;
  actions.align = [](int how) { aligned = how; };
  tool = maintool = kToolMoveLayer;
  layout();  // no document: nothing to align
  EXPECT_EQ(wnd[18].buttons[48].iconColor.r, irf->themeColors[kThemeGRAY].r);
  click(45);
  EXPECT_EQ(aligned, -1);
  // The skip comes after the half that needs no document, so the greyed icon and the ignored click
  // are checked even on a machine without GL.
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  open(64, 64);
  click(50);
  EXPECT_EQ(aligned, 5);  // bottom
  click(46);
  EXPECT_EQ(aligned, 1);  // horizontal centre
}

// A running transform takes over the row whatever the tool is; the brush is chosen to show that.
// The command hook is handed the number of the button pressed.
TEST_F(OptionsBarTest, TransformRowOffersItsCommandsAndNothingElse) {
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  static int command;
  command = -1;
  actions.transformCommand = [](int b) { command = b; };
  _DOCUMENT& d = open(64, 64);
  d.cut.active = 1;
  d.cut.proportionSwitch = 1;
  maintool = kToolBrush;
  lsnap.enabled = 1;
  layout();
  // Nothing lifted: no warp button, and "Handles" lit.
  EXPECT_EQ(placedButtons(), (std::vector<int>{14, 15, 16, 17, kBtnOk, kBtnCancel, 20, kBtnProportions,
                                               kBtnCorner, kBtnFrameOnly, kBtnMagnet, kBtnAnchor}));
  EXPECT_TRUE(wnd[18].buttons[kBtnFrameOnly].pressed);
  EXPECT_EQ(wnd[18].buttons[kBtnFrameOnly].h, 20);
  // The frame-only button stands between the anchor and the magnet, although the list above is in
  // order of number and not of position.
  EXPECT_GT(wnd[18].buttons[kBtnFrameOnly].x, wnd[18].buttons[kBtnAnchor].x);
  EXPECT_LT(wnd[18].buttons[kBtnFrameOnly].x, wnd[18].buttons[kBtnMagnet].x);
  EXPECT_TRUE(wnd[18].buttons[kBtnProportions].pressed);
  EXPECT_FALSE(wnd[18].buttons[kBtnCorner].pressed);
  EXPECT_GT(wnd[18].buttons[kBtnProportions].x, wnd[18].buttons[kBtnCancel].x + 60);
  click(17);
  EXPECT_EQ(command, 17);
  // Undo is parked, so this press lands above the bar and the 17 recorded by the previous click
  // must still be there.
  click(kBtnUndo);  // not offered while the transform runs
  EXPECT_EQ(command, 17);
  for (int b : {kBtnProportions, kBtnCorner, kBtnAnchor, kBtnFrameOnly}) {
    click(b);
    EXPECT_EQ(command, b);
  }
  // The frame-only button is lit while no pixels are lifted and goes out once they are, so its
  // state is worked out again at layout.
  d.cut.pixelsLifted = 1;
  layout();
  EXPECT_FALSE(wnd[18].buttons[kBtnFrameOnly].pressed);
  d.cut.pixelsLifted = 0;
  click(kBtnMagnet);
  EXPECT_EQ(lsnap.enabled, 0);
  lsnap.enabled = 1;
  d.cut.active = 0;
  d.cut.proportionSwitch = 0;
}

TEST_F(OptionsBarTest, WarpListsAnswerTheirActionsAndACancelledListChangesNothing) {
  static int mirror, preset;
  mirror = preset = -1;
  actions.warpMirror = [](int c) { mirror = c; };
  actions.warpPreset = [](int m) { preset = m; };
  _combobox& combo = irf->combobox;
  // Imitates the shared drop-down: it fills in who asked, which list it was and the chosen entry,
  // then sends the window the message that a choice was made. A result of -1 means that the list
  // was cancelled.
  auto answer = [&](int tag, int result) {
    combo.owner = 18, combo.tag = tag, combo.result = result;
    wndRow(18).message(wnd[18], kMsgComboChosen);
  };
  answer(kTagWarpMirror, -1);
  answer(kTagWarpPreset, -1);
  EXPECT_EQ(mirror, -1);
  EXPECT_EQ(preset, -1);
  answer(kTagWarpMirror, 3);
  EXPECT_EQ(mirror, 3);
  answer(kTagWarpPreset, 4);
  EXPECT_EQ(preset, 4);
  // The hook must not run for an entry beyond the presets, so the 4 from the previous answer
  // stays.
  answer(kTagWarpPreset, 7);  // no such preset
  EXPECT_EQ(preset, 4);
  combo.owner = -1;
}

// The chosen entry is stored directly as the action number, and the item's text follows at the
// next layout: action 0 reads text 107 and action 3 reads text 296.
TEST_F(OptionsBarTest, LassoActionListNamesAndSetsTheActionAfterClosing) {
  tool = maintool = kToolLasso;
  irf->lassoAutoAction = 0;
  layout();
  const _cheack& item = wnd[18].items[kItemLassoAction];
  ASSERT_GT(item.y, -1000);
  EXPECT_EQ(item.text, locText(107));
  EXPECT_GT(wnd[18].buttons[kBtnAntialias].x, item.x + item.w);
  _combobox& combo = irf->combobox;
  auto answer = [&](int result) {
    combo.owner = 18, combo.tag = kTagLassoAction, combo.result = result;
    wndRow(18).message(wnd[18], kMsgComboChosen);
  };
  answer(3);
  EXPECT_EQ(irf->lassoAutoAction, 3);
  answer(-1);
  EXPECT_EQ(irf->lassoAutoAction, 3);
  layout();
  EXPECT_EQ(wnd[18].items[kItemLassoAction].text, locText(296));
  // The item opens the list of the five actions under itself.
  combo.owner = -1;
  const float x = wnd[18].x + item.x + 5, y = wnd[18].y + item.y + item.h / 2;
  moveTo(x, y);
  press(x, y);
  release();
  // The owner was set to -1 just before the press, so finding 18 here proves that this click
  // opened the list and that it is not left over from the answers above.
  EXPECT_EQ(combo.owner, 18);
  EXPECT_EQ(combo.tag, kTagLassoAction);
  irf->lassoAutoAction = 0;
  combo.owner = -1;
}

// With an active selection the pan tool offers deselect but neither transform nor delete; the wand
// offers the three of them. The second half runs the mode switch through real clicks, which must
// update the tool, the cursor and irf->wandMode together.
TEST_F(OptionsBarTest, SelectionActionsAndModeClicks) {
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  _DOCUMENT& d = open(64, 64);
  d.selectionActive = 1;
  maintool = kToolPan;
  layout();
  EXPECT_TRUE(placed(kBtnDeselect));
  EXPECT_FALSE(placed(kBtnTransformSelection));
  EXPECT_FALSE(placed(kBtnDeleteSelected));
  tool = maintool = kToolWand;
  layout();
  EXPECT_TRUE(placed(kBtnTransformSelection) && placed(kBtnDeleteSelected) && placed(kBtnDeselect));
  for (int spare : {13, 21, 24}) EXPECT_FALSE(placed(spare)) << spare;
  // Intersect twice with the wand: back to a new-selection wand.
  click(kBtnModeIntersect);
  EXPECT_EQ(maintool, kToolWandIntersect);
  EXPECT_EQ(irf->wandMode, 3);
  click(kBtnModeIntersect);
  EXPECT_EQ(maintool, kToolWand);
  EXPECT_EQ(toolcursor, 10);
  EXPECT_EQ(irf->wandMode, 0);
}

TEST_F(OptionsBarTest, PolygonOkSelectsTheTriangleAndCancelKeepsTheSelection) {
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  _DOCUMENT& d = open(100, 100);
  selopt.antialias = 0;
  selopt.polygonal = 1;
  tool = maintool = kToolLasso;
  // Places the three corners (10, 10), (90, 10) and (90, 90) and leaves the outline open. While it
  // is open the row shrinks to OK and cancel.
  auto polygon = [&d] {
    for (const double* p : {(const double[]){10, 10}, (const double[]){90, 10}, (const double[]){90, 90}})
      lassoPress(d, p[0], p[1], 1.0f, true, true, kToolLasso);
  };
  polygon();
  layout();
  EXPECT_EQ(placedButtons(), (std::vector<int>{kBtnOk, kBtnCancel}));
  click(kBtnOk);
  // An assertion and not an expectation, because the lines below read the mask through this
  // pointer.
  ASSERT_TRUE(d.selection);
  EXPECT_FALSE(d.cut.lassoOpen);
  // The mask is stored row by row, 100 bytes to a row, so this is x = 80, y = 20. The triangle
  // covers the part where x is greater than y, so this point is selected and its mirror at x = 20,
  // y = 80 is not. Antialiasing is off, which leaves plain 255 and 0.
  EXPECT_EQ(d.selection[size_t(20) * 100 + 80], 255);  // inside the triangle
  EXPECT_EQ(d.selection[size_t(80) * 100 + 20], 0);    // outside it
  // Cancel: the points go, the selection stays.
  polygon();
  click(kBtnCancel);
  EXPECT_FALSE(d.cut.lassoOpen);
  EXPECT_EQ(d.cut.lassoCount(), 0);
  EXPECT_EQ(d.selection[size_t(20) * 100 + 80], 255);
  EXPECT_EQ(d.selection[size_t(80) * 100 + 20], 0);
  selopt = _selopt{};
}

TEST_F(OptionsBarTest, GradientRowSetsKindAndOpensItsChoosers) {
  static int panels, chooserX, chooserY;
  panels = 0, chooserX = chooserY = -1;
  actions.chooseGradient = [] { ++panels; };
  // The coordinates are recorded only for opener 3, the gradient tool. A call made with another
  // opener leaves them at -1 and the checks below fail.
  actions.chooseBlendMode = [](int opener, int, int x, int y) {
    if (opener == 3) chooserX = x, chooserY = y;
  };
  tool = maintool = kToolGradient;
  gradglob.kind = 0;
  gradglob.blendMode = 0;
  layout();
  for (int b : {int(kBtnGradientStrip), 30, 31, 32, 33}) EXPECT_TRUE(placed(b)) << b;
  const _cheack& item = wnd[18].items[kItemBlendMode];
  EXPECT_GT(item.y, -1000);
  EXPECT_EQ(item.text, layerspanel::blendModeText(0));
  // Choosing the radial kind lights button 33 only.
  click(kBtnGradientRadial);
  EXPECT_EQ(gradglob.kind, 3);
  layout();
  // Buttons 30 to 33 stand for kinds 0 to 3, so with kind 3 just button 33 may be pressed.
  for (int k = 0; k < 4; k++) EXPECT_EQ(wnd[18].buttons[size_t(30 + k)].pressed, k == 3) << k;
  click(kBtnGradientStrip);
  EXPECT_EQ(panels, 1);
  // The blend item opens the chooser right under itself; a choice made there
  // with the gradient tool as opener names the new mode.
  const float ix = wnd[18].x + item.x + 5, iy = wnd[18].y + item.y + item.h / 2;
  moveTo(ix, iy);
  press(ix, iy);
  release();
  EXPECT_EQ(chooserX, int(wnd[18].x + item.x));
  EXPECT_EQ(chooserY, int(wnd[18].y + item.y + item.h));
  // The replaced hook only records the call, so the chooser window is set up and shown by hand
  // here to test the other half of the exchange.
  _wnd& chooser = panel(10, 600, 300, 140, 506);
  wndRow(10).create(chooser);
  chooser.shown = 1;  // as the opener shows it
  chooser.layoutOnly = 1;
  wndRow(10).draw(chooser);
  chooser.layoutOnly = 0;
  // The opener decides where the choice is stored: with 3 it goes to gradglob.blendMode. Button 5
  // of the chooser stands for mode 5, and choosing it also hides the chooser.
  layerpanel.blendOpener = 3;
  const _button& mode = chooser.buttons[5];
  moveTo(chooser.x + mode.x + 10, chooser.y + mode.y + mode.h / 2);
  press(chooser.x + mode.x + 10, chooser.y + mode.y + mode.h / 2);
  release();
  EXPECT_EQ(gradglob.blendMode, 5);
  EXPECT_EQ(chooser.shown, 0);
  layout();
  EXPECT_EQ(wnd[18].items[kItemBlendMode].text, layerspanel::blendModeText(5));
  gradglob.kind = gradglob.blendMode = 0;
  layerpanel.blendOpener = 2;
}

// Checks three things in turn: that both tools place the four flood sliders, that writing through
// a slider clamps the number it is bound to, and that a real press on the track reaches that
// number.
TEST_F(OptionsBarTest, FillAndWandSlidersSetTheFloodNumbersWithinTheirRanges) {
  for (int t : {int(kToolFill), int(kToolWand)}) {
    tool = maintool = t;
    layout();
    const _wnd& b = wnd[18];
    for (int i : {kSliderTolerance, kSliderGapClosing, kSliderGapSecond, kSliderGrow})
      EXPECT_GT(b.polzuns[size_t(i)].y, -1000) << t << " slider " << i;
    EXPECT_LT(b.polzuns[kSliderTolerance].x, b.polzuns[kSliderGapClosing].x);
    EXPECT_GT(b.buttons[kBtnAntialias].x, b.polzuns[kSliderGrow].x + b.polzuns[kSliderGrow].w);
    EXPECT_EQ(b.polzuns[kSliderTolerance].w, 100);
  }
  tool = maintool = kToolPan;
  layout();
  EXPECT_LT(wnd[18].polzuns[kSliderTolerance].y, -1000);
  // The bound numbers, clamped to their ranges.
  struct Case {
    int slider;
    float write, want;
    // A reference into selopt and not a copy, so it shows the value after the slider has written
    // it.
    const _property& field;
  };
  for (const Case& c : {Case{kSliderTolerance, 80, 80, selopt.tolerance}, Case{kSliderTolerance, 900, 255, selopt.tolerance},
                        Case{kSliderGapClosing, 7.5f, 7.5f, selopt.closeGaps},
                        Case{kSliderGapSecond, -4, 0, selopt.gapRadius}, Case{kSliderGrow, 3, 3, selopt.grow}}) {
    // The pan tool is current and these sliders are parked, yet the write still works, since it
    // goes to the bound number and does not depend on the position. Tolerance stops at 255, so 900
    // becomes 255, and the second gap number stops at 0, so -4 becomes 0.
    _polzun& p = wnd[18].polzuns[size_t(c.slider)];
    writeSliderParam(p, c.write);
    EXPECT_FLOAT_EQ(c.field.val, c.want) << c.slider << " " << c.write;
    _property read;
    ASSERT_TRUE(readSliderParam(p, read));
    EXPECT_FLOAT_EQ(read.val, c.want);
  }
  // A press on the tolerance track in the real bar moves the number.
  selopt = _selopt{};
  tool = maintool = kToolFill;
  layout();
  // The press below relies on the track's position and length, so a full draw is run first instead
  // of the layout-only one. The flag is raised for this one call and lowered again.
  notRealDrawFl = 1;
  wndRow(18).draw(wnd[18]);
  notRealDrawFl = 0;
  const _polzun& tol = wnd[18].polzuns[kSliderTolerance];
  // Four fifths along a linear track from 0 to 255 would be about 204. The check asks for more
  // than 150, which leaves room for the exact track geometry.
  const float px = wnd[18].x + tol.trackX + tol.trackLength * 0.8f, py = wnd[18].y + tol.trackY + 1;
  moveTo(px, py);
  press(px, py);
  release();
  EXPECT_GT(selopt.tolerance.val, 150);
  selopt = _selopt{};
}

TEST_F(OptionsBarTest, QuickMaskGroupSetsOpacityAndOpensThePickerOnItsColour) {
  if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
  _DOCUMENT& d = open(64, 64);
  d.quickMask.on = 1;
  tool = maintool = kToolBrush;
  layout();
  for (int b : {int(kBtnQuickMaskColour), int(kBtnQuickMaskInvert), int(kBtnOk)}) EXPECT_TRUE(placed(b)) << b;
  const _polzun& slider = wnd[18].polzuns[kSliderQuickMask];
  ASSERT_GT(slider.y, -1000);
  EXPECT_GT(slider.x, wnd[18].buttons[kBtnQuickMaskColour].x + 20);
  EXPECT_LT(slider.x + slider.w, wnd[18].buttons[kBtnQuickMaskInvert].x + 22);
  // The opacity never goes below 0.1.
  for (const auto& [write, want] : {std::pair{0.6f, 0.6f}, {0.02f, 0.1f}, {3.0f, 1.0f}}) {
    // The slider is bound to viewset.qmaskOpacity with a range of 0.1 to 1, so 0.02 is raised to
    // 0.1 and 3 is lowered to 1.
    writeSliderParam(wnd[18].polzuns[kSliderQuickMask], write);
    EXPECT_FLOAT_EQ(viewset.qmaskOpacity, want) << write;
  }
  viewset.qmaskOpacity = 0.4f;
  // The swatch opens the quick picker with the mask's colour as the main colour.
  viewset.qmaskColor[0] = 10, viewset.qmaskColor[1] = 200, viewset.qmaskColor[2] = 30;
  // The main colour starts with green 90 and the mask has green 200, so reading 200 after the
  // click proves that the mask's colour was loaded.
  maincolor = {255, 90, 0, 255};
  panel(60, 500, 300, 200, 200);
  // The picker is hidden first, so that finding it shown can only come from the click on the
  // swatch.
  wnd[60].shown = 0;
  click(kBtnQuickMaskColour);
  EXPECT_EQ(wnd[60].shown, 1);
  EXPECT_FLOAT_EQ(maincolor.g, 200);
  viewset.qmaskColor[0] = 255, viewset.qmaskColor[1] = 0, viewset.qmaskColor[2] = 0;
  d.quickMask.on = 0;
}

TEST_F(OptionsBarTest, FillRowModesTextureGroupBlendAndFillAll) {
  static int fills, blendOpener;
  fills = 0, blendOpener = -1;
  actions.fillAll = [] { ++fills; };
  actions.chooseBlendMode = [](int opener, int, int, int) { blendOpener = opener; };
  // The fill texture settings are global and the fixture does not save them, so the ones this test
  // changes are copied here and put back at the end.
  const uint8_t savedMode = filltex.mode;
  const _property savedTile = filltex.tileSizeParam, savedOpacity = filltex.opacityParam,
                  savedOffset = filltex.offsetYParam;
  filltex.mode = 0;
  tool = maintool = kToolFill;
  layout();
  // Colour mode: no texture group; floating, the second line holds fill-all,
  // the blend mode and the opacity.
  EXPECT_EQ(wnd[18].items[kItemFillMode].text, locText(642));
  EXPECT_FALSE(placed(kBtnFillTexture));
  EXPECT_LT(wnd[18].polzuns[kSliderTileSize].y, -1000);
  // A y of at least kRowHeight means the second line. Only the floating bar has one: docked, the
  // same controls must lie above that limit and the bar is a single row high.
  EXPECT_GE(wnd[18].buttons[kBtnFillAll].y, kRowHeight);
  EXPECT_GE(wnd[18].items[kItemFillBlend].y, kRowHeight);
  EXPECT_EQ(wnd[18].h, 2 * kRowHeight);
  _combobox& combo = irf->combobox;
  auto answer = [&](int result) {
    combo.owner = 18, combo.tag = kTagFillMode, combo.result = result;
    wndRow(18).message(wnd[18], kMsgComboChosen);
  };
  answer(-1);
  EXPECT_EQ(filltex.mode, 0);
  // Entry 2 combines colour and texture, so the item's text is built from two strings and the
  // texture group joins the second line.
  answer(2);
  EXPECT_EQ(filltex.mode, 2);
  layout();
  EXPECT_EQ(wnd[18].items[kItemFillMode].text, std::wstring(locText(643)) + L" + " + locText(83));
  for (int b : {int(kBtnFillTexture), int(kBtnFillAll)}) EXPECT_TRUE(placed(b)) << b;
  for (int i : {kSliderTileSize, kSliderOffsetX, kSliderOffsetY, kSliderFillOpacity})
    EXPECT_GE(wnd[18].polzuns[size_t(i)].y, kRowHeight) << i;
  EXPECT_GE(wnd[18].checkButtons[kCheckFillMirror].y, kRowHeight);
  // The numbers keep their floors: tile 1, opacity 0.01.
  writeSliderParam(wnd[18].polzuns[kSliderTileSize], 0);
  EXPECT_FLOAT_EQ(filltex.tileSizeParam.val, 1);
  writeSliderParam(wnd[18].polzuns[kSliderFillOpacity], 0);
  EXPECT_FLOAT_EQ(filltex.opacityParam.val, 0.01f);
  writeSliderParam(wnd[18].polzuns[kSliderOffsetY], 0.25f);
  EXPECT_FLOAT_EQ(filltex.offsetYParam.val, 0.25f);
  click(kBtnFillAll);
  EXPECT_EQ(fills, 1);
  const _cheack& blend = wnd[18].items[kItemFillBlend];
  const float bx = wnd[18].x + blend.x + 5, by = wnd[18].y + blend.y + blend.h / 2;
  moveTo(bx, by);
  press(bx, by);
  release();
  // The fill row announces itself to the blend chooser as opener 5, where the gradient row uses 3.
  EXPECT_EQ(blendOpener, 5);
  // Docked, everything is on one line.
  irf->barDockedTop = 1;
  layout();
  EXPECT_LT(wnd[18].buttons[kBtnFillAll].y, kRowHeight);
  EXPECT_EQ(wnd[18].h, kRowHeight);
  irf->barDockedTop = 0;
  filltex.mode = savedMode;
  filltex.tileSizeParam = savedTile, filltex.opacityParam = savedOpacity, filltex.offsetYParam = savedOffset;
}

TEST_F(OptionsBarTest, SelectionRowsCarryTheOutlineOpacity) {
  for (int t : {int(kToolRectSelect), int(kToolLasso), int(kToolWand)}) {
    tool = maintool = t;
    layout();
    EXPECT_GT(wnd[18].polzuns[kSliderOutline].y, -1000) << t;
  }
  // The fill tool makes no outline of its own, so the slider is parked. The writes below still
  // reach selopt, and 0 is raised to the floor of 0.1.
  tool = maintool = kToolFill;
  layout();
  EXPECT_LT(wnd[18].polzuns[kSliderOutline].y, -1000);
  for (const auto& [write, want] : {std::pair{0.5f, 0.5f}, {0.0f, 0.1f}}) {
    writeSliderParam(wnd[18].polzuns[kSliderOutline], write);
    EXPECT_FLOAT_EQ(selopt.outlineOpacity.val, want) << write;
  }
  selopt = _selopt{};
}

TEST_F(OptionsBarTest, LassoRowSetsTheSmoothingWithinItsRange) {
  tool = maintool = kToolLasso;
  layout();
  // Held by reference across the layouts below, so the last loop sees it parked for the other
  // selection tools. The range is 0 to 1: -1 becomes 0 and 3 becomes 1.
  _polzun& s = wnd[18].polzuns[kSliderLassoSmoothing];
  EXPECT_GT(s.y, -1000);
  EXPECT_GT(s.x, wnd[18].buttons[kBtnModeIntersect].x + 20);  // after the modes
  EXPECT_LT(s.x + s.w, wnd[18].items[kItemLassoAction].x);     // before "Then:"
  for (const auto& [write, want] : {std::pair{0.6f, 0.6f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
    writeSliderParam(s, write);
    EXPECT_FLOAT_EQ(selopt.lassoStabiliser.val, want) << write;
  }
  for (int t : {int(kToolRectSelect), int(kToolWand)}) {
    tool = maintool = t;
    layout();
    EXPECT_LT(s.y, -1000) << t;
  }
  selopt = _selopt{};
}

// Needs no document: the magnet only flips the global snapping flag, from 0 to 1 and back, and its
// pressed look follows that flag. It stands to the right of button 47 in the align group.
TEST_F(OptionsBarTest, LayerMoveRowMagnetSwitchesSnapping) {
  tool = maintool = kToolMoveLayer;
  lsnap.enabled = 0;
  layout();
  ASSERT_TRUE(placed(kBtnMagnet));
  EXPECT_GT(wnd[18].buttons[kBtnMagnet].x, wnd[18].buttons[47].x + 28);
  click(kBtnMagnet);
  EXPECT_EQ(lsnap.enabled, 1);
  layout();
  EXPECT_TRUE(wnd[18].buttons[kBtnMagnet].pressed);
  click(kBtnMagnet);
  EXPECT_EQ(lsnap.enabled, 0);
}

}  // namespace

namespace {

// The width is the driver's limit capped at 8192, so 16384 gives 8192. A limit of 6000 is used as
// it is, with no rounding to a power of two, and 0, which names no usable limit, falls back to
// 8192.
TEST(OptionsBarTexture, NeverWiderThanTheDriverCanMake) {
  struct Case {
    int driver, want;
  };
  for (const Case c : {Case{2048, 2048}, Case{4096, 4096}, Case{6000, 6000}, Case{16384, 8192},
                       Case{0, 8192}})
    EXPECT_EQ(wideTextureWidth(c.driver), c.want) << c.driver;
}

}  // namespace
