// The stabiliser options: the values its sliders store, the field under
// each slider, the global mode's OK and Cancel, and the drop-down that lets
// a brush follow the global stabiliser.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/localisation.h"
#include "panels/stabiliser_options/stabiliser_options.h"
#include "panels/stabiliser_presets/stabiliser_presets_window.h"
#include "platform/platform_globals.h"
#include "ui/wnd.h"
#include "platform/scratch_record.h"
#include "stroke/stabiliser_fields.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "ui/messages.h"

namespace {

TEST(StabiliserSliders, StoredValuesSnap) {
  struct Case {
    int id;
    float in, out;
  };
  for (Case c : {Case{221, 0.4f, 1}, Case{221, 1.97f, 2}, Case{221, 2.1f, 2.1f}, Case{221, 2.05f, 2},
                 Case{222, 0.005f, 0}, Case{222, 0.01f, 0.01f}, Case{223, 0.505f, 0.5f},
                 Case{223, 0.52f, 0.52f}, Case{224, 0.005f, 0.005f}, Case{225, 1.97f, 1.97f}})
    EXPECT_FLOAT_EQ(snapStabiliserValue(c.id, c.in), c.out) << c.id << " " << c.in;
  _stabilizer s;
  EXPECT_EQ(stabiliserSliderProperty(s, 221), &s.curve);
  EXPECT_EQ(stabiliserSliderProperty(s, 225), &s.startJumpTime);
  EXPECT_EQ(stabiliserSliderProperty(s, 220), nullptr);
}

class StabOptionsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedBrush = brush;
    savedGlobal = stabglob.global;
    brushf.assign(1, _brush());
    currentBrush = 0;
    brush = &brushf[0];
    createObj_StabOptions(wnd[64]);
  }
  void TearDown() override {
    brush = savedBrush;
    stabglob.global = savedGlobal;
    brushf.clear();
    numberOfBrushes = 0;
    UiTest::TearDown();
  }
  _brush* savedBrush = nullptr;
  _stabilizer savedGlobal;
};

TEST_F(StabOptionsTest, GlobalModeOkMakesTheEditGlobalCancelAndEscapeRestore) {
  brushf[0].stab.curve.val = 1.5f;
  stabglob.global.curve.val = 2.5f;
  stabopts::open(stabopts::kModeGlobal, 500, 500);
  EXPECT_EQ(brushf[0].stab.curve.val, 2.5f);  // the global block, edited in place
  brushf[0].stab.curve.val = 2.8f;
  stabopts::confirmGlobal(wnd[64]);
  EXPECT_EQ(stabglob.global.curve.val, 2.8f);
  EXPECT_EQ(brushf[0].stab.curve.val, 1.5f);
  EXPECT_EQ(wnd[64].shown, 0);
  for (bool escape : {false, true}) {
    stabopts::open(stabopts::kModeGlobal, 500, 500);
    brushf[0].stab.curve.val = 1.1f;
    if (escape)
      getMessage_StabOptions(wnd[64], kMsgCancel);
    else
      stabopts::cancelGlobal(wnd[64]);
    EXPECT_EQ(stabglob.global.curve.val, 2.8f) << escape;
    EXPECT_EQ(brushf[0].stab.curve.val, 1.5f) << escape;
    EXPECT_EQ(wnd[64].shown, 0) << escape;
  }
}

// The drop-down at the top of brush mode: the brush's own settings or the
// global stabiliser's; following shrinks the window to the drop-down.
TEST_F(StabOptionsTest, TheDropDownMakesTheBrushFollowTheGlobalStabiliser) {
  createDefaultLanguageFile();
  loadLoc();
  ASSERT_FALSE(std::wstring(locText(614)).empty());
  _wnd& w = wnd[64];
  brushf[0].stab.curve.val = 2.5f;
  brushf[0].stab.strength.val = 0.7f;
  stabglob.global.curve.val = 1.2f;
  stabglob.global.catchUp = 0;
  stabglob.global.strength.val = 0.1f;  // not among the settings brushes take
  stabopts::open(stabopts::kModeBrush, 500, 500);
  w.getWidthHeight();
  _cheack& item = w.items[0];
  EXPECT_EQ(item.text, std::wstring(locText(242)));
  EXPECT_EQ(item.checked, 1);
  EXPECT_FLOAT_EQ(w.h, 500);
  EXPECT_GT(w.polzuns[0].y, item.y + item.h);

  moveTo(w.x + item.x + 20, w.y + item.y + 8);
  press(w.x + item.x + 20, w.y + item.y + 8);
  release();
  ASSERT_EQ(irf->combobox.owner, 64);
  EXPECT_EQ(irf->combobox.tag, 0);
  ASSERT_EQ(irf->combobox.count, 2);
  EXPECT_EQ(wnd[kWndCombobox].items[0].text, std::wstring(locText(614)));
  EXPECT_EQ(wnd[kWndCombobox].items[1].text, std::wstring(locText(242)));

  irf->combobox.answer(0, kMsgComboChosen);  // as the drop-down answers
  EXPECT_EQ(brushf[0].followsGlobalStabilizer, 1);
  EXPECT_FLOAT_EQ(brushf[0].stab.curve.val, 1.2f);
  EXPECT_EQ(brushf[0].stab.catchUp, 0);
  EXPECT_FLOAT_EQ(brushf[0].stab.strength.val, 0.7f);
  EXPECT_EQ(brushf[0].savePending, 1);
  w.getWidthHeight();
  EXPECT_FLOAT_EQ(w.h, 40);
  EXPECT_EQ(item.text, std::wstring(locText(614)));
  EXPECT_EQ(item.checked, 0);
  for (const _polzun& p : w.polzuns) EXPECT_EQ(p.y, -1000);
  for (const _cheackbtn& c : w.checkButtons) EXPECT_EQ(c.y, -1000);
  EXPECT_EQ(w.buttons[4].x, -1000);

  // Back to its own settings: it keeps what it had taken over.
  irf->combobox.answer(1, kMsgComboChosen);
  EXPECT_EQ(brushf[0].followsGlobalStabilizer, 0);
  EXPECT_FLOAT_EQ(brushf[0].stab.curve.val, 1.2f);
  w.getWidthHeight();
  EXPECT_FLOAT_EQ(w.h, 500);
  EXPECT_EQ(item.text, std::wstring(locText(242)));
  // A cancelled list changes nothing.
  brushf[0].followsGlobalStabilizer = 1;
  irf->combobox.answer(-1, kMsgComboChosen);
  EXPECT_EQ(brushf[0].followsGlobalStabilizer, 1);
}

// The global settings reach every listed brush that follows them, and only
// those.
TEST_F(StabOptionsTest, ConfirmingTheGlobalSettingsReachesTheFollowingBrushes) {
  brushf.assign(3, _brush());
  numberOfBrushes = 2;  // the third entry is past the list
  brush = &brushf[0];
  for (_brush& b : brushf) b.stab.curve.val = 2.5f, b.stab.strength.val = 0.4f, b.followsGlobalStabilizer = 1;
  brushf[0].followsGlobalStabilizer = 0;
  stabglob.global.curve.val = 1.3f;
  stabglob.global.pressureSmoothing.val = 0.9f;
  stabglob.global.strength.val = 0.9f;
  stabglob.confirmGlobStabilizerToAllBrushes();
  EXPECT_FLOAT_EQ(brushf[0].stab.curve.val, 2.5f);
  EXPECT_FLOAT_EQ(brushf[1].stab.curve.val, 1.3f);
  EXPECT_FLOAT_EQ(brushf[1].stab.pressureSmoothing.val, 0.9f);
  EXPECT_FLOAT_EQ(brushf[1].stab.strength.val, 0.4f);
  EXPECT_FLOAT_EQ(brushf[2].stab.curve.val, 2.5f);
  // OK in the global mode hands the edit to the following brushes at once.
  stabopts::open(stabopts::kModeGlobal, 500, 500);
  brushf[0].stab.curve.val = 2.9f;
  stabopts::confirmGlobal(wnd[64]);
  EXPECT_FLOAT_EQ(brushf[1].stab.curve.val, 2.9f);
  EXPECT_FLOAT_EQ(brushf[0].stab.curve.val, 2.5f);
}

TEST_F(StabOptionsTest, DelaySliderOnlyWithPressureAtOnce) {
  stabopts::open(stabopts::kModeBrush, 500, 500);
  brushf[0].stab.timingRules = 0;
  wnd[64].getWidthHeight();
  EXPECT_EQ(wnd[64].polzuns[4].y, -1000);
  brushf[0].stab.timingRules = 1;
  wnd[64].getWidthHeight();
  EXPECT_NE(wnd[64].polzuns[4].y, -1000);
  EXPECT_NE(wnd[64].polzuns[0].y, -1000);
}

}  // namespace

namespace {

int gAskAnswer = 1;
int gAsked = 0;
int answerAsked(const wchar_t*, const wchar_t*, int) {
  ++gAsked;
  return gAskAnswer;
}

_stabprs preset(const wchar_t* name, float power) {
  _stabprs p;
  p.name = name;
  p.stab.curve.val = power;
  return p;
}

// The presets window: deleting and "New" over a selected preset ask first;
// a "No" changes nothing, nothing selected asks nothing.
TEST_F(StabOptionsTest, PresetsWindowAsksBeforeDeletingOrReplacing) {
  const MessageBoxHook savedHook = messageBoxHook;
  const std::vector<_stabprs> savedList = stabpresets.presets;
  messageBoxHook = answerAsked;
  createObj_StabPresets(wnd[65]);
  brush->stab.curve.val = 2.5f;
  struct Case {
    const char* what;
    int selected;
    bool remove;  // the bin, else "New" named "n"
    int answer;
    int asked;
    std::vector<std::wstring> names;
  } cases[] = {
      {"delete, yes", 1, true, 1, 1, {L"a", L"c"}},
      {"delete, no", 1, true, 0, 1, {L"a", L"b", L"c"}},
      {"delete, none selected", -1, true, 1, 0, {L"a", L"b", L"c"}},
      {"new over b, yes", 1, false, 1, 1, {L"a", L"n", L"c"}},
      {"new over b, no", 1, false, 0, 1, {L"a", L"b", L"c"}},
      {"new, none selected", -1, false, 0, 0, {L"a", L"b", L"c", L"n"}},
  };
  for (const Case& c : cases) {
    stabpresets.presets = {preset(L"a", 1), preset(L"b", 1.5f), preset(L"c", 3)};
    stabpresets.selected = c.selected;
    gAskAnswer = c.answer, gAsked = 0;
    if (c.remove) stabpresetswnd::deleteSelected(wnd[65]);
    else stabpresetswnd::nameTyped(wnd[65], L"n");
    std::vector<std::wstring> names;
    for (const _stabprs& p : stabpresets.presets) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(gAsked, c.asked) << c.what;
    if (!c.remove && names != std::vector<std::wstring>{L"a", L"b", L"c"}) {
      EXPECT_FLOAT_EQ(stabpresets.presets[size_t(stabpresets.selected)].stab.curve.val, 2.5f) << c.what;
    }
  }
  // Its height: 19 units a preset and 40, at least 97.
  EXPECT_FLOAT_EQ(stabpresetswnd::heightFor(0), 97);
  EXPECT_FLOAT_EQ(stabpresetswnd::heightFor(5), 135);
  stabpresets.presets = savedList;
  stabpresets.selected = -1;
  messageBoxHook = savedHook;
}

// Apply gives the selected preset to the brush and goes back to the options.
TEST_F(StabOptionsTest, PresetsWindowAppliesTheSelectedPreset) {
  const std::vector<_stabprs> savedList = stabpresets.presets;
  createObj_StabPresets(wnd[65]);
  stabpresets.presets = {preset(L"a", 1.25f)};
  stabpresets.selected = 0;
  wnd[65].shown = 1;
  drawObjects_StabPresets(wnd[65]);  // places the buttons
  _button& apply = wnd[65].buttons[stabpresetswnd::kBtnApply];
  ASSERT_GT(apply.y, -1000);
  EXPECT_FLOAT_EQ(wnd[65].h, 97);
  stabpresets.set();
  EXPECT_FLOAT_EQ(brush->stab.curve.val, 1.25f);
  getMessage_StabPresets(wnd[65], kMsgCancel);
  EXPECT_EQ(wnd[65].shown, 0);
  EXPECT_EQ(irf->activeWnd, 64);
  stabpresets.selected = -1;
  drawObjects_StabPresets(wnd[65]);
  EXPECT_LT(wnd[65].buttons[stabpresetswnd::kBtnApply].y, -1000);  // only with a selection
  stabpresets.presets = savedList;
}

}  // namespace

namespace {

// The options window's presets button, clicked through the interface,
// opens the presets window near the pointer with nothing selected.
TEST_F(StabOptionsTest, ThePresetsButtonOpensThePresetsWindow) {
  createObj_StabPresets(wnd[65]);
  stabpresets.selected = 0;
  stabopts::open(stabopts::kModeBrush, 500, 500);
  drawObjects_StabOptions(wnd[64]);
  const _wnd& o = wnd[64];
  const _button& b = o.buttons[4];
  const float x = o.x + b.x + b.w / 2, y = o.y + b.y + b.h / 2;
  moveTo(x, y);
  press(x, y);
  release();
  EXPECT_EQ(wnd[65].shown, 1);
  EXPECT_EQ(stabpresets.selected, -1);
  EXPECT_FLOAT_EQ(wnd[65].x, x - 50);
}

}  // namespace
