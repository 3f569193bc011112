// The Brushes panel's list on a small category [A, F{B, C}, separator, D]:
// row layout and folders, the hot-key label, selecting with keys, renaming,
// choosing in the three scroll-bar modes, and the drop table of a dragged
// row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../library/library_test_support.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/window_kinds.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "panels/brushes/brushes_panel.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/messages.h"
#include "ui/widgets/brush_list.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include "ui/wnd.h"

namespace {

using namespace libtest;

enum { A = 0, F = 1, B = 2, C = 3, S = 4, D = 5 };

class BrushListTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    registerWindowKinds();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    savedWacom = wacom;
    wacom = &pen;
    tool = maintool = kToolBrush;
    listState = _liststate();
    listState.barMode = 1;
    listState.buttonsShown = 0;
    brushView = _brushlistview();
    std::fill(std::begin(keyb.keys), std::end(keyb.keys), 0);
    makeCategory();
    _wnd& p = wnd[11];
    p.x = 100, p.y = 100, p.w = 248, p.h = 493, p.captionH = 23, p.shown = 1, p.zoom = 1;
    createObj_Brushes(p);
    irf->activeWnd = 11;
    notRealDrawFl = true;
  }
  void TearDown() override {
    notRealDrawFl = false;
    setWndSheets(11, nullptr, 0);
    brushesPanelList().setBrushItems(nullptr, 0);
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    wacom = savedWacom;
    brtool.searchOn = 0;
    brtool.searchText.clear();
    mouseFlags.doubleClick = 0;
    LibraryTest::TearDown();
  }
  // Category "7": A, F{B, C}, a separator, D at positions 0..5, each with
  // its ".dat"; category "8" is empty.
  void makeCategory() {
    brgroups.groups.assign(2, _brushgroup{});
    brgroups.count = 2;
    for (int g = 0; g < 2; g++) {
      brgroups.groups[size_t(g)].folder = std::to_wstring(7 + g);
      brgroups.groups[size_t(g)].arrange = g;
      fs::create_directories(settings() / std::to_string(7 + g));
    }
    brushf.assign(6, _brush{});
    numberOfBrushes = 6;
    const wchar_t* names = L"AFBCSD";
    for (int i = 0; i < 6; i++) {
      _brush& b = brushf[size_t(i)];
      b.group = 0, b.arrange = i, b.name = std::wstring(1, names[i]);
      b.relPath = L"7/" + std::to_wstring(1000000 + i);
      b.fullPath = (settings() / fs::path(b.relPath)).wstring();
      b.getWri();
      b.uniqueId = b.resId;
      b.saveBrush((b.fullPath + L".dat").c_str());
    }
    brushf[F].isFolder = 1;
    brushf[B].folder = brushf[C].folder = F;
    brushf[S].isSeparator = 1;
    currentGroup = 0;
    selectCurrentBrush(A);
  }
  _sheet& list() { return brushesPanelList(); }
  _itembrush& row(int i) { return list().brushItems[i]; }
  float layout() {
    drawObjects_Brushes(wnd[11]);
    return list().contentHeight;
  }
  // The pointer at (dx, dy) of row i, in screen pixels.
  void at(int i, float dx, float dy) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = 100 + list().x + row(i).x + dx;
    mousey = 100 + list().y + row(i).y + dy;
  }
  void send(unsigned msg) { getMessage_Brushes(wnd[11], msg); }
  void click(int i, float dx = 60, float dy = 10) {
    at(i, dx, dy);
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    send(kMsgLeftUp);
  }
  std::string order(int g = 0) {
    std::string s;
    for (int p = 0; p < howMuchBrushesInGroup(g); ++p) {
      const int i = findBrushByArrange(p, g);
      s += i == kNoBrush ? '?' : "AFBCSD"[i];
    }
    return s;
  }
  int storedArrange(int i) {
    _brush r;
    return r.loadBrush((brushf[size_t(i)].fullPath + L".dat").c_str()) ? r.arrange : -99;
  }
  // Item d dragged with the ghost's top at list y t: the drop position and
  // the drop folder the layout computes.
  std::pair<int, int> dropAt(int d, float t) {
    layout();
    tool = kToolBrushRowDrag;
    irf->pointerCaptured = 1;
    brtool.dragItem = d;
    mouseoldy = mousey = 100 + list().y + t + row(d).height / 2;
    layout();
    return {list().dropPos, list().dragItem};
  }
  _wacom pen;
  _wacom* savedWacom = nullptr;
};

TEST_F(BrushListTest, RowsFoldersAndTheFolderStateOnDisk) {
  EXPECT_FLOAT_EQ(layout(), 266);
  for (int i = 0; i < 6; i++) {
    EXPECT_FLOAT_EQ(row(i).y, 1 + 44 * i) << i;
    EXPECT_FLOAT_EQ(row(i).height, 40);
  }
  // A release in the folder row's left ninth closes it; its members take
  // no row and cannot be hit.
  click(F, 20);
  EXPECT_EQ(brushf[F].folderOpen, 0);
  EXPECT_FLOAT_EQ(layout(), 178);
  EXPECT_EQ(row(B).x, -1000);
  EXPECT_FLOAT_EQ(row(S).y, 89);
  EXPECT_EQ(currentBrush, A);
  // The closed state is written with the folder and read back.
  saveSingleBrush(F);
  _brush r;
  ASSERT_TRUE(r.loadBrush((brushf[F].fullPath + L".dat").c_str()));
  EXPECT_EQ(r.folderOpen, 0);
  // A release elsewhere on the folder row selects it, not a brush.
  click(F, 150);
  EXPECT_EQ(brtool.selFolder, F);
  EXPECT_EQ(currentBrush, A);
}

TEST_F(BrushListTest, HotkeyLabel) {
  const uint8_t ctrlB[4] = {kKeyCmd, kNoKey, kKeyB, kNoKey};
  const uint8_t none[4] = {kNoKey, kNoKey, kNoKey, kNoKey};
  // The keys by the keyboard's own display names.
  EXPECT_EQ(brushHotkeyLabel(ctrlB), L" [Cmd+b]");
  EXPECT_EQ(brushHotkeyLabel(none), L" ");
}

TEST_F(BrushListTest, ChoosingAndSelectingWithKeys) {
  layout();
  click(D);
  EXPECT_EQ(currentBrush, D);
  EXPECT_TRUE(brtool.brbundle.empty());
  // Cmd toggles, Shift extends; neither changes the current brush.
  keyb.keys[kKeyCmd] = 1;
  click(A);
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{A, D}));
  click(A);
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{D}));
  keyb.keys[kKeyCmd] = 0;
  keyb.keys[kKeyShift] = 1;
  click(C);
  keyb.keys[kKeyShift] = 0;
  EXPECT_EQ(brtool.brbundle, (std::vector<int32_t>{C, S, D}));
  EXPECT_EQ(currentBrush, D);
  // Closing the folder that holds the current brush empties the selection
  // and selects the folder.
  click(B);
  EXPECT_EQ(currentBrush, B);
  keyb.keys[kKeyCmd] = 1;
  click(D);
  keyb.keys[kKeyCmd] = 0;
  ASSERT_FALSE(brtool.brbundle.empty());
  click(F, 20);
  EXPECT_TRUE(brtool.brbundle.empty());
  EXPECT_EQ(brtool.selFolder, F);
  EXPECT_EQ(currentBrush, B);
}

TEST_F(BrushListTest, RenameStartsOnlyOnTheHighlightedRowInRowsAndNotWhileSearching) {
  layout();
  auto doubleClick = [&](int i) {
    at(i, 100, 20);
    send(kMsgDoubleClick);
    const bool started = tool == kToolEditField;
    tool = kToolBrush, irf->pointerCaptured = 0;
    return started;
  };
  EXPECT_FALSE(doubleClick(D));  // not the current brush
  EXPECT_TRUE(doubleClick(A));
  EXPECT_EQ(wnd[11].edits[0].text, L"A");
  EXPECT_FLOAT_EQ(wnd[11].edits[0].x, row(A).textX + list().x - 2);
  list().grid = 1;
  layout();
  EXPECT_FALSE(doubleClick(A));
  list().grid = 0;
  layout();
  brtool.searchOn = 1;
  wnd[11].edits[1].text = brtool.searchText = L"A";
  layout();
  EXPECT_FALSE(doubleClick(A));
  // The typed name goes to the highlighted row.
  brtool.searchOn = 0;
  layout();
  ASSERT_TRUE(doubleClick(A));
  wnd[11].edits[0].text = L"Soft";
  wnd[11].edits[0].confirm();
  EXPECT_EQ(brushf[A].name, L"Soft");
  EXPECT_EQ(brushf[A].savePending, 1);
}

TEST_F(BrushListTest, DropTable) {
  struct Case {
    const char* what;
    int dragged;
    std::vector<int32_t> bundle;
    int overRow;       // the ghost's top on this row
    float offset;      // ... plus this
    int position, folder;
  } cases[] = {
      {"below D", A, {}, D, 10, 5, -1},
      {"a folder between its own members", F, {}, C, 0, -1, -1},
      {"a folder's selection into another place inside", D, {D, F}, C, 0, -1, -1},
      {"onto itself", D, {}, D, 0, -1, -1},
      {"onto a selected item", D, {A, D}, A, 0, -1, -1},
      {"into the folder over its last member", D, {}, C, -5, 3, F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    brtool.brbundle = c.bundle;
    layout();
    const auto [pos, folder] = dropAt(c.dragged, row(c.overRow).y + c.offset);
    EXPECT_EQ(pos, c.position);
    EXPECT_EQ(folder, c.folder);
    tool = kToolBrush, irf->pointerCaptured = 0;
  }
  brtool.brbundle.clear();
  // An empty category drops at 0.
  currentGroup = 1;
  EXPECT_EQ(dropAt(A, 10).first, 0);
  tool = kToolBrush, irf->pointerCaptured = 0;
  currentGroup = 0;
}

TEST_F(BrushListTest, DraggingTheCurrentRowBelowTheLastMovesItThere) {
  layout();
  // Mode 1: the current row holds the pointer, a move of more than six
  // units with the pen down arms the drag and the next move starts it.
  at(A, 60, 10);
  mousestartx = mousex, mousestarty = mousey;
  pen.penDown = 1;
  send(kMsgLeftDown);
  at(A, 60, 20);
  send(kMsgMove);
  at(A, 60, 30);
  send(kMsgMove);
  ASSERT_EQ(tool, kToolBrushRowDrag);
  EXPECT_EQ(brtool.dragItem, A);
  at(D, 60, 30);
  layout();
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_EQ(tool, kToolInterface);
  EXPECT_EQ(order(), "FBCSDA");
  EXPECT_EQ(storedArrange(A), 5);
  EXPECT_EQ(brushf[B].folder, F);
  EXPECT_EQ(currentBrush, A);
}

TEST_F(BrushListTest, SearchingStartsNoDragAndModeTwoIgnoresTheRightEdge) {
  brtool.searchOn = 1;
  wnd[11].edits[1].text = brtool.searchText = L"D";
  listState.barMode = 2;
  layout();
  ASSERT_GE(row(D).x, 0);
  EXPECT_EQ(row(A).x, -1000);
  click(D, row(D).width - 5);
  EXPECT_EQ(currentBrush, A);
  click(D, 60);
  EXPECT_EQ(currentBrush, D);
  // No drag while searching, in any mode.
  for (int mode : {0, 1, 2}) {
    listState.barMode = mode;
    at(D, 60, 10);
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    send(kMsgLeftDown);
    for (int k = 0; k < 4; k++) {
      at(D, 60, 12 + 8 * k);
      send(kMsgMove);
    }
    pen.penDown = 0;
    EXPECT_NE(tool, kToolBrushRowDrag) << mode;
    send(kMsgLeftUp);
    tool = kToolBrush, irf->pointerCaptured = 0;
  }
}

TEST_F(BrushListTest, GridCellsAndANarrowGrid) {
  list().grid = 1;
  layout();
  // 240 wide: 6 columns of 40; the folder spans its row, its members and
  // the separator start rows of their own.
  EXPECT_FLOAT_EQ(row(A).width, 40);
  EXPECT_FLOAT_EQ(row(F).width, 240);
  EXPECT_FLOAT_EQ(row(F).y, 40);
  EXPECT_FLOAT_EQ(row(B).y, 80);
  EXPECT_FLOAT_EQ(row(C).x, 40);
  EXPECT_FLOAT_EQ(row(S).y, 120);
  EXPECT_FLOAT_EQ(row(D).x, 40);
  EXPECT_FLOAT_EQ(list().contentHeight, 160);
  // Narrower than one cell: one column the list's width.
  wnd[11].w = 38;
  layout();
  EXPECT_FLOAT_EQ(row(A).width, 30);
  EXPECT_FLOAT_EQ(row(D).x, 0);
  // A press with Shift on a cell toggles its tip and chooses nothing.
  wnd[11].w = 248;
  layout();
  keyb.keys[kKeyShift] = 1;
  click(D, 10, 10);
  keyb.keys[kKeyShift] = 0;
  EXPECT_TRUE(brushShowsTip(D));
  EXPECT_EQ(currentBrush, A);
}

}  // namespace
