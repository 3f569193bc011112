// The menu bar, its tabs, the eight drop-down menus and the recent-files
// popup, in the started program (its windows, texts, fonts and documents).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "aids/mirror.h"
#include "app/documents.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "app/menu_bar.h"
#include "app/menu_common.h"
#include "app/mouse_dispatch.h"
#include "deform/liquify.h"
#include "document/wrap_around.h"
#include "files/recent_files.h"
#include "foundation/localisation.h"
#include "foundation/hotkey_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "stroke/mazok.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "spine_fixture.h"
#include "ui/interface.h"
#include "ui/menu_layout.h"
#include "ui/messages.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

namespace fs = std::filesystem;

// ---- Geometry alone ----------------------------------------------------------------

TEST(MenuLayout, TabsShareTheBarAndLongNamesKeepTheirExtension) {
  // Widths as if already measured. A title 20 wide takes 32 on the bar and the next starts 2
  // further on, so the second stands at 10 + 32 + 2 = 44.
  const float titles[kMenuTitles] = {20, 20, 30, 30, 50, 25, 35, 30};
  bool open[kTabSlots] = {true};
  const _menubarlayout one = layoutMenuBar(1921, titles, open);
  EXPECT_EQ(one.titleX[0], 10);
  EXPECT_EQ(one.titleX[1], 10 + 32 + 2);
  EXPECT_EQ(one.tabsStart, one.separatorX + 18);
  EXPECT_EQ(one.slotWidth, 160) << "min(available, 160)";
  EXPECT_EQ(one.slotWidth - 18, 142);
  EXPECT_EQ(one.tabX[0], float(one.tabsStart));
  // A narrow bar: the available width decides.
  const _menubarlayout narrow = layoutMenuBar(500, titles, open);
  // The room left for tabs is the bar width less tabsStart and 45, divided by the number of open
  // tabs, here 1, and cut to a whole number. With a 1921 bar that is more than 160, so the cap
  // applied above.
  EXPECT_EQ(narrow.slotWidth, int((500 - narrow.tabsStart - 45) / 1));
  // Slots 2 and 5 open: the tabs follow slot order without gaps.
  bool two[kTabSlots] = {false, true, false, false, true};
  // Indexes 1 and 4 are open. A closed slot gets -1000, which puts its tab off the screen, so
  // index 4 comes second, one slotWidth after tabsStart.
  const _menubarlayout L = layoutMenuBar(1000, titles, two);
  EXPECT_EQ(L.tabX[0], -1000);
  EXPECT_EQ(L.tabX[1], float(L.tabsStart));
  EXPECT_EQ(L.tabX[4], float(L.tabsStart + L.slotWidth));

  auto sixEach = [](const std::wstring& s) { return 6.0f * float(s.size()); };
  struct Case {
    const wchar_t* name;
    int slot;
    const wchar_t* shown;
  } cases[] = {
      {L"portrait_final_version_for_print.psd", 100, L"portrai...psd"},
      {L"portrait_final_version_for_print", 100, L"portrait_f..."},
      {L"short.psd", 100, L"short.psd"},
  };
  for (const Case& c : cases) EXPECT_EQ(tabCaption(c.name, c.slot, sixEach), c.shown) << c.name;
}

TEST(MenuLayout, MenuRowsPopupHeightsAndThumbnails) {
  // Rows start at 6 and step by 22. The separator belongs to row 2: its line takes the place the
  // row would have had, 6 + 2 * 22 = 50, and the row moves 7 down to 57. Row 3 follows at 79.
  const bool sep[4] = {false, false, true, false};
  float y[4], line[4];
  layoutMenuRows(sep, 4, y, line);
  EXPECT_EQ(y[0], 6);
  EXPECT_EQ(y[1], 28);
  EXPECT_EQ(line[2], 50);
  EXPECT_EQ(y[2], 57);
  EXPECT_EQ(y[3], 79);
  // An entry adds 67 to a base of 50: 3 entries give 251 and 10 give 720. An empty list would come
  // to 50 by that sum but gets 100.
  EXPECT_EQ(recentPopupHeight(0), 100);
  EXPECT_EQ(recentPopupHeight(3), 251);
  EXPECT_EQ(recentPopupHeight(10), 720);
  struct Case {
    int w, h;
    float x, y, bw, bh;
  } cases[] = {{64, 64, 0, 0, 64, 64}, {64, 32, 0, 16, 64, 32}, {32, 64, 16, 0, 32, 64},
               {64, 0, 0, 0, 64, 64}, {0, 0, 0, 0, 64, 64}};
  // The picture is centred in a 64 by 64 square: a height of 32 leaves (64 - 32) / 2 = 16 above
  // it. A size with a zero in it falls back to the whole square.
  for (const Case& c : cases) {
    const _boxf b = recentThumbBox(c.w, c.h);
    EXPECT_EQ(b.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(b.y, c.y) << c.w << "x" << c.h;
    EXPECT_EQ(b.w, c.bw) << c.w << "x" << c.h;
    EXPECT_EQ(b.h, c.bh) << c.w << "x" << c.h;
  }
}

// ---- In the started program ----------------------------------------------------------

class MenuBarTest : public SpineTest {
 protected:
  // Puts the shared program state into one known shape: no window shown, none active or modal, the
  // brush as tool. The windows, documents and tool are globals, so what one test leaves behind
  // would otherwise reach the next.
  void SetUp() override {
    SpineTest::SetUp();
    if (!doc) return;
    for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
    irf->activeWnd = -1;
    irf->modalOpen = 0;
    tool = maintool = kToolBrush;
    refreshrate = 260;
    doc[cd].canvas.zoomMotion = 0;
    wnd[6].shown = 1;
    // The bar's button rectangles come from a draw, so it is laid out once before a test reads or
    // clicks them.
    layoutBar();
  }
  void TearDown() override {
    if (!doc) return;
    // A failed ASSERT leaves a test early, so the state is reset here as well as in the tests.
    // With liq.active still set the bar would take no clicks in the next test.
    liq.active = false;
    for (int id : {7, 25, 29, 30, 31, 32, 33, 55, 69, 44}) wnd[id].shown = 0;
    irf->modalOpen = 0;
    irf->activeWnd = -1;
    // Closes what a test opened in slots 2 to 9, then goes back to document 1 if it is still open,
    // since closing can leave another slot current.
    for (int k = 2; k <= 9; k++)
      if (doc[k].isOpen()) closeDoc(k, false);
    if (cd != 1 && doc[1].isOpen()) changeDoc(cd, 1);
  }
  void layoutBar() { layoutWindow(6); }
  // The user data folder the program writes to now.
  static fs::path dataFolder() {
    // The path is built at each call from the current profilePath. Its characters are narrowed one
    // by one, so the folder has to have a plain ASCII path.
    const std::wstring p = std::wstring(profilePath) + L"Data";
    const fs::path d(std::string(p.begin(), p.end()));
    fs::create_directories(d);
    return d;
  }
  // Undo waits for a pending rebuild and until the screen shows the last
  // change; here the screen shows it at once.
  static void settle(_DOCUMENT& d) {
    // The count bounds the wait: work that does not finish lets the test go on to its checks
    // rather than hang.
    for (int i = 0; i < 2000 && (d.rebuildUnder || d.canvas.strokeActive.load()); i++) MyIdle();
    d.needUpload = 0;
  }
  void layoutWindow(int id) {
    // Runs the window's draw handler with notRealDrawFl set, for what it computes: button and item
    // rectangles, texts, ticks and dimming. Tests call it after changing state, because those
    // values stay as they were until the next draw.
    notRealDrawFl = true;
    wndRow(id).draw(wnd[id]);
    notRealDrawFl = false;
  }
  void clickAt(float x, float y) {
    timer[3] = timer[7] = 10;  // long after the last press: no double click
    // The move comes before the press, because it is the move that settles which window is under
    // the pointer and active.
    onMouseMove(x, y);
    onMouseLeftDown(x, y);
    onMouseLeftUp(x, y);
  }
  void clickButton(int window, const _button& b) {
    // Button rectangles are in unscaled units relative to their window, so the centre is scaled
    // first and the window position added after. With x 10, w 32, scale 1.5 and a window at 0 the
    // click lands at (10 + 16) * 1.5 = 39.
    const float s = Scale(window);
    clickAt(wnd[window].x + (b.x + b.w / 2) * s, wnd[window].y + (b.y + b.h / 2) * s);
  }
  // Opens the menu of title t by a click on the title.
  _wnd& openTitle(int t) {
    // The bar is laid out before the click so that the title's rectangle is current, and the menu
    // after it so that its items can be read. The returned reference is to the menu's entry in
    // wnd, so tests keep using it after the menu closes and opens again.
    layoutBar();
    clickButton(6, wnd[6].buttons[size_t(barTitleButton(t))]);
    _wnd& m = wnd[kMenuWindows[t]];
    layoutWindow(m.id);
    return m;
  }
  void clickItem(_wnd& m, int i) {
    // Laid out again because a test may have changed state since the menu opened. The click goes
    // 30 units into the row at half its height, whether or not the item is enabled, so dimmed
    // items can be tried too.
    layoutWindow(m.id);
    const _cheack& c = m.items[size_t(i)];
    const float s = Scale(m.id);
    clickAt(m.x + (c.x + 30) * s, m.y + (c.y + c.h / 2) * s);
  }
};

TEST_F(MenuBarTest, EachTitleOpensItsMenuUnderItWithItsItems) {
  // Item counts in the order of the titles. The other tests pick items by index, so a new item in
  // the middle of a menu changes those indexes as well as the count here.
  constexpr size_t kItems[8] = {13, 11, 7, 11, 11, 22, 5, 10};
  for (int t = 0; t < 8; t++) {
    _wnd& m = openTitle(t);
    EXPECT_TRUE(m.shown) << t;
    EXPECT_EQ(m.items.size(), kItems[t]) << t;
    EXPECT_FLOAT_EQ(m.x, Scale(6) * wnd[6].buttons[size_t(barTitleButton(t))].x) << t;
    // The 20 scales with the interface and the 2 does not: at a scale of 1.5 the menu opens at 32.
    EXPECT_FLOAT_EQ(m.y, Scale(6) * 20 + 2) << t;
    EXPECT_GE(m.w, 190) << t;
    EXPECT_EQ(irf->activeWnd, m.id) << t;
    // Escape closes it.
    irf->sendMessage(kMsgCancel);
    EXPECT_FALSE(m.shown) << t;
    EXPECT_FALSE(irf->modalOpen) << t;
  }
  // A press outside closes an open menu as well.
  _wnd& edit = openTitle(1);
  clickAt(1200, 700);
  EXPECT_FALSE(edit.shown);
  EXPECT_EQ(wnd[7].items[0].text, locText(137));
  EXPECT_EQ(wnd[7].items[0].command, kHkNewDocument);
}

TEST_F(MenuBarTest, UndoAndRedoFollowTheHistory) {
  ASSERT_TRUE(newDocumentFromDefaults()) << "a document with a fresh history";
  layoutBar();
  _DOCUMENT& d = doc[cd];
  _wnd& edit = openTitle(1);
  EXPECT_FALSE(edit.items[0].enabled) << "nothing to undo in a fresh document";
  // Undo holds back while a rebuild or an upload is pending. Settling first means that an
  // unchanged position below comes from the dimmed item and not from that wait.
  settle(d);
  const int pos = d.ctrlz.pos;
  clickItem(edit, 0);
  EXPECT_EQ(d.ctrlz.pos, pos) << "a dimmed Undo does nothing";
  EXPECT_TRUE(edit.shown) << "nor does it close the menu";
  // The dimmed item left the menu open, so it is closed before the next command runs.
  irf->sendMessage(kMsgCancel);

  keyb.runCommand(kHkNewLayer);
  ASSERT_EQ(d.ctrlz.pos, pos + 1) << "a new layer is one step";
  // Without this the undo chosen below could be held back and the position would not move.
  settle(d);
  openTitle(1);
  EXPECT_TRUE(edit.items[0].enabled);
  EXPECT_FALSE(edit.items[1].enabled);
  clickItem(edit, 0);
  EXPECT_FALSE(edit.shown);
  EXPECT_EQ(d.ctrlz.pos, pos);
  settle(d);
  // Enabled states are worked out in the draw, so the menu is opened again to read them after the
  // undo.
  openTitle(1);
  EXPECT_FALSE(edit.items[0].enabled);
  EXPECT_TRUE(edit.items[1].enabled);
  clickItem(edit, 1);
  EXPECT_EQ(d.ctrlz.pos, pos + 1);
  // The keys shown beside Undo are entry 10's.
  EXPECT_EQ(edit.items[0].command, kHkUndo);
}

TEST_F(MenuBarTest, SelectionItemsAreDimmedWithoutASelection) {
  _DOCUMENT& d = doc[cd];
  d.selectionActive = 0;
  _wnd& sel = openTitle(4);
  // Items 5 and 10 are in neither list, so their state is not checked here.
  for (int i : {0, 2, 4, 6, 8, 9}) EXPECT_FALSE(sel.items[size_t(i)].enabled) << i;
  for (int i : {1, 3, 7}) EXPECT_TRUE(sel.items[size_t(i)].enabled) << i;
  // Hide outline is inert without a selection.
  const uint8_t hidden = d.cut.outlineHidden;
  clickItem(sel, 4);
  EXPECT_EQ(d.cut.outlineHidden, hidden);
  irf->sendMessage(kMsgCancel);
  _wnd& edit = openTitle(1);
  for (int i : {2, 3, 5}) EXPECT_FALSE(edit.items[size_t(i)].enabled) << i;
  irf->sendMessage(kMsgCancel);

  // A LAB document dims colour correction.
  const int mode = d.colorMode;
  d.colorMode = 1;
  _wnd& filters = openTitle(6);
  EXPECT_FALSE(filters.items[4].enabled);
  d.colorMode = 0;
  // The menu is still open; drawing it again is enough to take up the new colour mode.
  layoutWindow(55);
  EXPECT_TRUE(filters.items[4].enabled);
  d.colorMode = mode;
  irf->sendMessage(kMsgCancel);

  // Apply mask only while the current layer is a mask.
  _wnd& layer = openTitle(3);
  // Confirms the starting point: were the current layer a mask, the item would rightly be enabled.
  EXPECT_FALSE(d.layers[d.currentLayer].isMask);
  EXPECT_FALSE(layer.items[7].enabled);
  const int layers = d.layersCount;
  clickItem(layer, 7);
  EXPECT_EQ(d.layersCount, layers) << "nothing was merged";
  irf->sendMessage(kMsgCancel);
}

TEST_F(MenuBarTest, TicksFollowTheirStateAndPanelsFollowTheirItems) {
  // Item 9 switches seaml. Each choice closes the menu, and the tick read after reopening comes
  // from a fresh draw.
  _wnd& edit = openTitle(1);
  EXPECT_FALSE(edit.items[9].checked);
  clickItem(edit, 9);
  EXPECT_TRUE(seaml.on);
  openTitle(1);
  EXPECT_TRUE(edit.items[9].checked);
  clickItem(edit, 9);
  EXPECT_FALSE(seaml.on);

  // View > Layers hides and shows the layers panel; closing the panel
  // elsewhere clears the tick on the next draw.
  wnd[9].shown = 1;
  _wnd& view = openTitle(5);
  EXPECT_TRUE(view.items[6].checked);
  clickItem(view, 6);
  EXPECT_FALSE(wnd[9].shown);
  openTitle(5);
  EXPECT_FALSE(view.items[6].checked);
  clickItem(view, 6);
  EXPECT_TRUE(wnd[9].shown);
  // Hidden directly, not through the menu, so the cleared tick shows that it is read from the
  // panel's own state.
  wnd[9].shown = 0;
  openTitle(5);
  EXPECT_FALSE(view.items[6].checked);
  irf->sendMessage(kMsgCancel);

  // Perspective guides switched on switch symmetry off.
  _DOCUMENT& d = doc[cd];
  // A document may have no mirror. Where there is one it is switched on first, so that its going
  // off can be seen.
  if (d.mirror) d.mirror->on = 1;
  // Here -1 stands for guides off, and choosing the item switches between -1 and 1.
  d.guidesMode = -1;
  _wnd& other = openTitle(7);
  clickItem(other, 5);
  EXPECT_EQ(d.guidesMode, 1);
  if (d.mirror) {
    EXPECT_FALSE(d.mirror->on);
  }
  openTitle(7);
  EXPECT_TRUE(other.items[5].checked);
  clickItem(other, 5);
  EXPECT_EQ(d.guidesMode, -1);
}

TEST_F(MenuBarTest, KeyboardPresetsAreSavedBeforeTheOtherIsRead) {
  const fs::path data = dataFolder();
  // Both files are removed so that one found later must have been written by this test.
  fs::remove(data / "prs1.kbd");
  fs::remove(data / "prs2.kbd");
  // Presets count from 0 in memory but from 1 in file names and on the menu: preset 0 is prs1.kbd
  // and shows as " 1".
  irf->keybPreset = 0;
  _wnd& view = openTitle(5);
  EXPECT_EQ(view.items[20].text, std::wstring(locText(189)) + L" 1");
  // Plays the part of the drop-down list: tag says which list was used, 0 for the presets and 1
  // for the workspaces, result holds the chosen index, and the message makes the menu act on them.
  auto choose = [&](int index) {
    irf->combobox.tag = 0;
    irf->combobox.result = index;
    view.getMessage(kMsgComboChosen);
  };
  choose(0);  // the current one: nothing written
  EXPECT_FALSE(fs::exists(data / "prs1.kbd"));
  // Leaving preset 0 writes prs1.kbd, and preset 1 becomes current although its own file was
  // removed above.
  choose(1);
  EXPECT_TRUE(fs::exists(data / "prs1.kbd"));
  EXPECT_EQ(irf->keybPreset, 1);
  layoutWindow(32);
  EXPECT_EQ(view.items[20].text, std::wstring(locText(189)) + L" 2");
  choose(0);
  EXPECT_EQ(irf->keybPreset, 0);
  // A workspace switch writes the old layout before it reads the new one.
  irf->workspace = 0;
  fs::remove(data / "Workspace/1/wnds.dat");
  irf->combobox.tag = 1;
  // Index 3 is the new workspace. The one being left is 0, whose folder is Workspace/1, so that is
  // where wnds.dat must appear.
  irf->combobox.result = 3;
  view.getMessage(kMsgComboChosen);
  EXPECT_EQ(irf->workspace, 3);
  EXPECT_TRUE(fs::exists(data / "Workspace/1/wnds.dat"));
  // Back to the first workspace, which irf->workspace would otherwise not be for the tests that
  // follow.
  irf->combobox.result = 0;
  view.getMessage(kMsgComboChosen);
  EXPECT_EQ(irf->workspace, 0);
}

TEST_F(MenuBarTest, TheResetsActOnTheirFilesAndKeepTheMenuUnderThePointer) {
  const fs::path data = dataFolder();
  for (const char* f : {"opt.dat", "wplace.dat", "tablet.dat", "cur.dat"}) std::ofstream(data / f) << "x";
  std::ofstream(data / "graph.dat") << "changed";
  // Takes the name and bytes of each regular file directly in the folder, leaving out subfolders.
  // The list is sorted because directory_iterator gives no fixed order and two snapshots are
  // compared as a whole.
  auto snapshot = [&] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& e : fs::directory_iterator(data)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      all.push_back({e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  _wnd& other = openTitle(7);
  auto choose = [&](int index) {
    irf->combobox.tag = 0;
    irf->combobox.result = index;
    other.getMessage(kMsgComboChosen);
  };
  const auto before = snapshot();
  // Answers are queued before the choice, since the question is asked while the message is being
  // handled.
  spinetest::answers = {0};  // No
  choose(0);
  EXPECT_EQ(snapshot(), before) << "No leaves every file as it was";

  // Over the menu the menu stays open after a choice.
  onMouseMove(other.x + 20, other.y + 20);
  opt.wndAnim = !opt.wndAnim;
  spinetest::answers = {1};  // Yes
  choose(0);
  for (const char* f : {"opt.dat", "wplace.dat", "tablet.dat", "cur.dat"})
    EXPECT_FALSE(fs::exists(data / f)) << f;
  // Unlike the four files above, graph.dat is not deleted but replaced, so its bytes are compared
  // with the copy in Defaults.
  std::ifstream a(data / "graph.dat", std::ios::binary), b(cvtest::dataDir() + "/Defaults/graph.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  const std::wstring preset = keyb.presetPath();
  EXPECT_TRUE(fs::exists(std::string(preset.begin(), preset.end()))) << "the default keys are written";
  EXPECT_EQ(opt.wndAnim, _options().wndAnim) << "the preferences in memory are the defaults too";
  EXPECT_TRUE(other.shown);

  // The preferences reset alone: the file goes and so do the values in memory.
  std::ofstream(data / "opt.dat") << "x";
  // Set to the opposite of a fresh _options, so that the check below passes only if the reset
  // really changed the value in memory.
  opt.wndAnim = !_options().wndAnim;
  choose(7);
  EXPECT_FALSE(fs::exists(data / "opt.dat"));
  EXPECT_EQ(opt.wndAnim, _options().wndAnim);

  // Away from the menu a choice closes it.
  onMouseMove(1500, 900);
  // The index -1 picks no entry. The menu closes all the same, because the pointer is no longer
  // over it.
  choose(-1);
  EXPECT_FALSE(other.shown);
}

TEST_F(MenuBarTest, TabsSwitchCloseAndShowChanges) {
  ASSERT_TRUE(newDocumentFromDefaults());
  ASSERT_TRUE(newDocumentFromDefaults());
  const int third = cd;
  layoutBar();
  _wnd& bar = wnd[6];
  const _button& tab1 = bar.buttons[kBarFirstTab + 0];
  // The button of slot k is kBarFirstTab + k - 1. The positions are copied as numbers because a
  // later layout moves the buttons themselves.
  const float x2 = bar.buttons[size_t(kBarFirstTab + third - 2)].x;
  const float x3 = bar.buttons[size_t(kBarFirstTab + third - 1)].x;
  EXPECT_LT(tab1.x, x2);
  EXPECT_LT(x2, x3);
  // The current tab: nothing happens.
  clickButton(6, bar.buttons[size_t(kBarFirstTab + third - 1)]);
  EXPECT_EQ(cd, third);
  // Tab 1 makes document 1 current.
  clickButton(6, bar.buttons[kBarFirstTab + 0]);
  EXPECT_EQ(cd, 1);
  // Closing the middle one moves the last tab into its place.
  closeDoc(third - 1, false);
  layoutBar();
  // Closing a document does not renumber the slots: the last document keeps its slot and button,
  // and its tab moves left to where the closed one stood.
  EXPECT_EQ(bar.buttons[size_t(kBarFirstTab + third - 1)].x, x2);
  // The first title opens the File menu...
  layoutBar();
  clickAt(bar.x + 20, 10);
  ASSERT_TRUE(wnd[7].shown);
  irf->sendMessage(kMsgCancel);
  // The menu has to be closed here, or the check under liquify would see the one opened by the
  // click before.
  ASSERT_FALSE(wnd[7].shown);
  // ...but while liquify runs the bar takes no clicks.
  liq.active = true;
  layoutBar();
  clickAt(bar.x + 20, 10);
  EXPECT_FALSE(wnd[7].shown);
  liq.active = false;
}

TEST_F(MenuBarTest, FileNewAddsADocumentAndThePopupFollowsTheList) {
  int before = 0;
  for (int k = 1; k <= 9; k++) before += doc[k].isOpen();
  doc[cd].modified = 2;  // a changed document stays: the new one is added beside it
  _wnd& file = openTitle(0);
  clickItem(file, 0);
  // The new-document window opens; Enter in it makes the document.
  _wnd& fileNew = wnd[kWndFileNew];
  ASSERT_TRUE(fileNew.shown);
  // The confirm message goes straight to the window's handler, so no text field or button has to
  // be clicked.
  wndRow(kWndFileNew).message(fileNew, kMsgConfirm);
  EXPECT_FALSE(fileNew.shown);
  int after = 0;
  for (int k = 1; k <= 9; k++) after += doc[k].isOpen();
  EXPECT_EQ(after, before + 1);
  EXPECT_FALSE(file.shown);

  // Recent files: the popup opens beside the menu and is sized by the list.
  recentN.clearMemoryOnExit();
  openTitle(0);
  clickItem(file, 3);
  EXPECT_TRUE(wnd[69].shown);
  EXPECT_TRUE(file.shown) << "the File menu stays open";
  wnd[69].getWidthHeight();
  EXPECT_EQ(wnd[69].h, 100);
  for (int i = 0; i < 3; i++) {
    _recfile e;
    e.path = L"/tmp/x" + std::to_wstring(i) + L".cvd";
    recentN.list.push_back(e);
  }
  wnd[69].getWidthHeight();
  EXPECT_EQ(wnd[69].h, 251);
  recentN.clearMemoryOnExit();
}

TEST_F(MenuBarTest, ShowFolderHandsTheFileManagerOneArgument) {
  // A stand-in file manager that writes down its arguments.
  const fs::path bin = fs::path(cvtest::freshFolder("fakebin"));
  const fs::path record = bin / "args.txt";
  {
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << ".part'\nmv '"
      << record.string() << ".part' '" << record.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  // Put in front of the old PATH, so that this xdg-open is found before an installed one.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  // The space and the semicolon are there on purpose: if a shell split the path, the recorded
  // count would no longer be 1.
  const fs::path folder = fs::path(cvtest::freshFolder("my pictures; old"));
  std::ofstream(folder / "a b.cvd") << "x";
  recentN.clearMemoryOnExit();
  _recfile e;
  const std::string p = (folder / "a b.cvd").string();
  e.path = std::wstring(p.begin(), p.end());
  recentN.list.push_back(e);
  _wnd& popup = wnd[69];
  showMenuWnd(69, 300, 100);
  popup.getWidthHeight();
  const float s = Scale(69);
  // The pointer is put into the first row before the layout, so the rectangle of button 12 comes
  // from a draw in which that entry is hovered.
  onMouseMove(popup.x + 40 * s, popup.y + (recentRowY(0) + 30) * s);
  layoutWindow(69);
  clickButton(69, popup.buttons[12]);
  // The file manager runs as a process of its own, so its record is awaited for up to 100 * 50 ms,
  // five seconds.
  for (int i = 0; i < 100 && !fs::exists(record); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Restored before the checks. Nothing between the two setenv calls can leave the test early.
  setenv("PATH", oldPath.c_str(), 1);
  std::ifstream in(record);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, folder.string() + "/");
  EXPECT_EQ(recentN.list.size(), 1u) << "showing the folder changes no entry";
  recentN.clearMemoryOnExit();
  irf->sendMessage(kMsgCancel);
}

TEST_F(MenuBarTest, TheThemeRecoloursTheMenus) {
  const int slot = menuThemeSlot(_menucolour::menu);
  const _rgbaf old = irf->themeColors[slot];
  irf->themeColors[slot] = _rgbaf{0.1f, 0.2f, 0.3f, 1};
  EXPECT_FLOAT_EQ(menuColour(_menucolour::menu).g, 0.2f);
  irf->themeColors[slot] = old;
  // Every role maps onto one of the fifteen slots.
  for (int r = 0; r <= int(_menucolour::text); r++) {
    EXPECT_GE(menuThemeSlot(_menucolour(r)), 0);
    EXPECT_LT(menuThemeSlot(_menucolour(r)), kThemeColours);
  }
}

TEST_F(MenuBarTest, ItemsOpenTheWindowsTheyName) {
  struct Case {
    int title, item, window;
    const char* what;
  } cases[] = {
      {0, 9, 21, "Keyboard shortcuts"}, {0, 10, 20, "Preferences"},       {0, 11, 42, "Language"},
      {2, 6, 67, "Document settings"},  {6, 2, 68, "Colour to alpha"},    {7, 3, 73, "Statistics"},
      {7, 4, 77, "Animation options"},  {1, 10, 70, "Kaleidoscope"},
  };
  _DOCUMENT& d = doc[cd];
  // Off at the start, so that the last case switches it on rather than off.
  d.kalei.on = 0;
  for (const Case& c : cases) {
    wnd[c.window].shown = 0;
    _wnd& m = openTitle(c.title);
    clickItem(m, c.item);
    EXPECT_FALSE(m.shown) << c.what;
    EXPECT_TRUE(wnd[c.window].shown) << c.what;
    wnd[c.window].shown = 0;
    // An opened window may stay modal or hold the pointer, and the next title would then get no
    // click. This puts back the state from SetUp between the cases.
    irf->modalOpen = 0, irf->activeWnd = -1, irf->pointerCaptured = 0;
    tool = maintool = kToolBrush;
  }
  // The kaleidoscope item switched it on with its panel; again, both go off.
  EXPECT_TRUE(d.kalei.on);
  // The loop hid the panel by hand while the kaleidoscope stayed on. Showing it again makes the
  // two agree before the item switches both off.
  wnd[70].shown = 1;
  clickItem(openTitle(1), 10);
  EXPECT_FALSE(d.kalei.on);
  EXPECT_FALSE(wnd[70].shown);
}

TEST_F(MenuBarTest, AStrokeAfterAMenuClickPaintsAndKeepsThePointerOverAPanel) {
  _wnd& panel = wnd[4];
  panel.shown = 1;
  panel.x = 1500, panel.y = 100;
  // The stroke below ends 30 in from the panel's corner, so the panel must be large enough to
  // contain that point.
  ASSERT_GT(panel.w, 40);
  ASSERT_GT(panel.h, 40);
  clickItem(openTitle(1), 9);
  ASSERT_TRUE(seaml.on);
  // A press where the item was, before any move, paints.
  onMouseLeftDown(mousex, mousey);
  EXPECT_TRUE(mazok[0].penDown.load()) << "the press after the menu's click paints";
  onMouseLeftUp(mousex, mousey);
  // The stroke's runs are drawn during idle calls; they have to be finished before the next stroke
  // starts.
  for (int i = 0; i < 2000 && !mazok[0].runs.empty(); i++) MyIdle();
  // Straight from the menu to the canvas, as an artist goes.
  onMouseMove(800, 500);
  onMouseLeftDown(mousex, mousey);
  EXPECT_EQ(tool, kToolBrush);
  EXPECT_TRUE(mazok[0].penDown.load());
  // The stroke runs on over the panel and ends at the release there.
  for (int i = 1; i <= 8; i++) {
    // Eight steps in a straight line from (800, 500) to (1530, 130), a point over the panel. At i
    // = 4 the pointer is at (1165, 315).
    onMouseMove(800 + (panel.x + 30 - 800) * float(i) / 8, 500 - (500 - panel.y - 30) * float(i) / 8);
    MyIdle();
  }
  EXPECT_EQ(irf->activeWnd, -1) << "the panel under the stroke stays inactive";
  EXPECT_EQ(tool, kToolBrush);
  onMouseLeftUp(mousex, mousey);
  EXPECT_FALSE(mazok[0].penDown.load()) << "the release over the panel ends the stroke";
  for (int i = 0; i < 2000 && !mazok[0].runs.empty(); i++) MyIdle();
  // The release alone does not hand the pointer over; this small move, still inside the panel,
  // does.
  onMouseMove(mousex + 5, mousey + 5);
  EXPECT_EQ(irf->activeWnd, 4) << "after the stroke the panel takes the pointer";
  EXPECT_EQ(tool, kToolInterface);
  // Switches seamless drawing off again, undoing the menu choice at the start.
  seaml.onOff();
  panel.shown = 0;
  onMouseMove(800, 500);
  settle(doc[cd]);
}

TEST_F(MenuBarTest, AClickOnTheCanvasThatClosesAMenuPaintsNothing) {
  _DOCUMENT& d = doc[cd];
  for (int t : {0, 5}) {
    _wnd& m = openTitle(t);
    const int steps = d.ctrlz.pos;
    ASSERT_TRUE(m.shown);
    // With the brush selected, nothing but the open menu can keep the press from starting a
    // stroke.
    tool = maintool = kToolBrush;
    // Straight from the menu to the canvas, and a click there.
    onMouseMove(800, 500);
    onMouseLeftDown(mousex, mousey);
    EXPECT_FALSE(m.shown) << "the click closes the menu " << t;
    EXPECT_FALSE(mazok[0].penDown.load()) << "the click that closes menu " << t << " paints";
    // A move with the button held and an idle call give a stroke the chance to start late; the
    // step count below would then show it.
    onMouseMove(830, 520);
    MyIdle();
    onMouseLeftUp(mousex, mousey);
    for (int i = 0; i < 200 && !mazok[0].runs.empty(); i++) MyIdle();
    EXPECT_EQ(d.ctrlz.pos, steps) << "menu " << t << ": a stroke was recorded";
  }
  // With no menu open the next click paints.
  onMouseMove(800, 500);
  onMouseLeftDown(mousex, mousey);
  EXPECT_TRUE(mazok[0].penDown.load());
  onMouseLeftUp(mousex, mousey);
  for (int i = 0; i < 2000 && !mazok[0].runs.empty(); i++) MyIdle();
  settle(d);
  EXPECT_GT(d.ctrlz.pos, 0);
}

// The chooser hook captures nothing, so the path it returns is kept here, where the test can
// change it between two choices.
std::wstring placedPicture;

TEST_F(MenuBarTest, PlaceImageAndNewFolderAddTheirLayer) {
  _DOCUMENT& d = doc[cd];
  fileChooserHook = [](int, const std::wstring&) { return placedPicture; };
  const int layers = d.layersCount;
  placedPicture.clear();  // cancelled: nothing placed
  clickItem(openTitle(0), 2);
  EXPECT_EQ(d.layersCount, layers);
  const std::string picture = cvtest::dataDir() + "/Icons/about.png";
  placedPicture.assign(picture.begin(), picture.end());
  clickItem(openTitle(0), 2);
  // Removed before the ASSERT below, which could otherwise leave the test with the hook still in
  // place.
  fileChooserHook = nullptr;
  ASSERT_EQ(d.layersCount, layers + 1);
  // The new layer takes its name from the picture's file, without folder or extension.
  EXPECT_EQ(d.layers[d.currentLayer].name, L"about");
  EXPECT_FALSE(wnd[7].shown);
  settle(d);

  clickItem(openTitle(3), 1);
  ASSERT_EQ(d.layersCount, layers + 2);
  EXPECT_TRUE(d.layers[d.currentLayer].isFolder);
  EXPECT_FALSE(wnd[30].shown);
}

TEST_F(MenuBarTest, FiltersAskAboutTextLayersAndARefusalKeepsTheMenu) {
  _DOCUMENT& d = doc[cd];
  _layer& l = d.layers[d.currentLayer];
  const uint8_t wasText = l.isText;
  l.isText = 1;
  wnd[68].shown = 0;
  _wnd& filters = openTitle(6);
  // The queued answer also proves the question: it is used up when asked, so an empty queue
  // afterwards means that the filter did ask.
  spinetest::answers = {0};  // keep the text
  clickItem(filters, 2);
  EXPECT_TRUE(filters.shown) << "the refusal leaves the menu open";
  EXPECT_FALSE(wnd[68].shown);
  EXPECT_TRUE(spinetest::answers.empty()) << "the question was asked";
  l.isText = wasText;
  irf->sendMessage(kMsgCancel);
}

TEST_F(MenuBarTest, AClickEndsAWaitingShortcutAssignmentAndStillArrives) {
  // Enter over a tip started giving its command a new shortcut.
  tooltips.curWindow = 9, tooltips.curCommand = 12;
  // Sets by hand the state of a waiting assignment for entry 12: its tool, the captured pointer
  // and the entry's index.
  tool = kToolDefineHotkey;
  irf->pointerCaptured = 1;
  irf->dragIndex = 12;
  // A copy of the keys, taken before the click that ends the assignment inside openTitle.
  const _definekeybase keys = keyb.entries[12].chord;
  _wnd& edit = openTitle(1);
  EXPECT_NE(tool, kToolDefineHotkey);
  EXPECT_FALSE(irf->pointerCaptured);
  EXPECT_TRUE(edit.shown) << "the click reached the bar";
  EXPECT_TRUE(_keyboard::compareDefkeys(keyb.entries[12].chord, keys)) << "the command keeps its keys";
  irf->sendMessage(kMsgCancel);
  tooltips.curWindow = -1, tooltips.curCommand = -1;
}

}  // namespace
