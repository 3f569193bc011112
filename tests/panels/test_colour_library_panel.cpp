// The colour library panel's menu and rename field, and the swatch cells.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"
#include "panels/colour_library_panel.h"
#include "panels/panels_globals.h"
#include "panels/swatches/swatches_panel.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"

namespace {

class ColourLibraryPanel : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GETProfilePath();
    myCreateFolder(profilePath);
    collib = _collib();
    w = &panel(62, 100, 100, 200, 300);
    createObj_Colorlib(*w);
    w->layoutOnly = 1;
    drawObjects_Colorlib(*w);
    w->layoutOnly = 0;
  }
  void TearDown() override {
    fileChooserHook = nullptr;
    tool = maintool = 1;
    collib = _collib();
    UiTest::TearDown();
  }
  // The names of the library from the top.
  std::wstring names() const {
    std::wstring s;
    for (int p = collib.getSize() - 1; p >= 0; p--) s += collib.items[size_t(collib.findId(p))].name + L";";
    return s;
  }
  _wnd* w = nullptr;
};

std::wstring chosenPath;

}  // namespace

TEST_F(ColourLibraryPanel, MenuChoicesAct) {
  appPath(L"mine.cvncollib");
  chosenPath = strPath;
  fileChooserHook = [](int, const std::wstring&) { return chosenPath; };
  struct Case {
    const char* what;
    int tag, item;
    bool folderSelected;
    int comboTag;           // the drop-down opened, -1 none
    const wchar_t* after;   // the library's names afterwards
  };
  const wchar_t* const start = L"Color 2;Color 1;Color 0;";
  const Case cases[] = {
      {"cancelled menu", 0, -1, false, -1, start},
      {"cancelled import choice", 1, -1, false, -1, start},
      {"cancelled load choice", 2, -1, false, -1, start},
      {"load opens add or replace", 0, 1, false, 2, start},
      {"import opens add or replace", 0, 3, false, 1, start},
      {"save writes the chosen file", 0, 2, false, -1, start},
      {"load and replace by that file", 2, 1, false, -1, start},
      {"load and append that file", 2, 0, false, -1,
       L"mine;Color 2;Color 1;Color 0;Color 2;Color 1;Color 0;"},
      {"ungroup a folder", 0, 5, true, -1, L"Color 2;Color 1;Color 0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    collib = _collib();
    if (c.folderSelected) {
      collib.selected = 0;
      collib.newColor(1);
    }
    irf->combobox.owner = -1, irf->combobox.tag = -1;
    collibpanel::choose(*w, c.tag, c.item);
    EXPECT_EQ(irf->combobox.owner == 62 ? irf->combobox.tag : -1, c.comboTag);
    EXPECT_EQ(names(), c.after);
  }
  // The ungroup item only while a folder is selected.
  collib = _collib();
  collibpanel::openMenu(*w);
  EXPECT_EQ(irf->combobox.count, 5);
  collib.newColor(1);
  collibpanel::openMenu(*w);
  EXPECT_EQ(irf->combobox.count, 6);
}

TEST_F(ColourLibraryPanel, RenameFieldCommitsAndParks) {
  collib.selected = 1;
  collibpanel::choose(*w, 0, 0);
  _edit& f = w->edits[0];
  ASSERT_EQ(tool, kToolEditField);
  EXPECT_NE(f.x, collibpanel::kParked);
  EXPECT_EQ(f.text, L"Color 1");
  // While the name is typed the buttons are inert.
  const _button& add = w->buttons[collibpanel::kNewColour];
  mousex = mousestartx = w->x + add.x + 8, mousey = mousestarty = w->y + add.y + 8;
  getMessage_Colorlib(*w, kMsgLeftUp);
  EXPECT_EQ(collib.getSize(), 3);
  EXPECT_EQ(tool, kToolEditField);
  f.text = L"Teal";
  f.confirm();
  EXPECT_EQ(collib.items[1].name, L"Teal");
  EXPECT_EQ(f.x, collibpanel::kParked);
  // Without the recent colours the list sits 20 px higher.
  collibpanel::state.showRecentColorsLib = 1;
  const float with = collibpanel::listTop(*w);
  collibpanel::state.showRecentColorsLib = 0;
  EXPECT_EQ(with - collibpanel::listTop(*w), 20);
  collibpanel::state.showRecentColorsLib = 1;
}

TEST_F(ColourLibraryPanel, SwatchCellsStoreOrPick) {
  _wnd& s = panel(36, 400, 100, 200, 300);
  createObj_Swatches(s);
  _sheet& l = swatchesList();
  l.items[5].colour = {0, 1, 0, 1};
  swat[5][0] = swat[5][1] = swat[5][2] = 9;
  maincolor = {200, 100, 50, 255};
  l.takeResult(95, kMsgLeftUp);
  EXPECT_EQ(swat[95][0], 200);
  EXPECT_EQ(swat[95][2], 50);
  l.takeResult(5, kMsgLeftUp);
  EXPECT_EQ(maincolor.g, 255);
  EXPECT_EQ(swat[5][0], 9);
  maincolor = {200, 100, 50, 255};
  keystate.keys[kKeyShift] = 1;
  l.takeResult(5, kMsgLeftUp);
  keystate.keys[kKeyShift] = 0;
  EXPECT_EQ(swat[5][0], 200);
}
