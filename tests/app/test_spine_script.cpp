// Drawing scripts in the whole program: stopping a recording autosaves the
// script and a start after a crash brings it back in the Script panel; the
// end of a playback hands the pointer to the Script panel; a stroke records
// the dab toggle and its replay sets it again.
#include <filesystem>
#include <fstream>

#include "spine_fixture.h"

#include "app/documents.h"
#include "app/keyboard.h"
#include "app/mouse_dispatch.h"
#include "brush/brush_globals.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/hotkey_ids.h"
#include "library/brush_list_state.h"
#include "panels/script/script_panel.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "stroke/mazok.h"
#include "ui/window_ids.h"

class ScriptSpineTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    brushToolOnBareCanvas();
    doc[cd].canvas.centerCanvas100();
    for (int i = 0; i < numberOfBrushes; i++)
      if (brushf[size_t(i)].name == L"Hard round") selectCurrentBrush(i);
    // Without the stabiliser the points do not depend on the turns' clock.
    brushf[size_t(currentBrush)].stab.strength.val = 0;
    ASSERT_NE(script, nullptr);
    pastStartupRecovery();
    script->init();
    brushAntialiasing = 1;
    std::filesystem::remove(autosaved());
  }
  void TearDown() override {
    if (!doc) return;
    script->init();
    brushAntialiasing = 1;
  }

  // Frames until the start-up recovery has read the crash record: it would
  // take the script autosave that stopping a recording writes for a crashed
  // run's and load it in place of the script being played.
  static void pastStartupRecovery() {
    const float rate = refreshrate;
    refreshrate = 1e9f;  // every turn's frame is due
    for (int i = 0; i < 1000 && autosave.callCount <= _autosave::kRecoveryFrame; i++) {
      noteInput();
      MyIdle();
    }
    refreshrate = rate;
    ASSERT_GT(autosave.callCount, _autosave::kRecoveryFrame);
  }
  static std::filesystem::path autosaved() {
    return std::filesystem::path(autosave.getPath(false)) / "autosavescript.cvnscript";
  }
  static bool strokeBusy() {
    for (const _mazok& e : mazok)
      if (!e.runs.empty() || e.penDown.load() || e.pointsPublished.load() != 0) return true;
    return doc[cd].canvas.strokeActive.load() != 0;
  }
  // A mouse stroke across the canvas at window row y, to its merge.
  static void mouseStroke(float y) {
    onMouseMove(600, y);
    onMouseLeftDown(mousex, mousey);
    for (int i = 1; i <= 30; i++) {
      onMouseMove(600 + 12.0f * float(i), y + float(i));
      MyIdle();
    }
    onMouseLeftUp(mousex, mousey);
    for (int i = 0; i < 3000 && strokeBusy(); i++) MyIdle();
  }
  // Recorded through the panel's record and stop: one stroke.
  static void recordOneStroke() {
    scriptpanel::record();
    ASSERT_EQ(script->mode, 3);
    mouseStroke(500);
    scriptpanel::stop();
    ASSERT_TRUE(script->present);
  }
  // The panel's play, then main-loop turns until the playback has ended;
  // the turns and the tool of the turn that ended it.
  static int playToEnd(int& toolAtEnd) {
    scriptpanel::play();
    int turns = 0;
    for (; turns < 20000 && script->mode == 0; turns++) MyIdle();
    toolAtEnd = tool;
    for (int i = 0; i < 3000 && strokeBusy(); i++) MyIdle();
    return turns;
  }
  static int lastStroke() {
    for (int i = script->count - 1; i >= 0; --i)
      if (script->actions[size_t(i)].type == kActionStroke) return i;
    return -1;
  }
};

TEST_F(ScriptSpineTest, AStoppedRecordingIsAutosavedAndACrashedStartBringsItBack) {
  recordOneStroke();
  const int count = script->count;
  ASSERT_GT(count, 1);
  ASSERT_TRUE(std::filesystem::exists(autosaved())) << "stop autosaves the script";
  {
    std::ifstream f(autosaved(), std::ios::binary);
    int32_t version = 0;
    f.read(reinterpret_cast<char*>(&version), 4);
    EXPECT_EQ(version, 247);
  }
  // A start after a crash: the script panel is closed and the script gone.
  script->init();
  wnd[kWndScript].shown = 0;
  autosave.loadScriptCrash();
  EXPECT_TRUE(script->present);
  EXPECT_EQ(script->count, count);
  EXPECT_FALSE(script->saved) << "the panel must ask before the recovered script is replaced";
  EXPECT_TRUE(wnd[kWndScript].shown);
  EXPECT_FALSE(std::filesystem::exists(autosaved())) << "renamed so that it loads only once";
  int renamed = 0;
  for (const auto& e : std::filesystem::directory_iterator(autosave.getPath(false))) {
    const std::string name = e.path().filename().string();
    if (name.rfind("autosavescript ", 0) == 0 && name.size() > 10 &&
        name.substr(name.size() - 10) == ".cvnscript") {
      renamed++;
      std::filesystem::remove(e.path());
    }
  }
  EXPECT_EQ(renamed, 1);
  // Nothing left to recover: a second call changes nothing.
  script->init();
  autosave.loadScriptCrash();
  EXPECT_FALSE(script->present);
}

TEST_F(ScriptSpineTest, TheEndOfPlaybackHandsThePointerToTheScriptPanel) {
  recordOneStroke();
  brushToolOnBareCanvas();
  int toolAtEnd = -1;
  ASSERT_LT(playToEnd(toolAtEnd), 20000);
  EXPECT_EQ(script->pos, script->count);
  EXPECT_EQ(toolAtEnd, kToolInterface);
  EXPECT_EQ(irf->activeWnd, kWndScript);
  // Stopping while nothing was played leaves the tool alone.
  brushToolOnBareCanvas();
  script->pos = script->count;
  script->mode = 0;
  script->stopRequest = true;
  MyIdle();
  EXPECT_EQ(script->mode, 1);
  EXPECT_EQ(tool, kToolBrush);
}

// A colour-mixing brush carries the paint it picks up from dab to dab and
// ends its stroke loaded with it; the stroke is recorded only then. Its
// replay must start with the paint the brush had at the press: here none,
// so that it starts with the black it is pressed on, then drags it onto
// the bare layer, as the recorded stroke did.
TEST_F(ScriptSpineTest, AColourMixingStrokeReplaysWithThePaintItStartedWith) {
  const auto pick = [](const wchar_t* name) {
    for (int i = 0; i < numberOfBrushes; i++)
      if (brushf[size_t(i)].name == name) selectCurrentBrush(i);
    ASSERT_EQ(brushf[size_t(currentBrush)].name, name);
    brushf[size_t(currentBrush)].stab.strength.val = 0;
  };
  const auto layer = [](const _DOCUMENT& d) {
    std::vector<uint32_t> px;
    for (int y = 0; y < d.canvas.height; y += 2)
      for (int x = 0; x < d.canvas.width; x += 2) px.push_back(d.getPixelFromLayer(x, y, d.currentLayer));
    return px;
  };
  const int kept = cd;
  ASSERT_TRUE(newDocumentOfSize(800, 600, L"Mixing"));
  const int recorded = cd;
  doc[cd].canvas.centerCanvas100();
  keyb.runCommand(kHkBlackWhiteColours);
  ASSERT_EQ(maincolor.r + maincolor.g + maincolor.b, 0);
  scriptpanel::record();
  ASSERT_EQ(script->mode, 3);
  drag(560, 500, 760, 500);
  // White, so that the mixing stroke's own paint shows beside what it drags.
  keyb.runCommand(kHkSwapColours);
  pick(L"Colour mixing");
  drag(600, 500, 1000, 500);
  for (int i = 0; i < 3000 && strokeBusy(); i++) MyIdle();
  scriptpanel::stop();
  ASSERT_TRUE(script->present);
  const std::vector<uint32_t> live = layer(doc[recorded]);

  script->makeCanvas = true;
  brushToolOnBareCanvas();
  int toolAtEnd = -1;
  ASSERT_LT(playToEnd(toolAtEnd), 20000);
  const int replay = cd;
  ASSERT_NE(replay, recorded) << "the replay made no canvas";
  const std::vector<uint32_t> replayed = layer(doc[replay]);
  ASSERT_EQ(replayed.size(), live.size());
  int worst = 0, painted = 0;
  for (size_t i = 0; i < live.size(); i++) {
    const _rgba a = _rgba::fromPacked(live[i]), b = _rgba::fromPacked(replayed[i]);
    painted += a.a != 0;
    worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
  }
  EXPECT_GT(painted, 1000);
  EXPECT_EQ(worst, 0) << "the replayed strokes differ from the recorded ones";
  script->makeCanvas = false;
  doc[replay].deleteDoc();
  doc[recorded].deleteDoc();
  cd = kept;
}

TEST_F(ScriptSpineTest, AStrokeRecordsTheDabToggleAndItsReplaySetsItAgain) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    script->init();
    brushToolOnBareCanvas();
    // The dab toggle through its command row, as its hot key runs it.
    if (!on) keyb.runCommand(kHkSmoothDabs);
    ASSERT_EQ(brushAntialiasing != 0, on);
    recordOneStroke();
    const int at = lastStroke();
    ASSERT_GE(at, 0);
    ASSERT_EQ(script->actions[size_t(at)].ivals.size(), 1u);
    EXPECT_EQ(script->actions[size_t(at)].ivals[0], on ? 1 : 0);
    keyb.runCommand(kHkSmoothDabs);
    ASSERT_EQ(brushAntialiasing != 0, !on);
    brushToolOnBareCanvas();
    int toolAtEnd = -1;
    ASSERT_LT(playToEnd(toolAtEnd), 20000);
    EXPECT_EQ(brushAntialiasing != 0, on);
    brushAntialiasing = 1;
  }
}
