// The tip forms popup and the centre offset: pack slots removed and
// inserted within their limits, a pack applied to the brush, and the
// handle placed from the offset and read back; a pack folder takes only a
// good name.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/form_packs.h"
#include "brush/tip_forms.h"
#include "gldraw/gldraw_globals.h"
#include "../library/library_test_support.h"
#include "panels/tip_forms/tip_forms_panel.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/resource_lists.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

using namespace tipforms;

TEST(TipForms, PackSlotsKeepTheirLimits) {
  _pack p;
  p.count = 1;
  p.forms[0] = 7;
  int sel = 0;
  EXPECT_FALSE(removeSlot(p, sel)) << "a pack of one form keeps it";
  EXPECT_EQ(p.count, 1);

  p.count = 3;
  p.forms[0] = 1, p.forms[1] = 2, p.forms[2] = 3;
  // The 9 lands at index 1, and 2 and 3 each move up by one.
  ASSERT_TRUE(insertAfter(p, 0, 9));
  EXPECT_EQ(std::vector<int>(p.forms, p.forms + p.count), std::vector<int>({1, 9, 2, 3})) << "after the selected slot";
  // removeSlot takes the selection by reference and corrects it: of four slots the last, 3, goes,
  // and the selection follows to 2.
  sel = 3;
  ASSERT_TRUE(removeSlot(p, sel));
  EXPECT_EQ(std::vector<int>(p.forms, p.forms + p.count), std::vector<int>({1, 9, 2}));
  EXPECT_EQ(sel, 2) << "the last slot removed: the new last is selected";
  // When the first slot goes, the next form slides into index 0, so the selection can stay where
  // it is.
  sel = 0;
  ASSERT_TRUE(removeSlot(p, sel));
  EXPECT_EQ(std::vector<int>(p.forms, p.forms + p.count), std::vector<int>({9, 2}));
  EXPECT_EQ(sel, 0);

  // The limit is tried from both sides: 59 forms refuse another, while 58 accept one and become
  // 59.
  p.count = 59;
  EXPECT_FALSE(insertAfter(p, 58, 1)) << "59 forms take no more";
  p.count = 58;
  EXPECT_TRUE(insertAfter(p, 57, 1));
  EXPECT_EQ(p.count, 59);
}

TEST(TipForms, HandleFromTheOffsetAndBack) {
  _formsdvig f;
  f.distance = 50, f.offsetAngle = 0;
  placeHandle(f);
  EXPECT_NEAR(f.spare1, 75, 1e-4);
  EXPECT_NEAR(f.spare2, 125, 1e-4);
  // Both values are spoilt first, so takeHandle has to work them out again from the position that
  // placeHandle left in spare1 and spare2.
  f.distance = 0, f.offsetAngle = 1;
  takeHandle(f);
  EXPECT_NEAR(f.distance, 50, 1e-4);
  EXPECT_NEAR(f.offsetAngle, 0, 1e-4);
  // Handle coordinates are held between 10 and 240; the values just outside, 9 and 241, come back
  // as the nearer end.
  for (auto [v, kept] : {std::pair{-5.0f, 10.0f}, {9.0f, 10.0f}, {120.0f, 120.0f}, {241.0f, 240.0f}, {400.0f, 240.0f}})
    EXPECT_FLOAT_EQ(clampHandle(v), kept) << v;
}

TEST(TipForms, UsingAPackWithNoSourceStepsItInOrder) {
  std::vector<_brform> saved;
  saved.swap(brformf);
  const int savedCount = numberOfBrforms;
  brformf.resize(3);
  numberOfBrforms = 3;
  for (int i = 0; i < 3; ++i) brformf[size_t(i)].relPath = L"d/" + std::to_wstring(i) + L".png";
  std::vector<_pack> packs;
  packs.swap(bfp.packs);
  bfp.packs.resize(2);
  bfp.packs[1].count = 2;
  // A pack holds indices into brformf, while the brush stores path names. The slots 2 and 0
  // therefore become d/2.png and d/0.png, in the pack's order.
  bfp.packs[1].forms[0] = 2, bfp.packs[1].forms[1] = 0;
  _brush b;
  // Both flags start opposite to what usePack should leave, so the checks below cannot pass on
  // untouched values.
  b.formsPack.sequential = 0;
  b.isBristle = 1;
  // No control uses pressure, so nothing is there to pick a form from the pack, and usePack has to
  // turn on stepping in order.
  for (auto& c : b.ctrl) c.usePressure = 0;
  usePack(b, 1);
  EXPECT_EQ(b.formPackRes, 1);
  EXPECT_EQ(b.isBristle, 0);
  EXPECT_EQ(b.formsPack.names, (std::vector<std::wstring>{L"d/2.png", L"d/0.png"}));
  EXPECT_EQ(b.formsPack.sequential, 1);
  EXPECT_EQ(b.ctrl[12].sourceIcon, 40);
  bfp.packs.swap(packs);
  brformf.swap(saved);
  numberOfBrforms = savedCount;
}

namespace {

// Each test works on a fresh bfp with one folder, Basic, and its own interface and windows; the
// former packs are kept as a copy and put back afterwards.
class TipFormsPanelTest : public libtest::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    irf = new _INTERFACE;
    wnd = new _wnd[kWindowCount];
    for (int i = 0; i < kWindowCount; i++) wnd[i].id = i;
    savedPacks = bfp;
    bfp = _brformspacks();
    bfp.packFolders = {{L"Basic", 1}};
    bfp.packFolderCount = 1;
    createObj_Brforms(wnd[kWndBrforms]);
  }
  void TearDown() override {
    // The sheets are cleared by window id before the windows themselves are deleted.
    setWndSheets(kWndBrforms, nullptr, 0);
    bfp = savedPacks;
    delete[] wnd;
    wnd = nullptr;
    delete irf;
    irf = nullptr;
    LibraryTest::TearDown();
  }
  _brformspacks savedPacks;
};

TEST_F(TipFormsPanelTest, APackFolderTakesTheLibrarysFolderNamesOnly) {
  const libtest::fs::path root = libtest::userFolder() / "Brush" / "Packs";
  libtest::fs::create_directories(root);
  wnd[kWndCombobox].edits.resize(1);
  // The drop-down reports to its owner, and the tag says which question was answered: 0 is the
  // name of a new pack folder, 2 further below is the colour mode.
  irf->combobox.owner = kWndBrforms, irf->combobox.tag = 0, irf->combobox.result = 0;
  // Refused are an empty name, the two dot names, a name with a separator and one with a leading
  // dot. Each must leave the count at 1.
  for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L".hidden"}) {
    wnd[kWndCombobox].edits[0].text = bad;
    getMessage_Brforms(wnd[kWndBrforms], kMsgComboNamed);
    EXPECT_EQ(bfp.packFolderCount, 1) << std::wstring(bad).size();
  }
  EXPECT_TRUE(libtest::fs::is_empty(root)) << "nothing written";
  wnd[kWndCombobox].edits[0].text = L"Leaves";
  getMessage_Brforms(wnd[kWndBrforms], kMsgComboNamed);
  EXPECT_EQ(bfp.packFolderCount, 2);
  EXPECT_TRUE(libtest::fs::is_directory(root / "Leaves"));
}

}  // namespace

namespace {

TEST_F(TipFormsPanelTest, TheColourFormRowShowsAndActsOnlyForColourForms) {
  std::vector<_brform> saved;
  saved.swap(brformf);
  const int savedCount = numberOfBrforms;
  _brush* savedBrush = brush;
  _brush b;
  brush = &b;
  brformf.resize(2);
  numberOfBrforms = 2;
  // Four channels make form 1 a colour form; form 0 stays grey.
  brformf[1].channels = 4;
  _wnd& w = wnd[kWndBrforms];
  w.w = 400, w.h = 340;
  // The flag is raised only around this call, which is made to place the controls and size the
  // sheets. It has to run again after every change of form.
  auto lay = [&] {
    notRealDrawFl = true;
    drawObjects_Brforms(w);
    notRealDrawFl = false;
  };
  auto answer = [&](int index) {
    irf->combobox.owner = kWndBrforms, irf->combobox.tag = 2, irf->combobox.result = index;
    getMessage_Brforms(w, kMsgComboChosen);
  };
  tipforms::selectedSlot(0) = 0;
  // With no pack current, the form selected in the resource list decides whether the row is shown.
  bfp.currentPack = -1;
  resourceView.currentBrform = 0;
  lay();
  // The height with a grey form is the measure for later: the window's height stays the same, so a
  // band 40 taller takes 40 from the sheet.
  const float greyHeight = sheetOf(kWndBrforms, 0)->height;
  ASSERT_EQ(w.items.size(), 2u);
  EXPECT_LT(w.items[1].y, -1000) << "grey forms: no row";
  answer(2);
  EXPECT_EQ(b.formColorMode, 0) << "and no answer taken";

  resourceView.currentBrform = 1;
  lay();
  EXPECT_FLOAT_EQ(sheetOf(kWndBrforms, 0)->height, greyHeight - 40) << "the band is 40 taller";
  EXPECT_GT(w.items[1].y, 0);
  EXPECT_GT(w.items[1].x, w.items[0].x + w.items[0].w);
  // An index of -1 means the list was closed without a choice. It is sent while the mode is still
  // 0, before the real answer stores its index, 2, as the mode.
  answer(-1);
  EXPECT_EQ(b.formColorMode, 0);
  answer(2);
  EXPECT_EQ(b.formColorMode, 2);
  brush = savedBrush;
  brformf.swap(saved);
  numberOfBrforms = savedCount;
}

}  // namespace

namespace {

TEST_F(TipFormsPanelTest, TheOpenerShowsTheBrushsFormAndItsOwnListAsPackZero) {
  std::vector<_brform> saved;
  saved.swap(brformf);
  const int savedCount = numberOfBrforms;
  brformf.resize(3);
  numberOfBrforms = 3;
  for (int i = 0; i < 3; ++i) {
    brformf[size_t(i)].relPath = L"Basic/f" + std::to_wstring(i) + L".png";
    brformf[size_t(i)].present = 1;
  }
  bfp.packs.assign(2, _pack{});
  bfp.packCount = 2;
  // Pack, listed form and brush form all start out different, so the opener has to change both the
  // current pack and the current form.
  bfp.currentPack = 1;
  brushf.assign(1, _brush{});
  numberOfBrushes = 1;
  currentBrush = 0;
  brush = &brushf[0];
  brush->formIndex = 2;
  brush->formsPack.names = {L"Basic/f1.png", L"Basic/f2.png", L"Basic/gone.png"};
  resourceView.currentBrform = 0;

  tipforms::open(30, 40);
  const _wnd& w = wnd[kWndBrforms];
  EXPECT_TRUE(w.shown);
  EXPECT_EQ(w.x, 30);
  EXPECT_EQ(w.y, 40);
  EXPECT_EQ(resourceView.currentBrform, 2);
  EXPECT_EQ(bfp.currentPack, 0);
  // Each name is looked up among the forms' paths: f1 gives 1 and f2 gives 2. The unknown name
  // keeps its slot, so the count is still 3.
  ASSERT_EQ(bfp.packs[0].count, 3);
  EXPECT_EQ(bfp.packs[0].forms[0], 1);
  EXPECT_EQ(bfp.packs[0].forms[1], 2);
  EXPECT_EQ(bfp.packs[0].forms[2], 0) << "a name no form has is the first form";

  // brush points into brushf, so it is cleared before the list is emptied.
  brush = nullptr;
  brushf.clear();
  numberOfBrushes = 0;
  brformf.swap(saved);
  numberOfBrforms = savedCount;
}

}  // namespace
