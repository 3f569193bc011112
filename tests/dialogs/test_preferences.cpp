// The preferences dialog: values it stores, the interface scale, closing
// with Escape or OK, page 4's layout and the folder buttons.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
#include "dialogs/preferences/preferences_dialog.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/window_ids.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class Preferences : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(GETProfilePath());
    fs::create_directories(fs::path(cvtest::homeDir()) / "Corvendale/Data");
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
    w().x = 0, w().y = 0;
  }
  _wnd& w() { return wnd[kWndSettings]; }
  Bytes optionsFile() {
    std::ifstream in(fs::path(cvtest::homeDir()) / "Corvendale/Data/opt.dat", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Lays the current page out as a message would.
  void layout() { getMessage_Settings(w(), kMsgMove); }
  // A click at (x, y) of the window handed to the dialog alone.
  void click(float x, float y) {
    x += w().x, y += w().y;
    irf->activeWnd = kWndSettings;
    mouseoldx = mousex = mousestartx = x, mouseoldy = mousey = mousestarty = y;
    pen.penDown = 1;
    getMessage_Settings(w(), kMsgLeftDown);
    pen.penDown = 0;
    getMessage_Settings(w(), kMsgLeftUp);
  }
};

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

TEST_F(Preferences, InterfaceScaleSetsTheFactorAndWidensTheDockColumns) {
  for (_marg& m : irf->margs) m.w = 200;
  _polzun& scale = w().polzuns[1];
  scale.setParam(300);
  EXPECT_FLOAT_EQ(irf->uiScale, 1.5f);
  for (const _marg& m : irf->margs) EXPECT_FLOAT_EQ(m.w, 300);
  scale.setParam(100.4f);
  EXPECT_FLOAT_EQ(irf->scalePercent.val, 100);
  EXPECT_FLOAT_EQ(irf->uiScale, 1);
  for (const _marg& m : irf->margs) EXPECT_FLOAT_EQ(m.w, 200);
  scale.setParam(0);
  EXPECT_FLOAT_EQ(irf->uiScale, 0.75f);
}

TEST_F(Preferences, EscapeClosesAndSavesExactlyAsOk) {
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
  layout();
  const _button& ok = w().buttons[preferences::kButtonOk];
  click(ok.x + ok.w / 2, ok.y + ok.h / 2);
  EXPECT_FALSE(w().shown);
  EXPECT_EQ(optionsFile(), byEscape);
}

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
  const float stepsY = w().checkButtons[19].y;
  autosave.enabled = false;
  layout();
  EXPECT_FALSE(w().polzuns[11].visible);
  EXPECT_FALSE(w().buttons[preferences::kButtonAutosaveFolder].visible);
  EXPECT_LT(w().checkButtons[19].y, stepsY);
  EXPECT_GT(w().checkButtons[19].y, w().checkButtons[3].y);
}

TEST_F(Preferences, DropDownChoicesAreStoredAndCaptioned) {
  irf->combobox.owner = kWndSettings;
  struct Case { int tag, index, item; int32_t* value; int expected; int caption; } cases[] = {
      {0, 4, 0, &opt.resizeDragMode, 4, 578},
      {0, 5, 0, &opt.resizeDragMode, 5, 579},
      {0, -1, 0, &opt.resizeDragMode, 5, 579},
      {1, 2, 1, &opt.cursorKind, 2, 570},
      {2, 1, 3, &preferences::uiprefs.listMode, 1, 672},
  };
  for (const Case& c : cases) {
    irf->combobox.tag = c.tag;
    irf->combobox.result = c.index;
    getMessage_Settings(w(), kMsgComboChosen);
    EXPECT_EQ(*c.value, c.expected) << c.tag << " " << c.index;
    EXPECT_EQ(preferences::itemCaption(c.item), std::wstring(locText(c.caption)));
    EXPECT_FALSE(preferences::itemCaption(c.item).empty());
  }
  EXPECT_TRUE(preferences::uiprefs.listFlag);
}

TEST_F(Preferences, AFolderButtonStartsTheFileManagerWithTheFolderAlone) {
  // A stand-in file manager on PATH records its arguments, one a line.
  const fs::path bin = cvtest::freshFolder("bin");
  const fs::path record = bin / "args.txt";
  {
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  autosave.enabled = true;
  autosave.defaultFolder = false;
  autosave.customFolder = L"/tmp/my autosave; rm -rf x";
  opt.settingsItem = 4;
  layout();
  const _button& b = w().buttons[preferences::kButtonAutosaveFolder];
  ASSERT_TRUE(b.visible);
  click(b.x + 5, b.y + b.h / 2);
  std::string got;
  for (int i = 0; i < 100 && got.empty(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    got.assign(std::istreambuf_iterator<char>(in), {});
  }
  setenv("PATH", oldPath.c_str(), 1);
  std::string expected;
  for (wchar_t c : autosave.getPath(false)) expected += char(c);
  EXPECT_EQ(got, expected + "\n");
}

}  // namespace
