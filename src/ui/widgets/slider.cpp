// The slider: value mapping, layout and drawing, and its answer to the
// pointer.
#include "ui/widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/colours.h"
#include "foundation/key_ids.h"
#include "foundation/strings.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/colour_state.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/tooltips.h"
#include "ui/ui_globals.h"
#include "ui/widgets/edit_field.h"
#include "ui/widgets/widget_behaviour.h"
#include "ui/wnd.h"

namespace {

// The value rises through zero only to this.
constexpr float kLeastValue = 0.000001f;

_rgbaf theme(int slot, _rgbaf fallback) { return irf ? irf->themeColors[slot] : fallback; }

bool shiftHeld() { return keystate.keys[kKeyShift] != 0; }
bool ctrlHeld() { return keystate.keys[kKeyCtrl] != 0; }

bool pointerHeld() { return wacom && wacom->penDown; }

// Left edge of the window on screen, or 0 when the index names no window, so the pointer mapping
// can still be computed.
float windowX(int owner) {
  return wnd && owner >= 0 && owner < kWindowCount ? wnd[owner].x : 0;
}

}  // namespace

// Records which half of a two-sided slider the drag began in. getMessage sets it at the start and
// dragValue reads it, so crossing the centre does not switch to the other end.
uint8_t sliderDragUpperSide = 1;
void (*sliderDynamicsCheck)() = nullptr;

_polzun::_polzun() {
  backColor = theme(5, {0.6f, 0.6f, 0.6f, 1});
  fillColor = theme(9, {1, 0.5f, 0, 1});
}

// Looks up the brush control for parameters 1 to 31, offset by one because the table starts at 0;
// parameter 2 gives control 4. Ids outside that range give 0, which is itself a valid control
// index.
int _polzun::getCtrlNum() const {
  static constexpr int8_t kControls[31] = {1,  4,  2,  3,  5,  6,  7,  8,  9, 10, 11,
                                           12, 13, 14, 15, 16, 0,  17, 18, 19, 20, 21,
                                           0,  0,  23, 0,  22, 0,  0,  24, 25};
  return paramId >= 1 && paramId <= 31 ? kControls[paramId - 1] : 0;
}

void _polzun::toggleDynamics() {
  if (!brush) return;
  const int c = getCtrlNum();
  // Flips the flag first, because the preview and the correction rebuilt below are meant to
  // reflect the new state.
  brush->ctrl[c].off ^= 1;
  // Control 0 drives the size, by which the bristles are placed.
  if (c == 0 && brush->isBristle) brush->genVors();
  brush->makeBrushPreviewBlack(true);
  brush->calculateAftcor();
  if (wnd && window >= 0 && window < kWindowCount) wnd[window].dirty = 1;
}

// Refreshes prop from whatever the slider is bound to, then derives the two fractions that draw
// turns into positions. It has to run again after a value is written, as getMessage does.
double _polzun::calculateParam() {
  _property p;
  if (readSliderParam(*this, p)) {
    prop = p;
  } else {
    // Nothing binds the number: the slider shows its own copy.
    prop.val = prop.val2 = value;
    prop.max = max;
  }
  // Written as a negated test so that a NaN is replaced as well as zero and negatives. minFraction
  // divides by this value.
  if (!(prop.val > 0)) prop.val = 0.0001f;
  // An unbound slider or an upper bound of 0 has no fraction to show.
  const float f = prop.max > 0 ? prop.val / prop.max : 0;
  // The root undoes the power that dragValue applies, so the marker stays under the pointer. With
  // power 2, upper bound 100 and value 25, the fraction is the root of 0.25, which is 0.5;
  // dragging to the middle gives 0.5 squared times 100, again 25.
  const float e = power > 0 ? 1 / power : 1;
  if (!bipolar) {
    valueFraction = std::pow(std::max(f, 0.0f), e);
    // This is a fraction of the value, not of the track: a lower end of 10 under a value of 40
    // gives 0.25. draw multiplies it by valueFraction to place it.
    minFraction = prop.min / prop.val;
  } else {
    // A two-sided slider measures both ends outwards from the middle. With upper bound 1 and power
    // 1, a value of 0.75 lies at 0.75 of the track and a lower end of 0.25 at 0.25. An end on the
    // wrong side of the middle is held at the middle.
    const float up = (f - 0.5f) * 2;
    const float low = prop.max > 0 ? (0.5f - prop.min / prop.max) * 2 : 0;
    valueFraction = 0.5f + 0.5f * std::pow(std::max(up, 0.0f), e);
    minFraction = 0.5f - 0.5f * std::pow(std::max(low, 0.0f), e);
  }
  // Keeps the slider's own copies in step with the bound number, so if the binding is missing on a
  // later call the last known value is shown.
  value = prop.val;
  max = prop.max;
  return prop.val;
}

// Turns a pointer position on screen into a value without storing it. It relies on the track
// geometry of the last draw and the upper bound from the last calculateParam.
float _polzun::dragValue(float px, float startX, bool fine, bool snap) const {
  const float s = Scale(window);
  const float wx = windowX(window);
  const float upper = prop.max;
  float v;
  if (!bipolar) {
    // Fine dragging moves a fifth of the distance from the start: from 100, a pointer at 150
    // counts as 110.
    const float p = fine ? startX - (startX - px) / 5 : px;
    const float left = wx + s * trackX;
    // Left of the track, or with no track length, the least value is used in place of a negative
    // or undefined fraction, which pow could not handle for a broken power.
    float t = p < left || trackLength <= 0 ? kLeastValue : (p - left) / s / trackLength;
    v = std::pow(t, power) * upper;
    // Snapping gives whole numbers, or hundredths when the upper bound is at most 1: 0.237 becomes
    // 0.24. Sliders with an offset are not snapped.
    if (snap && offset == 0) v = upper <= 1 ? std::round(v * 100) / 100 : std::round(v);
  } else {
    const float c = wx + s * (trackX + trackLength / 2);
    const float half = trackLength / 2;
    // Distance from the centre as a share of half the track, scaled to half the range. With upper
    // bound 1, power 1 and a half length of 100 at scale 1, a pointer 50 right of centre gives
    // 0.25 and so a value of 0.75. On the other side of the centre the value rests at 0.5.
    const float q = half > 0 ? std::pow(std::fabs(px - c) / s / half, power) * upper / 2 : 0;
    if (sliderDragUpperSide)
      v = px > c ? 0.5f + q : 0.5f;
    else
      v = px < c ? std::max(0.0f, 0.5f - q) : 0.5f;
  }
  v = std::min(upper, v);
  // Comes after the rounding on purpose: snapping can produce 0, and so can the lower side of a
  // two-sided slider, and both end as the least positive value.
  if (v <= 0) v = kLeastValue;
  return v;
}

std::wstring _polzun::valueText() const {
  // Ranges up to 1 are shown as percentages, so 0.37 reads 37.
  float n = prop.max <= 1 ? prop.val * 100 : prop.val;
  // With an offset the shown number is measured from it, and the nudge of 0.1 before truncating
  // absorbs small float errors: 29.95 reads 30 and -29.95 reads -30. Without one, results under
  // 0.01 read 0, so the least value does not show as a tiny fraction.
  if (offset > 1) {
    n -= offset;
    n = std::trunc(n + (n < 0 ? -0.1f : 0.1f));
  } else if (n < 0.01f) {
    n = 0;
  }
  // The returned array is taken over by the unique_ptr and freed with delete[] after the text has
  // been copied into the result.
  std::unique_ptr<wchar_t[]> t(floatToChar(n, integerOnly != 0));
  return t.get();
}

void _polzun::setParam(float v) {
  _property p;
  // The read only tells whether the slider is bound; the number in p is not used. setParamMin has
  // no such fallback, as the slider keeps no own copy of a lower end.
  if (readSliderParam(*this, p))
    writeSliderParam(*this, v);
  else
    value = v;  // only the slider's own copy
}
void _polzun::setParamMin(float v) { writeSliderParamMin(*this, v); }
bool _polzun::onEndMove() { return sliderParamEndMove(*this); }

// ---- Drawing -------------------------------------------------------------------

void _polzun::draw() {
  if (!visible) return;
  // In the measure pass nothing is painted, but positions, fractions and the number's rectangle
  // are still stored. getMessage and dragValue work from these, so input depends on an earlier
  // draw.
  const bool real = !notRealDrawFl;
  if (background && real)
    drawRect(x - glowLeft, y, w + glowLeft, h + 4 + glowBottom, backColor, 0, 0.09f);

  // Buttons on the left.
  float b = 20 * std::clamp(w / 150, 0.5f, 1.5f);
  // Narrow sliders size their buttons by width, others by height. With w = 150 and h = 40, b is 20
  // and below 32, so the buttons are 20; at w = 320 the height gives 32, which the clamp below
  // cuts to 28.
  float d = w < 320 && b < 0.8f * h ? b : 0.8f * h;
  d = std::clamp(d, 12.0f, 28.0f);
  const float g = d / 5;
  float left = x;
  // The buttons are placed from left to right, and a missing one takes no room. The caption and
  // track start after the last one present.
  for (auto [has, btn] : {std::pair{hasMinButton, &minButton}, {hasControlButton, &controlButton}}) {
    if (!has) continue;
    btn->x = left + g, btn->y = y + h / 2 - d / 2, btn->w = btn->h = d;
    btn->owner = window;
    if (real) btn->draw();
    left += g + d;
  }
  const float n = left + g + 2;

  // The right end.
  float r = x + w;
  if (hasRightButton) {
    const float e = 0.6f * h;
    rightButton.w = rightButton.h = e;
    rightButton.x = r - e - e / 3, rightButton.y = y + h / 2 - e / 2;
    rightButton.owner = window;
    if (real) rightButton.draw();
    // Takes off the button and the margin beside it, then a second margin towards the track. With
    // h = 30 the button is 18 wide and the right end moves in by 24 and then 6.
    r -= e + e / 3;
    r -= e / 3;
  }

  // The caption's own column.
  const float fontSize = irf ? drawState.fontSize : 12;
  bool oneLine = false;
  float start = n;
  // With enough room the caption gets its own column left of the track. A slider 300 wide at font
  // size 12 gets k = 60 and a track starting 90 after the buttons, but no further than 120 from
  // the slider's left edge. A nameColumn of -1 fixes the start at 20.
  if (r - n > nameColumn) {
    const float k = std::min(10.0f, w / 60) * fontSize;
    start = k > 10 ? n + 1.5f * k : n + 50;
    start = std::min(start, x + 120);
    if (nameColumn == -1) start = x + 20;
    oneLine = true;
  }
  r -= showText ? 30 : 5;
  // Must come before the positions below, which are computed from the fractions it sets.
  calculateParam();
  trackX = start;
  trackLength = r - start;
  if (trackLength != lastLength && wnd && window >= 0 && window < kWindowCount)
    wnd[window].keepDirtyOnce = 1;
  lastLength = trackLength;

  const bool labelWindow = window == 0 || window == 23 || window == 27 || window == 28 ||
                           window == 56 || window == 57 || forceLabelRow;
  // Zero makes the compact test below fail for an ordinary height, so the compact style is
  // confined to the listed windows and to sliders with forceLabelRow.
  if (!labelWindow) labelRowHeight = 0;
  compact = !oneLine && h < labelRowHeight;
  // The track is h / divisor thick. With h = 32 the one-line style gives 16, starting 9 below the
  // top, and the two-row style gives 10, starting about 18 below the top to leave room for the
  // caption. The compact style takes most of the height.
  float divisor, top;
  if (oneLine)
    divisor = 2, top = y + h / 4 + 1;
  else if (compact)
    divisor = 1.4f, top = y + h / 2 - h / 2.8f + 1;
  else
    divisor = 3.2f, top = y + h / 1.8f;
  trackY = top;
  trackThickness = h / divisor;
  valueX = start + valueFraction * trackLength;
  // On a one-sided slider the lower end is a share of the filled part. On a track of 200 with the
  // value at 0.5 and minFraction 0.25 it lies 25 from the start.
  minX = bipolar ? start + minFraction * trackLength
                 : start + valueFraction * trackLength * minFraction;

  if (real) {
    // The track. The shader layer rounds the ends of a track that has a
    // caption row above it; the compact style stays square.
    const bool shaders = shirf.enabled;
    const _rgbaf track = theme(window == 2 ? 11 : 5, {0.6f, 0.6f, 0.6f, 1});
    _rgbaf probe;
    // Only the yes or no answer matters here; the colour written to probe is not used.
    const bool colourTrack = colourTrackColour(paramId, 0, &probe);
    if (colourTrack) {
      // A colour slider shows the colours its value runs through, and a
      // marker at the value in place of the fill.
      drawForColorPickerPolzuns(trackX, trackY, trackLength, trackThickness, paramId);
      drawRectSimple(valueX - 1, trackY - 1, 3, trackThickness + 2, _rgbaf{0, 0, 0, 0.8f});
      drawRectSimple(valueX, trackY, 1, trackThickness, _rgbaf{1, 1, 1, 1});
    } else if (gradientTrack) {
      _gradientmini copy = gradient;
      drawRectGrad(trackX, trackY, trackLength, trackThickness, copy);
      drawRectSimple(trackX, trackY, trackLength, 1, darkenDec(track, 0.1f));
    } else if (compact || forceLabelRow) {
      drawRectSimple(trackX, trackY, trackLength, trackThickness, track);
    } else if (shaders) {
      shirf.drawCapsule(trackX, trackY, trackLength, trackThickness, brightenDec(track, 0.05f), 0);
    } else {
      drawRectSimple(trackX, trackY, trackLength, trackThickness, brightenDec(track, 0.05f));
      drawRectSimple(trackX, trackY, trackLength, 1, darkenDec(track, 0.1f));
      drawRectSimple(trackX, trackY + trackThickness, trackLength, 1, darkenDec(track, 0.05f));
    }
    // The fill.
    float f1 = minX, f2 = valueX + 2;
    if (colourTrack) f1 = f2;
    // With an offset the fill runs between the middle of the track and the value, on whichever
    // side that is. On a track of 200 a fraction of 0.3 fills from 60 to 100.
    if (offset > 0) {
      const float v = valueFraction * trackLength, half = trackLength / 2;
      f1 = start + std::min(v, half);
      f2 = start + std::max(v, half);
    }
    // A lower end beyond the value would give a negative width, so it is cut off at 0.
    const float fillW = std::max(0.0f, f2 - f1);
    if (compact && !colourTrack) {
      drawRectRamkaGlass(f1, trackY, f2 - f1, trackThickness, darken(fillColor, 0.8f), 0,
                         glassFill == 0);
      if (!glassFill) drawRectSimple(f1, trackY, fillW, trackThickness, fillColor);
    } else if (!colourTrack && fillW > 0) {
      // The fill rides in the track: a capsule as tall as it, coloured along
      // its length by the interface gradient when that is chosen.
      if (shaders && irf && irf->gradientFlag)
        shirf.drawCapsuleGrad(f1, trackY, fillW, trackThickness, fillColor, 0);
      else if (shaders)
        shirf.drawCapsule(f1, trackY, fillW, trackThickness, fillColor, 0);
      else
        drawRectRamka(f1, trackY, fillW, trackThickness, fillColor, 1, 0, 0.85f);
    }
    if (showMarkers) {
      const _rgbaf m = theme(4, {0.3f, 0.3f, 0.3f, 1});
      if (!noMinHandle) drawRectSimple(minX - 1, trackY - 2, 1, trackThickness + 3, m, 1);
      drawRectSimple(valueX, trackY - 2, 3, trackThickness + 3, m, 1);
    }
  }

  // Texts and the number's rectangle.
  if (showText) {
    _rgbaf tc = theme(7, {1, 1, 1, 1});
    if (compact) tc = brightenDec(tc, 0.1f);
    float base = fontSize / 3.2f + y + h / 2;
    if (compact || oneLine)
      base += 1;
    else
      base -= h / 4.5f;
    const float sc = smallText ? 0.8f : 1;
    const float numX = r - (smallText ? 20 : 24);
    if (real) {
      if (bipolar && window != 56) {
        // Text for one end of a two-sided slider, as its distance from the middle: an upper value
        // of 0.75 and a lower end of 0.25 both read 50. Parameter 14 is scaled so that a full half
        // reads 360, and numbers above 30 are rounded to whole ones.
        auto side = [&](float v) {
          if (std::fabs(v) < 0.0001f) return std::wstring(L"0");
          v *= 100;
          if (paramId == 14) v *= 3.6f;
          if (std::fabs(v) > 30) v = std::round(v);
          std::unique_ptr<wchar_t[]> t(floatToChar(v, integerOnly != 0));
          return std::wstring(t.get());
        };
        drawText(numX, base, sc, tc, side((prop.val - 0.5f) * 2));
        drawText(oneLine ? start - 25 : start, base, sc, tc, side((0.5f - prop.min) * 2));
      } else if (showValue) {
        drawText(numX, base, sc, tc, valueText());
      }
      if (name) {
        const float capX = (compact || oneLine) ? n + 2 : start;
        drawTextFit(capX, base, sc, tc, *name,
                    oneLine ? start - n + 20 : trackLength / (smallText ? 0.85f : 1));
      }
    }
    // getMessage tests a click on the number against this rectangle, so it has to follow the
    // position at which the text is drawn. It is stored even when nothing is painted.
    valueLeft = static_cast<int32_t>(numX - 3);
    valueTop = static_cast<int32_t>(base - 10);
    valueRight = static_cast<int32_t>(numX - 3 + (smallText ? 24 : 30));
    valueBottom = static_cast<int32_t>(base - 10 + (smallText ? 0.8f * fontSize + 2 : fontSize));
  }
}

// ---- Input ---------------------------------------------------------------------

void _polzun::getMessage(unsigned msg) {
  // The window index is tested before wnd[window] is used anywhere below, so the later steps need
  // no check of their own.
  if (!visible || !irf || !wnd || window < 0 || window >= kWindowCount) return;
  if (!widgetOwnerGate(window)) return;
  _wnd& ow = wnd[window];
  const float s = Scale(window);
  const bool inside = irf->mouseInRect(x, y, w, h, window);

  // 1. Tips and the properties popup.
  if (inside) {
    tooltips.getPolzunDefkeyname(window, paramId);
    if (tooltips.seekCurrentTip(window, kTipSlider, index, kTipSliderCommand)) return;
    // A popup window does not open the properties window from its own sliders. The parameter is
    // passed to window 46 through panelParam, and its first field is filled with the current
    // speed.
    if (msg == kMsgRightDown && propsMenu && !ow.popup) {
      _wnd& p = wnd[46];
      showMenuWnd(46, static_cast<int>(ow.x + s * (x + w / 2)),
                  static_cast<int>(ow.y + s * y - p.h * Scale(46) / 2));
      irf->dragIndex = paramId;
      p.panelParam = paramId;
      if (!p.edits.empty()) {
        p.edits[0].text = std::to_wstring(static_cast<int>(speed));
        p.edits[0].number = speed;
      }
      p.dirty = 1;
      return;
    }
  }
  // 2. The dynamics on/off mode (its hot key held over the slider): a press
  // on the dynamics button switches the parameter's dynamics control off
  // or on; nothing else reacts meanwhile.
  if (tool == kToolDynamicsToggle) {
    if (msg == kMsgLeftUp && inside && hasMinButton) {
      controlButton.pressed = 0;
      ow.dirty = 1;
    }
    // Toggles on the press. The unconditional return below keeps the same press from also starting
    // a drag or opening the number field.
    if (msg == kMsgLeftDown && hasControlButton &&
        irf->mouseInRect(controlButton.x, controlButton.y, controlButton.w, controlButton.h, window))
      toggleDynamics();
    return;
  }

  // 3. A press while a custom panel is edited drags a copy into it.
  if (msg == kMsgLeftDown && !ow.polzuns.empty()) {
    const _polzun* first = ow.polzuns.data();
    // Checks that this slider is an element of the window's own list before subtracting pointers
    // for its index. std::less is used because the built-in comparison of unrelated pointers has
    // no specified order.
    if (std::less_equal<const _polzun*>()(first, this) && std::less<const _polzun*>()(this, first + ow.polzuns.size()) &&
        beginCopyDrag(kToolCopySlider, window, this - first, x, y, w, h))
      return;
  }

  // 4. Click on the number: type a value.
  if (!irf->pointerCaptured && showValue && !bipolar) {
    const bool inValue = irf->mouseInRect(float(valueLeft), float(valueTop),
                                          float(valueRight - valueLeft),
                                          float(valueBottom - valueTop), window);
    // A release counts as a click only within 5 of the press on both axes, so the end of a drag
    // over the number does not open the editor. A compact slider asks for a double click instead.
    const bool near = std::fabs(mousex - mousestartx) <= 5 && std::fabs(mousey - mousestarty) <= 5;
    if (inValue && ((compact && msg == kMsgDoubleClick) || (!compact && msg == kMsgLeftUp && near))) {
      ow.sliderEditor.start(paramId);
      return;
    }
  }

  // 5. End of a drag.
  if (msg == kMsgLeftUp && tool == kToolSliderDrag && irf->dragIndex == paramId) {
    // A true result ends the handling here, before the release steps below.
    if (onEndMove()) return;
  }
  if ((tool == kToolSliderDrag || tool == kToolSliderLowerEndDrag) &&
      (irf->dragIndex == paramId || irf->dragIndex == -1) && !pointerHeld()) {
    // Also lets go of a hover over the lower end. With the pen up the capture is dropped first,
    // and the next step takes it again if the pointer is still there, so moving away frees the
    // tool without a separate leave message.
    irf->pointerCaptured = 0;
    irf->dragIndex = -1;
    if (tool == kToolSliderDrag || tool == kToolSliderLowerEndDrag) tool = maintool;
  }

  // 6. Hover over the lower end.
  if (msg == kMsgMove && !irf->pointerCaptured && !noMinHandle && !bipolar && !pointerHeld()) {
    const bool wide = tool == kToolSliderLowerEndDrag;
    if (irf->mouseInRect(wide ? minX - 11 : minX - 5, trackY - 5, wide ? 24 : 9,
                         trackThickness + 5, window)) {
      // Captures on hover, before any press. The value drag below needs a free pointer, so a press
      // on the lower end moves that end and not the value.
      tool = kToolSliderLowerEndDrag;
      irf->pointerCaptured = 1;
      irf->dragIndex = paramId;
    }
  }

  // 7. Start of a value drag.
  const bool startMsg = msg == kMsgLeftDown || (msg == kMsgMove && pointerHeld());
  // A movement with the pen already down also starts a drag, so the pen can slide onto the track
  // from outside.
  if (startMsg && !irf->pointerCaptured) {
    bool hit;
    if (bipolar) {
      const bool lowHalf =
          irf->mouseInRect(trackX, trackY - 3, trackLength / 2, trackThickness + 6, window);
      const bool highHalf = irf->mouseInRect(trackX + trackLength / 2, trackY - 3,
                                             trackLength / 2, trackThickness + 6, window);
      hit = lowHalf || highHalf;
      // Where the halves meet both tests can hit, and the upper side then wins. The choice stays
      // fixed for the rest of the drag.
      if (hit) sliderDragUpperSide = highHalf ? 1 : 0;
    } else {
      // The sensitive part runs from the lower end to the right end of the track. With a track of
      // 200 from 50 and the lower end at 80, it is 170 wide and ends at 250.
      hit = irf->mouseInRect(minX, trackY - 3, trackLength - (minX - trackX), trackThickness + 6,
                             window);
    }
    if (hit) {
      tool = kToolSliderDrag;
      irf->pointerCaptured = 1;
      irf->dragIndex = paramId;
      // With Shift the start is moved from the pointer to the marker's position on screen. The
      // fine movement in dragValue is then measured from the current value: a pointer 50 right of
      // the marker shifts it by 10.
      if (shiftHeld()) mousestartx = ow.x + s * (trackX + trackLength * valueFraction);
      if (paramId == 159) irf->heldScale = irf->uiScale;
    }
  }

  // 8. Following the pointer.
  if (pointerHeld() && irf->dragIndex == paramId) {
    // The press is accepted as well as movement, so the value jumps to the pointer in the same
    // call that started the drag.
    if (tool == kToolSliderDrag && (msg == kMsgMove || msg == kMsgLeftDown)) {
      const float v = dragValue(mousex, mousestartx, shiftHeld() && !bipolar, ctrlHeld());
      if (v != prop.val) {
        setParam(v);
        // Reads the number back after writing, so the fractions and prop show what was actually
        // stored.
        calculateParam();
      }
      ow.dirty = 1;
    } else if (tool == kToolSliderLowerEndDrag && msg == kMsgMove) {
      const float upper = prop.max;
      const float denom = trackLength * valueFraction;
      // Guards the division: a value at the very start of the track leaves no length to measure
      // against.
      if (upper > 0 && denom > 0) {
        // The pointer's share of the filled part, times the value. With the value 40 filling 100
        // units, a pointer 25 from the track's start gives a lower end of 10. The clamp below
        // keeps it between 0 and the value.
        float m = (mousex - (ow.x + s * trackX)) / s * upper / denom * (prop.val / upper);
        m = std::clamp(m, 0.0f, prop.val);
        setParamMin(m);
        calculateParam();
      }
      ow.dirty = 1;
    }
  }
}

// ---- The sliders of all windows ------------------------------------------------

int sliderCountOfWindows() {
  if (!wnd) return 0;
  int n = 0;
  // Popup windows are left out here and in sliderOfWindowsAt alike; the two must skip the same
  // windows, or the indices would no longer match.
  for (int i = 0; i < kWindowCount; i++)
    if (!wnd[i].popup) n += static_cast<int>(wnd[i].polzuns.size());
  return n;
}

// Finds slider i by taking off the slider count of one window after another. With 3 and 5 sliders
// in the first two windows counted, index 4 is the second window's slider 1. An index past the end
// gives null.
_polzun* sliderOfWindowsAt(int i) {
  if (!wnd || i < 0) return nullptr;
  for (int k = 0; k < kWindowCount; k++) {
    if (wnd[k].popup) continue;
    const int n = static_cast<int>(wnd[k].polzuns.size());
    if (i < n) {
      _polzun* s = &wnd[k].polzuns[static_cast<size_t>(i)];
      s->calculateParam();  // the keyboard reads the current value
      return s;
    }
    i -= n;
  }
  return nullptr;
}

// Returns the first slider bound to the parameter. Failing that, it gives the second slider of
// window 0 met on the way, or null if there are fewer than two. The source is passed in as a count
// and an accessor, and null entries are skipped.
_polzun* findSliderOfParam(int id, int count, _polzun* (*at)(int i)) {
  _polzun* fallback = nullptr;
  int brushPanelSliders = 0;
  for (int i = 0; i < count; ++i) {
    _polzun* s = at(i);
    if (!s) continue;
    if (s->paramId == id) return s;
    if (s->window == 0 && ++brushPanelSliders == 2) fallback = s;
  }
  return fallback;
}

_polzun* sliderOfParam(int id) { return findSliderOfParam(id, sliderCountOfWindows(), sliderOfWindowsAt); }

// Clears the keys and puts the step settings back to their defaults, with a speed of 50. The
// values and bindings of the sliders are left alone.
void resetPolzunsHotkeys(int window) {
  if (!wnd || window < 0 || window >= kWindowCount) return;
  for (_polzun& s : wnd[window].polzuns) {
    s.keyMinus.clear();
    s.keyPlus.clear();
    s.keyDigits.clear();
    s.digitsOn = s.exponential = 0;
    s.speed = 50;
  }
}

// Out of line, as the buttons' (ui/buttons.cpp).
_polzun::_polzun(const _polzun&) = default;
// noexcept matters for storage in standard containers: a std::vector that grows moves its elements
// only if the move cannot throw, and otherwise copies those that can be copied.
_polzun::_polzun(_polzun&&) noexcept = default;
_polzun& _polzun::operator=(const _polzun&) = default;
_polzun& _polzun::operator=(_polzun&&) noexcept = default;
_polzun::~_polzun() = default;
