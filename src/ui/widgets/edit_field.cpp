// The edit field: starting and ending text input, keys, typing, the
// pointer, the clipboard and drawing.
#include "ui/redraw.h"
#include "ui/widgets/edit_field.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "foundation/key_state.h"
#include "foundation/colours.h"
#include "foundation/key_ids.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// Runs single-line text input for the fields of the interface windows, with one clipboard shared
// between them. Which field is typing is not stored in the fields but in the global tool and the
// interface's dragIndex, so starting one field takes the input away from another. Messages enter
// through getMessage, which starts input on a press, hands typing to typeChar, key or the
// clipboard, and ends through confirm. A field has to be confirmed before another one starts, or
// its text never reaches the window's apply step.
_editcopypaste editClipboard;

namespace {

constexpr int kReturnCode = 36;  // the platform key code of Return
constexpr int kValueEditor = -55;

// Indexed by window number. A null entry means the window has no apply step, and confirm tests for
// that before calling.
_editapplyfn applySteps[kWindowCount] = {};

bool held(int k) { return keystate.keys[k] != 0; }
bool ctrl() { return held(kKeyCmd) || held(kKeyCtrl); }

_rgbaf theme(int slot, _rgbaf fallback) { return irf ? irf->themeColors[slot] : fallback; }

// Width of the first n characters. A count past the end measures the whole text, so a caret that
// is out of date does no harm here.
float textWidth(const std::wstring& t, size_t n) {
  return getTextLengthW(t.substr(0, std::min(n, t.size())));
}

int length(const std::wstring& t) { return static_cast<int>(t.size()); }

}  // namespace

bool tabMovesBetweenFields(int window) {
  return window == kWndFileNew || window == kWndCanvasresize || window == kWndImageresize;
}

bool isReturnKey(unsigned msg) { return msg == kMsgKeyDown && irf && irf->keyCode == kReturnCode; }

// Compares active() before and after the call to notice a field that has just given up the input.
// With Tab in field 0, field 1 is already active when the call returns, so the round stops before
// field 1 sees the same message. After a press outside field 0 no field is active yet, so the
// round goes on and the pressed field can start.
void fieldsGetMessage(std::vector<_edit>& fields, unsigned msg) {
  for (_edit& e : fields) {
    const bool had = e.active();
    e.getMessage(msg);
    if (!had || e.active()) continue;
    for (const _edit& other : fields)
      if (other.active()) return;
  }
}

void setEditApply(int window, _editapplyfn fn) {
  if (window >= 0 && window < kWindowCount) applySteps[window] = fn;
}

bool isSafeFileName(const std::wstring& t) {
  if (t.empty() || t.size() > 255 || t[0] == L'.') return false;
  if (t.find(L"..") != std::wstring::npos) return false;
  for (wchar_t c : t)
    if (c == L'/' || c == L'\\' || c < 32 || c == 127) return false;
  return true;
}

_edit::_edit() { frameColor = theme(5, {0.6f, 0.6f, 0.6f, 1}); }

bool _edit::active() const {
  return irf && tool == kToolEditField && irf->dragIndex == index;
}

// savedText has to be taken before typing begins, since confirm both restores it and compares
// against it. The whole text starts selected, so the first typed character replaces it. The anchor
// takes the position under the pointer, which lets a drag that follows the press select from
// there.
void _edit::startInput() {
  savedText = text;
  tool = kToolEditField;
  if (irf) {
    irf->pointerCaptured = 1;
    irf->dragIndex = index;
  }
  selStart = 0;
  selEnd = caret = length(text);
  anchor = getPosByCoords();
  scroll = 0;
  markWndDirty(owner);
}

// Tries ever longer prefixes of the text and returns the first whose rectangle holds the pointer,
// so the caret lands before the character pointed at. In "abc" with the pointer over "b", the
// prefix "a" misses and "ab" hits, giving 1. Right of the text gives its length, no hit gives 0.
// The inset of 3 matches the one draw uses.
int _edit::getPosByCoords() const {
  if (!irf) return 0;
  const float start = x + 3 + scroll;
  const float tw = getTextLengthW(text);
  if (irf->mouseInRect(start + tw, y, w, h, owner)) return length(text);
  for (int k = 0; k < length(text); k++)
    if (irf->mouseInRect(start, y, textWidth(text, size_t(k) + 1), h, owner)) return k;
  return 0;
}

// Moves the end of the selection where the caret stands by one word: away from the other end it
// grows the selection, towards it it shrinks it. Going right stops after a space, going left stops
// on it. In "one two three" the caret goes right from 0 to 4, 8 and 13, and left from 8 to 7, 3
// and 0.
void _edit::getSpaceIndex(bool right) {
  const int n = length(text);
  if (right) {
    if (caret == selEnd) {
      int i = caret + 1;
      while (i < n && text[size_t(i)] != L' ') i++;
      selEnd = caret = i < n ? i + 1 : n;
    } else {
      int i = selStart;
      while (i < selEnd && text[size_t(i)] != L' ') i++;
      selStart = caret = i < selEnd ? i + 1 : selEnd;
    }
  } else {
    if (caret == selStart) {
      int i = caret - 1;
      while (i >= 0 && text[size_t(i)] != L' ') i--;
      selStart = caret = std::max(i, 0);
    } else {
      int i = selEnd - 1;
      while (i >= selStart && text[size_t(i)] != L' ') i--;
      selEnd = caret = i >= selStart ? i : selStart;
    }
  }
}

// The ends are clamped to the present text first, because erase throws on a start past the end. An
// empty selection erases nothing but still moves the caret to selStart.
void _edit::eraseSelection() {
  const int n = length(text);
  selStart = std::clamp(selStart, 0, n);
  selEnd = std::clamp(selEnd, selStart, n);
  text.erase(size_t(selStart), size_t(selEnd - selStart));
  caret = selEnd = selStart;
}

void _edit::typeChar(wchar_t c) {
  if (c == L'\t') {
    if (numeric) return;
    c = L' ';
  }
  // Characters are judged one at a time, not the number as a whole, so "1-2" can be typed; confirm
  // turns the result into a number.
  if (numeric && !((c >= L'0' && c <= L'9') || c == L'-' || c == L'.')) return;
  if (!numeric && c < 32) return;
  if (selStart != selEnd) eraseSelection();
  // insert throws on a position past the end, so the caret is brought into the text first.
  caret = std::clamp(caret, 0, length(text));
  text.insert(size_t(caret), 1, c);
  caret++;
  selStart = selEnd = caret;
  markWndDirty(owner);
}

void _edit::key(int k) {
  const int n = length(text);
  const bool shift = held(kKeyShift);
  caretShown = 1;
  // Without a selection both ends follow the caret, so the Shift branches below can tell which end
  // to move by comparing it with the caret.
  if (selStart == selEnd) selStart = selEnd = caret;
  switch (k) {
    case kKeyLeft:
      if (shift && ctrl()) {
        if (caret == selStart || caret == selEnd) getSpaceIndex(false);
      } else if (shift) {
        // The end at the caret moves and the other stays. With the caret at 2, Shift+Left selects
        // 1 to 2; Shift+Right then moves selStart back to 2 and the selection is empty again.
        if (caret == selStart) selStart = std::max(0, selStart - 1);
        else selEnd = std::max(selStart, selEnd - 1);
        caret = std::max(0, caret - 1);
      } else {
        caret = std::max(0, caret - 1);
        selStart = selEnd = caret;
      }
      break;
    case kKeyRight:
      if (shift && ctrl()) {
        if (caret == selStart || caret == selEnd) getSpaceIndex(true);
      } else if (shift) {
        if (caret == selEnd) selEnd = std::min(n, selEnd + 1);
        else selStart = std::min(selEnd, selStart + 1);
        caret = std::min(n, caret + 1);
      } else {
        caret = std::min(n, caret + 1);
        selStart = selEnd = caret;
      }
      break;
    case kKeyBsp:
      if (selStart != selEnd) {
        eraseSelection();
      } else if (caret > 0 && caret <= n) {
        text.erase(size_t(caret - 1), 1);
        caret--;
        selStart = selEnd = caret;
      }
      break;
    case kKeyDel:
      if (selStart != selEnd) {
        eraseSelection();
      } else if (caret >= 0 && caret < n) {
        text.erase(size_t(caret), 1);
      }
      break;
    case kKeyHome:
      // selEnd takes the old caret before the caret becomes 0: from caret 4, Shift+Home selects 0
      // to 4. End mirrors this.
      if (shift) selEnd = caret, selStart = caret = 0;
      else selStart = selEnd = caret = 0;
      if (wnd && owner >= 0 && owner < kWindowCount) wnd[owner].keepDirtyOnce = 1;
      break;
    case kKeyEnd:
      if (shift) selStart = caret, selEnd = caret = n;
      else selStart = selEnd = caret = n;
      if (wnd && owner >= 0 && owner < kWindowCount) wnd[owner].keepDirtyOnce = 1;
      break;
    default: break;
  }
  markWndDirty(owner);
}

// The order of the steps matters: a message handled by one step returns before the later ones see
// it. An idle field reacts to nothing but a press inside it.
void _edit::getMessage(unsigned msg) {
  if (!irf) return;
  const bool inside = irf->mouseInRect(x, y, w, h, owner);
  if (!active()) {
    if (msg == kMsgLeftDown && inside && index != kValueEditor) {
      // Another field of the window in text input confirms first.
      if (tool == kToolEditField && wnd && owner >= 0 && owner < kWindowCount)
        for (_edit& e : wnd[owner].edits)
          if (&e != this && e.active()) e.confirm();
      // Has to follow the confirm above, which resets tool and dragIndex and would otherwise end
      // the input just started here.
      startInput();
    }
    return;
  }
  // 1. The pointer.
  if (inside) {
    if (msg == kMsgLeftDown) {
      caret = anchor = selStart = selEnd = getPosByCoords();
      markWndDirty(owner);
      return;
    }
    if (msg == kMsgDoubleClick) {
      selStart = 0;
      selEnd = caret = anchor = length(text);
      markWndDirty(owner);
      if (wacom) {
        // With the pen counted as up, the next move message does not enter the drag step below and
        // shrink the full selection.
        wacom->penDown = 0;
        std::atomic_thread_fence(std::memory_order_seq_cst);
      }
      return;
    }
    if (msg == kMsgMove && wacom && wacom->penDown) {
      const int p = getPosByCoords();
      // The text may have become shorter since the press. Taking the smaller and larger position
      // keeps the ends in order when dragging left: anchor 5 and pointer 2 select 2 to 5.
      anchor = std::clamp(anchor, 0, length(text));
      selStart = std::min(p, anchor);
      selEnd = std::max(p, anchor);
      caret = p;
      markWndDirty(owner);
      return;
    }
  }
  // 2. A press outside.
  if (msg == kMsgLeftDown && !inside) {
    confirm();
    return;
  }
  // 3. Characters. Tab's character comes with Tab held.
  if (msg == kMsgChar) {
    if (held(kKeyTab) && tabMovesBetweenFields(owner)) {
      tabToNext();
      return;
    }
    if (irf->keyCode == kReturnCode || held(kKeyEsc)) {
      confirm();
      return;
    }
    // Kind 3 is treated as Backspace by the key step below, so its character must not be typed as
    // well.
    if (keystate.lastKeyKind == 3 && !ctrl()) return;
    const wchar_t c = static_cast<wchar_t>(irf->typedChar);
    // With Ctrl or Cmd held no character is inserted, so the letter of a shortcut does not end up
    // in the text.
    if (!ctrl()) {
      typeChar(c);
    } else if (held(kKeyA)) {
      selStart = 0;
      selEnd = caret = anchor = length(text);
      markWndDirty(owner);
    }
    return;
  }
  // 4. Return and Escape.
  if (msg == kMsgKeyDown && irf->keyCode == kReturnCode) {
    confirm();
    return;
  }
  if (held(kKeyEsc)) {
    confirm();
    return;
  }
  // 5. Keys.
  if (msg == kMsgKeyDown) {
    if (ctrl() && held(kKeyC)) editClipboard.copy(this);
    if (ctrl() && held(kKeyX)) editClipboard.cut(this);
    if (ctrl() && held(kKeyV)) editClipboard.paste(this);
    int k = -1;
    for (int c : {kKeyLeft, kKeyRight, kKeyDel, kKeyHome, kKeyEnd})
      if (held(c)) k = c;
    // Backspace wins over the keys found above; among those, the last one held in list order wins.
    if (keystate.lastKeyKind == 3 || held(kKeyBsp)) k = kKeyBsp;
    if (k >= 0) key(k);
    else caretShown = 1, markWndDirty(owner);
  }
}

// Escape is read from the key state, not passed in, so any caller cancels while it is held. The
// value editor leaves at once for its own confirmation; the cast requires a field with that index
// to really be an _editpolz.
void _edit::confirm() {
  if (index == kValueEditor) {
    static_cast<_editpolz*>(this)->confirmValue();
    return;
  }
  const bool cancel = held(kKeyEsc);
  if (!cancel && numeric && !text.empty()) {
    float v = wstringToFloat(text);
    // std::clamp would let NaN through, and converting it to int is undefined. After this step the
    // text is rewritten from the clamped value: with a maximum of 100, "250" becomes "100.00", or
    // "100" in an integer field.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, minValue, maxValue);
    wchar_t buf[64];
    if (integer)
      std::swprintf(buf, 64, L"%d", static_cast<int>(v));
    else
      std::swprintf(buf, 64, L"%.2f", static_cast<double>(v));
    text = buf;
    number = v;
  }
  if (text.empty() || cancel) text = savedText;
  // The comparison uses the rewritten text, so typing "5" over "5.00" in a two-decimal field
  // applies nothing. The step runs while this field still counts as active and its members are
  // used afterwards, so it must keep the field alive.
  if (!cancel && text != savedText && owner >= 0 && owner < kWindowCount && applySteps[owner])
    applySteps[owner](*this);
  tool = kToolInterface;
  if (irf) {
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
  }
  selStart = selEnd = caret = std::min(caret, length(text));
  markWndDirty(owner);
}

// The index, the window and Shift are read before confirm, which may run the owner's apply step;
// the fields are looked up afterwards. Going back adds n - 1 instead of subtracting 1, so the sum
// is never negative: of three fields, 0 leads back to 2.
void _edit::tabToNext() {
  const int from = index, window = owner;
  const bool back = held(kKeyShift);
  confirm();
  if (!wnd || window < 0 || window >= kWindowCount) return;
  std::vector<_edit>& fields = wnd[window].edits;
  const int n = int(fields.size());
  if (n == 0 || from < 0 || from >= n) return;
  fields[size_t((from + (back ? n - 1 : 1)) % n)].startInput();
  // One press moves once: a key typed while Tab is still down types into
  // the new field.
  keystate.keys[kKeyTab] = 0;
}

void _edit::draw() {
  if (notRealDrawFl || !irf) return;
  const bool on = active() && irf->activeWnd == owner;
  drawRectRamkaPh(x, y, w, h, on ? theme(9, frameColor) : frameColor, 1, 1, 0.9f);
  const _rgbaf tc = on ? theme(14, {0, 0, 0, 1}) : theme(7, {1, 1, 1, 1});
  if (label) drawText(float(labelX), y + 14, 1, theme(7, {1, 1, 1, 1}), *label);
  caret = std::clamp(caret, 0, length(text));
  if (on && !text.empty()) {
    if (getTextLengthW(text) < w - 5) scroll = 0;
    // Shifts the text a pixel at a time until the caret lies more than 5 from both edges. With w
    // 100 and the caret at 140, scroll ends at -46. In a field too narrow for that the step limit
    // ends the loop.
    for (int i = 0; i < 1000; i++) {
      const float l = textWidth(text, size_t(caret)) + scroll;
      if (l > 5 && l < w - 5) break;
      scroll += l < 10 ? 1 : -1;
    }
    if (std::fabs(scroll) < 5) scroll = 0;
    // After deletions a scrolled text is pulled right again to fill the field: with w 100, a text
    // 120 wide and scroll -46, scroll rises to -25.
    for (int i = 0; i < 1000 && scroll < 0 && getTextLengthW(text) + scroll < w - 5; i++)
      scroll += 1;
    if (selStart != selEnd) {
      const float a = selStart > 0 ? textWidth(text, size_t(selStart)) + 3 : 3;
      float sx = x + a + scroll;
      float sw = getTextLengthW(text.substr(size_t(std::max(0, selStart)),
                                            size_t(std::max(0, selEnd - selStart)))) + 1;
      // A scrolled selection can begin left of the field or end right of it, so the bar is cut to
      // the field.
      const float l = std::max(sx, x), r = std::min(sx + sw, x + w);
      if (r > l) drawRectSimple(l, y, r - l, h, theme(8, {0.3f, 0.5f, 1, 1}));
    }
  } else if (!on) {
    scroll = 0;
  }
  const bool editor = index == kValueEditor;
  std::wstring shown = text;
  // Whatever does not fit is cut at the field's right end.
  while (!shown.empty() && getTextLengthW(shown) + 3 + scroll > w) shown.pop_back();
  drawText(x + (editor ? 2 : 3) + scroll, y + (editor ? 11 : 14), 1, tc, shown);
  if (on && caretShown) {
    const float cx = x + 3 + textWidth(text, size_t(caret)) + scroll;
    drawRazdelitelVert(cx, y, cx, y + h, theme(3, {0.5f, 0.5f, 0.5f, 1}), 1);
  }
}

// ---- Clipboard -------------------------------------------------------------------

void _editcopypaste::copy(_edit* e) {
  // Copying without a selection empties the clipboard, and cut relies on hasText to know whether
  // there is anything to erase.
  if (!e || e->selStart == e->selEnd) {
    hasText = 0;
    return;
  }
  const int n = static_cast<int>(e->text.size());
  const int a = std::clamp(e->selStart, 0, n), b = std::clamp(e->selEnd, a, n);
  text = e->text.substr(size_t(a), size_t(b - a));
  hasText = 1;
  fromNumeric = e->numeric;
}

void _editcopypaste::cut(_edit* e) {
  copy(e);
  if (hasText && e) e->eraseSelection();
}

// Text from an ordinary field is refused whole by a numeric one. Otherwise it goes through
// typeChar, so the same filters apply as to typing.
void _editcopypaste::paste(_edit* e) {
  if (!e || !hasText || text.empty()) return;
  if (e->numeric && !fromNumeric) return;
  if (e->selStart != e->selEnd) e->eraseSelection();
  for (wchar_t c : text) e->typeChar(c);
}

// Out of line, as the buttons' (ui/buttons.cpp).
_edit::_edit(const _edit&) = default;
_edit::_edit(_edit&&) noexcept = default;
_edit& _edit::operator=(const _edit&) = default;
_edit& _edit::operator=(_edit&&) noexcept = default;
_edit::~_edit() = default;
