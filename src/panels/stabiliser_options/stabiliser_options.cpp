// The stabiliser options window: its rows and the two modes.
#include "panels/stabiliser_options/stabiliser_options.h"

#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "panels/stabiliser_presets/stabiliser_presets_window.h"
#include "stroke/stabiliser_fields.h"
#include "stroke/stabiliser_settings.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace stabopts {

namespace {

// Edits the stabiliser block in `brush->stab` through one set of rows that serves two modes. In
// global mode `open` puts the brush's own block aside and lays a copy of the global one in its
// place, so every edit until the window closes goes to that copy; confirmGlobal or cancelGlobal
// must then give the brush its block back. Otherwise the rows edit the brush directly, unless it
// follows the global settings, when only the choice list remains. Drawing hides all widgets and
// places those that apply, and message handling relies on those places.
constexpr int kSliderText[kSliders] = {596, 603, 458, 609, 616};
constexpr int kCheckText[kChecks] = {595, 597, 602, 604, 605, 606, 607, 610, 608};
// Entry i belongs to check button i and to entry i of kCheckText, so the two tables must be
// changed together. The drawing code also picks checks by these numbers.
constexpr uint8_t _stabilizer::*kCheckField[kChecks] = {
    &_stabilizer::catchUp,      &_stabilizer::longHold,       &_stabilizer::finishToRelease,
    &_stabilizer::cursorOptionA, &_stabilizer::screenSpace,   &_stabilizer::cursorOptionB,
    &_stabilizer::pressureFadeIn, &_stabilizer::taperToZero,  &_stabilizer::timingRules};
// Put into y for sliders and checks but into x for buttons and the list item; each test for a
// hidden widget has to look at the matching coordinate.
constexpr int kHidden = -1000;

std::wstring gNames[kSliders];
// The brush's own block while the global one is edited in its place.
_stabilizer gBrushBlock;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Also marks the brush window for redrawing, since the settings may have changed while this window
// was open.
void hide(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  if (wnd) wnd[kWndBrush].dirty = 1;
}

}  // namespace

void open(int mode, int x, int y) {
  if (!wnd || !brush) return;
  _wnd& w = wnd[kWndStabOptions];
  if (mode == kModeGlobal) {
    // The brush's block has to be saved before the next line overwrites it; this copy is what both
    // ways out restore.
    gBrushBlock = brush->stab;
    brush->stab = stabglob.global;
  }
  // Stored before the size is asked for, because the height in the layout depends on the mode: 40
  // for a brush that follows the global settings, else 500.
  w.panelParam = mode;
  w.getWidthHeight();
  // (x, y) is the middle of the window: at (400, 400) a window of 300 by 500 opens at (250, 150).
  showMenuWnd(64, int(x - w.w / 2), int(y - w.h / 2));
}

void chooseFollow(_wnd& w, int index) {
  // Takes the list's position: 0 follows the global settings, 1 uses the brush's own. Any other
  // result, such as a negative one, changes nothing.
  if (!brush || (index != 0 && index != 1)) return;
  brush->followsGlobalStabilizer = index == 0;
  // Following brings the global values into the brush's block. Going back to its own only clears
  // the flag, so the brush goes on with the values its block then holds.
  if (index == 0) _stabglob::stabilToStabil(brush->stab, stabglob.global);
  brush->savePending = 1;
  w.dirty = 1;
  if (wnd) wnd[kWndBrush].dirty = 1;
}

void confirmGlobal(_wnd& w) {
  if (!brush) return;
  // The edits must reach the global block before the next line restores the brush's; in the other
  // order they would be lost.
  _stabglob::stabilToStabil(stabglob.global, brush->stab);
  brush->stab = gBrushBlock;
  hide(w);
  // Runs last, when `brush->stab` holds the brush's own block again and no longer the edited copy.
  stabglob.confirmGlobStabilizerToAllBrushes();
}

void cancelGlobal(_wnd& w) {
  // Nothing has to be undone in the global block, because the edits went to a copy of it.
  if (brush) brush->stab = gBrushBlock;
  hide(w);
}

}  // namespace stabopts

using namespace stabopts;

void createObj_StabOptions(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.polzuns.resize(kSliders);
  for (int i = 0; i < kSliders; i++) {
    _polzun& p = w.polzuns[size_t(i)];
    gNames[i] = text(kSliderText[i]);
    p.paramId = kStabSliderFirst + i, p.index = i, p.window = int16_t(w.id);
    // The slider keeps a pointer, so the names live in an array outside the window.
    p.name = &gNames[i];
    p.power = 1, p.noMinHandle = 1, p.h = 25, p.y = kHidden;
  }
  w.checkButtons.resize(kChecks);
  for (int i = 0; i < kChecks; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(kCheckText[i]);
  }
  w.buttons.resize(kButtons);
  for (int i = 0; i < kButtons; i++) w.buttons[size_t(i)].owner = w.id, w.buttons[size_t(i)].index = i;
  w.buttons[0].icon = 86, w.buttons[0].toggle = 1;
  // Buttons 1 to 3 are reset, OK and cancel and are placed in global mode only; button 4, the
  // presets, only in the other mode.
  for (int i : {1, 2, 3}) w.buttons[size_t(i)].icon = -1, w.buttons[size_t(i)].hasText = 1;
  w.buttons[1].text = text(362);
  w.buttons[2].text = L"OK";
  w.buttons[3].text = text(82);
  w.buttons[4].icon = 61;
  w.items.resize(1);
  w.items[0].owner = w.id, w.items[0].icon = 33;
}

void drawObjects_StabOptions(_wnd& w) {
  if (w.polzuns.size() < size_t(kSliders) || w.items.empty() || !brush) return;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const uint8_t saved = notRealDrawFl;
  // Raised for layout passes and put back at both exits, the early one for a following brush
  // included.
  if (!draw) notRealDrawFl = 1;
  const float W = w.w;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  const _stabilizer& st = brush->stab;
  if (draw && t) drawRectSimple(0, 0, W, w.h, t[kThemeLIGHTGRAY]);
  // Hiding everything first means that a row left out below cannot keep its place from an earlier
  // draw and take presses there.
  for (_polzun& p : w.polzuns) p.y = kHidden;
  for (_cheackbtn& c : w.checkButtons) c.y = kHidden;
  for (_button& b : w.buttons) b.x = kHidden;
  _cheack& follow = w.items[0];
  follow.x = kHidden;
  float y = 10;
  // In global mode the brush's flag does not count, since the block shown is not the brush's.
  const bool following = w.panelParam != kModeGlobal && brush->followsGlobalStabilizer;
  w.h = following ? 40 : 500;
  if (w.panelParam != kModeGlobal) {
    // Whose settings the brush paints with: its own or the global ones.
    const std::wstring label = text(613);
    if (draw && t) drawText(10, y + 13, 1, t[kThemeBLACK], label);
    // Fills what the label leaves: with a label of 100 in a window of 300 the item starts at 120
    // and is 170 wide.
    follow.x = getTextLengthW(label) + 20, follow.y = y, follow.w = W - 10 - follow.x, follow.h = 16;
    follow.checked = !following;
    follow.text = text(following ? 614 : 242);
    if (draw) follow.draw();
    if (following) {
      notRealDrawFl = saved;
      return;
    }
    y += 26;
  }
  auto band = [&](int n) {
    if (draw && t) {
      drawRectSimple(0, y, W, 25, brighten(t[kThemeLIGHTGRAY], 0.9f));
      drawText(W / 2 - getTextLengthW(text(n)) / 2, y + 17, 1, t[kThemeBLACK], text(n));
    }
    // The strip of 25 and a gap of 6.
    y += 31;
  };
  // Leaves y where it is, so two checks can share a line; `row` adds the step for a full-width
  // one.
  auto check = [&](int i, float x, float width) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = x, c.y = y, c.w = width, c.h = 15, c.on = st.*kCheckField[i];
    if (draw) c.draw();
  };
  auto row = [&](int i) {
    check(i, 10, W - 20);
    y += 21;
  };
  auto slider = [&](int i, float x, float width, float h) {
    _polzun& p = w.polzuns[size_t(i)];
    p.x = x, p.y = y, p.w = width, p.h = h;
    if (draw) p.draw();
    // The caller's next row starts 10 below: a slider of height 25 moves y by 35.
    y += h + 10;
  };
  band(599);
  row(0), row(4), row(1);
  slider(0, 10, W - 20, 25);
  row(3), row(5);
  band(600);
  row(2);
  slider(1, 10, W - 20, 25);
  band(601);
  _button& smooth = w.buttons[0];
  // The button stands left of slider 2, which starts at 35 to make room. The offset of 5 centres
  // its 25 units in the slider's 35.
  smooth.x = 8, smooth.y = y + 5, smooth.w = smooth.h = 25, smooth.pressed = st.smoothingByFollow;
  if (draw) smooth.draw();
  slider(2, 35, W - 45, 35);
  slider(3, 10, W - 20, 25);
  // In a window of 300 the first check spans 10 to 160 and the second 165 to 290.
  check(6, 10, W / 2);
  check(7, W / 2 + 15, W / 2 - 25);
  y += 21;
  const float w8 = getTextLengthW(w.checkButtons[8].text) + 40;
  check(8, 10, w8);
  y += 21;
  // Slider 4 exists only while check 8 is on, so toggling that check makes it appear or vanish at
  // the next draw.
  if (st.timingRules) slider(4, 10, w8, 25);
  if (w.panelParam == kModeGlobal) {
    _button& ok = w.buttons[2];
    _button& cancel = w.buttons[3];
    ok.w = cancel.w = 60, ok.h = cancel.h = 18;
    ok.x = W / 2 - 62, cancel.x = W / 2 + 2, ok.y = cancel.y = w.h - 28;
    _button& reset = w.buttons[1];
    reset.w = getTextLengthW(reset.text) + 15, reset.h = 18;
    reset.x = W - reset.w - 10, reset.y = w.h - 28;
    if (draw) ok.draw(), cancel.draw(), reset.draw();
  } else {
    _button& presets = w.buttons[4];
    presets.w = presets.h = 20, presets.x = W - 30, presets.y = w.h - 30;
    if (draw) presets.draw();
  }
  notRealDrawFl = saved;
}

void getMessage_StabOptions(_wnd& w, unsigned msg) {
  if (w.polzuns.size() < size_t(kSliders) || w.items.empty() || !brush) return;
  const bool global = w.panelParam == kModeGlobal;
  if (msg == kMsgCancel) {
    // Escape leaves the global settings as they were.
    if (global)
      cancelGlobal(w);
    else
      hide(w);
    return;
  }
  // Handled before the test for a following brush; otherwise such a brush could not be switched
  // back to its own settings.
  if (!global && irf) {
    _combobox& combo = irf->combobox;
    if (msg == kMsgComboChosen && combo.owner == w.id && combo.tag == 0)
      return chooseFollow(w, combo.result);
    if (w.items[0].x != kHidden && w.items[0].getMessage(msg)) {
      combo.Set(w.id, 150, 0, int(mousex) - 75, int(mousey));
      // The entry order is what chooseFollow reads: 0 global, 1 own.
      combo.addItem(text(614));
      combo.addItem(text(242));
      return;
    }
    // A brush that follows the global stabiliser has nothing of its own to set.
    if (brush->followsGlobalStabilizer) return;
  }
  _stabilizer& st = brush->stab;
  if (global) {
    // Returning at once matters: after confirming or cancelling, `st` refers to the brush's own
    // block again, and the code below would edit that.
    if (w.buttons[2].getMessage(msg)) return confirmGlobal(w);
    if (w.buttons[3].getMessage(msg)) return cancelGlobal(w);
    // Resets only the copy being edited; the global settings change when OK is pressed.
    if (w.buttons[1].getMessage(msg)) st.init(), w.dirty = 1;
  }
  if (!global && w.buttons[4].x != kHidden && w.buttons[4].getMessage(msg))
    return stabpresetswnd::open(int(mousex) - 50, int(mousey) - 50);
  if (w.buttons[0].getMessage(msg)) st.smoothingByFollow ^= 1, w.dirty = 1;
  // Hidden checks are skipped. The fields hold 0 or 1, so the exclusive or flips them.
  for (int i = 0; i < kChecks; i++)
    if (w.checkButtons[size_t(i)].y != kHidden && w.checkButtons[size_t(i)].getMessage(msg))
      st.*kCheckField[i] ^= 1, w.dirty = 1;
  // No value is stored here: each slider was given its paramId at creation and works through that.
  for (_polzun& p : w.polzuns)
    if (p.y != kHidden) p.getMessage(msg);
}
