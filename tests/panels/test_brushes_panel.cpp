// The Brushes panel and its context menu on a small library of two
// categories: the strip's cells and limits, what delete takes first, the
// answers of the drop-downs, the search title, and the menu's items that
// depend on labels, the multi-selection and the shown category.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../library/library_test_support.h"
#include "app/window_kinds.h"
#include "brush/brush_list_helpers.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "panels/brushes/brush_menu.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/brushes/category_strip.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/messages.h"
#include "ui/recent_brush_strip.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace libtest;
// kDelete is named in full: the layers panel's button has the same name.
using namespace brushespanel;

// Pure geometry of the category strip, checked without a window: cell sizes, thickness limits,
// placement around a separator and the scroll range.
TEST(CategoryStrip, CellsLimitsAndSeparators) {
  struct Case {
    float depth;
    int n;
    float cell, button;
  };
  // A button takes 80% of its cell, and the cells share the depth evenly: 100 gives four of 25.
  // Depth 0 still yields one cell of size 1, so the cell count and size never reach zero.
  for (const Case& c : {Case{100, 4, 25, 20}, Case{30, 1, 30, 24}, Case{10, 1, 10, 8}, Case{0, 1, 1, 0.8f}}) {
    const _stripcells s = stripCells(c.depth);
    EXPECT_EQ(s.n, c.n) << c.depth;
    EXPECT_FLOAT_EQ(s.cell, c.cell) << c.depth;
    EXPECT_FLOAT_EQ(s.button, c.button) << c.depth;
  }
  struct Limit {
    int position;
    float asked, kept;
  };
  // The lower limit depends on the side: 53 at the top against 33 at the left, which is why 40
  // passes unchanged at the right. The upper limit of 130 is seen both at the top and at the
  // right.
  for (const Limit& l : {Limit{kStripTop, 20, 53}, Limit{kStripTop, 200, 130}, Limit{kStripLeft, 20, 33},
                         Limit{kStripRight, 40, 40}, Limit{kStripRight, 131, 130}, Limit{kStripTop, 53, 53}})
    EXPECT_FLOAT_EQ(clampThickness(l.position, l.asked), l.kept) << l.position << " " << l.asked;

  // Five categories in cells of two; a separator before display position 3
  // starts a new column after a gap of one button.
  _brgroups g;
  g.count = 5;
  g.groups.resize(5);
  // Display order runs against the index, so category 4 comes first; a layout that walked the
  // array instead of arrange would fail.
  for (int i = 0; i < 5; ++i) g.groups[size_t(i)].arrange = 4 - i;
  g.seps.push_back({3});
  const _striplayout L = placeCategories(g, stripCells(50));
  ASSERT_EQ(L.places.size(), 5u);
  std::vector<std::pair<float, float>> at;
  for (const _stripplace& p : L.places) at.push_back({p.along, p.across});
  EXPECT_EQ(L.places[0].category, 4);
  // Depth 50 gives cells of 25 in pairs. Positions 0 and 1 fill the first column and 2 starts the
  // one at 25. The separator leaves that column half full: the next would start at 50, and a gap
  // of one button, 20, moves it to 70.
  EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{0, 0}, {0, 25}, {25, 0}, {70, 0}, {70, 25}}));
  ASSERT_EQ(L.dividers.size(), 1u);
  EXPECT_EQ(L.dividerPositions, std::vector<int>{3});
  // The last column starts at 70 and is one cell of 25 wide, which makes 95.
  EXPECT_FLOAT_EQ(L.length, 95);
  // Scroll runs from view minus length up to 0: 60 - 95 = -35 stops the -80, and a positive scroll
  // falls back to 0.
  EXPECT_FLOAT_EQ(clampScroll(-80, 60, L.length), -35);
  EXPECT_FLOAT_EQ(clampScroll(10, 60, L.length), 0);
}

namespace {

// Indices into brushf in the order of the letters "AFBCSDEG"; the last one, 7, is written as a
// number. The enum is unscoped so that the names serve directly as indices.
enum { A = 0, F = 1, B = 2, C = 3, S = 4, D = 5, E = 6 };

int gChooserCalls = 0;
// Takes the place of the file chooser, so a test can tell from the count whether a command got as
// far as asking for a path.
std::wstring countChooser(int, const std::wstring&) {
  ++gChooserCalls;
  return L"";
}

// Fixture with a two-category library on disk and the Brushes panel with its context menu on top.
// Tests drive it as the program does, through window messages, button presses and drop-down
// answers, then look at the files, the globals and the laid-out controls.
class BrushesPanelTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    registerWindowKinds();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    // Windows start hidden with distinct z values, so a window found shown later was opened by the
    // code under test.
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i, wnd[i].z = i, wnd[i].shown = 0;
    // Message boxes are answered yes by default; a test sets gAnswer to 0 to refuse.
    gAnswer = 1;
    messageBoxHook = answer;
    gChooserCalls = 0;
    fileChooserHook = countChooser;
    tool = maintool = kToolBrush;
    makeLibrary();
    _wnd& p = wnd[kWndBrushes];
    // The pointer positions in the tests rest on this frame: the content starts at y 123, 100 plus
    // the caption of 23.
    p.x = 100, p.y = 100, p.w = 240, p.h = 423, p.captionH = 23, p.shown = 1, p.zoom = 1;
    createObj_Brushes(p);
    createObj_RclickBrushes(wnd[kWndRclickBrushes]);
    notRealDrawFl = true;
  }
  // The sheets and the list's brush items are let go before the windows are freed. The search
  // state lives in the global brtool, so it is cleared by hand or it would carry over into the
  // next test.
  void TearDown() override {
    notRealDrawFl = false;
    setWndSheets(kWndBrushes, nullptr, 0);
    brushesPanelList().setBrushItems(nullptr, 0);
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    fileChooserHook = nullptr;
    brtool.searchOn = 0;
    brtool.searchMode = 0;
    brtool.searchText.clear();
    tool = maintool = 0;
    LibraryTest::TearDown();
  }
  // Category "7": A, F{B, C}, a separator, D, E; category "8": one brush.
  // Every entry has its four files.
  void makeLibrary() {
    brgroups.groups.assign(2, _brushgroup{});
    brgroups.count = 2;
    for (int g = 0; g < 2; g++) {
      brgroups.groups[size_t(g)].folder = std::to_wstring(7 + g);
      brgroups.groups[size_t(g)].arrange = g;
      fs::create_directories(settings() / std::to_string(7 + g));
    }
    brushf.assign(8, _brush{});
    numberOfBrushes = 8;
    const wchar_t* names = L"AFBCSDEG";
    for (int i = 0; i < 8; i++) {
      _brush& b = brushf[size_t(i)];
      // Entries 0 to 6 sit in category 0 with arrange equal to their index; entry 7 is alone in
      // category 1 at arrange 0.
      b.group = i == 7 ? 1 : 0, b.arrange = i == 7 ? 0 : i, b.name = std::wstring(1, names[i]);
      b.relPath = std::to_wstring(b.group + 7) + L"/" + std::to_wstring(1000000 + i);
      b.fullPath = (settings() / fs::path(b.relPath)).wstring();
      b.getWri();
      b.uniqueId = b.resId;
      b.saveBrush((b.fullPath + L".dat").c_str());
      // The three side files hold one character, since the tests ask only whether they exist.
      for (const char* ext : {".cdat", ".pdat", ".idat"}) std::ofstream(fs::path(b.fullPath + L"") += ext) << "x";
    }
    // Folder and separator roles are set after the saves, so they exist in memory but not in the
    // .dat files just written.
    brushf[F].isFolder = 1;
    brushf[B].folder = brushf[C].folder = F;
    brushf[S].isSeparator = 1;
    currentGroup = 0;
    selectCurrentBrush(A);
  }
  int filesOf(int i) {
    int n = 0;
    for (const char* ext : {".dat", ".cdat", ".pdat", ".idat"})
      n += fs::exists(fs::path(brushf[size_t(i)].fullPath) += ext);
    return n;
  }
  // Letters of the entries that still have all four files. An entry that lost even one drops out,
  // so a half-done delete shows up as well.
  std::string present() {
    std::string s;
    for (int i = 0; i < 8; ++i)
      if (filesOf(i) == 4) s += "AFBCSDEG"[i];
    return s;
  }
  _wnd& panelWnd() { return wnd[kWndBrushes]; }
  void send(unsigned msg) { getMessage_Brushes(panelWnd(), msg); }
  // Plays the end of a drop-down: the tag tells the panel which question was asked, result is the
  // chosen row, and -1 means cancelled.
  void answerCombo(int tag, int index, unsigned msg = kMsgComboChosen) {
    irf->combobox.tag = tag;
    irf->combobox.result = index;
    send(msg);
  }
};

TEST_F(BrushesPanelTest, DeleteTakesTheSelectionThenFolderThenSeparatorThenTheBrush) {
  // Both a multi-selection and a folder are set, so the first delete shows which one wins.
  brtool.brbundle = {D, E};
  brtool.selFolder = F;
  pressButton(panelWnd(), brushespanel::kDelete);
  EXPECT_EQ(present(), "AFBCSG") << "the multi-selection goes, the selected folder stays";
  // A deleted brush keeps its slot in brushf with group -1, so the indices of the others stay
  // valid.
  EXPECT_EQ(brushf[D].group, -1);

  gAnswer = 0;
  brtool.selFolder = F;
  pressButton(panelWnd(), brushespanel::kDelete);
  EXPECT_EQ(present(), "AFBCSG") << "No changes nothing";

  gAnswer = 1;
  brtool.selSeparator = S;
  // The folder is deselected here because a selected folder would be taken before the separator.
  brtool.selFolder = -1;
  pressButton(panelWnd(), brushespanel::kDelete);
  EXPECT_EQ(present(), "AFBCG");

  selectCurrentBrush(B);
  brtool.selFolder = brtool.selSeparator = -1;
  // Read just before the delete, as the earlier deletes may already have shifted the order.
  const int before = brushf[C].arrange;
  pressButton(panelWnd(), brushespanel::kDelete);
  EXPECT_EQ(present().find('B'), std::string::npos);
  EXPECT_EQ(brushf[B].group, -1);
  EXPECT_TRUE(brushf[B].hotkey.empty());
  EXPECT_EQ(brushf[C].arrange, before - 1) << "the gap closes";
  EXPECT_NE(currentBrush, B);

  // The only brush of category 8 stays.
  currentGroup = 1;
  selectCurrentBrush(7);
  // The answer is still yes, so it is not a refusal that keeps this brush.
  pressButton(panelWnd(), brushespanel::kDelete);
  EXPECT_EQ(filesOf(7), 4);
  EXPECT_EQ(brushf[7].group, 1);
}

// Whatever the delete took the current brush with, the brush gone on with
// paints with its own tip form and the brush settings panel redraws for it.
TEST_F(BrushesPanelTest, DeletingTheCurrentBrushSwitchesTheFormAndThePanels) {
  struct Case {
    const char* what;
    std::vector<int32_t> bundle;
    int folder, current;
  };
  const Case cases[] = {
      {"in the multi-selection", {D, E}, -1, D},
      {"in the selected folder", {}, F, B},
      {"alone", {}, -1, D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case deletes files, so the library is rebuilt for it. Only the base class is cycled:
    // the windows and the interface from SetUp stay in use, while the message box hook is set
    // again.
    LibraryTest::TearDown();
    LibraryTest::SetUp();
    messageBoxHook = answer;
    makeLibrary();
    brformf.assign(2, _brform{});
    numberOfBrforms = 2;
    // Alternating forms give neighbours different ones: D at index 5 has form 1, S and E beside it
    // form 0. A brform left on the old brush's form is then noticed when a neighbour takes over.
    for (int i = 0; i < numberOfBrushes; ++i) brushf[size_t(i)].formIndex = i % 2;
    selectCurrentBrush(c.current);
    brform = &brformf[size_t(brush->formIndex)];
    brtool.brbundle = c.bundle;
    brtool.selFolder = c.folder;
    wnd[0].dirty = 0;
    pressButton(panelWnd(), brushespanel::kDelete);
    ASSERT_NE(currentBrush, c.current);
    // Group -1 marks a deleted slot, so this rules out having switched to a brush that went in the
    // same delete.
    EXPECT_GE(brushf[size_t(currentBrush)].group, 0);
    EXPECT_EQ(brform, &brformf[size_t(brush->formIndex)]);
    EXPECT_TRUE(wnd[0].dirty) << "the brush settings panel";
  }
}

TEST_F(BrushesPanelTest, AnswersByTag) {
  answerCombo(kTagSaveDefault, 0);
  EXPECT_TRUE(fs::exists(settings() / "7" / "Default" / "1000000.dat")) << "the current brush's default";

  brush->size.val = 77;
  brush->curPreset = 2;
  const float kept = 5;
  // The default is saved with size 5 and the live size then set back to 77, so only a reload from
  // the default can bring 5 back. The preset index of 2 must fall to -1 at the same time.
  brushf[A].size.val = kept;
  brushf[A].SaveDefaultBrush();
  brushf[A].size.val = 77;
  answerCombo(kTagReset, 0);
  EXPECT_FLOAT_EQ(brushf[A].size.val, kept);
  EXPECT_EQ(brushf[A].curPreset, -1);

  answerCombo(kTagImport, 0);
  EXPECT_EQ(gChooserCalls, 1) << "import asks for a package";
  answerCombo(kTagExport, 1);
  EXPECT_EQ(gChooserCalls, 2) << "export asks where to write";
  answerCombo(kTagImport, -1);
  EXPECT_EQ(gChooserCalls, 2) << "a cancelled drop-down does nothing";

  // The row chosen in the filter drop-down is stored as the search mode unchanged.
  answerCombo(kTagFilter, 3);
  EXPECT_EQ(brtool.searchMode, 3);
}

TEST_F(BrushesPanelTest, SearchTitleAndNoMenuWhileSearching) {
  createDefaultLanguageFile();
  loadLoc();
  std::wstring t233 = locText(233);
  // Checked before pop_back, which is undefined on an empty string. The title shows the text
  // without its last character, between brackets.
  ASSERT_FALSE(t233.empty());
  t233.pop_back();
  EXPECT_EQ(std::wstring(filterText(1)), L"( " + t233 + L" )");
  EXPECT_EQ(std::wstring(filterText(0)), L"");

  pressButton(panelWnd(), kSearch);
  EXPECT_EQ(brtool.searchOn, 1);
  // Drawing also places the controls, so the field's position is read only after a draw; a hidden
  // control is moved far off to a negative coordinate.
  drawObjects_Brushes(panelWnd());
  EXPECT_GT(panelWnd().edits[1].y, 0) << "filter 0 shows the field";
  brtool.searchMode = 1;
  drawObjects_Brushes(panelWnd());
  EXPECT_LT(panelWnd().edits[1].y, -1000) << "filter 1 hides it";
  // With the tool back on the main one, the open search is what keeps the menu from showing.
  tool = maintool;
  send(kMsgRightDown);
  EXPECT_EQ(wnd[kWndRclickBrushes].shown, 0);
  pressButton(panelWnd(), kSearch);
  EXPECT_EQ(brtool.searchOn, 0);
  send(kMsgRightDown);
  EXPECT_EQ(wnd[kWndRclickBrushes].shown, 1);
}

TEST_F(BrushesPanelTest, CategoryButtonsFollowTheCategories) {
  drawObjects_Brushes(panelWnd());
  // The fixed buttons come first and the category buttons follow from kFirstCategory, one for each
  // category.
  EXPECT_EQ(panelWnd().buttons.size(), size_t(kFirstCategory + 2));
  createNewBrushCategory();
  drawObjects_Brushes(panelWnd());
  EXPECT_EQ(panelWnd().buttons.size(), size_t(kFirstCategory + 3)) << "the button array grows";
  brtool.brbundle = {D};
  // Button kFirstCategory + 1 stands for category 1. Switching to it also drops the
  // multi-selection, which belonged to the category left behind.
  pressButton(panelWnd(), kFirstCategory + 1);
  EXPECT_EQ(currentGroup, 1);
  EXPECT_TRUE(brtool.brbundle.empty());
}

TEST_F(BrushesPanelTest, MenuItemsByState) {
  _wnd& m = wnd[kWndRclickBrushes];
  brushmenu::layout(m);
  // A hidden item is parked at kHidden, so its x tells whether the layout placed it. Item 13
  // appears once a label in the library has a colour other than grey.
  EXPECT_LT(m.items[13].x, brushmenu::kHidden + 1) << "grey labels only: no remove item";
  brushf[A].labelColor = {200, 10, 10, 255};
  brushmenu::layout(m);
  EXPECT_GT(m.items[13].x, brushmenu::kHidden);
  brushmenu::runItem(13);
  // Removing the label writes the grey value 180 back and marks the brush for saving.
  EXPECT_FLOAT_EQ(brushf[A].labelColor.r, 180);
  EXPECT_EQ(brushf[A].savePending, 1);

  brushmenu::runItem(9);
  EXPECT_EQ(irf->combobox.count, 3);
  brtool.brbundle = {D, E};
  brushmenu::runItem(10);
  EXPECT_EQ(irf->combobox.count, 4) << "entry 823 with a multi-selection";
  EXPECT_EQ(irf->combobox.tag, kTagSaveDefault);
  brtool.brbundle.clear();

  // Item 1 deletes the shown category. Refused, it leaves both the categories and the files;
  // accepted for category 8, it removes the folder and moves on to a brush of category 0.
  gAnswer = 0;
  brushmenu::runItem(1);
  EXPECT_EQ(brgroups.count, 2);
  EXPECT_EQ(present(), "AFBCSDEG");
  gAnswer = 1;
  currentGroup = 1;
  selectCurrentBrush(7);
  brushmenu::runItem(1);
  EXPECT_EQ(brgroups.count, 1);
  EXPECT_FALSE(fs::exists(settings() / "8"));
  EXPECT_EQ(currentGroup, 0);
  EXPECT_EQ(brushf[size_t(currentBrush)].group, 0);

  // Rename: only while the current brush is in the shown category.
  selectCurrentBrush(D);
  // Group 5 is not the shown category 0, so the rename must not open the field; with the group put
  // back, it opens holding the brush's name.
  brushf[D].group = 5;
  brushmenu::runItem(11);
  EXPECT_NE(tool, kToolEditField);
  brushf[D].group = 0;
  brushmenu::runItem(11);
  EXPECT_EQ(tool, kToolEditField);
  EXPECT_EQ(panelWnd().edits[0].text, L"D");
}

// The picker works on maincolor, the painting colour, so it borrows it: the label goes in at
// opening, the result is read at closing and the old colour is put back either way.
TEST_F(BrushesPanelTest, LabelPickerLeavesThePaintingColour) {
  maincolor = {10, 20, 30, 255};
  brushf[A].labelColor = {200, 100, 50, 255};
  brushmenu::runItem(12);
  EXPECT_FLOAT_EQ(maincolor.r, 200) << "the picker starts from the label";
  closeFastColorPicker(true);
  EXPECT_FLOAT_EQ(maincolor.r, 10) << "cancelled: the painting colour is back";
  EXPECT_FLOAT_EQ(brushf[A].labelColor.r, 200) << "cancelled: the label stays";
  brushmenu::runItem(12);
  maincolor = {0, 90, 0, 255};
  closeFastColorPicker(false);
  EXPECT_FLOAT_EQ(brushf[A].labelColor.g, 90) << "chosen: the label takes the colour, as 0..255";
  EXPECT_FLOAT_EQ(maincolor.r, 10) << "chosen: the painting colour is back too";
}

TEST_F(BrushesPanelTest, TheRecentStripSitsUnderTheListAndItsClickChoosesTheBrush) {
  _wacom pen;
  _wacom* savedWacom = wacom;
  // The click is read through the global pen, so a local one is swapped in for its penDown flag;
  // the old pointer must return before pen goes out of scope.
  wacom = &pen;
  recentStrip = _recentbrushes();
  recbru = {D, A};
  _wnd& p = panelWnd();
  recentStrip.on = 0;
  drawObjects_Brushes(p);
  const float fullHeight = brushesPanelList().height;
  recentStrip.on = 1;
  drawObjects_Brushes(p);
  const _sheet& list = brushesPanelList();
  EXPECT_FLOAT_EQ(list.height, fullHeight - 30) << "the list makes room for the strip";
  ASSERT_EQ(recentStrip.buttons.size(), 2u);
  // Copied rather than referenced, since the messages sent below may rebuild the strip's buttons.
  const _button first = recentStrip.buttons[0];
  EXPECT_FLOAT_EQ(first.y, list.y + list.height + 7);
  EXPECT_LE(first.y + first.h, p.buttons[kNewBrush].y) << "above the bottom row";
  EXPECT_TRUE(recentStrip.buttons[1].pressed) << "A is current";
  // A click on D makes it current; the list under it sees nothing.
  mousex = mousestartx = p.x + first.x + first.w / 2;
  mousey = mousestarty = p.y + first.y + first.h / 2;
  pen.penDown = 1;
  send(kMsgLeftDown);
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_EQ(currentBrush, D);
  // A stroke that changes the strip has the panel redrawn once.
  recentStrip.markIfChanged();
  // The call above has taken in the strip as it stands, so the next one finds nothing new.
  // Swapping the order of the same two brushes already counts as a change.
  p.dirty = 0;
  recentStrip.markIfChanged();
  EXPECT_FALSE(p.dirty);
  recbru = {A, D};
  recentStrip.markIfChanged();
  EXPECT_TRUE(p.dirty);
  recbru.clear();
  recentStrip = _recentbrushes();
  wacom = savedWacom;
}

}  // namespace

namespace {

// A brush row dragged over another category's button opens that category
// after half a second, its list at the top; its own category or no button
// never switches, and moving to another button starts the wait again.
TEST_F(BrushesPanelTest, ARowDraggedOverACategoryOpensItAfterHalfASecond) {
  // A scroll other than 0 lets the end of the test tell the new category's list, at 0, from the
  // position stored for the old one.
  brushesPanelList().scroll = -40;
  struct Step {
    int over;
    double at;
    int group;
  };
  // The wait begun at 10.0 is broken by the -1 at 10.6 and starts afresh at 10.7: 11.1 is 0.4 s
  // in, 11.3 is 0.6 s and switches. The last step has only just reached category 0, so nothing
  // happens yet.
  const Step steps[] = {{1, 10.0, 0}, {1, 10.4, 0}, {-1, 10.6, 0}, {1, 10.7, 0}, {1, 11.1, 0},
                        {1, 11.3, 1}, {1, 12.0, 1}, {0, 12.1, 1}};
  for (const Step& s : steps) {
    hoverCategoryWhileDragging(s.over, s.at);
    EXPECT_EQ(currentGroup, s.group) << s.over << " at " << s.at;
  }
  EXPECT_FLOAT_EQ(brushesPanelList().scroll, 0);
  EXPECT_EQ(brgroups.groups[0].scroll, -40);  // kept for the way back
}

// Where a dragged category lands: the gap before or after the button under
// the pointer, counted once the category left its own place.
TEST(CategoryStrip, DropTargetsByGap) {
  // No fixture here, so the global categories are saved and put back by hand.
  const _brgroups saved = brgroups;
  brgroups.groups.assign(4, _brushgroup{});
  brgroups.count = 4;
  for (int i = 0; i < 4; ++i) brgroups.groups[size_t(i)].arrange = i;
  struct Case {
    int dragged, at;
    bool after;
    int target;
  };
  // The gap is at, plus one when after is set, and less one when it lies beyond the dragged
  // category's own place. Dragging 0 to after 3 gives 4 - 1 = 3; dragging 3 to after 1 stays 2. A
  // dragged index outside 0 to 3 gives -1.
  for (const Case& c : {Case{0, 3, true, 3}, Case{0, 2, false, 1}, Case{0, 1, false, 0}, Case{0, 0, true, 0},
                        Case{3, 0, false, 0}, Case{3, 1, true, 2}, Case{2, 1, true, 2}, Case{-1, 0, false, -1},
                        Case{7, 0, false, -1}}) {
    EXPECT_EQ(categoryDropTarget(c.dragged, c.at, c.after), c.target) << c.dragged << " at " << c.at << c.after;
  }
  brgroups = saved;
}

}  // namespace

namespace {

// Pressed in the strip and moved more than 5 units along it, the strip
// scrolls with the pointer, within its content; the release that ends the
// scroll clicks no category, a press and release in place does.
TEST_F(BrushesPanelTest, TheStripScrollsWhenDraggedAlong) {
  // Twelve categories make the content longer than the panel; the assertion on length below
  // confirms there is something to scroll.
  for (int i = 0; i < 10; ++i) createNewBrushCategory();
  currentGroup = 0;
  panel.position = kStripTop, panel.thickness = 60, panel.scroll = 0;
  drawObjects_Brushes(panelWnd());
  ASSERT_GT(panel.length, 300);
  const float y = 100 + 23 + 10;
  // Sets the global pointer as well as the arguments, and returns whether the strip claimed the
  // message.
  auto at = [](unsigned msg, float x, float yy) {
    mousex = x, mousey = yy;
    return stripDragScroll(wnd[kWndBrushes], msg, x, yy);
  };
  EXPECT_FALSE(at(kMsgLeftDown, 300, y));
  EXPECT_FALSE(at(kMsgMove, 296, y));  // within 5 units
  EXPECT_FLOAT_EQ(panel.scroll, 0);
  EXPECT_TRUE(at(kMsgMove, 260, y));
  // Counted from the press and not from the 5-unit threshold: 260 - 300 = -40.
  EXPECT_FLOAT_EQ(panel.scroll, -40);
  EXPECT_TRUE(at(kMsgMove, -1000, y));
  // The visible length is 232, the panel's 240 less 4 at each end.
  EXPECT_FLOAT_EQ(panel.scroll, 232 - panel.length);  // no further than the last button
  // The release is claimed too, which keeps it from reaching a category button.
  EXPECT_TRUE(at(kMsgLeftUp, -1000, y));
  // A press under the strip, in the list, leaves it alone.
  EXPECT_FALSE(at(kMsgLeftDown, 300, 100 + 200));
  EXPECT_FALSE(at(kMsgMove, 100, 100 + 200));
  EXPECT_FALSE(at(kMsgLeftUp, 100, 100 + 200));
  panel.scroll = 0;
}

}  // namespace

namespace {

// A category separator pressed on its line follows the pointer to the gap
// after the category under it; dragged well above the strip it goes.
TEST_F(BrushesPanelTest, ACategorySeparatorIsDraggedToAnotherGapOrOut) {
  for (int i = 0; i < 2; ++i) createNewBrushCategory();
  currentGroup = 0;
  brgroups.seps.assign(1, _brgroups::_gsep{});
  brgroups.seps[0].pos = 2;
  panel.position = kStripTop, panel.thickness = 60, panel.scroll = 0;
  drawObjects_Brushes(panelWnd());
  // Repeats the layout the panel has just drawn, with the thickness less the caption as depth, to
  // find the line on screen; the 4 added below is the strip's left margin.
  const _striplayout L = placeCategories(brgroups, stripCells(60 - 23));
  ASSERT_EQ(L.dividers.size(), 1u);
  const float lineX = 100 + 4 + L.dividers[0], y = 100 + 23 + 10;
  auto at = [&](unsigned msg, float x, float yy) {
    mousex = x, mousey = yy;
    send(msg);
  };
  at(kMsgLeftDown, lineX + 1, y);
  ASSERT_EQ(tool, kToolSeparatorDrag);
  // The button displayed first, found through arrange as the index may differ. Its coordinates are
  // relative to the window, hence the 100 added to each.
  const _button& first = panelWnd().buttons[size_t(kFirstCategory + brgroups.findIdByArrange(0))];
  at(kMsgMove, 100 + first.x + 3, 100 + first.y + 3);
  // Position 1 is the gap after the first category, even with the pointer near that button's left
  // edge.
  EXPECT_EQ(brgroups.seps[0].pos, 1);
  at(kMsgLeftUp, 100 + first.x + 3, 100 + first.y + 3);
  EXPECT_NE(tool, kToolSeparatorDrag);
  ASSERT_EQ(brgroups.seps.size(), 1u);
  // Out: more than 50 units above the strip.
  drawObjects_Brushes(panelWnd());
  // The separator now stands at another gap, so its line has to be located again before the second
  // press.
  const _striplayout M = placeCategories(brgroups, stripCells(60 - 23));
  at(kMsgLeftDown, 100 + 4 + M.dividers[0] + 1, y);
  ASSERT_EQ(tool, kToolSeparatorDrag);
  // This is 60 above the strip's top. The separator goes on the move itself, and the drag tool
  // ends without waiting for a release.
  at(kMsgMove, 200, 100 + 23 - 60);
  EXPECT_TRUE(brgroups.seps.empty());
  EXPECT_NE(tool, kToolSeparatorDrag);
}

}  // namespace
