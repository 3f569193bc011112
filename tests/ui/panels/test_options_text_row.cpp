// The text tool's row of the tool options bar: what its fields show for the
// selected text layers, the lists they open and what a choice applies.
#include "../text_ui_fixture.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/panels/options_bar/options_rows.h"
#include "ui/theme_editing.h"

namespace {

using namespace optionsbar;

class TextRow : public TextUiTest {
 protected:
  const _cheack& item(int i) { return wnd[kWndUp].items[size_t(i)]; }
  // Opens a list of the bar and says whether the drop-down showed.
  bool listOpened(int itemIndex) {
    wnd[kWndCombobox].shown = 0;
    irf->combobox.owner = -1;
    clickItem(itemIndex);
    return wnd[kWndCombobox].shown && irf->combobox.owner == kWndUp;
  }
  void choose(int index) {
    irf->combobox.result = index;
    wnd[kWndUp].getMessage(kMsgComboChosen);
  }
};

TEST_F(TextRow, TwoTextLayersBlankTheStyleWhileTheFontOpensTheListUnderIt) {
  makeText(0, L"Ab");
  makeText(1, L"Cd");
  d().bundle.slots = {0, 1};
  d().currentLayer = 0;
  layoutBar();
  EXPECT_EQ(item(kItemTextStyle).text, L" ");
  EXPECT_EQ(item(kItemTextFont).text, mttool.curFamilyName());
  EXPECT_FALSE(listOpened(kItemTextStyle));

  const int pos = d().ctrlz.pos;
  clickItem(kItemTextFont);
  const _wnd& list = wnd[kWndFontslist];
  const _cheack& font = item(kItemTextFont);
  ASSERT_TRUE(list.shown);
  EXPECT_EQ(list.x, int(wnd[kWndUp].x + font.x * Scale(kWndUp)));
  EXPECT_EQ(list.y, int(wnd[kWndUp].y + (font.y + font.h) * Scale(kWndUp)));
  EXPECT_EQ(d().ctrlz.pos, pos + 1);  // the step the previews complete
  EXPECT_EQ(d().ctrlz.bufs[pos].kind, 27);
  wnd[kWndFontslist].getMessage(kMsgCancel);

  // One layer: its style shows and its list offers the family's styles.
  d().bundle.slots = {1};
  d().currentLayer = 1;
  layoutBar();
  EXPECT_EQ(item(kItemTextStyle).text, mttool.curStyleName());
  ASSERT_TRUE(listOpened(kItemTextStyle));
  EXPECT_EQ(irf->combobox.tag, kTagTextStyle);
  EXPECT_EQ(size_t(irf->combobox.count), mttool.families[size_t(mttool.curFamily)].styles.size());
}

TEST_F(TextRow, MixedSizesBlankTheSizeFieldAndTwentyFourFromTheListAppliesIt) {
  makeText(0, L"Abc", {40, 20, 40});
  d().bundle.slots = {0};
  d().currentLayer = 0;
  layoutBar();
  EXPECT_EQ(wnd[kWndUp].edits[kEditTextSize].text, L" ");
  ASSERT_TRUE(listOpened(kItemTextSize));
  EXPECT_EQ(irf->combobox.tag, kTagTextSize);
  ASSERT_EQ(irf->combobox.count, rows::kTextSizeCount);
  const int pos = d().ctrlz.pos;
  choose(9);  // "24"
  EXPECT_EQ(mttool.fontSize, 24);
  for (const _msubstr& r : layer(0).text.lines[0].runs) EXPECT_EQ(r.size, 24);
  EXPECT_GT(d().ctrlz.pos, pos);
  layoutBar();
  EXPECT_EQ(wnd[kWndUp].edits[kEditTextSize].text, L"24");
  // A cancelled list changes nothing.
  choose(-1);
  EXPECT_EQ(mttool.fontSize, 24);
}

// Sizes below 1 point became sizes of no glyphs: the field and the tool keep
// every size within 1 to 1000.
TEST_F(TextRow, TheSizeFieldKeepsSizesWithinOneTo1000) {
  makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  const struct {
    const wchar_t* typed;
    float size;
  } cases[] = {{L"0", 1}, {L"-5", 1}, {L"0.5", 1}, {L"12.5", 12.5f}, {L"2000", 1000}};
  for (const auto& c : cases) {
    layoutBar();
    _edit& field = wnd[kWndUp].edits[kEditTextSize];
    field.startInput();
    field.text = c.typed;
    field.confirm();
    EXPECT_EQ(mttool.fontSize, c.size) << c.typed;
    EXPECT_EQ(layer(0).text.lines[0].runs[0].size, c.size) << c.typed;
  }
  mttool.fontSize = -3;
  mttool.onChangeFontSize();
  EXPECT_EQ(mttool.fontSize, 1);
  EXPECT_EQ(rows::textSizeText(12.5f), L"12.5");
}

TEST_F(TextRow, TheColourButtonOpensTheQuickPickerAndItsColourRecoloursTheText) {
  makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  mttool.textColor = _rgbaf{0, 0, 1, 1};
  maincolor = _rgbaf{10, 200, 30, 255};
  clickButton(kBtnTextColour);
  EXPECT_TRUE(wnd[60].shown);
  EXPECT_EQ(themeEdit.quickPickerTarget, 71);
  EXPECT_EQ(maincolor.b, 255);  // the text colour while the picker is open
  maincolor = _rgbaf{255, 0, 0, 255};
  closeFastColorPicker(false);
  const _rgbaf c = layer(0).text.lines[0].runs[0].color;
  EXPECT_EQ(c.r, 1);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(maincolor.g, 200);  // the main colour comes back
}

TEST_F(TextRow, TheAlignButtonsAlignTheTextAndShowTheAlignment) {
  makeText(0, L"Ab");
  d().bundle.slots = {0};
  d().currentLayer = 0;
  clickButton(kBtnTextAlignRight);
  EXPECT_EQ(mttool.align, 2);
  EXPECT_EQ(layer(0).text.lines[0].align, 2);
  layoutBar();
  EXPECT_TRUE(wnd[kWndUp].buttons[kBtnTextAlignRight].pressed);
  EXPECT_FALSE(wnd[kWndUp].buttons[kBtnTextAlignLeft].pressed);
}

}  // namespace
