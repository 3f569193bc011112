// The Script panel: its layout, its buttons and checks, and the two sliders
// bound to the script's position and speed.
#include "panels/script/script_panel.h"

#include <algorithm>
#include <string>

#include "document/document.h"
#include "document/document_globals.h"
#include "document/undo_commands.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/message_boxes.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/wnd.h"

namespace scriptpanel {

namespace {

// Shows and controls the global `script` through one layout routine that first hides every control
// and then places those the script's state calls for. Drawing runs it to paint; message handling
// runs it without painting, so that presses are tested against places that fit the present state.
// The buttons lead to the public functions below, which check the state themselves, change the
// script and mark the window dirty. Mode 3 is recording, 1 stopped and 0 playing. The two sliders
// reach the script through hooks registered when the window is created.
constexpr float kWidth = 220, kTallHeight = 340, kShortHeight = 155;
constexpr float kButtonSide = 18, kGap = 5, kMargin = 8;
// Both a place outside the window and a mark: `pressed` refuses a button whose y still has this
// value.
constexpr float kHidden = -10000;
constexpr int kCheckTexts[kChecks] = {448, 449, 450, 451, 452};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

bool ready() { return script != nullptr; }

// Asks whether to save an unsaved script; false when the user cancelled or
// the save did not happen, so the caller keeps the script.
bool offerSave() {
  // No question is asked when there is no script or it is already saved. Answer 2 cancels, 0 saves
  // and passes on whether that worked, and any other answer lets the script go.
  if (!script->present || script->saved) return true;
  const int answer = messageBoxYesNoCancel(L"Do you want to save current Script?");
  if (answer == 2) return false;
  if (answer == 0) return script->saveAs();
  return true;
}

// Returns a reference so that the same function serves for showing and toggling. It needs a
// script, and an index outside 0 to 3 falls to makeCanvas, which is check 4.
bool& checkFlag(int i) {
  switch (i) {
    case 0: return script->fitCanvas;
    case 1: return script->fitBrush;
    case 2: return script->restoreStroke;
    case 3: return script->stopAtReset;
    default: return script->makeCanvas;
  }
}

// Kept outside the window because the sliders hold pointers to these strings.
std::wstring gSliderNames[2];

// False tells the caller that `out` was not filled.
bool readPosition(_property& out) {
  if (!ready()) return false;
  out = script->position;
  return true;
}

void writePosition(float v) {
  if (!ready() || !positionEnabled()) return;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With 10 actions, 12.5 becomes 10.
  const float value = std::clamp(v, 0.0f, float(std::max(script->count, 0)));
  // The script takes whole actions while the slider keeps the fraction: 3.7 gives pos 3 and a
  // slider value of 3.7.
  script->pos = int(value);
  script->position.val = script->position.val2 = value;
  markWndDirty(kWndScript);
}

bool readSpeed(_property& out) {
  if (!ready()) return false;
  out = script->speed;
  return true;
}

void writeSpeed(float v) {
  if (!ready()) return;
  script->speed.val = script->speed.val2 = std::clamp(v, script->speed.min, script->speed.max);
}

// Clears `visible` as well as the place, so a button that the layout does not place again is
// neither drawn nor pressed.
void hideAll(_wnd& w) {
  // Buttons 0 to 2 are the caption's.
  for (size_t i = kRecord; i < w.buttons.size(); ++i) w.buttons[i].y = kHidden, w.buttons[i].visible = 0;
  for (_cheackbtn& c : w.checkButtons) c.y = kHidden;
  for (_polzun& p : w.polzuns) p.y = kHidden;
}

// Places (and, unless laying out, draws) every control for the script's
// current state.
void layout(_wnd& w, bool draw) {
  _script& s = *script;
  const bool present = s.present;
  w.w = kWidth;
  // The tall form is used with a script present, but also without one whenever tabPack is not
  // negative.
  w.h = w.tabPack >= 0 || present ? kTallHeight : kShortHeight;
  hideAll(w);
  const _rgbaf* theme = irf ? irf->themeColors : nullptr;
  const _rgbaf ink = theme ? theme[kThemeBLACK] : _rgbaf{1, 1, 1, 1};
  const float W = w.w;
  // Moves y on by 9 even when nothing is painted, so that layout and drawing passes arrive at the
  // same places.
  auto separator = [&](float& y) {
    if (draw && theme) drawRectSimple(kMargin, y + 4, W - 2 * kMargin, 1, theme[kThemeLIGHTBLACK]);
    y += 9;
  };
  float y = (w.captionH > 0 ? w.captionH : 0) + kMargin;
  if (present && !s.fileName.empty()) {
    if (draw) drawText(kMargin, y + 10, 1, ink, text(109) + L" " + s.fileName);
    y += 12 + 4;
  }
  if (present) {
    _polzun& speed = w.polzuns[1];
    speed.x = kMargin, speed.y = y, speed.w = W - 2 * kMargin, speed.h = 20;
    if (draw) speed.draw();
    y += 24;
    separator(y);
  }
  if (draw) {
    // The position lies between two actions: pos - 1 is the one before it, pos the one after. At 0
    // the first shows dashes; with 3 actions and pos 3 the second does.
    const std::wstring before = s.pos > 0 ? s.getActionText(s.pos - 1) : std::wstring(L"---");
    const std::wstring at = s.pos < s.count ? s.getActionText(s.pos) : std::wstring(L"---");
    const std::wstring l1 = text(444), l2 = text(445);
    drawText(kMargin, y + 10, 1, ink, l1);
    drawText(kMargin + getTextLengthW(l1) + 4, y + 10, 0.8f, ink, before);
    drawText(kMargin, y + 30, 1, ink, l2);
    drawText(kMargin + getTextLengthW(l2) + 4, y + 30, 0.8f, ink, at);
  }
  y += 40;
  // Unlike the speed slider, this one is placed without a script too, so the message code may use
  // it in either case.
  _polzun& position = w.polzuns[0];
  position.x = kMargin, position.y = y, position.w = W - 2 * kMargin, position.h = 30;
  if (draw) position.draw();
  y += 34;
  separator(y);
  if (present) {
    auto check = [&](int i) {
      _cheackbtn& c = w.checkButtons[size_t(i)];
      c.x = kMargin, c.y = y, c.w = W - 2 * kMargin, c.h = 15;
      c.on = checkFlag(i) ? 1 : 0;
      if (draw) c.draw();
      y += 20;
    };
    check(4);
    separator(y);
    check(0);
    // Takes a row only while fitCanvas is set, the same condition as in checkShown; without it,
    // checks 2 and 3 move up by 20.
    if (s.fitCanvas) check(1);
    separator(y);
    check(2);
    check(3);
  }

  // The bottom row.
  const float rowY = w.h - kMargin - kButtonSide;
  auto place = [&](int i, float x) -> _button& {
    _button& b = w.buttons[size_t(i)];
    // Setting `visible` undoes what hideAll did; a button placed without it would take no presses.
    b.x = x, b.y = rowY, b.w = b.h = kButtonSide, b.visible = 1;
    return b;
  };
  float x = kMargin;
  _button& rec = place(kRecord, x);
  rec.icon = 35;
  rec.pressed = s.mode == 3 ? 1 : 0;
  rec.iconColor = s.mode == 3 ? _rgbaf{1, 0, 0, 1} : present ? ink : _rgbaf{100 / 255.0f, 0, 0, 1};
  x += kButtonSide + kGap;
  _button& stopButton = place(kStop, x);
  stopButton.icon = present ? 106 : 110;
  stopButton.pressed = s.mode == 1 ? 1 : 0;
  x += kButtonSide + kGap;
  if (present) {
    // Left-to-right order on the panel, which differs from the numbering: rewind follows step here
    // though its number is the last.
    for (int i : {kPlay, kBack, kStep, kRewind}) {
      _button& b = place(i, x);
      x += kButtonSide + kGap;
      b.iconColor = ink;
    }
    w.buttons[kPlay].icon = 107;
    w.buttons[kPlay].pressed = s.mode == 0 ? 1 : 0;
    w.buttons[kBack].icon = 108;
    // Only dims the icon. The press itself is refused by the same condition in getMessage_Script.
    if (!(s.pos >= 1 && s.canStepBack())) w.buttons[kBack].iconColor.a = 0.3f;
    w.buttons[kStep].icon = 109;
    w.buttons[kRewind].icon = 111;
  }
  place(kSave, W - kMargin - kButtonSide).icon = 112;
  place(kOpen, W - kMargin - 2 * kButtonSide - kGap).icon = 12;
  if (draw) {
    for (int i = kRecord; i < kButtons; ++i)
      if (w.buttons[size_t(i)].visible) w.buttons[size_t(i)].draw();
    if (present) {
      // A script waits: record first discards it.
      _button mark = rec;
      // A copy of the record button is drawn over it with another icon, so the real button keeps
      // icon 35.
      mark.icon = 32;
      mark.noFrame = mark.frameless = 1;
      mark.iconColor = ink;
      mark.draw();
    }
  }
}

}  // namespace

void record() {
  if (!ready() || script->mode == 3) return;
  _script& s = *script;
  if (!s.present) {
    s.startRecord();
    markWndDirty(kWndScript);
    return;
  }
  // With a script present, recording takes two presses: this one only discards the script, after
  // the offer to save.
  if (!offerSave()) return;
  // The script is discarded; the next press starts recording.
  s.present = false;
  s.init();
  if (doc) {
    // Written after init() so that init() cannot overwrite them.
    s.recWidth = float(doc[cd].canvas.width);
    s.recHeight = float(doc[cd].canvas.height);
    s.lastFlip = doc[cd].mirrorView;
  }
  // With count equal to pos there is no action left after the position.
  s.count = s.pos;
  markWndDirty(kWndScript);
}

void stop() {
  if (!ready()) return;
  // A recording is ended by stopRecord(); setting the mode alone would skip its work.
  if (script->mode == 3)
    script->stopRecord();
  else
    script->mode = 1;
  markWndDirty(kWndScript);
}

void play() {
  if (!ready() || !script->present || script->mode == 3) return;
  _script& s = *script;
  s.mode = 0;
  s.stopRequest = false;
  // A script standing at its end starts again from the first action; anywhere else it continues
  // from pos.
  if (s.pos >= s.count) {
    s.pos = 0;
    s.position.val = s.position.val2 = 0;
  }
  markWndDirty(kWndScript);
}

void step() {
  if (!ready() || !script->present || script->mode == 3) return;
  script->playStep();
  markWndDirty(kWndScript);
}

void rewind() {
  if (!ready() || !script->present || script->mode == 3) return;
  // The mode is left alone, so a playing script stays in play mode. The slider has to be set along
  // with pos, as it holds its own value.
  script->pos = 0;
  script->position.val = script->position.val2 = 0;
  markWndDirty(kWndScript);
}

void open() {
  if (!ready()) return;
  if (script->mode == 3) {
    MessageBoxW(0, L"Can not open a script while recording the script", L"Warning", 0);
    return;
  }
  if (!offerSave()) return;
  script->load(L"");
}

bool checkShown(int i) {
  if (!ready() || !script->present || i < 0 || i >= kChecks) return false;
  return i != 1 || script->fitCanvas;
}

// Turning check 0 off hides check 1 but leaves its flag as it was, so it returns with the old
// value.
bool toggleCheck(int i) {
  if (!checkShown(i)) return false;
  bool& flag = checkFlag(i);
  flag = !flag;
  markWndDirty(kWndScript);
  return true;
}

// Asks for mode 1 only, not for a script to be present.
bool positionEnabled() { return ready() && script->mode == 1; }

}  // namespace scriptpanel

using namespace scriptpanel;

void createObj_Script(_wnd& w) {
  w.x = 400, w.y = 400;
  w.w = kWidth, w.h = kShortHeight;
  w.createStandart(kButtons);
  for (int i = kRecord; i < kButtons; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.w = b.h = kButtonSide;
  }
  w.checkButtons.assign(kChecks, _cheackbtn());
  for (int i = 0; i < kChecks; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.text = text(kCheckTexts[i]);
  }
  gSliderNames[0] = text(440);
  gSliderNames[1] = text(441);
  w.polzuns.assign(2, _polzun());
  // The order fixes the slider numbers used elsewhere: 0 is the position, 1 the speed.
  const int params[2] = {kPositionParam, kSpeedParam};
  for (int i = 0; i < 2; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id);
    p.paramId = params[i];
    p.index = i;
    p.name = &gSliderNames[i];
    p.propsMenu = 0;
  }
  setSliderHook(kPositionParam, {readPosition, writePosition, nullptr});
  setSliderHook(kSpeedParam, {readSpeed, writeSpeed, nullptr});
}

void drawObjects_Script(_wnd& w) {
  if (!ready() || w.buttons.size() < size_t(kButtons) || w.checkButtons.size() < size_t(kChecks) ||
      w.polzuns.size() < 2)
    return;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  if (draw && w.captionH > 0) w.drawCaption();
  if (w.collapsed) return;
  // The flag is global, so it is raised for this layout only and put back afterwards.
  const uint8_t saved = notRealDrawFl;
  if (!draw) notRealDrawFl = 1;
  layout(w, draw);
  notRealDrawFl = saved;
}

void getMessage_Script(_wnd& w, unsigned msg) {
  // Runs before the checks below, so a collapsed panel still gets its standard handling.
  w.getMessageStandart(msg);
  if (!ready() || w.collapsed || w.buttons.size() < size_t(kButtons) ||
      w.checkButtons.size() < size_t(kChecks) || w.polzuns.size() < 2)
    return;
  const uint8_t saved = notRealDrawFl;
  notRealDrawFl = 1;
  // The script may have changed since the last draw, so places are worked out again before any
  // press is tested.
  layout(w, false);
  notRealDrawFl = saved;
  _script& s = *script;
  auto pressed = [&](int i) {
    _button& b = w.buttons[size_t(i)];
    return b.visible && b.y != kHidden && b.getMessage(msg);
  };
  if (pressed(kSave)) s.saveAs();
  if (pressed(kOpen)) open();
  if (s.present) {
    for (int i = 0; i < kChecks; ++i)
      if (checkShown(i) && w.checkButtons[size_t(i)].getMessage(msg)) toggleCheck(i);
    w.polzuns[1].getMessage(msg);
  }
  if (pressed(kRecord)) record();
  if (pressed(kStop)) stop();
  // Read again on purpose: if record() has just discarded the script, the playback buttons must
  // not act on this message.
  if (s.present) {
    if (pressed(kPlay)) {
      play();
    } else if (s.pos >= 1 && s.canStepBack() && pressed(kBack)) {
      // Stepping back goes through the undo command instead of moving pos here.
      ctrlz();
    }
    if (pressed(kStep)) step();
    if (pressed(kRewind)) rewind();
  }
  if (positionEnabled()) w.polzuns[0].getMessage(msg);
  w.dirty = 1;
}
