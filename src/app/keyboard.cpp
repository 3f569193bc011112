// Key indices, the held-key state, chord tests and chord texts, the
// spring-loaded tools and the end of a temporary tool.
#include "app/commands.h"
#include "app/keyboard.h"

#include <algorithm>

#include "app/app_globals.h"
#include "app/keyboard_internal.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "platform/drawn_cursor.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/wnd.h"

// ============================================================================
// Key kinds
// ============================================================================

namespace {

// What a press tells the edit field about the kind of key.
int keyKind(int k) {
  if ((k >= kKeyA && k <= kKeyZ) || k == kKeyMinus || k == kKeySpace) return 1;
  if (k == kKeyShift) return 2;
  if (k == kKeyBsp) return 3;
  if ((k >= kKeyDigit0 && k <= kKeyDigit9) || k == kKeyPeriod) return 4;
  return 0;
}

}  // namespace

using namespace keybint;


// ============================================================================
// Key state
// ============================================================================

void _keyboard::onKeyDown(unsigned code) {
  _trail trail("onKeyDown");
  lastKeyKind = 0;
  const int k = keyIndexOfCode(code);
  if (k >= 0) {
    keys[k] = 1;
    lastKeyKind = keyKind(k);
  }
}

void _keyboard::onKeyUp(unsigned code) {
  _trail trail("onKeyUp");
  // The tooltips take a Return release that starts a definition over a
  // command's tooltip; they release the key themselves.
  if (cmd::tooltipsKeybEvent(code)) return;
  const int k = keyIndexOfCode(code);
  if (k >= 0) keys[k] = 0;
  finishDefinitionOnRelease();
}

bool _keyboard::anyKeyHeld() const {
  for (uint8_t k : keys)
    if (k) return true;
  return false;
}

bool _keyboard::modifierHeld(bool withCtrl) const {
  return keys[kKeyCmd] || keys[kKeyShift] || keys[kKeyAlt] || keys[kKeySpace] ||
         (withCtrl && keys[kKeyCtrl]);
}

// ============================================================================
// Chord tests
// ============================================================================

uint8_t _keyboard::chordHeldExactly(const _definekeybase& c) const {
  if (c.key[0] == kNoKey || c.key[0] >= kKeyCount || !keys[c.key[0]]) return 0;
  bool inChord[kKeyCount] = {};
  for (uint8_t k : c.key) {
    if (k == kNoKey) continue;
    if (k >= kKeyCount || !keys[k]) return 0;
    inChord[k] = true;
  }
  for (int k = 0; k < kKeyCount; ++k)
    if (keys[k] && !inChord[k]) return 0;
  return keys[c.key[0]];
}

bool _keyboard::chordKeysDown(const _definekeybase& c) const {
  if (c.key[0] >= kKeyCount || !keys[c.key[0]]) return false;
  for (int s = 1; s < 4; ++s)
    if (c.key[s] != kNoKey && (c.key[s] >= kKeyCount || !keys[c.key[s]])) return false;
  return true;
}

uint8_t _keyboard::defkeyPressed(int n) const {
  if (n < 0 || n >= kHotkeyRoom) return 0;
  return chordHeldExactly(entries[n].chord);
}

uint8_t _keyboard::onlyThisKeyPressed(int k) const {
  if (k < 0 || k >= kKeyCount || !keys[k]) return 0;
  for (int i = 0; i < kKeyCount; ++i)
    if (i != k && keys[i]) return 0;
  return keys[k];
}

namespace {

// Every used key of a is among b's keys.
bool keysWithin(const _definekeybase& a, const _definekeybase& b) {
  for (uint8_t ka : a.key) {
    if (ka == kNoKey) continue;
    bool found = false;
    for (uint8_t kb : b.key) found = found || kb == ka;
    if (!found) return false;
  }
  return true;
}

}  // namespace

// Both directions are tested so that a damaged chord holding one key twice
// does not equal a chord of two different keys.
bool _keyboard::compareDefkeys(const _definekeybase& a, const _definekeybase& b) {
  return a.usedSlots() == b.usedSlots() && keysWithin(a, b) && keysWithin(b, a);
}

_definekeybase _keyboard::heldChord() const {
  _definekeybase c;
  int s = 0;
  for (int k = 0; k < kKeyCount && s < 4; ++k)
    if (keys[k]) c.key[s++] = uint8_t(k);
  return c;
}

void _keyboard::calcOldDefkey() {
  const _definekeybase now = heldChord();
  chordUnchanged = true;
  for (int s = 0; s < 4; ++s) chordUnchanged = chordUnchanged && now.key[s] == lastChord.key[s];
  lastChord = now;
}

// ============================================================================
// Chord texts
// ============================================================================

// ============================================================================
// Helpers of the keyboard's files
// ============================================================================

void keybint::showCursor(int cursor) {
  if (irf && cursor >= 0 && cursor < kCursorSlots) setMyCursor(int32_t(irf->cursorTex[cursor]));
}

void keybint::resetZoom() {
  cmd::resetZoom();
}

// ============================================================================
// Spring-loaded tools
// ============================================================================

void _holdkeys::set(int entry) {
  if (active && !brushHold && id == entry) return;  // a key repeat keeps the hold
  id = entry;
  time = 0;
  active = true;
  brushHold = false;
  mainTool = maintool;
  toolCursor = toolcursor;
  brushIndex = currentBrush;
}

void _holdkeys::setBru(int b) {
  if (active && brushHold && id == b) return;
  id = b;
  time = 0;
  active = true;
  brushHold = true;
  mainTool = maintool;
  toolCursor = toolcursor;
  brushIndex = currentBrush;
}

void _holdkeys::calculate() {
  if (!active) return;
  // A long turn (loading, a dialog) is not time the key was held for: a turn
  // counts for at most 0.1 s. Dropping such turns whole would take a key
  // held for seconds on a machine drawing under ten frames a second for a
  // tap. The first and last turns of a hold count time from before the
  // press and after the release, up to 0.1 s each, so a quarter-second tap
  // stays under the half second at any frame rate.
  time += float(std::min(FPSherz, 0.1));
  bool down = false;
  if (brushHold) {
    if (id < 0 || id >= int(brushf.size())) {
      active = false;
      return;
    }
    down = keyb.chordKeysDown(brushf[id].hotkey);
  } else {
    if (id < 0 || id >= kHotkeyRoom) {
      active = false;
      return;
    }
    down = keyb.defkeyPressed(id) != 0;
  }
  if (down) return;

  const bool penDown = wacom && wacom->penDown;
  const bool lassoDrawn = doc && doc[cd].cut.lassoOpen;
  if (!penDown && time > 0.5f && !lassoDrawn) {
    maintool = tool = mainTool;
    toolcursor = toolCursor;
    showCursor(toolcursor);
    if (maintool == kToolBrush && brushIndex != currentBrush)
      cmd::brushChange(brushIndex);
    markWndDirty(18);
    markWndDirty(15);  // the tool palette lights the restored tool's button
  }
  active = false;
  id = 0;
}

// ============================================================================
// End of a temporary tool
// ============================================================================

bool isSelectionTool(int t) {
  switch (t) {
    case kToolWand: case kToolWandAdd: case kToolWandSubtract: case kToolWandIntersect:
    case kToolRectSelect: case kToolRectSelectAdd: case kToolRectSelectSubtract:
    case kToolRectSelectIntersect:
    case kToolLasso: case kToolLassoAdd: case kToolLassoSubtract: case kToolLassoIntersect:
      return true;
    default:
      return false;
  }
}

namespace {

// Ending a drag resize regenerates a bristle brush for its final size.
void endBrushResize() {
  if (brush && brush->isBristle) brush->sizeChange(1.0f, true);
  markWndDirty(0);
  markWndDirty(57);
}

}  // namespace

void disableTool() {
  if (irf && !irf->modalOpen) {
    if (doc) {
      _canvas& view = doc[cd].canvas;
      if (view.zoomMotion != 0 || tool == kToolZoom) resetZoom();
      if (tool == kToolRotateView) {
        irf->viewAngle = view.angle;
        markWndDirty(8);
      }
    }
    if (tool == kToolBrushResize) endBrushResize();
    const int w = irf->activeWnd;
    const bool inside =
        w >= 0 && cmd::pointerInWindow(w);
    if (!inside) {
      tool = maintool;
      showCursor(toolcursor);
    }
  }
  if (irf && irf->brushResize != 0) {
    irf->brushResize = 0;
    endBrushResize();
  }
}

// ============================================================================
// The tooltips' view of the keyboard
// ============================================================================

void connectTooltips() {
  tipKeyboard.heldKeys = keyb.keys;
  tipKeyboard.commandKeys = [](int command) -> std::wstring {
    if (command < 0 || command >= kHotkeyCount) return {};
    // A key without a name is no key: its slot is freed where it is met.
    _definekeybase& chord = keyb.entries[command].chord;
    for (uint8_t& k : chord.key) {
      if (k == kNoKey) continue;
      const wchar_t* name = nullptr;
      _keystate::intToWchart(k, &name);
      if (std::wstring_view(name) == L"11") k = kNoKey;
    }
    return _keystate::getHotkeyWstring(chord).substr(1);
  };
  tipKeyboard.setToolCursor = [](int slot) {
    toolcursor = slot;
    showCursor(slot);
  };
  tipKeyboard.sliderKeys = [](int, int param) -> std::wstring {
    const _polzun* s = _keyboard::getPointerOfPolzun(param);
    if (!s) return {};
    std::wstring text;
    for (const _definekeybase* c : {&s->keyMinus, &s->keyPlus})
      if (!c->empty()) text += L" (" + _keystate::getHotkeyWstring(*c).substr(1) + L")";
    return text;
  };
}

// ---- Commands ----

int cmd::sliderCount() { return sliderCountOfWindows(); }

_polzun* cmd::sliderAt(int i) { return sliderOfWindowsAt(i); }

bool cmd::tooltipsKeybEvent(unsigned code) { return tooltips.keybEvent(code); }

void cmd::showTooltipsTool() { tooltips.showTooltipsTool(); }
