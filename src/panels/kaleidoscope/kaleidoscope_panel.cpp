// The kaleidoscope panel (window 70). Every option is written at once into
// the current document's kaleidoscope; the panel keeps no copy of them.
#include "panels/kaleidoscope/kaleidoscope_panel.h"

#include <algorithm>
#include <string>

#include "aids/kaleidoscope.h"
#include "aids/kaleidoscope_pattern.h"
#include "colourcorrection/fraw.h"
#include "deform/liquify.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "filters/filter_activity.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace kaleipanel {

namespace {

// A y this far up also serves as the mark for a widget that is not placed. Drawing and input test
// against half of it, -5000, rather than for equality.
constexpr float kHidden = -10000;
constexpr int kButtonCount = 10;
constexpr int kSourceTag = 0;

// Placed on its first draw of the run, under the options bar's button.
bool firstDraw = true;
// The slider points at this string, so it must live as long as the panel.
std::wstring sliderName;

// Null when there is no open document at cd. Index 0 never counts as current, so callers handle it
// like having no document.
_DOCUMENT* current() { return doc && cd > 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd] : nullptr; }

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

}  // namespace

// Hiding the panel here leaves the document's kaleidoscope running, whereas close also switches it
// off.
void showForBar(bool on) {
  if (!wnd) return;
  _wnd& w = wnd[kWndKalei];
  if (!on) {
    w.shown = 0;
    return;
  }
  w.shown = 1;
  w.dirty = 1;
  swapArrange(w.z);
}

// Works without a document too: the panel is hidden and the options bar redrawn, and only the
// switching off and the refresh are skipped.
void close(_wnd& w) {
  w.shown = 0;
  if (_DOCUMENT* d = current()) d->kalei.on = 0;
  markWndDirty(kWndUp);
  if (_DOCUMENT* d = current()) d->refresh();
}

// True while a cut, a stroke, a pending rebuild, liquify, a colour correction, a filter preview or
// the colour range window is busy. Only Apply consults it; the other options stay usable
// meanwhile.
bool applyRefused(const _DOCUMENT& d) {
  const bool colourRange = wnd && wnd[kWndColorRange].shown;
  return d.cut.active || d.canvas.strokeActive.load() || d.rebuildUnder || liq.active ||
         (fraw && fraw->running) || filterPreviewOpen() || colourRange;
}

void snapOn(_DOCUMENT& d) {
  // The handle's position is copied before snapping, so the snap is given a separate grab point
  // and not a reference into the document's own state.
  _vec2d grab = d.kalei.handle;
  d.kalei.angleSnap = 1;
  kaleiSnapHandle(d.kalei, grab);
}

}  // namespace kaleipanel

using namespace kaleipanel;

void createObj_Kalei(_wnd& w) {
  w.shown = 0;
  w.x = 500, w.y = 200, w.w = 256, w.h = 500;
  w.createStandart(kButtonCount);
  // Only grows the list, so the buttons made by createStandart keep their places at the front.
  if (w.buttons.size() < size_t(kButtonCount)) w.buttons.resize(kButtonCount);
  struct Stock {
    int index, icon;
    bool toggle;
  };
  static constexpr Stock kStock[] = {
      {kBtnMode0, 140, true}, {kBtnMode1, 141, true}, {kBtnApply, -1, false}, {kBtnSnap, 86, true},
      {kBtnLock, 89, true},   {kBtnReset, 90, true},  {kBtnOutline, 26, true},
  };
  for (const Stock& s : kStock) {
    _button& b = w.buttons[size_t(s.index)];
    b.owner = w.id, b.index = s.index;
    b.icon = s.icon, b.toggle = s.toggle, b.hasText = 0;
    // Hidden until the first layout, so that no button can be clicked at a position it has not
    // been given yet.
    b.y = kHidden;
  }
  w.buttons[kBtnApply].hasText = 1;
  w.buttons[kBtnApply].text = text(617);
  w.checkButtons.resize(2);
  const int checks[2] = {344, 660};
  for (int i = 0; i < 2; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(checks[i]), c.y = kHidden;
  }
  w.items.resize(2);
  _cheack& dup = w.items[kItemDuplicate];
  dup.owner = w.id, dup.index = kItemDuplicate, dup.text = text(659), dup.icon = 142, dup.y = kHidden;
  _cheack& source = w.items[kItemSource];
  source.owner = w.id, source.index = kItemSource, source.icon = 33, source.iconRight = 1;
  source.checkable = 0, source.framed = 1, source.y = kHidden;
  w.polzuns.resize(1);
  _polzun& p = w.polzuns[0];
  sliderName = text(342);
  p.paramId = kSegmentsParam, p.index = 0, p.window = int16_t(w.id), p.name = &sliderName, p.y = kHidden;
  // The segment pairs: whole, at least one.
  setSliderHook(kSegmentsParam, {[](_property& out) {
                                   // Without a document the hook reports failure and leaves out
                                   // unset. The bounds 1 and 16 must match the clamp in the setter
                                   // below.
                                   _DOCUMENT* d = current();
                                   if (!d) return false;
                                   out = {d->kalei.pairs, d->kalei.pairs, 1, 16};
                                   return true;
                                 },
                                 [](float v) {
                                   if (_DOCUMENT* d = current()) {
                                     // A value of 0.4 is stored as 1 and one of 20 as 16, so the
                                     // document never receives a count outside the slider's range
                                     // from here.
                                     d->kalei.pairs = std::clamp(v, 1.0f, 16.0f);
                                     d->refresh();
                                   }
                                 },
                                 nullptr});
}

void drawObjects_Kalei(_wnd& w) {
  if (w.buttons.size() < size_t(kButtonCount) || w.polzuns.empty() || w.items.size() < 2 || w.checkButtons.size() < 2)
    return;
  _DOCUMENT* d = current();
  // A copy, with defaults when no document is open, so the panel can still be laid out. Drawing
  // therefore never changes the document.
  const _kalei k = d ? d->kalei : _kalei();
  // 200 wide, or wider where the language's words need it.
  auto need = [](const std::wstring& t) {
    const float m = getTextLengthW(t);
    // When measuring gives no width, it is estimated per character: ten characters at 6.2 make 62.
    return m > 0 ? m : (irf ? drawState.charWidth : 6.2f) * float(t.size());
  };
  // The duplication item's picture and the check buttons' discs stand
  // before their words.
  const float half = std::max(need(w.items[kItemDuplicate].text), need(w.checkButtons[kCheckMirrorCells].text)) + 38;
  // The duplication row needs two equal halves. If the longer text is 70 wide, half is 108 and the
  // row asks for 2 * (108 + 13) = 242, which beats the minimum of 200. Truncating to int keeps the
  // edges on whole units.
  const float W = float(int(std::max({200.0f, 2 * (half + 13), need(w.checkButtons[kCheckMirror].text) + 120,
                                      std::max(need(text(661)), need(text(662))) + 60})));
  const float applyW = std::max(60.0f, float(int(need(w.buttons[kBtnApply].text) + 16)));
  w.w = W;
  w.h = k.mode == 1 ? 180 : 236;
  // The bar's inner coordinates are multiplied by its scale before being added to its position: a
  // button at 400 on a bar at 0 with scale 1.5 puts the panel at 600. Once done, later draws leave
  // the position alone.
  if (firstDraw && wnd) {
    const _wnd& bar = wnd[kWndUp];
    const float s = Scale(kWndUp);
    if (bar.buttons.size() > 52) w.x = bar.x + s * bar.buttons[52].x;
    w.y = bar.y + s * bar.h;
    firstDraw = false;
  }
  // Everything is hidden first and only what the current mode uses is placed again, so a widget
  // left over from the other mode can neither be drawn nor clicked. Buttons 0 to 2 are left out
  // and keep their own positions.
  for (size_t i = 3; i < w.buttons.size(); ++i) w.buttons[i].y = kHidden;
  for (_cheackbtn& c : w.checkButtons) c.y = kHidden;
  for (_cheack& c : w.items) c.y = kHidden;
  w.polzuns[0].y = kHidden;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  const float T = w.captionH;
  // The pressed look is set from the document's values on each draw, so the buttons hold no state
  // that could drift from it.
  auto place = [&](int i, float x, float y, float bw, float bh, bool on) {
    _button& b = w.buttons[size_t(i)];
    b.x = x, b.y = y, b.w = bw, b.h = bh, b.pressed = on;
  };
  // The pair is centred with a gap of 10: at a width of 200 the buttons start at 67 and 105.
  place(kBtnMode0, float(int(W / 2 - 28 - 5)), T + 10, 28, 28, k.mode == 0);
  place(kBtnMode1, float(int(W / 2 + 5)), T + 10, 28, 28, k.mode == 1);
  const float row = T + 10 + 28 + 10;
  _cheackbtn& mirror = w.checkButtons[kCheckMirror];
  // At a width of 200 this ends at 110, just before the outline button at 111. The four icons
  // follow in steps of 21, so adding another means shortening this box.
  mirror.x = 10, mirror.y = row, mirror.w = W - 100, mirror.h = 16, mirror.on = k.segmentFlag;
  place(kBtnSnap, W - 47, row, 16, 16, k.angleSnap != 0);
  place(kBtnLock, W - 26, row, 16, 16, k.handlesFixed != 0);
  place(kBtnReset, W - 68, row, 16, 16, k.handlesFixed != 0);
  place(kBtnOutline, W - 89, row, 16, 16, k.drawOutline != 0);
  float last = row + 16;
  if (k.mode == 0) {
    _polzun& p = w.polzuns[0];
    p.x = 10, p.y = row + 16 + 10, p.w = W - 20, p.h = 25;
    _cheack& dup = w.items[kItemDuplicate];
    dup.x = 10, dup.y = p.y + p.h + 10, dup.w = W / 2 - 13, dup.h = 18, dup.checked = k.duplicate;
    last = dup.y + dup.h;
    if (k.duplicate) {
      _cheackbtn& cells = w.checkButtons[kCheckMirrorCells];
      // The two halves leave a gap of 6 in the middle: at a width of 200 the left one spans 10..97
      // and the right one 103..190.
      cells.x = W / 2 + 3, cells.y = dup.y + 2, cells.w = W - 10 - cells.x, cells.h = 16;
      cells.on = k.duplicateFlag;
    }
  }
  // The divider follows the last row placed. Below the caption height T it lies at T + 137 in mode
  // 0 and at T + 74 in mode 1, which is why the two modes have different window heights.
  const float line = last + 10;
  _cheack& source = w.items[kItemSource];
  source.x = 20, source.y = line + 12, source.w = W - 40, source.h = 16;
  source.text = text(k.listChoice == 1 ? 662 : 661);
  place(kBtnApply, float(int(W / 2 - applyW / 2)), w.h - 15 - 20, applyW, 20, false);
  // A layout pass ends here, with all positions set for hit testing and nothing painted.
  if (w.layoutOnly) return;
  if (draw && irf) drawRectSimple(0, T, W, w.h - T, w.bodyColor);
  w.drawCaption();
  // Comes after the caption, so a collapsed panel still shows its title bar.
  if (w.collapsed || !draw) return;
  if (irf) drawRazdelitel(10, line, W - 10, line, irf->themeColors[kThemeGRAY], 1);
  for (size_t i = 3; i < w.buttons.size(); ++i)
    if (w.buttons[i].y > kHidden / 2) w.buttons[i].draw();
  for (_cheackbtn& c : w.checkButtons)
    if (c.y > kHidden / 2) c.draw();
  for (_cheack& c : w.items)
    if (c.y > kHidden / 2) c.draw();
  if (w.polzuns[0].y > kHidden / 2) w.polzuns[0].draw();
}

void getMessage_Kalei(_wnd& w, unsigned msg) {
  if (w.buttons.size() < size_t(kButtonCount) || w.polzuns.empty() || w.items.size() < 2 || w.checkButtons.size() < 2)
    return;
  if (w.buttons[0].getMessage(msg)) return close(w);
  w.getMessageStandart(msg);
  // The standard handling may have hidden the window, in which case the message must not reach the
  // options.
  if (!w.shown) return;
  if (msg == kMsgCancel) return close(w);
  _DOCUMENT* d = current();
  if (!d) return;
  _kalei& k = d->kalei;
  // The position is tested first, so a hidden button is never handed the message.
  auto clicked = [&](int i) { return w.buttons[size_t(i)].y > kHidden / 2 && w.buttons[size_t(i)].getMessage(msg); };
  auto changed = [&] {
    w.dirty = 1;
    d->refresh();
  };
  // The combobox is shared, so both the owner and the tag must match before its result is read.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id && irf->combobox.tag == kSourceTag) {
    irf->modalOpen = 0;
    // Results other than the two entries, such as a cancelled list, keep the earlier choice. Only
    // the panel is redrawn; the document is not refreshed.
    if (irf->combobox.result == 0 || irf->combobox.result == 1) k.listChoice = irf->combobox.result;
    w.dirty = 1;
    return;
  }
  if (w.items[kItemSource].getMessage(msg) && irf) {
    openListUnder(w, kItemSource, 200, kSourceTag);
    // The entries' order gives the stored value: 661 is choice 0 and 662 is choice 1, the same
    // pairing the drawing code uses for the caption.
    irf->combobox.addItem(text(661));
    irf->combobox.addItem(text(662));
    return;
  }
  if (w.checkButtons[kCheckMirror].getMessage(msg)) return k.segmentFlag ^= 1, changed();
  if (clicked(kBtnSnap)) {
    // Switching off only clears the flag, while switching on goes through snapOn so that the
    // handle is snapped at once.
    if (k.angleSnap) k.angleSnap = 0;
    else snapOn(*d);
    return changed();
  }
  if (clicked(kBtnOutline)) return k.drawOutline ^= 1, changed();
  if (clicked(kBtnReset)) return k.resetPosition(cd), changed();
  if (clicked(kBtnLock)) return k.handlesFixed ^= 1, changed();
  // The slider and the duplication options belong to mode 0. The slider gets its messages without
  // a position test, so this check alone keeps it quiet in mode 1.
  if (k.mode == 0) {
    w.polzuns[0].getMessage(msg);
    if (w.items[kItemDuplicate].y > kHidden / 2 && w.items[kItemDuplicate].getMessage(msg))
      return k.duplicate ^= 1, changed();
    if (k.duplicate && w.checkButtons[kCheckMirrorCells].y > kHidden / 2 &&
        w.checkButtons[kCheckMirrorCells].getMessage(msg))
      return k.duplicateFlag ^= 1, changed();
  }
  for (int mode : {0, 1})
    if (clicked(mode == 0 ? kBtnMode0 : kBtnMode1)) {
      // Clicking the mode already in use acts as a switch-off: close hides the panel and ends the
      // kaleidoscope.
      if (k.mode == mode) return close(w);
      k.mode = mode;
      return changed();
    }
  // The refusal is checked first, so a click in that state never reaches the button. Confirming
  // has to come before close, which turns the document's kaleidoscope off.
  if (!applyRefused(*d) && clicked(kBtnApply)) {
    kaleiConfirm(*d);
    close(w);
  }
}
