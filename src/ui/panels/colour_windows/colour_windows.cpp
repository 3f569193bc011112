// The colour panel and the quick colour picker: layout, drawing, the
// pointer, and the rules by which the colour sliders set the main colour.
//
// Contents: sliders | colour panel | quick colour picker
#include "ui/panels/colour_windows/colour_windows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/tool_ids.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/colour_windows/quick_picker.h"
#include "ui/panels/colour_windows/recent_colours.h"
#include "ui/theme_editing.h"
#include "ui/quick_windows.h"
#include "ui/ui_globals.h"
#include "ui/widgets/colour_picker.h"
#include "ui/wnd.h"

namespace {

// Slot 0 belongs to window 4, slot 1 to window 60.
_colorpicker pickers[2];

// Index into kColourSliderIds: 0..2 RGB, 3..5 HSV, 6..8 LAB.
int sliderIndex(int id) {
  for (int i = 0; i < 9; ++i)
    if (kColourSliderIds[i] == id) return i;
  return -1;
}

// In the order of kColourSliderIds: hue runs to 360, S and V to 1, L to 100, the rest to 255. The
// main colour of a LAB document keeps L as 0 to 255, hence the factor 2.55 further down.
_property values[9] = {{1, 1, 0, 255}, {1, 1, 0, 255}, {1, 1, 0, 255}, {1, 1, 0, 360}, {1, 1, 0, 1},
                       {1, 1, 0, 1},   {100, 100, 0, 100}, {1, 1, 0, 255}, {1, 1, 0, 255}};

void setValue(int i, float v) { values[i].val = values[i].val2 = v; }

// Cuts the fraction and clamps: 254.9 gives 254, 300 gives 255, a negative value 0.
uint8_t byteOf(float v) { return v > 0 ? (v < 255 ? uint8_t(int(v)) : 255) : 0; }

// Button indices of the colour panel.
constexpr int kSwap = 3, kTriangle = 4, kRgb = 5, kHsv = 6, kZoom = 7;

// Set by layoutColourPanel and read by drawing and messages; the far negative y keeps a strip that
// is not shown out of reach.
float stripX = 10, stripY = -10000;


}  // namespace

_colorpicker* colourPickerOf(int window) {
  if (window == 4) return &pickers[0];
  if (window == 60) return &pickers[1];
  return nullptr;
}

// ---- Sliders ----------------------------------------------------------------------

bool isColourSlider(int id) { return sliderIndex(id) >= 0; }

_property* colourSliderValue(int id) {
  const int i = sliderIndex(id);
  return i >= 0 ? &values[i] : nullptr;
}

// The main colour holds R G B or L A B in its r, g, b fields, depending on the document. Each
// branch writes it in the document's own form, then raises flags for the slider groups that
// refreshColourSliders must recompute. The group being dragged is not flagged, or rounding on the
// way back could shift its other sliders.
void colourSliderChanged(int id, float v) {
  const int i = sliderIndex(id);
  _colorpicker* p = colourPickerOf(4);
  if (i < 0 || !p) return;
  v = std::clamp(v, values[i].min, values[i].max);
  // Stored before the branches, because the conversions read all three values of the group, the
  // new one included.
  setValue(i, v);
  const bool lab = currentDocLab();
  if (i >= 3 && i <= 5) {
    // Hue, saturation or brightness: the picker moves, the colour follows.
    (i == 3 ? p->hue : i == 4 ? p->sat : p->val) = i == 3 ? std::min(v, 359.999f) : v;
    // Only this branch passes true: here the picker is the source of the colour, while the others
    // have already written maincolor.
    setColorForColorPicker(4, true);
    colourState.resyncRgb = colourState.resyncLab = 1;
    return;
  }
  if (i <= 2) {
    if (!lab) {
      (i == 0 ? maincolor.r : i == 1 ? maincolor.g : maincolor.b) = std::trunc(v);
      maincolor.a = 255;
      placePickerAt(*p, maincolor);
      setColorForColorPicker(4, false);
      colourState.resyncLab = 1;
    } else {
      uint8_t L, a, b;
      // A LAB main colour has no single red, green or blue field to change, so it is rebuilt from
      // all three sliders.
      _mlab::RGB2LAB_table(byteOf(values[0].val), byteOf(values[1].val), byteOf(values[2].val), &L, &a, &b);
      maincolor = {float(L), float(a), float(b), 255};
      placePickerAt(*p, maincolor);
      setColorForColorPicker(4, false);
      colourState.resyncHsv = 1;
    }
    return;
  }
  // L, A or B.
  if (!lab) {
    uint8_t r, g, b;
    _mlab::L_A_B_255_2_R_G_B_255(values[6].val * 2.55, values[7].val, values[8].val, &r, &g, &b);
    maincolor = {float(r), float(g), float(b), 255};
  } else {
    // L is rounded to the nearest step: 33 gives 84.15 and is stored as 84, while 100 gives 255.5
    // before the cut and is stored as 255.
    const float c = i == 6 ? std::min(255.0f, std::trunc(v * 2.55f + 0.5f)) : std::trunc(v);
    (i == 6 ? maincolor.r : i == 7 ? maincolor.g : maincolor.b) = c;
    maincolor.a = 255;
  }
  placePickerAt(*p, maincolor);
  colourState.resyncRgb = colourState.resyncHsv = 1;
  setColorForColorPicker(4, false);
}

// Values the document stores directly are copied at every call; converted ones only when flagged,
// so they keep what the user set. L at 50, for instance, would come back from a stored 128 as
// about 50.2.
void refreshColourSliders() {
  _colorpicker* p = colourPickerOf(4);
  if (!p) return;
  if (!currentDocLab()) {
    setValue(3, p->hue), setValue(4, p->sat), setValue(5, p->val);
    setValue(0, std::trunc(maincolor.r)), setValue(1, std::trunc(maincolor.g)), setValue(2, std::trunc(maincolor.b));
    if (colourState.resyncLab) {
      uint8_t L, a, b;
      _mlab::R_G_B_255_2_L_A_B_255(int(maincolor.r), int(maincolor.g), int(maincolor.b), &L, &a, &b);
      setValue(6, L / 2.55f), setValue(7, a), setValue(8, b);
      colourState.resyncLab = 0;
    }
    return;
  }
  setValue(6, maincolor.r / 2.55f), setValue(7, maincolor.g), setValue(8, maincolor.b);
  if (colourState.resyncRgb) {
    uint8_t r, g, b;
    _mlab::L_A_B_255_2_R_G_B_255(maincolor.r, maincolor.g, maincolor.b, &r, &g, &b);
    setValue(0, r), setValue(1, g), setValue(2, b);
    colourState.resyncRgb = 0;
  }
  // Acted on and cleared only for a LAB document; in an RGB one the HSV sliders simply follow the
  // picker above.
  if (colourState.resyncHsv) {
    _hsb h{p->hue, p->sat, p->val};
    _mlab::LAB255toHSBcoords(int(maincolor.r), int(maincolor.g), int(maincolor.b), &h);
    setValue(3, h.h), setValue(4, h.s), setValue(5, h.b);
    colourState.resyncHsv = 0;
  }
}

void setColourPickerZoom(bool on) {
  _colorpicker* p = colourPickerOf(4);
  if (!p) return;
  p->limitsOn = on;
  // Recentring comes before the copy below, so that window 23 receives the limits already moved.
  if (on && colourState.recentreOnZoom) p->sdvigLims();
  if (_colorpicker* c = pickerOfWindow(23)) {
    c->satLim = p->satLim, c->valLim = p->valLim, c->limitsOn = p->limitsOn;
  }
  if (wnd) wnd[4].dirty = 1;
}

float recentStripX() { return stripX; }
float recentStripY() { return stripY; }

// ---- Colour panel ------------------------------------------------------------------

void createObj_ColorPicker(_wnd& w) {
  _colorpicker* p = colourPickerOf(w.id);
  if (!p) return;
  if (w.id == 60) {
    createObj_FastColorpicker(w);
    return;
  }
  p->owner = w.id;
  p->swatchX = p->swatchY = 10;
  p->hue = 20, p->sat = 1, p->val = 1;
  w.createStandart(8);
  struct Btn {
    int icon;
    const wchar_t* text;
    float w, h;
  };
  // An icon of -1 goes with a text button, which keeps its frame. The five entries land at indices
  // 3 to 7, after the three caption buttons, and must match kSwap to kZoom.
  const Btn b[5] = {{79, nullptr, 16, 16}, {96, nullptr, 20, 20}, {-1, L"RGB", 22, 10}, {-1, L"HSV", 22, 10},
                    {97, nullptr, 20, 20}};
  for (int i = 0; i < 5; ++i) {
    _button& x = w.buttons[size_t(i + 3)];
    x = _button();
    x.owner = w.id;
    x.index = i + 3;
    x.w = b[i].w, x.h = b[i].h;
    // The swap button, entry 0, is a plain push; the others stay pressed.
    x.toggle = i > 0;
    x.frameless = b[i].icon >= 0;
    if (b[i].text) {
      x.hasText = 1, x.text = b[i].text, x.icon = -1;
    } else {
      x.icon = b[i].icon;
    }
  }
  // Static because each slider keeps a pointer to its caption.
  static const std::wstring captions[9] = {L"R", L"G", L"B", L"H", L"S", L"V", L"L", L"A", L"B"};
  w.polzuns.assign(9, _polzun());
  for (int i = 0; i < 9; ++i) {
    _polzun& s = w.polzuns[size_t(i)];
    s.window = int16_t(w.id);
    s.paramId = kColourSliderIds[i];
    s.index = i;
    s.name = &captions[i];
    s.propsMenu = 0;
    s.visible = 0;
    // S and V run from 0 to 1, so whole numbers would leave them only the two ends.
    s.integerOnly = i != 4 && i != 5;
  }
}

namespace {

uint8_t* groupFlag(_colorpicker& p, int g) {
  return g == 0 ? &p.showRgbSliders : g == 1 ? &p.showHsvSliders : &p.showLabSliders;
}

// Places everything from the current window size and the picker's flags. It needs at least 8
// buttons and 9 sliders, which its caller checks.
void layoutColourPanel(_wnd& w, _colorpicker& p) {
  const float top = w.captionH;
  const int groups = (p.showRgbSliders != 0) + (p.showHsvSliders != 0) + (p.showLabSliders != 0);
  // Height left under a square as wide as the window. With w 200, h 400, a caption of 20 and three
  // groups, spare is 180, a row is (180 - 15) / 9 = 18.3, and the sliders take exactly those 180.
  // With two groups the row would be 28.3 and is held at 25.
  const float spare = w.h - top - w.w;
  float row = 12;
  if (groups > 0 && spare > 36.0f * float(groups))
    row = std::min(25.0f, (spare - 5.0f * float(groups)) / (3.0f * float(groups)));
  const float sliders = groups > 0 ? float(groups) * 3 * row + 5.0f * float(groups) : 0;
  const float strip = colourState.showRecentColors ? 8 + reccol.size + 2 : 0;
  p.bottomReserve = sliders + strip;
  p.layout();
  // The lower limit keeps the buttons placed from bottom from climbing far over the caption in a
  // low window.
  const float bottom = std::max(top + 20, w.h - p.bottomReserve - (irf ? irf->panelMargin : 8));
  stripX = (irf ? irf->panelMargin : 8) + w.frameWidth;
  stripY = colourState.showRecentColors ? bottom + 8 : -10000;
  _button* b = w.buttons.data();
  b[kSwap].x = std::trunc(w.w / 6), b[kSwap].y = top + 5;
  b[kTriangle].x = w.w - b[kTriangle].w - 6, b[kTriangle].y = top + 6;
  b[kRgb].x = w.w - b[kRgb].w - 6, b[kRgb].y = bottom - 24;
  b[kHsv].x = b[kRgb].x, b[kHsv].y = bottom - 12;
  b[kZoom].x = 6, b[kZoom].y = bottom - b[kZoom].h;
  // The picker's flags are the master copy; the buttons take them over at each layout, and
  // getMessage_ColorPicker carries a click back.
  b[kTriangle].pressed = p.triangle;
  b[kRgb].pressed = p.showRgbSliders;
  b[kHsv].pressed = p.showHsvSliders;
  b[kZoom].pressed = p.limitsOn;
  // The shown groups from the bottom up: LAB, HSV, RGB.
  float y = w.h - 5;
  // Rows are stacked upwards, so the last slider of a group goes first. With h 400, rows of 25 and
  // LAB alone shown, B lies at 370, A at 345 and L at 320.
  for (int g = 2; g >= 0; --g) {
    const bool on = *groupFlag(p, g) != 0;
    for (int k = 2; k >= 0; --k) {
      _polzun& s = w.polzuns[size_t(g * 3 + k)];
      s.visible = on;
      if (!on) {
        s.y = -10000;
        continue;
      }
      y -= row;
      s.x = 8, s.w = w.w - 16, s.h = row, s.y = y;
    }
    if (on) y -= 5;
  }
}

}  // namespace

void drawObjects_ColorPicker(_wnd& w) {
  if (w.id == 60) {
    drawObjects_FastColorpicker(w);
    return;
  }
  _colorpicker* p = colourPickerOf(w.id);
  // Drawn ahead of the collapsed test, since a collapsed window still shows its caption.
  if (!w.layoutOnly && !w.popup && w.captionH > 0) w.drawCaption();
  if (!p || w.buttons.size() < 8 || w.polzuns.size() < 9) return;
  if (w.collapsed) return;
  // Runs in the layout pass as well as the real one; positions and values must be current before
  // any widget is drawn.
  layoutColourPanel(w, *p);
  refreshColourSliders();
  // Popped up by its key the panel has no body: each widget gets its own.
  if (!w.layoutOnly && fastwnd.isEnableIdw(w.id)) {
    // The underlays go down first so that the widgets lie on top of them.
    fastwnd.drawPodlojkaColorpicker(w.id);
    for (int i = kSwap; i <= kZoom; ++i) {
      const _button& b = w.buttons[size_t(i)];
      if (b.visible) fastwnd.drawPodlojka(b.x, b.y, b.w, b.h, w.innerColor, w.id);
    }
    for (const _polzun& s : w.polzuns)
      if (s.visible) fastwnd.drawPodlojka(s.x, s.y, s.w, s.h, w.innerColor, w.id);
  }
  p->draw();
  if (!w.layoutOnly) {
    for (int i = kSwap; i <= kZoom; ++i) w.buttons[size_t(i)].draw();
    if (colourState.showRecentColors) reccol.draw(stripX, stripY, w.w);
  }
  w.drawWidgets();
}

void getMessage_ColorPicker(_wnd& w, unsigned msg) {
  if (w.id == 60) {
    getMessage_FastColorpicker(w, msg);
    return;
  }
  if (!w.popup) w.getMessageStandart(msg);
  _colorpicker* p = colourPickerOf(w.id);
  // The fixed indices below rely on these sizes.
  if (!p || w.buttons.size() < 8 || w.polzuns.size() < 9) return;
  p->getMessage(msg);
  if (colourState.showRecentColors && reccol.getMessage(stripX, stripY, w.w, w.id, msg)) w.dirty = 1;
  if (w.buttons[kSwap].getMessage(msg)) {
    swapMainSecondColor(4);
    w.dirty = 1;
  }
  _button& tri = w.buttons[kTriangle];
  tri.getMessage(msg);
  // Comparing with the picker, rather than relying on the button's answer, redraws only on a real
  // change.
  if (tri.pressed != p->triangle) p->triangle = tri.pressed, w.dirty = 1;
  // Only RGB and HSV have a button here; the LAB group has none.
  for (int g = 0; g < 2; ++g) {
    _button& b = w.buttons[size_t(kRgb + g)];
    b.getMessage(msg);
    uint8_t* f = groupFlag(*p, g);
    if (b.pressed != *f) *f = b.pressed, w.dirty = 1;
  }
  _button& zoom = w.buttons[kZoom];
  zoom.getMessage(msg);
  // Goes through the setter so that window 23 follows; the setter also marks window 4 dirty.
  if (zoom.pressed != p->limitsOn) setColourPickerZoom(zoom.pressed != 0);
  for (int g = 0; g < 3; ++g) {
    // Sliders of a hidden group get no messages; getWidgetMessages would pass them to all nine.
    if (!*groupFlag(*p, g)) continue;
    for (int k = 0; k < 3; ++k) w.polzuns[size_t(g * 3 + k)].getMessage(msg);
  }
  w.sliderEditor.owner = w.id;
  if (w.sliderEditor.active()) w.sliderEditor.getMessage(msg);
}
