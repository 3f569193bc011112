// The brush row of the tool options bar: the switches of the drawing aids
// and how they exclude each other, the saved states, the clone options, the
// symmetry counts, seamless mode, the floating two-line bar and the
// kaleidoscope switch.
#include "../ui_fixture.h"
#include "aids/aids_settings.h"
#include "aids/mirror.h"
#include "aids/ruler_states.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/tool_ids.h"
#include "selection/selection_globals.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/panels/options_bar/options_brush_row.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace {

using namespace optionsbar;
using namespace optionsbar::brushrow;

// Each test drives the row as a user would: it sets fields of document 1 or of the global options,
// lays the bar out, presses on a control or hands in a list choice, and reads the fields back.
// Control positions come from the latest layout pass, so the click helpers run one before looking
// up coordinates, and a test that changes state directly calls layout() before it checks what is
// placed. The aid settings, brush list, current brush and clone source are globals shared with
// other tests, so SetUp copies them and TearDown writes them back.
class BrushRowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!cvtest::hasGL()) GTEST_SKIP() << "no GL context";
    savedAids = aidsopt;
    savedBrushes = brushf;
    savedBrush = currentBrush;
    savedClone = myclone.sourceKind;
    // The bar starts one line high, 43, and barDockedTop = 0 below makes it float, the state in
    // which a second line can appear.
    _wnd& b = panel(kWndUp, 300, 200, 400, 43);
    b.captionH = 14;
    wndRow(kWndUp).create(b);
    _wnd& k = panel(kWndKalei, 500, 200, 256, 500);
    wndRow(kWndKalei).create(k);
    // The panel is built but hidden, so that a later shown flag can only come from the
    // kaleidoscope button.
    k.shown = 0;
    irf->barDockedTop = 0;
    doc = new _DOCUMENT[kDocumentCount];
    for (int i = 0; i < kDocumentCount; ++i) doc[i].docIndex = i;
    cd = 1;
    doc[1].init(400, 300, 1);
    tool = maintool = kToolBrush;
  }
  void TearDown() override {
    aidsopt = savedAids;
    brushf = savedBrushes;
    currentBrush = savedBrush;
    myclone.sourceKind = savedClone;
    seaml.on = 0;
    delete[] doc;
    // The global pointer is cleared along with the array, so nothing run later can reach the freed
    // documents.
    doc = nullptr;
    cd = 1;
    UiTest::TearDown();
  }
  _DOCUMENT& d() { return doc[1]; }
  // Runs the row's normal draw with layoutOnly raised, which refreshes positions and pressed
  // flags, and lowers it again so that later draws are ordinary ones.
  void layout() {
    _wnd& b = wnd[kWndUp];
    b.layoutOnly = 1;
    wndRow(kWndUp).draw(b);
    b.layoutOnly = 0;
  }
  // A control the row leaves out is parked far outside the bar, so a y of -1000 or less means
  // absent. The answer describes the last layout, not the current state.
  bool placed(int i) { return wnd[kWndUp].buttons[size_t(i)].y > -1000; }
  bool checkPlaced(int i) { return wnd[kWndUp].checkButtons[size_t(i)].y > -1000; }
  bool sliderPlaced(int i) { return wnd[kWndUp].polzuns[size_t(i)].y > -1000; }
  // Takes coordinates relative to the bar and adds the window's position: with the bar at 300, 200
  // a point 20, 10 is pressed at 320, 210.
  void clickAt(float x, float y) {
    moveTo(wnd[kWndUp].x + x, wnd[kWndUp].y + y);
    press(wnd[kWndUp].x + x, wnd[kWndUp].y + y);
    release();
  }
  void click(int i) {
    layout();
    const _button& b = wnd[kWndUp].buttons[size_t(i)];
    clickAt(b.x + b.w / 2, b.y + b.h / 2);
  }
  void clickCheck(int i) {
    layout();
    const _cheackbtn& c = wnd[kWndUp].checkButtons[size_t(i)];
    // Five units from the left edge hits the box itself, however wide the label makes the control.
    clickAt(c.x + 5, c.y + c.h / 2);
  }
  // Stands in for the drop-down: it fills in owner, tag and result, then delivers the message
  // straight to the row. A pick of -1 means the list was cancelled. The owner goes back to -1 so
  // that no list seems open afterwards.
  void answer(int tag, int pick) {
    irf->combobox.owner = kWndUp, irf->combobox.tag = tag, irf->combobox.result = pick;
    wndRow(kWndUp).message(wnd[kWndUp], kMsgComboChosen);
    irf->combobox.owner = -1;
  }
  bool symmetry() { return d().mirror->on != 0; }
  // Only the value 1 counts as on; the tests write -1 for off.
  bool guides() { return d().guidesMode == 1; }
  bool ruler() { return d().ruler.active != 0; }

  _aidsettings savedAids;
  std::vector<_brush> savedBrushes;
  int savedBrush = 0, savedClone = 0;
};

TEST_F(BrushRowTest, SwitchesOfTheAidsExcludeOnlyTheGuides) {
  struct Case {
    const char* what;
    bool symmetry, guides, ruler;  // before
    int button;
    bool wantSymmetry, wantGuides, wantRuler;
  };
  const Case cases[] = {
      {"guides on switch symmetry and ruler off", true, false, true, kBtnGuides, false, true, false},
      {"symmetry on switches the guides off", false, true, false, kBtnSymmetry, true, false, false},
      {"the ruler on switches the guides off", false, true, false, kBtnRuler, false, false, true},
      {"symmetry joins the ruler", false, false, true, kBtnSymmetry, true, false, true},
      {"the ruler joins symmetry", true, false, false, kBtnRuler, true, false, true},
      {"guides off again", false, true, false, kBtnGuides, false, false, false},
      {"symmetry off leaves the ruler", true, false, true, kBtnSymmetry, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three switches are written for each case, so no case depends on the result of the one
    // before.
    d().mirror->on = c.symmetry, d().guidesMode = c.guides ? 1 : -1, d().ruler.active = c.ruler;
    click(c.button);
    EXPECT_EQ(symmetry(), c.wantSymmetry);
    EXPECT_EQ(guides(), c.wantGuides);
    EXPECT_EQ(ruler(), c.wantRuler);
    // The click has changed the state after its own layout, so the pressed flag needs another pass
    // before it can be compared.
    layout();
    EXPECT_EQ(wnd[kWndUp].buttons[size_t(c.button)].pressed != 0,
              c.button == kBtnGuides ? c.wantGuides : c.button == kBtnRuler ? c.wantRuler : c.wantSymmetry);
  }
  // The first switch of an aid stored the first state.
  EXPECT_FALSE(d().rulerStates.states.empty());
}

TEST_F(BrushRowTest, AutomaticStatesHideSaveAndDeleteAndFollowRulerTypeAndReset) {
  d().ruler.active = 1;
  d().rulerStates.onThirstEnable(d(), 5, 3);
  aidsopt.autoState = 1;
  layout();
  EXPECT_FALSE(placed(kBtnStateSave));
  EXPECT_FALSE(placed(kBtnStateDelete));
  EXPECT_TRUE(placed(kBtnStatePrevious) && placed(kBtnStateNext) && placed(kBtnStatesMenu));
  // The counts are relative to what is stored by now: the type choice gives n + 1, the reset n +
  // 2, Save n + 3, and Delete returns to n + 2.
  const size_t n = d().rulerStates.states.size();
  answer(kTagRulerType, 1);
  EXPECT_EQ(d().ruler.type, 1);
  EXPECT_EQ(d().rulerStates.states.size(), n + 1);
  click(kBtnReset);
  EXPECT_EQ(d().rulerStates.states.size(), n + 2);
  // A cancelled list keeps the type and adds nothing.
  answer(kTagRulerType, -1);
  EXPECT_EQ(d().ruler.type, 1);
  EXPECT_EQ(d().rulerStates.states.size(), n + 2);
  // Without automatic states the user saves and deletes them.
  aidsopt.autoState = 0;
  layout();
  EXPECT_TRUE(placed(kBtnStateSave) && placed(kBtnStateDelete));
  click(kBtnStateSave);
  EXPECT_EQ(d().rulerStates.states.size(), n + 3);
  click(kBtnStateDelete);
  EXPECT_EQ(d().rulerStates.states.size(), n + 2);
  // The same choice that added a state above adds none once autoState is 0.
  answer(kTagRulerType, 3);
  EXPECT_EQ(d().rulerStates.states.size(), n + 2);
  // No aid on: no state controls at all.
  d().ruler.active = 0;
  layout();
  for (int b : {kBtnStatePrevious, kBtnStateNext, kBtnStateSave, kBtnStateDelete, kBtnStatesMenu, kBtnReset})
    EXPECT_FALSE(placed(b)) << b;
}

TEST_F(BrushRowTest, CloneOptionsOnlyForACloneBrushWithoutGuidesOrSymmetry) {
  brushf.assign(1, _brush());
  brushf[0].cloneMode = 1;
  currentBrush = 0;
  struct Case {
    bool symmetry, guides, ruler, shown;
  };
  // The ruler alone leaves the clone options in place; symmetry or guides, each on its own,
  // removes them.
  for (const Case& c : {Case{false, false, false, true}, Case{false, false, true, true},
                        Case{true, false, false, false}, Case{false, true, false, false}}) {
    d().mirror->on = c.symmetry, d().guidesMode = c.guides ? 1 : -1, d().ruler.active = c.ruler;
    layout();
    EXPECT_EQ(checkPlaced(kCheckCloneReference), c.shown) << c.symmetry << c.guides << c.ruler;
    EXPECT_EQ(wnd[kWndUp].items[kItemCloneSource].y > -1000, c.shown);
  }
  d().mirror->on = 0, d().guidesMode = -1, d().ruler.active = 0;
  // The two sample modes exclude each other and switch back off.
  myclone.sourceKind = 0;
  // The boxes share one field: the reference box takes it from 0 to 2, the other box from 2 to 1,
  // and a second click on that box back to 0.
  clickCheck(kCheckCloneReference);
  EXPECT_EQ(myclone.sourceKind, 2);
  clickCheck(kCheckCloneAll);
  EXPECT_EQ(myclone.sourceKind, 1);
  clickCheck(kCheckCloneAll);
  EXPECT_EQ(myclone.sourceKind, 0);
  answer(kTagCloneSource, 2);
  EXPECT_EQ(irf->cloneMode, 2);
  // The cancel value must not be stored as a mode, so the 2 chosen before has to survive.
  answer(kTagCloneSource, -1);
  EXPECT_EQ(irf->cloneMode, 2);
  // Not a cloning brush: nothing of it.
  brushf[0].cloneMode = 0;
  layout();
  EXPECT_FALSE(checkPlaced(kCheckCloneReference));
}

TEST_F(BrushRowTest, SymmetryCountsAndTheFloatingSecondLine) {
  d().mirror->on = 1;
  layout();
  // Symmetry adds a second line of 43 to the floating bar, hence 86, and the copies slider lies on
  // it. Docked at the top, the same slider fits on the first line.
  EXPECT_EQ(wnd[kWndUp].h, 86);
  EXPECT_GE(wnd[kWndUp].polzuns[kSliderCopies].y, 43);
  irf->barDockedTop = 1;
  layout();
  EXPECT_LT(wnd[kWndUp].polzuns[kSliderCopies].y, 43);
  irf->barDockedTop = 0;
  // The copies never below one, whole; the rings whole; both remembered.
  _polzun& copies = wnd[kWndUp].polzuns[kSliderCopies];
  // Fractions are cut off, not rounded, so 4.7 gives 4, while 0.3 and -4 are both raised to 1.
  for (const auto& [v, want] : {std::pair{0.3f, 1.0f}, {-4.0f, 1.0f}, {4.7f, 4.0f}}) {
    writeSliderParam(copies, v);
    EXPECT_EQ(d().mirror->count.val, want) << v;
    EXPECT_EQ(aidsopt.mirrorCount, want) << v;
  }
  // Cut off as well: 2.6 gives 2, where rounding would give 3.
  writeSliderParam(wnd[kWndUp].polzuns[kSliderRings], 2.6f);
  EXPECT_EQ(d().mirror->ringCount.val, 2);
  EXPECT_EQ(aidsopt.ringCount, 2);
  // The mode and the two options.
  d().mirror->mode = 0;
  clickCheck(kCheckMirrorMode);
  EXPECT_EQ(d().mirror->mode, 1);
  clickCheck(kCheckDistance);
  EXPECT_EQ(d().mirror->distSource, 1);
  // The line opacity never below 0.04.
  writeSliderParam(wnd[kWndUp].polzuns[kSliderLineOpacity], 0.01f);
  EXPECT_FLOAT_EQ(aidsopt.opacity, 0.04f);
}

TEST_F(BrushRowTest, AFirstStartShowsTheLineOpacityAndGuidesValueOfTheBar) {
  // Default-constructed settings play the part of a start with nothing saved.
  aidsopt = _aidsettings();
  d().guidesMode = 1;
  layout();
  for (const auto& [slider, want] : {std::pair{kSliderLineOpacity, 0.8f}, {kSliderGuidesDepth, 1.0f}}) {
    _property p;
    // Stops here if the slider is not laid out, since its parameter would then say nothing about
    // the bar.
    ASSERT_TRUE(sliderPlaced(slider)) << slider;
    ASSERT_TRUE(readSliderParam(wnd[kWndUp].polzuns[size_t(slider)], p)) << slider;
    EXPECT_FLOAT_EQ(p.val, want) << slider;
  }
}

TEST_F(BrushRowTest, SeamlessModeNeitherDrawsNorHandlesTheSymmetry) {
  // Symmetry stays on in the document, so the missing controls and the single line of 43 are due
  // to seamless mode alone.
  d().mirror->on = 1;
  seaml.on = 1;
  layout();
  EXPECT_FALSE(placed(kBtnSymmetry));
  for (int s : {kSliderCopies, kSliderRings}) EXPECT_FALSE(sliderPlaced(s));
  for (int c : {kCheckMirrorMode, kCheckScaleRings, kCheckDistance}) EXPECT_FALSE(checkPlaced(c));
  EXPECT_EQ(wnd[kWndUp].h, 43);
  // The guides take the symmetry button's place, and a click there is theirs.
  seaml.on = 0;
  layout();
  // A copy, not a reference: the next layout moves the real button away, and its old place is
  // needed for the click.
  const _button b = wnd[kWndUp].buttons[kBtnSymmetry];
  seaml.on = 1;
  layout();
  EXPECT_EQ(wnd[kWndUp].buttons[kBtnGuides].x, b.x);
  // With symmetry off beforehand, a click that still reached its hidden button would show up as
  // symmetry turned on.
  d().mirror->on = 0;
  clickAt(b.x + b.w / 2, b.y + b.h / 2);
  EXPECT_FALSE(symmetry());
  EXPECT_TRUE(guides());
}

TEST_F(BrushRowTest, KaleidoscopeButtonShowsItsPanelAndAntialiasIsTheBrushs) {
  click(kBtnKaleidoscope);
  EXPECT_TRUE(d().kalei.on);
  EXPECT_TRUE(wnd[kWndKalei].shown);
  layout();
  EXPECT_TRUE(wnd[kWndUp].buttons[kBtnKaleidoscope].pressed);
  click(kBtnKaleidoscope);
  EXPECT_FALSE(d().kalei.on);
  EXPECT_FALSE(wnd[kWndKalei].shown);
  brushAntialiasing = 1;
  // Kept for comparison, because the selection tools have an antialias switch of their own that
  // this button must leave alone.
  const uint8_t selection = selopt.antialias;
  click(kBtnAntialias);
  EXPECT_EQ(brushAntialiasing, 0);
  layout();
  EXPECT_TRUE(wnd[kWndUp].buttons[kBtnAntialias].pressed);  // lit while off
  EXPECT_EQ(selopt.antialias, selection);  // the selection tools' own switch stays
}

}  // namespace
