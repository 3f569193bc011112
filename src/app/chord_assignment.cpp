// Giving a table entry, a brush, a colour library entry or a slider a new
// chord from the held keys, and removing the same chord from every other
// owner so that one chord runs one thing.
//
// Chords are compared as sets of keys: a chord recorded from held keys is in
// ascending order while several defaults are not ({123, 65} is Cmd+z), and
// the same keys in another order would otherwise fire two commands.
#include <algorithm>
#include <string>

#include "app/commands.h"
#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_internal.h"
#include "brush/brush_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "panels/colour_library.h"
#include "panels/panels_globals.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/slider.h"

using namespace keybint;

namespace {

// The user agrees to take the chord from the named owner.
bool askTakeChord(const std::wstring& owner) {
  const std::wstring text =
      std::wstring(locText(674)) + L" '" + owner + L"'. " + locText(675);
  return MessageBoxMy(0, text.c_str(), L"Corvendale", 4) == 1;
}

bool sameChord(const _definekeybase& a, const _definekeybase& b) {
  return _keyboard::compareDefkeys(a, b);
}

int brushCount() { return std::min<int>(numberOfBrushes, int(brushf.size())); }

int targetEntry() { return irf ? irf->dragIndex : -1; }

// The slider being defined (its parameter id is the target field) and the
// chord of the kind `tool` defines.
_polzun* definedSlider() { return irf ? _keyboard::getPointerOfPolzun(irf->dragIndex) : nullptr; }

_definekeybase* definedSliderChord(_polzun* s) {
  if (!s) return nullptr;
  if (tool == kToolDefineSliderDown) return &s->keyMinus;
  if (tool == kToolDefineSliderUp) return &s->keyPlus;
  if (tool == kToolDefineSliderDigits) return &s->keyDigits;
  return nullptr;
}

void endDefinition() {
  tool = maintool;
  if (irf) irf->pointerCaptured = 0;
}

}  // namespace

// ============================================================================
// Recording
// ============================================================================

void _keyboard::recordHeldChord(_definekeybase& target) const { target = heldChord(); }

// The keys of one press during a definition: Return ends it (the caller runs
// the conflict check and reports true), Escape empties the chord, any other
// press records the held keys.
bool _keyboard::definitionKeys(_definekeybase& target, int window, bool clearOnEscape) {
  markWndDirty(window);
  if (keys[kKeyReturn]) return true;
  if (keys[kKeyEsc]) {
    if (clearOnEscape) target.clear();
    endDefinition();
    return false;
  }
  recordHeldChord(target);
  return false;
}

void _keyboard::defNewKey() {
  const int t = targetEntry();
  if (t < 0 || t >= kHotkeyCount) {
    markWndDirty(21);
    endDefinition();
    return;
  }
  const bool escape = keys[kKeyEsc] && !keys[kKeyReturn];
  if (definitionKeys(entries[t].chord, 21, true)) {
    if (sovpadenie(entries[t].chord, true, true)) entries[t].chord.clear();
    endDefinition();
  } else if (escape) {
    cmd::keepShortcutsOpen();
  }
}

void _keyboard::defNewKeyb() {
  if (currentBrush < 0 || currentBrush >= brushCount()) {
    markWndDirty(11);
    endDefinition();
    return;
  }
  if (definitionKeys(brushf[currentBrush].hotkey, 11, true)) {
    if (sovpadenieb(brushf[currentBrush].hotkey, true, true)) brushf[currentBrush].hotkey.clear();
    endDefinition();
  }
}

void _keyboard::defNewKeyc() {
  if (collib.selected < 0 || collib.selected >= collib.getSize()) {
    markWndDirty(62);
    endDefinition();
    return;
  }
  _definekeybase& chord = collib.items[collib.selected].hotkey;
  if (definitionKeys(chord, 62, true)) {
    // Refused: the colour gives its new chord up rather than share it.
    if (sovpadeniec(chord, true, true)) chord.clear();
    endDefinition();
  }
}

// The three slider kinds differ only in the chord `tool` names.
void _keyboard::defNewKeyp_minus() { defNewKeyp_123(); }
void _keyboard::defNewKeyp_plus() { defNewKeyp_123(); }

void _keyboard::defNewKeyp_123() {
  _definekeybase* chord = definedSliderChord(definedSlider());
  if (!chord) {
    markWndDirty(46);
    endDefinition();
    return;
  }
  if (definitionKeys(*chord, 46, true)) {
    // Refused: the slider gives its new chord up rather than share it.
    if (sovpadeniep(*chord, true, true)) chord->clear();
    endDefinition();
  }
}

void _keyboard::finishDefinitionOnRelease() {
  switch (tool) {
    case kToolDefineHotkey: {
      const int t = targetEntry();
      if (t >= 0 && t < kHotkeyCount && sovpadenie(entries[t].chord, true, true))
        entries[t].chord.clear();
      endDefinition();
      markWndDirty(21);
      break;
    }
    case kToolDefineBrushKey:
      if (currentBrush >= 0 && currentBrush < brushCount() &&
          sovpadenieb(brushf[currentBrush].hotkey, true, true))
        brushf[currentBrush].hotkey.clear();
      endDefinition();
      markWndDirty(11);
      break;
    case kToolDefineColourKey:
      if (collib.selected >= 0 && collib.selected < collib.getSize()) {
        _definekeybase& chord = collib.items[collib.selected].hotkey;
        if (sovpadeniec(chord, true, true)) chord.clear();
      }
      endDefinition();
      markWndDirty(62);
      break;
    case kToolDefineSliderDown:
    case kToolDefineSliderUp:
    case kToolDefineSliderDigits:
      if (_definekeybase* chord = definedSliderChord(definedSlider()))
        if (sovpadeniep(*chord, true, true)) chord->clear();
      endDefinition();
      markWndDirty(46);
      break;
    default:
      break;
  }
}

// ============================================================================
// Conflict checks
// ============================================================================

bool _keyboard::sovpadenie(_definekeybase c, bool skipOwner, bool ask) {
  if (c.empty()) return false;
  const int skip = skipOwner ? targetEntry() : -1;
  for (int e = 0; e < kHotkeyCount; ++e) {
    if (e == skip || !sameChord(entries[e].chord, c)) continue;
    if (ask && !askTakeChord(entries[e].caption)) return true;
    entries[e].chord.clear();
  }
  if (skipOwner) {
    if (sovpadenieb(c, false, ask)) return true;
    if (sovpadeniec(c, false, ask)) return true;
    if (sovpadeniep(c, false, ask)) return true;
  }
  return false;
}

bool _keyboard::sovpadenieb(_definekeybase c, bool skipOwner, bool ask) {
  if (c.empty()) return false;
  const int n = brushCount();
  for (int i = 0; i < n; ++i) {
    if ((skipOwner && i == currentBrush) || !sameChord(brushf[i].hotkey, c)) continue;
    if (ask && !askTakeChord(std::wstring(locText(0)) + L" (" + brushf[i].name + L")"))
      return true;
    brushf[i].hotkey.clear();
    brushf[i].savePending = 1;  // the library writes the brush without its chord
    markWndDirty(11);
  }
  if (skipOwner) {
    if (sovpadenie(c, false, ask)) return true;
    if (sovpadeniec(c, false, ask)) return true;
    if (sovpadeniep(c, false, ask)) return true;
  }
  return false;
}

bool _keyboard::sovpadeniec(_definekeybase c, bool skipOwner, bool ask) {
  if (c.empty()) return false;
  for (int i = 0; i < collib.getSize(); ++i) {
    if ((skipOwner && i == collib.selected) || !sameChord(collib.items[i].hotkey, c)) continue;
    collib.items[i].hotkey.clear();  // colours are never asked about
    markWndDirty(62);
  }
  if (skipOwner) {
    if (sovpadenie(c, false, ask)) return true;
    if (sovpadenieb(c, false, ask)) return true;
    if (sovpadeniep(c, false, ask)) return true;
  }
  return false;
}

bool _keyboard::sovpadeniep(_definekeybase c, bool fromSlider, bool ask) {
  _polzun* self = nullptr;
  if (fromSlider) {
    self = definedSlider();
    const _definekeybase* own = definedSliderChord(self);
    if (!own) return false;
    c = *own;
  }
  if (c.empty()) return false;
  const int n = cmd::sliderCount();
  for (int i = 0; i < n; ++i) {
    _polzun* s = cmd::sliderAt(i);
    if (!s || s == self) continue;
    // Sliders are never asked about, and at most one of their chords goes.
    _definekeybase* hit = sameChord(s->keyMinus, c)  ? &s->keyMinus
                          : sameChord(s->keyPlus, c) ? &s->keyPlus
                          : sameChord(s->keyDigits, c) ? &s->keyDigits
                                                       : nullptr;
    if (hit) {
      hit->clear();
      // Called from another owner's check, the rest is checked already.
      if (!fromSlider) return false;
      break;
    }
  }
  // A slider being defined also takes its chord from the table, the brushes
  // and the colours, even when another slider had it too.
  if (fromSlider) {
    if (sovpadenie(c, false, ask)) return true;
    if (sovpadenieb(c, false, ask)) return true;
    if (sovpadeniec(c, false, ask)) return true;
  }
  return false;
}
