// Check and menu items, round check buttons and collapsible section headers.
#include <algorithm>
#include <atomic>

#include "foundation/colours.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/buttons.h"
#include "ui/dock_columns.h"
#include "ui/interface.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/widget_behaviour.h"
#include "ui/wnd.h"

// ---- Check item --------------------------------------------------------------

_cheack::_cheack() {
  // irf may still be null when an item is constructed; fixed colours then stand in, and they stay
  // until the holder overwrites the fields.
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  textColor = t ? t[7] : _rgbaf{1, 1, 1, 1};
  frameColor = t ? t[2] : _rgbaf{0.5f, 0.5f, 0.5f, 1};
}

// The layers go down in order: frame, icon, caption. The checked state recolours the icon through
// tint, while the caption keeps textColor.
void _cheack::draw() {
  if (notRealDrawFl) return;
  _rgbaf tint = textColor;
  if (checked) {
    drawRectRamkaPhInvert(x, y, w, h, darken(frameColor, 0.7f), 1, 0.8f, 0.9f);
    tint = irf->themeColors[9];
  } else if (framed) {
    drawRectRamkaPh(x, y, w, h, frameColor, 1, 0.8f, 0.9f);
  }
  if (icon != -1) {
    // Icon 107 sits at the right edge and is drawn smaller than the row: with w 100 and h 20 it
    // starts at x + 80, y + 3 and measures 12 by 14.
    if (icon == 107) {
      drawRectTextured(x + w - h, y + 3, h - 8, h - 6, tint, icon);
    } else {
      // A red component of -1, the default, means no colour of its own, so the icon takes the
      // caption's colour.
      const _rgbaf ic = checked ? tint : (iconColor.r == -1 ? textColor : iconColor);
      drawRectTextured(iconRight ? x + w - h : x + 6 + iconOffset, y, h, h, ic, icon);
    }
  }
  if (!text.empty()) {
    // Shift of the caption from x + h. With h 20 and iconOffset 2, a left icon covers x + 8 to x +
    // 28 and the caption starts at x + 38; with iconRight the h cancels out and it starts at x +
    // 2.
    const float t = iconRight ? 2 - h : (icon != -1 && icon != 107 ? iconOffset + 16.0f : 0.0f);
    drawTextFit(x + h + t, y + h / 2 + 4.5f, 1, textColor, text, w);
  }
}

bool _cheack::getMessage(unsigned msg) {
  if (!enabled || !widgetOwnerGate(owner)) return false;
  // The index handed to the copy drag is this item's distance from the start of its window's
  // vector, so the item must be an element of wnd[owner].items. The owner range is tested first
  // because it indexes wnd.
  if (msg == kMsgLeftDown && wnd && owner >= 0 && owner < kWindowCount && !wnd[owner].items.empty() &&
      beginCopyDrag(kToolCopyCheckItem, owner, this - wnd[owner].items.data(), x, y, w, h))
    return false;
  const _widgetstate s = widgetBehaviour({x, y, w, h}, owner, msg, hover, kGlowCheckItem);
  if (!s.hovered) {
    // A menu item shows pressed only while the pointer is on it.
    if (!checkable) checked = 0;
    return false;
  }
  if (tooltips.seekCurrentTip(owner, kTipCheckItem, index, command)) return false;
  // The flip happens on the press, the true return on the click. For an item that is not checkable
  // the flip is only the pressed look, which the click or leaving the item clears again.
  if (s.pressed) checked ^= 1;
  if (!s.clicked) return false;
  if (!checkable) checked = 0;
  return true;
}

// ---- Round check button -------------------------------------------------------

_cheackbtn::_cheackbtn() {
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  dotColor = t ? t[9] : _rgbaf{1, 0.5f, 0, 1};
  ringColor = t ? t[0] : _rgbaf{0.5f, 0.5f, 0.5f, 1};
  textColor = t ? t[7] : _rgbaf{1, 1, 1, 1};
  discColor = t ? t[5] : _rgbaf{0.6f, 0.6f, 0.6f, 1};
}

// Circle coordinates are multiplied by the window scale here, while drawTextFit gets unscaled
// units. With h 20 and scale 1.5 the radius is 9 units, R is 13.5, the disc 12.5 and the dot
// 5.625. The radius never drops below 5 units.
void _cheackbtn::draw() {
  if (notRealDrawFl || !visible) return;
  const float s = Scale(irf->currentWnd);
  const float r = std::max(5.0f, h / 2 - 1);
  const float cx = (x + 0.75f * h) * s, cy = (y + h / 2) * s, R = r * s;
  if (on) {
    drawGradientCircle(cx, cy, R - 1, discColor, false, false, false);
    drawGradientCircle(cx, cy, 0.45f * (R - 1), dotColor, false, false, false);
    drawGradientCircle(cx, cy, R, ringColor, true, true, false);
  } else {
    drawGradientCircle(cx, cy, R - 1, discColor, true, false, false);
    drawGradientCircle(cx, cy, R, ringColor, true, true, false);
  }
  // The baseline offset shrinks with the square of textScale: a font size of 10 gives 4 at scale 1
  // and 1 at scale 0.5.
  drawTextFit(x + h + labelOffset, y + h / 2 + (drawState.fontSize / 2.5f) * textScale * textScale,
              textScale, textColor, text, w);
}

// Unlike the check item, this one reports on the press and does not wait for a release. It flips
// its own state only; no other button is cleared here.
bool _cheackbtn::getMessage(unsigned msg) {
  if (!visible || !widgetOwnerGate(owner)) return false;
  if (msg == kMsgLeftDown && wnd && owner >= 0 && owner < kWindowCount && !wnd[owner].checkButtons.empty() &&
      beginCopyDrag(kToolCopyCheckButton, owner, this - wnd[owner].checkButtons.data(), x, y, w, h))
    return false;
  const _widgetstate s = widgetBehaviour({x, y, w, h}, owner, msg, hover, kGlowCheckButton, 1);
  if (s.hovered && tooltips.seekCurrentTip(owner, kTipCheckButton, index, command)) return false;
  if (!s.pressed) return false;
  on ^= 1;
  // The flip is the whole click: the held pointer must not go on to paint or
  // drag behind the button.
  if (wacom) wacom->penDown = 0;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return true;
}

// ---- Section header -----------------------------------------------------------

void _wndgroup::draw() {
  if (notRealDrawFl) return;
  const _rgbaf* t = irf->themeColors;
  drawRect(x, y, w, h, brighten(color, 0.96f), 0, 0.06f);
  glMyColor4f(t[5]);
  Line(x, y, x + w, y, 2);
  // The length is cut to a whole number and halved as an integer, so a title 45 long starts 22
  // left of the middle.
  const int tw = static_cast<int>(getTextLengthW(title));
  drawText(x + w / 2 - tw / 2, y + h / 2 + drawState.fontSize / 3 + 0.5f, 0.9f, t[7], title);
  const std::wstring mark = open ? L"-" : L"+";
  drawText(x + 5, y + h / 2 + drawState.fontSize / 3 - 1, 0.8f, t[7], mark);
  drawText(x + w - 10, y + h / 2 + drawState.fontSize / 3 - 1, 0.8f, t[7], mark);
}

// Acts on the release only; other messages just feed the hover glow. The state is flipped before
// OpenClose because that measures the window again with the new state.
bool _wndgroup::getMessage(unsigned msg) {
  const _widgetrect r{x, y, w, h};
  if (irf->mouseInRect(x, y, w, h, owner)) widgetGlow(r, kGlowSection, owner);
  if (msg != kMsgLeftUp) return false;
  if (!releaseCompletesClick(r, owner)) return false;
  // The release counts up to 2 units above the header as well.
  if (!irf->mouseInRect(x, y - 2, w, h + 2, owner)) return false;
  markWndDirty(owner);
  open ^= 1;
  OpenClose();
  return true;
}

// Only a window docked in columns 0 to 5 needs a refit. Its size is measured first, so that the
// column is fitted with the new height.
void _wndgroup::OpenClose() {
  if (owner < 0 || owner >= kWindowCount) return;
  _wnd& o = wnd[owner];
  if (o.dock >= 0 && o.dock < 6) {
    o.getWidthHeight();
    irf->margs[o.dock].placeWndsSmart_brushGroupOpen(section);
  }
}
