// The brush settings panel: its widgets, the layout-and-drawing pass and the
// commands of its controls.
#include "panels/brush_settings/brush_settings_panel.h"

#include "panels/brush_dynamics/dynamics_popup.h"
#include "panels/gradients/gradient_panel.h"
#include "panels/hardness/hardness_popup.h"
#include "panels/stabiliser_options/stabiliser_options.h"
#include "panels/texture_blend/texture_blend.h"
#include "panels/textures/textures_panel.h"
#include "panels/tip_forms/tip_forms_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/brush_list_helpers.h"
#include "brush/double_brush.h"
#include "brush/main_colour.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "stroke/blend_modes.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace brushpanel {

namespace {

// Section, caption text (negative: the letters H, S, B) and value exponent
// of every slider; slider n edits parameter n. Slider 1 sets how much each
// dab lays down and is captioned "Flow" (text 13); slider 2 caps what one
// stroke builds up and is captioned "Opacity" (text 9), as artists use the
// words.
constexpr int kTextOpacity = 9, kTextFlow = 13;
// The section listed here must match the layout() case that places the slider, since
// getMessage_Brush ignores a slider whose listed section is closed. Slider 25, for example, is
// placed by case 0 and listed under section 0.
constexpr int kSliderSection[kSliders] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 3, 3, 4, 4, 4,
                                          4, 5, 5, 2, 2, 4, 5, 4, 5, 0, 5, 5, 5, 5, 3, 3};
constexpr int kSliderText[kSliders] = {7,  kTextFlow,  kTextOpacity, 10, 11, 14, 15, 16, 12, 17,  18, 39, 40, 41, -1, -2,
                                       -3, 46, 49, 19, 20, 45, 50, 47, 8,  436, 87, 49, 8,  87, 678, 691};
constexpr float kSliderPower[kSliders] = {3, 1.5f, 1, 1, 1, 4.4f, 3, 1, 0.65f, 1, 1, 2.5f, 1, 1, 2, 2,
                                          2, 3,    1, 1, 1, 2,    1, 1.2f, 1, 1, 1, 1,    1, 1, 1, 1};
// The dynamics control each slider's button opens; -1 none.
constexpr int kSliderControl[kSliders] = {0,  1,  4,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                          16, -1, 17, 18, 19, 20, 21, -1, -1, 23, -1, 22, -1, -1, 24, 25};
// Entry 20 is -1, which createObj_Brush turns into a single space, because layout() draws that
// button's "GPU" label itself. Entry 8 is just the starting caption; layout() rewrites it on each
// pass while a brush is set.
constexpr int kCheckText[kCheckButtons] = {22, 23, 42, 43, 44, 48, 24,  25,  237, 27, 28, 29,
                                           30, 31, 32, 33, 21, 351, 352, 422, -1, 637, 641, 25};
// Entry 14 is -1. sectionOpen converts it to a huge unsigned index that fails the range test, so
// that button counts as being in a closed section and gets no input.
constexpr int kCheckSection[kCheckButtons] = {1, 1, 4, 4, 4, 5, 5, 5, 0, 0, 4, 1,
                                              4, 5, -1, 5, 5, 0, 0, 5, 3, 5, 5, 5};
constexpr int kItemIcon[kItems] = {35, 34, 33, 41, 33, 114, 33, 33, 182, 33, 33};
constexpr int kSectionText[kSections] = {1, 2, 3, 4, 5, 6};
// Drawing order from top to bottom, given as section numbers: section 3 comes first although it is
// fourth in the other tables. The numbers index w.groups, so reordering here moves a section
// without touching its controls.
constexpr int kSectionOrder[kSections] = {3, 0, 1, 2, 4, 5};
constexpr int kCommandEraser = 69, kCommandClone = 158;
// Both lists share one combobox, so the tag is how dropDownAnswer tells which of them was
// answered.
constexpr int kTagPresets = 5, kTagOffsetMode = 6;

// The sliders keep pointers to these strings, so the strings must stay at fixed addresses for as
// long as the sliders exist; hence a static array and not a growing container.
std::array<std::wstring, kSliders> gSliderNames;

// Gives an empty string while no language table is loaded, so panels can be built before it
// without a null access.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

bool hasBrush() { return brush != nullptr; }
// A brush whose mainBrush is not -1 serves as another brush's partner. That hides the double-brush
// controls and the preset list answer, and shows the header leading back to the main brush.
bool isPartner() { return brush && brush->mainBrush != -1; }
bool formTip() { return brush && brush->tipKind != 1; }
bool hasFormPack() { return brush && brush->formPackRes != -1; }
bool colourForm() { return brush && formTip() && brush->isColorBrform(); }
bool docHasPaper() { return doc && cd >= 0 && doc[cd].paperTexture.enabled; }
// Paper controls need both the brush's own switch and a current document with its paper enabled,
// so they can appear or vanish when the document changes and the brush does not.
bool paperShown() { return brush && brush->usePaperTexture && docHasPaper(); }
bool gpuUsable() { return shad.Enable(0); }

// The brush flag a check button switches; null for the ones with no flag.
uint8_t* checkFlag(int i) {
  // Callers must expect null, also for valid buttons: 3 and 4 are derived from gradientMode and 19
  // from partnerMasks, so layout() and press() treat them apart.
  if (!brush) return nullptr;
  _brush& b = *brush;
  switch (i) {
    case 0: return &b.jitterRandomDirection;
    case 1: return &b.spacingAbsolute;
    case 2: return &b.useGradient;
    case 5: return &b.textureOn;
    case 6: return &b.doubleOn;
    case 7: return &b.invertMask;
    case 8: return &b.pickUp;
    case 9: return &b.ownBlend;
    case 10: return &b.dirty;
    case 11: return &b.jitterBySize;
    case 12: return &b.preserveDirt;
    case 13: return &b.textureRandomSize;
    case 15: return &b.textureScalerOpt;
    case 17: return &b.strokeFlags[0];
    case 18: return &b.strokeFlags[1];
    case 20: return &b.gpuFl;
    case 21: return &b.usePaperTexture;
    case 22: return &b.textureMirror;
    case 23: return &b.paperScalerOpt;
    default: return nullptr;
  }
}

// The cast makes a negative section number fail the size test, so it reads as closed instead of
// indexing out of range.
bool sectionOpen(const _wnd& w, int s) { return size_t(s) < w.groups.size() && w.groups[size_t(s)].open; }

// A slider takes input and shows only where the brush's state has it.
bool sliderApplies(int i) {
  // These conditions have to agree with the ones layout() uses to place the sliders. Pairs that
  // replace each other, such as 11 and 12, fall to the default here; for them the kHiddenY test in
  // getMessage_Brush keeps the unplaced one from taking input.
  if (!brush) return false;
  const _brush& b = *brush;
  switch (i) {
    case 17: case 18: case 24: case 26: return b.textureOn;
    case 22: return b.doubleOn;
    case 23: return b.dirty;
    case 27: case 28: case 29: return paperShown();
    case 25: return !b.isBristle;
    case 30: return b.isBristle && (!hasFormPack() || !formTip());
    case 19: case 20: return formTip() || b.isBristle;
    case 31: return colourForm();
    default: return true;
  }
}

void remakePreview() {
  if (brush) brush->makeBrushPreviewBlack(true);
}

void redraw(int id) {
  // Ids outside the window table are ignored. The window is just marked dirty here; nothing is
  // drawn at once.
  if (wnd && id >= 0 && id < kWindowCount) wnd[id].dirty = 1;
}

// Maps the blend values 3, 21 and 50 to their captions. For other values it asks for text -1, and
// layout() keeps the item's previous caption if the result is empty.
std::wstring blendText(int v) {
  return text(v == 3 ? 239 : v == 21 ? 240 : v == 50 ? 241 : -1);
}

}  // namespace

// Does measuring, placing and drawing in one pass: y runs down the panel, the helpers place
// controls at y, and the final y is returned as the panel's height. Drawing is skipped while
// notRealDrawFl is set, but positions are still written, and input handling depends on them. A
// control shown under a new condition must be placed here in both modes.
float layout(_wnd& w) {
  // Until createObj_Brush has sized the arrays there is nothing to place, and returning the
  // current height leaves the window as it is.
  if (w.polzuns.size() < size_t(kSliders) || w.checkButtons.size() < size_t(kCheckButtons) ||
      w.items.size() < size_t(kItems) || w.buttons.size() < size_t(kButtons) ||
      w.groups.size() < size_t(kSections))
    return w.h;
  // s is fixed at 1, so the sizes below are in unscaled panel units: itemH is clamp(17, 14, 18) =
  // 17. Places that need real pixels multiply by Scale(w.id) themselves.
  const float W = w.w, s = 1;
  const float M = irf ? irf->panelMargin : 10, I = M + 2;
  const float sliderH = 30 * s, checkH = 15 * s, itemH = std::clamp(17 * s, 14.0f, 18.0f);
  const bool draw = !notRealDrawFl;
  const _rgbaf* t = irf ? irf->themeColors : nullptr;

  // All controls are parked off the panel first, and what the brush's state calls for is then
  // placed again. Input handling recognises a parked slider, check or item by kHiddenY and a
  // parked button by x == -1000, so these values must match the tests there.
  for (_polzun& p : w.polzuns) p.y = kHiddenY, p.visible = 0;
  for (_cheackbtn& c : w.checkButtons) c.y = kHiddenY, c.visible = 0;
  for (_cheack& c : w.items) c.y = kHiddenY, c.x = -1000;
  // Buttons 0 to 2 come from createStandart(3) and are left where they are.
  for (int i = 3; i < kButtons; i++) w.buttons[size_t(i)].x = -1000, w.buttons[size_t(i)].visible = 0;

  if (draw && w.captionH > 0) w.drawCaption();
  float y = w.captionH;
  if (!hasBrush()) return y;
  _brush& b = *brush;
  if (draw && t) drawRectSimple(M, y, W - 2 * M, std::max(0.0f, w.h - y), t[kThemeLIGHTGRAY]);

  // Places the slider at y and then moves y down by its height and gap, 30 + 3 = 33 by default.
  // The check, item and button helpers below leave y alone, so their callers advance it once the
  // row is complete.
  auto slider = [&](int i, float x, float width, float gap = 3) {
    _polzun& p = w.polzuns[size_t(i)];
    p.x = x, p.y = y, p.w = width, p.h = sliderH, p.visible = 1;
    // The dynamics button mirrors the slider's control: icon 0 when the control is off, otherwise
    // its source's icon, greyed when off or when the source icon is 1.
    if (const int k = kSliderControl[i]; k >= 0 && k < kControls) {
      const _control& ctl = b.ctrl[k];
      p.controlButton.icon = ctl.off ? 0 : ctl.sourceIcon;
      p.controlButton.iconColor = t && (ctl.off || ctl.sourceIcon == 1) ? t[kThemeGRAY] : (t ? t[kThemeBLACK] : _rgbaf{1, 1, 1, 1});
    }
    if (draw) p.draw();
    y += sliderH + gap;
  };
  auto sliderFull = [&](int i, float gap = 3) { slider(i, I, W - 2 * I, gap); };
  auto check = [&](int i, float x, float width) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.x = x, c.y = y, c.w = width, c.h = checkH, c.visible = 1;
    // The tick must be set before c.draw(). Button 19 has no flag of its own, and buttons without
    // any flag keep whatever c.on the caller set beforehand.
    if (i == 19)
      c.on = partnerMasks(*brush);  // ticked while the partner does not paint
    else if (const uint8_t* f = checkFlag(i))
      c.on = *f;
    if (draw) c.draw();
  };
  // Column width for two checks in a row. With W = 200 and I = 12 it is 100 - 24 = 76, so the left
  // check starts at 14 and the right one at 90.
  const float half = W / 2 - 2 * I;
  auto checkLeft = [&](int i) { check(i, I + 2, half); };
  auto checkRight = [&](int i) { check(i, I + 2 + half, half); };
  auto checkFull = [&](int i) { check(i, I + 2, W - 2 * I - 2); };
  auto item = [&](int i, float x, float width, float h) {
    // The width is kept at 1 or more because several callers subtract fixed amounts from W, which
    // goes negative in a narrow window.
    _cheack& c = w.items[size_t(i)];
    c.x = x, c.y = y, c.w = std::max(1.0f, width), c.h = h;
    if (draw) c.draw();
  };
  auto button = [&](int i, float x, float by, float side) {
    _button& k = w.buttons[size_t(i)];
    k.x = x, k.y = by, k.w = k.h = side, k.visible = 1;
    if (draw) k.draw();
  };
  auto separator = [&] {
    if (draw && t) drawRazdelitel(I, y, W - I, y, t[kThemeGRAY], 1);
  };
  auto label = [&](int n, float x, float ly) {
    if (draw && t) drawText(x, ly + itemH / 2 + 4, 1, t[kThemeBLACK], text(n));
  };

  // Ticks and value texts follow the brush on every pass.
  w.items[0].checked = b.tipKind == 1;
  w.items[1].checked = b.tipKind == 2;
  w.items[2].checked = b.blendMode != 0;
  // The range test keeps an unknown blend mode from indexing past the name table; the old caption
  // then stays. The name is widened char by char with no decoding, which suits plain ASCII names.
  if (b.blendMode >= 0 && b.blendMode < blendModeCount)
    w.items[2].text = std::wstring(blendModeNames[b.blendMode], blendModeNames[b.blendMode] +
                                                                  std::char_traits<char>::length(blendModeNames[b.blendMode]));
  w.items[3].checked = b.eraser;
  w.items[5].checked = b.cloneMode != 0;
  if (const std::wstring tb = blendText(b.textureBlend); !tb.empty()) w.items[4].text = tb;
  if (const std::wstring pb = blendText(b.paperBlend); !pb.empty()) w.items[7].text = pb;
  {
    std::wstring targets;
    // The separator goes in just when something is already listed, so one target stands alone and
    // none leaves the caption empty.
    auto add = [&](int n) { targets += (targets.empty() ? L"" : L", ") + text(n); };
    // The texture's targets carry the names of the sliders they act on.
    if (b.textureAffectsOpacity) add(kTextFlow);
    if (b.textureAffectsTransparency) add(kTextOpacity);
    if (b.textureAffectsColor) add(83);
    w.items[6].text = targets;
  }
  // An applied preset index that is negative or past the end shows text 580, the same caption as
  // the first entry of the preset list.
  w.items[9].text = b.curPreset >= 0 && size_t(b.curPreset) < b.presets.size()
                        ? b.presets[size_t(b.curPreset)].presetName
                        : text(580);
  w.items[10].text = text(b.textureOffsetMode == 1 ? 836 : b.textureOffsetMode == 2 ? 837 : 835);
  w.checkButtons[8].text = text(b.pickUp ? 236 : 237);
  w.buttons[5].pressed = b.isBristle;
  // The stabiliser options button is lit while the brush follows the global stabiliser.
  if (irf) w.buttons[10].iconColor = irf->themeColors[b.followsGlobalStabilizer ? kThemeRED : kThemeBLACK];
  w.buttons[3].icon = int32_t(b.iconTexture), w.buttons[3].iconIsTexture = 1;
  w.buttons[7].noFrame = 0;

  // Partner header.
  if (isPartner()) {
    y += 4;
    // The partner's name item and the button after it are centred as one block of width iw + 10 +
    // 24, which is where the 17 comes from. With W = 300 and iw = 100 the item starts at 83 and
    // the button ends at 217, leaving 83 on both sides.
    const float iw = std::min(getTextLengthW(w.items[8].text) + 64, W - 60);
    item(8, W / 2 - iw / 2 - 17, iw, 24);
    button(11, W / 2 - iw / 2 - 17 + iw + 10, y, 24);
    y += 34;
  }

  const float dynW = 16 * s;  // the width of a slider's dynamics button
  for (int si : kSectionOrder) {
    _wndgroup& g = w.groups[size_t(si)];
    g.x = M, g.y = y, g.w = W - 2 * M, g.h = std::clamp(12 + 6 * s, 14.0f, 19.0f);
    if (draw) g.draw();
    y += g.h + 1.4f * s + 1;
    // A closed section shows just its header. Its controls stay parked from the start of the pass,
    // which is what keeps them from taking clicks.
    if (!g.open) continue;
    switch (si) {
      case 3: {
        if (draw && t) drawText(I + 4, y + 14, 1, t[kThemeBLACK], b.name);
        // Button 12 changes role: with presets it sits beside the preset list item, without
        // presets it stands alone with another icon, and a partner without presets does not get
        // it.
        const bool presets = !b.presets.empty();
        if (presets) {
          const float side = std::clamp(17 * s, 14.0f, 19.0f);
          w.buttons[12].icon = 14, w.buttons[12].iconInset = 1;
          button(12, W - side - I + 4, y, side);
          item(9, 125, W - side - I + 4 - 2 - 125, std::clamp(18 * s, 14.0f, 18.0f));
        } else if (!isPartner()) {
          const float side = std::clamp(18 * s, 15.0f, 20.0f);
          w.buttons[12].icon = 161, w.buttons[12].iconInset = 0;
          button(12, W - side - I + 4, y, side);
        }
        y += 22;
        // The preview is four times as wide as high and at most 200 wide. For W = 200 and M = 10
        // it is 180 by 45; for W = 250 it is 200 by 50.
        const float P = std::min({200.0f, W - 2 * M, (W - 2 * M) * std::min(s, 1.1f)});
        if (draw && b.previewTexture)
          drawRectTexturedGlint(W / 2 - P / 2, y, P, P / 4, {1, 1, 1, 1}, b.previewTexture);
        y += P / 4 + 4;
        label(235, I + 4, y);
        item(2, 89, W - I - 4 - 89, itemH);
        y += itemH + 4;
        separator();
        y += 4;
        const float B = std::clamp(37 * s, 30.0f, 38.0f);
        // The square button spans the two tip rows, so their top is kept. The rows end at top + 19
        // + 17 = top + 36 and the button at top + 37, and the later one decides where y goes on.
        const float top = y;
        item(0, I + 4, W - 3 * I - B, itemH);
        y += itemH + 2;
        item(1, I + 4, W - 3 * I - B, itemH);
        // Buttons 3 and 4 share this spot. Which one is placed decides what a click opens: the
        // hardness popup for tip kind 1, the tip forms popup otherwise.
        button(b.tipKind == 1 ? 3 : 4, W - I - B, top, B);
        y = std::max(y + itemH, top + B) + 2;
        separator();
        y += 7;
        // Tip sliders.
        const float indent = I + dynW + 5;
        if (!hasFormPack() || !formTip()) {
          // slider() moves y, so the first row's top is saved to centre the bristle button on that
          // row, even when slider 30 adds a second one below.
          const float sy = y;
          if (colourForm()) {
            slider(31, indent, W - I - indent);
          } else {
            slider(11, indent, W - I - indent);
            if (b.isBristle) slider(30, indent, W - I - indent);
          }
          button(5, I + 5, sy + sliderH / 2 - dynW / 2, dynW);
        } else {
          sliderFull(12);
          if (colourForm()) sliderFull(31);
        }
        item(3, I + 4, (W - 2 * (I + 4)) / 2 - 25, itemH);
        {
          // Item 5 begins where item 3 ends, so item 3 has to be placed first. The 54 units kept
          // free on the right hold the 50 wide GPU check and a gap of 4.
          const float x5 = I + 4 + w.items[3].w + 3;
          item(5, x5, W - I - 54 - x5, itemH);
        }
        if (gpuUsable()) {
          check(20, W - I - 50, 50);
          w.checkButtons[20].h = 16 * s;
          if (draw && t) drawText(W - I - 50 + 7 + checkH * 1.5f, y + checkH / 2 + 4, 1, t[kThemeBLACK], L"GPU");
        }
        y += itemH + 3;
        break;
      }
      case 0: {
        for (int i : {0, 1, 2, 3}) sliderFull(i);
        // With pickUp on, check 9 is left out, and press() refuses it in the same state in case
        // the press is relayed.
        if (b.pickUp) {
          checkFull(8);
        } else {
          checkLeft(8);
          checkRight(9);
        }
        y += checkH + 8;
        if (!b.isBristle) sliderFull(25);
        sliderFull(4);
        sliderFull(8);
        const float cw17 = getTextLengthW(w.checkButtons[17].text) + 40;
        check(17, I + 2, cw17);
        if (b.strokeFlags[0]) check(18, I + 2 + cw17, W / 2 - I);
        button(10, W - 16 * s - I - 5, y, 16 * s);
        y += checkH + 7;
        break;
      }
      case 1: {
        sliderFull(5);
        checkFull(1);
        y += checkH + 8;
        sliderFull(6);
        sliderFull(7);
        checkLeft(0);
        checkRight(11);
        y += checkH + 5;
        break;
      }
      case 2: {
        sliderFull(9);
        sliderFull(10);
        if (formTip() || b.isBristle) {
          sliderFull(19);
          sliderFull(20);
        }
        break;
      }
      case 4: {
        y += 2;
        checkLeft(10);
        y += checkH + 4;
        // Turning button 10 on reveals check 12 and slider 23; sliderApplies uses the same flag
        // for the slider.
        if (b.dirty) {
          check(12, I + 2, getTextLengthW(w.checkButtons[12].text) + 50);
          y += checkH + 4;
          sliderFull(23, 6);
        }
        separator();
        y += 4;
        checkFull(2);
        y += checkH + 5;
        button(6, I + 7, y, 17 * s);
        // button() makes squares, so the width is stretched afterwards to cover the whole gradient
        // strip, and the column count below is taken from it.
        w.buttons[6].w = W - 2 * I - 12;
        if (draw) {
          drawRectSimple(I + 6, y - 1, W - 2 * I - 10, 17 * s + 2, t ? t[kThemeBLACK] : _rgbaf{}, 1);
          const float S = Scale(w.id);
          // One column per real pixel, so the gradient is sampled at screen resolution. With W =
          // 200, I = 12 and a scale of 1.5 the strip is 164 units wide and gets 246 columns,
          // sampled from 0/246 to 245/246.
          const int cols = int(S * w.buttons[6].w);
          for (int i = 0; i < cols; i++) {
            // The stop's alpha is replaced by 1, so transparent stops still show their colour in
            // the strip.
            const _rgbaf c = b.grad.getRgbaf(float(i) / float(std::max(1, cols)));
            drawRectUnscale(S * (I + 7) + float(i), S * y, 1, S * 17 * s, {c.r, c.g, c.b, 1});
          }
        }
        y += 17 * s + 5;
        sliderFull(13);
        // These two act as a pair of exclusive choices read from gradientMode; a mode of -1 leaves
        // both unticked. They are set before checkLeft and checkRight because those draw at once.
        w.checkButtons[3].on = b.gradientMode == 0;
        w.checkButtons[4].on = b.gradientMode == 1;
        checkLeft(3);
        checkRight(4);
        w.checkButtons[3].on = b.gradientMode == 0;
        w.checkButtons[4].on = b.gradientMode == 1;
        y += checkH + 5;
        for (int i : {14, 15, 16, 21}) sliderFull(i);
        break;
      }
      case 5: {
        // With paper shown, its switch gets a full row above the paper controls; otherwise it
        // shares a row with the texture switch so it can still be turned on.
        if (paperShown()) {
          checkFull(21);
          y += checkH + 5;
          check(23, I + 2, 80);
          y += checkH + 6;
          sliderFull(27);
          label(238, I + 4, y);
          item(7, 104, W - I - 3 - 104, itemH);
          y += itemH + 4;
          const float sw = (W - 2 * I) / 2;
          slider(29, I, sw, 0);
          // Two sliders share a row: the first is placed with gap 0, moving y down by sliderH, and
          // y is taken back by the same amount so the second lands beside it. Changing the first
          // one's gap would put them out of line.
          y -= sliderH;
          slider(28, I + sw, sw);
          separator();
          y += 2;
          separator();
          y += 8;
          checkLeft(5);
        } else {
          checkLeft(5);
          checkRight(21);
        }
        y += checkH;
        if (b.textureOn) {
          y += 6;
          // The thumbnail is trunc(15 + 30 + 2) = 47 units square, high enough to stand beside
          // slider 17 and the row of checks below it, which both leave room for it.
          const float T = std::trunc(15 * s + sliderH + 2);
          button(7, W - I - T, y, T);
          if (draw) shirf.drawTexpreview(W - I - T + 2, y + 2, T - 4, T - 4, b.textureIndex, 1);
          slider(17, I, W - 2 * I - T);
          check(15, I + 2, 80);
          check(22, I + 2 + 80 + 5, W - 2 * I - 80 - 5 - 80);
          y += checkH + 4;
          checkLeft(13);
          item(10, W / 2, W - I - 3 - W / 2, itemH);
          y += 17 * s + 8;
          sliderFull(18);
          label(238, I + 4, y);
          item(4, 104, W - I - 3 - 104, itemH);
          y += itemH + 4 * s + 5;
          label(640, I + 4, y);
          item(6, 104, W - I - 3 - 104, itemH);
          y += itemH + 4;
          const float sw = (W - 2 * I) / 2;
          slider(26, I, sw, 0);
          y -= sliderH;
          slider(24, I + sw, sw, 6);
        }
        // A partner gets no double-brush controls, so partners cannot be nested from this panel;
        // press() refuses the same buttons.
        if (!isPartner()) {
          separator();
          y += 8;
          check(6, I + 2, (W - 2 * I) / 2 + 20);
          if (b.doubleOn) check(19, W / 2 + 20, W - I - (W / 2 + 20));
          y += 5 + checkH;
          if (b.doubleOn) {
            // The partner preview is at most 172 wide and about a quarter as high. For W = 200 it
            // is 172 wide and 45 high, and y moves on by 52 with the gap.
            const float pw = std::min(W - 2 * I, 170.0f) + 2;
            button(8, W / 2 - pw / 2, y, pw);
            w.buttons[8].h = pw / 4 + 2;
            y += pw / 4 + 2 + 7;
            checkLeft(7);
            checkRight(16);
            y += checkH + 6;
            const float sy = y;
            slider(22, I + dynW + 5, W - I - (I + dynW + 5));
            button(9, I + 5, sy + sliderH / 2 - dynW / 2, dynW);
          }
        } else {
          y += 5;
        }
        break;
      }
      default: break;
    }
    // This bar ends an open section; a closed one has skipped it through the continue above.
    if (draw && t) drawRectSimple(0, y, W, std::trunc(4 * s + 6), t[kThemeGRAY]);
    y += std::trunc(4 * s + 6);
  }
  if (draw && t) drawRectSimple(0, y, W, std::trunc(4 * s + 6) + 5, t[kThemeGRAY]);
  y += std::trunc(4 * s + 6) + 5;
  // The frame needs the final y, so it comes last, and it surrounds the whole panel while a
  // partner is being edited.
  if (draw && isPartner() && t) drawRectSimple(2, 2, W - 4, y - 4, t[kThemeBLACK], 2);
  return y;
}

// Handles a closed combobox list. The index counts list entries from 0, and a negative one means
// nothing was picked.
void dropDownAnswer(_wnd& w, int tag, int index) {
  (void)w;
  // Cleared before the early returns, so the modal state also ends when the list closes without a
  // choice.
  if (irf) irf->modalOpen = 0;
  if (!brush || index < 0) return;
  brush->savePending = 1;
  // List entries are one ahead of the presets: entry 0 gives changePreset(-1) and entry 3 gives
  // preset 2. The upper bound covers an answer past the end of the presets.
  if (tag == kTagPresets && !isPartner()) {
    // Item 0 is the brush's own settings.
    if (index - 1 < int(brush->presets.size())) brush->changePreset(index - 1);
  } else if (tag == kTagOffsetMode && index <= 2) {
    brush->textureOffsetMode = uint8_t(index);
  }
  redraw(0);
}

// Carries out one control's command, for direct clicks and relayed presses alike. True means it
// was handled; false means it does not apply in the brush's state. Relayed presses can reach
// controls that layout() has hidden, so the conditions are tested again here and not left to
// visibility.
bool press(_wnd& w, int group, int index) {
  if (!brush || w.checkButtons.size() < size_t(kCheckButtons)) return false;
  _brush& b = *brush;
  // The panel's controls edit the brush: it is written with the library's
  // next save, at exit too.
  b.savePending = 1;
  // Whatever nonzero value the flag holds goes to 0, so flags stay 0 or 1 after a press.
  auto toggle = [&](uint8_t& f) {
    f = f ? 0 : 1;
    return true;
  };
  if (group == kRelayCheck) {
    uint8_t* f = checkFlag(index);
    switch (index) {
      // Button 9 and a blend mode exclude each other, so switching it on resets blendMode to 0.
      // dilurfl is worked out after both have changed.
      case 9:
        if (b.pickUp) return false;
        toggle(b.ownBlend);
        if (b.ownBlend) b.blendMode = 0;
        dilurfl = directMixing();
        remakePreview();
        break;
      case 8:
        // While pickUp is on dilurfl is held at 0; on switching it off the value is asked from
        // directMixing() again.
        toggle(b.pickUp);
        dilurfl = b.pickUp ? 0 : directMixing();
        remakePreview();
        break;
      case 18:
        // Button 18 depends on the first stroke flag and is hidden without it, but a relayed press
        // can still arrive here.
        if (!b.strokeFlags[0]) return false;
        toggle(b.strokeFlags[1]);
        break;
      case 20:
        if (!gpuUsable()) return false;
        toggle(b.gpuFl);
        redraw(18);
        if (b.isBristle) b.genVors();
        if (b.dirty) setBrushColor(maincolor.r, maincolor.g, maincolor.b);
        break;
      case 2:
        toggle(b.useGradient);
        // useGradient and gradientMode are kept exclusive from both sides: turning this on clears
        // the mode to -1, and picking a mode in case 4 clears this flag. Turning it off also
        // brings the brush colour's alpha back to 1.
        if (b.useGradient)
          b.gradientMode = -1;
        else
          b.brushColor.a = 1;
        if (b.isBristle) b.genVors();
        remakePreview();
        break;
      case 3:
      case 4: {
        // Button 3 stands for mode 0 and button 4 for mode 1. Pressing the active one again
        // returns to -1, no mode.
        const int v = index - 3;
        if (b.gradientMode == v) {
          b.gradientMode = -1;
        } else {
          b.gradientMode = v;
          b.useGradient = 0;
        }
        if (b.isBristle) b.genVors();
        remakePreview();
        break;
      }
      case 6:
        if (isPartner()) return false;
        dblb.toggleDoubleBrush(currentBrush);
        break;
      case 19:
        if (isPartner()) return false;
        if (!b.doubleOn) return false;
        setPartnerMasks(b, !partnerMasks(b));
        // A partner index that names a free slot is no brush to paint with:
        // the link goes and double mode with it.
        if (b.partnerCopy < 0 || b.partnerCopy >= numberOfBrushes) {
          b.partnerCopy = -1;
          b.doubleOn = 0;
        } else {
          // The partner's falloff and gradient as the GPU paints them.
          shad.createCircleFadeTexture(1);
          shad.createBrgradTexture(1);
        }
        remakePreview();
        break;
      case 14:
      case 16:
        return false;
      default:
        // Plain switches need nothing beyond the flag and a new preview. A button that has further
        // effects needs its own case above.
        if (!f) return false;
        toggle(*f);
        remakePreview();
        break;
    }
    // The redraw runs layout() again, which reads the ticks and captions back from the brush and
    // shows or hides the controls that depend on the change.
    redraw(w.id);
    return true;
  }
  if (group == kRelayItem) {
    switch (index) {
      case 0:
      case 1: {
        const int kind = index + 1;
        // Pressing the active kind is refused, since carrying on would apply the size factor once
        // more. The two factors multiply to about 0.9998.
        if (b.tipKind == kind) return false;
        b.tipKind = kind;
        // Through the size change, so a size at its limit stays there.
        b.sizeChange(kind == 1 ? 0.707f : 1.4142f, false);
        if (b.isBristle) b.genVors();
        remakePreview();
        break;
      }
      case 3:
        toggle(b.eraser);
        // cureraser holds the index of the eraser brush. Switching this one off first clears the
        // index and then looks for another eraser brush.
        if (b.eraser) {
          cureraser = currentBrush;
        } else {
          cureraser = -1;
          findEraserBrush();
        }
        redraw(11);
        break;
      case 5:
        toggle(b.cloneMode);
        redraw(18);
        break;
      case 8:
        if (!isPartner()) return false;
        dblb.backToMainBrush();
        break;
      case 9: {
        if (isPartner() || b.presets.empty() || !irf) return false;
        const _cheack& it = w.items[9];
        const float S = Scale(w.id);
        _combobox& combo = irf->combobox;
        // The list opens over the item: its panel position is scaled and added to the window's
        // origin. With a scale of 1.5, a window at 100 and an item at 125 this gives 287.
        combo.Set(w.id, 120, kTagPresets, int(w.x + S * it.x), int(w.y + S * it.y));
        // The default state goes in first and the presets follow in their own order;
        // dropDownAnswer relies on this when it subtracts 1.
        combo.addItem(text(580));
        for (const _brushsettings& p : b.presets) combo.addItem(p.presetName);
        // Returns without a redraw because nothing has changed yet; the answer arrives later as
        // kMsgComboChosen.
        return true;
      }
      case 10: {
        if (!b.textureOn || !irf) return false;
        const _cheack& it = w.items[10];
        const float S = Scale(w.id);
        _combobox& combo = irf->combobox;
        combo.Set(w.id, 140, kTagOffsetMode, int(w.x + S * it.x), int(w.y + S * it.y));
        // The entries must stay in this order, since the chosen index is stored directly as
        // textureOffsetMode and layout() shows 835, 836 and 837 for 0, 1 and 2.
        for (int n : {835, 836, 837}) combo.addItem(text(n));
        return true;
      }
      case 4:
      case 7: {
        const bool paper = index == 7;
        // One case serves two items, each with its own condition: item 7 needs the paper shown and
        // item 4 the texture on.
        if (paper ? !paperShown() : !b.textureOn) return false;
        const _cheack& it = w.items[size_t(index)];
        const float S = Scale(w.id);
        if (paper)
          texblend::open(texblend::kModePaper, int(mousex) - 50, int(mousey) - 50);
        else
          texblend::open(texblend::kModeTexture, int(w.x + S * it.x), int(w.y + S * (it.y + it.h)));
        return true;
      }
      default:
        return false;  // the windows these open come later
    }
    redraw(w.id);
    return true;
  }
  if (group == kRelayButton) {
    switch (index) {
      case 5:
        // The size limit is refreshed before the bristle switch, so genVors runs with the current
        // maximum.
        b.size.max = maxBrushSizePref();
        toggle(b.isBristle);
        if (b.isBristle) b.genVors();
        remakePreview();
        break;
      case 10:
        stabopts::open(stabopts::kModeBrush, int(mousex), int(mousey));
        return true;
      case 6:
        // The gradient strip: the editor opens on the brush's own stops.
        gradientpanel::openForBrush(int(mousex) - 50, std::max(0, int(mousey) - 200));
        return true;
      case 7: {
        // The brush's texture is chosen in the textures popup, opened
        // half way down this panel.
        if (!b.textureOn) return false;
        const float S = Scale(w.id);
        texturespanel::open(0, b.textureIndex, int(w.x), int(w.y + S * w.h / 2));
        return true;
      }
      case 4:
        // The brush's tip form and form pack are chosen in the tip forms
        // popup, opened where this panel stands.
        tipforms::open(int(w.x), int(w.y));
        return true;
      case 3:
        if (b.hardnessCurveOn)
          hardness::showCurve(int(mousex) - 50, int(mousey) - 50);
        else
          hardness::open(int(mousex) - 50, int(mousey) - 50);
        return true;
      case 8:
        if (!b.doubleOn) return false;
        dblb.enterToDoubleBrush();
        break;
      default:
        return false;
    }
    redraw(w.id);
    return true;
  }
  return false;
}

}  // namespace brushpanel

using namespace brushpanel;

// Builds the panel's controls once. It must run before layout(), and the array sizes must match
// the tables, since controls are addressed by fixed index throughout. Positions are left to
// layout().
void createObj_Brush(_wnd& w) {
  w.caption = text(0);
  w.h = 700;
  w.minW = 170;
  w.createStandart(3);
  w.buttons.resize(kButtons);
  for (int i = 3; i < kButtons; i++) {
    _button& b = w.buttons[size_t(i)];
    // The button starts out parked, so it takes no clicks before the first layout pass.
    b.owner = w.id, b.index = i, b.x = -1000;
  }
  w.buttons[3].icon = -1;
  w.buttons[4].icon = -1;
  w.buttons[5].icon = 36, w.buttons[5].toggle = 1;
  w.buttons[6].icon = -1, w.buttons[6].noFrame = 1;
  w.buttons[7].icon = -1;
  w.buttons[8].icon = -1, w.buttons[8].noFrame = 1;
  w.buttons[9].toggle = 1;
  w.buttons[10].icon = 56, w.buttons[10].frameless = 1;
  w.buttons[11].icon = 167, w.buttons[11].iconInset = 2, w.buttons[11].frameless = 1;
  w.buttons[12].icon = 161, w.buttons[12].frameless = 1;

  w.groups.resize(kSections);
  for (int i = 0; i < kSections; i++) {
    _wndgroup& g = w.groups[size_t(i)];
    g.title = text(kSectionText[i]);
    // Sections 0, 3 and 5 start open, the others closed.
    g.open = i == 0 || i == 3 || i == 5;
    g.section = int16_t(i);
    g.owner = int16_t(w.id);
    if (irf) g.color = irf->themeColors[kThemeLIGHTGRAY];
  }

  w.polzuns.resize(kSliders);
  for (int i = 0; i < kSliders; i++) {
    _polzun& p = w.polzuns[size_t(i)];
    const int n = kSliderText[i];
    gSliderNames[size_t(i)] = n == -1 ? L"H" : n == -2 ? L"S" : n == -3 ? L"B" : text(n);
    p.paramId = i, p.index = i, p.window = int16_t(w.id);
    // The slider points into gSliderNames and does not own the string, so the array entry has to
    // be filled and kept.
    p.name = &gSliderNames[size_t(i)];
    p.power = kSliderPower[i];
    p.h = 30, p.w = 170, p.y = kHiddenY;
    // These sliders and slider 23 have no dynamics button. They are the ones with -1 in
    // kSliderControl, and the two lists have to be changed together.
    const bool plain = i == 17 || i == 24 || i == 26 || i == 28 || i == 29;
    p.nameColumn = plain ? 300 : 220;
    p.hasMinButton = 0, p.hasRightButton = 0;
    p.hasControlButton = plain || i == 23 ? 0 : 1;
    // Sliders 14 to 16, captioned H, S and B, run both ways from a centre.
    if (i >= 14 && i <= 16) p.bipolar = 1, p.noMinHandle = 1, p.propsMenu = 0;
    if (plain || i == 23) p.noMinHandle = 1;
    if (i == 24 || i == 26 || i == 28 || i == 29) p.offset = 100;
  }

  w.checkButtons.resize(kCheckButtons);
  for (int i = 0; i < kCheckButtons; i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    c.owner = w.id, c.index = i;
    c.text = kCheckText[i] < 0 ? L" " : text(kCheckText[i]);
  }
  w.items.resize(kItems);
  for (int i = 0; i < kItems; i++) {
    _cheack& c = w.items[size_t(i)];
    c.owner = w.id, c.index = i, c.icon = kItemIcon[i];
  }
  w.items[3].command = kCommandEraser;
  w.items[5].command = kCommandClone;
}

// The layout pass decides the window's height, so the panel grows and shrinks with its open
// sections and the brush's state.
void drawObjects_Brush(_wnd& w) {
  // The framework's measuring call lays the panel out without drawing.
  const uint8_t saved = notRealDrawFl;
  if (w.layoutOnly) notRealDrawFl = 1;
  // notRealDrawFl is shared by the drawing code, so the saved value is restored straight after the
  // pass; left at 1 it would keep later passes from drawing.
  const float h = layout(w);
  notRealDrawFl = saved;
  if (h != w.h) w.h = h;
}

// Input goes in a fixed order: the window's standard handling, a combobox answer, relayed presses,
// then the controls themselves. The controls are tested at the positions of the last layout pass,
// so a change shows up after the next one.
void getMessage_Brush(_wnd& w, unsigned msg) {
  if (!w.popup) w.getMessageStandart(msg);
  // The combobox is shared, so the answer is taken just when this window opened it.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    dropDownAnswer(w, irf->combobox.tag, irf->combobox.result);
    return;
  }
  const bool relay = trans.source >= 0;
  // A collapsed panel ignores direct input but still serves presses relayed to its controls.
  if (w.collapsed && !relay) return;
  if (!brush) return;
  // Relayed presses act whatever section holds the control.
  if (relay) {
    // For a relayed press trans.w carries the control group and trans.h the index. One that
    // press() refuses, or from another group such as sliders, goes on to the loops below.
    if (trans.w >= kRelayButton && trans.w <= kRelayCheck && press(w, trans.w, trans.h)) return;
  }
  for (int i = 0; i < kSliders && size_t(i) < w.polzuns.size(); i++) {
    _polzun& p = w.polzuns[size_t(i)];
    // Three tests are needed: the section is open, the brush's state has the slider, and the last
    // layout pass placed it.
    if (!sectionOpen(w, kSliderSection[i]) || !sliderApplies(i) || p.y == kHiddenY) continue;
    // The dynamics button opens the popup on the slider's control; in the
    // dynamics on/off mode the slider switches the control itself.
    if (tool != kToolDynamicsToggle && p.hasControlButton && kSliderControl[i] >= 0 &&
        p.controlButton.getMessage(msg)) {
      dynamics::open(kSliderControl[i], int(mousex) - 20, int(mousey) - 20);
      return;
    }
    p.getMessage(msg);
  }
  for (int i = 0; i < kCheckButtons && size_t(i) < w.checkButtons.size(); i++) {
    _cheackbtn& c = w.checkButtons[size_t(i)];
    if (c.y == kHiddenY || !sectionOpen(w, kCheckSection[i])) continue;
    if (c.getMessage(msg)) {
      c.on ^= 1;  // the handler sets the tick from the brush
      press(w, kRelayCheck, i);
    }
  }
  for (int i = 0; i < kItems && size_t(i) < w.items.size(); i++) {
    _cheack& c = w.items[size_t(i)];
    // Items have no section table; being parked by layout() is what marks those in closed sections
    // as unavailable.
    if (c.y == kHiddenY) continue;
    if (c.getMessage(msg)) press(w, kRelayItem, i);
  }
  for (int i = 3; i < kButtons && size_t(i) < w.buttons.size(); i++) {
    _button& k = w.buttons[size_t(i)];
    if (k.x == -1000) continue;
    // Button 8 switches to the partner brush, so handling stops there and the remaining controls,
    // still placed for the previous brush, do not see this message.
    if (k.getMessage(msg) && press(w, kRelayButton, i) && i == 8) return;
  }
  // Opening or closing a section moves everything below it, so the window is marked dirty to run
  // the layout again.
  for (_wndgroup& g : w.groups)
    if (g.getMessage(msg)) w.dirty = 1;
}
