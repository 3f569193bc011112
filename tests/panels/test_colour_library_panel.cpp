// The colour library panel's menu and rename field, the swatch cells, and
// its entries dragged, dropped and edited in the quick picker.
#include <gtest/gtest.h>

#include "../ui/ui_fixture.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"
#include "panels/colour_library_list.h"
#include "panels/colour_library_panel.h"
#include "panels/panels_globals.h"
#include "panels/swatches/swatches_panel.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"
#include "ui/messages.h"
#include "ui/theme_editing.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/widgets/list_kinds.h"

namespace {

// Drives the colour library panel, the swatch cells and the entry list through menu choices,
// window messages and simulated pointer input. The fixture creates the panel's controls and draws
// it once with layoutOnly set, giving rows and fields their places before any test points at them.
// The drag tests put small named trees into the library, lay the list out again and compare the
// tree read back after the drop. Library, tool and interface state is global, so setup and
// teardown reset what the tests change.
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

// At namespace scope, so the file chooser hooks can return it without a capture.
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
  // The order of rows matters: the save row writes the file that the two load rows after it read.
  // A choice that opens a second drop-down is answered in a later row, under that drop-down's tag.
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
    // A fresh library holds Color 0 to Color 2, so no row sees the changes of the one before.
    collib = _collib();
    if (c.folderSelected) {
      collib.selected = 0;
      // newColor(1) makes a folder and selects it. It is empty, so ungrouping deletes it and the
      // three colours remain.
      collib.newColor(1);
    }
    // Cleared for each row, so an owner of 62 afterwards means that this choice opened the
    // drop-down.
    irf->combobox.owner = -1, irf->combobox.tag = -1;
    collibpanel::choose(*w, c.tag, c.item);
    EXPECT_EQ(irf->combobox.owner == 62 ? irf->combobox.tag : -1, c.comboTag);
    EXPECT_EQ(names(), c.after);
  }
  // The ungroup item only while a folder is selected.
  collib = _collib();
  collibpanel::openMenu(*w);
  EXPECT_EQ(irf->combobox.count, 5);
  // The new folder is selected at once, which adds the sixth item, at index 5, the one the ungroup
  // row above chooses.
  collib.newColor(1);
  collibpanel::openMenu(*w);
  EXPECT_EQ(irf->combobox.count, 6);
}

TEST_F(ColourLibraryPanel, RenameFieldCommitsAndParks) {
  collib.selected = 1;
  // Item 0 of the main menu starts renaming: the field leaves its parked place, takes the focus
  // tool and is filled with the selected entry's name.
  collibpanel::choose(*w, 0, 0);
  _edit& f = w->edits[0];
  ASSERT_EQ(tool, kToolEditField);
  EXPECT_NE(f.x, collibpanel::kParked);
  EXPECT_EQ(f.text, L"Color 1");
  // While the name is typed the buttons are inert.
  const _button& add = w->buttons[collibpanel::kNewColour];
  // Press point and pointer are both put 8 px inside the button, so the release counts as a click
  // on it. Three entries afterwards mean that it was ignored.
  mousex = mousestartx = w->x + add.x + 8, mousey = mousestarty = w->y + add.y + 8;
  getMessage_Colorlib(*w, kMsgLeftUp);
  EXPECT_EQ(collib.getSize(), 3);
  EXPECT_EQ(tool, kToolEditField);
  f.text = L"Teal";
  // Confirming writes the name into the entry and parks the field again.
  f.confirm();
  EXPECT_EQ(collib.items[1].name, L"Teal");
  EXPECT_EQ(f.x, collibpanel::kParked);
  // Without the recent colours the list sits 20 px higher.
  collibpanel::state.showRecentColorsLib = 1;
  const float with = collibpanel::listTop(*w);
  collibpanel::state.showRecentColorsLib = 0;
  EXPECT_EQ(with - collibpanel::listTop(*w), 20);
  // Put back because the panel state is global and the fixture does not reset it.
  collibpanel::state.showRecentColorsLib = 1;
}

TEST_F(ColourLibraryPanel, SwatchCellsStoreOrPick) {
  _wnd& s = panel(36, 400, 100, 200, 300);
  createObj_Swatches(s);
  _sheet& l = swatchesList();
  l.items[5].colour = {0, 1, 0, 1};
  // The stored bytes are made to differ from the green the cell shows, so the test can tell which
  // of the two a pick reads.
  swat[5][0] = swat[5][1] = swat[5][2] = 9;
  maincolor = {200, 100, 50, 255};
  // Cell 95 was given no colour here, so a click stores the main colour in it.
  l.takeResult(95, kMsgLeftUp);
  EXPECT_EQ(swat[95][0], 200);
  EXPECT_EQ(swat[95][2], 50);
  l.takeResult(5, kMsgLeftUp);
  // Cell 5 has a colour, so a click picks it: green 1 becomes 255, and the stored 9 stays
  // untouched.
  EXPECT_EQ(maincolor.g, 255);
  EXPECT_EQ(swat[5][0], 9);
  maincolor = {200, 100, 50, 255};
  // With Shift held, the same click overwrites a filled cell instead of picking from it. The key
  // is released by hand because the key state is global.
  keystate.keys[kKeyShift] = 1;
  l.takeResult(5, kMsgLeftUp);
  keystate.keys[kKeyShift] = 0;
  EXPECT_EQ(swat[5][0], 200);
}

// ---- Dragging entries in list view --------------------------------------------------

class ColourLibraryDrag : public ColourLibraryPanel {
 protected:
  // Entries from the bottom up: name, kind ('c' colour, 'f' open folder,
  // 'F' closed folder) and the parent's name ("" the top level).
  struct _row {
    const wchar_t* name;
    char kind;
    const wchar_t* parent;
  };
  // Fills the library from rows listed bottom up, then rebuilds the list and lays it out, since
  // the drop code works with row places. Entry 0 is selected.
  void build(const std::vector<_row>& rows) {
    collib.items.clear();
    for (size_t i = 0; i < rows.size(); i++) {
      _colorlib_color e;
      e.name = rows[i].name;
      // Listed from the bottom, index and position start out equal; a drop may separate them.
      e.index = e.position = int(i);
      e.isFolder = rows[i].kind != 'c';
      e.isOpen = rows[i].kind != 'F';
      e.color[0] = float(i) / 10, e.color[1] = 0.5f, e.color[2] = 1;
      e.parent = -1;
      // Scans all rows, because a folder comes after its members in this order. An empty parent
      // name matches no row and leaves -1, the top level.
      for (size_t p = 0; p < rows.size(); p++)
        if (std::wstring(rows[p].name) == rows[i].parent) e.parent = int(p);
      collib.items.push_back(e);
    }
    collib.selected = 0;
    collib.reinitSheet();
    layout();
  }
  void layout() {
    w->layoutOnly = 1;
    drawObjects_Colorlib(*w);
    w->layoutOnly = 0;
  }
  _sheet& list() { return *sheetOf(62, 0); }
  int id(const wchar_t* name) const {
    for (int i = 0; i < collib.getSize(); i++)
      if (collib.items[size_t(i)].name == name) return i;
    return -1;
  }
  // List rows are found by entry index, not by position. The name must exist, as id() gives -1
  // otherwise.
  const _itemcollib& row(const wchar_t* name) { return list().collibItems[id(name)]; }
  // The library from the top, members marked with their folder: "F A<F".
  std::wstring tree() const {
    std::wstring s;
    for (int p = collib.getSize() - 1; p >= 0; p--) {
      const _colorlib_color& e = collib.items[size_t(collib.findId(p))];
      if (!s.empty()) s += L' ';
      s += e.name;
      if (collib.valid(e.parent)) s += L"<" + collib.items[size_t(e.parent)].name;
    }
    return s;
  }
  // Screen point of (dx, dy) inside a row.
  float sx(const wchar_t* name, float dx) { return w->x + list().x + row(name).x + dx; }
  // Adds the window's, the list's and the row's offsets, as each is relative to the one before.
  float sy(const wchar_t* name, float dy) { return w->y + list().y + row(name).y + dy; }
};

TEST_F(ColourLibraryDrag, DropRulesTable) {
  // From the top: C, F { A, B }, D.
  const std::vector<_row> open = {{L"D", 'c', L""}, {L"B", 'c', L"F"}, {L"A", 'c', L"F"}, {L"F", 'f', L""},
                                  {L"C", 'c', L""}};
  std::vector<_row> closed = open;
  closed[3].kind = 'F';
  struct Case {
    const char* what;
    const std::vector<_row>* rows;
    const wchar_t* dragged;
    const wchar_t* over;  // the row the ghost's top lies on
    float dy;             // the ghost's top below that row's top
    const wchar_t* expected;
  };
  // Where the ghost's top lies against the last member B decides the folder: 6 px above B's top, C
  // joins F; 4 px below it, C lands after F's contents at the top level.
  const Case cases[] = {
      {"up onto a member: above it, in its folder", &open, L"D", L"A", 0, L"C F D<F A<F B<F"},
      {"down onto the last member, above its top: the folder's new last member", &open, L"C", L"B", -6,
       L"F A<F B<F C<F D"},
      {"down onto the last member, below its top: out of the folder", &open, L"C", L"B", 4, L"F A<F B<F C D"},
      {"a folder onto its own member is refused", &open, L"F", L"B", 0, L"C F A<F B<F D"},
      {"below a closed folder: past its contents", &closed, L"C", L"D", 0, L"F A<F B<F D C"},
      {"up onto a closed folder: above it, outside", &closed, L"D", L"F", -6, L"C D F A<F B<F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(*c.rows);
    // Relative to the list, not the screen, unlike sy().
    const float yTop = row(c.over).y + c.dy;
    // The drop place is not passed on to applyCollibDrop(), so it has to be found first, for the
    // same entry and list.
    findCollibDrop(list(), id(c.dragged), yTop);
    // Sets the state a running drag would have, so the checks below show that the drop ends it,
    // also when the move is refused.
    tool = kToolColourLibraryDrag;
    irf->pointerCaptured = 1;
    applyCollibDrop(list(), id(c.dragged));
    EXPECT_EQ(tree(), c.expected);
    EXPECT_EQ(tool, kToolInterface);
    EXPECT_EQ(irf->pointerCaptured, 0);
  }
}

TEST_F(ColourLibraryDrag, APressAndAMoveDragTheEntryInListViewOnly) {
  const std::vector<_row> rows = {{L"D", 'c', L""}, {L"C", 'c', L""}, {L"B", 'c', L""}, {L"A", 'c', L""}};
  struct Case {
    const char* what;
    int mode;  // 1: only the selected entry drags, 2: any
    bool grid;
    const wchar_t* expected;
  } cases[] = {{"any row", 2, false, L"D A B C"},
               {"the selected row", 1, false, L"D A B C"},
               {"a row not selected", 1, false, L"A B C D"},
               {"grid view", 2, true, L"A B C D"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build(rows);
    collib.gridView = c.grid;
    // D is the row dragged in every case; selecting A makes it the unselected one.
    collib.selected = std::string(c.what) == "a row not selected" ? id(L"A") : id(L"D");
    layout();
    listState.barMode = c.mode;
    tool = maintool = 1;
    // Steps longer than a row: the press point decides what is dragged,
    // and the ghost keeps to the pointer.
    const float x = sx(L"D", 60), from = sy(L"D", 12), to = sy(L"A", 12);
    press(x, from);
    for (int i = 1; i <= 3; i++) {
      // Goes from D's row to A's in three equal steps. Both ends were measured before the press,
      // so rows that shift during the drag do not move the target.
      moveTo(x, from + (to - from) * float(i) / 3);
      layout();
    }
    // An unchanged expected order marks the cases in which no drag may start.
    EXPECT_EQ(tool == kToolColourLibraryDrag, std::wstring(c.expected) != L"A B C D");
    release();
    // Checked in every case: the release must leave the drag tool, whether or not a drag had
    // begun.
    EXPECT_NE(tool, kToolColourLibraryDrag);
    EXPECT_EQ(tree(), c.expected);
  }
}

TEST_F(ColourLibraryDrag, ARightClickEditsTheEntryInTheQuickPicker) {
  const std::vector<_row> rows = {{L"D", 'c', L""}, {L"B", 'c', L""}};
  build(rows);
  // Only red is changed; build() gave each entry a green of 0.5, and 0.5 * 255 = 127.5 is expected
  // to round to 128.
  collib.items[size_t(id(L"B"))].color[0] = 1;
  maincolor = {10, 20, 30, 255};
  // The right-click message carries no position, so the pointer has to be over B beforehand.
  moveTo(sx(L"B", 60), sy(L"B", 10));
  irf->sendMessage(kMsgRightDown);
  EXPECT_TRUE(wnd[60].shown);
  EXPECT_EQ(themeEdit.quickPickerItem, id(L"B"));
  EXPECT_EQ(maincolor.r, 255) << "the picker starts from the entry's colour";
  EXPECT_EQ(maincolor.g, 128);
  EXPECT_EQ(themeEdit.quickPickerSaved.r, 10) << "the main colour to come back";
}
