/*
 * Builds, places and answers the preferences window, whose pages are tables of rows that name
 * controls by index. Creation binds the table-driven sliders to their option values through hooks.
 * Drawing and message handling both hide everything and then place the rows of the current page,
 * so a control can be seen or clicked only where its row shows. The check buttons mirror the
 * options: each layout copies the state in, and a click changes the option itself. Most changes
 * act at once, but the two autosave intervals are taken over, and the options saved, only on
 * closing.
 */
#include "dialogs/preferences/preferences_dialog.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "aids/aids_globals.h"
#include "aids/layer_highlight.h"
#include "aids/mirror.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/localisation.h"
#include "foundation/options.h"
#include "foundation/resample.h"
#include "foundation/worker_pool.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/curve_popup/curve_popup.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/gradients/gradient_presets.h"
#include "panels/stabiliser_options/stabiliser_options.h"
#include "platform/launchers.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/list_control.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace preferences {

// Functions supplied from outside, for resetting the colours and for the GL version text. Either
// may be unset and is tested before the call.
_preferenceslinks links;

namespace {

constexpr float kWidth = 450, kHeight = 410;
constexpr float kLeft = 120;  // the pages start right of the page list
constexpr int kPageTexts[kPages] = {510, 511, 512, 513, 646, 514};

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// ---- Sliders --------------------------------------------------------------------------

// A slider the dialog binds: its parameter, caption, limit, the floor a
// value never goes below, whole numbers, the exponent of its mapping, the
// bound value and the work at the end of a change.
struct _prefslider {
  // The place in w.polzuns, not in this table. The two differ from the second entry on, since
  // slider 1 is set up separately in createObj_Settings.
  int index;
  int param;
  int caption;
  float max;
  // The track itself begins at 0; the floor acts only when a value is written. Dragging the undo
  // steps down to 0 therefore stores 2.
  float floor;
  bool whole;
  float power;
  _property* (*value)();
  void (*end)();
};

void applySharpness() { setBias(); }
// Only the mirror of the current document is told, and only if it has one.
void mirrorLimitsChanged() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  if (doc[cd].mirror) doc[cd].mirror->changeMaxMirrorsNumber();
}
void maxBrushSizeChanged() { shad.onChangedMaxBrushSize(); }

// The lambda captures nothing, so it converts to the plain function pointer in the table.
#define VALUE(expr) [] { return &(expr); }
// The order is free, as each entry names its own slider and parameter. The numbers after the
// caption are the limit and then the floor, so the largest brush size runs from 400 to 4000.
const _prefslider kPrefSliders[] = {
    {0, 158, 203, 1, 0, false, 1, VALUE(opt.textureSharpness), applySharpness},
    {2, 160, 205, 1, 0, false, 1, VALUE(opt.zoomSmooth), nullptr},
    {3, 161, 206, 1, 0, false, 1, VALUE(opt.viewSmooth), nullptr},
    {4, 162, 207, 1, 0, false, 0.45f, VALUE(opt.pixelizeZoom), nullptr},
    {5, 210, 520, 300, 2, true, 1, VALUE(opt.undoSteps), nullptr},
    {6, 211, 521, 1500, 50, true, 1, VALUE(opt.undoMemory), nullptr},
    {8, 213, 532, 100, 2, true, 1, VALUE(opt.mirrorLimit1), mirrorLimitsChanged},
    {9, 214, 533, 10, 2, true, 1, VALUE(opt.mirrorLimit2), mirrorLimitsChanged},
    {10, 215, 572, 3, 1, false, 1, VALUE(opt.lineWidth), nullptr},
    {11, 241, 647, 100, 3, true, 2, VALUE(autosave.maxFiles), nullptr},
    {12, 242, 647, 500, 3, true, 2, VALUE(autosave.stepsMaxFiles), nullptr},
    {13, 243, 651, 1, 0, false, 1, VALUE(opt.outlineOpacity), nullptr},
    {14, 245, 676, 4000, 400, true, 1, VALUE(opt.maxBrushSize), maxBrushSizeChanged},
};
#undef VALUE

// The hooks receive no index, so each table entry gets its own instance of the three functions,
// with K as its place in the table.
template <int K>
bool readPref(_property& out) {
  const _prefslider& s = kPrefSliders[K];
  const float v = s.value()->val;
  out = _property{v, v, 0, s.max};
  return true;
}

template <int K>
void writePref(float v) {
  const _prefslider& s = kPrefSliders[K];
  // A NaN is dropped here because the clamp below would let it through into the option.
  if (std::isnan(v)) return;
  // Rounding goes before clamping: for the undo steps 0.4 becomes 0 and then 2, and 299.7 becomes
  // 300.
  if (s.whole) v = std::round(v);
  v = std::clamp(v, s.floor, s.max);
  _property& p = *s.value();
  p.val = p.val2 = v;
}

template <int K>
void endPref() {
  if (kPrefSliders[K].end) kPrefSliders[K].end();
}

template <int... K>
void bindAll(std::integer_sequence<int, K...>) {
  (setSliderHook(kPrefSliders[K].param, {readPref<K>, writePref<K>, endPref<K>}), ...);
}

// ---- Check buttons ----------------------------------------------------------------------

// The byte behind check button i, or null for the ones with work of their own.
uint8_t* checkByte(int i) {
  switch (i) {
    case 0: return &opt.canvasFlag;
    case 1: return &opt.zoomFlag;
    case 2: return &opt.cursorFlag1;
    case 4: return &listState.buttonsShown;
    case 5: return &opt.cursorFlag2;
    case 6: return &opt.gpuPaint;
    case 7: return &opt.gpuBristles;
    case 8: return &opt.gpuSmall;
    case 9: return &opt.cursorFlag5;
    case 10: return &opt.cursorFlag4;
    case 11: return &opt.cursorFlag3;
    case 13: return irf ? &irf->gradientFlag : nullptr;
    case 14: return &opt.tooltipsOn;
    case 16: return &opt.multiThread;
    case 17: return &opt.wndAnim;
    case 21: return &opt.menuFlag;
    case 22: return &opt.docPreviews;
    case 23: return &opt.canvasRenderFlag;
    case 24: return &opt.cursorFlag6;
    // Of the rest, 3 and 19 belong to autosave and are read in checkValue() and layoutPage(). 12,
    // 15, 18 and 20 have no caption and stand on no page.
    default: return nullptr;
  }
}

// By check button number; 0 means no caption. Buttons 2 and 11 share a text, as do 5 and 10; 11
// and 10 follow a label of their own on page 3.
constexpr int kCheckTexts[kCheckButtons] = {199, 200, 201, 590, 392, 438, 515, 516, 517, 518, 438, 201, 0,
                                            529, 559, 0,   592, 645, 0,   649, 0,   650, 652, 654, 844};

void markAllDirty() {
  if (!wnd) return;
  for (int i = 0; i < kWindowCount; i++) wnd[i].dirty = 1;
}

bool gpuUsable() { return shad.shadersReady != 0 && !shad.softwareRenderer; }

// The gradients panel edits the interface gradient as the first preset of
// its list and hands the one the user takes back through opener -3.
void openInterfaceGradient(_wnd& w) {
  if (grmini.empty() || !wnd) return;
  _gradientmini& first = grmini[0];
  // The stops are copied as a whole array whatever the count, so the count is held to what that
  // array can have.
  first.count = std::clamp(irf->sliderGradient.count, int32_t(0), int32_t(_gradientmini::kMaxStops));
  std::copy(std::begin(irf->sliderGradient.stops), std::end(irf->sliderGradient.stops), first.stops);
  // The preset's texture still shows its former stops and has to be made again.
  first.makeTexture();
  // Hidden directly and not through close(), so the options are not saved at this point.
  w.shown = 0;
  gradientpanel::open(kOpenerSliders, 0, int(mousex), int(mousey));
}

// The canvas textures of the current document take the minifying filter of
// the option at once; mipmaps are made again when they come back on, as the
// uploads made without them left them stale.
void applyCanvasFiltering() {
  if (!doc || cd < 0 || cd >= kDocumentCount || !doc[cd].isOpen()) return;
  const _canvas& c = doc[cd].canvas;
  if (!c.textures) return;
  // The option works in reverse: set, it means plain linear filtering without mipmaps.
  const bool mipmaps = !opt.canvasFlag;
  for (int i = 0; i < c.texCountX * c.texCountY; i++) {
    // A tile whose name is 0 has no texture yet.
    if (c.textures[i] == 0) continue;
    glBindTexture(GL_TEXTURE_2D, c.textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // The function is a pointer loaded at run time and is null where the driver does not offer it.
    if (mipmaps && glGenerateMipmap) glGenerateMipmap(GL_TEXTURE_2D);
  }
}

// GPU painting switched; the engine's textures and the brush's bristles follow.
void switchGpuPainting() {
  // Without working shaders the option is left as it is, even though layoutPage() shows the box as
  // off.
  if (!gpuUsable()) return;
  if (opt.gpuPaint) {
    opt.gpuPaint = 0;
    shad.gpuOn = 0;
    shad.destroy();
  } else {
    opt.gpuPaint = 1;
    shad.gpuOn = 1;
    // Switching on builds everything anew: first the engine, then the document's part, then the
    // brush textures. Fade, gradient and brush textures are each made for both 0 and 1.
    shad.init();
    shad.docInit();
    shad.createBrformsTextures(true);
    shad.createCircleFadeTexture(0);
    shad.createBrgradTexture(0);
    shad.createCircleFadeTexture(1);
    shad.createBrgradTexture(1);
    shad.createBrushTexture(0);
    shad.createBrushTexture(1);
  }
  if (brush) brush->genVors();
  if (wnd) wnd[kWndUp].dirty = 1;
}

// ---- Drop-down items ------------------------------------------------------------------

constexpr int kItemLabels[kItems] = {562, 563, 655, 670};
// The position is the value stored in opt.resizeDragMode, so a new entry belongs at the end, with
// the limits in dropDownChosen() and itemCaption() raised to match.
constexpr int kDragModeTexts[6] = {564, 565, 566, 567, 578, 579};
constexpr int kCursorTexts[3] = {568, 569, 570};
constexpr int kListModeTexts[3] = {671, 672, 673};
// In the order of highlightFlag(), which turns an entry's number into its flag.
constexpr int kHighlightTexts[4] = {656, 294, 435, 657};

uint8_t* highlightFlag(int k) {
  switch (k) {
    case 0: return &shinel.onSelect;
    case 1: return &shinel.onPick;
    case 2: return &shinel.onPicker;
    default: return &shinel.onSnap;
  }
}

void openDropDown(_wnd& w, int item) {
  if (!irf) return;
  _combobox& c = irf->combobox;
  const int x = int(mousex), y = int(mousey);
  // The second number given to Set() is 200 throughout, the third is the tag that comes back with
  // the answer. Tags are not item numbers: item 2 uses tag 3 and item 3 uses tag 2.
  switch (item) {
    case 0:
      c.Set(w.id, 200, 0, x, y);
      for (int t : kDragModeTexts) c.addItem(text(t));
      break;
    case 1:
      c.Set(w.id, 200, 1, x, y);
      for (int t : kCursorTexts) c.addItem(text(t));
      break;
    case 2:
      // Each choice turns one highlight on or off.
      c.Set(w.id, 200, 3, x - 20, y - 20);
      for (int k = 0; k < 4; k++)
        c.addItem((*highlightFlag(k) ? L"\u2713 " : L"   ") + text(kHighlightTexts[k]));
      break;
    default:
      c.Set(w.id, 200, 2, x, y);
      for (int t : kListModeTexts) c.addItem(text(t));
      break;
  }
}

void dropDownChosen(int tag, int index) {
  // A negative index means that nothing was chosen. An index beyond the list is ignored case by
  // case below.
  if (index < 0) return;
  switch (tag) {
    case 0:
      if (index < 6) opt.resizeDragMode = index;
      break;
    case 1:
      if (index < 3) opt.cursorKind = index;
      break;
    case 2:
      if (index < 3) setListMode(index);
      break;
    case 3:
      // Flips one highlight and leaves the other three alone.
      if (index < 4) *highlightFlag(index) ^= 1;
      break;
    default: break;
  }
}

// ---- Pages ----------------------------------------------------------------------------

enum _rowkind : uint8_t { kSlider, kCheck, kItem, kSeparator, kButton, kLabel, kSwatches, kEdit };
// The index means something different for each kind: a slider, check button, item or button
// number, or a text number for a label. Separators and swatches do not use it.
struct _row {
  _rowkind kind;
  int index;  // of the control, or the text of a label
};

// The tables set what shows and in which order from the top, but not what a click does. A control
// added to a page also needs its call under that page in getMessage_Settings.
constexpr _row kPage0[] = {{kSlider, 1}, {kSlider, 10}, {kSeparator, 0}, {kSlider, 2},  {kSlider, 3},
                           {kSeparator, 0}, {kCheck, 1}, {kCheck, 14}, {kSeparator, 0},
                           {kButton, kButtonCurve}, {kButton, kButtonStabiliser}, {kSeparator, 0},
                           {kItem, 2}};
constexpr _row kPage1[] = {{kSwatches, 0}, {kButton, kButtonResetColours}, {kSeparator, 0}, {kCheck, 13},
                           {kButton, kButtonGradient}, {kSeparator, 0}, {kCheck, 4}, {kItem, 3},
                           {kSeparator, 0}, {kCheck, 17}, {kCheck, 21}, {kCheck, 22}};
constexpr _row kPage2[] = {{kSlider, 5}, {kSlider, 6}, {kSeparator, 0}, {kSlider, 14}, {kSeparator, 0},
                           {kSlider, 8}, {kSlider, 9}, {kSeparator, 0}, {kCheck, 16}};
constexpr _row kPage3[] = {{kCheck, 2}, {kCheck, 5}, {kSeparator, 0}, {kLabel, 519}, {kCheck, 11},
                           {kCheck, 10}, {kSeparator, 0}, {kCheck, 9}, {kCheck, 24}, {kItem, 0},
                           {kItem, 1}, {kSlider, 13}};
constexpr _row kPage4[] = {{kCheck, 3}, {kSlider, 11}, {kButton, kButtonAutosaveFolder}, {kSeparator, 0},
                           {kCheck, 19}, {kSlider, 12}, {kButton, kButtonStepsFolder}};
constexpr _row kPage5[] = {{kCheck, 0}, {kSlider, 0}, {kSlider, 4}, {kCheck, 23}, {kSeparator, 0},
                           {kSeparator, 0}, {kCheck, 6}, {kCheck, 8}, {kCheck, 7}, {kSeparator, 0}};

struct _page {
  const _row* rows;
  int count;
};
constexpr _page kPageRows[kPages] = {
    {kPage0, int(std::size(kPage0))}, {kPage1, int(std::size(kPage1))}, {kPage2, int(std::size(kPage2))},
    {kPage3, int(std::size(kPage3))}, {kPage4, int(std::size(kPage4))}, {kPage5, int(std::size(kPage5))},
};

// The page comes from the saved options, so a number out of range is brought back to an existing
// page before it indexes the tables.
int page() { return std::clamp<int>(opt.settingsItem, 0, kPages - 1); }

// Whether a row shows in the current state.
bool rowShown(const _row& r) {
  // A row that does not show takes no height, and the rows below move up. The callers have tested
  // irf already.
  switch (r.kind) {
    case kSlider:
      if (r.index == 11) return autosave.enabled;
      if (r.index == 12) return autosave.stepsEnabled;
      return true;
    case kButton:
      if (r.index == kButtonAutosaveFolder) return autosave.enabled;
      if (r.index == kButtonStepsFolder) return autosave.stepsEnabled;
      if (r.index == kButtonGradient) return irf->gradientFlag != 0;
      return true;
    case kCheck:
      // The two finer GPU choices appear only while GPU painting is on and possible.
      if (r.index == 7 || r.index == 8) return opt.gpuPaint && gpuUsable();
      return true;
    default: return true;
  }
}

std::wstring threadsCaption() {
  return text(592) + L" (" + text(593) + L" " + std::to_wstring(mthr.workerCount) + L")";
}

// Must run before each placement, since placing only ever shows controls. Items and fields are
// hidden by position alone, the others by their flag as well. The page list is moved away too, and
// placeFixed() brings it back.
void hideAll(_wnd& w) {
  for (_polzun& s : w.polzuns) s.visible = 0, s.y = -10000;
  for (_cheackbtn& c : w.checkButtons) c.visible = 0, c.y = -10000;
  for (_cheack& c : w.items) c.y = -10000;
  for (size_t i = 0; i < w.buttons.size(); i++)
    if (int(i) != kButtonOk) w.buttons[i].visible = 0, w.buttons[i].y = -10000;
  for (_edit& e : w.edits) e.y = -10000;
}

bool ready(const _wnd& w) {
  // Exact counts, because the row tables index these lists without checks. It fails until
  // createObj_Settings has run.
  return w.polzuns.size() == size_t(kSliders) && w.checkButtons.size() == size_t(kCheckButtons) &&
         w.items.size() == size_t(kItems + kPages) && w.buttons.size() == size_t(kButtons) &&
         w.edits.size() == size_t(kEdits);
}

// The page list: items kItems.. of the window's check items.
_cheack& pageItem(_wnd& w, int p) { return w.items[size_t(kItems + p)]; }

// Places (and unless laying out, draws) the rows of the current page.
void layoutPage(_wnd& w, bool draw) {
  const float W = w.w, right = W - 20;
  const _rgbaf line = irf->themeColors[kThemeDARKWHITE];
  const _rgbaf textColour = irf->themeColors[kThemeBLACK];
  // Every row adds its height and a gap. On page 0 the first slider stands at 12 and is 22 high,
  // the next starts at 40 and is 25 high, and the separator follows at 71.
  float y = 12;
  const _page& pg = kPageRows[page()];
  for (int k = 0; k < pg.count; k++) {
    const _row& r = pg.rows[k];
    if (!rowShown(r)) continue;
    switch (r.kind) {
      case kSlider: {
        _polzun& s = w.polzuns[size_t(r.index)];
        s.visible = 1;
        s.x = r.index == 10 ? 127 : kLeft + 5;
        s.y = y, s.w = right - s.x, s.h = r.index == 10 ? 25 : 22;
        y += s.h + 6;
        break;
      }
      case kCheck: {
        _cheackbtn& c = w.checkButtons[size_t(r.index)];
        c.visible = 1;
        uint8_t* b = checkByte(r.index);
        // The box has no state of its own: it is read from its option each time, so changes made
        // elsewhere show as well.
        c.on = r.index == 3 ? autosave.enabled : r.index == 19 ? autosave.stepsEnabled : (b ? *b : 0);
        // The option may be set although the GPU cannot be used here. The box then shows off, and
        // the option is kept.
        if ((r.index == 6) && !gpuUsable()) c.on = 0;
        if (r.index == 16) c.text = threadsCaption();
        // On a software renderer the box stays off and says why.
        if (r.index == 6)
          c.text = shad.softwareRenderer ? text(515) + L" (" + text(522) + L")" : text(515);
        c.x = kLeft + 5, c.y = y, c.h = 16;
        // These two boxes end at 325 to leave room for their interval field, which starts at 335.
        c.w = (r.index == 3 || r.index == 19) ? 200 : right - c.x;
        if (r.index == 3 || r.index == 19) {
          _edit& e = w.edits[size_t(r.index == 3 ? 0 : 1)];
          e.x = kLeft + 215, e.y = y - 1, e.w = 20, e.h = 18;
        }
        y += 21;
        break;
      }
      case kItem: {
        _cheack& c = w.items[size_t(r.index)];
        const std::wstring label = text(kItemLabels[r.index]);
        c.text = itemCaption(r.index);
        const float lx = r.index == 2 ? 125 : kLeft + 5;
        c.x = lx + getTextLengthW(label) + 10, c.y = y, c.h = 18;
        // However long the label is, the box stays at least 60 wide.
        c.w = std::max(60.0f, right - c.x);
        if (draw) drawText(lx, y + 13, 1, textColour, label);
        y += 24;
        break;
      }
      case kSeparator:
        if (draw) drawRazdelitel(kLeft, y + 3, right, y + 3, line, 1);
        y += 8;
        break;
      case kLabel:
        if (draw) drawText(kLeft + 5, y + 12, 1, textColour, text(r.index));
        y += 18;
        break;
      case kButton: {
        _button& b = w.buttons[size_t(r.index)];
        b.visible = 1;
        // Only the shortened path is shown; a click opens the full one from getPath().
        if (r.index == kButtonAutosaveFolder || r.index == kButtonStepsFolder)
          b.text = autosave.getPathCut(r.index == kButtonStepsFolder);
        if (r.index == kButtonCurve) {
          b.x = 128, b.y = y, b.w = b.h = 20;
          // The icon's texture is fetched only for real drawing; a placement pass does without it.
          if (draw) {
            b.icon = int32_t(curvepopup::pressureIconTexture()), b.iconIsTexture = 1;
            drawText(155, y + 14, 1, textColour, text(433));
          }
        } else if (r.index == kButtonResetColours) {
          b.w = getTextLengthW(b.text) + 20, b.h = 18;
          b.x = kLeft + (right - kLeft) / 2 - b.w / 2, b.y = y;
        } else if (r.index == kButtonGradient) {
          b.x = kLeft + 20, b.y = y, b.w = right - kLeft - 40, b.h = 15;
        } else {
          b.x = 128, b.y = y, b.w = right - 128, b.h = r.index >= kButtonAutosaveFolder ? 22 : 20;
        }
        y += b.h + 6;
        break;
      }
      case kSwatches: {
        if (draw) drawText(kLeft + 5, y + 12, 1, textColour, text(234));
        for (int i = 0; i < 13; i++) {
          // The button number is also the theme slot. Slot 6 has no swatch: 0 to 5 form the upper
          // row and 7 to 12 the lower, so slot 7 stands under slot 0 and slot 12 at x 345.
          if (i == 6) continue;
          _button& b = w.buttons[size_t(i)];
          b.visible = 1;
          const int col = i < 6 ? i : i - 7;
          b.x = 180 + 33 * float(col), b.y = y + (i < 6 ? 0 : 20), b.w = 30, b.h = 15;
          // Read anew at each layout, so a swatch follows the colour while it is being edited.
          b.iconColor = b.frameColor = irf->themeColors[i];
        }
        y += 42;
        break;
      }
      // Fields have no rows of their own; they are placed along with check buttons 3 and 19.
      case kEdit: break;
    }
  }
  if (draw && page() == 5 && links.glVersion)
    drawText(135, w.h - 50, 1, textColour, links.glVersion());
}

void placeFixed(_wnd& w) {
  _button& ok = w.buttons[kButtonOk];
  ok.w = 70, ok.h = 20.588236f;
  // 107 is the right edge of the page list, and OK is centred in what remains: at a width of 450
  // it starts at 243.5.
  ok.x = 107 + (w.w - 107) / 2 - ok.w / 2;
  ok.y = w.h - 12 - ok.h;
  for (int p = 0; p < kPages; p++) {
    _cheack& c = pageItem(w, p);
    c.x = 7, c.w = 100, c.h = 20;
    c.y = 10 + 22 * float(p);
    c.checked = p == page();
  }
}

}  // namespace

std::wstring itemCaption(int i) {
  switch (i) {
    // The stored value is clamped, so a number out of range still gives an existing text.
    case 0: return text(kDragModeTexts[std::clamp(opt.resizeDragMode, 0, 5)]);
    case 1: return text(kCursorTexts[std::clamp(opt.cursorKind, 0, 2)]);
    case 2: {
      std::wstring s;
      for (int k = 0; k < 4; k++)
        if (*highlightFlag(k)) s += (s.empty() ? L"" : L", ") + text(kHighlightTexts[k]);
      // The highlights that are on are joined with commas; with none on, text 107 stands in.
      return s.empty() ? text(107) : s;
    }
    default: return text(kListModeTexts[std::clamp(listState.barMode, int32_t(0), int32_t(2))]);
  }
}

// Gives the option itself, so button 6 may be true here while layoutPage() shows its box as off.
bool checkValue(int i) {
  if (i == 3) return autosave.enabled;
  if (i == 19) return autosave.stepsEnabled;
  const uint8_t* b = checkByte(i);
  return b && *b;
}

void setListMode(int mode) {
  listState.barMode = std::clamp(mode, 0, 2);
  // Mode 0 turns the buttons off, and 1 and 2 turn them on.
  listState.buttonsShown = listState.barMode != 0;
  markAllDirty();
}

void toggleListButtons() {
  // Flips the buttons alone; barMode keeps its value.
  listState.buttonsShown ^= 1;
  markAllDirty();
}

void toggleGradientFlag() {
  if (irf) irf->gradientFlag ^= 1;
  markAllDirty();
}

void bindSliders() { bindAll(std::make_integer_sequence<int, int(std::size(kPrefSliders))>()); }

bool openFolder(const std::wstring& folder) {
  // An empty path returns false without starting anything.
  return !folder.empty() && ShellExecuteW(0, L"open", folder.c_str(), nullptr, nullptr, 0) != 0;
}

void open() {
  if (!wnd) return;
  _wnd& w = wnd[kWndSettings];
  if (w.edits.size() == size_t(kEdits)) {
    // The two interval fields have no hook to an option: they are filled here and read back in
    // close(). Fractions are cut, so 7.5 is shown as 7 and closing then stores 7.
    const float values[kEdits] = {autosave.interval, autosave.stepsInterval};
    for (int i = 0; i < kEdits; i++) {
      wchar_t buf[16];
      std::swprintf(buf, 16, L"%d", int(values[i]));
      w.edits[size_t(i)].text = buf;
      w.edits[size_t(i)].number = float(int(values[i]));
    }
  }
  showMenuWnd(kWndSettings, 400, 30);
}

void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  if (w.edits.size() == size_t(kEdits)) {
    // The same limits as the fields have, applied once more to whatever number they hold.
    autosave.interval = std::clamp(w.edits[0].number, 1.0f, 60.0f);
    autosave.stepsInterval = std::clamp(w.edits[1].number, 1.0f, 60.0f);
  }
  opt.saveOptions();
}

}  // namespace preferences

using namespace preferences;

void createObj_Settings(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.w = kWidth, w.h = kHeight;
  bindSliders();
  // Static because each slider keeps a pointer to its name; the strings must outlive this call.
  static std::wstring sliderNames[kSliders];
  w.polzuns.assign(kSliders, _polzun());
  for (int i = 0; i < kSliders; i++) {
    _polzun& s = w.polzuns[size_t(i)];
    s.window = static_cast<int16_t>(w.id);
    s.index = i;
    // Sliders, check buttons and all buttons but OK start hidden and appear only when layoutPage()
    // reaches their row.
    s.visible = 0;
    s.propsMenu = 0;
    s.name = &sliderNames[i];
  }
  // Slider 1 is not in kPrefSliders, so it gets its parameter and caption here and no hook from
  // bindSliders().
  _polzun& scale = w.polzuns[1];
  scale.paramId = 159;
  sliderNames[1] = text(204);
  for (const _prefslider& p : kPrefSliders) {
    _polzun& s = w.polzuns[size_t(p.index)];
    s.paramId = p.param;
    s.integerOnly = p.whole;
    s.power = p.power;
    sliderNames[p.index] = text(p.caption);
  }
  w.checkButtons.assign(kCheckButtons, _cheackbtn());
  for (int i = 0; i < kCheckButtons; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.visible = 0;
    c.text = kCheckTexts[i] ? text(kCheckTexts[i]) : std::wstring();
  }
  // One list for two uses: the first kItems open drop-down lists and are framed, and the rest form
  // the page list and can be checked.
  w.items.assign(kItems + kPages, _cheack());
  for (int i = 0; i < kItems + kPages; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id;
    c.index = i;
    c.framed = i < kItems;
    c.checkable = i >= kItems;
    if (i >= kItems) c.text = text(kPageTexts[i - kItems]);
  }
  w.buttons.assign(kButtons, _button());
  for (int i = 0; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id;
    b.index = i;
    b.icon = -1;
    b.visible = i == kButtonOk;
    // Buttons below kButtonOk, the swatches among them, carry no text; neither do the curve icon
    // and the gradient bar.
    b.hasText = i >= kButtonOk && i != kButtonCurve && i != kButtonGradient;
  }
  w.buttons[kButtonOk].text = L"OK";
  w.buttons[kButtonResetColours].text = text(202);
  w.buttons[kButtonStabiliser].text = text(615);
  // The field keeps a pointer to its label, so even the empty one has to be static.
  static const std::wstring blank;
  w.edits.assign(kEdits, _edit());
  for (int i = 0; i < kEdits; i++) {
    _edit& e = w.edits[size_t(i)];
    e.owner = w.id;
    e.index = i;
    e.numeric = 1;
    e.integer = 1;
    e.minValue = 1, e.maxValue = 60;
    e.label = &blank;
  }
}

void drawObjects_Settings(_wnd& w) {
  w.w = kWidth, w.h = kHeight;
  // A layout pass can leave at once, because getMessage_Settings does its own placement before it
  // asks a control.
  if (w.layoutOnly || !ready(w) || !irf) return;
  hideAll(w);
  placeFixed(w);
  layoutPage(w, true);
  w.drawWidgets();
  for (_cheackbtn& c : w.checkButtons)
    if (c.visible) c.draw();
  // Only the drop-down items; the page list follows separately below. Items without a row on this
  // page still lie at -10000 and are skipped.
  for (int i = 0; i < kItems; i++)
    if (w.items[size_t(i)].y > -1000) w.items[size_t(i)].draw();
  for (_button& b : w.buttons)
    if (b.visible) b.draw();
  // The interface gradient's bar shows the gradient inside its frame.
  if (const _button& bar = w.buttons[kButtonGradient]; bar.visible)
    drawRectGrad(bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2, irf->sliderGradient);
  // The page list never takes the list style chosen on page 1.
  const uint8_t listFlag = listState.buttonsShown;
  // The flag is shared by every list and is put back right after the loop, so nothing may return
  // in between.
  listState.buttonsShown = 0;
  for (int p = 0; p < kPages; p++) pageItem(w, p).draw();
  listState.buttonsShown = listFlag;
}

void getMessage_Settings(_wnd& w, unsigned msg) {
  if (!ready(w) || !irf) return;
  // A number being typed into a slider takes the keys first: its Enter and
  // Escape end the typing, not the dialog.
  w.sliderEditor.owner = w.id;
  if (w.sliderEditor.active()) {
    w.sliderEditor.getMessage(msg);
    // A left click goes on to the controls, so that one click ends the typing and also acts where
    // it lands.
    if (msg != kMsgLeftDown) return;
  }
  // Placement first, so that the controls of the page answer where they show.
  {
    const bool saved = notRealDrawFl;
    // Marks the pass as one without painting, and the former value is put back afterwards as this
    // may be nested in another such pass.
    notRealDrawFl = 1;
    hideAll(w);
    placeFixed(w);
    layoutPage(w, false);
    notRealDrawFl = saved;
  }
  // 1. The page list.
  for (int p = 0; p < kPages; p++)
    if (pageItem(w, p).getMessage(msg)) {
      // page() changes at once, but the controls placed above are those of the former page. Those
      // of the new one are still hidden, so this click cannot reach them.
      opt.settingsItem = p;
      w.dirty = 1;
    }
  // 2. Close: Escape, Enter and OK alike.
  const bool escapeHeld = keystate.keys[kKeyEsc] != 0;
  const bool okClicked = w.buttons[kButtonOk].getMessage(msg);
  if (msg == kMsgCancel || escapeHeld || msg == kMsgConfirm || okClicked) close(w);
  // The combobox is shared, so only an answer to a list opened from here is taken.
  if (msg == kMsgComboChosen && irf->combobox.owner == w.id) {
    dropDownChosen(irf->combobox.tag, irf->combobox.result);
    w.dirty = 1;
  }
  // 3. The controls of the current page.
  auto slider = [&](int i) {
    // Hidden sliders are not asked at all, so each page can name its sliders without testing
    // whether their rows show.
    if (w.polzuns[size_t(i)].visible) w.polzuns[size_t(i)].getMessage(msg);
  };
  auto check = [&](int i) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    // Returns true only for a click on a visible box. It does not change the option: the caller
    // does, because some options need more work than a flip.
    if (!c.visible || !c.getMessage(msg)) return false;
    w.dirty = 1;
    return true;
  };
  auto toggle = [&](int i) {
    // For options that need nothing beyond flipping their byte. Buttons without a byte in
    // checkByte() are left alone.
    if (check(i))
      if (uint8_t* b = checkByte(i)) *b ^= 1;
  };
  auto item = [&](int i) {
    if (w.items[size_t(i)].y > -1000 && w.items[size_t(i)].getMessage(msg)) openDropDown(w, i);
  };
  auto button = [&](int i) { return w.buttons[size_t(i)].visible && w.buttons[size_t(i)].getMessage(msg); };
  switch (page()) {
    case 0:
      for (int i : {1, 2, 3, 10}) slider(i);
      item(2);
      if (button(kButtonCurve)) curvepopup::openGlobalPressure(int(mousex), int(mousey));
      toggle(1);
      toggle(14);
      if (button(kButtonStabiliser)) {
        stabopts::open(stabopts::kModeGlobal, int(mousex) - 50, int(mousey));
        w.shown = 0;
      }
      break;
    case 1:
      // Buttons 13 and 4 have bytes too, but go through their own functions because every window
      // has to be redrawn.
      if (check(13)) toggleGradientFlag();
      if (button(kButtonGradient)) openInterfaceGradient(w);
      if (check(4)) toggleListButtons();
      item(3);
      toggle(17);
      toggle(21);
      toggle(22);
      if (button(kButtonResetColours)) {
        markAllDirty();
        if (links.resetColours) links.resetColours();
      }
      for (int i = 0; i < 13; i++)
        if (i != 6 && button(i)) {
          showFastColorPicker(mousex - 50, mousey - 50, w.id, false);
          themeEdit.editedThemeSlot = i;
          // Keeps the colour the slot had when the picker was opened on it.
          themeEdit.savedThemeColor = irf->themeColors[i];
        }
      break;
    case 2:
      for (int i : {5, 6, 8, 9, 14}) slider(i);
      if (check(16)) {
        // The worker threads start or stop at once, and the flag is set before either call.
        if (opt.multiThread) {
          opt.multiThread = 0;
          mthr.stopLiveThreads();
        } else {
          opt.multiThread = 1;
          mthr.startLiveThreads();
        }
      }
      break;
    case 3:
      for (int i : {2, 5, 11, 10, 24, 9}) toggle(i);
      item(0);
      item(1);
      slider(13);
      break;
    case 4:
      w.edits[0].getMessage(msg);
      // The slider and folder button below still follow the state from before this click; their
      // rows appear or go with the next layout.
      if (check(3)) autosave.enabled = !autosave.enabled;
      slider(11);
      if (button(kButtonAutosaveFolder)) openFolder(autosave.getPath(false));
      w.edits[1].getMessage(msg);
      if (check(19)) autosave.stepsEnabled = !autosave.stepsEnabled;
      slider(12);
      if (button(kButtonStepsFolder)) openFolder(autosave.getPath(true));
      break;
    default:
      slider(0);
      slider(4);
      if (check(0)) {
        opt.canvasFlag ^= 1;
        applyCanvasFiltering();
      }
      toggle(23);
      // Without a usable GPU even box 6 takes no clicks, so the saved choice cannot be changed by
      // one.
      if (gpuUsable()) {
        if (check(6)) switchGpuPainting();
        // Tested after the switch above, which may just have turned painting off. If it was just
        // turned on, boxes 7 and 8 are not placed yet and do not answer.
        if (opt.gpuPaint) {
          toggle(8);
          if (check(7)) {
            opt.gpuBristles ^= 1;
            // Support is looked at again with the new setting before the bristles are made anew.
            shad.cheackSupportFunc();
            if (brush) brush->genVors();
          }
        }
      }
      break;
  }
}
