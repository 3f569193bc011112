// The icon choosers: Escape in the category icon window applies the
// highlighted icon and in the brush icon window nothing, a brush icon goes
// to every selected brush, and deleting a category icon asks first, never
// takes icon 0 and re-points the categories; icon folders take only good
// names, and the brush icon grid shows the library's icons in its folders.
#include <gtest/gtest.h>

#include "../library/library_test_support.h"
#include "panels/brush_icons/icon_windows.h"
#include "panels/brushes/brushes_panel.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace libtest;
using namespace iconwindows;

namespace {

// Fills by hand the globals that both icon windows work on, before createObj_ builds the windows
// from them. TearDown goes the other way: it empties the icon lists and detaches the sheets while
// the windows still exist, then deletes the windows and the interface.
class IconWindowsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Message boxes are answered from gAnswer, so a test chooses Yes with 1 and No with 0 before
    // it calls the code that asks.
    messageBoxHook = answer;
    gAnswer = 1;
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i;
    groupiconf.resize(4);
    numberOfGroupicons = 4;
    for (int i = 0; i < 4; ++i) groupiconf[size_t(i)].fileName = L"g" + std::to_wstring(i) + L".png";
    brgroups.groups.assign(3, _brushgroup{});
    brgroups.count = 3;
    // One category shows icon 2, one a later icon and one an earlier icon, so deleting icon 2
    // meets all three ways a reference can need handling.
    const int icons[3] = {2, 3, 1};
    for (int g = 0; g < 3; ++g) {
      brgroups.groups[size_t(g)].folder = std::to_wstring(7 + g);
      brgroups.groups[size_t(g)].arrange = g;
      brgroups.groups[size_t(g)].icon = icons[g];
      fs::create_directories(userFolder() / "Brush" / "Settings" / std::to_string(7 + g));
    }
    brushf.assign(4, _brush{});
    numberOfBrushes = 4;
    for (int i = 0; i < 4; ++i) brushf[size_t(i)].group = 0, brushf[size_t(i)].arrange = i;
    selectCurrentBrush(0);
    // Five icons make 4 the last index, which the tests below highlight and apply.
    brprev.count = 5;
    createObj_Brushgroupicons(wnd[kWndBrushgroupicons]);
    createObj_Brprev(wnd[kWndBrprev]);
  }
  void TearDown() override {
    brprev.icons.clear(), brprev.folders.clear();
    brprev.count = brprev.folderCount = 0;
    setWndSheets(kWndBrushgroupicons, nullptr, 0);
    setWndSheets(kWndBrprev, nullptr, 0);
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    LibraryTest::TearDown();
  }
};

// Each window gets the same cancel message while its highlight differs from the stored icon.
// Category 1 goes from icon 3 to 2, but brush 0 keeps 1 although 4 is highlighted. Both windows
// close.
TEST_F(IconWindowsTest, EscapeAppliesOnlyInTheCategoryWindow) {
  brushespanel::panel.editedCategory = 1;
  resourceView.currentGroupicon = 2;
  wnd[kWndBrushgroupicons].shown = 1;
  getMessage_Brushgroupicons(wnd[kWndBrushgroupicons], kMsgCancel);
  EXPECT_EQ(brgroups.groups[1].icon, 2);
  EXPECT_EQ(wnd[kWndBrushgroupicons].shown, 0);

  brushf[0].iconIndex = 1;
  resourceView.currentBrprev = 4;
  wnd[kWndBrprev].shown = 1;
  getMessage_Brprev(wnd[kWndBrprev], kMsgCancel);
  EXPECT_EQ(brushf[0].iconIndex, 1);
  EXPECT_EQ(wnd[kWndBrprev].shown, 0);
}

TEST_F(IconWindowsTest, ABrushIconGoesToEverySelectedBrush) {
  // The bundle names only brushes 1 to 3. Brush 0 is the current one and must change as well, and
  // each changed brush is marked for saving.
  brtool.brbundle = {1, 2, 3};
  applyBrushIcon(4);
  for (int i : {0, 1, 2, 3}) {
    EXPECT_EQ(brushf[size_t(i)].iconIndex, 4) << i;
    EXPECT_EQ(brushf[size_t(i)].savePending, 1) << i;
  }
}

TEST_F(IconWindowsTest, DeletingACategoryIcon) {
  EXPECT_FALSE(deleteCategoryIcon(0)) << "icon 0 stays";
  // The refusal comes before the question, so no message box was raised.
  EXPECT_TRUE(messages().empty());
  gAnswer = 0;
  EXPECT_FALSE(deleteCategoryIcon(2)) << "No keeps it";
  EXPECT_EQ(numberOfGroupicons, 4);
  gAnswer = 1;
  // The categories showed 2, 3 and 1. Removing index 2 moves g3.png from 3 to 2, so they must now
  // show 0, 2 and 1.
  ASSERT_TRUE(deleteCategoryIcon(2));
  EXPECT_EQ(numberOfGroupicons, 3);
  EXPECT_EQ(groupiconf[2].fileName, L"g3.png");
  EXPECT_EQ(brgroups.groups[0].icon, 0) << "its category shows icon 0";
  EXPECT_EQ(brgroups.groups[1].icon, 2) << "a later icon shifts down";
  EXPECT_EQ(brgroups.groups[2].icon, 1);
}

TEST_F(IconWindowsTest, IconFoldersTakeGoodNamesOnlyAndTheGridShowsThem) {
  const fs::path root = userFolder() / "Brush" / "Brprevs";
  fs::create_directories(root / "Basic");
  brprev.folders = {L"Basic"};
  brprev.folderCount = 1;
  brprev.icons.assign(3, _brprevbuf{});
  brprev.count = 3;
  // Slot 0 is left unmarked. It still counts as an item, which keeps the grid's indexes equal to
  // those of brprev.icons.
  brprev.icons[1].present = 1, brprev.icons[2].present = 1;
  _wnd& w = wnd[kWndBrprev];
  drawObjects_Brprev(w);  // the icons came after the window was made
  _sheet* grid = sheetOf(kWndBrprev, 0);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->itemCount, 3);
  EXPECT_EQ(grid->folderCount, 1);
  EXPECT_FALSE(grid->items[0].visible) << "a deleted icon is hidden";
  EXPECT_TRUE(grid->items[2].visible);

  // Counts the entries on disk anew at each call, so the checks can compare the folder itself with
  // brprev.folderCount. It starts at 1 for Basic.
  auto dirs = [&] { return std::distance(fs::directory_iterator(root), fs::directory_iterator{}); };
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L".hidden", L"a\\b"}) {
    EXPECT_FALSE(createIconFolder(bad)) << std::wstring(bad).size();
    EXPECT_EQ(dirs(), 1);
    EXPECT_EQ(brprev.folderCount, 1);
  }
  // Named through the drop-down's name field: a cancelled name makes none.
  wnd[kWndCombobox].edits.resize(1);
  wnd[kWndCombobox].edits[0].text = L"Inks";
  // The same message reports both outcomes: result -1 means the name was cancelled, and 0 below
  // means it was accepted, with the text taken from the edit field.
  irf->combobox.owner = kWndBrprev, irf->combobox.result = -1;
  getMessage_Brprev(w, kMsgComboNamed);
  EXPECT_EQ(dirs(), 1);
  irf->combobox.result = 0;
  getMessage_Brprev(w, kMsgComboNamed);
  EXPECT_TRUE(fs::is_directory(root / "Inks"));
  ASSERT_EQ(brprev.folderCount, 2);
  EXPECT_EQ(brprev.folders[1], L"Inks");
  EXPECT_EQ(grid->folderCount, 2) << "the grid shows the new folder";
  EXPECT_FALSE(createIconFolder(L"Inks")) << "an existing folder";
  EXPECT_EQ(brprev.folderCount, 2);
}

}  // namespace
