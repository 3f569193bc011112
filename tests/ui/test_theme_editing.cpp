// Theme colours: a slot set to another slot's colour, a confirmed colour
// nudged off every slot, the slot index clamped, the main colour kept
// across the quick picker.
#include "foundation/foundation_globals.h"
#include "ui/theme_editing.h"
#include "ui_fixture.h"

namespace {

bool same4(_rgbaf a, _rgbaf b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class ThemeEditingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    panel(9, 100, 100, 200, 200);
    savedMain = maincolor;
  }
  void TearDown() override {
    maincolor = savedMain;
    UiTest::TearDown();
  }
  _rgbaf savedMain{};
};

TEST_F(ThemeEditingTest, SettingASlotToAnotherSlotsColour) {
  _rgbaf* t = irf->themeColors;
  const _rgbaf five = t[5], three = t[3];
  _wnd& p = wnd[9];
  p.frameColor = five;   // follows slot 5
  p.bodyColor = three;   // follows slot 3
  changeInterfaceColors(3, five);
  EXPECT_TRUE(same4(t[3], five));
  EXPECT_FALSE(same4(t[5], five));
  for (int i = 0; i < 12; i++)
    for (int j = i + 1; j < 12; j++) EXPECT_FALSE(same4(t[i], t[j])) << i << " " << j;
  // Each window element follows its own slot.
  EXPECT_TRUE(same4(p.bodyColor, t[3]));
  EXPECT_EQ(p.frameColor.r, t[5].r);
  EXPECT_EQ(p.frameColor.g, t[5].g);
}

TEST_F(ThemeEditingTest, ConfirmedColourIsNudgedAndTheSlotClamped) {
  _rgbaf* t = irf->themeColors;
  struct Case {
    int slot;
    _rgbaf main;
    int editedSlot;
    float red;
  };
  const Case cases[] = {
      {2, {255, 255, 255, 255}, 2, 254.0f / 255},  // white is slot 13: red moves down
      {13, {76.5f, 178.5f, 229.5f, 255}, 12, 76.0f / 255},  // 13 clamped to 12
  };
  for (const Case& c : cases) {
    const _rgbaf white = t[13];
    maincolor = c.main;
    themeEdit.editedThemeSlot = c.slot;
    confirmMaincolorToInterfaceColors();
    EXPECT_FLOAT_EQ(t[c.editedSlot].r, c.red) << c.slot;
    EXPECT_TRUE(same4(t[13], white));
  }
  // Exactly 200/255 of red moves up when it clashes.
  t[4] = {200.0f / 255, 127.0f / 255, 127.0f / 255, 1};
  maincolor = {200, 127.5f, 127.5f, 255};
  themeEdit.editedThemeSlot = 6;
  confirmMaincolorToInterfaceColors();
  EXPECT_FLOAT_EQ(t[6].r, 201.0f / 255);
}

TEST_F(ThemeEditingTest, QuickPickerKeepsTheMainColourWhenAsked) {
  wnd[60].popup = 1;
  maincolor = {10, 20, 30, 255};
  showFastColorPicker(100, 100, 9, true);
  maincolor = {255, 0, 0, 255};
  fastColorPickerClosed();
  EXPECT_FLOAT_EQ(maincolor.r, 10);
  showFastColorPicker(100, 100, 9, false);
  maincolor = {255, 0, 0, 255};
  fastColorPickerClosed();
  EXPECT_FLOAT_EQ(maincolor.r, 255);
}

}  // namespace
