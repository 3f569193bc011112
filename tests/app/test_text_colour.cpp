// A colour chosen in the colour wheel while a text is being typed colours
// the text's selection, in the started program.
#include "keyboard_test_support.h"
#include "spine_fixture.h"

#include "app/commands.h"
#include "app/mouse_dispatch.h"
#include "text/mtext.h"
#include "ui/colour_state.h"
#include "ui/widgets/colour_picker.h"
#include "../common/layer_paint.h"
#include "foundation/key_ids.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "text/text_globals.h"
#include "text/text_tool.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/window_ids.h"
#include "ui/window_scale.h"
#include "document/canvas_view.h"

namespace {

void key(int k, wchar_t ch) {
  windowKeyPress(keybtest::codeOf(k), ch);
  windowKeyRelease(keybtest::codeOf(k));
}

}  // namespace

TEST_F(SpineTest, TheWheelColoursTheSelectionOfTheTextBeingTyped) {
  _DOCUMENT& d = doc[cd];
  for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
  irf->activeWnd = -1;
  cmd::textToolChoose();
  onMouseMove(700, 400);
  onMouseLeftDown(mousex, mousey);
  onMouseLeftUp(mousex, mousey);
  ASSERT_TRUE(cmd::textEditing()) << "a click with the text tool starts a text";
  key(keyOfLetter('a'), L'a');
  key(keyOfLetter('b'), L'b');
  windowKeyPress(keybtest::codeOf(kKeyCmd), 0);
  key(keyOfLetter('a'), L'a');  // Cmd+A: the whole text selected
  windowKeyRelease(keybtest::codeOf(kKeyCmd));

  _colorpicker* wheel = pickerOfWindow(4);
  ASSERT_NE(wheel, nullptr);
  wheel->hue = 120, wheel->sat = 1, wheel->val = 1;  // pure green
  setColorForColorPicker(4, true);
  const _mtext& t = d.layers[d.currentLayer].text;
  ASSERT_FALSE(t.lines.empty());
  ASSERT_FALSE(t.lines[0].runs.empty());
  for (const _msubstr& r : t.lines[0].runs) {
    EXPECT_NEAR(r.color.r, maincolor.r / 255.0f, 1e-3);
    EXPECT_NEAR(r.color.g, maincolor.g / 255.0f, 1e-3);
    EXPECT_NEAR(r.color.b, maincolor.b / 255.0f, 1e-3);
  }
  EXPECT_GT(maincolor.g, 200.0f) << "the wheel set the main colour";
  key(kKeyEsc, 0);
}

namespace {

// The box of the layer's pixels of alpha above half, in canvas pixels,
// searched around (cx, cy); false when there is none.
bool inkBox(const _layer& l, int cx, int cy, int r, int& x1, int& y1, int& x2, int& y2, uint32_t& rgb) {
  bool any = false;
  for (int y = cy - r; y <= cy + r; y++)
    for (int x = cx - r; x <= cx + r; x++) {
      const uint32_t p = layerpaint::pixel(l, x, y);
      if ((p >> 24) <= 128) continue;
      if (!any) x1 = x2 = x, y1 = y2 = y, rgb = p & 0xFFFFFF;
      any = true;
      x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
  return any;
}

}  // namespace

// The colour chosen for the text in the tool options bar while a plain layer
// is current is the colour of the next text; the text's size is in points at
// the document's 300 dots per inch, and its first baseline is the click.
TEST_F(SpineTest, ANewTextTakesTheChosenColourAndSizeAtTheClick) {
  _DOCUMENT& d = doc[cd];
  for (int i = 0; i < kWindowCount; i++) wnd[i].shown = 0;
  irf->activeWnd = -1;
  ASSERT_FALSE(d.layers[d.currentLayer].isText);
  cmd::textToolChoose();
  mttool.fontSize = 24;
  mttool.onChangeFontSize();
  // The colour box of the options bar opens the quick picker for the text.
  _wnd& bar = wnd[kWndUp];
  bar.shown = 1;
  notRealDrawFl = true;
  bar.getWidthHeight();
  bar.drawObjects();
  notRealDrawFl = false;
  const _button& box = bar.buttons[optionsbar::kBtnTextColour];
  const float s = Scale(kWndUp);
  onMouseMove(bar.x + s * (box.x + box.w / 2), bar.y + s * (box.y + box.h / 2));
  onMouseLeftDown(mousex, mousey);
  onMouseLeftUp(mousex, mousey);
  ASSERT_TRUE(wnd[60].shown) << "the colour box opens the quick picker";
  _colorpicker* quick = pickerOfWindow(60);
  ASSERT_NE(quick, nullptr);
  quick->hue = 0, quick->sat = 1, quick->val = 0.8f;  // a dark red
  setColorForColorPicker(60, true);
  const _rgbaf chosen = maincolor;
  closeFastColorPicker(false);
  bar.shown = 0;
  EXPECT_EQ(maintool, kToolText);
  EXPECT_NEAR(mttool.textColor.r, chosen.r / 255, 1e-3);

  // A rebuild left pending by what ran before would refuse the text's layer.
  for (int i = 0; i < 2000 && d.rebuildUnder; i++) MyIdle();
  timer[3] = timer[7] = 10;
  onMouseMove(700, 400);
  onMouseLeftDown(mousex, mousey);
  onMouseLeftUp(mousex, mousey);
  ASSERT_TRUE(cmd::textEditing());
  windowKeyPress(keybtest::codeOf(kKeyShift), 0);
  key(keyOfLetter('h'), L'H');
  windowKeyRelease(keybtest::codeOf(kKeyShift));
  const _point click = calPoint(700, 400);
  const _layer& l = d.layers[d.currentLayer];
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t rgb = 0;
  ASSERT_TRUE(inkBox(l, int(click.x), int(click.y), 200, x1, y1, x2, y2, rgb));
  // Capitals stand on the baseline: 0.62 to 0.78 of the em (24 pt at 300
  // dpi is an em of 100 pixels) in the usual faces, 2 pixels for the
  // glyph's antialiased edge.
  const float em = 24.0f / 72 * 300;
  EXPECT_NEAR(y2, click.y, 2) << "the click is the first baseline";
  EXPECT_GE(y2 - y1 + 1, 0.62f * em);
  EXPECT_LE(y2 - y1 + 1, 0.78f * em);
  EXPECT_GE(x1, int(click.x) - 2) << "a left-aligned text starts at the click";
  // Inside the letter the pixels have the chosen colour (1 for rounding).
  EXPECT_NEAR(int(rgb & 0xFF), int(chosen.r), 1);
  EXPECT_NEAR(int((rgb >> 8) & 0xFF), int(chosen.g), 1);
  EXPECT_NEAR(int((rgb >> 16) & 0xFF), int(chosen.b), 1);
  key(kKeyReturn, 0);
  onMouseMove(100, 900);
  onMouseLeftDown(mousex, mousey);  // outside the text: the edit ends
  onMouseLeftUp(mousex, mousey);
  EXPECT_FALSE(cmd::textEditing());
  tool = maintool = kToolBrush;
}
