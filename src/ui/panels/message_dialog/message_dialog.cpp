// The yes / no / cancel box: layout and answers. It answers keys only on a
// key-down, so a Return or Escape still held from before it opened does not
// answer it.
#include "ui/panels/message_dialog/message_dialog.h"

#include <cmath>

#include "foundation/key_state.h"
#include "foundation/key_ids.h"
#include "foundation/localisation.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

// Holds the question shared between the asker and the box. Each draw centres the window and places
// two or three buttons by mode, and the message handler turns clicks and keys into one number.
// That number leaves through answer, which closes the box before calling the asker back.
_yesnocancel yesnocancel;

namespace {

constexpr int kTexts[3] = {665, 666, 82};

// Closes first and calls back last, so a takeResult that shows the box again is not hidden by this
// answer.
void answer(_wnd& w, int a) {
  if (irf) irf->modalOpen = 0;
  w.shown = 0;
  if (yesnocancel.takeResult) yesnocancel.takeResult(a);
}

}  // namespace

void createObj_Yesnocancel(_wnd& w) {
  w.x = 890;
  w.caption = L"Dialog";
  w.buttons.assign(3, _button());
  for (int i = 0; i < 3; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.hasText = 1;
    b.icon = -1;
    b.text = loc ? std::wstring(locText(kTexts[i])) : std::wstring();
  }
}

void drawObjects_Yesnocancel(_wnd& w) {
  w.w = 385, w.h = 135;
  const float s = Scale(w.id);
  w.x = (DisplayWidth - 385 * s) / 2;
  w.y = (DisplayHeight - 135 * s) / 2;
  if (w.buttons.size() < 3) return;
  const bool three = yesnocancel.mode == 2;
  const float half = w.w / 2;
  if (three) {
    // Half of 385 is 192.5, so the truncated positions are 29, 147 and 265; the two-button row
    // below gives 92 and 202.
    const float xs[3] = {half - 163, half - 45, half + 73};
    for (int i = 0; i < 3; i++) {
      _button& b = w.buttons[size_t(i)];
      b.x = std::trunc(xs[i]), b.y = std::trunc(w.h - 43), b.w = 90, b.h = 28, b.visible = 1;
    }
  } else {
    const float xs[2] = {half - 100, half + 10};
    for (int i = 0; i < 2; i++) {
      _button& b = w.buttons[size_t(i)];
      b.x = std::trunc(xs[i]), b.y = std::trunc(w.h - 45), b.w = 90, b.h = 30, b.visible = 1;
    }
    // A three-button question may have left it visible.
    w.buttons[2].visible = 0;
  }
  if (w.layoutOnly || !irf) return;
  const _rgbaf black = irf->themeColors[kThemeBLACK];
  drawText(half - getTextLengthW(yesnocancel.text) / 2, w.h / 2 - 14, 1, black, yesnocancel.text);
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Yesnocancel(_wnd& w, unsigned msg) {
  const bool keyDown = msg == kMsgKeyDown;
  // Comes before the button check and ignores the mode, so even a two-answer question can return
  // 2.
  if (msg == kMsgCancel || (keyDown && keystate.keys[kKeyEsc])) return answer(w, 2);
  if (w.buttons.size() < 3) return;
  const bool three = yesnocancel.mode == 2;
  if (three && w.buttons[2].getMessage(msg)) return answer(w, 2);
  if (w.buttons[0].getMessage(msg) || msg == kMsgConfirm || (keyDown && keystate.keys[kKeyReturn]))
    return answer(w, 0);
  if (w.buttons[1].getMessage(msg)) return answer(w, 1);
}
