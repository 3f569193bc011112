// A colour chosen in the colour wheel while a text is being typed colours
// the text's selection, in the started program.
#include "keyboard_test_support.h"
#include "spine_fixture.h"

#include "app/commands.h"
#include "app/mouse_dispatch.h"
#include "text/mtext.h"
#include "ui/colour_state.h"
#include "ui/widgets/colour_picker.h"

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
