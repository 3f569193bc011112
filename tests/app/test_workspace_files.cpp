// The workspace files: what the writers store, what the readers bring back
// on a screen of another size, and the refusal of damaged or hostile files
// before anything of them is applied.
#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../ui/ui_fixture.h"
#include "aids/aids_settings.h"
#include "app/workspace_files.h"
#include "brush/curve_records.h"
#include "brush/input_curve.h"
#include "panels/curve_popup/curve_popup.h"
#include "brush/input_curve.h"
#include "ui/messages.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "document/crop_tool.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "foundation/strings.h"
#include "foundation/foundation_globals.h"
#include "library/brush_categories.h"
#include "library/brush_list_state.h"
#include "library/library_folders.h"
#include "library/library_globals.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/colour_state.h"
#include "ui/recent_brush_strip.h"
#include "ui/tab_packs.h"
#include "ui/widgets/colour_picker.h"
#include "ui/widgets/curve_editor.h"
#include "ui/widgets/folder_states.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/list_items.h"
#include <functional>

#include "aids/mirror.h"
#include "brush/brush.h"
#include "dialogs/new_document/new_document_dialog.h"
#include "document/document.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "panels/brushes/brushes_panel.h"
#include "panels/colour_library.h"
#include "panels/colour_library_panel.h"
#include "panels/mixer/mixing_pad.h"
#include "panels/navigator/navigator_panel.h"
#include "panels/panels_globals.h"
#include "panels/reference/reference_panel.h"
#include "selection/refine_edge.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"
#include "ui/buttons.h"
#include "ui/widgets/brush_list.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "gldraw/gldraw_globals.h"

namespace {

std::vector<std::wstring> shown;  // message box texts, caption appended after a '|'

// Gives each test its own folder for files and collects message boxes in the list above instead of
// showing them. A test mostly takes the bytes of a writer, changes the live settings, writes the
// bytes to the folder and checks what the reader puts back.
class WorkspaceTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GETProfilePath();
    createCorvendaleFolders(0);
    shown.clear();
    // The hook captures nothing, so the list it fills has to live outside the fixture. It answers
    // 1 to every box, and a refused file never waits for a click.
    messageBoxHook = [](const wchar_t* text, const wchar_t* caption, int) {
      shown.push_back(std::wstring(text) + L"|" + caption);
      return 1;
    };
    // Every window gets an x of its own, 10 plus its number, so a record read into the wrong
    // window shows: window 59 must come back at 69.
    for (int i = 0; i < kWindowCount; i++) wnd[i].x = 10.0f + i, wnd[i].y = 30, wnd[i].shown = 1;
    wtit.packs.clear();
    folder = cvtest::freshFolder("ws");
  }
  void TearDown() override {
    wtit.packs.clear();
    UiTest::TearDown();
  }
  // Widens the path character by character, which holds only while the folder and the name are
  // plain ASCII.
  std::wstring file(const char* name) const {
    const std::string p = folder + "/" + name;
    return std::wstring(p.begin(), p.end());
  }
  // Replaces a file of the same name. The stream is a temporary that closes at the end of the
  // statement, so the bytes are on disk before a reader opens the file.
  void write(const char* name, const std::vector<uint8_t>& b) const {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Overwrites bytes in place and never grows the vector: the caller must keep at + n within its
  // size.
  static void put(std::vector<uint8_t>& b, size_t at, const void* v, size_t n) {
    std::memcpy(&b[at], v, n);
  }
  // The type of the argument decides how many bytes are replaced. A field of one byte therefore
  // needs uint8_t(7), since a plain 7 would also overwrite the three bytes after it.
  template <class T> static void put(std::vector<uint8_t>& b, size_t at, T v) { put(b, at, &v, sizeof v); }
  // Adds the value in the machine's byte order and with no padding, so a record is built by
  // appending its fields one after another.
  template <class T> static void append(std::vector<uint8_t>& b, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
  }
  // Looks at the last message only. Tests that load several files clear the list before each load,
  // or the message of an earlier refusal would pass for a new one.
  bool refusedNaming(const char* name) const {
    const std::wstring w(name, name + std::strlen(name));
    return !shown.empty() && shown.back().find(w) != std::wstring::npos;
  }
  std::string folder;
};

// ---- Placement ----------------------------------------------------------------------

TEST_F(WorkspaceTest, RightHalfWindowsKeepTheirDistanceFromTheRightEdge) {
  // A window past the middle is stored as 5000 plus its distance from the right edge. At x = 961
  // on 1920 that distance is 959, stored as 5959, and on 2560 it gives 2560 - 959 = 1601. Exactly
  // half, 960, still counts as left, and a popup keeps its x on either side.
  struct Case {
    float x;
    bool popup;
    float stored;
    int laterWidth;
    float back;
  } cases[] = {
      {961, false, 5959, 1920, 961}, {961, false, 5959, 2560, 1601},
      {960, false, 960, 2560, 960},  {1500, true, 1500, 2560, 1500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(anchorStoredX(c.x, c.popup, 1920), c.stored) << c.x;
    EXPECT_EQ(anchorLoadedX(c.stored, c.popup, c.laterWidth), c.back) << c.x;
  }
  // Through the file: saved on 1920, read on 2560.
  wnd[30].x = 961;
  // The bytes are made while the screen is still 1920 wide. The width changes after that, and x is
  // zeroed so that 1601 can only come from the file.
  write("wnds.dat", wndsFileBytes());
  DisplayWidth = 2560;
  wnd[30].x = 0;
  ASSERT_TRUE(loadWndsFile(file("wnds.dat")));
  EXPECT_EQ(wnd[30].x, 1601);
}

// A file with fewer records than there are windows restores those it has and leaves the rest
// alone. The same load lifts sizes to their minimum and closes popups.
TEST_F(WorkspaceTest, ShortFilesRestoreTheirWindowsAndLoadsClosePopups) {
  wnd[5].w = 20;  // below minW 100
  // Both windows are marked as popups, yet only 7 is expected to close: window 6 stays open
  // through a load.
  wnd[6].popup = wnd[7].popup = 1;
  std::vector<uint8_t> b = wndsFileBytes();
  // Cut to 60 records with no packs.
  b.resize(4 + 60 * 37);
  // The file is a count of 4 bytes, 37 bytes for each window and then the tab packs. Sixty records
  // end at byte 2224, so the count has to be lowered to match, and a pack count of 0 follows them.
  put(b, 0, int32_t(60));
  append(b, int32_t(0));
  write("wnds.dat", b);
  // A position that no record holds: window 59 must leave it and window 60, the first one without
  // a record, must keep it.
  for (int i = 0; i < kWindowCount; i++) wnd[i].x = 500;
  ASSERT_TRUE(loadWndsFile(file("wnds.dat")));
  EXPECT_EQ(wnd[59].x, 10 + 59);
  EXPECT_EQ(wnd[60].x, 500);
  EXPECT_EQ(wnd[5].w, 100);
  EXPECT_TRUE(wnd[6].shown);
  EXPECT_FALSE(wnd[7].shown);
  // A workspace without "wnds.dat" still closes the popups and the four
  // tool windows, and says so.
  for (int id : {7, 57, 58, 59, 70}) wnd[id].shown = 1;
  irf->workspace = 5;
  // This call fills the shared buffer strPath, from which the next line builds the path of the
  // file to remove.
  getWorkSpaceFolder(5);
  std::filesystem::remove(std::wstring(strPath) + L"wnds.dat");
  loadIrf();
  for (int id : {7, 57, 58, 59, 70}) EXPECT_FALSE(wnd[id].shown) << id;
  EXPECT_TRUE(wnd[6].shown);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), L"cannot load wnd.dat|Application");
}

// The pack list is put together by hand so that it breaks the rules: one window in two packs, and
// a pack of a single tab.
TEST_F(WorkspaceTest, TabPacksComeBackAndBrokenPackListsAreRepaired) {
  std::vector<uint8_t> b = wndsFileBytes();
  // Keeps the 80 window records, 2964 bytes, and drops the writer's own pack list. The list added
  // instead is the number of packs and then, for each pack, its current tab, its tab count and the
  // window numbers.
  b.resize(4 + 80 * 37);
  // Pack 0: [11, 9] current 1; pack 1: [9, 4] (9 again) current 0; pack 2: [36] alone.
  for (int32_t v : {3, 1, 2, 11, 9, 0, 2, 9, 4, 0, 1, 36}) append(b, v);
  write("wnds.dat", b);
  ASSERT_TRUE(loadWndsFile(file("wnds.dat")));
  // Window 9 already belongs to the first pack, so the second is left with window 4 alone. A pack
  // needs two tabs, so the second and the third are dissolved and their windows get a tabPack of
  // -1.
  ASSERT_EQ(wtit.getNum(), 1);
  EXPECT_EQ(wtit.packs[0].tabs.size(), 2u);
  EXPECT_EQ(wtit.packs[0].current, 1);
  EXPECT_EQ(wnd[11].tabPack, 0);
  EXPECT_EQ(wnd[9].tabPack, 0);
  EXPECT_EQ(wnd[4].tabPack, -1);
  EXPECT_EQ(wnd[36].tabPack, -1);
  EXPECT_FALSE(wnd[11].shown);  // only the current tab shows
}

// A file must be refused before its first window is moved, wherever it is cut and whichever count
// or number in it is impossible.
TEST_F(WorkspaceTest, HostileWindowFilesAreRefusedWhole) {
  // A sound file of 2984 bytes: 80 window records and one pack, current tab 0, with windows 11 and
  // 9.
  const std::vector<uint8_t> good = [&] {
    std::vector<uint8_t> b = wndsFileBytes();
    b.resize(4 + 80 * 37);
    for (int32_t v : {1, 0, 2, 11, 9}) append(b, v);
    return b;
  }();
  std::vector<std::vector<uint8_t>> bad;
  // Cuts at every byte near the counts at the start and in the pack list at the end, and once per
  // record of 37 bytes between them. The whole length is left out, so every file made here is too
  // short; the first one is empty.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 8 || cut > good.size() - 24) ? 1 : 37)
    bad.emplace_back(good.begin(), good.begin() + long(cut));
  // Copies the sound file and changes one word, so that nothing else can be the reason for the
  // refusal.
  auto with = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    put(b, at, v);
    return b;
  };
  // The pack list starts here: its count at +0, the current tab at +4, the tab count at +8 and the
  // two window numbers at +12 and +16.
  const size_t packs = 4 + 80 * 37;
  bad.push_back(with(0, 1000000));           // N
  bad.push_back(with(packs + 8, 1000000));   // T
  bad.push_back(with(packs + 16, 999));      // a tab id
  bad.push_back(with(packs, -1));            // P
  for (size_t i = 0; i < bad.size(); i++) {
    // No file holds 777, so a window that has left it shows that a refused file was partly
    // applied.
    for (int k = 0; k < kWindowCount; k++) wnd[k].x = 777;
    write("wnds.dat", bad[i]);
    shown.clear();
    EXPECT_FALSE(loadWndsFile(file("wnds.dat"))) << i;
    EXPECT_TRUE(refusedNaming("wnds.dat")) << i;
    EXPECT_EQ(wnd[0].x, 777) << i;
    EXPECT_EQ(wtit.getNum(), 0) << i;
  }
  // Records of windows this program does not have are skipped by their size.
  std::vector<uint8_t> more(good.begin(), good.begin() + long(packs));
  put(more, 0, int32_t(82));
  // Two records of zeros make 74 bytes. A reader that stopped after its own 80 windows would take
  // the pack list from inside them and find no pack.
  more.insert(more.end(), 2 * 37, 0);
  for (int32_t v : {1, 0, 2, 11, 9}) append(more, v);
  write("wnds.dat", more);
  EXPECT_TRUE(loadWndsFile(file("wnds.dat")));
  EXPECT_EQ(wtit.getNum(), 1);
}

// ---- Colours -------------------------------------------------------------------------

TEST_F(WorkspaceTest, AnOldThemeResetsTheRedSlotAndKeepsTheOthers) {
  // Slots 2 and 9 stand for the two outcomes: the first must come back as stored, the second is
  // replaced although the file holds a colour for it.
  irf->themeColors[2] = {10, 20, 30, 255};
  irf->themeColors[9] = {1, 2, 3, 255};
  std::vector<uint8_t> b = irfColorsFileBytes();
  // Thirteen colours of 16 bytes are followed by the version at byte 208. Cutting right after it
  // and writing 142 gives a file of the older form, without the gradient.
  b.resize(13 * 16 + 4);
  put(b, 13 * 16, int32_t(142));
  write("irfcolors.dat", b);
  irf->themeColors[2] = {0, 0, 0, 255};
  // The window carries the same colour as the stored slot 9 and must take the new red along with
  // it.
  wnd[3].bodyColor = {1, 2, 3, 255};
  ASSERT_TRUE(loadIrfColorsFile(file("irfcolors.dat")));
  EXPECT_EQ(irf->themeColors[2].g, 20);
  EXPECT_EQ(irf->themeColors[9].r, defc_RED.r);
  EXPECT_EQ(wnd[3].bodyColor.r, defc_RED.r);
  // Version 200 carries the slider gradient, and a cut one is refused.
  write("irfcolors.dat", irfColorsFileBytes());
  EXPECT_TRUE(loadIrfColorsFile(file("irfcolors.dat")));
  std::vector<uint8_t> cut = irfColorsFileBytes();
  // Three bytes less end the file inside the gradient.
  cut.resize(cut.size() - 3);
  write("irfcolors.dat", cut);
  shown.clear();
  EXPECT_FALSE(loadIrfColorsFile(file("irfcolors.dat")));
  EXPECT_TRUE(refusedNaming("irfcolors.dat"));
}

// The preferences' colour reset reads this file too: a gradient whose stop
// count is outside the record's 20 stops, or more than the file holds, is
// refused and the theme stays.
TEST_F(WorkspaceTest, AThemeGradientWithAnImpossibleStopCountChangesNothing) {
  const std::vector<uint8_t> good = irfColorsFileBytes();
  // The stop count follows the thirteen colours and the version, at byte 212. Of the counts tried,
  // 19 is within the 20 stops and has to be refused because the file is too short for it.
  const size_t countAt = 13 * 16 + 4;
  for (int32_t count : {25, -1, 21, 19}) {
    std::vector<uint8_t> b = good;
    put(b, countAt, count);
    write("irfcolors.dat", b);
    // Set after the bytes were made, so the live theme differs from the file and an early copy
    // would show.
    irf->themeColors[4] = {7, 8, 9, 255};
    shown.clear();
    EXPECT_FALSE(loadIrfColorsFile(file("irfcolors.dat"))) << count;
    EXPECT_EQ(irf->themeColors[4].r, 7) << count;
    EXPECT_TRUE(refusedNaming("irfcolors.dat")) << count;
  }
}

// The file claims 100 windows while the program has 80: the extra blocks must not be written past
// the end of the window array.
TEST_F(WorkspaceTest, WindowColoursReadEightyBlocksAtMost) {
  std::vector<uint8_t> b;
  append(b, int32_t(100));
  // Each block is 26 bytes: a flag of 0 with the body colour behind it, a flag of 1 with no colour
  // behind it, and the button and slider counts. The red value is the block's number, so window 79
  // must read 79.
  for (int i = 0; i < 100; i++) {
    append(b, uint8_t(0));
    append(b, _rgbaf{float(i), 1, 2, 255});
    append(b, uint8_t(1));
    append(b, int32_t(0));
    append(b, int32_t(0));
  }
  write("wndcolors.dat", b);
  ASSERT_TRUE(loadWndColorsFile(file("wndcolors.dat")));
  EXPECT_EQ(wnd[79].bodyColor.r, 79);
  // A button count larger than the rest of the file is refused.
  std::vector<uint8_t> hostile;
  // Both flags are 1, so no colours follow and the button count comes at byte 6. It promises a
  // million buttons and the file ends right there.
  append(hostile, int32_t(1));
  append(hostile, uint8_t(1));
  append(hostile, uint8_t(1));
  append(hostile, int32_t(1000000));
  write("wndcolors.dat", hostile);
  // Window 0 is the one this file describes. Its colour must survive, although the flags before
  // the bad count could be read.
  wnd[0].bodyColor.r = 5;
  EXPECT_FALSE(loadWndColorsFile(file("wndcolors.dat")));
  EXPECT_EQ(wnd[0].bodyColor.r, 5);
}

// ---- Interface options -------------------------------------------------------------------

size_t fieldOffset(int field) {
  // The fixed offsets of the fields the tests change.
  switch (field) {
    // A field that is not listed gives 0, the place of field 1, so a test that needs another field
    // must add its offset here first.
    case 1: return 0;
    case 7: return 24;
    case 19: return 888;
    case 57: return 1000;
    case 95: return 1122;
    default: return 0;
  }
}

// Every shortened file and every impossible value must leave the options as they were, including
// those that lie before the damage.
TEST_F(WorkspaceTest, HostileOptionFilesChangeNothing) {
  irf->uiScale = 1.25f;
  // A docked window gives the file a column that is not empty, so a partly applied layout can be
  // told from an untouched one.
  irf->margs[0].insertWnd(15, 0);
  const std::vector<uint8_t> good = irfFileBytes();
  std::vector<std::vector<uint8_t>> bad;
  // Tries every length from 4 bytes up to one less than the whole. Shorter files, which do not
  // even hold the first field, are left out.
  for (size_t cut = 4; cut < good.size(); cut++) bad.emplace_back(good.begin(), good.begin() + long(cut));
  // The type of v sets the width of the change, hence the casts and the float literals in the
  // calls below.
  auto with = [&](size_t at, auto v) {
    std::vector<uint8_t> b = good;
    put(b, at, v);
    return b;
  };
  // The column record starts at byte 24. Its count lies 96 bytes in, and the window number at 16
  // bytes is set to 90, where the program's windows end at 79.
  const size_t column = fieldOffset(7);
  bad.push_back(with(column + 96, int32_t(5000)));  // a column's count
  bad.push_back(with(column + 16, int32_t(90)));    // a window id
  bad.push_back(with(fieldOffset(19), int32_t(9999)));
  // Comparisons with NaN are false, so a plain test for too small or too large would let it
  // through.
  bad.push_back(with(fieldOffset(1), std::numeric_limits<float>::quiet_NaN()));
  bad.push_back(with(fieldOffset(57), 5.0f));
  bad.push_back(with(fieldOffset(95), int32_t(1000000000)));
  for (size_t i = 0; i < bad.size(); i++) {
    // The live values are unlike those in the file, a scale of 1.5 against 1.25 and an empty
    // column against one window, so anything taken from a refused file shows.
    irf->uiScale = 1.5f;
    irf->margs[0].removeWnd(15);
    write("irf.dat", bad[i]);
    shown.clear();
    EXPECT_FALSE(loadIrfFile(file("irf.dat"))) << i;
    EXPECT_TRUE(refusedNaming("irf.dat")) << i;
    EXPECT_EQ(irf->uiScale, 1.5f) << i;
    EXPECT_EQ(irf->margs[0].count, 0) << i;
  }
  // The sound file comes back whole.
  write("irf.dat", good);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(irf->uiScale, 1.25f);
  EXPECT_EQ(irf->margs[0].count, 1);
  // Docking is kept in two places, the column's list and the window's own dock, and a load must
  // set both.
  EXPECT_EQ(wnd[15].dock, 0);
  // A first field of 0.0 marks an unreadable file.
  write("irf.dat", with(0, 0.0f));
  shown.clear();
  irf->uiScale = 1.5f;
  EXPECT_FALSE(loadIrfFile(file("irf.dat")));
  // This refusal has a text of its own and must come as a single box, without a second one naming
  // the file.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], L"Error read irf.dat|Error");
  EXPECT_EQ(irf->uiScale, 1.5f);
}

// The file carries one scroll for each category. When the numbers differ the reader must still
// step over all the stored scrolls, or the fields behind them would be read from the wrong place.
TEST_F(WorkspaceTest, AnotherCategoryCountKeepsTheScrollsAndTheFieldsAfterIt) {
  brgroups.groups.assign(3, _brushgroup{});
  brgroups.count = 3;
  for (int i = 0; i < 3; i++) brgroups.groups[size_t(i)].scroll = 10 + i;
  irf->cursorHeld = 1;
  irf->uiScale = 3;  // beyond the scale slider: clamped on reading
  // Written with three categories and read below with two: the scrolls 10, 11 and 12 must not
  // replace the live 7.
  const std::vector<uint8_t> three = irfFileBytes();
  brgroups.groups.assign(2, _brushgroup{});
  brgroups.count = 2;
  brgroups.groups[0].scroll = 7;
  // Cleared after the file was made, so the 1 expected after the load has to come from behind the
  // three scrolls.
  irf->cursorHeld = 0;
  write("irf.dat", three);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(brgroups.groups[0].scroll, 7);
  EXPECT_EQ(irf->cursorHeld, 1);  // the last field, read in place
  // The stored scale of 3 is brought down to 2. It does not make the whole file unreadable, as a
  // NaN does.
  EXPECT_EQ(irf->uiScale, 2.0f);
  brgroups.groups.clear();
  brgroups.count = 0;
}

// These options live in the objects that use them, such as the picker of window 4 and the crop
// tool, so the test reads those objects after the load.
TEST_F(WorkspaceTest, TheColourPanelStripAndCropOptionsComeBackLive) {
  _colorpicker* p = pickerOfWindow(4);
  ASSERT_NE(p, nullptr);
  p->triangle = 1, p->showRgbSliders = 1, p->showHsvSliders = 0, p->showLabSliders = 1;
  p->limitsOn = 1, p->satLim = {0.1f, 0.7f}, p->valLim = {0.2f, 0.9f};
  irf->cloneMode = 2;
  colourState.showRecentColors = 0;
  recentStrip.on = 0;
  crop.deleteOutside = true;
  std::vector<uint8_t> b = irfFileBytes();
  // Writes a low limit of 0.6 and a high one of 0.3. The reader must put them in order, which
  // gives 0.3 to 0.6 and not an empty range.
  put(b, 1008, 0.6f);  // the brightness limits the wrong way round
  put(b, 1012, 0.3f);
  // Every option set above is turned to another value before the load, or a field the reader
  // skipped would pass unseen.
  p->triangle = 0, p->showRgbSliders = 0, p->showLabSliders = 0, p->limitsOn = 0;
  p->satLim = p->valLim = {0, 1};
  irf->cloneMode = 0;
  colourState.showRecentColors = 1;
  recentStrip.on = 1;
  crop.deleteOutside = false;
  write("irf.dat", b);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_TRUE(crop.deleteOutside);  // the crop's option
  // The settings are globals, so they are put back for the tests that run later in the same
  // process.
  crop.deleteOutside = false;
  EXPECT_EQ(p->triangle, 1);
  EXPECT_EQ(p->showRgbSliders, 1);
  EXPECT_EQ(p->showHsvSliders, 0);
  EXPECT_EQ(p->showLabSliders, 1);
  EXPECT_EQ(p->limitsOn, 1);
  EXPECT_FLOAT_EQ(p->satLim.low, 0.1f);
  EXPECT_FLOAT_EQ(p->satLim.high, 0.7f);
  EXPECT_FLOAT_EQ(p->valLim.low, 0.3f);
  EXPECT_FLOAT_EQ(p->valLim.high, 0.6f);
  EXPECT_EQ(irf->cloneMode, 2);
  EXPECT_EQ(colourState.showRecentColors, 0);
  EXPECT_EQ(recentStrip.on, 0);
  colourState.showRecentColors = 1;
  recentStrip.on = 1;
  p->limitsOn = 0, p->triangle = 0, p->showRgbSliders = 0, p->showLabSliders = 0;
  p->satLim = p->valLim = {0, 1};
  irf->cloneMode = 0;
}

// Workspaces are numbered 0 to 5. A number outside that falls back to 0 and the file still loads,
// while an impossible count refuses the whole file.
TEST_F(WorkspaceTest, TheCurrentWorkspaceNumberIsCheckedOnReading) {
  for (int32_t stored : {6, -1, 7, 4}) {
    std::vector<uint8_t> b = curFileBytes();
    put(b, 0, stored);
    write("cur.dat", b);
    // Neither 0 nor 4, so both expected results show that the reader wrote the number.
    irf->workspace = 2;
    ASSERT_TRUE(loadCurFile(file("cur.dat"))) << stored;
    EXPECT_EQ(irf->workspace, stored == 4 ? 4 : 0) << stored;
  }
  std::vector<uint8_t> b = curFileBytes();
  // The workspace number at the start of this file is sound. It must not be applied when the
  // folder count at byte 9 proves impossible, so the 2 set below stays.
  put(b, 9, int32_t(1000000));  // the folder count
  write("cur.dat", b);
  irf->workspace = 2;
  EXPECT_FALSE(loadCurFile(file("cur.dat")));
  EXPECT_EQ(irf->workspace, 2);
}

// Saving and loading both use the folder of the workspace that is current at the moment of the
// call, so the number must be set before either. Both positions are in the left half of the screen
// and are stored unchanged.
TEST_F(WorkspaceTest, SwitchingWorkspacesKeepsEachLayout) {
  irf->workspace = 1;
  wnd[30].x = 111;
  saveIrf();
  irf->workspace = 2;
  wnd[30].x = 222;
  saveIrf();
  irf->workspace = 1;
  loadIrf();
  EXPECT_EQ(wnd[30].x, 111);
  irf->workspace = 2;
  loadIrf();
  EXPECT_EQ(wnd[30].x, 222);
}

// ---- The default layouts and the whole save ----------------------------------------------

TEST_F(WorkspaceTest, TheDefaultLayoutsDockTheirPanels) {
  // Layouts are unpacked by numbers from 1, but workspaces count from 0: layout 1 is loaded as
  // workspace 0 and layout 3 as workspace 2.
  unpackDefaultLayout(1);
  unpackDefaultLayout(3);
  irf->workspace = 0;
  loadIrf();
  const _marg* m = irf->margs;
  ASSERT_EQ(m[0].count, 1);
  EXPECT_EQ(m[0].ids[0], 15);
  ASSERT_EQ(m[1].count, 2);
  EXPECT_EQ(m[1].ids[0], 0);
  EXPECT_EQ(m[1].ids[1], 11);
  EXPECT_EQ(m[1].w, 260);
  ASSERT_EQ(m[3].count, 3);
  EXPECT_EQ(m[3].ids[0], 4);
  EXPECT_EQ(m[3].ids[1], 8);
  EXPECT_EQ(m[3].ids[2], 9);
  EXPECT_EQ(m[3].w, 300);
  EXPECT_TRUE(irf->barDockedTop);
  // Windows 6 and 18 are the two that may float; any other visible window must belong to a column.
  for (int i = 0; i < kWindowCount; i++) {
    if (wnd[i].shown && i != 6 && i != 18) {
      EXPECT_GE(wnd[i].dock, 0) << i << " floats";
    }
  }
  EXPECT_EQ(wtit.getNum(), 0);
  // The compact layout shares frames as tabs.
  irf->workspace = 2;
  loadIrf();
  EXPECT_EQ(wtit.getNum(), 3);
  for (const _wndpack& p : wtit.packs) {
    ASSERT_EQ(p.tabs.size(), 2u);
    EXPECT_GE(wnd[p.tabs[size_t(p.current)].wndId].dock, 0);
  }
  EXPECT_TRUE(shown.empty()) << "a message box was shown";
}

// Every panel of the View menu that a default layout leaves hidden opens in
// a place of its own: inside the screen, clear of the docked columns and of
// every other such panel, so that opening one never hides another.
TEST_F(WorkspaceTest, HiddenPanelsOfTheDefaultLayoutsOpenClearOfEachOther) {
  WindowWidth = DisplayWidth = 1920;
  WindowHeight = DisplayHeight = 1080;
  // The smallest sizes the reader keeps are the window table's, as in the
  // program.
  for (int i = 0; i < kWindowCount; ++i) wnd[i].minW = wndRow(i).minW, wnd[i].minH = wndRow(i).minH;
  // The panels to check, by window number. A new panel in the View menu has to be added here by
  // hand to be covered.
  const int panels[] = {16, 15, 0, 9, 4, 8, 1, 22, 11, 37, 53, 62, 36, 23, 27, 28};
  struct Box {
    int id;
    float x1, y1, x2, y2;
  };
  // Six layouts are checked, each loaded as the workspace one below its number.
  for (int n = 1; n <= 6; ++n) {
    unpackDefaultLayout(n);
    irf->workspace = n - 1;
    loadIrf();
    std::vector<Box> docked, hidden;
    for (int i = 0; i < kWindowCount; ++i) {
      const _wnd& w = wnd[i];
      // Sizes are stored unscaled and positions are in screen pixels, so the width is multiplied
      // by the window's scale before the corners are compared.
      const Box b{i, w.x, w.y, w.x + w.w * Scale(i), w.y + w.screenH()};
      if (w.dock >= 0) docked.push_back(b);
    }
    for (int id : panels) {
      const _wnd& w = wnd[id];
      // A panel that is visible, docked or in a tab pack already has its place; only the others
      // open where their stored position says.
      if (w.shown || w.dock >= 0 || w.tabPack >= 0) continue;
      hidden.push_back({id, w.x, w.y, w.x + w.w * Scale(id), w.y + w.h * Scale(id)});
    }
    // The comparisons are strict, so panels that only touch are clear of each other: one that ends
    // at x = 300 does not meet one that starts at 300.
    auto meet = [](const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; };
    for (size_t i = 0; i < hidden.size(); ++i) {
      const Box& a = hidden[i];
      EXPECT_TRUE(a.x1 >= 0 && a.y1 >= 0 && a.x2 <= float(DisplayWidth) && a.y2 <= float(DisplayHeight))
          << "layout " << n << ": panel " << a.id << " off the screen";
      for (const Box& d : docked) EXPECT_FALSE(meet(a, d)) << "layout " << n << ": panel " << a.id << " at " << a.x1 << ", " << a.y1 << " over " << d.id << " to " << d.x2 << ", " << d.y2;
      // Starts after i, so each pair is compared once and no panel is compared with itself.
      for (size_t k = i + 1; k < hidden.size(); ++k)
        EXPECT_FALSE(meet(a, hidden[k])) << "layout " << n << ": " << a.id << " to " << a.x2 << ", " << a.y2 << " over " << hidden[k].id << " at " << hidden[k].x1 << ", " << hidden[k].y1;
    }
  }
  EXPECT_TRUE(shown.empty()) << "a message box was shown";
}

// The first layout leaves the brush list room for six rows or more on a
// 1080-line and on a 768-line screen.
TEST_F(WorkspaceTest, TheFirstLayoutShowsSixRowsOfBrushes) {
  for (int i = 0; i < kWindowCount; ++i) wnd[i].minW = wndRow(i).minW, wnd[i].minH = wndRow(i).minH;
  // The list is measured in the real panel, so both windows of the column get the caption, the
  // texture size and the widgets of the window table.
  for (int id : {int(kWndBrush), int(kWndBrushes)}) {
    wnd[id].captionH = wndRow(id).captionH;
    wnd[id].texW = float(wndRow(id).texW), wnd[id].texH = float(wndRow(id).texH);
    wndRow(id).create(wnd[id]);
  }
  for (const std::array<int, 2> size : {std::array{1920, 1080}, std::array{1366, 768}}) {
    WindowWidth = DisplayWidth = size[0];
    WindowHeight = DisplayHeight = size[1];
    unpackDefaultLayout(1);
    irf->workspace = 0;
    loadIrf();
    _wnd& panel = wnd[kWndBrushes];
    ASSERT_GE(panel.dock, 0);
    ASSERT_EQ(wnd[kWndBrush].dock, panel.dock) << "the brush settings share its column";
    // Drawn once, the column reaches down to the bottom of the screen.
    notRealDrawFl = true;
    // The draw call gives the column's windows their heights. The panel is measured after it, as
    // the list would otherwise still have the size from before.
    irf->margs[panel.dock].draw();
    notRealDrawFl = false;
    panel.getWidthHeight();
    const _sheet& list = brushesPanelList();
    const int mode = brushView.viewMode;
    // A row is 1.1 times the width of a cell, and the view mode sets how many cells share the
    // width. With a list 300 wide, mode 0 gives 1.1 * 300 / 6 = 55, so six rows need 330; mode 3
    // gives 68.75 and needs 412.5.
    const float row = 1.1f * list.width / (mode == 0 ? 6 : mode == 3 ? 4.8f : 5.4f);
    EXPECT_GE(list.height, 6 * row) << size[0] << " x " << size[1];
    // One pixel is allowed for the rounding of scaled sizes.
    EXPECT_LE(panel.y + panel.screenH(), float(size[1]) + 1) << "the panel runs off the screen";
  }
  WindowWidth = DisplayWidth = 1920;
  WindowHeight = DisplayHeight = 1080;
}

// A preset curve edited in the curve popup is what closing writes, not the
// copy read at start.
TEST_F(WorkspaceTest, EditedPresetCurvesAreSavedWithTheWorkspace) {
  loadWorkSpace();
  curvepopup::ensureSlots();
  ASSERT_GE(graphminis.size(), size_t(kCurvePresets));
  graphminis[3].reset(1);  // flat at a half
  irf->workspace = 4;
  saveWorkSpace();
  _graphminibase read[kCurvePresets];
  _graphminibase pressure;
  appPath(L"Data/graph.dat");
  ASSERT_TRUE(readGraphFile(strPath, read, kCurvePresets, &pressure));
  ASSERT_EQ(read[3].count, 2);
  EXPECT_DOUBLE_EQ(read[3].points[0].y, 0.5);
  EXPECT_DOUBLE_EQ(read[3].points[1].y, 0.5);
  // A file replaced while the popup holds the slots: reading again gives the
  // new curves, and the next save writes them, not the old edit.
  const std::wstring graph = strPath;
  // Puts the default curves over the saved file without telling the popup, whose slots still hold
  // the flat curve.
  std::filesystem::copy_file(std::filesystem::path(cvtest::dataDir() + "/Defaults/graph.dat"),
                             std::filesystem::path(graph),
                             std::filesystem::copy_options::overwrite_existing);
  // Without this call the save below would write the old slots over the file that was just
  // replaced.
  curvepopup::reloadSlots();
  saveWorkSpace();
  // Uses the copy of the path, since strPath is a shared buffer that other path calls fill again.
  ASSERT_TRUE(readGraphFile(graph.c_str(), read, kCurvePresets, &pressure));
  EXPECT_NE(read[3].points[0].y, 0.5);
  graphminis.clear();
}

// A curve edited in the curve popup and the slot it came from survive a
// save-and-close cycle: the popup's slots are what closing writes and what
// the next start reads, for the popup and the curve window alike.
TEST_F(WorkspaceTest, ACurveEditedInThePopupSurvivesACloseAndAStart) {
  // A destructor puts the global curves back even when a failed ASSERT leaves the test early.
  struct Restore {
    ~Restore() {
      graphminis.clear();
      globalPressureCurve = _graphminibase();
    }
  } restore;
  loadWorkSpace();
  ASSERT_GE(graphminis.size(), size_t(kCurvePresets));
  // The middle point starts at 0.2 and the edit below moves it to 0.1, so the final check can tell
  // the edited curve from the one set here.
  setCurve(graphminis[7], {curvePoint(0, 1), curvePoint(0.5, 0.2), curvePoint(1, 0)});
  createObj_Menu_Graph(wnd[3]);
  // The popup is opened for the pressure curve and then takes preset 7 into the editor. The edit
  // therefore belongs to both, and both are checked at the end.
  curvepopup::openGlobalPressure(10, 10);
  curvepopup::chooseSlot(7, 3);  // preset 7 into the editor
  curvepopup::editor().points[1].y = 0.1;  // the edit
  getMessage_Menu_Graph(wnd[3], kMsgCancel);  // Escape stores like OK
  saveWorkSpace();
  // Empties the slots, so the next load must fill them from the file as a new start does.
  graphminis.clear();
  loadWorkSpace();
  ASSERT_GE(graphminis.size(), size_t(kCurvePresets));
  // (The pressure target goes back to the preferences without touching slot 0.)
  const _graphminibase* kept[2] = {&graphminis[7], &globalPressureCurve};
  for (const _graphminibase* c : kept) {
    ASSERT_EQ(c->count, 3);
    EXPECT_DOUBLE_EQ(c->points[1].y, 0.1);
  }
}

// The global pressure curve edited in the preferences is written after the
// presets and is what the next start reads for the stroke engine.
TEST_F(WorkspaceTest, TheGlobalPressureCurveIsSavedAndReadAtStart) {
  // The curve is what the stroke engine uses, so it has to be straight again however the test
  // ends.
  struct Restore {
    ~Restore() {
      globalPressureCurve = _graphminibase();
      graphminis.clear();
    }
  } restore;
  loadWorkSpace();
  curvepopup::ensureSlots();
  setCurve(globalPressureCurve, {curvePoint(0, 1), curvePoint(0.5, 0.3), curvePoint(1, 0)});
  saveWorkSpace();
  _graphminibase read[kCurvePresets];
  _graphminibase pressure;
  appPath(L"Data/graph.dat");
  ASSERT_TRUE(readGraphFile(strPath, read, kCurvePresets, &pressure));
  ASSERT_EQ(pressure.count, 3);
  EXPECT_DOUBLE_EQ(pressure.points[1].y, 0.3);
  // Both the pressure curve and the presets are dropped, so the 0.3 checked below can only come
  // from the file.
  globalPressureCurve = _graphminibase();
  graphminis.clear();
  loadWorkSpace();
  ASSERT_EQ(globalPressureCurve.count, 3);
  EXPECT_DOUBLE_EQ(globalPressureCurve.points[1].y, 0.3);
  // Resetting the interface puts the defaults file back: the straight line,
  // also when the curve popup never read the presets.
  appPath(L"Data/graph.dat");
  std::filesystem::copy_file(std::filesystem::path(cvtest::dataDir() + "/Defaults/graph.dat"),
                             std::filesystem::path(std::wstring(strPath)),
                             std::filesystem::copy_options::overwrite_existing);
  curvepopup::reloadSlots();
  EXPECT_EQ(globalPressureCurve.count, 2);
  // The comparison is exact: with the straight line of two points the pressure must pass through
  // unchanged.
  EXPECT_EQ(mapGlobalPressure(0.3f), 0.3f);
}

// The curves and the layout are saved by one call. When the curves cannot be written the user is
// told, and the rest must still be saved.
TEST_F(WorkspaceTest, AGraphFileThatCannotBeWrittenIsReportedAndTheLayoutStillSaved) {
  std::vector<uint8_t> b;
  append(b, int32_t(142));
  append(b, int32_t(0));
  append(b, int32_t(0));
  appPath(L"Data/graph.dat");
  const std::wstring graph = strPath;
  std::ofstream(std::filesystem::path(graph), std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  loadWorkSpace();
  curvepopup::ensureSlots();
  // A folder where the file was: it cannot be replaced.
  std::filesystem::remove(graph);
  // The folder is given an entry of its own, because an empty one could be removed or replaced by
  // a simple file operation.
  std::filesystem::create_directories(std::filesystem::path(graph) / "x");
  irf->workspace = 4;
  getWorkSpaceFolder(4);
  const std::wstring wnds = std::wstring(strPath) + L"wnds.dat";
  // With the old file gone, finding it after the save proves that the save went on past the failed
  // curves.
  std::filesystem::remove(wnds);
  shown.clear();
  saveWorkSpace();
  EXPECT_NE(std::find(shown.begin(), shown.end(), graph + L"|Can not save file"), shown.end());
  EXPECT_TRUE(std::filesystem::exists(wnds));
  std::filesystem::remove_all(graph);
  graphminis.clear();
}

// The settings are written, reset to their defaults as at a start, and read back from the file
// alone.
TEST_F(WorkspaceTest, TheDrawingAidSettingsOfTheStatesMenuSurviveARestart) {
  const _aidsettings saved = aidsopt;
  aidsopt.autoState = 0, aidsopt.preview = 1, aidsopt.off = 1, aidsopt.colorMode = 2;
  aidsopt.color = {0.25f, 0.5f, 0.75f, 1};
  aidsopt.fixedDir = 1;
  write("irf.dat", irfFileBytes());
  aidsopt = _aidsettings();  // a new start
  // The default is 0 and the value before the save was 1, so a 0 after the load shows that this
  // one setting is not in the file.
  EXPECT_EQ(aidsopt.fixedDir, 0);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(aidsopt.autoState, 0);
  EXPECT_EQ(aidsopt.preview, 1);
  EXPECT_EQ(aidsopt.off, 1);
  EXPECT_EQ(aidsopt.colorMode, 2);
  EXPECT_FLOAT_EQ(aidsopt.color.g, 0.5f);
  EXPECT_FLOAT_EQ(aidsopt.color.b, 0.75f);
  EXPECT_EQ(aidsopt.fixedDir, 0);  // not kept
  aidsopt = saved;
}

// ---- Layout packages ----------------------------------------------------------------------

std::vector<uint8_t> readAll(const std::wstring& path) {
  // A file that does not exist reads as empty, so a test that relies on its contents must check
  // for that itself.
  std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::wstring workspacePath(const wchar_t* name) {
  // Empties the shared buffer before the folder is asked for. The result is a copy, so later path
  // calls do not change it, and it follows the workspace that is current at the time of the call.
  strPath[0] = 0;
  getWorkSpaceFolder(irf->workspace);
  return std::wstring(strPath) + name;
}

// The answer the file chooser hook gives. It stands outside the tests because the hook captures
// nothing; an empty string is a cancelled chooser.
std::wstring chosenPackage;

// First the parser alone, on packages built word by word, and then the import with a damaged file
// chosen by the user.
TEST_F(WorkspaceTest, LayoutPackagesAreCheckedWholeBeforeAnyPartIsPlaced) {
  // Writes the words one after another and then extra bytes of 7, which serve as the contents of
  // the last part.
  auto package = [](std::initializer_list<int32_t> words, size_t extra = 0) {
    std::vector<uint8_t> b;
    for (int32_t v : words) {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      b.insert(b.end(), p, p + 4);
    }
    b.resize(b.size() + extra, 7);
    return b;
  };
  // A package is a version word and then, for each part, its kind, its byte count and its bytes.
  // The first case reads as 142, kind 10 with 0 bytes, kind 15 with 4 bytes: two parts. In the
  // second a kind of 0 follows the first part, so the two 99s are never read. As an int32_t the
  // count of 2^31 is negative.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t parts;
  } cases[] = {
      {"two parts", package({142, 10, 0, 15, 4}, 4), true, 2},
      {"a kind of 0 ends it", package({142, 13, 0, 0, 99, 99}), true, 1},
      {"only the version", package({142}), true, 0},
      {"a count of -1", package({142, 15, -1}), false, 0},
      {"a count past the end", package({142, 15, 9}, 8), false, 0},
      {"a count of 1000000", package({142, 15, 1000000}, 16), false, 0},
      {"a count of 2^31", package({142, 15, int32_t(0x80000000u)}, 16), false, 0},
      {"cut inside a count", package({142, 15}, 2), false, 0},
      {"cut inside a kind", package({142}, 3), false, 0},
  };
  for (const Case& c : cases) {
    std::vector<_layoutpart> parts;
    EXPECT_EQ(parseLayoutPackage(c.bytes, parts), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(parts.size(), c.parts) << c.what;
    }
  }

  // A damaged package chosen by the user is refused and changes no file.
  irf->workspace = 0;
  // Saves once, so that the placement file exists and its bytes can be compared after the refusal.
  saveIrf();
  const std::wstring wnds = workspacePath(L"wnds.dat");
  const std::vector<uint8_t> before = readAll(wnds);
  write("bad.cvnui", package({142, 15, 1000}, 10));
  chosenPackage = file("bad.cvnui");
  fileChooserHook = [](int, const std::wstring&) { return chosenPackage; };
  // Moved but not saved: if the import saved the current layout before it checked the package, the
  // bytes of the placement file would change.
  wnd[30].x = 333;
  EXPECT_FALSE(importCustomUI(0, 0));
  EXPECT_TRUE(refusedNaming("bad.cvnui"));
  EXPECT_EQ(readAll(wnds), before) << "nothing saved, nothing placed";
  EXPECT_EQ(wnd[30].x, 333);
  // A cancelled chooser does nothing either.
  chosenPackage.clear();
  shown.clear();
  EXPECT_FALSE(importCustomUI(0, 0));
  EXPECT_TRUE(shown.empty());
  fileChooserHook = nullptr;
}

// The import's first argument chooses what is placed: 0 asks for a package through the chooser, 6
// takes the default swatches, 3 the default window colours and 2 the default placement.
TEST_F(WorkspaceTest, AnExportedLayoutComesBackAndADefaultPartReplacesOnlyItsFile) {
  irf->workspace = 0;
  wnd[30].x = 444;
  // The name has no extension; the export adds ".cvnui", and the file is read back under that
  // name.
  chosenPackage = file("mine");
  fileChooserHook = [](int, const std::wstring&) { return chosenPackage; };
  ASSERT_TRUE(exportCustomUI());
  const std::vector<uint8_t> exported = readAll(file("mine.cvnui"));
  std::vector<_layoutpart> parts;
  ASSERT_TRUE(parseLayoutPackage(exported, parts));
  ASSERT_EQ(parts.size(), 6u);
  // An export writes its parts in the order of their kinds, 10 to 15, so the placement, kind 15,
  // is the last.
  for (size_t i = 0; i < parts.size(); i++) EXPECT_EQ(parts[i].kind, int32_t(10 + i));
  EXPECT_EQ(parts[5].bytes, readAll(workspacePath(L"wnds.dat")));

  // Moved again after the export, so that 444 has to come from the package.
  wnd[30].x = 555;
  chosenPackage = file("mine.cvnui");
  ASSERT_TRUE(importCustomUI(0, 0));
  EXPECT_EQ(wnd[30].x, 444) << "the package's placement is loaded";
  fileChooserHook = nullptr;

  // The default swatches alone: the swatch file becomes the package's, the
  // window placement stays this layout's.
  std::vector<_layoutpart> defaults;
  ASSERT_TRUE(parseLayoutPackage(readAll(getExePath(L"/Defaults/1.cvnui")), defaults));
  // Returns an empty vector for a kind the package lacks. The checks that a part is not empty are
  // needed, or a missing part could equal a missing file.
  const auto part = [&](int32_t kind) {
    for (const _layoutpart& p : defaults)
      if (p.kind == kind) return p.bytes;
    return std::vector<uint8_t>();
  };
  ASSERT_FALSE(part(13).empty());
  // Window 30 is moved without a save, and importing the swatches alone must not move it back.
  wnd[30].x = 666;
  ASSERT_TRUE(importCustomUI(6, 0));
  EXPECT_EQ(readAll(workspacePath(L"swatches.dat")), part(13));
  EXPECT_NE(readAll(workspacePath(L"wnds.dat")), part(15));
  EXPECT_EQ(wnd[30].x, 666);
  // The default window colours: the package keeps every window's own
  // colours, so a recoloured window gets its own back.
  ASSERT_FALSE(part(14).empty());
  int32_t blocks = 0;
  // The part begins with its number of blocks. One for every window is needed, as a window without
  // a block would keep the colour it was given.
  std::memcpy(&blocks, part(14).data(), 4);
  EXPECT_EQ(blocks, kWindowCount);
  const _rgbaf own = wnd[9].defaultBodyColor;
  wnd[9].bodyColor = _rgbaf{1, 0, 0, 1};
  ASSERT_TRUE(importCustomUI(3, 0));
  EXPECT_EQ(wnd[9].bodyColor.r, own.r);
  EXPECT_EQ(wnd[9].bodyColor.g, own.g);
  EXPECT_EQ(readAll(workspacePath(L"wndcolors.dat")), part(14));
  // The default placement: window 30 goes where the default puts it.
  ASSERT_TRUE(importCustomUI(2, 0));
  EXPECT_EQ(readAll(workspacePath(L"wnds.dat")), part(15));
  EXPECT_NE(wnd[30].x, 666);
}

// Each part is checked by its own kind before the first file is written. Otherwise a sound early
// part would already be in place when a later one turned out to be damaged.
TEST_F(WorkspaceTest, APackageWithOneDamagedFileIsRefusedBeforeAnyFileIsWritten) {
  irf->workspace = 0;
  chosenPackage = file("whole");
  fileChooserHook = [](int, const std::wstring&) { return chosenPackage; };
  ASSERT_TRUE(exportCustomUI());
  std::vector<_layoutpart> parts;
  ASSERT_TRUE(parseLayoutPackage(readAll(file("whole.cvnui")), parts));
  ASSERT_EQ(parts.size(), 6u);
  // The check must accept what the export writes, or the refusals below would prove nothing.
  for (const _layoutpart& p : parts) EXPECT_TRUE(layoutPartIsSound(p.kind, p.bytes)) << p.kind;

  // All six files are compared after each refusal, not only the one whose part was damaged, since
  // the others must not have been placed either.
  const wchar_t* names[6] = {L"customwnds.dat", L"irf.dat",      L"irfcolors.dat",
                             L"swatches.dat",   L"wndcolors.dat", L"wnds.dat"};
  std::vector<std::vector<uint8_t>> before;
  for (const wchar_t* n : names) before.push_back(readAll(workspacePath(n)));
  // Builds a package from parts: the version 142 in the first of four bytes, lowest byte first,
  // and then the kind, size and bytes of each part.
  const auto pack = [](const std::vector<_layoutpart>& ps) {
    std::vector<uint8_t> b(4, 0);
    b[0] = 142;
    for (const _layoutpart& p : ps) {
      const int32_t head[2] = {p.kind, int32_t(p.bytes.size())};
      const auto* h = reinterpret_cast<const uint8_t*>(head);
      b.insert(b.end(), h, h + 8);
      b.insert(b.end(), p.bytes.begin(), p.bytes.end());
    }
    return b;
  };
  // A kind that names no file, beside six sound files.
  std::vector<_layoutpart> extra = parts;
  extra.push_back({99, {1, 2, 3, 4}});
  // Each file in turn cut short (or emptied) inside an otherwise sound package.
  for (size_t k = 0; k < parts.size(); k++)
    for (bool empty : {false, true}) {
      // Starts from the sound parts each time, so exactly one is damaged: six parts, each cut and
      // emptied, make twelve packages.
      std::vector<_layoutpart> damaged = parts;
      // The package is built after the cut, so the count always matches the shortened bytes. The
      // package can be taken apart without error, and only the check of the part itself can refuse
      // it.
      damaged[k].bytes.resize(empty ? 0 : damaged[k].bytes.size() / 2);
      write("cut.cvnui", pack(damaged));
      chosenPackage = file("cut.cvnui");
      shown.clear();
      wnd[30].x = 321;
      EXPECT_FALSE(importCustomUI(0, 0)) << k << empty;
      EXPECT_TRUE(refusedNaming("cut.cvnui")) << k << empty;
      EXPECT_EQ(wnd[30].x, 321) << "nothing reloaded " << k;
      for (size_t i = 0; i < 6; i++)
        EXPECT_EQ(readAll(workspacePath(names[i])), before[i]) << "file " << i << " with part " << k << " cut";
    }
  write("odd.cvnui", pack(extra));
  chosenPackage = file("odd.cvnui");
  shown.clear();
  EXPECT_FALSE(importCustomUI(0, 0));
  EXPECT_TRUE(refusedNaming("odd.cvnui"));
  for (size_t i = 0; i < 6; i++) EXPECT_EQ(readAll(workspacePath(names[i])), before[i]) << "unknown kind, file " << i;
  // The sound package itself is placed.
  chosenPackage = file("whole.cvnui");
  // The same parts undamaged are accepted, which shows that the damage alone caused the refusals.
  EXPECT_TRUE(importCustomUI(0, 0));
  fileChooserHook = nullptr;
}

// The first half brings each option back from the file; the second changes one field at a time to
// a value its control cannot give.
TEST_F(WorkspaceTest, TheGradientToolAidLinesAndSelectionOptionsComeBackLive) {
  const _cgradglob savedGrad = gradglob;
  const float opacity = aidsopt.opacity;
  const _selopt savedSel = selopt;
  const uint8_t snapping = lsnap.enabled;
  gradglob.kind = 2, gradglob.gradient = 3;
  aidsopt.opacity = 0.5f;
  selopt.lassoStabiliser.val = 0.7f, selopt.antialias = 0, selopt.outlineOpacity.val = 0.3f;
  lsnap.enabled = 0;
  const std::vector<uint8_t> b = irfFileBytes();
  // The live options are moved away from what was written before the file is read.
  gradglob.kind = 0, gradglob.gradient = 0;
  aidsopt.opacity = 1;
  selopt = savedSel;
  lsnap.enabled = 1;
  write("irf.dat", b);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(gradglob.kind, 2);
  EXPECT_EQ(gradglob.gradient, 3);
  EXPECT_FLOAT_EQ(aidsopt.opacity, 0.5f);
  EXPECT_FLOAT_EQ(selopt.lassoStabiliser.val, 0.7f);
  EXPECT_EQ(selopt.antialias, 0);
  EXPECT_FLOAT_EQ(selopt.outlineOpacity.val, 0.3f);
  EXPECT_EQ(lsnap.enabled, 0);
  // Values out of their range are brought into it (fields 15 and 44 lie at
  // fixed offsets).
  struct Case {
    // The offset says where to write, and isFloat whether f or i is written. The last two members
    // are the shape and the line opacity expected after the load, so each row also shows that the
    // other field kept its value.
    size_t at;
    float f;
    int32_t i;
    bool isFloat;
    int32_t kind;
    float lineOpacity;
  } cases[] = {
      {872, 0, 9, false, 0, 0.5f},   // an unknown gradient shape
      {872, 0, -1, false, 0, 0.5f},
      {975, 5.0f, 0, true, 2, 1.0f},  // line opacity above 1
      {975, 0.0f, 0, true, 2, 0.04f},
  };
  for (const Case& c : cases) {
    // Each row starts from the sound bytes. A shape of 9 or -1 becomes 0 and leaves the opacity at
    // 0.5; an opacity of 5 becomes 1 and one of 0 becomes 0.04, with the shape still 2.
    std::vector<uint8_t> bad = b;
    if (c.isFloat) put(bad, c.at, c.f);
    else put(bad, c.at, c.i);
    write("irf.dat", bad);
    ASSERT_TRUE(loadIrfFile(file("irf.dat"))) << c.at;
    EXPECT_EQ(gradglob.kind, c.kind) << c.at;
    EXPECT_FLOAT_EQ(aidsopt.opacity, c.lineOpacity) << c.at;
  }
  gradglob = savedGrad;
  aidsopt.opacity = opacity;
  selopt = savedSel;
  lsnap.enabled = snapping;
}

// The file keeps the name of the texture, not only its number, because the library may be in
// another order when the file is read.
TEST_F(WorkspaceTest, TheFillTextureSettingsComeBackWithTheirTextureByName) {
  const int32_t count = numberOfTextures;
  std::vector<_texture> library;
  // Moves the real library aside without copying it; the swap near the end puts it back.
  library.swap(texturef);
  texturef.resize(3);
  texturef[0].name = L"Canvas", texturef[1].name = L"Stone", texturef[2].name = L"Linen";
  numberOfTextures = 3;
  const _property size = filltex.tileSizeParam, ox = filltex.offsetXParam, oy = filltex.offsetYParam,
                  opacity = filltex.opacityParam;
  // Texture 2 is "Linen" at this point, and that name goes into the file.
  filltex.mode = 3, filltex.texture = 2, filltex.invert = 1, filltex.mirror = 1;
  filltex.tileSizeParam.val = 300, filltex.offsetXParam.val = 0.25f, filltex.offsetYParam.val = 0.5f;
  filltex.opacityParam.val = 0.4f, filltex.blendMode = 5;
  const std::vector<uint8_t> b = irfFileBytes();
  filltex.mode = 0, filltex.texture = 0, filltex.invert = 0, filltex.mirror = 0;
  filltex.tileSizeParam.val = 512, filltex.offsetXParam.val = filltex.offsetYParam.val = 0;
  filltex.opacityParam.val = 1, filltex.blendMode = 0;
  // The library was rearranged meanwhile: the texture is found by its name.
  std::swap(texturef[0].name, texturef[2].name);
  write("irf.dat", b);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(filltex.mode, 3);
  // After the swap "Linen" stands at 0, so the index must follow the name and not stay at the
  // stored 2.
  EXPECT_EQ(filltex.texture, 0);
  EXPECT_EQ(filltex.invert, 1);
  EXPECT_EQ(filltex.mirror, 1);
  EXPECT_FLOAT_EQ(filltex.tileSizeParam.val, 300);
  EXPECT_FLOAT_EQ(filltex.offsetXParam.val, 0.25f);
  EXPECT_FLOAT_EQ(filltex.offsetYParam.val, 0.5f);
  EXPECT_FLOAT_EQ(filltex.opacityParam.val, 0.4f);
  EXPECT_EQ(filltex.blendMode, 5);
  // A name the library no longer has keeps the texture in use.
  texturef[0].name = L"Gone";
  // "Linen" is gone from the library now. The index must stay at this 1 and fall back neither to 0
  // nor to the stored 2.
  filltex.texture = 1;
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_EQ(filltex.texture, 1);
  texturef.swap(library);
  numberOfTextures = count;
  filltex.mode = 0, filltex.texture = 0, filltex.invert = 0, filltex.mirror = 0, filltex.blendMode = 0;
  filltex.tileSizeParam = size, filltex.offsetXParam = ox, filltex.offsetYParam = oy, filltex.opacityParam = opacity;
}

}  // namespace

// The forms panel's open and closed folders go with the interface's save
// and come back with its load.
TEST_F(WorkspaceTest, FolderStatesGoWithTheInterfaceFiles) {
  // Forgets the folder states that earlier tests may have left, since the record is a global.
  saveFolderNames = _saveFolderNames();
  _sheet forms;
  forms.owner = 12;
  // The window is handed a pointer to a local list, so it must be taken away again before the test
  // returns.
  setWndSheets(12, &forms, 1);
  numberOfBrforms = 0;
  brformFolders = {L"Pens", L"Inks"};
  brformFolderCount = 2;
  forms.initForBrforms(false);
  ASSERT_EQ(forms.folderCount, 2);
  forms.folders[1].open = 0;
  saveIrf();
  // Opens the folder again and forgets the recorded states, so that the closed folder can only
  // come back from the saved files.
  forms.folders[1].open = 1;
  saveFolderNames = _saveFolderNames();
  loadIrf();
  EXPECT_EQ(forms.folders[0].open, 1);
  EXPECT_EQ(forms.folders[1].open, 0);
  setWndSheets(12, nullptr, 0);
  brformFolders.clear();
  brformFolderCount = 0;
}

// ---- Every option of "irf.dat" from its live setting -------------------------------------

// Each row sets the live option of one field (or of a group of fields) to a
// value other than the one it starts with, as its control would, and says
// whether the option holds that value. Writing the file, reading the
// starting file back and then the written one must bring every option back
// from the file alone.
TEST_F(WorkspaceTest, EveryFieldIsWrittenFromItsLiveOptionAndReadBack) {
  // A document with its symmetry, a small brush library with two
  // categories, and the panels' widgets the fields name.
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  doc[1].mirror = new _mirror;
  doc[1].mirror->changeMaxMirrorsNumber(10, 4);
  brushf.assign(3, _brush{});
  // The first brush is in category 0 and the other two are in category 1, so the rows that choose
  // category 1 and brush 2 agree with each other.
  for (int i = 0; i < 3; i++) brushf[size_t(i)].uniqueId = 100 + i, brushf[size_t(i)].group = i > 0;
  brgroups.groups.assign(2, _brushgroup{});
  brgroups.count = 2;
  currentBrush = 0, currentGroup = 0;
  // Fields 22 to 27 are the open states of these six groups, and field 135 is the text of the
  // first edit box. Both need the widgets to exist before the file is written or read.
  wnd[kWndBrush].groups.resize(6);
  wnd[kWndBrushes].edits.resize(2);
  _colorpicker* p = pickerOfWindow(4);
  ASSERT_NE(p, nullptr);
  // Taken before any row runs: this file is the starting state, used both for the check and for
  // the clean-up.
  const std::vector<uint8_t> start = irfFileBytes();

  // The field numbers only name the row in a failure message. The two functions work on the live
  // option and never on the bytes of the file.
  struct Row {
    const char* fields;
    std::function<void()> set;
    std::function<bool()> isSet;
  };
  const _rgbaf mixerColour{10, 20, 30, 255}, second{200, 100, 50, 255}, lineColour{0.5f, 0.25f, 0.75f, 1};
  // Where the starting value is not known, a row flips its option and compares it with a neighbour
  // that no row touches: group 3 with group 2, and the HSV and LAB sliders with the RGB ones. Such
  // neighbours must start alike, and a new row must leave them alone.
  const Row rows[] = {
      {"1", [] { irf->uiScale = 1.25f; }, [] { return irf->uiScale == 1.25f; }},
      {"2, 63", [] { listState.layerRowHeight = 50; }, [] { return listState.layerRowHeight == 50; }},
      {"3", [] { selopt.closeGaps.val = 5; }, [] { return selopt.closeGaps.val == 5; }},
      {"4", [] { selopt.gapRadius.val = 600; }, [] { return selopt.gapRadius.val == 600; }},
      {"5", [] { selopt.grow.val = 2; }, [] { return selopt.grow.val == 2; }},
      {"6", [] { selopt.tolerance.val = 100; }, [] { return selopt.tolerance.val == 100; }},
      {"7-12", [] { irf->margs[0].insertWnd(15, 0); }, [] { return irf->margs[0].count == 1 && wnd[15].dock == 0; }},
      {"13", [] { currentGroup = 1; }, [] { return currentGroup == 1; }},
      {"14, 108", [] { currentBrush = 2; }, [] { return currentBrush == 2; }},
      {"15", [] { gradglob.kind = 2; }, [] { return gradglob.kind == 2; }},
      {"16", [] { gradglob.gradient = 3; }, [] { return gradglob.gradient == 3; }},
      {"17, 18", [] { maintool = tool = 36; }, [] { return maintool == 36 && tool == 36; }},
      {"19", [] { toolcursor = 5; }, [] { return toolcursor == 5; }},
      {"20, 92", [&] { maincolor = {10, 200, 30, 255}, placePickerAt(*p, maincolor); },
       [] { return maincolor.r == 10 && maincolor.g == 200 && maincolor.b == 30; }},
      {"21", [] { brushesPanelList().grid = 1; }, [] { return brushesPanelList().grid == 1; }},
      {"22-27", [] { wnd[kWndBrush].groups[3].open = !wnd[kWndBrush].groups[3].open; },
       [] { return wnd[kWndBrush].groups[3].open != wnd[kWndBrush].groups[2].open; }},
      {"28", [] { irf->pickOption = 1; }, [] { return irf->pickOption == 1; }},
      {"30", [&] { mixingpad::mixer.bgColor = mixerColour; },
       [&] { return std::memcmp(&mixingpad::mixer.bgColor, &mixerColour, 16) == 0; }},
      {"31", [&] { secondcolor = second; }, [&] { return std::memcmp(&secondcolor, &second, 16) == 0; }},
      {"32", [] { selopt.constrain = 1; }, [] { return selopt.constrain == 1; }},
      {"36", [] { irf->selectionAutoHide = 1; }, [] { return irf->selectionAutoHide == 1; }},
      {"37, 38", [] { newfile.lastWidth = 1234, newfile.lastHeight = 567; },
       [] { return newfile.lastWidth == 1234 && newfile.lastHeight == 567; }},
      {"39, 40", [] { selopt.sampleReference = 0, selopt.sampleAll = 1; },
       [] { return selopt.sampleReference == 0 && selopt.sampleAll == 1; }},
      {"44", [] { aidsopt.opacity = 0.5f; }, [] { return aidsopt.opacity == 0.5f; }},
      {"45, 46", [] { aidsopt.ringCount = 2, aidsopt.mirrorCount = 7; },
       [] { return aidsopt.ringCount == 2 && aidsopt.mirrorCount == 7 && doc[1].mirror->count.val == 7 &&
                   doc[1].mirror->ringCount.val == 2; }},
      {"47", [] { doc[1].mirror->distSource = 1; }, [] { return doc[1].mirror->distSource == 1; }},
      {"48", [] { doc[1].mirror->scaleRings = 1; }, [] { return doc[1].mirror->scaleRings == 1; }},
      {"49", [] { doc[1].mirror->mode = 1; }, [] { return doc[1].mirror->mode == 1; }},
      {"50", [] { selopt.polygonal = 1; }, [] { return selopt.polygonal == 1 && irf->lassoPolygonal == 1; }},
      {"51", [] { selopt.ellipse = 1; }, [] { return selopt.ellipse == 1 && irf->rectEllipse == 1; }},
      {"52", [] { irf->barDockedTop = 0; }, [] { return irf->barDockedTop == 0; }},
      {"53", [] { mixingpad::mixer.pickMode = 1; }, [] { return mixingpad::mixer.pickMode == 1; }},
      {"54", [&] { p->showHsvSliders = !p->showHsvSliders; }, [&] { return p->showHsvSliders != p->showRgbSliders; }},
      {"56-60", [&] { p->limitsOn = 1, p->satLim = {0.1f, 0.7f}, p->valLim = {0.2f, 0.9f}; },
       [&] { return p->limitsOn == 1 && p->satLim.low == 0.1f && p->satLim.high == 0.7f && p->valLim.low == 0.2f &&
                    p->valLim.high == 0.9f; }},
      {"61", [&] { p->triangle = 1; }, [&] { return p->triangle == 1; }},
      {"62", [] { aidsopt.guidesDepth = 0.5f; }, [] { return aidsopt.guidesDepth == 0.5f; }},
      {"66", [] { brushView.viewMode = 2; }, [] { return brushView.viewMode == 2; }},
      {"67", [] { listState.buttonsShown = 0; }, [] { return listState.buttonsShown == 0; }},
      {"68", [] { viewset.fitThumbnailToContent = 1; }, [] { return viewset.fitThumbnailToContent == 1; }},
      {"70", [] { irf->uiLocked = 1; }, [] { return irf->uiLocked == 1; }},
      {"71", [] { myclone.sourceKind = 2; }, [] { return myclone.sourceKind == 2; }},
      {"72", [] { navigatorOptions.viewFrame = 0; }, [] { return navigatorOptions.viewFrame == 0; }},
      {"73", [] { irf->cloneMode = 1; }, [] { return irf->cloneMode == 1; }},
      {"74", [] { irf->gradientFlag = 1; }, [] { return irf->gradientFlag == 1; }},
      {"75", [] { aidsopt.autoState = 0; }, [] { return aidsopt.autoState == 0; }},
      {"76", [] { aidsopt.off = 1; }, [] { return aidsopt.off == 1; }},
      {"77", [] { aidsopt.preview = 1; }, [] { return aidsopt.preview == 1; }},
      {"78", [] { collib.gridView = 1; }, [] { return collib.gridView == 1; }},
      {"79, 80", [] { collib.itemSize = 35; }, [] { return collib.itemSize == 35; }},
      {"81", [] { collibpanel::state.showRecentColorsLib = 0; }, [] { return collibpanel::state.showRecentColorsLib == 0; }},
      {"82", [] { colourState.showRecentColors = 0; }, [] { return colourState.showRecentColors == 0; }},
      {"83", [] { recentStrip.on = 0; }, [] { return recentStrip.on == 0; }},
      {"84", [] { aidsopt.colorMode = 2; }, [] { return aidsopt.colorMode == 2; }},
      {"85", [&] { aidsopt.color = lineColour; }, [&] { return std::memcmp(&aidsopt.color, &lineColour, 16) == 0; }},
      {"86", [] { selopt.lassoStabiliser.val = 0.7f; }, [] { return selopt.lassoStabiliser.val == 0.7f; }},
      {"87", [] { irf->lassoAutoAction = 3; }, [] { return irf->lassoAutoAction == 3; }},
      {"88", [] { refedge.viewMode = 2; }, [] { return refedge.viewMode == 2; }},
      {"89", [] { refedge.preview = false; }, [] { return !refedge.preview; }},
      {"90", [] { selopt.antialias = 0; }, [] { return selopt.antialias == 0; }},
      {"91", [&] { p->showLabSliders = !p->showLabSliders; }, [&] { return p->showLabSliders != p->showRgbSliders; }},
      {"94", [] { filltex.mode = 2; }, [] { return filltex.mode == 2; }},
      {"96", [] { filltex.invert = 1; }, [] { return filltex.invert == 1; }},
      {"97", [] { filltex.mirror = 1; }, [] { return filltex.mirror == 1; }},
      {"98", [] { filltex.tileSizeParam.val = 256; }, [] { return filltex.tileSizeParam.val == 256; }},
      {"99", [] { filltex.offsetXParam.val = 0.25f; }, [] { return filltex.offsetXParam.val == 0.25f; }},
      {"100", [] { filltex.offsetYParam.val = 0.5f; }, [] { return filltex.offsetYParam.val == 0.5f; }},
      {"101, 102", [] { brgroups.groups[1].scroll = 40; }, [] { return brgroups.groups[1].scroll == 40; }},
      {"103", [] { filltex.opacityParam.val = 0.5f; }, [] { return filltex.opacityParam.val == 0.5f; }},
      {"104", [] { filltex.blendMode = 3; }, [] { return filltex.blendMode == 3; }},
      {"105", [] { lsnap.enabled = 0; }, [] { return lsnap.enabled == 0; }},
      {"106", [] { brushAntialiasing = 0; }, [] { return brushAntialiasing == 0; }},
      {"107", [] { listState.barMode = 2; }, [] { return listState.barMode == 2; }},
      {"109, 112", [] { irf->navigatorOption = 1; }, [] { return irf->navigatorOption == 1; }},
      {"110, 113", [] { irf->referenceOption = 1; }, [] { return irf->referenceOption == 1; }},
      {"111", [] { crop.deleteOutside = true; }, [] { return crop.deleteOutside; }},
      {"118", [] { listState.autoFolderColours = 1; }, [] { return listState.autoFolderColours == 1; }},
      {"119", [] { listState.hierarchyGuides = 1; }, [] { return listState.hierarchyGuides == 1; }},
      {"120", [] { viewset.isolateOpacity = 0.6f; }, [] { return viewset.isolateOpacity == 0.6f; }},
      {"121", [] { curvepopup::windowEditor().barY = 200; }, [] { return curvepopup::windowEditor().barY == 200; }},
      {"123", [] { navigatorOptions.liveUpdate = 1; }, [] { return navigatorOptions.liveUpdate == 1; }},
      {"124", [] { reference::options.liveUpdate = 1; }, [] { return reference::options.liveUpdate == 1; }},
      {"125", [] { selopt.outlineOpacity.val = 0.3f; }, [] { return selopt.outlineOpacity.val == 0.3f; }},
      {"131", [] { selopt.quickMaskInvert = 1; }, [] { return selopt.quickMaskInvert == 1; }},
      {"132", [] { brtool.randomFolderColors = 0; }, [] { return brtool.randomFolderColors == 0; }},
      {"134", [] { irf->cursorHeld = 1; }, [] { return irf->cursorHeld == 1; }},
      {"135", [] { wnd[kWndBrushes].edits[0].text = L"Inks"; }, [] { return wnd[kWndBrushes].edits[0].text == L"Inks"; }},
  };
  // A row that is already set at the start could not show that its field is read.
  for (const Row& r : rows) EXPECT_FALSE(r.isSet()) << "field " << r.fields << " starts set";
  // All rows are set before the file is written, so a row must not undo what an earlier one has
  // set.
  for (const Row& r : rows) r.set();
  const std::vector<uint8_t> changed = irfFileBytes();
  write("start.dat", start);
  write("changed.dat", changed);
  // Going back to the starting file first clears each option through the reader itself, so the
  // second load cannot pass on values left over from the rows.
  ASSERT_TRUE(loadIrfFile(file("start.dat")));
  for (const Row& r : rows) EXPECT_FALSE(r.isSet()) << "field " << r.fields << " is not read back";
  ASSERT_TRUE(loadIrfFile(file("changed.dat")));
  for (const Row& r : rows) EXPECT_TRUE(r.isSet()) << "field " << r.fields << " is not written from its option";
  // The whole file, every one of the 135 fields, comes out as it went in.
  EXPECT_EQ(irfFileBytes(), changed);
  EXPECT_TRUE(shown.empty());

  // Loading the starting file again also puts the many global options back for the tests that
  // follow.
  ASSERT_TRUE(loadIrfFile(file("start.dat")));
  irf->margs[0].removeWnd(15);
  delete[] doc;
  doc = nullptr;
  brushf.clear();
  brgroups.groups.clear();
  brgroups.count = 0;
  currentBrush = currentGroup = 0;
}

// Reserved fields are written 0, whatever a file held; values outside what
// their controls allow fall back field by field.
TEST_F(WorkspaceTest, ReservedFieldsAreWrittenZeroAndBadValuesFallBackOneByOne) {
  std::vector<uint8_t> b = irfFileBytes();
  put(b, 912, uint8_t(7));     // field 29
  put(b, 946, int32_t(9));     // field 33
  put(b, 1036, uint8_t(7));    // field 69
  put(b, 1021, 3.0f);          // field 63: the row size slider beyond 1
  put(b, 1033, uint8_t(9));    // field 66: no such view mode
  put(b, 1055, int32_t(500));  // field 79: no such cell size
  // The live values differ from the bad ones in the file and must stay: an unknown view mode or
  // cell size is left out, while the row size is brought to the nearest allowed value.
  brushView.viewMode = 1;
  collib.itemSize = 30;
  write("irf.dat", b);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  // The stored 3.0 counts as 1, the end of the slider, and that is a row height of 60.
  EXPECT_EQ(listState.layerRowHeight, 60);
  EXPECT_EQ(brushView.viewMode, 1);
  EXPECT_EQ(collib.itemSize, 30);
  // Writing again after the load shows that the reserved values were not carried over from the
  // file that was read.
  const std::vector<uint8_t> again = irfFileBytes();
  EXPECT_EQ(again[912], 0);
  EXPECT_EQ(again[946], 0);
  EXPECT_EQ(again[1036], 0);
  listState.layerRowHeight = 40;
  brushView.viewMode = 0;
  collib.itemSize = 25;
}

// A slider count that would overflow once multiplied by its four colours is
// refused before anything is read for it.
TEST_F(WorkspaceTest, AWindowColourSliderCountIsBoundedBeforeItIsMultiplied) {
  std::vector<uint8_t> b;
  append(b, int32_t(1));
  append(b, uint8_t(1));  // themed body and inner colours
  append(b, uint8_t(1));
  append(b, int32_t(0));           // no buttons
  append(b, int32_t(0x40000001));  // times four is 4 in 32 bits
  // Four bytes are left, just what the wrapped product asks for: 1073741825 times 4 is 4 in 32
  // bits. A check made after the multiplication would accept the count.
  for (int i = 0; i < 4; i++) append(b, uint8_t(1));
  write("wndcolors.dat", b);
  shown.clear();
  EXPECT_FALSE(loadWndColorsFile(file("wndcolors.dat")));
  EXPECT_TRUE(refusedNaming("wndcolors.dat"));
}

// The main colour is stored as RGB: a LAB document's colour is converted
// on writing and back on reading.
TEST_F(WorkspaceTest, TheMainColourOfALabDocumentIsStoredAsRgb) {
  doc = new _DOCUMENT[kDocumentCount];
  cd = 1;
  // Marks the current document as LAB; the reader and the writer both look at it, so it must still
  // be current when the file is loaded.
  doc[1].colorMode = 1;
  const _rgbaf saved = maincolor;
  _rgbaf lab;
  // Starts from a known RGB colour, so the bytes in the file can be compared with 200, 60 and 30.
  _mlab::RGB2LAB({200, 60, 30, 255}, &lab);
  maincolor = lab;
  const std::vector<uint8_t> b = irfFileBytes();
  _rgbaf stored;
  std::memcpy(&stored, &b[1101], 16);  // field 92
  // Through the conversion tables, within two steps of a byte.
  EXPECT_NEAR(stored.r, 200, 2);
  EXPECT_NEAR(stored.g, 60, 2);
  EXPECT_NEAR(stored.b, 30, 2);
  // Black before the load, so the LAB colour compared below must have come from the file and
  // through the conversion back.
  maincolor = {0, 0, 0, 255};
  write("irf.dat", b);
  ASSERT_TRUE(loadIrfFile(file("irf.dat")));
  EXPECT_NEAR(maincolor.r, lab.r, 2);
  EXPECT_NEAR(maincolor.g, lab.g, 2);
  EXPECT_NEAR(maincolor.b, lab.b, 2);
  maincolor = saved;
  delete[] doc;
  doc = nullptr;
}
