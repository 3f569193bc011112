// The hue/saturation and colour balance dialogs.
//
// Contents: shared | slider bindings | hue/saturation | colour balance
#include "dialogs/adjustments/adjustment_dialogs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "brush/gradients.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "filters/filters_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

// ======== Shared =================================================================

namespace {

constexpr int kBtnOk = 0, kBtnCancel = 1;
constexpr float kNeutral = 100;  // the middle of every 0..200 slider

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }
// White stands in for a theme colour until the interface exists, which lets callers skip their own
// null check.
_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

// The visibility of every window before a dialog opened.
std::vector<uint8_t> gSavedShown;
bool gPlaced[2] = {false, false};  // 0 hue/saturation, 1 colour balance

// Must run before the dialog is shown: it records each window's state and then hides all but the
// menu bar and the two adjustment windows. restoreOthers() reads the record back.
void hideOthers() {
  gSavedShown.assign(kWindowCount, 0);
  for (int i = 0; i < kWindowCount; ++i) {
    gSavedShown[size_t(i)] = wnd[i].shown;
    if (i != kWndTopMenu && i != kWndCtrlb && i != kWndCtrlu) wnd[i].shown = 0;
  }
}

// Puts the recorded visibility back and marks each window for redraw. The closing dialog is
// skipped, because its recorded state must not override the hiding just done by close(). The size
// test makes a close without a preceding hideOthers() harmless to the other windows.
void restoreOthers(int self) {
  if (!wnd) return;
  if (gSavedShown.size() == size_t(kWindowCount))
    for (int i = 0; i < kWindowCount; ++i)
      if (i != self) wnd[i].shown = gSavedShown[size_t(i)], wnd[i].dirty = 1;
  // Emptied so that a second close cannot bring back an outdated arrangement.
  gSavedShown.clear();
}

// The adjustment has to be finished or cancelled by the caller first; this deals with windows
// alone.
void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  restoreOthers(w.id);
}

// The first showing goes to 100, 100, whatever position creation gave the window. Later ones reuse
// its current position, cut to whole pixels, so a dialog reopens where it was left.
void show(int id, bool& placed) {
  _wnd& w = wnd[id];
  const int x = placed ? int(w.x) : 100, y = placed ? int(w.y) : 100;
  placed = true;
  showMenuWnd(id, x, y);
}

// Shared by both dialogs, which differ here in height alone. The 228 in x is half the 456 width,
// and both buttons get their size now while their position waits for placeButtons().
void createCommon(_wnd& w, float height) {
  w.popup = 1;
  w.shown = 0;
  w.x = float(WindowWidth) / 2 - 228, w.y = 200;
  w.w = 456, w.h = height, w.minW = 300;
  w.captionH = 0;
  w.buttons.assign(2, _button());
  for (int i = 0; i < 2; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1, b.hasText = 1, b.w = 60, b.h = 20;
  }
  w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].text = text(82);
}

// The slider keeps the pointer to its name, not a copy, so the string must outlive it; the callers
// hold the names in static arrays for this reason.
void makeSlider(_wnd& w, int i, int param, const std::wstring* name) {
  _polzun& p = w.polzuns[size_t(i)];
  p.window = int16_t(w.id), p.paramId = param, p.index = i, p.name = name;
  p.offset = kNeutral;  // centred: shows value - 100, fills from the middle
  p.integerOnly = 1;
}

void place(_polzun& p, float x, float y, float width, float height) {
  p.x = x, p.y = y, p.w = width, p.h = height;
}

// Sets the two 60-wide buttons around the middle with a gap of 14. At width 456, OK spans 161 to
// 221 and Cancel 235 to 295.
void placeButtons(_wnd& w, float y) {
  w.buttons[kBtnOk].x = w.w / 2 - 67, w.buttons[kBtnOk].y = y;
  w.buttons[kBtnCancel].x = w.w / 2 + 7, w.buttons[kBtnCancel].y = y;
}

void drawCentred(const _wnd& w, float y, const std::wstring& s) {
  drawText(w.w / 2 - getTextLengthW(s) / 2, y, 1, theme(kThemeBLACK), s);
}

// ======== Slider bindings ========================================================

_property* ctrluValue(int id) {
  // 153 has no value here, so it falls to the default and the slider hook reports failure.
  switch (id) {
    case 150: return &ctrlu.hue;
    case 151: return &ctrlu.sat;
    case 152: return &ctrlu.bri;
    case 154: return &ctrlu.sats;
    case 155: return &ctrlu.satm;
    case 156: return &ctrlu.sath;
    default: return nullptr;
  }
}

_property* ctrlbValue(int id) {
  switch (id) {
    case 136: return &ctrlb.r0;
    case 137: return &ctrlb.g0;
    case 138: return &ctrlb.b0;
    case 139: return &ctrlb.r1;
    case 140: return &ctrlb.g1;
    case 141: return &ctrlb.b1;
    case 142: return &ctrlb.r2;
    case 143: return &ctrlb.g2;
    case 144: return &ctrlb.b2;
    case 145: return &ctrlb.brightness;
    case 146: return &ctrlb.contrast;
    case 147: return &ctrlb.highlights;
    case 148: return &ctrlb.midtones;
    case 149: return &ctrlb.shadows;
    default: return nullptr;
  }
}

// One lookup serves both dialogs because their numbers do not overlap: 136 to 149 belong to the
// colour balance, 150 and up to hue/saturation.
_property* adjustValue(int id) { return id >= 150 ? ctrluValue(id) : ctrlbValue(id); }

template <int Id>
void bindOne() {
  // The number is a template argument, so the lambdas capture nothing and look the value up on
  // each call. The reader copies the property out and returns false for an unknown number. The
  // last entry is null, as no follow-up work is done here after a change.
  setSliderHook(Id, _sliderhook{
      [](_property& out) {
        const _property* p = adjustValue(Id);
        if (!p) return false;
        out = *p;
        return true;
      },
      [](float v) {
        _property* p = adjustValue(Id);
        // The live thread may be reading the value: never a NaN, and never
        // a plain store.
        if (p && std::isfinite(v)) setLiveValue(*p, std::clamp(v, 0.0f, 200.0f));
      },
      nullptr});
}

// Both create functions call this, in either order; the static flag makes the second call return
// at once. A new slider needs its number added here as well as in the value lookup.
void bindSliders() {
  static bool bound = false;
  if (bound) return;
  bound = true;
  bindOne<136>(), bindOne<137>(), bindOne<138>(), bindOne<139>(), bindOne<140>();
  bindOne<141>(), bindOne<142>(), bindOne<143>(), bindOne<144>(), bindOne<145>();
  bindOne<146>(), bindOne<147>(), bindOne<148>(), bindOne<149>();
  bindOne<150>(), bindOne<151>(), bindOne<152>(), bindOne<154>(), bindOne<155>(), bindOne<156>();
}

// The index and the document array are tested before use, so this is false, not an error, when no
// document is open.
bool labDocument() { return doc && cd >= 0 && doc[cd].isOpen() && doc[cd].isColorModeLAB(); }

}  // namespace

namespace adjustdialogs {

// The adjustment starts before any window is touched, so a refusal leaves the screen as it was.
// Either adjustment being active blocks both dialogs, which also protects the single visibility
// record they share.
bool openHueSaturation(bool background) {
  if (!wnd || ctrlu.active || ctrlb.active) return false;
  if (!ctrlu.start(background)) return false;
  hideOthers();
  show(kWndCtrlu, gPlaced[0]);
  return true;
}

// Follows the same order as openHueSaturation(): start first, then hide the others, then show.
bool openColourBalance(bool background) {
  if (!wnd || ctrlu.active || ctrlb.active) return false;
  if (!ctrlb.start(background)) return false;
  hideOthers();
  show(kWndCtrlb, gPlaced[1]);
  return true;
}

// An adjustment counts as open when it is active and its window is shown; one without the other
// gives -1.
int openWindow() {
  if (!wnd) return -1;
  if (ctrlb.active && wnd[kWndCtrlb].shown) return kWndCtrlb;
  if (ctrlu.active && wnd[kWndCtrlu].shown) return kWndCtrlu;
  return -1;
}

}  // namespace adjustdialogs

// ======== Hue/saturation =========================================================

namespace {

// Index i ties slider, parameter and text together: slider 3 has parameter 154 and text 95.
constexpr int kHueParams[6] = {150, 151, 152, 154, 155, 156};

// Guards the fixed indexing in drawing and messages, which may be called before creation has
// filled the lists.
bool readyU(const _wnd& w) { return w.buttons.size() >= 2 && w.polzuns.size() >= 6; }

}  // namespace

void createObj_Ctrlu(_wnd& w) {
  bindSliders();
  createCommon(w, 370);
  static std::wstring names[6];
  w.polzuns.assign(6, _polzun());
  for (int i = 0; i < 6; ++i) {
    names[i] = text(92 + i);
    makeSlider(w, i, kHueParams[i], &names[i]);
  }
  // The hue track begins and ends in red because hue is circular.
  w.polzuns[0].gradientTrack = 1;
  w.polzuns[0].gradient = gradientTrack({{255, 0, 0, 0}, {255, 255, 0, 0.17f}, {0, 255, 0, 0.25f},
                                 {0, 255, 255, 0.46f}, {0, 0, 255, 0.7f}, {255, 0, 255, 0.84f},
                                 {255, 0, 0, 1}});
  w.polzuns[1].gradientTrack = 1;
  w.polzuns[1].gradient = gradientTrack({{180, 180, 180, 0}, {180, 0, 0, 1}});
  w.polzuns[2].gradientTrack = 1;
  w.polzuns[2].gradient = gradientTrack({{0, 0, 0, 0}, {255, 255, 255, 1}});
}

// Places the upper sliders at 20, 70 and 120, the separator at 190 and the lower sliders at 210,
// 245 and 280. This happens before the test for a real draw, so the controls have current
// positions even when nothing is painted.
void drawObjects_Ctrlu(_wnd& w) {
  w.h = 370;
  if (w.layoutOnly || !readyU(w)) return;
  const float W = w.w;
  for (int i = 0; i < 3; ++i) place(w.polzuns[size_t(i)], 10, 20 + 50 * float(i), W - 20, 50);
  const float sep = 20 + 150 + 20;
  for (int i = 3; i < 6; ++i) place(w.polzuns[size_t(i)], 10, sep + 20 + 35 * float(i - 3), W - 20, 35);
  placeButtons(w, 340);
  if (notRealDrawFl) return;
  drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  drawCentred(w, 19, L"HSB");
  drawRazdelitel(10, sep, W - 10, sep, theme(kThemeDARKWHITE), 1);
  for (_polzun& p : w.polzuns) p.draw();
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Ctrlu(_wnd& w, unsigned msg) {
  if (!readyU(w)) return;
  // The sliders see every message first, so a last change reaches its value before OK finishes the
  // adjustment.
  for (_polzun& p : w.polzuns) p.getMessage(msg);
  // OK is tested first and returns, so one message cannot both finish and cancel.
  if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) {
    ctrlu.finish();
    close(w);
    return;
  }
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) {
    ctrlu.Cancel();
    close(w);
  }
}

// ======== Colour balance =========================================================

namespace {

// Sliders 0..8: red, green, blue of shadows, midtones, highlights; then
// brightness, contrast, shadows, midtones, highlights.
constexpr int kBalanceParams[14] = {136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 149, 148, 147};
// The colour names repeat for each of the three ranges, since one range's sliders are visible at a
// time.
constexpr int kBalanceTexts[14] = {84, 85, 86, 84, 85, 86, 84, 85, 86, 87, 88, 89, 90, 91};
constexpr int kChkChannels = 3;

bool readyB(const _wnd& w) {
  return w.buttons.size() >= 2 && w.polzuns.size() >= 14 && w.checkButtons.size() >= 4;
}

// The clamp keeps the slider indices 3 * r to 3 * r + 2 within 0 to 8 and the title text within
// 252 to 254.
int rangeShown() { return std::clamp(int(ctrlb.range), 0, 2); }

}  // namespace

void createObj_Ctrlb(_wnd& w) {
  bindSliders();
  createCommon(w, 500);
  static std::wstring names[14];
  w.polzuns.assign(14, _polzun());
  for (int i = 0; i < 14; ++i) {
    names[i] = text(kBalanceTexts[i]);
    makeSlider(w, i, kBalanceParams[i], &names[i]);
  }
  const _gradientmini tracks[3] = {gradientTrack({{0, 255, 255, 0}, {255, 0, 0, 1}}),
                                   gradientTrack({{255, 0, 255, 0}, {0, 255, 0, 1}}),
                                   gradientTrack({{255, 255, 0, 0}, {0, 0, 255, 1}})};
  for (int i = 0; i < 9; ++i) {
    w.polzuns[size_t(i)].gradientTrack = 1;
    // The remainder picks the colour within a range: slider 4 gives 1, the magenta to green track.
    w.polzuns[size_t(i)].gradient = tracks[i % 3];
  }
  const int checkTexts[4] = {89, 90, 91, 491};
  w.checkButtons.assign(4, _cheackbtn());
  for (int i = 0; i < 4; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i, c.text = text(checkTexts[i]);
  }
}

void drawObjects_Ctrlb(_wnd& w) {
  w.h = 500;
  if (w.layoutOnly || !readyB(w)) return;
  const float W = w.w;
  const int r = rangeShown();
  const bool lab = labDocument();
  // A LAB document has no channel balance.
  if (lab) ctrlb.linked = 0;
  // Every slider is first moved far off the window, then the ones in use are placed. The drawing
  // loops below treat a y under -1000 as hidden.
  for (_polzun& p : w.polzuns) p.y = -10000;
  // With midtones chosen, r is 1 and sliders 3, 4 and 5 are placed. In a LAB document the first
  // row stays empty and the other two keep their places.
  if (!lab) place(w.polzuns[size_t(3 * r)], 20, 20, W - 40, 50);
  place(w.polzuns[size_t(3 * r + 1)], 20, 70, W - 40, 50);
  place(w.polzuns[size_t(3 * r + 2)], 20, 120, W - 40, 50);
  const float row = 120 + 50 + 10;
  for (int i = 0; i < 4; ++i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.w = getTextLengthW(c.text) + 40, c.h = 18;
    // The first three checks act as a radio group taken from the range; the fourth shows the link
    // state.
    c.on = i < 3 ? r == i : ctrlb.linked != 0;
  }
  w.checkButtons[0].x = 20, w.checkButtons[0].y = row;
  w.checkButtons[1].x = W / 2 - w.checkButtons[1].w / 2, w.checkButtons[1].y = row;
  w.checkButtons[2].x = W - 20 - w.checkButtons[2].w, w.checkButtons[2].y = row;
  const float chY = row + 18 + 10;
  _cheackbtn& channels = w.checkButtons[kChkChannels];
  channels.x = 20, channels.y = lab ? -10000 : chY;
  // From row 180 the link check lands at 208, this separator at 236, the second at 326 and the
  // tone sliders at 336, 366 and 396.
  const float sep1 = chY + 18 + 10;
  place(w.polzuns[9], 20, sep1 + 20, W - 40, 30);
  place(w.polzuns[10], 20, sep1 + 50, W - 40, 30);
  const float sep2 = sep1 + 80 + 10;
  for (int i = 11; i < 14; ++i) place(w.polzuns[size_t(i)], 20, sep1 + 80 + 20 + 30 * float(i - 11), W - 40, 30);
  placeButtons(w, 470);
  if (notRealDrawFl) return;
  drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
  drawCentred(w, 19, text(252 + r));
  drawRazdelitel(10, sep1, W - 10, sep1, theme(kThemeDARKWHITE), 1);
  drawRazdelitel(10, sep2, W - 10, sep2, theme(kThemeDARKWHITE), 1);
  for (_polzun& p : w.polzuns)
    if (p.y > -1000) p.draw();
  for (_cheackbtn& c : w.checkButtons)
    if (c.y > -1000) c.draw();
  for (_button& b : w.buttons) b.draw();
}

void getMessage_Ctrlb(_wnd& w, unsigned msg) {
  if (!readyB(w)) return;
  const int r = rangeShown();
  const bool lab = labDocument();
  // The range's sliders are addressed by index, so those of the hidden ranges get no messages.
  if (!lab) w.polzuns[size_t(3 * r)].getMessage(msg);
  w.polzuns[size_t(3 * r + 1)].getMessage(msg);
  w.polzuns[size_t(3 * r + 2)].getMessage(msg);
  for (int i = 9; i < 14; ++i) w.polzuns[size_t(i)].getMessage(msg);
  for (int i = 0; i < 3; ++i)
    if (w.checkButtons[size_t(i)].getMessage(msg)) ctrlb.range = i, w.dirty = 1;
  if (!lab && w.checkButtons[kChkChannels].getMessage(msg)) {
    ctrlb.linked = ctrlb.linked ? 0 : 1;
    // Linking does not pass through a slider hook, so the change is flagged by hand.
    ctrlb.changed = 1;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    w.dirty = 1;
  }
  if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) {
    ctrlb.finish();
    close(w);
    return;
  }
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) {
    ctrlb.Cancel();
    close(w);
  }
}
