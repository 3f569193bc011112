// The chords that brushes, colour library entries and sliders carry besides
// the table: a brush chord switches to the brush (spring-loaded), a colour
// chord makes its colour the main colour, and a slider's chords step it down
// or up while held or, with the digit keys, set it to tenths of its range.
#include <algorithm>
#include <cmath>

#include "app/commands.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "brush/brush_globals.h"
#include "foundation/maths.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"
#include "ui/colour_state.h"
#include "panels/panels_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/slider.h"

using namespace keybint;

namespace {

// A slider's window and the custom panels, which may show copies of it.
void markSliderWindows(const _polzun& s) {
  markWndDirty(s.window);
  for (int w : {23, 27, 28})
    if (wnd && wnd[w].shown) markWndDirty(w);
}

// The parameters whose range wraps round (angles).
bool wrapsAround(int id) { return id == 9 || id == 10 || id == 127; }

}  // namespace

_polzun* _keyboard::getPointerOfPolzun(int id) {
  return findSliderOfParam(id, cmd::sliderCount(), cmd::sliderAt);
}

// ============================================================================
// Brushes
// ============================================================================

void _keyboard::sendCommandBrushes(bool keyDown) {
  if (irf && irf->modalOpen) return;
  const int n = std::min<int>(numberOfBrushes, int(brushf.size()));
  for (int i = 0; i < n; ++i) {
    if (!keyDown && !modifierHeld(false)) break;
    if (!chordHeldExactly(brushf[i].hotkey)) continue;
    const int row = cmd::brushListPosition(i);
    if (row == -1) continue;  // hidden from the list
    holdkeys.setBru(i);
    maintool = tool = kToolBrush;
    toolcursor = 3;
    const int before = currentBrush;
    cmd::brushChange(i);
    if (currentBrush == before) {
      if (irf) irf->brushListPos = row;
      cmd::centerSheetOnCur(11);
    }
    if (!(wacom && wacom->penDown) && irf) irf->pointerCaptured = 0;
    markWndDirty(15);
    markWndDirty(11);
    markWndDirty(0);
  }
}

// ============================================================================
// Colours
// ============================================================================

void _keyboard::sendCommandCollib(bool keyDown) {
  for (int i = 0; i < collib.getSize(); ++i) {
    if (!keyDown && !modifierHeld(false)) break;
    const _colorlib_color& e = collib.items[i];
    if (!chordHeldExactly(e.hotkey)) continue;
    collib.selected = i;
    uint8_t b[3];
    collibPickBytes(e, currentDocColourMode(), b);
    cmd::colorDop(b[0], b[1], b[2]);
    markWndDirty(62);
  }
}

// ============================================================================
// Sliders
// ============================================================================

uint8_t _keyboard::defkeypPressed_minus(int id) const {
  const _polzun* s = getPointerOfPolzun(id);
  return s ? chordHeldExactly(s->keyMinus) : 0;
}

uint8_t _keyboard::defkeypPressed_plus(int id) const {
  const _polzun* s = getPointerOfPolzun(id);
  return s ? chordHeldExactly(s->keyPlus) : 0;
}

void _keyboard::sendCommandPolzuns(bool keyDown) {
  // Fine adjustment starts where the pointer is when Shift goes down.
  if (irf) {
    if (!keys[kKeyShift]) irf->sliderFine = 0;
    if (keys[kKeyShift] && tool == kToolSliderDrag && !irf->sliderFine && wacom &&
        wacom->penDown && keyDown) {
      irf->sliderFine = 1;
      mousestartx = mousex;
    }
  }
  const int n = cmd::sliderCount();
  // The digit chord is a prefix of held keys; other keys may be held too, so
  // an empty digit chord lets the bare digits act.
  for (int i = 0; i < n; ++i) {
    _polzun* s = cmd::sliderAt(i);
    if (!s || !s->digitsOn) continue;
    bool held = true;
    for (uint8_t k : s->keyDigits.key) {
      if (k == kNoKey) break;
      if (k >= kKeyCount || !keys[k]) {
        held = false;
        break;
      }
    }
    if (!held) continue;
    for (int base : {kKeyDigit0, kKeyPadDigit0})
      for (int d = 0; d < 10; ++d)
        if (keys[base + d]) {
          if (irf) irf->dragIndex = s->paramId;
          polzunProp_123(d);
        }
  }
  for (int i = 0; i < n; ++i) {
    _polzun* s = cmd::sliderAt(i);
    if (s && chordHeldExactly(s->keyMinus) && defkeypPressed_minus(s->paramId)) {
      tool = kToolSliderStepDown;
      if (irf) {
        irf->dragIndex = s->paramId;
        irf->pointerCaptured = 1;
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    _polzun* s = cmd::sliderAt(i);
    if (s && chordHeldExactly(s->keyPlus) && defkeypPressed_plus(s->paramId)) {
      tool = kToolSliderStepUp;
      if (irf) {
        irf->dragIndex = s->paramId;
        irf->pointerCaptured = 1;
      }
    }
  }
}

void _keyboard::polzunProp_123(int d) {
  if (!irf) return;
  _polzun* s = getPointerOfPolzun(irf->dragIndex);
  if (!s) return;
  const float m = s->max;
  float v = float(d) * m / 10;
  if (s->exponential) v = float(d - 1) * (m * float(d - 1)) / 90;
  if (d == 0) v = m;
  ifm(v, 0.000001f, m);
  s->setParam(v);
  s->calculateParam();
  if (_polzun* again = getPointerOfPolzun(irf->dragIndex)) again->onEndMove();
  tool = maintool;
  irf->pointerCaptured = 0;
  markSliderWindows(*s);
}

namespace {

// One idle turn of a held step chord; the change per second does not depend
// on the frame rate.
double stepSlider(bool up) {
  if (!irf) return 0;
  _polzun* s = _keyboard::getPointerOfPolzun(irf->dragIndex);
  if (!s) return 0;
  const float m = s->max;
  const double perTurn = std::pow(double(s->speed), 1.5) / 150 * FPSherz;
  const float delta = float(perTurn) * m / 5;
  float v = s->value;
  if (up) {
    v += delta;
    if (wrapsAround(s->paramId) && v > m) v -= m;
  } else {
    v -= delta;
    if (wrapsAround(s->paramId) && v < 0) v += m;
  }
  ifm(v, 0.000001f, m);
  s->setParam(v);
  const double result = s->calculateParam();
  markSliderWindows(*s);
  return result;
}

}  // namespace

double _keyboard::polzunProp_minus() { return stepSlider(false); }
double _keyboard::polzunProp_plus() { return stepSlider(true); }

void _keyboard::endPolzunProp() {
  if (irf)
    if (_polzun* s = getPointerOfPolzun(irf->dragIndex)) s->onEndMove();
  tool = maintool;
  if (irf) irf->pointerCaptured = 0;
}
