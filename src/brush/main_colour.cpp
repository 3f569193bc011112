/*
 * Carries a newly chosen painting colour into the brush, its gradient and its bristles. Gradient
 * stops bound to the main or second colour are rewritten first, then the brush colour is set, and
 * then, with bristle colouring on, the bristles are painted from that gradient. This order
 * matters, since the bristles read the stops as they stand. Painting colours run 0..255 and may be
 * Lab, while stops hold screen RGB as 0..1, so colours are converted on the way in both
 * directions.
 */
#include "brush/main_colour.h"

#include <algorithm>

#include "brush/bristles.h"
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "foundation/colours.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/painting_colours.h"
#include "platform/platform_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/window_requests.h"

namespace {

constexpr int kGradientTool = 43;

// A painting colour (0..255, L a b in a LAB document) on the screen, 0..255.
_rgbaf screenColour(const _rgbaf& c) {
  if (!_mlab::currentIsLab()) return c;
  _rgbaf o;
  _mlab::LAB2RGB_table_bezdiv(c, &o);
  return o;
}

_hsb hsbOf(const _rgbaf& c) {
  _hsb h;
  RGB2HSV(h, _rgba{uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255});
  return h;
}

// With bristle colouring on, every bristle carries the brush gradient's
// colour at its place in the tip square (mode 0 by the distance from the
// centre, mode 1 across) rather than the painting colour. b is the
// painting brush (`brush`), whose form-centre offset moves the positions.
void colourBristlesFromGradient(_brush& b) {
  // vorsCount is the index of the last bristle, not a count: 0 still means one bristle, and a
  // negative value means none.
  if (!b.vors || b.vorsCount < 0 || (b.gradientMode != 0 && b.gradientMode != 1)) return;
  const bool form = b.tipKind == 2;
  const bool shifted = form && b.gradientMode == 0 && b.formsdvig.affectGradients;
  float w = 160000;
  if (shifted) {
    const float k = (b.formsdvig.distance + 40) / 40 * 400;
    // The squared radius grows with the form offset. At distance 0, k is 400 and w is the
    // unshifted 160000; at distance 40, k is 800 and w is 640000.
    w = k * k;
  }
  const bool lab = _mlab::currentIsLab();
  const float distance = b.formsdvig.distance;
  // The enlarged offset holds only for this loop. The brush's own value is put back afterwards, or
  // each colour change would multiply it again.
  if (shifted) b.formsdvig.distance = distance * 4;
  for (int i = 0; i <= b.vorsCount; ++i) {
    _vors& v = b.vors[i];
    float t;
    if (b.gradientMode == 0) {
      float x = v.x, y = v.y;
      if (shifted) b.formsdvig.calculate(x, y);
      float q = (x - 512) * (x - 512) + (y - 512) * (y - 512);
      if (form) q *= 2.4f;
      // Without a form or shift, a bristle 512 from the centre has q = 262144, which gives exactly
      // 1, the gradient's end; the corners would reach 2 and are clamped. A form's factor of 2.4
      // reaches the end nearer the centre.
      t = std::clamp(q * 0.6103515625f / w, 0.01f, 1.0f);
    } else {
      // Runs from 0 at x = 160 to 1 at about x = 884, and is not clamped here.
      t = ((v.x - 160) / 0.707f) / 1024;
    }
    _rgbaf c = b.grad.getRgbaf(t);
    if (lab) _mlab::convertGrad(&c);
    const _rgbaf paint{c.r * 255, c.g * 255, c.b * 255, v.color.a};
    v.color = v.own = v.second = paint;
    v.flag = 0;
  }
  if (shifted) b.formsdvig.distance = distance;
}

void applyTo(_brush& b, float r, float g, float bl) {
  b.brushColor.a = 1.0f;
  // The gradient pass follows setColor, so that the bristles end up with their gradient colours.
  b.setColor({r, g, bl, 1.0f});
  colourBristlesFromGradient(b);
  if (b.dirty) b.dirtColor = b.brushColor;
}

}  // namespace

bool recolourBoundStops(_gradientmini& g, const _hsb& mainHsb, const _hsb& secondHsb,
                        const _rgbaf& main, const _rgbaf& second) {
  bool changed = false;
  for (int i = 0; i < g.count && i < _gradientmini::kMaxStops; ++i) {
    _gradstop& s = g.stops[i];
    const int k = s.kind;
    if (k == 7 || k == 17) {
      const _rgbaf& c = k == 7 ? main : second;
      s.r = c.r / 255, s.g = c.g / 255, s.b = c.b / 255;
      changed = true;
      continue;
    }
    // Kinds 1..6 take parts of the main colour and 11..16 the same parts of the second; other
    // kinds stay as they are. Kind 15, for example, becomes part 5: saturation and brightness come
    // from the second colour, and the stop keeps its own hue.
    const int part = k >= 11 && k <= 16 ? k - 10 : k >= 1 && k <= 6 ? k : 0;
    if (!part) continue;
    const _hsb& from = k >= 11 ? secondHsb : mainHsb;
    _hsb h;
    RGB2HSV(h, _rgba{uint8_t(s.r * 255), uint8_t(s.g * 255), uint8_t(s.b * 255), 255});
    const bool hue = part == 1 || part == 2 || part == 3;
    const bool sat = part == 2 || part == 4 || part == 5;
    const bool val = part == 3 || part == 5 || part == 6;
    if (hue) h.h = from.h;
    if (sat) h.s = from.s;
    if (val) h.b = from.b;
    _rgba c{0, 0, 0, 255};
    HSV2RGB(c, h);
    s.r = c.r / 255.0f, s.g = c.g / 255.0f, s.b = c.b / 255.0f;
    changed = true;
  }
  return changed;
}

namespace {

// setGradsMiniWithMaincolor for brush b's gradient.
void recolourGradients(_brush* b) {
  // Stops hold screen colours, so a Lab painting colour has to be converted before it is compared
  // or stored as hue, saturation and brightness.
  const _rgbaf main = screenColour(maincolor), second = screenColour(secondcolor);
  const _hsb mainHsb = hsbOf(main), secondHsb = hsbOf(second);
  if (b) recolourBoundStops(b->grad, mainHsb, secondHsb, main, second);
  if (wndShown(13) || maintool == kGradientTool) {
    for (_gradientmini& g : grmini)
      if (recolourBoundStops(g, mainHsb, secondHsb, main, second)) g.makeTexture();
    return;
  }
  shad.createBrgradTexture(0);
}

}  // namespace

void setGradsMiniWithMaincolor(bool) { recolourGradients(brush); }

void setBrushColor(float r, float g, float b) {
  if (!brush) return;
  // A flat colour replaces the paint of an area pick.
  shad.pickAreaState = 0;
  setGradsMiniWithMaincolor();
  applyTo(*brush, r, g, b);
  if (brush->vors && brush->vorsCount >= 0) shad.createVorsTexture(cm);
  const int partner = brush->partner;
  // The partner index is stored in the brush and may be stale, so it is checked against both the
  // list and its count; a brush naming itself as partner is not coloured twice.
  if (brush->doubleOn && partner >= 0 && partner < int(brushf.size()) && partner < numberOfBrushes &&
      &brushf[size_t(partner)] != brush) {
    _brush& p = brushf[size_t(partner)];
    recolourGradients(&p);
    applyTo(p, r, g, b);
  }
}
