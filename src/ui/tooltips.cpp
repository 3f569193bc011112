#include "ui/tooltips.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/key_ids.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/trycatch.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

_tipkeyboard tipKeyboard;

namespace {

constexpr int kHotkeyEntries = 175;     // hot-key entries 0..174
constexpr unsigned kReturnCode = 36;    // X key code of Return
constexpr size_t kLineRoom = 1023;      // characters of a tip line that are read
constexpr float kRestSeconds = 1;       // rest before a tip shows
constexpr float kShowSeconds = 10;      // a tip hides after this long
constexpr int kMaxLines = 10;
constexpr size_t kWrapAfter = 40;       // a space after this many characters ends a line
constexpr float kLineH = 15;
const _rgbaf kTipYellow{255 / 255.f, 243 / 255.f, 188 / 255.f, 1};
const _rgbaf kTipRed{255 / 255.f, 131 / 255.f, 131 / 255.f, 1};
const _rgbaf kTipFrame{50 / 255.f, 50 / 255.f, 50 / 255.f, 1};

bool tipsOn() { return opt.tooltipsOn != 0; }

bool keyHeld(int k) { return tipKeyboard.heldKeys && tipKeyboard.heldKeys[k]; }

// " (keys)" of a hot-key entry, empty when the entry has no key: an empty
// chord or a placeholder tells the artist nothing. Parentheses, as the
// bracket keys ("[" and "]") would read as brackets in brackets.
std::wstring commandKeysText(int command) {
  const std::wstring keys =
      tipKeyboard.commandKeys ? tipKeyboard.commandKeys(command) : std::wstring();
  return keys.empty() ? std::wstring() : L" (" + keys + L")";
}

// One number of a tip address: the three characters at the position, read
// as a decimal integer (leading blanks and a sign allowed). False when they
// hold no digit at all.
bool addressNumber(const std::wstring& line, size_t at, int32_t& out) {
  const std::wstring_view field(line.data() + at, 3);
  if (std::none_of(field.begin(), field.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return false;
  out = _wtoi(field);
  return true;
}

}  // namespace

void _tooltips::reset() {
  tips.clear();
  curWindow = hoverWindow = hoverKind = hoverId = -1;
  curCommand = -1;
  timer = 0;
  lastX = lastY = -1;
}

void _tooltips::loadText(const std::wstring& text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    // A longer line is cut at the room of the line buffer; its rest is
    // dropped, never read as a line of its own.
    std::wstring line = text.substr(pos, std::min(end - pos, kLineRoom));
    pos = end + 1;
    while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
    // "#WWW#KKK#NNN#" and the text: a line too short for its address is no tip.
    if (line.size() < 12 || line[0] != L'#') continue;
    _ttip tip;
    if (!addressNumber(line, 1, tip.window) || !addressNumber(line, 5, tip.kind) ||
        !addressNumber(line, 9, tip.id))
      continue;
    if (line.size() > 13) {
      const size_t close = line.find(L'#', 13);
      tip.text = line.substr(13, close == std::wstring::npos ? std::wstring::npos : close - 13);
    }
    tips.push_back(std::move(tip));
  }
}

void _tooltips::initLoad() {
  _trail trail("tooltips.initLoad");
  tips.clear();
  // The interface texts, loaded just before, have reported a missing
  // "language.txt" already: the English tips show then.
  char name[20];
  readLanguageTxt(name);
  const _language* lang = findLanguage(name);
  // The scripts of these languages need their own font; the interface texts
  // chose the others' already.
  if (lang && (lang->yaHei == 1 || lang->yaHei == 3)) YaHei = lang->yaHei;

  // A language without a tip file of its own, or none named, shows the
  // English tips.
  std::wstring text;
  const bool read = (lang && readUtf8File(getExePath(lang->tipFile), text)) ||
                    readUtf8File(getExePath(L"/Tooltips/t-English.txt"), text);
  if (!read) {
    MessageBoxW(0, L"Can not load language file", L"Application", 0);
    return;
  }
  loadText(text);
}

bool _tooltips::seekCurrentTip(int window, int kind, int id, int command) {
  if (!tipsOn()) return false;
  if (window == kWndCustom1 || window == kWndCustom2 || window == kWndCustom3) return false;
  if (command != kTipSliderCommand) extraText.clear();
  hoverWindow = window, hoverKind = kind, hoverId = id;
  if (command == kTipSliderCommand && extraText.empty()) command = -1;

  const auto found = std::find_if(tips.begin(), tips.end(), [&](const _ttip& t) {
    return t.window == window && t.kind == kind && t.id == id;
  });
  if (found != tips.end()) {
    curWindow = window, curKind = kind, curId = id;
    curText = found->text;
    curCommand = command;
  } else if (command != -1) {
    curWindow = 0, curKind = kind, curId = kTipShortcutOnly;
    curText.clear();
    curCommand = command;
  }
  return maintool == kToolTooltipInspect;
}

void _tooltips::getPolzunDefkeyname(int window, int param) {
  extraText.clear();
  if (tipKeyboard.sliderKeys) extraText = tipKeyboard.sliderKeys(window, param);
  // The commands that change the same value from the keyboard.
  static const std::vector<int> none;
  static const std::vector<int> size{6, 5, 64}, opacity{1}, other{3, 4, 35};
  const std::vector<int>& related =
      param == 0 ? size : param == 127 ? opacity : param == 128 ? other : none;
  for (int c : related) extraText += commandKeysText(c);
}

void _tooltips::calculateTimer() {
  timer += float(FPSherz);
  if (tool == kToolDefineHotkey && curWindow != -1 && wacom && wacom->penDown) {
    tool = maintool;
    if (irf) irf->pointerCaptured = 0;
  }
}

void _tooltips::onMouseMove() {
  if (tool != kToolDefineHotkey) {
    if (std::hypot(mousex - lastX, mousey - lastY) >= 3) {
      timer = 0;
      curWindow = -1;
      hoverWindow = -1;
      lastX = mousex, lastY = mousey;
    }
  } else if (curWindow != -1 && wacom && wacom->penDown) {
    // The pen on the canvas abandons a waiting assignment.
    tool = maintool;
    if (irf) irf->pointerCaptured = 0;
  }
}

void _tooltips::onPenDown() {
  if (tool != kToolDefineHotkey || curWindow == -1) return;
  tool = maintool;
  if (irf) irf->pointerCaptured = 0;
}

bool _tooltips::keybEvent(unsigned key) {
  if (key != kReturnCode || !irf) return false;
  if (timer < kRestSeconds || irf->pointerCaptured) return false;
  if (doc && doc[cd].cut.active) return false;
  if (curWindow == -1 || curCommand < 0 || curCommand >= kHotkeyEntries) return false;
  if (!keyHeld(kKeyReturn)) return false;
  irf->pointerCaptured = 1;
  irf->dragIndex = curCommand;
  tool = kToolDefineHotkey;
  tipKeyboard.heldKeys[kKeyReturn] = 0;
  return true;
}

void _tooltips::showTooltipsTool() {
  if (wnd) wnd[kWndUp].dirty = 1;
  if (maintool == kToolTooltipInspect) {
    tool = maintool = kToolBrush;
    if (tipKeyboard.setToolCursor) tipKeyboard.setToolCursor(3);
  } else if (!(irf && irf->pointerCaptured)) {
    tool = maintool = kToolTooltipInspect;
    if (tipKeyboard.setToolCursor) tipKeyboard.setToolCursor(7);
  }
}

_tiplayout _tooltips::layout(float scale, float screenW, float screenH,
                             float (*textWidth)(const std::wstring&, bool hint)) const {
  _tiplayout out;
  const std::wstring text = curId == kTipShortcutOnly ? std::wstring() : curText;
  out.lines.emplace_back();
  for (wchar_t c : text) {
    std::wstring& line = out.lines.back();
    line.push_back(c);
    if (c == L' ' && line.size() > kWrapAfter + 1 && int(out.lines.size()) < kMaxLines)
      out.lines.emplace_back();
  }
  if (out.lines.size() > 1 && out.lines.back().empty()) out.lines.pop_back();
  if (curCommand == kTipSliderCommand) {
    out.lines.back() += extraText;
  } else if (curCommand >= 0) {
    out.lines.back() += commandKeysText(std::min(curCommand, kHotkeyEntries - 1));
    out.lines.emplace_back(locText(574));
    out.hintLine = true;
  }
  for (size_t i = 0; i < out.lines.size(); i++)
    out.width = std::max(out.width, textWidth(out.lines[i], out.hintLine && i + 1 == out.lines.size()));

  const float d = out.width;
  const float n = float(out.lines.size());
  out.x = lastX / scale - d / 2;
  if (out.x < 0) out.x = 10;
  if (d / 2 + lastX > screenW) out.x = screenW / scale - d - 10;
  out.y = 25 + lastY / scale;
  if (screenH < (n * kLineH - 7) / 2 + lastY + 35) out.y = screenH / scale - (n * kLineH - 7) - 10;
  return out;
}

bool _tooltips::showing() const {
  return curWindow != -1 && (maintool == kToolTooltipInspect || (timer >= kRestSeconds && timer <= kShowSeconds));
}

double _tooltips::secondsToNextChange() const {
  if (curWindow == -1 || maintool == kToolTooltipInspect) return 1e9;
  if (timer < kRestSeconds) return kRestSeconds - timer;
  if (timer <= kShowSeconds) return kShowSeconds - timer + 0.01;
  return 1e9;
}

void _tooltips::draw() {
  if (!tipsOn() || cd == 0 || !irf || !wnd) return;
  const int savedCurrent = irf->currentWnd;

  // The address overlay, for whoever writes tip files: hold 1, 3 and 5.
  if (keyHeld(kKeyDigit1) && keyHeld(kKeyDigit3) && keyHeld(kKeyDigit5) && hoverWindow != -1) {
    setCurrentWnd(kWndTopMenu);
    const float s = Scale(kWndTopMenu);
    drawRectSimple(mousex / s - 5, mousey / s - 10, 60, 15, kTipYellow);
    drawText(mousex / s, mousey / s + 1, 1, irf->themeColors[kThemeRBLACK],
             std::to_wstring(hoverWindow) + L" " + std::to_wstring(hoverKind) + L" " +
                 std::to_wstring(hoverId));
    setCurrentWnd(savedCurrent);
  }

  if (curWindow == -1) return;
  if (maintool != kToolTooltipInspect) {
    if (timer < kRestSeconds) return;
    if (timer > kShowSeconds && tool != kToolDefineHotkey) {
      curWindow = -1;
      return;
    }
  }

  const int savedActive = irf->activeWnd;
  if (irf->activeWnd < 0 || irf->activeWnd >= kWindowCount) irf->activeWnd = kWndTopMenu;
  _wnd& w = wnd[irf->activeWnd];
  const float savedZoom = w.zoom;
  if (w.zoomable && w.zoom < 1) w.zoom = 1;
  setCurrentWnd(irf->activeWnd);

  const float s = Scale(irf->activeWnd);
  const _tiplayout box = layout(s, float(WindowWidth), float(WindowHeight),
                                [](const std::wstring& line, bool hint) {
                                  return getTextLengthW(line) * (hint ? 0.7f : 1.0f);
                                });
  const float h = float(box.lines.size()) * kLineH + 3;
  const _rgbaf fill = tool == kToolDefineHotkey ? kTipRed : kTipYellow;
  drawRectSimple(box.x - 5, box.y - 5, box.width + 10, h, fill);
  drawRectSimple(box.x - 5, box.y - 5, box.width + 10, h, kTipFrame, 1);
  for (size_t i = 0; i < box.lines.size(); i++) {
    const bool hint = box.hintLine && i + 1 == box.lines.size();
    drawText(box.x, box.y + 8 + kLineH * float(i), hint ? 0.7f : 1.0f,
             irf->themeColors[kThemeRBLACK], box.lines[i]);
  }

  w.zoom = savedZoom;
  irf->activeWnd = savedActive;
  setCurrentWnd(savedCurrent);
}
