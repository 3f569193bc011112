// The Script panel's buttons and checks, and the action texts it shows.
#include <gtest/gtest.h>

#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "panels/script/script_panel.h"
#include "platform/platform_globals.h"
#include "script_fixture.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// Drives the Script panel's record, stop, play, step and open functions directly, then checks the
// script's mode, position and count and the messages shown. SetUp puts the few texts needed into
// the text table before it builds the panel, and makes the file chooser return an empty name,
// which counts as a cancelled dialog. Most tests start from recordTwo, whose unsaved script makes
// record and open ask before they discard it. The mode is 0 while playing, 1 when stopped and 3
// while recording.
class ScriptPanelTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failure or skip in the base SetUp only leaves the base function, so it has to be checked
    // again here before the script is used.
    if (HasFatalFailure() || IsSkipped()) return;
    if (!loc) {
      // The trailing parentheses zero the table, so each text that is not set below reads as
      // empty.
      ownLoc = new wchar_t[size_t(kLocTexts) * kLocTextChars]();
      loc = ownLoc;
    }
    setText(446, L"Brush: ");
    setText(45, L"Size");
    setText(150, L"New folder");
    panel.id = 53;
    createObj_Script(panel);
    fileChooserHook = [](int, const std::wstring&) { return std::wstring(); };
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    if (ownLoc) {
      // Only a table allocated by SetUp is freed, and `loc` is cleared first so that it never
      // points at freed memory.
      loc = nullptr;
      delete[] ownLoc;
      ownLoc = nullptr;
    }
    ScriptTest::TearDown();
  }
  // The table is one flat array in which text n starts at n * kLocTextChars. The text can have at
  // most kLocTextChars - 1 characters, because the terminator goes into the same slot.
  static void setText(int n, const std::wstring& t) {
    std::copy(t.begin(), t.end(), loc + n * kLocTextChars);
    loc[n * kLocTextChars + int(t.size())] = 0;
  }
  // Two recorded strokes, stopped: a script is present and not saved.
  void recordTwo() {
    script->startRecord();
    stroke(50, 50, 250, 80);
    stroke(50, 150, 250, 180);
    scriptpanel::stop();
  }
  _wnd panel;
  wchar_t* ownLoc = nullptr;
};

TEST_F(ScriptPanelTest, ActionTextsNameTheParameterAndItsLowerEnd) {
  struct Case {
    int type, subtype;
    std::vector<int32_t> ivals;
    std::wstring text;
  };
  // Subtypes without a parameter name, such as 67 and 500, leave just the prefix. Type 8 with
  // subtype 0 needs an entry in `ivals` to give "New folder" and is blank without one.
  const Case cases[] = {
      {2, 48, {}, L"Brush: Size min"}, {2, 47, {}, L"Brush: Size"}, {2, 67, {}, L"Brush: "},
      {2, 500, {}, L"Brush: "},        {8, 0, {1}, L"New folder"},  {8, 0, {}, L" "},
      {8, 6, {}, L"Folder"},           {16, 0, {}, L"Qmask"},       {40, 0, {}, L" "},
  };
  for (const Case& c : cases) {
    _action& a = push(c.type);
    a.subtype = c.subtype;
    a.ivals = c.ivals;
  }
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(script->getActionText(int(i)), cases[i].text) << i;
  EXPECT_EQ(script->getActionText(-1), L" ");
  EXPECT_EQ(script->getActionText(script->count), L" ");
}

TEST_F(ScriptPanelTest, RecordDiscardsASavedScriptWithoutAQuestion) {
  recordTwo();
  ASSERT_TRUE(script->present);
  script->saved = true;
  messages.clear();
  scriptpanel::record();
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(script->present);
  EXPECT_EQ(script->mode, 1);
  EXPECT_EQ(script->count, 0);
  // The first press only discarded the old script and stayed stopped; recording begins with the
  // second.
  scriptpanel::record();
  EXPECT_EQ(script->mode, 3);
}

TEST_F(ScriptPanelTest, AnUnsavedScriptIsKeptWhenItsSaveIsCancelled) {
  struct Case {
    int answer;  // 0 Yes, 1 No, 2 Cancel
    bool kept;
  };
  // Yes keeps the script too, because the chooser from SetUp returns no name and the save is
  // therefore cancelled.
  for (const Case& c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.answer);
    script->init();
    recordTwo();
    const int count = script->count;
    // The hook's lambda captures nothing, so the answer reaches it through a static.
    static int answer;
    answer = c.answer;
    messageBoxHook = [](const wchar_t* text, const wchar_t*, int type) {
      messages.push_back(text);
      return type == 3 ? answer : 1;
    };
    messages.clear();
    scriptpanel::record();
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"Do you want to save current Script?"}));
    EXPECT_EQ(script->present, c.kept);
    EXPECT_EQ(script->count, c.kept ? count : 0);
    // Open asks the same way.
    if (c.kept) {
      // After No there is no script left to ask about, so only the kept cases get here.
      messages.clear();
      scriptpanel::open();
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_EQ(script->count, count);
    }
  }
}

TEST_F(ScriptPanelTest, WhileRecordingOpenIsRefusedAndThePositionDoesNotMove) {
  static int asked;
  asked = 0;
  fileChooserHook = [](int, const std::wstring&) {
    ++asked;
    return std::wstring();
  };
  script->startRecord();
  stroke(50, 50, 250, 80);
  messages.clear();
  scriptpanel::open();
  // The refusal comes before the file chooser is shown.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(script->mode, 3);

  const _sliderhook* position = sliderHook(scriptpanel::kPositionParam);
  ASSERT_NE(position, nullptr);
  const int pos = script->pos;
  for (int mode : {3, 0}) {
    script->mode = mode;
    EXPECT_FALSE(scriptpanel::positionEnabled());
    position->write(0);
    EXPECT_EQ(script->pos, pos);
  }
  script->mode = 3;
  scriptpanel::stop();
  EXPECT_TRUE(scriptpanel::positionEnabled());
  // The fraction is dropped, not rounded: 2.7 gives position 2.
  position->write(2.7f);
  EXPECT_EQ(script->pos, 2);
}

TEST_F(ScriptPanelTest, CheckOneNeedsCheckZero) {
  recordTwo();
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit);
    script->fitCanvas = fit;
    script->fitBrush = true;
    notRealDrawFl = true;
    drawObjects_Script(panel);
    notRealDrawFl = false;
    // A check that is not shown is parked at a y of -1000 or less.
    EXPECT_EQ(panel.checkButtons[1].y > -1000, fit);
    EXPECT_GT(panel.checkButtons[0].y, -1000);
    EXPECT_EQ(scriptpanel::toggleCheck(1), fit);
    // With `fit` false the toggle is refused and `fitBrush` stays true; with `fit` true it turns
    // false.
    EXPECT_EQ(script->fitBrush, !fit);
  }
  // Without a script no check is shown.
  script->present = false;
  EXPECT_FALSE(scriptpanel::toggleCheck(4));
}

TEST_F(ScriptPanelTest, PlayAtTheEndStartsAgainAndStepMakesTheCanvas) {
  recordTwo();
  script->pos = script->count;
  scriptpanel::play();
  EXPECT_EQ(script->pos, 0);
  EXPECT_EQ(script->mode, 0);
  script->mode = 1;

  const int before = cd;
  script->makeCanvas = true;
  scriptpanel::step();
  EXPECT_NE(cd, before);
  EXPECT_EQ(d().canvas.width, 300);
  EXPECT_EQ(script->pos, 1);
  EXPECT_TRUE(script->stopRequest);
  // The pending stop request holds the position at 1 instead of letting a further action play.
  script->play();
  EXPECT_EQ(script->pos, 1);
}

// The position reaches the end when the last stroke is handed over, turns
// before that stroke is drawn and merged; the panel is drawn again when the
// playback then stops, so that it shows the stop button pressed and no
// longer the play button.
TEST_F(ScriptPanelTest, ThePanelIsDrawnAgainWhenThePlaybackEnds) {
  recordTwo();
  script->pos = script->count;
  scriptpanel::play();
  ASSERT_EQ(script->mode, 0);
  bool drawingAtTheEnd = false;
  // The bound turns a playback that never ends into a failed assertion instead of a hang.
  for (int i = 0; i < 100 && script->mode == 0; ++i) {
    // Cleared before each turn, so a flag still set after the loop was raised in the turn that
    // stopped the playback.
    wnd[kWndScript].dirty = 0;
    script->play();
    if (mazok[0].pointsPublished.load() != 0) {
      drawingAtTheEnd |= script->pos == script->count;
      // The stroke is finished by hand and the canvas's stroke flag lowered, so that the next turn
      // can go on.
      finish(0, 0, 2000);
      d().canvas.strokeActive.store(0);
    }
    d().rebuildUnder = 0;
  }
  EXPECT_TRUE(drawingAtTheEnd);
  ASSERT_EQ(script->mode, 1);
  EXPECT_TRUE(wnd[kWndScript].dirty);
}

}  // namespace
