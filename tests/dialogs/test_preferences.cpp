// The preferences dialog: values it stores, the interface scale, closing
// with Escape or OK, page 4's layout and the folder buttons.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../ui/ui_fixture.h"
#include "app/workspace_files.h"
#include "brush/brush_globals.h"
#include "brush/input_curve.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "panels/curve_popup/curve_popup.h"
#include "panels/gradients/gradient_presets.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture that feeds the dialog by calling its message routine directly, so each test controls
// which messages arrive and in what order. The options, the autosave settings and the windows are
// globals that outlive a test, which is why SetUp puts the ones it relies on back to their
// defaults.
class Preferences : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(GETProfilePath());
    fs::create_directories(fs::path(cvtest::homeDir()) / "Corvendale/Data");
    // Static because gtest builds a new fixture object for each test: the default texts are
    // written and loaded by the first test only, and the later ones reuse them.
    static bool languageLoaded = false;
    if (!languageLoaded) {
      createDefaultLanguageFile();
      loadLoc();
      languageLoaded = true;
    }
    opt = _options();
    autosave = _autosave();
    w().id = kWndSettings;
    createObj_Settings(w());
    // At the origin, window coordinates and screen coordinates are the same until something moves
    // the dialog.
    w().x = 0, w().y = 0;
  }
  _wnd& w() { return wnd[kWndSettings]; }
  // Reads the stored options as raw bytes. A file that does not exist gives an empty vector, so a
  // comparison with earlier non-empty bytes fails when nothing was written.
  Bytes optionsFile() {
    std::ifstream in(fs::path(cvtest::homeDir()) / "Corvendale/Data/opt.dat", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Lays the current page out as a message would.
  void layout() { getMessage_Settings(w(), kMsgMove); }
  // A click at (x, y) of the window handed to the dialog alone.
  void click(float x, float y) {
    // Callers pass window coordinates, while the mouse globals hold screen ones, so the window's
    // position is added first.
    x += w().x, y += w().y;
    irf->activeWnd = kWndSettings;
    // The old, current and start positions are all the same, so the press and release count as a
    // click with no drag between them.
    mouseoldx = mousex = mousestartx = x, mouseoldy = mousey = mousestarty = y;
    pen.penDown = 1;
    getMessage_Settings(w(), kMsgLeftDown);
    pen.penDown = 0;
    getMessage_Settings(w(), kMsgLeftUp);
  }
};

// Each row types a number into one slider, then checks both the stored option and the value the
// slider reports back. Brush size 100 is raised to 400, 9000 is cut to 4000 and 2500.4 becomes the
// whole number 2500, while line width keeps its fraction at 2.5.
TEST_F(Preferences, TypedValuesAreStoredWithinTheirFloorsAndLimits) {
  struct Case { int slider; float typed; float (*stored)(); float expected; } cases[] = {
      {14, 100, [] { return opt.maxBrushSize.val; }, 400},
      {14, 2500.4f, [] { return opt.maxBrushSize.val; }, 2500},
      {14, 9000, [] { return opt.maxBrushSize.val; }, 4000},
      {11, 1, [] { return autosave.maxFiles.val; }, 3},
      {12, 0, [] { return autosave.stepsMaxFiles.val; }, 3},
      {12, 250, [] { return autosave.stepsMaxFiles.val; }, 250},
      {5, 1, [] { return opt.undoSteps.val; }, 2},
      {6, 10, [] { return opt.undoMemory.val; }, 50},
      {8, 0, [] { return opt.mirrorLimit1.val; }, 2},
      {9, 50, [] { return opt.mirrorLimit2.val; }, 10},
      {10, 0.5f, [] { return opt.lineWidth.val; }, 1},
      {10, 2.5f, [] { return opt.lineWidth.val; }, 2.5f},
      {13, 0.3f, [] { return opt.outlineOpacity.val; }, 0.3f},
      {2, 0.7f, [] { return opt.zoomSmooth.val; }, 0.7f},
  };
  for (const Case& c : cases) {
    _polzun& s = w().polzuns[size_t(c.slider)];
    s.setParam(c.typed);
    EXPECT_FLOAT_EQ(c.stored(), c.expected) << "slider " << c.slider << " typed " << c.typed;
    EXPECT_FLOAT_EQ(float(s.calculateParam()), c.expected) << "slider " << c.slider;
  }
}

// The typed percentage is limited before it becomes a factor, and the dock columns follow the
// ratio of the new factor to the old one.
TEST_F(Preferences, InterfaceScaleSetsTheFactorAndWidensTheDockColumns) {
  for (_marg& m : irf->margs) m.w = 200;
  _polzun& scale = w().polzuns[1];
  // 300 is over the limit and gives the factor 1.5, so columns 200 wide become 200 * 1.5 = 300.
  scale.setParam(300);
  EXPECT_FLOAT_EQ(irf->uiScale, 1.5f);
  for (const _marg& m : irf->margs) EXPECT_FLOAT_EQ(m.w, 300);
  // The fraction is dropped to give 100 percent. The columns shrink from their present 300 by 1 /
  // 1.5, back to 200, which shows that a change and its reverse do not drift.
  scale.setParam(100.4f);
  EXPECT_FLOAT_EQ(irf->scalePercent.val, 100);
  EXPECT_FLOAT_EQ(irf->uiScale, 1);
  for (const _marg& m : irf->margs) EXPECT_FLOAT_EQ(m.w, 200);
  scale.setParam(0);
  EXPECT_FLOAT_EQ(irf->uiScale, 0.75f);
}

// Closes the dialog in three ways, by cancel, confirm and a click on OK, and compares the option
// files byte for byte. The brush size set in the first round stays in the global options, so the
// later rounds need only the edit field again.
TEST_F(Preferences, EscapeClosesAndSavesExactlyAsOk) {
  // Set before opening, because opening is what fills the edit field with the current interval.
  autosave.interval = 12;
  preferences::open();
  EXPECT_TRUE(w().shown);
  EXPECT_EQ(w().edits[0].text, L"12");
  w().polzuns[14].setParam(1234);
  w().edits[1].number = 7;  // a confirmed number in the drawing-steps field
  getMessage_Settings(w(), kMsgCancel);
  EXPECT_FALSE(w().shown);
  EXPECT_FALSE(irf->modalOpen);
  EXPECT_FLOAT_EQ(autosave.stepsInterval, 7);
  const Bytes byEscape = optionsFile();
  ASSERT_FALSE(byEscape.empty());
  // With the old file gone, the next comparison can pass only if the confirm message writes a new
  // one.
  fs::remove(fs::path(cvtest::homeDir()) / "Corvendale/Data/opt.dat");

  preferences::open();
  w().edits[1].number = 7;
  getMessage_Settings(w(), kMsgConfirm);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(optionsFile(), byEscape);

  // The same through the OK button.
  fs::remove(fs::path(cvtest::homeDir()) / "Corvendale/Data/opt.dat");
  preferences::open();
  w().edits[1].number = 7;
  // The OK button's place is taken after a layout pass, so the click lands where the button is for
  // the current page.
  layout();
  const _button& ok = w().buttons[preferences::kButtonOk];
  click(ok.x + ok.w / 2, ok.y + ok.h / 2);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(optionsFile(), byEscape);
}

// While a slider's number is being typed, the confirm message must not close the dialog. The
// Return key then ends the typing and stores the number, with 100 raised to the floor of 400, and
// only the next confirm closes the window.
TEST_F(Preferences, ANumberTypedIntoASliderTakesEnterAndLeavesTheDialogOpen) {
  preferences::open();
  opt.settingsItem = 2;
  layout();
  w().sliderEditor.owner = kWndSettings;
  w().sliderEditor.start(245);
  ASSERT_TRUE(w().sliderEditor.active());
  w().sliderEditor.text = L"100";
  getMessage_Settings(w(), kMsgConfirm);
  EXPECT_TRUE(w().shown);
  irf->keyCode = 36;  // Return
  getMessage_Settings(w(), kMsgKeyDown);
  EXPECT_FALSE(w().sliderEditor.active());
  EXPECT_FLOAT_EQ(opt.maxBrushSize.val, 400);
  EXPECT_TRUE(w().shown);
  getMessage_Settings(w(), kMsgConfirm);
  EXPECT_FALSE(w().shown);
}

TEST_F(Preferences, WithAutosaveOffPageFourHidesItsSliderAndFolderAndMovesUp) {
  opt.settingsItem = 4;
  autosave.enabled = true;
  layout();
  EXPECT_TRUE(w().polzuns[11].visible);
  EXPECT_TRUE(w().buttons[preferences::kButtonAutosaveFolder].visible);
  // The drawing-steps switch's height with the autosave rows in place. With them hidden it must be
  // smaller, yet still below check button 3.
  const float stepsY = w().checkButtons[19].y;
  autosave.enabled = false;
  layout();
  EXPECT_FALSE(w().polzuns[11].visible);
  EXPECT_FALSE(w().buttons[preferences::kButtonAutosaveFolder].visible);
  EXPECT_LT(w().checkButtons[19].y, stepsY);
  EXPECT_GT(w().checkButtons[19].y, w().checkButtons[3].y);
}

// The tag selects which option a drop-down result belongs to, and the item is the caption to look
// up afterwards. The rows run in order: the result -1 means nothing was chosen, so it must leave
// the 5 stored by the row before it.
TEST_F(Preferences, DropDownChoicesAreStoredAndCaptioned) {
  irf->combobox.owner = kWndSettings;
  struct Case { int tag, index, item; int32_t* value; int expected; int caption; } cases[] = {
      {0, 4, 0, &opt.resizeDragMode, 4, 578},
      {0, 5, 0, &opt.resizeDragMode, 5, 579},
      {0, -1, 0, &opt.resizeDragMode, 5, 579},
      {1, 2, 1, &opt.cursorKind, 2, 570},
      {2, 1, 3, &listState.barMode, 1, 672},
  };
  for (const Case& c : cases) {
    irf->combobox.tag = c.tag;
    irf->combobox.result = c.index;
    getMessage_Settings(w(), kMsgComboChosen);
    EXPECT_EQ(*c.value, c.expected) << c.tag << " " << c.index;
    EXPECT_EQ(preferences::itemCaption(c.item), std::wstring(locText(c.caption)));
    EXPECT_FALSE(preferences::itemCaption(c.item).empty());
  }
  EXPECT_TRUE(listState.buttonsShown);
  // SetUp does not reset the list state, so the changed mode would otherwise reach the tests that
  // follow.
  listState = _liststate();
}

TEST_F(Preferences, AFolderButtonStartsTheFileManagerWithTheFolderAlone) {
  // A stand-in file manager on PATH records its arguments, one a line.
  const fs::path bin = cvtest::freshFolder("bin");
  const fs::path record = bin / "args.txt";
  {
    std::ofstream s(bin / "xdg-open");
    // Writing one argument a line makes a split path visible: a folder name broken at its spaces
    // would give several lines instead of one.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  autosave.enabled = true;
  autosave.defaultFolder = false;
  // The spaces and the semicolon would break the name apart if it went through a shell unquoted.
  // It has to arrive as one argument, unchanged.
  autosave.customFolder = L"/tmp/my autosave; rm -rf x";
  opt.settingsItem = 4;
  layout();
  const _button& b = w().buttons[preferences::kButtonAutosaveFolder];
  ASSERT_TRUE(b.visible);
  click(b.x + 5, b.y + b.h / 2);
  std::string got;
  // The file manager runs as a separate process, so its record is polled for up to 100 * 20 ms = 2
  // seconds, stopping as soon as something has been written.
  for (int i = 0; i < 100 && got.empty(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    got.assign(std::istreambuf_iterator<char>(in), {});
  }
  setenv("PATH", oldPath.c_str(), 1);
  std::string expected;
  // Narrowing character by character is enough here because the folder name is plain ASCII.
  for (wchar_t c : autosave.getPath(false)) expected += char(c);
  EXPECT_EQ(got, expected + "\n");
}

// Page 0's curve button opens the curve popup on the global pressure curve;
// page 1's gradient bar hands the interface gradient to the gradients panel,
// and the panel's choice for opener -3 colours the sliders and is kept in
// the workspace's "irfcolors.dat".
TEST_F(Preferences, TheCurveAndGradientButtonsEditTheProgramWideCurveAndGradient) {
  // The destructor puts the globals back even when a failed ASSERT leaves the test early.
  struct Restore {
    ~Restore() {
      globalPressureCurve = _graphminibase();
      graphminis.clear();
      grmini.clear();
    }
  } restore;
  createObj_Menu_Graph(wnd[3]);
  // Three points with an unusual middle height of 0.6, so that finding them in the popup's editor
  // proves this curve was handed over.
  setCurve(globalPressureCurve, {curvePoint(0, 1), curvePoint(0.5, 0.6), curvePoint(1, 0)});
  opt.settingsItem = 0;
  w().shown = 1;
  layout();
  const _button& curve = w().buttons[preferences::kButtonCurve];
  ASSERT_TRUE(curve.visible);
  click(curve.x + curve.w / 2, curve.y + curve.h / 2);
  EXPECT_FALSE(w().shown);
  EXPECT_TRUE(wnd[3].shown);
  EXPECT_EQ(curvepopup::target(), curvepopup::kTargetPressure);
  ASSERT_EQ(curvepopup::editor().count, 3);
  EXPECT_NEAR(curvepopup::editor().points[1].y, 0.6, 1e-12);

  _gradientmini two;
  two.count = 3;
  for (int i = 0; i < 3; i++) {
    // The stops lie at 0, 0.5 and 1 with red 0.1, 0.2 and 0.3, so each can be told apart after it
    // is copied.
    two.stops[i].pos = float(i) / 2;
    two.stops[i].r = 0.1f * float(i + 1), two.stops[i].g = 0.5f, two.stops[i].b = 1, two.stops[i].a = 1;
  }
  // Preset 1 holds the gradient to be chosen later. Preset 0 stays at its default, so the red
  // value 0.75 found there after the click can only come from the interface gradient.
  grmini.assign(2, _gradientmini());
  grmini[1].count = two.count;
  std::copy(std::begin(two.stops), std::end(two.stops), grmini[1].stops);
  irf->sliderGradient.stops[0].r = 0.75f;
  // The gradient bar is laid out only while this switch is on.
  irf->gradientFlag = 1;
  opt.settingsItem = 1;
  w().shown = 1;
  layout();
  const _button& bar = w().buttons[preferences::kButtonGradient];
  ASSERT_TRUE(bar.visible);
  click(bar.x + bar.w / 2, bar.y + bar.h / 2);
  if (wndRow(kWndGradient).message) {
    EXPECT_FALSE(w().shown);
    EXPECT_TRUE(wnd[kWndGradient].shown);
    EXPECT_EQ(wnd[kWndGradient].gradientOpener, kOpenerSliders);
    EXPECT_FLOAT_EQ(grmini[0].stops[0].r, 0.75f);
  } else {
    // No panel routines yet: a popup without a way out is not opened.
    EXPECT_TRUE(w().shown);
    EXPECT_FALSE(wnd[kWndGradient].shown);
  }
  irf->gradientFlag = 0;

  // Hidden by hand, so that the checks below show it is the preset choice that brings the dialog
  // back and makes it active.
  w().shown = 0;
  applyGradientPreset(kOpenerSliders, 1);
  EXPECT_EQ(irf->sliderGradient.count, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(irf->sliderGradient.stops[i].r, two.stops[i].r) << i;
    EXPECT_FLOAT_EQ(irf->sliderGradient.stops[i].pos, two.stops[i].pos) << i;
  }
  EXPECT_TRUE(w().shown);
  EXPECT_EQ(irf->activeWnd, kWndSettings);
  EXPECT_TRUE(wnd[40].dirty);
  // Only presets 0 and 1 exist, so index 2 must leave the three-stop gradient as it was.
  applyGradientPreset(kOpenerSliders, 2);  // no such preset
  EXPECT_EQ(irf->sliderGradient.count, 3);

  const fs::path colours = fs::path(cvtest::homeDir()) / "irfcolors.dat";
  {
    const Bytes b = irfColorsFileBytes();
    std::ofstream(colours, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Cleared before loading, so the three stops checked next can come only from the file.
  irf->sliderGradient = _gradientmini();
  ASSERT_TRUE(loadIrfColorsFile(colours.wstring()));
  EXPECT_EQ(irf->sliderGradient.count, 3);
  EXPECT_FLOAT_EQ(irf->sliderGradient.stops[2].r, 0.3f);
}

}  // namespace
