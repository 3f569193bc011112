// The rows of the tool options bar built so far: the modal rows (the
// polygon's OK and cancel, the crop's with its options, the transform's
// commands, switches and warp lists), the leading undo and redo, the
// selection and fill rows, the layer-move, gradient and colour-picker rows,
// the selection actions and the quick-mask group.
#include "ui/panels/options_bar/options_rows.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "aids/aids_globals.h"
#include "aids/layer_snapping.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "brush/textures.h"
#include "document/crop_tool.h"
#include "foundation/localisation.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/primitives.h"
#include "gldraw/text_drawing.h"
#include "panels/layers/layers_panel.h"
#include "platform/platform_globals.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "ui/colour_state.h"
#include "ui/hover_glow.h"
#include "ui/panels/options_bar/options_brush_row.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/redraw.h"
#include "ui/theme_editing.h"
#include "ui/ui_globals.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/slider.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"
#include "document/document_globals.h"

namespace optionsbar::rows {

namespace {

constexpr float kHidden = -10000;

// What the last layout drew beside the buttons: vertical separators at x,
// a horizontal one at y, and tool pictures.
struct Picture {
  float x, y;
  int icon;
};
struct Label {
  float x, y;
  std::wstring text;
  float scale = 1;
};
struct Extras {
  std::vector<float> separators;
  std::vector<Picture> pictures;
  std::vector<Label> labels;
  float secondLine = -1;
  Row row = Row::kTool;
  bool liquify = false;
  bool canAlign = false;
  bool gradientStrip = false;  // button 3 shows the gradient tool's gradient
  bool quickMaskSwatch = false;  // button 61 shows the quick mask's colour
  bool texturePreview = false;   // button 43 shows the fill's texture
  bool brushRow = false;         // the brush row draws its own pictures
};
Extras extras;

// The width a label measures; without a font to measure with, an estimate
// by characters (0 then means no font).
float measured(const std::wstring& text) { return getTextLengthW(text); }
float estimated(const std::wstring& text) { return (irf ? drawState.charWidth : 6.2f) * float(text.size()); }
// The frame of a swatch button: black, light while the pointer is on it.
void swatchFrame(const _wnd& w, const _button& b, _rgbaf fallback) {
  const bool hover = irf && irf->mouseInRect(b.x, b.y, b.w, b.h, w.id);
  drawRect(b.x, b.y, b.w, b.h, irf ? irf->themeColors[hover ? kThemeLIGHTWHITE : kThemeBLACK] : fallback, 1);
}

float measuredOrEstimated(const std::wstring& text) {
  const float w = measured(text);
  return w > 0 ? w : estimated(text);
}

// A check button at (x, y), as wide as its label measures + 38 (the disc
// and the gaps), so the label is never cut short. Returns its right edge.
float placeCheck(_wnd& w, int index, float x, float y, bool on) {
  _cheackbtn& c = w.checkButtons[size_t(index)];
  c.x = x, c.y = y, c.h = 15;
  const float label = measured(c.text);
  c.w = label > 0 ? label + 38 : c.labelOffset + estimated(c.text);
  c.on = on;
  return x + c.w;
}

// A slider of the bar at (x, y), its name in small type and never cut short
// beside the number: at least `width` wide. Returns its right edge.
float placeSlider(_wnd& w, int index, float x, float y, float width) {
  _polzun& p = w.polzuns[size_t(index)];
  p.smallText = 1;
  const float name = p.name ? measured(*p.name) : 0;
  p.x = x, p.y = y, p.w = std::max(width, 0.8f * name + 64), p.h = 30;
  return p.x + p.w;
}

void place(_wnd& w, int index, float x, float y, float bw, float bh) {
  _button& b = w.buttons[size_t(index)];
  b.x = x, b.y = y, b.w = bw, b.h = bh;
}

// The fill's mode as the bar names it: colour, texture, texture + colour,
// texture + colour + opacity.
std::wstring fillModeText(int mode) {
  std::wstring text = locText(mode == 0 ? 642 : 643);
  if (mode >= 2) text += L" + " + std::wstring(locText(83));
  if (mode >= 3) text += L" + " + std::wstring(locText(113));
  return text;
}

// What the lasso does right after it closes: nothing, fill, gradient,
// delete, cut to a new layer.
constexpr int kLassoActionTexts[5] = {107, 295, 41, 296, 795};

// The warp presets' names: free (custom), Sphere, Fisheye, Arch, Bulge,
// Flag and Arc.
const wchar_t* presetName(int mode) {
  switch (mode) {
    case 1: return locText(684);
    case 2: return locText(685);
    case 3: return locText(686);
    case 4: return locText(687);
    case 5: return locText(688);
    case 6: return locText(689);
    default: return locText(242);
  }
}

bool rectTool(int t) {
  return t == kToolRectSelect || t == kToolRectSelectAdd || t == kToolRectSelectSubtract ||
         t == kToolRectSelectIntersect;
}
bool lassoTool(int t) {
  return t == kToolLasso || t == kToolLassoAdd || t == kToolLassoSubtract || t == kToolLassoIntersect;
}
bool wandTool(int t) {
  return t == kToolWand || t == kToolWandAdd || t == kToolWandSubtract || t == kToolWandIntersect;
}
int modeOf(int t) {
  switch (t) {
    case kToolRectSelectAdd: case kToolLassoAdd: case kToolWandAdd: return 1;
    case kToolRectSelectSubtract: case kToolLassoSubtract: case kToolWandSubtract: return 2;
    case kToolRectSelectIntersect: case kToolLassoIntersect: case kToolWandIntersect: return 3;
    default: return 0;
  }
}

// The three mode buttons, 20 by 20, 7 px apart; returns the running x.
float placeModes(_wnd& w, float x, int t) {
  const int lit = modeOf(t);
  const int buttons[3] = {kBtnModeAdd, kBtnModeSubtract, kBtnModeIntersect};
  x += 10;
  for (int m = 0; m < 3; m++) {
    place(w, buttons[m], x, 11, 20, 20);
    w.buttons[size_t(buttons[m])].pressed = lit == m + 1;
    x += 27;
  }
  return x;
}

// OK and cancel of the modal rows; returns the row's width.
float placeOkCancel(_wnd& w, float origin) {
  place(w, kBtnOk, origin + 6, 12, 60, 20);
  place(w, kBtnCancel, origin + 6 + 68, 12, 60, 20);
  return w.buttons[kBtnCancel].x + 75;
}

void sizeBar(_wnd& w, const State& s, float width, float extra) {
  if (s.docked) {
    const float scale = Scale(kWndUp);
    w.x = 0;
    w.w = float(WindowWidth) / (scale > 0 ? scale : 1) + 1;
    w.h = kRowHeight;
    w.y = Scale(kWndTopMenu) * wnd[kWndTopMenu].h;
    return;
  }
  if (w.w != width || w.h != kRowHeight + extra) {
    w.w = width, w.h = kRowHeight + extra;
    w.dirty = 1;
  }
}

}  // namespace

int toolPicture(int t) {
  switch (t) {
    case kToolCrop: return 94;
    case kToolPan: return 65;
    case kToolZoom: return 64;
    case kToolInterfaceColour: return 58;
    default: return -1;
  }
}

void layout(_wnd& w, const State& s) {
  for (size_t i = 3; i < w.buttons.size(); i++) w.buttons[i].y = kHidden;
  for (_cheackbtn& c : w.checkButtons) c.y = kHidden;
  for (_cheack& c : w.items) c.y = kHidden;
  for (_polzun& p : w.polzuns) p.y = kHidden;
  extras = Extras();
  hideTextRow(w);
  extras.row = chooseRow(s);
  extras.liquify = s.liquify;
  const float O = s.docked ? kDockedOrigin : kFloatingOrigin;
  const float S = O + kSeparatorOffset;
  float width = 0, extra = 0;
  // The caption buttons sit at the right edge, the collapse one out of sight.
  auto captionButtons = [&w] {
    _button& close = w.buttons[0];
    close.x = w.w - close.w - 8, close.y = w.captionH / 2 - close.h / 2;
    w.buttons[2].x = close.x - w.buttons[2].w - 4, w.buttons[2].y = close.y;
    w.buttons[1].y = -5000;
  };
  if (extras.row == Row::kTransform) {
    // Flip horizontally and vertically, fit, rotate by +90 and -90
    // degrees, then OK and cancel.
    float x = O + 6;
    for (int b : {14, 15, 20, 16, 17}) {
      place(w, b, x, 8, 28, 28);
      x += 33;
    }
    place(w, kBtnOk, x + 8, 12, 60, 20);
    place(w, kBtnCancel, x + 76, 12, 60, 20);
    x += 76 + 60 + 8;
    // The switches: keep proportions and corners alone (not in warp mode),
    // the anchor point, frame-only mode ("Handles", lit while no pixels are
    // lifted) and the magnet (neither in warp mode), and warp itself.
    auto toggle = [&](int b, bool on) {
      place(w, b, x, 8, 28, 28);
      w.buttons[size_t(b)].pressed = on;
      x += 33;
    };
    if (!s.warp) toggle(kBtnProportions, s.proportions), toggle(kBtnCorner, s.distort);
    toggle(kBtnAnchor, s.pivot);
    if (!s.warp) {
      _button& b = w.buttons[kBtnFrameOnly];
      b.text = locText(531);
      b.hasText = 1, b.toggle = 1, b.pressed = !s.lifted;
      const float bw = measuredOrEstimated(b.text) + 20;
      place(w, kBtnFrameOnly, x + 2, 12, bw, 20);
      x += 2 + bw + 7;
      toggle(kBtnMagnet, lsnap.enabled != 0);
    }
    if (s.warpOffered) toggle(kBtnWarp, s.warp);
    float right = x - 5;
    if (s.warp) {
      // "Mirror" and its list, "Warp:" and the preset list.
      auto list = [&](int text, int item, float width, const std::wstring& shown) {
        const std::wstring label = locText(text);
        extras.labels.push_back({x + 4, 12 + 9 + 4.5f, label});
        const float labelW = measuredOrEstimated(label);
        _cheack& c = w.items[size_t(item)];
        c.x = x + 4 + labelW + 6, c.y = 12, c.w = width, c.h = 18;
        c.text = shown;
        x = c.x + width + 10;
        return c.x + width;
      };
      static const wchar_t* const kMirror[4] = {nullptr, L" X", L" Y", L" XY"};
      const int mirror = (s.mirrorX ? 1 : 0) + (s.mirrorY ? 2 : 0);
      list(344, kItemWarpMirror, 72, mirror ? kMirror[mirror] : locText(107));
      const int preset = s.warpPreset >= 1 && s.warpPreset <= 6 ? s.warpPreset : 0;
      right = list(683, kItemWarpPreset, 100, presetName(preset)) + 15;
    }
    sizeBar(w, s, right + 8, 0);
    captionButtons();
    return;
  }
  if (extras.row == Row::kCrop) {
    // OK and cancel, the delete-outside check button and the magnet that
    // switches layer snapping.
    placeOkCancel(w, O);
    const float cancelX = w.buttons[kBtnCancel].x;
    const float checkX = cancelX + 83;
    const float checkW = placeCheck(w, kCheckDeleteOutside, checkX, 14, crop.deleteOutside) - checkX;
    place(w, kBtnMagnet, cancelX + 75 + checkW + 15, 8, 28, 28);
    w.buttons[kBtnMagnet].pressed = lsnap.enabled != 0;
    sizeBar(w, s, w.buttons[kBtnMagnet].x + 36, 0);
    captionButtons();
    return;
  }
  if (extras.row != Row::kTool) {
    width = placeOkCancel(w, O);
    sizeBar(w, s, width, 0);
    captionButtons();
    return;
  }
  place(w, kBtnUndo, O, 5, 32, 32);
  place(w, kBtnRedo, S - 38, 5, 32, 32);
  for (int b : {kBtnUndo, kBtnRedo}) w.buttons[size_t(b)].frameless = s.docked;
  extras.separators.push_back(S);
  float x = S;
  const int t = s.maintool;
  if (!s.liquify) {
    if (const int pic = toolPicture(t); pic >= 0) {
      extras.pictures.push_back({S + 5, 5, pic});
      x = S + 40;
    }
    const bool selTool = isSelectionTool(t);
    if (rectTool(t)) {
      place(w, kBtnRect, x + 8, 5, 32, 32);
      place(w, kBtnEllipse, x + 45, 5, 32, 32);
      w.buttons[kBtnRect].pressed = !selopt.ellipse;
      w.buttons[kBtnEllipse].pressed = selopt.ellipse;
      x = placeModes(w, x + 77, t);
      place(w, kBtnProportions, x + 8, 7, 28, 28);
      w.buttons[kBtnProportions].pressed = selopt.constrain;
      x = placeSlider(w, kSliderOutline, x + 44, 6, 120);
    } else if (lassoTool(t)) {
      place(w, kBtnLassoFree, x + 8, 5, 32, 32);
      place(w, kBtnLassoPolygon, x + 45, 5, 32, 32);
      w.buttons[kBtnLassoFree].pressed = !selopt.polygonal;
      w.buttons[kBtnLassoPolygon].pressed = selopt.polygonal;
      x = placeModes(w, x + 77, t);
      x = placeSlider(w, kSliderLassoSmoothing, x + 8, 6, 120);
      // "Then:" and the action after the lasso closes.
      const std::wstring then = locText(445);
      extras.labels.push_back({x + 12, 12 + 9 + 4.5f, then});
      const float thenW = measuredOrEstimated(then);
      _cheack& action = w.items[kItemLassoAction];
      action.x = x + 12 + thenW + 6, action.y = 12, action.w = 100, action.h = 18;
      const int a = irf ? std::clamp(int(irf->lassoAutoAction), 0, 4) : 0;
      action.text = locText(kLassoActionTexts[a]);
      x = action.x + action.w;
      place(w, kBtnAntialias, x + 8, 12, 18, 18);
      w.buttons[kBtnAntialias].pressed = selopt.antialias;
      x = placeSlider(w, kSliderOutline, x + 34, 6, 120);
    } else if (t == kToolFill || wandTool(t)) {
      extras.pictures.push_back({x + 5, 5, t == kToolFill ? 49 : 51});
      const float start = x;
      x += 40;
      if (wandTool(t)) x = placeModes(w, x, t);
      // Tolerance, gap closing, its second value and growth.
      for (const auto& [slider, width] : {std::pair{kSliderTolerance, 100.0f}, {kSliderGapClosing, 80.0f},
                                         {kSliderGapSecond, 80.0f}, {kSliderGrow, 80.0f}}) {
        x = placeSlider(w, slider, x + 8, 6, width);
      }
      const float antialias = std::max(start + 350, x + 10);
      place(w, kBtnAntialias, antialias, 12, 18, 18);
      w.buttons[kBtnAntialias].pressed = selopt.antialias;
      x = antialias + 18;
      if (wandTool(t)) x = placeSlider(w, kSliderOutline, x + 8, 6, 120);
      const float r1 = placeCheck(w, kCheckSampleReference, x + 8, 4, selopt.sampleReference);
      const float r2 = placeCheck(w, kCheckSampleAll, x + 8, 22, selopt.sampleAll);
      x = r1 > r2 ? r1 : r2;
      if (t == kToolFill) {
        // The fill mode, then the texture group, fill-all, the blend mode and
        // the opacity: on the same line docked, on a second one floating.
        _cheack& mode = w.items[kItemFillMode];
        mode.x = x + 10, mode.y = 12, mode.w = 100, mode.h = 18;
        mode.text = fillModeText(filltex.mode);
        x = mode.x + mode.w;
        float gy = 0, gx = x;
        if (!s.docked) {
          extras.secondLine = kRowHeight;
          extra = kRowHeight;
          gy = kRowHeight, gx = 0;
        }
        auto slider = [&](int index, float width) { gx = placeSlider(w, index, gx + 8, gy + 6, width); };
        if (filltex.mode != 0) {
          place(w, kBtnFillTexture, gx + 8, gy + 7, 29, 29);
          extras.texturePreview = true;
          gx += 37;
          slider(kSliderTileSize, 100);
          const float c1 = placeCheck(w, kCheckFillInvert, gx + 10, gy + 4, filltex.invert);
          const float c2 = placeCheck(w, kCheckFillMirror, gx + 10, gy + 22, filltex.mirror);
          gx = std::max(c1, c2);
          slider(kSliderOffsetX, 70);
          slider(kSliderOffsetY, 70);
        }
        place(w, kBtnFillAll, gx + 10, gy + 2, 28, 28);
        extras.labels.push_back({gx + 16, gy + 40, L"All", 0.8f});
        gx += 38;
        extras.separators.push_back(gx + 8);
        _cheack& blend = w.items[kItemFillBlend];
        blend.x = gx + 16, blend.y = gy + 12, blend.w = 80, blend.h = 18;
        blend.text = layerspanel::blendModeText(filltex.blendMode);
        gx = blend.x + blend.w;
        slider(kSliderFillOpacity, 70);
        x = s.docked ? gx : std::max(x, gx);
      }
    }
    if (t == kToolText) x = layoutTextRow(w, x);
    if (t == kToolBrush) {
      x = brushrow::layout(w, s.docked, x, &extra);
      extras.brushRow = true;
    }
    if (t == kToolMoveLayer) {
      // The tool's picture, then top, middle and bottom, a gap, left,
      // centre and right; dimmed while the layers cannot be aligned.
      extras.pictures.push_back({x + 5, 5, 46});
      x += 40;
      const int order[6] = {48, 49, 50, 45, 46, 47};
      for (int k = 0; k < 6; k++) {
        if (k == 3) x += 10;
        place(w, order[k], x + 5, 7, 28, 28);
        _button& b = w.buttons[size_t(order[k])];
        b.iconColor = irf ? irf->themeColors[s.canAlign ? kThemeLIGHTWHITE : kThemeGRAY] : b.iconColor;
        x += 33;
      }
      extras.canAlign = s.canAlign;
      extras.separators.push_back(x + 10);
      place(w, kBtnMagnet, x + 18, 7, 28, 28);
      w.buttons[kBtnMagnet].pressed = lsnap.enabled != 0;
      x += 46;
    }
    if (t == kToolGradient) {
      // The tool's picture, its gradient over the checkerboard, the blend
      // mode's name and the four kinds.
      extras.pictures.push_back({x + 5, 5, 63});
      x += 40;
      place(w, kBtnGradientStrip, x + 8, 13, 90, 20);
      extras.gradientStrip = true;
      x += 98;
      _cheack& mode = w.items[kItemBlendMode];
      mode.x = x + 10, mode.y = 12, mode.w = 100, mode.h = 18;
      mode.text = layerspanel::blendModeText(gradglob.blendMode);
      x += 110;
      for (int k = 0; k < 4; k++) {
        place(w, kBtnGradientLinear + k, x + 10 + 23 * k, 12, 18, 18);
        w.buttons[size_t(kBtnGradientLinear + k)].pressed = gradglob.kind == k;
      }
      x += 10 + 23 * 4;
    }
    if (t == kToolEyedropper) {
      const float r = placeCheck(w, kCheckPickLayerOnly, x + 8, 14, irf && irf->pickOption);
      x = placeCheck(w, kCheckPickBar, r + 20, 14, pickBar);
    }
    if (s.selection && selTool) {
      extras.separators.push_back(x + 10);
      place(w, kBtnTransformSelection, x + 18, 5, 32, 32);
      place(w, kBtnDeleteSelected, x + 55, 5, 32, 32);
      x += 87;
    }
    if (s.selection) {
      place(w, kBtnDeselect, x + 8, 5, 32, 32);
      x += 40;
    }
    if (s.quickMask) {
      // The mask's colour, its opacity, the inversion and OK.
      extras.separators.push_back(x + 10);
      place(w, kBtnQuickMaskColour, x + 18, 11, 20, 20);
      extras.quickMaskSwatch = true;
      x = placeSlider(w, kSliderQuickMask, x + 46, 6, 120) - 10;
      place(w, kBtnQuickMaskInvert, x + 18, 10, 22, 22);
      w.buttons[kBtnQuickMaskInvert].pressed = !selopt.quickMaskInvert;
      place(w, kBtnOk, x + 48, 11, 50, 20);
      x += 98;
    }
  }
  width = x + 50;
  sizeBar(w, s, width, extra);
  captionButtons();
}

void draw(_wnd& w) {
  const _rgbaf line = irf ? irf->themeColors[kThemeGRAY] : _rgbaf{0.5f, 0.5f, 0.5f, 1};
  for (float x : extras.separators) drawRectSimple(x, 5, 1, 32, line);
  if (extras.brushRow) brushrow::draw(w);
  if (extras.secondLine > 0) drawRectSimple(0, extras.secondLine, w.w, 1, line);
  const _rgbaf iconColour = irf ? irf->themeColors[kThemeLIGHTWHITE] : _rgbaf{1, 1, 1, 1};
  for (const Picture& p : extras.pictures) drawRectTextured(p.x, p.y, 32, 32, iconColour, p.icon);
  if (extras.gradientStrip && !grmini.empty()) {
    const _button& b = w.buttons[kBtnGradientStrip];
    const size_t g = gradglob.gradient >= 0 && size_t(gradglob.gradient) < grmini.size()
                         ? size_t(gradglob.gradient) : 0;
    drawRectTexturedOpacity(b.x, b.y, b.w, b.h);
    drawRectGrad(b.x, b.y, b.w, b.h, grmini[g]);
    swatchFrame(w, b, line);
  }
  for (_polzun& p : w.polzuns)
    if (p.y > kHidden / 2) p.draw();
  if (extras.quickMaskSwatch && irf) {
    const _button& b = w.buttons[kBtnQuickMaskColour];
    const uint8_t* c = viewset.qmaskColor;
    drawRectSimple(b.x, b.y, b.w, b.h, {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1});
    swatchFrame(w, b, line);
  }
  for (size_t i = 0; i < w.buttons.size(); i++)
    if (w.buttons[i].y > kHidden / 2 && !(i == kBtnGradientStrip && extras.gradientStrip) &&
        !(i == kBtnQuickMaskColour && extras.quickMaskSwatch) &&
        !(i == kBtnFillTexture && extras.texturePreview))
      w.buttons[i].draw();
  for (_cheackbtn& c : w.checkButtons)
    if (c.y > kHidden / 2) c.draw();
  const _rgbaf text = irf ? irf->themeColors[kThemeLIGHTWHITE] : _rgbaf{1, 1, 1, 1};
  for (const Label& l : extras.labels) drawText(l.x, l.y, l.scale, text, l.text);
  for (_cheack& c : w.items)
    if (c.y > kHidden / 2) c.draw();
  if (extras.texturePreview) {
    // The fill's library texture, once the loader has made its list picture.
    const _button& b = w.buttons[kBtnFillTexture];
    shirf.drawTexpreview(b.x, b.y, b.w, b.h, filltex.texture, 1);
    drawRect(b.x, b.y, b.w, b.h, irf ? irf->themeColors[kThemeLIGHTWHITE] : line, 1);
  }
  drawTextRow(w);
}

namespace {

bool checkClicked(_wnd& w, int index, unsigned msg) {
  if (size_t(index) >= w.checkButtons.size()) return false;
  _cheackbtn& c = w.checkButtons[size_t(index)];
  return c.y > kHidden / 2 && c.getMessage(msg);
}

bool clicked(_wnd& w, int index, unsigned msg) {
  _button& b = w.buttons[size_t(index)];
  return b.y > kHidden / 2 && b.getMessage(msg);
}

bool itemClicked(_wnd& w, int index, unsigned msg) {
  if (size_t(index) >= w.items.size()) return false;
  _cheack& c = w.items[size_t(index)];
  return c.y > kHidden / 2 && c.getMessage(msg);
}

void run(void (*f)()) {
  if (f) f();
}
void barChanged() { markWndDirty(kWndUp); }

// The transform row's buttons that run through actions.transformCommand.
constexpr int kTransformCommands[] = {14, 15, 20, 16, 17, kBtnProportions, kBtnCorner, kBtnAnchor, kBtnFrameOnly,
                                      kBtnWarp};

// The magnet of the crop and transform rows switches layer snapping.
bool magnetClicked(_wnd& w, unsigned msg) {
  if (!clicked(w, kBtnMagnet, msg)) return false;
  lsnap.enabled = !lsnap.enabled;
  barChanged();
  return true;
}

}  // namespace

void message(_wnd& w, unsigned msg, const State& s) {
  const int t = s.maintool;
  if (textRowMessage(w, msg)) return;
  // A warp list answers; a cancelled list changes nothing.
  if (msg == kMsgComboChosen && irf && irf->combobox.owner == w.id) {
    const int tag = irf->combobox.tag, pick = irf->combobox.result;
    if (tag == kTagFillMode) {
      if (pick >= 0 && pick <= 3) {
        if (filltex.texture >= 0 && filltex.texture < numberOfTextures && actions.completeTexture)
          actions.completeTexture(filltex.texture);
        filltex.mode = uint8_t(pick);
      }
      barChanged();
      return;
    }
    if (tag == kTagLassoAction) {
      if (pick >= 0 && pick <= 4) irf->lassoAutoAction = pick;
      barChanged();
      return;
    }
    if (brushrow::answer(tag, pick)) return;
    if (tag == kTagWarpMirror || tag == kTagWarpPreset) {
      if (tag == kTagWarpMirror && pick >= 0 && pick <= 3 && actions.warpMirror) actions.warpMirror(pick);
      if (tag == kTagWarpPreset && pick >= 0 && pick <= 6 && actions.warpPreset) actions.warpPreset(pick);
      barChanged();
      return;
    }
  }
  // The selection actions.
  if (s.selection && isSelectionTool(t) && extras.row == Row::kTool) {
    if (clicked(w, kBtnTransformSelection, msg)) {
      run(actions.startTransform);
      barChanged();
      return;
    }
    if (clicked(w, kBtnDeleteSelected, msg)) run(actions.deleteSelected);
  }
  // The crop's own options beside its OK and cancel.
  if (extras.row == Row::kCrop) {
    if (checkClicked(w, kCheckDeleteOutside, msg)) {
      crop.deleteOutside = !crop.deleteOutside;
      barChanged();
      return;
    }
    if (magnetClicked(w, msg)) return;
  }
  switch (extras.row) {
    case Row::kTransform:
      if (actions.transformCommand)
        for (int b : kTransformCommands)
          if (clicked(w, b, msg)) {
            if (b == kBtnWarp) glow.disableAll();
            actions.transformCommand(b);
            barChanged();
            return;
          }
      if (magnetClicked(w, msg)) return;
      if (itemClicked(w, kItemWarpMirror, msg) && irf) {
        openListUnder(w, kItemWarpMirror, 70, kTagWarpMirror);
        for (const wchar_t* e : {L"", L"X", L"Y", L"XY"}) irf->combobox.addItem(*e ? e : locText(107));
        return;
      }
      if (itemClicked(w, kItemWarpPreset, msg) && irf) {
        openListUnder(w, kItemWarpPreset, 140, kTagWarpPreset);
        static constexpr int kIcons[7] = {190, 184, 185, 187, 189, 186, 188};
        for (int m = 0; m <= 6; m++) irf->combobox.addItemIcon(presetName(m), kIcons[m]);
        return;
      }
      [[fallthrough]];
    case Row::kPolygon:
    case Row::kCrop: {
      const bool ok = clicked(w, kBtnOk, msg), cancel = !ok && clicked(w, kBtnCancel, msg);
      if (ok) run(extras.row == Row::kPolygon ? actions.polygonOk
                  : extras.row == Row::kCrop  ? actions.cropOk
                                              : actions.transformOk);
      if (cancel) {
        run(extras.row == Row::kPolygon ? actions.polygonCancel
            : extras.row == Row::kCrop  ? actions.cropCancel
                                        : actions.transformCancel);
        if (extras.row == Row::kCrop && actions.setCursor) actions.setCursor(15);
      }
      if (ok || cancel) barChanged();
      return;
    }
    case Row::kTool: break;
  }
  for (_polzun& p : w.polzuns)
    if (p.y > kHidden / 2) p.getMessage(msg);
  if (clicked(w, kBtnUndo, msg)) run(actions.undo);
  if (clicked(w, kBtnRedo, msg)) run(actions.redo);
  if (extras.liquify) return;
  if (extras.brushRow && brushrow::message(w, msg)) return;
  if (clicked(w, kBtnRect, msg) || clicked(w, kBtnEllipse, msg)) {
    selopt.ellipse = !selopt.ellipse;
    if (irf) irf->rectEllipse = selopt.ellipse;
    markWndDirty(kWndTools);
    barChanged();
  }
  if (clicked(w, kBtnProportions, msg)) selopt.constrain = !selopt.constrain, barChanged();
  if (clicked(w, kBtnLassoFree, msg) || clicked(w, kBtnLassoPolygon, msg)) {
    selopt.polygonal = !selopt.polygonal;
    if (irf) irf->lassoPolygonal = selopt.polygonal;
    if (actions.setCursor) actions.setCursor(selopt.polygonal ? 26 : 18);
    markWndDirty(kWndTools);
    barChanged();
  }
  if (clicked(w, kBtnAntialias, msg)) selopt.antialias = !selopt.antialias, barChanged();
  if (t == kToolFill) {
    if (itemClicked(w, kItemFillMode, msg) && irf) {
      openListUnder(w, kItemFillMode, 200, kTagFillMode);
      for (int m = 0; m < 4; m++) irf->combobox.addItem(fillModeText(m));
      return;
    }
    if (extras.texturePreview && clicked(w, kBtnFillTexture, msg)) {
      run(actions.chooseFillTexture);
      return;
    }
    if (checkClicked(w, kCheckFillInvert, msg)) filltex.invert = !filltex.invert, barChanged();
    if (checkClicked(w, kCheckFillMirror, msg)) filltex.mirror = !filltex.mirror, barChanged();
    if (clicked(w, kBtnFillAll, msg)) run(actions.fillAll);
    if (itemClicked(w, kItemFillBlend, msg) && actions.chooseBlendMode) {
      actions.chooseBlendMode(5, filltex.blendMode, int(mousex), int(mousey));
      return;
    }
  }
  if (lassoTool(t) && itemClicked(w, kItemLassoAction, msg) && irf) {
    openListUnder(w, kItemLassoAction, 150, kTagLassoAction);
    for (int text : kLassoActionTexts) irf->combobox.addItem(locText(text));
    return;
  }
  // The align buttons act only while the layers can be aligned; the
  // layer-move row's magnet switches layer snapping.
  for (int b = kBtnAlignLeft; b <= kBtnAlignBottom; b++)
    if (clicked(w, b, msg) && extras.canAlign && actions.align) actions.align(b - kBtnAlignLeft);
  if (t == kToolMoveLayer && magnetClicked(w, msg)) return;
  // The gradient row: the gradient, its blend mode under the item, its kind.
  if (extras.gradientStrip) {
    if (clicked(w, kBtnGradientStrip, msg)) run(actions.chooseGradient);
    if (itemClicked(w, kItemBlendMode, msg) && actions.chooseBlendMode) {
      const _cheack& c = w.items[kItemBlendMode];
      actions.chooseBlendMode(3, gradglob.blendMode, int(w.x + c.x * w.zoom),
                              int(w.y + (c.y + c.h) * w.zoom));
    }
    for (int k = 0; k < 4; k++)
      if (clicked(w, kBtnGradientLinear + k, msg)) gradglob.kind = k, barChanged();
  }
  // The sample flags exclude each other; the picker's two options.
  if (checkClicked(w, kCheckSampleReference, msg)) flipSample(true), barChanged();
  if (checkClicked(w, kCheckSampleAll, msg)) flipSample(false), barChanged();
  if (checkClicked(w, kCheckPickLayerOnly, msg) && irf) irf->pickOption = !irf->pickOption, barChanged();
  if (checkClicked(w, kCheckPickBar, msg)) pickBar = !pickBar, barChanged();
  if (s.selection && clicked(w, kBtnDeselect, msg)) {
    run(actions.deselect);
    barChanged();
  }
  if (s.quickMask) {
    if (clicked(w, kBtnQuickMaskInvert, msg)) selopt.quickMaskInvert = !selopt.quickMaskInvert, barChanged();
    // The picker shows the mask's colour as the main colour while it is open
    // and gives the main colour back when it closes.
    if (clicked(w, kBtnQuickMaskColour, msg) && irf) {
      showFastColorPicker(mousex - 50, mousey - 50, kWndUp, true);
      colorDop(viewset.qmaskColor);
      return;
    }
    if (clicked(w, kBtnOk, msg)) {
      run(actions.quickMaskOk);
      barChanged();
    }
  }
  // The selection modes.
  for (int b : {kBtnModeAdd, kBtnModeSubtract, kBtnModeIntersect}) {
    ModeChoice c;
    if (!clicked(w, b, msg) || !modeSwitch(t, b, selopt.polygonal != 0, &c)) continue;
    tool = maintool = c.tool;
    if (irf) {
      int32_t& mode = rectTool(c.tool) ? irf->rectMode : lassoTool(c.tool) ? irf->lassoMode : irf->wandMode;
      mode = c.mode;
    }
    if (actions.setCursor) actions.setCursor(c.cursor);
    markWndDirty(kWndTools);
    barChanged();
  }
}

}  // namespace optionsbar::rows
