// The brush presets window on a brush with a double-brush partner: the
// first preset and what its file keeps, moving the applied preset and a
// neighbour across it, deleting the applied one, and a cancelled name.
#include <gtest/gtest.h>

#include "../library/library_test_support.h"
#include "panels/brush_presets/brush_presets.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace libtest;
using namespace brushpresets;

namespace {

// Fixture with one category and two linked brushes: brush 0 names brush 1 as its partner, and
// brush 1 names brush 0 as its main brush under group -2. The interface and window array are built
// anew for each test and released before the library's own teardown.
class BrushPresetsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    const fs::path dir = userFolder() / "Brush" / "Settings" / "7";
    fs::create_directories(dir / "Dbl");
    brgroups.groups.assign(1, _brushgroup{});
    brgroups.groups[0].folder = L"7";
    brgroups.groups[0].arrange = 0;
    brgroups.count = 1;
    brushf.assign(2, _brush{});
    numberOfBrushes = 2;
    _brush& a = brushf[0];
    a.name = L"A", a.group = 0, a.arrange = 0, a.relPath = L"7/1000000";
    a.fullPath = (dir / "1000000").wstring();
    a.partner = 1, a.doubleOn = 1;
    _brush& p = brushf[1];
    p.group = -2, p.mainBrush = 0, p.fullPath = (dir / "Dbl" / "1000000").wstring();
    currentGroup = 0;
    selectCurrentBrush(0);
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i;
    createObj_Brushpresets(wnd[kWndBrushpresets]);
  }
  void TearDown() override {
    // Sheets are detached while the wnd array still exists; the array is freed right after.
    setWndSheets(kWndBrushpresets, nullptr, 0);
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    LibraryTest::TearDown();
  }
  // Looked up again on each call, so no reference outlives a change of brushf.
  _brush& A() { return brushf[0]; }
  std::vector<std::wstring> names() {
    std::vector<std::wstring> n;
    for (const _brushsettings& s : A().presets) n.push_back(s.presetName);
    return n;
  }
};

TEST_F(BrushPresetsTest, FirstPresetKeepsThePartnerInMemoryAndOnDisk) {
  // An unusual size set on the partner beforehand, so a 33 found in the preset can have come from
  // nowhere else.
  brushf[1].size.val = 33;
  newPreset(0, L"One");
  EXPECT_EQ(A().presets.size(), 1u);
  EXPECT_EQ(A().partnerPresets.size(), 1u);
  EXPECT_EQ(A().curPreset, 0);
  // Rows count from 1: preset index 0 is row 1, and row 0 goes with no preset applied.
  EXPECT_EQ(resourceView.presetRow, 1);
  EXPECT_FLOAT_EQ(A().partnerPresets[0].size.val, 33);
  // Loading into a fresh brush proves the values come from the file and not from memory.
  _brush r;
  ASSERT_TRUE(r.loadBrush((A().fullPath + L".dat").c_str()));
  ASSERT_EQ(r.presets.size(), 1u);
  EXPECT_EQ(r.presets[0].presetName, L"One");
  ASSERT_EQ(r.partnerPresets.size(), 1u);
  EXPECT_FLOAT_EQ(r.partnerPresets[0].size.val, 33);
}

TEST_F(BrushPresetsTest, MovingDeletingAndCancelling) {
  messageBoxHook = answerYes;
  for (const wchar_t* n : {L"a", L"b", L"c"}) newPreset(0, n);
  A().curPreset = 1;  // "b" applied
  A().savePending = 0;
  int row = 2;
  // Row 2 is index 1, "b". It swaps with "a", so curPreset drops from 1 to 0 and row is written
  // back as 1.
  ASSERT_TRUE(movePreset(A(), row, true));
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"b", L"a", L"c"}));
  EXPECT_EQ(A().curPreset, 0) << "the applied preset stays applied";
  EXPECT_EQ(row, 1);
  EXPECT_EQ(A().savePending, 1) << "moving marks the brush changed";
  // From b, a, c the first move gives b, c, a and leaves "b" at 0; the second lifts "c" over it,
  // giving c, b, a and curPreset 1.
  row = 3;
  ASSERT_TRUE(movePreset(A(), row, true));
  row = 2;
  ASSERT_TRUE(movePreset(A(), row, true));
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"c", L"b", L"a"}));
  EXPECT_EQ(A().curPreset, 1) << "a neighbour moved across shifts it by one";
  EXPECT_FALSE(movePreset(A(), row, true)) << "row 1 cannot go up";
  row = 3;
  EXPECT_FALSE(movePreset(A(), row, false)) << "the last row cannot go down";

  A().savePending = 0;
  row = 2;
  // Row 2 is the applied "b". Its partner preset goes with it, which keeps both lists at two
  // entries.
  deletePreset(A(), row);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"c", L"a"}));
  EXPECT_EQ(A().partnerPresets.size(), 2u);
  EXPECT_EQ(A().curPreset, -1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(A().savePending, 1);

  // A cancelled name field creates and renames nothing.
  irf->combobox.tag = kTagNew;
  irf->combobox.result = -1;
  getMessage_Brushpresets(wnd[kWndBrushpresets], kMsgComboNamed);
  // Row 1 gives the rename a real target, "c", so an unchanged list shows the cancel was honoured.
  resourceView.presetRow = 1;
  irf->combobox.tag = kTagRename;
  getMessage_Brushpresets(wnd[kWndBrushpresets], kMsgComboNamed);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"c", L"a"}));

  messages().clear();
  A().savePending = 0;
  // Row 1 is index 0, and replacing also applies it: curPreset goes from -1 to 0.
  replacePreset(A(), 1);
  EXPECT_EQ(A().curPreset, 0);
  EXPECT_EQ(names()[0], L"c") << "replacing keeps the name";
  EXPECT_EQ(A().savePending, 1) << "replacing marks the brush changed";
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Preset has been replaced by the current brush settings | Application");

  A().savePending = 0;
  renamePreset(A(), 2, L"z");
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"c", L"z"}));
  EXPECT_EQ(A().savePending, 1) << "renaming marks the brush changed";
}

}  // namespace
