// The brush's row of the tool options bar. Every draw derives the row from
// the current document's aids and the interface settings; the controls act
// on the document's symmetry, guides, ruler, saved states and kaleidoscope.
#include "ui/panels/options_bar/options_brush_row.h"

#include <algorithm>
#include <string>
#include <vector>

#include "aids/aids_settings.h"
#include "aids/guides.h"
#include "aids/kaleidoscope.h"
#include "aids/mirror.h"
#include "aids/ruler.h"
#include "aids/ruler_states.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/kaleidoscope/kaleidoscope_panel.h"
#include "panels/ruler_states/ruler_states_menu.h"
#include "platform/platform_globals.h"
#include "stroke/clone_source.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/panels/options_bar/options_bar.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace optionsbar::brushrow {

namespace {

// Twice the cut-off the click tests use: a widget parked at this y by the bar's layout and not
// placed again stays below kHidden / 2 and takes no messages.
constexpr float kHidden = -10000;

// The clone source follows the clone mode chosen in this row, and holds its
// live preview while a menu, dialog or popup is open.
const bool cloneSettingsShown = (cloneModeHook = [] { return irf ? int(irf->cloneMode) : 0; },
                                 cloneMenuOpenHook = [] { return irf && irf->modalOpen != 0; }, true);

// Gives null for no document array, an index out of range or a closed document. Index 0 counts as
// no document, since the test is cd > 0.
_DOCUMENT* current() { return doc && cd > 0 && cd < kDocumentCount && doc[cd].isOpen() ? &doc[cd] : nullptr; }

// What the aids of document d show now.
struct Aids {
  bool symmetry = false, guides = false, ruler = false;
  bool any() const { return symmetry || guides || ruler; }
};
// Symmetry is reported only when the mirror exists, so callers may use d->mirror without a test
// once a.symmetry is true. While seaml.on is set symmetry reads as off, even if the mirror's own
// flag is still on.
Aids aidsOf(const _DOCUMENT* d) {
  Aids a;
  if (!d) return a;
  a.symmetry = d->mirror && d->mirror->on && !seaml.on;
  a.guides = d->guidesMode == 1;
  a.ruler = d->ruler.active != 0;
  return a;
}

// currentBrush can be negative or past the end of brushf, so both bounds are tested before
// indexing.
bool cloneBrush() {
  return currentBrush >= 0 && size_t(currentBrush) < brushf.size() && brushf[size_t(currentBrush)].cloneMode;
}

// What the last layout drew beside the widgets.
struct Picture {
  float x, y, size;
  int icon;
};
struct Extras {
  std::vector<float> separators;
  std::vector<Picture> pictures;
  float labelX = 0, labelY = 0;  // "Source:" of the clone options
  bool cloneLabel = false;
  float secondLine = -1;
};
// Rebuilt from nothing by layout() and read by draw(), so a draw shows the positions of the latest
// layout.
Extras extras;

void place(_wnd& w, int index, float x, float y, float bw, float bh) {
  _button& b = w.buttons[size_t(index)];
  b.x = x, b.y = y, b.w = bw, b.h = bh;
}

// A measured width of 0 falls back to an estimate by characters, 6.2 px each without interface
// settings: ten characters then count as 62 px.
float labelWidth(const std::wstring& text) {
  const float m = getTextLengthW(text);
  return m > 0 ? m : (irf ? drawState.charWidth : 6.2f) * float(text.size());
}

// A check button as wide as its label + 38 (the disc and the gaps), or
// `room` more where a picture sits before the label. Returns its right edge.
float placeCheck(_wnd& w, int index, float x, float y, bool on, float room = 0) {
  _cheackbtn& c = w.checkButtons[size_t(index)];
  c.x = x, c.y = y, c.h = 15;
  c.labelOffset = 16 + room;
  c.w = labelWidth(c.text) + 38 + room;
  c.on = on;
  return x + c.w;
}

// The name is drawn in small type, hence the factor 0.8, and 64 px are left beside it. A name
// measuring 100 needs 144 px and so widens a slider asked to be 120; an unnamed slider keeps the
// asked width.
float placeSlider(_wnd& w, int index, float x, float y, float width) {
  _polzun& p = w.polzuns[size_t(index)];
  p.smallText = 1;
  const float name = p.name ? getTextLengthW(*p.name) : 0;
  p.x = x, p.y = y, p.w = std::max(width, 0.8f * name + 64), p.h = 30;
  return p.x + p.w;
}

// A drop-down field at least `width` wide, never too narrow for its text
// and the list arrow.
float placeItem(_wnd& w, int index, float x, float y, float width, const std::wstring& text) {
  _cheack& c = w.items[size_t(index)];
  // The needed width is cut to whole pixels: a text of 60.5 px gives 84, which beats a requested
  // 70.
  width = std::max(width, float(int(labelWidth(text) + 24)));
  c.x = x, c.y = y, c.w = width, c.h = 18;
  c.text = text;
  return x + width;
}

// Type 0 shares the default, so an unknown type is shown under the same name as type 0.
int rulerTypeText(int type) {
  switch (type) {
    case 1: return 428;
    case 2: return 429;
    case 3: return 431;
    default: return 427;
  }
}

// Indexed by irf->cloneMode. The field and its list both read this table, so the index picked in
// the list is the mode itself.
constexpr int kCloneSourceTexts[3] = {489, 490, 343};

void barChanged() { markWndDirty(kWndUp); }

// After an edit of the aids' geometry: a state when they are added by
// themselves.
void autoState() {
  if (aidsopt.autoState) {
    if (_DOCUMENT* d = current()) d->rulerStates.addState(*d, 0);
  }
}

// Hands over the remembered counts as whole numbers. The three aid switches call it after each
// click, whether the aid went on or off.
void firstUse(_DOCUMENT& d) {
  d.rulerStates.onThirstEnable(d, int(aidsopt.mirrorCount), int(aidsopt.ringCount));
}

// The symmetry counts: the copies are at least 1, the rings whole; both
// are kept for new symmetry too.
void setCount(_property _mirror::*field, float* remembered, float v, int low) {
  // The fraction is dropped before the lower bound applies: 0.6 copies become 0 and then 1, while
  // 0.6 rings stay 0.
  const int n = std::max(low, int(v));
  *remembered = float(n);
  if (_DOCUMENT* d = current(); d && d->mirror) {
    _property& p = d->mirror->*field;
    // The property's own maximum caps only the document's value. With a maximum of 10, a request
    // for 12 stores 10 in the mirror but leaves 12 remembered. A maximum of 0 or less means no
    // cap.
    p.val = p.val2 = float(std::min(n, int(p.max > 0 ? p.max : float(n))));
    // Has to follow the assignment, so that the mirror works from the new count.
    d->mirror->changeMaxMirrorsNumber();
  }
}
bool readCount(_property _mirror::*field, float remembered, _property& out) {
  if (_DOCUMENT* d = current(); d && d->mirror) {
    out = d->mirror->*field;
    return true;
  }
  // Without a document or mirror the slider still gets a value: the remembered count.
  out = {remembered, remembered, 0, 10};
  return true;
}
// setCount() adds no saved state itself; the state for a changed count is added here.
void countsDone() {
  if (_DOCUMENT* d = current(); d && d->mirror) d->mirror->changeMaxMirrorsNumber();
  autoState();
}

// An aid line setting: 0..1, never below 0.04.
template <float _aidsettings::*Field>
void bindLineSetting(int param) {
  // The setting is a template argument, so the two lambdas capture nothing and each instantiation
  // is tied to one field of aidsopt.
  setSliderHook(param, {[](_property& out) {
                          out = {aidsopt.*Field, aidsopt.*Field, 0, 1};
                          return true;
                        },
                        [](float v) { aidsopt.*Field = std::clamp(v, 0.04f, 1.0f); }, nullptr});
}

}  // namespace

void create(_wnd& w) {
  struct Stock {
    int index, icon;
    bool toggle;
  };
  static constexpr Stock kStock[] = {
      {kBtnSymmetry, 92, true},      {kBtnGuides, 42, true},       {kBtnLock, 89, true},
      {kBtnRuler, 105, true},        {kBtnStatePrevious, 108, false}, {kBtnStateNext, 109, false},
      {kBtnStateSave, 112, false},   {kBtnStateDelete, 4, false},  {kBtnStatesMenu, 14, false},
      {kBtnKaleidoscope, 140, true}, {kBtnAidSnap, 139, true},
  };
  // The reset and antialias buttons are not in this table; the row only places them and sets their
  // frame and pressed state.
  for (const Stock& s : kStock) {
    _button& b = w.buttons[size_t(s.index)];
    b.icon = s.icon;
    b.toggle = s.toggle;
  }
  // These stay frameless whether docked or not, so one setting is enough. The buttons whose frame
  // depends on docking are set again in each layout.
  for (int b : {int(kBtnStatePrevious), int(kBtnStateNext), int(kBtnStateSave), int(kBtnStateDelete),
                int(kBtnStatesMenu), int(kBtnAidSnap)})
    w.buttons[size_t(b)].frameless = 1;
  bindLineSetting<&_aidsettings::opacity>(w.polzuns[kSliderLineOpacity].paramId);
  bindLineSetting<&_aidsettings::guidesDepth>(w.polzuns[kSliderGuidesDepth].paramId);
  // Both counts share the same read and write functions and differ in their lowest value: one
  // copy, but no rings at all is allowed.
  setSliderHook(w.polzuns[kSliderCopies].paramId,
                {[](_property& out) { return readCount(&_mirror::count, aidsopt.mirrorCount, out); },
                 [](float v) { setCount(&_mirror::count, &aidsopt.mirrorCount, v, 1); }, countsDone});
  setSliderHook(w.polzuns[kSliderRings].paramId,
                {[](_property& out) { return readCount(&_mirror::ringCount, aidsopt.ringCount, out); },
                 [](float v) { setCount(&_mirror::ringCount, &aidsopt.ringCount, v, 0); }, countsDone});
}

float layout(_wnd& w, bool docked, float x, float* extra) {
  extras = Extras();
  const _DOCUMENT* d = current();
  const Aids a = aidsOf(d);
  // The brush's picture, then the three switches.
  extras.pictures.push_back({x + 5, 5, 32, 48});
  x += 40;
  // Places a square button 5 px right of the running x and moves x to its right edge: from 40, a
  // 32 px button sits at 45 and leaves x at 77.
  auto button = [&](int b, float size, float y, bool on) {
    place(w, b, x + 5, y, size, size);
    w.buttons[size_t(b)].pressed = on;
    x += 5 + size;
  };
  // Docked, the switches, the reset, lock and kaleidoscope buttons and the
  // antialias switch are frameless.
  for (int b : {int(kBtnSymmetry), int(kBtnGuides), int(kBtnRuler), int(kBtnReset), int(kBtnLock),
                int(kBtnKaleidoscope), int(kBtnAntialias)})
    w.buttons[size_t(b)].frameless = docked || b == kBtnReset || b == kBtnAntialias;
  // Left unplaced while seaml.on is set, so the switch keeps its hidden position; message() tests
  // the same flag.
  if (!seaml.on) button(kBtnSymmetry, 32, 5, a.symmetry);
  button(kBtnGuides, 32, 5, a.guides);
  button(kBtnRuler, 32, 5, a.ruler);
  if (a.ruler && d) {
    x = placeItem(w, kItemRulerType, x + 10, 12, 70, locText(rulerTypeText(d->ruler.type)));
    // This button and the guides' snap check button both show d->guides.magnet, so a click on
    // either changes one shared flag.
    button(kBtnAidSnap, 28, 8, d->guides.magnet != 0);
  }
  if (a.any() && d) {
    x = placeSlider(w, kSliderLineOpacity, x + 10, 6, 120);
    if (a.guides) {
      x = placeSlider(w, kSliderGuidesDepth, x + 8, 6, 120);
      x = placeCheck(w, kCheckGuidesSnap, x + 10, 14, d->guides.magnet != 0);
    }
    x += 3;
    button(kBtnReset, 22, 11, false);
    button(kBtnLock, 22, 11, aidsopt.locked != 0);
  }
  if (a.symmetry && d) {
    // Docked on the same line; floating on a second line.
    float gx = x, gy = 0;
    if (!docked) {
      // The caller's extra height is only ever raised, and gx starts again from the left edge for
      // the new line.
      extras.secondLine = kRowHeight;
      *extra = std::max(*extra, kRowHeight);
      gx = 0, gy = kRowHeight;
    }
    const _mirror& m = *d->mirror;
    gx = placeSlider(w, kSliderCopies, gx + 10, gy + 6, 120);
    gx = placeSlider(w, kSliderRings, gx + 8, gy + 6, 120);
    // The check button is lit for mode 0, not for a non-zero mode.
    const float c1 = placeCheck(w, kCheckMirrorMode, gx + 10, gy + 4, m.mode == 0);
    const float c2 = placeCheck(w, kCheckScaleRings, gx + 10, gy + 22, m.scaleRings != 0);
    const float c3x = std::max(c1, c2) + 10;
    // The extra 22 px make room for the picture: it starts at c3x + 22 and is 16 wide, ending at
    // c3x + 38, where the label offset of 16 + 22 begins.
    placeCheck(w, kCheckDistance, c3x, gy + 4, m.distSource != 0, 22);
    extras.pictures.push_back({c3x + 22, gy + 4, 16, 42});
    gx = w.checkButtons[kCheckDistance].x + w.checkButtons[kCheckDistance].w;
    // When floating, these controls lie on the second line, so the first line carries on from the
    // x it had before them.
    if (docked) x = gx;
  }
  if (a.any() && d) {
    extras.separators.push_back(x + 8);
    x += 8;
    button(kBtnStatePrevious, 22, 11, false);
    button(kBtnStateNext, 22, 11, false);
    // With automatic states the save and delete buttons stay hidden, and message() skips them by
    // the same test.
    if (!aidsopt.autoState) {
      button(kBtnStateSave, 22, 11, false);
      button(kBtnStateDelete, 22, 11, false);
    }
    button(kBtnStatesMenu, 22, 11, false);
    extras.separators.push_back(x + 8);
    x += 8;
  }
  // An active ruler does not hide the clone options; only guides and symmetry do.
  if (!a.guides && !a.symmetry && cloneBrush()) {
    extras.pictures.push_back({x + 8, 5, 32, 114});
    x += 40;
    // sourceKind holds one value for both check buttons: 2 lights the first, 1 the second, and 0
    // neither, so they can't be lit together.
    const float r1 = placeCheck(w, kCheckCloneReference, x + 8, 4, myclone.sourceKind == 2);
    const float r2 = placeCheck(w, kCheckCloneAll, x + 8, 22, myclone.sourceKind == 1);
    x = std::max(r1, r2);
    extras.cloneLabel = true;
    // The label is centred on the field beside it: top 12, half of its height 18, and 4.5 more for
    // the text, giving 25.5.
    extras.labelX = x + 10, extras.labelY = 12 + 9 + 4.5f;
    x += 10 + labelWidth(locText(509)) + 6;
    const int source = irf ? std::clamp(int(irf->cloneMode), 0, 2) : 0;
    x = placeItem(w, kItemCloneSource, x, 12, 80, locText(kCloneSourceTexts[source]));
  }
  button(kBtnKaleidoscope, 32, 5, d && d->kalei.on);
  // Lit while antialiasing is off, the reverse of the flag.
  button(kBtnAntialias, 18, 12, !brushAntialiasing);
  return x;
}

void draw(_wnd& w) {
  const _rgbaf line = irf ? irf->themeColors[kThemeGRAY] : _rgbaf{0.5f, 0.5f, 0.5f, 1};
  for (float x : extras.separators) drawRectSimple(x, 5, 1, 32, line);
  // A value of -1 means there is no second line, as when docked or without symmetry.
  if (extras.secondLine > 0) {
    drawRectSimple(0, extras.secondLine, w.w, 1, line);
  }
  const _rgbaf icon = irf ? irf->themeColors[kThemeLIGHTWHITE] : _rgbaf{1, 1, 1, 1};
  for (const Picture& p : extras.pictures) drawRectTextured(p.x, p.y, p.size, p.size, icon, p.icon);
  if (extras.cloneLabel) drawText(extras.labelX, extras.labelY, 1, icon, locText(509));
}

namespace {

// The position is tested first, so a hidden button never receives the message. The check button
// and item versions below work the same way.
bool clicked(_wnd& w, int index, unsigned msg) {
  _button& b = w.buttons[size_t(index)];
  return b.y > kHidden / 2 && b.getMessage(msg);
}
bool checkClicked(_wnd& w, int index, unsigned msg) {
  _cheackbtn& c = w.checkButtons[size_t(index)];
  return c.y > kHidden / 2 && c.getMessage(msg);
}
bool itemClicked(_wnd& w, int index, unsigned msg) {
  _cheack& c = w.items[size_t(index)];
  return c.y > kHidden / 2 && c.getMessage(msg);
}

}  // namespace

bool message(_wnd& w, unsigned msg) {
  // Handled before the document test because the flag belongs to no document. Returning true also
  // keeps the bar from flipping the selection's antialias setting, which uses the same button.
  if (clicked(w, kBtnAntialias, msg)) {
    brushAntialiasing = !brushAntialiasing;
    barChanged();
    return true;
  }
  _DOCUMENT* d = current();
  if (!d) return false;
  // Taken once, before any change. It can't go stale, because each branch that changes an aid
  // returns straight away.
  const Aids a = aidsOf(d);
  // May be null; only a.symmetry guarantees a mirror.
  _mirror* m = d->mirror;
  if (a.ruler && clicked(w, kBtnAidSnap, msg)) {
    d->guides.magnet ^= 1;
    barChanged();
    return true;
  }
  if (a.any() && clicked(w, kBtnReset, msg)) {
    if (a.guides) d->guides.resetToDefault();
    // Ruler and symmetry can be on together, and then only the ruler is reset; a second aid's
    // position is left as it was.
    if (a.ruler) d->ruler.resetPositionLocal();
    else if (a.symmetry) m->resetPosition();
    autoState();
    return true;
  }
  if (a.any() && clicked(w, kBtnLock, msg)) {
    aidsopt.locked ^= 1;
    barChanged();
    return true;
  }
  if (a.symmetry) {
    // Assumes a hit and is cleared by the last else, so the three options share the update below.
    bool changed = true;
    if (checkClicked(w, kCheckMirrorMode, msg)) m->mode = m->mode == 0 ? 1 : 0;
    else if (checkClicked(w, kCheckScaleRings, msg)) m->scaleRings ^= 1;
    else if (checkClicked(w, kCheckDistance, msg)) m->distSource ^= 1;
    else changed = false;
    if (changed) {
      m->changeMaxMirrorsNumber();
      barChanged();
      return true;
    }
  }
  if (clicked(w, kBtnRuler, msg)) {
    d->ruler.active = !d->ruler.active;
    // Switching the ruler on turns the guides off but leaves symmetry alone.
    if (d->ruler.active) d->guidesMode = -1;
    firstUse(*d);
    barChanged();
    return true;
  }
  if (clicked(w, kBtnKaleidoscope, msg)) {
    d->kalei.on = !d->kalei.on;
    // Called after the flip, so the panel follows the new state.
    kaleipanel::showForBar(d->kalei.on != 0);
    barChanged();
    return true;
  }
  if (a.any()) {
    for (int b : {int(kBtnStatePrevious), int(kBtnStateNext)})
      if (clicked(w, b, msg)) {
        // The second argument is true for the previous state and false for the next.
        d->rulerStates.changeState(*d, b == kBtnStatePrevious);
        barChanged();
        return true;
      }
    if (!aidsopt.autoState && clicked(w, kBtnStateSave, msg)) {
      d->rulerStates.addState(*d, 0);
      return true;
    }
    if (!aidsopt.autoState && clicked(w, kBtnStateDelete, msg)) {
      d->rulerStates.deleteState(*d);
      barChanged();
      return true;
    }
    if (clicked(w, kBtnStatesMenu, msg)) {
      rulerstates::open(int(mousex) - 50, int(mousey));
      return true;
    }
  }
  // Symmetry excludes the guides, not the ruler. Without a mirror nothing is switched, though
  // firstUse() still runs.
  if (!seaml.on && clicked(w, kBtnSymmetry, msg)) {
    if (m) {
      m->on = !m->on;
      if (m->on) d->guidesMode = -1;
    }
    firstUse(*d);
    barChanged();
    return true;
  }
  if (clicked(w, kBtnGuides, msg)) {
    // Only -1 switches the guides on, which also turns off symmetry and the ruler; any other value
    // goes to -1.
    if (d->guidesMode == -1) {
      d->guidesMode = 1;
      if (m) m->on = 0;
      d->ruler.active = 0;
    } else {
      d->guidesMode = -1;
    }
    firstUse(*d);
    barChanged();
    return true;
  }
  if (!a.symmetry && !a.ruler && a.guides && checkClicked(w, kCheckGuidesSnap, msg)) {
    d->guides.magnet ^= 1;
    barChanged();
    return true;
  }
  if (a.ruler && itemClicked(w, kItemRulerType, msg) && irf) {
    // The list is opened first and then filled. The order of its entries matters, because answer()
    // stores the picked index as the ruler's type.
    openListUnder(w, kItemRulerType, 150, kTagRulerType);
    for (int t : {427, 428, 430, 432}) irf->combobox.addItem(locText(t));
    return true;
  }
  // The clone options, while neither guides nor symmetry are on.
  if (!a.guides && !a.symmetry && cloneBrush()) {
    if (checkClicked(w, kCheckCloneReference, msg)) {
      // A click on the lit option returns to 0; a click on the other one replaces the current
      // kind.
      myclone.sourceKind = myclone.sourceKind == 2 ? 0 : 2;
      barChanged();
      return true;
    }
    if (checkClicked(w, kCheckCloneAll, msg)) {
      myclone.sourceKind = myclone.sourceKind == 1 ? 0 : 1;
      barChanged();
      return true;
    }
    if (itemClicked(w, kItemCloneSource, msg) && irf) {
      openListUnder(w, kItemCloneSource, 150, kTagCloneSource);
      for (int t : kCloneSourceTexts) irf->combobox.addItem(locText(t));
      return true;
    }
  }
  // Not taken: the bar goes on to offer the message to its other controls.
  return false;
}

bool answer(int tag, int pick) {
  if (tag == kTagRulerType) {
    _DOCUMENT* d = current();
    // A cancelled list gives -1, which changes no type and adds no state, yet the answer still
    // counts as taken because the tag is this row's.
    if (pick >= 0 && pick <= 3 && d) {
      d->ruler.type = pick;
      autoState();
    }
    barChanged();
    return true;
  }
  if (tag == kTagCloneSource) {
    // The clone source reads this value through cloneModeHook, so the choice needs no further
    // call.
    if (pick >= 0 && pick <= 2 && irf) irf->cloneMode = pick;
    barChanged();
    return true;
  }
  return false;
}

}  // namespace optionsbar::brushrow
