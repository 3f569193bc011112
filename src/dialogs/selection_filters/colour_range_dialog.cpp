// The colour range dialog (56): softness and the three tolerance sliders,
// the live preview of the weights, the samples' swatches, the add-sample and
// combine-mode buttons, the invert option and the source.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialogs/selection_filters/selection_filter_dialogs.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/key_ids.h"
#include "foundation/key_state.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "selection/colour_range.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/slider_hooks.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// Window units, before Scale is applied. The OK button's index follows the swatches, which take
// indices 0 to kSwatches - 1, so kMaxSamples must not exceed 10 or swatches and command buttons
// would share entries.
constexpr float kW = 550, kH = 550;
constexpr int kBtnOk = 10, kBtnCancel = 11, kBtnAddSample = 12, kBtnSubtract = 13, kBtnAdd = 14;
constexpr int kSwatches = _colorrange::kMaxSamples;
// The source item and its list: wide enough for "all layers" in every
// language (the longest needs some 135 units).
constexpr float kSourceW = 140;

std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }
_rgbaf theme(int slot) { return irf ? irf->themeColors[slot] : _rgbaf{1, 1, 1, 1}; }

// Drawing and message handling index these lists directly, so both leave early until
// createObj_ColorRange has filled them. The 15 is kBtnAdd + 1 and has to grow with any button
// added.
bool ready(const _wnd& w) {
  return w.buttons.size() >= 15 && w.polzuns.size() >= 4 && !w.checkButtons.empty() && !w.items.empty();
}

// The preview's texture and where the canvas sits in it and in the window.
uint32_t gPreviewTex = 0;
// Written by previewRect at each layout and read by pickInPreview, so a press is tested against
// the picture as last placed.
float gPrevX = 0, gPrevY = 0, gPrevW = 0, gPrevH = 0;  // the fitted picture, window units

// A change arriving while the window waits for its redraw is dropped: the
// preview is recomputed at most once a frame.
bool waiting() { return wnd && wnd[kWndColorRange].dirty; }

// The ids match the paramId values set in createObj_ColorRange. bindOne dereferences the result
// unchecked, so an id bound there needs a case here.
_property* rangeValue(int id) {
  switch (id) {
    case 178: return &crange.softness;
    case 179: return &crange.hueRange;
    case 180: return &crange.satRange;
    case 181: return &crange.briRange;
    default: return nullptr;
  }
}

// Id is a template argument, so the lambdas know their slider without capturing anything.
template <int Id>
void bindOne() {
  setSliderHook(Id, _sliderhook{
      [](_property& out) {
        out = *rangeValue(Id);
        return true;
      },
      [](float v) {
        // A NaN would pass through std::clamp unchanged, hence the finite test before any value is
        // stored.
        if (!crange.active || waiting() || !std::isfinite(v)) return;
        // Softness is one plain value, stored and recalculated here; the three tolerances have two
        // sides and go through setPolzunParam.
        if (Id == 178) {
          crange.softness.val = std::clamp(v, 0.0f, 1.0f);
          crange.calculate();
          return;
        }
        // The side the drag started on, as the slider saw it.
        crange.newDrag = false;
        crange.dragUpper = sliderDragUpperSide != 0;
        crange.setPolzunParam(std::clamp(v, 0.0f, 1.0f), *rangeValue(Id));
      },
      [] { crange.endDrag(); }});
}

void bindSliders() {
  static bool bound = false;
  if (bound) return;
  bound = true;
  bindOne<178>(), bindOne<179>(), bindOne<180>(), bindOne<181>();
}

// Uploads the part of the preview that holds the canvas.
void uploadPreview() {
  if (!doc || !doc[cd].isOpen() || crange.previewRGBA.empty()) return;
  const _DOCUMENT& d = doc[cd];
  const int N = crange.previewSize;
  const float big = float(std::max(d.canvas.width, d.canvas.height));
  if (big <= 0) return;
  // The longer side of the canvas spans all N cells and the other its share: a 2000 x 1000 canvas
  // with N = 256 gives 256 x 128. Rounding up keeps a partly covered last row or column, and the
  // clamp keeps the copy below inside the N x N buffer.
  const int pw = std::clamp(int(std::ceil(float(d.canvas.width) * float(N) / big)), 1, N);
  const int ph = std::clamp(int(std::ceil(float(d.canvas.height) * float(N) / big)), 1, N);
  // The rows are repacked from a stride of N pixels to one of pw, so the texture holds the canvas
  // alone and can be stretched over the fitted rectangle without a margin.
  std::vector<uint8_t> px(size_t(pw) * size_t(ph) * 4);
  for (int y = 0; y < ph; ++y)
    std::copy_n(&crange.previewRGBA[size_t(y) * size_t(N) * 4], size_t(pw) * 4, &px[size_t(y) * size_t(pw) * 4]);
  // The texture is made on the first upload and reused until close deletes it.
  if (gPreviewTex == 0) glGenTextures(1, &gPreviewTex);
  glBindTexture(GL_TEXTURE_2D, gPreviewTex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

// The checkerboard W - 24 wide and 0.7 of that high at (x, y), the canvas
// fitted inside by its aspect ratio; remembers where the picture went.
void previewRect(float x, float y, float W, bool draw) {
  // With W = 550 the board is 526 x 368.2, an aspect of about 1.43. A 2:1 canvas is wider, so it
  // keeps the width and becomes 263 high, moved down by 52.6; a square one keeps the height and is
  // moved right by 78.9.
  const float bw = W - 24, bh = 0.7f * bw;
  gPrevX = x, gPrevY = y, gPrevW = bw, gPrevH = bh;
  if (doc && doc[cd].isOpen() && doc[cd].canvas.width > 0 && doc[cd].canvas.height > 0) {
    const float a = float(doc[cd].canvas.width) / float(doc[cd].canvas.height);
    if (a > bw / bh)
      gPrevH = bw / a, gPrevY = y + (bh - gPrevH) / 2;
    else
      gPrevW = bh * a, gPrevX = x + (bw - gPrevW) / 2;
  }
  // The rectangle is stored even when nothing is painted, since picking depends on it.
  if (!draw) return;
  drawRectTexturedOpacityScWidth(x, y, bw, bh, 10);
  drawRectTexturedGlint(gPrevX, gPrevY, gPrevW, gPrevH, _rgbaf{1, 1, 1, 1}, gPreviewTex);
}

// The dirty mark makes the next real draw upload the new preview, and until it is cleared
// waiting() holds back slider changes.
void recompute(_wnd& w) {
  crange.calculate();
  w.dirty = 1;
}

// Only puts the window away; the callers confirm or cancel the selection first. Zeroing the
// texture name lets the next opening create a fresh one.
void close(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
  if (gPreviewTex) glDeleteTextures(1, &gPreviewTex), gPreviewTex = 0;
  tool = maintool;
}

// A press inside the fitted preview picks the colour of the canvas there.
bool pickInPreview(const _wnd& w) {
  // The size test also covers a press before the first layout, when the divisions below would be
  // by zero.
  if (!irf || !doc || !doc[cd].isOpen() || gPrevW <= 0 || gPrevH <= 0) return false;
  if (!irf->mouseInRect(gPrevX, gPrevY, gPrevW, gPrevH, w.id)) return false;
  const float s = Scale(w.id);
  // Screen pixels become window units, then a fraction of the picture. With w.x = 100, s = 2,
  // gPrevX = 12 and gPrevW = 526, mousex = 650 gives (275 - 12) / 526 = 0.5, which is column 1000
  // of a canvas 2000 wide.
  const float fx = ((mousex - w.x) / s - gPrevX) / gPrevW, fy = ((mousey - w.y) / s - gPrevY) / gPrevH;
  const _DOCUMENT& d = doc[cd];
  // A press on the far edge gives a fraction of 1 and so an index one past the end; the clamp
  // brings it back to the last pixel.
  const int x = std::clamp(int(fx * float(d.canvas.width)), 0, int(d.canvas.width) - 1);
  const int y = std::clamp(int(fy * float(d.canvas.height)), 0, int(d.canvas.height) - 1);
  return selectiondialogs::pickColourRangeSample(x, y, keystate.keys[kKeyShift] != 0);
}

}  // namespace

namespace selectiondialogs {

void openColourRange() {
  if (!wnd || !doc || !doc[cd].isOpen()) return;
  _wnd& w = wnd[kWndColorRange];
  const float s = Scale(kWndColorRange);
  // Centred by kW and kH rather than w.w and w.h, which hold the provisional 500 x 400 until the
  // first draw.
  showMenuWnd(kWndColorRange, int(float(WindowWidth) / 2 - kW * s / 2), int(float(WindowHeight) / 2 - kH * s / 2));
  const _rgbaf m = maincolor;
  // The channels are floats on a 0 to 255 scale, and converting one outside that range to uint8_t
  // would be undefined, so they are clamped first.
  crange.start(_rgba{uint8_t(std::clamp(m.r, 0.0f, 255.0f)), uint8_t(std::clamp(m.g, 0.0f, 255.0f)),
                     uint8_t(std::clamp(m.b, 0.0f, 255.0f)), 255});
  // The window is already on screen here, so a start that leaves crange inactive has to hide it
  // again.
  if (!crange.active) return close(w);
  w.dirty = 1;
}

// Takes canvas pixels and returns false, changing nothing, when the dialog is not running or the
// point lies off the canvas. The sample is made opaque whatever the alpha of the source pixel.
bool pickColourRangeSample(int x, int y, bool add) {
  if (!crange.active || !wnd || !wnd[kWndColorRange].shown || !doc || !doc[cd].isOpen()) return false;
  const _DOCUMENT& d = doc[cd];
  if (x < 0 || y < 0 || x >= int(d.canvas.width) || y >= int(d.canvas.height)) return false;
  _rgba c = crange.sourceAt(d, x, y);
  c.a = 255;
  crange.pickCvet(c, add);
  wnd[kWndColorRange].dirty = 1;
  return true;
}

}  // namespace selectiondialogs

void createObj_ColorRange(_wnd& w) {
  bindSliders();
  w.popup = 1;
  w.shown = 0;
  w.w = 500, w.h = 400;
  w.x = float(WindowWidth) / 2 - w.w / 2, w.y = 200;
  w.captionH = 0;
  // Static because the sliders keep pointers to these strings, which must outlive this call.
  static std::wstring names[4];
  names[0] = text(466), names[1] = L"H", names[2] = L"S", names[3] = L"B";
  w.polzuns.assign(4, _polzun());
  const int params[4] = {178, 179, 180, 181};
  for (int i = 0; i < 4; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    p.window = int16_t(w.id), p.paramId = params[i], p.index = i, p.name = &names[i];
    // The three tolerances are two-sided; softness, at index 0, is not.
    p.bipolar = i > 0;
  }
  w.checkButtons.assign(1, _cheackbtn());
  w.checkButtons[0].owner = w.id, w.checkButtons[0].text = text(25);
  w.items.assign(1, _cheack());
  _cheack& src = w.items[0];
  src.owner = w.id, src.checkable = 0, src.framed = 1, src.icon = 107;
  w.buttons.assign(15, _button());
  for (int i = 0; i < 15; ++i) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1;
  }
  for (int i = 0; i < kSwatches; ++i) w.buttons[size_t(i)].noFrame = 1;
  w.buttons[kBtnOk].hasText = 1, w.buttons[kBtnOk].text = L"OK";
  w.buttons[kBtnCancel].hasText = 1, w.buttons[kBtnCancel].text = text(82);
  w.buttons[kBtnAddSample].icon = 66, w.buttons[kBtnAddSample].toggle = 1;
  w.buttons[kBtnSubtract].icon = 50, w.buttons[kBtnSubtract].toggle = 1;
  w.buttons[kBtnSubtract].hasText = 1, w.buttons[kBtnSubtract].text = L"   -";
  w.buttons[kBtnAdd].icon = 50, w.buttons[kBtnAdd].toggle = 1;
  w.buttons[kBtnAdd].hasText = 1, w.buttons[kBtnAdd].text = L"+";
}

void drawObjects_ColorRange(_wnd& w) {
  w.w = kW, w.h = kH;
  // The size is set before this return, so a layout-only call still gets it.
  if (w.layoutOnly || !ready(w)) return;
  const bool draw = !notRealDrawFl;
  const _rgbaf line = theme(kThemeDARKWHITE);
  if (draw) {
    drawRectSimple(0, 0, w.w, w.h, theme(kThemeLIGHTGRAY));
    glDisable(GL_LINE_SMOOTH);
  }
  _cheack& src = w.items[0];
  src.w = kSourceW, src.h = 18, src.x = kW - 12 - kSourceW, src.y = 17;
  src.text = text(crange.fromLayer ? 467 : 225);
  _polzun& soft = w.polzuns[0];
  soft.x = 12, soft.y = 15, soft.w = 370, soft.h = 20;
  if (draw) drawRazdelitel(12, 15 + soft.h + 3, 300, 15 + soft.h + 3, line, 1);
  // Softness ends at 35, so the tolerances sit at 42, 62 and 82, and top comes to 112.
  float y = 15 + soft.h + 7;
  for (int i = 1; i < 4; ++i) {
    _polzun& p = w.polzuns[size_t(i)];
    p.x = 12, p.y = y, p.w = 370, p.h = 20;
    if (draw) drawRazdelitelVert(p.x + p.w, p.y, p.x + p.w, p.y + p.h, line, 1);
    y = std::floor(y + p.h);
  }
  const float top = y + 10;
  // The upload must precede previewRect, which draws the texture, and is skipped while the weights
  // are unchanged.
  if (draw && w.dirty) uploadPreview();
  previewRect(12, top, kW, draw);
  _cheackbtn& inv = w.checkButtons[0];
  inv.w = getTextLengthW(inv.text) + 40, inv.h = 14, inv.x = kW - 12 - inv.w, inv.y = top - 24;
  inv.on = crange.invertWeights;
  // Repeats the board height worked out in previewRect; change the two together.
  const float row = top + 0.7f * (kW - 24) + 5;
  const int n = std::min(crange.cnum(), kSwatches);
  for (int i = 0; i < kSwatches; ++i) {
    _button& b = w.buttons[size_t(i)];
    // Swatches without a sample are parked far outside the window, where the mouse cannot reach
    // them.
    b.w = b.h = 20, b.x = 12 + 25 * float(i), b.y = i < n ? row : -10000;
  }
  _button& addS = w.buttons[kBtnAddSample];
  addS.w = addS.h = 20, addS.x = kW - 32, addS.y = row, addS.pressed = crange.addSamples;
  _button& ok = w.buttons[kBtnOk];
  _button& cancel = w.buttons[kBtnCancel];
  ok.w = cancel.w = 60, ok.h = cancel.h = 20;
  ok.x = kW / 2 - 67, cancel.x = kW / 2 + 7, ok.y = cancel.y = kH - 30;
  _button& plus = w.buttons[kBtnAdd];
  _button& minus = w.buttons[kBtnSubtract];
  plus.w = plus.h = minus.w = minus.h = 20;
  plus.x = ok.x - 27, minus.x = ok.x - 54, plus.y = minus.y = ok.y;
  plus.pressed = crange.combineMode == 1, minus.pressed = crange.combineMode == 2;
  if (!draw) return;
  src.draw();
  for (_polzun& p : w.polzuns) p.draw();
  inv.draw();
  for (int i = 0; i < n; ++i) {
    const _hsb& h = crange.samples[size_t(i)];
    _rgba c{};
    HSV2RGB(c, h);
    const _button& b = w.buttons[size_t(i)];
    drawRectSimple(b.x, b.y, b.w, b.h, _rgbaf{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1});
  }
  for (int i = kBtnOk; i <= kBtnAdd; ++i) w.buttons[size_t(i)].draw();
  const _rgbaf mark = crange.addSamples ? theme(kThemeSELECTION) : addS.textColor;
  drawText(addS.x, addS.y + addS.h / 2 + 5, 1.3f, mark, L"+");
}

void getMessage_ColorRange(_wnd& w, unsigned msg) {
  if (!ready(w) || !irf) return;
  _combobox& combo = irf->combobox;
  // 1. The sliders.
  for (_polzun& p : w.polzuns) p.getMessage(msg);
  // 2. Invert.
  if (w.checkButtons[0].getMessage(msg)) {
    crange.invertWeights = !crange.invertWeights;
    recompute(w);
  }
  // 3. A swatch takes its sample away; the last one stays.
  for (int i = 0; i < kSwatches; ++i) {
    if (!w.buttons[size_t(i)].getMessage(msg)) continue;
    // The buttons move only at the next layout, but the samples after the erased one shift down at
    // once, so the count is read afresh for each swatch.
    if (crange.cnum() >= 2 && i < crange.cnum()) {
      crange.samples.erase(crange.samples.begin() + i);
      recompute(w);
    }
  }
  // 4. and 5.
  if (msg == kMsgConfirm || w.buttons[kBtnOk].getMessage(msg)) {
    crange.confirm();
    return close(w);
  }
  if (msg == kMsgCancel || w.buttons[kBtnCancel].getMessage(msg)) {
    crange.cancel();
    return close(w);
  }
  // 6. The combine mode and the add-sample mode.
  if (w.buttons[kBtnSubtract].getMessage(msg)) crange.combineMode = crange.combineMode == 2 ? 0 : 2, w.dirty = 1;
  if (w.buttons[kBtnAdd].getMessage(msg)) crange.combineMode = crange.combineMode == 1 ? 0 : 1, w.dirty = 1;
  if (w.buttons[kBtnAddSample].getMessage(msg)) crange.addSamples = !crange.addSamples, w.dirty = 1;
  // 7. The source list.
  _cheack& src = w.items[0];
  if (src.getMessage(msg)) {
    const float z = Scale(w.id);
    // The list is placed in screen pixels just under the item: src.x = 398 at scale 1.5 in a
    // window at x = 100 gives 697.
    combo.Set(w.id, int(kSourceW), 0, int(src.x * z + w.x), int((src.y + src.h) * z + w.y));
    combo.addItem(text(467));
    combo.addItem(text(225));
  }
  // 8. The source chosen.
  if (msg == kMsgComboChosen && combo.owner == w.id) {
    src.checked = 0;
    if (w.shown) irf->modalOpen = 1;
    // A result of -1 means no choice, and the source stays. Otherwise 0 is the first entry added
    // above, so the order of the addItem calls matters. The data is rebuilt from the new source
    // before the weights are computed from it.
    if (combo.result != -1) {
      crange.fromLayer = combo.result == 0;
      crange.makeData();
      recompute(w);
    }
  }
  // A press in the preview picks a sample.
  if (msg == kMsgLeftDown && pickInPreview(w)) w.dirty = 1;
}
