// Clicks and keys in the colour-correction window: nothing before the
// tables, the tabs, the mask page's add button, RGB mode, the mask menu's
// rename and colour label, a drag in the mask curves, the hue-offset track,
// Escape while the quick picker is open, and Delete over a curve.
#include <gtest/gtest.h>

#include <memory>

#include "../ui/ui_fixture.h"
#include "app/colour_correction_slots.h"
#include "app/keyboard.h"
#include "colourcorrection/fraw.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "gldraw/gldraw_globals.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "panels/colour_correction/colour_correction_windows.h"
#include "ui/colour_state.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/colour_windows.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/theme_editing.h"
#include "ui/widgets/edit_field.h"
#include "ui/window_ids.h"

namespace {

class WindowInputTest : public UiTest {
 protected:
  void SetUp() override {
    CV_REQUIRE_GL();
    UiTest::SetUp();
    state = std::make_unique<_fraw>();
    fraw = state.get();
    fraw->tablesDone = kTableSlices;
    _wnd& w = win();
    createObj_Fraw(w);
    w.x = 1400, w.y = 100, w.shown = 1, w.popup = 1;
    irf->combobox.owner = -1;
    layout();
  }
  void TearDown() override {
    if (!state) return;
    tool = maintool = 1;
    fraw = nullptr;
    UiTest::TearDown();
  }
  _wnd& win() { return wnd[kWndFraw]; }
  void layout() {
    notRealDrawFl = 1;
    drawObjects_Fraw(win());
    notRealDrawFl = 0;
  }
  void at(float x, float y) {
    mouseoldx = mousex, mouseoldy = mousey;
    mousex = win().x + x, mousey = win().y + y;
  }
  void send(unsigned msg) {
    irf->activeWnd = kWndFraw;
    getMessage_Fraw(win(), msg);
  }
  // A click at (x, y) of the window.
  void click(float x, float y) {
    at(x, y);
    mousestartx = mousex, mousestarty = mousey;
    pen.penDown = 1;
    send(kMsgLeftDown);
    pen.penDown = 0;
    send(kMsgLeftUp);
    layout();
  }
  template <class T>
  void clickOn(const T& c) { click(c.x + c.w / 2, c.y + c.h / 2); }
  // The drop-down's answer to window 58.
  void answer(int tag, int index) {
    irf->combobox.owner = kWndFraw, irf->combobox.tag = tag, irf->combobox.result = index;
    send(kMsgComboChosen);
    layout();
  }
  std::unique_ptr<_fraw> state;
};

TEST_F(WindowInputTest, ClicksWaitForTheTablesAndATabChangesOnlyThePage) {
  const _button& masksTab = win().buttons[8];
  fraw->tablesDone = kTableSlices - 1;
  clickOn(masksTab);
  EXPECT_EQ(fraw->section, 0) << "the tables are not complete";
  fraw->tablesDone = kTableSlices;
  fraw->recalc = 0;
  clickOn(masksTab);
  EXPECT_EQ(fraw->section, 3);
  EXPECT_EQ(fraw->recalc, 0);
  EXPECT_EQ(fraw->cnum(), 0);
  EXPECT_EQ(irf->combobox.owner, -1) << "no control of the new page took the click";
  fraw->curPreset = 2;
  clickOn(win().buttons[10]);
  EXPECT_EQ(fraw->section, 5);
  EXPECT_EQ(fraw->curPreset, -1);
}

TEST_F(WindowInputTest, MasksStopAtTenAndRgbModeResetsTheShifts) {
  fraw->section = 3;
  for (int k = 0; k < 9; ++k) fraw->addNewCustomMsk();
  layout();
  const _button add = win().buttons[14];
  ASSERT_GT(add.y, 0) << "the add button is shown below nine masks";
  clickOn(add);
  EXPECT_EQ(irf->combobox.owner, kWndFraw) << "the mask list opened";
  answer(0, 0);
  ASSERT_EQ(fraw->cnum(), 10);
  EXPECT_LT(win().buttons[14].y, -1000) << "no add button at ten masks";
  irf->combobox.owner = -1;
  clickOn(add);
  EXPECT_EQ(irf->combobox.owner, -1);
  EXPECT_EQ(fraw->cnum(), 10);

  // Ten masks with their three curves open: the window grows so that the
  // footer stays below the content.
  _colormaskrec& m = fraw->masks[size_t(fraw->curMask)];
  fraw->maskPanelFlag = true;
  m.useHue = m.useSat = m.useLum = true;
  layout();
  layout();
  EXPECT_GT(win().h, 600);
  EXPECT_LE(win().checkButtons[9].y + 16 + 20, win().buttons[0].y);

  // Switching to RGB and back resets the three shifts each time.
  for (bool rgb : {true, false}) {
    m.maskShift1.val = 0.7f, m.maskShift2.val = 0.2f, m.maskShift3.val = 0.9f;
    fraw->recalc = 0;
    clickOn(win().checkButtons[9]);
    EXPECT_EQ(m.rgbMode, rgb);
    EXPECT_FLOAT_EQ(m.maskShift1.val, 0.5f);
    EXPECT_FLOAT_EQ(m.maskShift2.val, 0.5f);
    EXPECT_FLOAT_EQ(m.maskShift3.val, 0.5f);
    EXPECT_EQ(fraw->recalc, 1);
  }
}

TEST_F(WindowInputTest, TheMaskMenuRenamesAndPicksTheColourLabel) {
  fraw->section = 3;
  fraw->addNewCustomMsk();
  fraw->addNewCustomMsk();
  fraw->curMask = 0;
  layout();
  _colormaskrec& m = fraw->masks[0];
  // Rename: the field covers the mask's button; the typed name is kept.
  answer(1, 1);
  ASSERT_EQ(tool, kToolEditField);
  _edit& field = win().edits[0];
  EXPECT_FLOAT_EQ(field.y, win().buttons[15].y);
  EXPECT_FLOAT_EQ(field.w, win().buttons[15].w);
  EXPECT_EQ(field.text, m.name);
  field.text = L"Skin";
  field.confirm();
  EXPECT_EQ(m.name, L"Skin");
  EXPECT_EQ(fraw->masks[1].name.find(L"Skin"), std::wstring::npos);
  tool = maintool;
  layout();
  EXPECT_LT(win().edits[0].y, -1000) << "the field parks again";

  // Colour label: the quick picker opens for the mask's swatch; the main
  // colour comes back afterwards.
  maincolor = {10, 20, 30, 255};
  const _rgbaf other = fraw->masks[1].color;
  answer(1, 2);
  ASSERT_TRUE(wnd[kWndFastColorpicker].shown);
  EXPECT_EQ(themeEdit.quickPickerTarget, kWndFraw);
  EXPECT_EQ(themeEdit.quickPickerItem, -2243);
  maincolor = {0, 0, 255, 255};
  closeFastColorPicker(false);
  EXPECT_FLOAT_EQ(m.color.r, 0);
  EXPECT_FLOAT_EQ(m.color.b, 1);
  EXPECT_EQ(fraw->masks[1].color.b, other.b) << "only the selected mask";
  EXPECT_EQ(maincolor.r, 10);
  EXPECT_EQ(fraw->cnum(), 2);
  answer(1, 0);
  EXPECT_EQ(fraw->cnum(), 1) << "the first entry removes the mask";
}

TEST_F(WindowInputTest, ADragStaysWithTheMaskCurveItBeganIn) {
  fraw->section = 3;
  fraw->maskPanelFlag = true;
  static_cast<_colormask*>(fraw)->createPresetsList();
  answer(0, 0);  // the mask list's "Custom": a new mask, its curves in the editors
  ASSERT_EQ(fraw->cnum(), 1);
  fraw->masks[0].useHue = fraw->masks[0].useSat = true;
  layout();
  _graph& hue = ccwin::editors()[10];
  _graph& sat = ccwin::editors()[11];
  ASSERT_GT(sat.rectY, hue.rectY + hue.rectH);
  const _graphpoint satBefore = sat.points[1];
  // Press on the hue curve's second point, drag down across the saturation
  // curve's second point.
  const float x = hue.rectX + float(hue.points[1].x) * hue.rectW;
  at(x, hue.rectY + float(hue.points[1].y) * hue.rectH);
  mousestartx = mousex, mousestarty = mousey;
  pen.penDown = 1;
  send(kMsgLeftDown);
  EXPECT_EQ(fraw->activeMaskGraph, 10);
  const float target = sat.rectY + float(sat.points[1].y) * sat.rectH;
  for (float y = hue.rectY + hue.rectH; y <= target + 12; y += 4) {
    at(float(sat.rectX + sat.points[1].x * sat.rectW), y);
    send(kMsgMove);
  }
  pen.penDown = 0;
  send(kMsgLeftUp);
  EXPECT_DOUBLE_EQ(sat.points[1].x, satBefore.x);
  EXPECT_DOUBLE_EQ(sat.points[1].y, satBefore.y);
  EXPECT_NE(hue.points[1].y, 0.0) << "the hue curve followed the drag";
}

TEST(HueOffsetTrack, TwentyStopsTurnedByTheOffset) {
  struct Case { float offset; float firstHue; };
  for (const Case& c : {Case{0, 0}, Case{0.25f, 270}, Case{0.5f, 180}}) {
    const _gradientmini g = ccwin::calculatePolzunHuesdvigColor(c.offset);
    ASSERT_EQ(g.count, 20);
    for (int k = 0; k < 20; k += 19) {
      _rgba want{0, 0, 0, 255};
      float h = c.firstHue + 360.0f / 19 * float(k);
      while (h >= 360) h -= 360;
      HSV2RGB(want, _hsb{h, 1, 1});
      EXPECT_NEAR(g.stops[k].r * 255, want.r, 1) << c.offset << " " << k;
      EXPECT_NEAR(g.stops[k].g * 255, want.g, 1) << c.offset << " " << k;
      EXPECT_NEAR(g.stops[k].b * 255, want.b, 1) << c.offset << " " << k;
      EXPECT_FLOAT_EQ(g.stops[k].pos, float(k) / 19);
    }
  }
}

TEST_F(WindowInputTest, EscapeWithTheQuickPickerOpenClosesOnlyThePicker) {
  fraw->running = true;
  fraw->addNewCustomMsk();
  wnd[kWndFastColorpicker].id = kWndFastColorpicker;
  createObj_FastColorpicker(wnd[kWndFastColorpicker]);
  fraw->section = 3;
  answer(1, 2);
  ASSERT_TRUE(wnd[kWndFastColorpicker].shown);
  keyb.keys[kKeyEsc] = 1;
  EXPECT_TRUE(colourCorrectionKeys(true));
  EXPECT_FALSE(wnd[kWndFastColorpicker].shown);
  EXPECT_TRUE(fraw->running) << "the correction stays open";
  EXPECT_TRUE(colourCorrectionKeys(true));
  EXPECT_FALSE(fraw->running) << "the next Escape cancels it";
  keyb.keys[kKeyEsc] = 0;
}

// While the correction runs, Delete goes to the curve under the pointer
// and reaches the correction's own curve; elsewhere it does nothing.
TEST_F(WindowInputTest, DeleteTakesThePointOfTheCurveUnderThePointer) {
  fraw->running = true;
  fraw->section = 1;
  fraw->curveGroup = 0;  // the RGB curves, the master curve shown
  layout();
  _graph& master = ccwin::editors()[0];
  ASSERT_TRUE(master.editShown);
  // A third point in the middle, selected.
  ASSERT_EQ(master.count, 2);
  master.points[2] = master.points[1];
  master.points[1] = master.points[0];
  master.points[1].x = 0.5, master.points[1].y = 0.3;
  master.count = 3;
  master.selected = 1;
  master.calculatePoints();
  const int points = master.count;
  ASSERT_EQ(fraw->curves[kCurveRgbMaster].count, points);
  keyb.keys[kKeyDel] = 1;
  at(master.rectX - 40, master.rectY + 10);  // beside the curve
  irf->activeWnd = kWndFraw;
  EXPECT_TRUE(colourCorrectionKeys(true));
  EXPECT_EQ(master.count, points);
  at(master.rectX + master.rectW / 2, master.rectY + master.rectH / 2);
  EXPECT_TRUE(colourCorrectionKeys(true));
  keyb.keys[kKeyDel] = 0;
  EXPECT_EQ(master.count, points - 1);
  EXPECT_EQ(fraw->curves[kCurveRgbMaster].count, points - 1);
  EXPECT_TRUE(fraw->running);
  fraw->running = false;
}

}  // namespace
