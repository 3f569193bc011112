/*
 * Sets up, starts and stops the time-lapse recording of the current document, and shows the
 * progress of a join with a button to stop it. Each draw lays the widgets out again from
 * `globvideo` and the recorder's state, and the message handlers write the user's choices back to
 * `globvideo`. Frame size and mode go through the interface's shared combobox: openList fills it
 * under a tag, and a later message brings back that tag and the chosen index. The create functions
 * have to run first, since drawing and input give up when the widgets are absent.
 */
#include "ui/panels/timelapse/timelapse_panel.h"

#include <algorithm>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/timelapse.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/launchers.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// These values index `w.buttons`, and the last one is their count. The captions in createObj_Video
// follow the same order.
enum { kStartStop, kOk, kJoin, kFolder, kButtons };
enum { kModeOpener, kSizeOpener, kItems };
constexpr int kQualityParam = 248, kFpsParam = 249;
constexpr float kWidth = 385, kHeight = 400;

// The row number is the index the list returns, so reordering rows changes what a choice means.
constexpr _videosize kFixed[] = {{L"3840x2160", 3840, 2160}, {L"2560x1440", 2560, 1440},
                                 {L"1920x1080", 1920, 1080}, {L"1280x720", 1280, 720},
                                 {L"1920x1440", 1920, 1440}, {L"1024x768", 1024, 768},
                                 {L"2100x900", 2100, 900}};
// Each row still stores a full height, though the text hides it: "1440x..." sets 1440 and 1080.
constexpr _videosize kProportional[] = {{L"3840x...", 3840, 2160}, {L"2560x...", 2560, 1440},
                                        {L"1920x...", 1920, 1080}, {L"1280x...", 1280, 720},
                                        {L"1440x...", 1440, 1080}, {L"1024x...", 1024, 768},
                                        {L"2100x...", 2100, 900}};
// Both tables must have this many rows, since either is indexed up to this limit.
constexpr int kChoices = 7;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// Gives null unless `cd` is above 0, below kDocumentCount and names an open document. Index 0 is
// refused even if something is open there.
_timelapsevideo* currentRecorder() {
  if (!doc || cd <= 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return nullptr;
  return &doc[cd].timelapse;
}

bool recordingNow() {
  const _timelapsevideo* r = currentRecorder();
  return r && r->recording;
}

// A size of 1920 by 1080 reads "1920x1080" when fixed and "1920x..." when proportional.
std::wstring sizeText() {
  return intToWstringMy(globvideo.width) + L"x" +
         (globvideo.fixedSize ? intToWstringMy(globvideo.height) : std::wstring(L"..."));
}

void drawCentred(const _wnd& w, float y, const std::wstring& s, _rgbaf colour) {
  drawText(w.w / 2 - getTextLengthW(s) / 2, y, 1, colour, s);
}

// Changes made in the panel go straight into `globvideo`; closing is the point where this panel
// saves them.
void closePanel(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  globvideo.saveVideoOpt();
}

// Every open document 1 to 9 starts or stops its recording, as current.
void switchAutomatic(bool on) {
  if (!doc) return;
  // The loop overwrites `cd` for each open document, so the user's own is kept here and put back
  // at the end.
  const int was = cd;
  for (int i = 1; i <= 9; i++) {
    if (!doc[i].isOpen()) continue;
    cd = i;
    if (on) doc[i].timelapse.startAutorec();
    else doc[i].timelapse.Stop();
  }
  cd = was;
}

// Tag 0 lists the two modes, 1 the fixed sizes and 2 the proportional ones; getMessage_Video reads
// the tag back to interpret the index. The opener's position is in unscaled window units, so it is
// multiplied by the scale before the window's origin is added. At scale 1.5 an opener with y 219
// and height 18 puts the list 355.5 below the window's top, cut to a whole number.
void openList(_wnd& w, const _cheack& opener, int tag) {
  if (!irf) return;
  const float s = Scale(w.id);
  _combobox& c = irf->combobox;
  c.Set(w.id, tag == 0 ? 180 : 120, tag, int(w.x + opener.x * s), int(w.y + (opener.y + opener.h) * s));
  if (tag == 0) {
    c.addItem(text(764));
    c.addItem(text(765));
    return;
  }
  for (int i = 0; i < kChoices; i++) {
    c.addItem((tag == 1 ? kFixed : kProportional)[i].shown);
    // The divider separates the four 16:9 rows from the other shapes.
    if (i == 3) c.addRazdelitel();
  }
}

}  // namespace

_videosize videoSizeChoice(int list, int index) {
  // The mode list's tag 0 also ends here. Its width of -1 tells the caller to leave the stored
  // size alone.
  if (index < 0 || index >= kChoices || (list != 1 && list != 2)) return {L"", -1, -1};
  return (list == 1 ? kFixed : kProportional)[index];
}

void createObj_Video(_wnd& w) {
  w.shown = 0;
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
    w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
  }
  w.buttons.assign(kButtons, _button());
  // -1 means no numbered caption: OK has a literal and the folder button shows an icon instead.
  const int captions[kButtons] = {759, -1, 767, -1};
  for (int i = 0; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.hasText = i != kFolder;
    b.text = i == kOk ? std::wstring(L"OK") : captions[i] >= 0 ? text(captions[i]) : std::wstring();
    b.icon = i == kFolder ? 13 : -1;
  }
  w.checkButtons.assign(1, _cheackbtn());
  _cheackbtn& a = w.checkButtons[0];
  a.owner = w.id;
  a.text = text(766);
  a.labelOffset = 4;
  w.items.assign(kItems, _cheack());
  for (int i = 0; i < kItems; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.text = L" ";
    c.checkable = 0;
    c.framed = 1;
  }
  // The sliders hold pointers to these names, so the strings must outlive the call.
  static std::wstring names[2];
  names[0] = text(742);
  names[1] = text(792);
  w.polzuns.assign(2, _polzun());
  for (int i = 0; i < 2; i++) {
    _polzun& s = w.polzuns[size_t(i)];
    s.window = static_cast<int16_t>(w.id);
    s.paramId = i == 0 ? kQualityParam : kFpsParam;
    s.index = i;
    s.name = &names[i];
    s.propsMenu = 0;
    s.integerOnly = i == 1;
  }
}

void drawObjects_Video(_wnd& w) {
  // The panel is centred once per run; later draws keep the position it has by then.
  static bool placed = false;
  w.w = kWidth, w.h = kHeight;
  if (!placed) {
    placed = true;
    const float s = Scale(w.id);
    w.x = (float(WindowWidth) - kWidth * s) / 2;
    w.y = (float(WindowHeight) - kHeight * s) / 2;
  }
  if (w.buttons.size() < kButtons || w.items.size() < kItems || w.polzuns.size() < 2 ||
      w.checkButtons.empty())
    return;
  const bool rec = recordingNow();
  const float W = w.w;

  _button& ss = w.buttons[kStartStop];
  ss.text = text(rec ? 760 : 759);
  // The start and stop captions differ in length, so the width follows the text: 100 wide gives
  // 120, while 50 gives the minimum of 80.
  ss.w = std::max(80.0f, (irf ? getTextLengthW(ss.text) : 0) + 20);
  ss.h = 30, ss.y = 54, ss.x = W / 2 - ss.w / 2;
  ss.pressed = rec;
  for (int i = 0; i < 2; i++) {
    _polzun& s = w.polzuns[size_t(i)];
    s.x = 20, s.y = i == 0 ? 104 : 159, s.w = W - 40, s.h = 40;
  }
  const float rowY = 219;
  const float label = irf ? getTextLengthW(text(763)) : 60;
  _cheack& mode = w.items[kModeOpener];
  // The row's label starts at 25, so this leaves a gap of 10 after it. A label 60 wide puts the
  // mode at 95 and the size at 235, ending at 355 of 385.
  mode.x = label + 35, mode.y = rowY, mode.w = 120, mode.h = 18;
  mode.text = text(globvideo.fixedSize ? 764 : 765);
  _cheack& size = w.items[kSizeOpener];
  size.x = mode.x + mode.w + 20, size.y = rowY, size.w = 120, size.h = 18;
  size.text = sizeText();
  _cheackbtn& a = w.checkButtons[0];
  a.x = 20, a.y = 281, a.w = (irf ? getTextLengthW(a.text) : 0) + 40, a.h = 16;
  a.on = globvideo.autoRecord;
  _button& folder = w.buttons[kFolder];
  _button& join = w.buttons[kJoin];
  // Both buttons belong to automatic recording. getMessage_Video asks them under the same
  // condition, so hidden ones do not react.
  folder.visible = join.visible = globvideo.autoRecord;
  folder.x = a.x + a.w + 10, folder.y = a.y - 4, folder.w = folder.h = 25;
  join.x = folder.x + folder.w + 10, join.y = folder.y, join.h = 25, join.w = W - 25 - join.x;
  _button& ok = w.buttons[kOk];
  ok.w = 80, ok.h = 25, ok.x = W / 2 - 40, ok.y = kHeight - 25 - 20;
  if (w.layoutOnly || !irf) return;

  const _rgbaf hi = irf->themeColors[kThemeSHINE];
  // The interface's text colour, as every other row of the panel.
  const _rgbaf normal = irf->themeColors[kThemeBLACK];
  if (const _timelapsevideo* r = currentRecorder(); r && r->recording) {
    drawCentred(w, 26, text(761) + L": " + r->finalFileName(), hi);
    drawCentred(w, 44, r->getStatusString(), hi);
  }
  for (_polzun& s : w.polzuns) {
    // Grey marks the sliders as locked: during a recording they receive no messages.
    s.fillColor = rec ? irf->themeColors[kThemeGRAY] : irf->themeColors[kThemeSELECTION];
    s.draw();
  }
  drawText(25, rowY + 14, 1, normal, text(763));
  const _rgbaf itemColour = rec ? _rgbaf{normal.r * 0.8f, normal.g * 0.8f, normal.b * 0.8f, normal.a} : normal;
  mode.textColor = size.textColor = itemColour;
  mode.draw();
  size.draw();
  drawRazdelitel(25, 257, W - 25, 257, irf->themeColors[kThemeDARKWHITE], 1);
  a.draw();
  for (_button& b : w.buttons)
    if (b.visible) b.draw();
}

void getMessage_Video(_wnd& w, unsigned msg) {
  if (w.buttons.size() < kButtons || w.items.size() < kItems || w.polzuns.size() < 2 ||
      w.checkButtons.empty())
    return;
  // These are asked before the check below can change autoRecord, so the click that reveals them
  // cannot also press them.
  if (globvideo.autoRecord) {
    if (w.buttons[kJoin].getMessage(msg)) globvideo.startJoin();
    if (w.buttons[kFolder].getMessage(msg)) openExplorerAtPath(globvideo.getTimelapseFolder());
  }
  if (w.checkButtons[0].getMessage(msg)) {
    // The setting itself is flipped, and the next draw copies it into the check's `on`.
    globvideo.autoRecord = !globvideo.autoRecord;
    switchAutomatic(globvideo.autoRecord);
    w.dirty = 1;
  }
  // Read after switchAutomatic, which may just have started or stopped this document. The value
  // then holds for the rest of the message, even if the start button changes the state.
  const bool rec = recordingNow();
  if (!rec) {
    if (w.items[kSizeOpener].getMessage(msg)) openList(w, w.items[kSizeOpener], globvideo.fixedSize ? 1 : 2);
    if (w.items[kModeOpener].getMessage(msg)) openList(w, w.items[kModeOpener], 0);
    // The combobox is shared by windows, so a choice counts only if this one opened it.
    if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
      const int tag = irf->combobox.tag, index = irf->combobox.result;
      // Index 0 is fixed and 1 proportional. Changing the mode keeps the stored width and height.
      if (tag == 0 && (index == 0 || index == 1)) globvideo.fixedSize = index == 0;
      const _videosize v = videoSizeChoice(tag, index);
      if (v.width > 0) globvideo.width = v.width, globvideo.height = v.height;
      w.dirty = 1;
    }
  }
  if (w.buttons[kStartStop].getMessage(msg)) {
    if (rec) _timelapsevideo::onStopButtonPress();
    else _timelapsevideo::onStartButtonPress();
    mousex = -1000;
    w.dirty = 1;
  }
  if (!rec)
    for (_polzun& s : w.polzuns) s.getMessage(msg);
  if (msg == kMsgCancel || w.buttons[kOk].getMessage(msg)) closePanel(w);
}

void openVideoPanel() {
  if (!wnd) return;
  _wnd& w = wnd[kWndVideo];
  // A layout pass comes first because it sets the position passed to showMenuWnd. The flag must be
  // cleared again, or later draws would stop after the layout.
  w.layoutOnly = 1;
  drawObjects_Video(w);
  w.layoutOnly = 0;
  showMenuWnd(kWndVideo, int(w.x), int(w.y));
  w.dirty = 1;
}

// ---- Window 76 ---------------------------------------------------------------------

void createObj_Joinvideos(_wnd& w) {
  w.shown = 0;
  w.x = 10, w.y = 20;
  if (irf) {
    w.bodyColor = w.defaultBodyColor = irf->themeColors[kThemeLIGHTGRAY];
    w.innerColor = w.defaultInnerColor = irf->themeColors[kThemeDARKWHITE];
  }
  w.buttons.assign(1, _button());
  _button& b = w.buttons[0];
  b.owner = w.id;
  b.hasText = 1;
  b.text = text(82);
  b.icon = -1;
}

void drawObjects_Joinvideos(_wnd& w) {
  w.w = 350, w.h = 135;
  const float s = Scale(w.id);
  // 175 is half the width of 350, and the next line takes half of 135. Unlike the panel above,
  // this popup is centred again on every draw.
  w.x = float(WindowWidth) / 2 - 175 * s;
  w.y = float(WindowHeight) / 2 - 135 * 0.5f * s;
  if (w.buttons.empty()) return;
  _button& b = w.buttons[0];
  b.w = 90, b.h = 30, b.x = 130, b.y = 90;
  if (w.layoutOnly || !irf) return;
  w.dirty = 1;  // the bar moves while the join runs
  drawText(35, 30, 1, irf->themeColors[kThemeWHITE], text(440));
  drawRect(35, 50, 280, 20, irf->themeColors[kThemeDARKGRAY]);
  const _myffmpegencoder& e = globvideo.joinEncoder;
  // A total of zero gives an empty bar instead of a division by zero, and the clamp keeps the fill
  // inside its 280 units. With 50 of 200 frames joined, the part is 0.25 and the fill 70 wide.
  const float part = e.totalFrames > 0 ? std::clamp(e.joinedFrames / e.totalFrames, 0.0f, 1.0f) : 0;
  drawRect(35, 50, 280 * part, 20, irf->themeColors[kThemeSHINE]);
  b.draw();
}

void getMessage_Joinvideos(_wnd& w, unsigned msg) {
  // This only raises the flag; the handler does not wait for the join or hide the window.
  if (!w.buttons.empty() && w.buttons[0].getMessage(msg)) globvideo.joinEncoder.stopJoin.store(true);
}
