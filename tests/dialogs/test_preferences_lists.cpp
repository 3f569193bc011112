// Page 1 of the preferences dialog: the scroll-bar mode, the scroll-buttons
// switch and the interface gradient act on every list and slider at once,
// and the layout file keeps them for the next start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ui/ui_fixture.h"
#include "app/workspace_files.h"
#include "dialogs/preferences/preferences_dialog.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "gldraw/gldraw_globals.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"

namespace fs = std::filesystem;

namespace {

class ListPreferences : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(GETProfilePath());
    listState = _liststate();
    opt = _options();
    opt.settingsItem = 1;
    w().id = kWndSettings;
    createObj_Settings(w());
    w().x = 0, w().y = 0, w().shown = 1;
    irf->activeWnd = kWndSettings;
    // A plain list (the stabiliser presets) three times longer than its view.
    _wnd& p = wnd[65];
    p.x = 600, p.y = 100, p.w = 170, p.h = 140, p.shown = 1, p.zoom = 1;
    list.owner = 65, list.x = 0, list.y = 20, list.width = 150, list.height = 100;
    list.init();
    setWndSheets(65, &list, 1);
  }
  void TearDown() override {
    setWndSheets(65, nullptr, 0);
    listState = _liststate();
    UiTest::TearDown();
  }
  _wnd& w() { return wnd[kWndSettings]; }
  void layout() { getMessage_Settings(w(), kMsgMove); }
  void click(float x, float y) {
    mouseoldx = mousex = mousestartx = x, mouseoldy = mousey = mousestarty = y;
    pen.penDown = 1;
    getMessage_Settings(w(), kMsgLeftDown);
    pen.penDown = 0;
    getMessage_Settings(w(), kMsgLeftUp);
  }
  void clickCheck(int i) {
    layout();
    const _cheackbtn& c = w().checkButtons[size_t(i)];
    ASSERT_TRUE(c.visible) << "check button " << i;
    click(c.x + c.h / 2, c.y + c.h / 2);
  }
  void chooseListMode(int index) {
    irf->combobox.owner = kWndSettings;
    irf->combobox.tag = 2;
    irf->combobox.result = index;
    getMessage_Settings(w(), kMsgComboChosen);
  }
  // The list drawn as a frame would: whether it shows its scroll buttons.
  bool listShowsButtons() {
    const bool saved = notRealDrawFl;
    notRealDrawFl = true;
    list.draw();
    notRealDrawFl = saved;
    return list.up.y > -1000 && list.thumb.y > -1000;
  }
  void clean() {
    for (int i = 0; i < kWindowCount; i++) wnd[i].dirty = 0;
  }
  _sheet list;
};

TEST_F(ListPreferences, TheScrollBarModeAndTheButtonsSwitchActOnTheListsAtOnce) {
  struct Step {
    const char* what;
    int mode;      // a drop-down choice, -1 the check button instead
    int barMode;   // then
    bool buttons;  // shown then
  } steps[] = {{"mode 0", 0, 0, false},      {"mode 2", 2, 2, true},   {"mode 1", 1, 1, true},
               {"the switch off", -1, 1, false}, {"the switch on", -1, 1, true},
               {"cancelled list", -2, 1, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    clean();
    if (s.mode >= 0 || s.mode == -2) chooseListMode(s.mode == -2 ? -1 : s.mode);
    else clickCheck(4);
    EXPECT_EQ(listState.barMode, s.barMode);
    EXPECT_EQ(bool(listState.buttonsShown), s.buttons);
    EXPECT_EQ(listShowsButtons(), s.buttons);
    if (s.mode != -2) {
      EXPECT_TRUE(wnd[65].dirty) << "every window is redrawn";
      EXPECT_TRUE(wnd[kWndBrushes].dirty);
    }
    layout();
    EXPECT_EQ(w().checkButtons[4].on, s.buttons) << "the switch shows the flag";
  }
  // Mode 2 shows the buttons even when the switch was turned off after it.
  chooseListMode(2);
  clickCheck(4);
  EXPECT_FALSE(listState.buttonsShown);
  EXPECT_TRUE(listShowsButtons());
}

TEST_F(ListPreferences, TheGradientSwitchColoursTheSlidersAndShowsTheGradientBar) {
  layout();
  EXPECT_FALSE(w().buttons[preferences::kButtonGradient].visible);
  const float below = w().checkButtons[4].y;
  clean();
  clickCheck(13);
  EXPECT_TRUE(irf->gradientFlag);
  EXPECT_TRUE(wnd[kWndBrush].dirty) << "the sliders are redrawn";
  layout();
  EXPECT_TRUE(w().buttons[preferences::kButtonGradient].visible);
  EXPECT_GT(w().checkButtons[4].y, below) << "the bar's row pushes the rest down";
  clickCheck(13);
  EXPECT_FALSE(irf->gradientFlag);
}

// The layout file: field 67 (at byte 1034) the buttons switch, field 74 (at
// 1047) the gradient switch, field 107 the mode, read back on loading.
TEST_F(ListPreferences, TheLayoutFileKeepsTheChoicesForTheNextStart) {
  const fs::path file = fs::path(cvtest::freshFolder("layout")) / "irf.dat";
  auto write = [&](const std::vector<uint8_t>& b) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  chooseListMode(2);
  clickCheck(4);
  clickCheck(13);
  const std::vector<uint8_t> bytes = irfFileBytes();
  ASSERT_GT(bytes.size(), 1047u);
  EXPECT_EQ(bytes[1034], 0);
  EXPECT_EQ(bytes[1047], 1);
  write(bytes);
  listState = _liststate();
  irf->gradientFlag = 0;
  ASSERT_TRUE(loadIrfFile(file.wstring()));
  EXPECT_EQ(listState.barMode, 2);
  EXPECT_FALSE(listState.buttonsShown);
  EXPECT_TRUE(irf->gradientFlag);

  // A first start's layout: buttons shown in mode 1, sliders in their colour.
  listState = _liststate();
  irf->gradientFlag = 0;
  write(irfFileBytes());
  chooseListMode(0);
  clickCheck(13);
  ASSERT_TRUE(loadIrfFile(file.wstring()));
  EXPECT_EQ(listState.barMode, 1);
  EXPECT_TRUE(listState.buttonsShown);
  EXPECT_FALSE(irf->gradientFlag);
}

}  // namespace
