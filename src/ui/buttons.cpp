// Push and toggle buttons: layout fields, drawing, and their answer to the
// shared widget behaviour.
#include "ui/buttons.h"

#include "foundation/colours.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/wnd.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/widget_behaviour.h"

// Draws push and toggle buttons and turns mouse messages into their state. The constructor takes
// the colours from the interface theme, or fixed ones when there is none. `getMessage` updates
// `pressed` and `hover`, and `draw` reads both to pick frame, tint and icon. A toggle holds
// `pressed` between clicks, while a push button has it set only during the press.
_button::_button() {
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  iconColor = t ? t[7] : _rgbaf{1, 1, 1, 1};
  onColor = t ? t[9] : _rgbaf{1, 0.5f, 0, 1};
  frameColor = t ? t[11] : _rgbaf{0.3f, 0.3f, 0.3f, 1};
  textColor = iconColor;
}

void _button::draw() {
  if (notRealDrawFl || !visible) return;
  if (!noFrame) {
    if (pressed) {
      const _rgbaf c = darken(frameColor, 0.7f);
      if (owner == 15 || owner == 16)
        drawRectSimple(x, y, w, h, darken(frameColor, 0.6f));
      else
        drawRectRamkaPhInvert(x, y, w, h, c, 1, 0.8f, 0.9f);
    } else if (!((flatUntilHover && !hover) || frameless)) {
      drawRectRamkaPh(x, y, w, h, frameColor, 1, 0, 0.9f);
    }
    const _rgbaf tc = toggle && pressed ? onColor : textColor;
    if (hasText) {
      // With w = 100 and a text 40 wide, a centred label starts at x + 50 - 20 - 1 = x + 29.
      const float tx = centered ? x + w / 2 - getTextLengthW(text) / 2 - 1 : x + 3;
      drawText(tx, y + h / 2 + drawState.fontSize / 3, 1, tc, text);
    }
  }
  const bool on = toggle && pressed;
  const _rgbaf tint = on ? onColor : iconColor;
  // An `iconOn` of -1 keeps the normal icon, so the on state then shows by tint alone.
  const int ic = on && iconOn != -1 ? iconOn : icon;
  if (maskIcon && iconIsTexture) {
    drawRectTexturedGlint(x, y + 1, w - 1, h - 1, tint, static_cast<uint32_t>(ic));
  } else if (maskIcon) {
    // The picture is larger than the button and centred across it: w = 40 gives d = 60, reaching
    // 10 past the left and right edges.
    const float d = 1.5f * w;
    drawRectTexturedGlint(x - d / 6, y - d / 6 + 1, d, d, tint, static_cast<uint32_t>(ic));
  } else if (iconSmall) {
    drawRectTexturedGlint(x + w / 8, y + w / 8, 0.75f * w, 0.75f * w, tint, static_cast<uint32_t>(ic));
  } else if (iconIsTexture) {
    drawRectTexturedGlint(x, y + 1, w - 1, h - 1, tint, static_cast<uint32_t>(ic));
  } else {
    const float i = static_cast<float>(iconInset);
    drawRectTextured(x + i, y + i, w - 2 * i, h - 2 * i, tint, ic);
  }
}

bool _button::getMessage(unsigned msg) {
  if (!widgetOwnerGate(owner) || !visible) return false;
  // The pointer difference gives this button's index, which holds only for an element of the
  // window's own vector. Once a copy drag begins, the press ends here and `pressed` stays as it
  // was.
  if (msg == kMsgLeftDown && wnd && owner >= 0 && owner < kWindowCount && !wnd[owner].buttons.empty() &&
      beginCopyDrag(kToolCopyButton, owner, this - wnd[owner].buttons.data(), x, y, w, h))
    return false;
  hoverBefore = hover;
  const _widgetstate s = widgetBehaviour({x, y, w, h}, owner, msg, hover, kGlowButton);
  if (s.hovered && tooltips.seekCurrentTip(owner, kTipButton, index, command)) return false;
  if (s.pressed) {
    // A toggle flips on the press, not on the release; a push button goes down.
    pressed = toggle && pressed ? 0 : 1;
    hover = hoverBefore = 1;
  } else if (s.released) {
    if (!toggle) pressed = 0;
  } else if (s.left && s.held && !toggle) {
    // Dragging off a held push button lets it up; a toggle keeps its new state.
    pressed = 0;
  }
  return s.clicked;
}

// Out of line, so that the sources filling a window's widget vectors do not
// each compile them member by member.
_button::_button(const _button&) = default;
// Being noexcept lets a growing vector move its buttons instead of copying them.
_button::_button(_button&&) noexcept = default;
_button& _button::operator=(const _button&) = default;
_button& _button::operator=(_button&&) noexcept = default;
_button::~_button() = default;

_cheack::_cheack(const _cheack&) = default;
_cheack::_cheack(_cheack&&) noexcept = default;
_cheack& _cheack::operator=(const _cheack&) = default;
_cheack& _cheack::operator=(_cheack&&) noexcept = default;
_cheack::~_cheack() = default;

_cheackbtn::_cheackbtn(const _cheackbtn&) = default;
_cheackbtn::_cheackbtn(_cheackbtn&&) noexcept = default;
_cheackbtn& _cheackbtn::operator=(const _cheackbtn&) = default;
_cheackbtn& _cheackbtn::operator=(_cheackbtn&&) noexcept = default;
_cheackbtn::~_cheackbtn() = default;
