// The Liquify panel (window 57). Framing page: the area presets and the
// downscale factor; brush page: the four brush modes, the hand and zoom
// tools, size, strength and hardness, the mesh reset, the edge damping and
// the two visibility switches. Both pages end with OK and Cancel.
#include "panels/liquify/liquify_panel.h"

#include <string>

#include "deform/liquify.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/wnd.h"

namespace {

// Buttons by number; 0..2 are the caption buttons.
enum : int {
  // The numbers index w.buttons directly, so kButtonCount must stay one above the highest. The
  // setup loop starts at 3 to leave the caption buttons alone.
  kPush = 3, kExpand = 4, kTwirl = 5, kReset = 6, kHand = 7, kZoom = 8, kOk = 9, kCancel = 10,
  kWhole = 11, kBundle = 12, kContract = 13, kButtonCount = 14
};
// Left-to-right order on the brush page. It runs parallel to kModeOf, so both arrays must change
// together: the third button, kContract, stands for mode 3 and the fourth, kTwirl, for mode 2.
constexpr int kModeButtons[4] = {kPush, kExpand, kContract, kTwirl};
constexpr int kModeOf[4] = {0, 1, 3, 2};
// A y that marks a control as not on the current page. The click test compares against this exact
// value.
constexpr float kHidden = -10000;
constexpr int kHardnessParam = 182;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }
// The sliders keep pointers to these strings, so they need storage that outlives
// createObj_Liquify.
std::wstring gSliderNames[3];

void refreshDoc() {
  if (doc && cd >= 0 && doc[cd].isOpen()) doc[cd].refresh();
}

// The downscale factor's entry in the interface texts.
int scaleText(float s) { return s >= 6 ? 474 : s >= 4 ? 473 : s >= 2 ? 472 : 471; }

void pickTool(int main, int cursor) {
  // Both are set together; the brush page reads maintool to decide which button looks pressed.
  maintool = tool = main;
  (void)cursor;
  markWndDirty(kWndUp);
}

}  // namespace

void createObj_Liquify(_wnd& w) {
  w.shown = 0;
  w.x = 790, w.y = 350, w.w = 300, w.h = 500;
  w.createStandart(14);
  if (w.buttons.size() < size_t(kButtonCount)) w.buttons.resize(kButtonCount);
  for (int i = 3; i < kButtonCount; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i;
    b.icon = -1, b.hasText = 0;
  }
  w.buttons[kPush].icon = 118;
  w.buttons[kExpand].icon = 120;
  w.buttons[kContract].icon = 121;
  w.buttons[kTwirl].icon = 119;
  w.buttons[kHand].icon = 65;
  w.buttons[kZoom].icon = 64;
  auto caption = [&](int i, const std::wstring& t) {
    w.buttons[size_t(i)].hasText = 1;
    w.buttons[size_t(i)].text = t;
  };
  caption(kReset, text(475));
  caption(kWhole, text(103));
  caption(kBundle, text(172));
  caption(kOk, L"OK");
  caption(kCancel, text(82));
  w.polzuns.resize(3);
  const int params[3] = {0, 1, kHardnessParam};
  const int names[3] = {7, 458, 466};
  for (int i = 0; i < 3; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    gSliderNames[i] = text(names[i]);
    p.paramId = params[i], p.index = i, p.window = int16_t(w.id);
    p.name = &gSliderNames[i];
    // Parked until the first draw lays out the page.
    p.y = kHidden;
  }
  w.checkButtons.resize(3);
  const int checks[3] = {476, 477, 480};
  for (int i = 0; i < 3; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(checks[i]);
    c.y = kHidden;
  }
  // The hardness slider reads and writes liq.hardness through this hook. A write sets val and val2
  // alike, so the two never differ after a slider change.
  setSliderHook(kHardnessParam, {[](_property& out) {
                                    out = liq.hardness;
                                    return true;
                                  },
                                  [](float v) { liq.hardness.val = liq.hardness.val2 = v; }, nullptr});
}

void drawObjects_Liquify(_wnd& w) {
  if (!liq.active || w.buttons.size() < size_t(kButtonCount) || w.polzuns.size() < 3) return;
  // Without real drawing the function still runs through, because the positions it assigns are
  // what the message handling tests clicks against.
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  w.w = 230;
  // Set before the layout, since the OK and Cancel row is measured up from the bottom edge.
  w.h = liq.framing ? 200 : 360;
  // Everything is parked first and only the current page's controls are placed again, so a page
  // switch or a collapsed window leaves no stale button clickable.
  for (_button& b : w.buttons) b.y = kHidden;
  for (_polzun& p : w.polzuns) p.y = kHidden;
  for (_cheackbtn& c : w.checkButtons) c.y = kHidden;
  if (!w.layoutOnly) w.drawCaption();
  if (w.collapsed) return;
  const float left = 10, right = w.w - 10;
  float y = w.captionH + 10;
  auto label = [&](float x, float yy, const std::wstring& s) {
    if (draw && t) drawText(x, yy + 14, 1, t[kThemeBLACK], s);
  };
  auto place = [&](int i, float x, float yy, float bw, float bh) {
    _button& b = w.buttons[size_t(i)];
    b.x = x, b.y = yy, b.w = bw, b.h = bh;
    if (draw) b.draw();
  };
  if (liq.framing) {
    label(left, y, text(478));
    place(kWhole, right - 60, y, 60, 20);
    y += 26;
    label(left, y, text(479));
    place(kBundle, right - 60, y, 60, 20);
    y += 34;
    label(left, y, text(461));
    label(left + 90, y, text(scaleText(liq.dscale)));
  } else {
    float x = left;
    for (int k = 0; k < 4; ++k) {
      // A mode shows as pressed only while the brush is the main tool; with the hand or zoom
      // chosen, none of the four does.
      w.buttons[size_t(kModeButtons[k])].pressed = liq.mode == kModeOf[k] && maintool == kToolBrush;
      place(kModeButtons[k], x, y, 26, 26);
      x += 34;
    }
    w.buttons[kHand].pressed = maintool == kToolPan;
    w.buttons[kZoom].pressed = maintool == kToolZoom;
    place(kHand, right - 26, y, 26, 26);
    place(kZoom, right - 60, y, 26, 26);
    y += 36;
    for (_polzun& p : w.polzuns) {
      p.x = left, p.y = y, p.w = right - left, p.h = 24;
      if (draw) p.draw();
      y += 31;
    }
    label(left, y, text(461));
    label(left + 90, y, text(scaleText(liq.dscale)));
    y += 24;
    place(kReset, left + 90, y, 100, 18);
    y += 26;
    const uint8_t on[3] = {liq.showBelow, liq.showAbove, liq.edgeDamp};
    // Edge damping comes first on screen, while the indices keep the order of the on array and of
    // the flags in getMessage_Liquify.
    const int order[3] = {2, 0, 1};
    for (int k : order) {
      _cheackbtn& c = w.checkButtons[size_t(k)];
      c.x = left, c.y = y, c.w = 150, c.h = 16, c.on = on[k];
      if (draw) c.draw();
      y += 22;
    }
  }
  // The pair is centred with a gap of 10: at width 230, OK spans 50 to 110 and Cancel 120 to 180.
  place(kOk, w.w / 2 - 65, w.h - 30, 60, 20);
  place(kCancel, w.w / 2 + 5, w.h - 30, 60, 20);
}

void getMessage_Liquify(_wnd& w, unsigned msg) {
  if (!liq.active || w.buttons.size() < size_t(kButtonCount) || w.polzuns.size() < 3) return;
  w.getMessageStandart(msg);
  // The position is checked first, so a parked button is never offered the message.
  auto clicked = [&](int i) { return w.buttons[size_t(i)].y != kHidden && w.buttons[size_t(i)].getMessage(msg); };
  if (liq.framing) {
    if (clicked(kWhole)) liq.fitTo(0), w.dirty = 1;
    if (clicked(kBundle)) liq.fitTo(1), w.dirty = 1;
    // Returning at once keeps the same message from also reaching Cancel.
    if (clicked(kOk)) return liq.make();
    // On this page the cancel message works like the Cancel button.
    if (clicked(kCancel) || msg == kMsgCancel) return liq.disableEscForSelRect();
    // The brush page's sliders, switches and tools get no messages while framing.
    return;
  }
  for (_polzun& p : w.polzuns) p.getMessage(msg);
  bool* flags[3] = {&liq.showBelow, &liq.showAbove, &liq.edgeDamp};
  for (int k = 0; k < 3; ++k)
    if (w.checkButtons[size_t(k)].getMessage(msg)) {
      *flags[k] = !*flags[k];
      // The first two switches change what the document view shows, so it is refreshed; edge
      // damping only needs the panel redrawn.
      if (k < 2) refreshDoc();
      w.dirty = 1;
    }
  for (int k = 0; k < 4; ++k)
    if (clicked(kModeButtons[k])) {
      liq.mode = kModeOf[k];
      // Choosing a mode also returns from the hand or zoom tool to the brush.
      pickTool(kToolBrush, 3);
      w.dirty = 1;
    }
  if (clicked(kHand)) pickTool(kToolPan, 1), w.dirty = 1;
  if (clicked(kZoom)) pickTool(kToolZoom, 22), w.dirty = 1;
  // Unlike OK and Cancel below, the reset does not leave the handler.
  if (clicked(kReset)) liq.resetGrid();
  if (clicked(kOk)) return liq.confirm();
  if (clicked(kCancel)) return liq.disableEsc();
}
