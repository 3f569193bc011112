// The per-pixel transform. It reads only the state and the tables, writes
// only its destination pixel, and runs on every pool worker at once.
#include <algorithm>
#include <cmath>

#include "colourcorrection/colour_math.h"
#include "colourcorrection/fraw.h"
#include "stroke/blend_modes.h"
#include "stroke/stroke_globals.h"

namespace {

inline const uint8_t* entryOf(const uint8_t* table, int a, int b, int c) {
  return table + colourTableEntry(a, b, c);
}

// The working colour may lie outside 0..255 or hold fractions; the index is limited and truncated,
// the colour itself is not changed.
inline const uint8_t* entryOf(const uint8_t* table, const _rgbaf& c) {
  return entryOf(table, index255(c.r), index255(c.g), index255(c.b));
}

}  // namespace

void _fraw::calculate_Temperature(_rgbaf* c) const {
  // m runs from 0 at neutral to 0.5 at either end, so the temperature colour makes up at most half
  // of the mix. The direction of the slider matters only through tempColor.
  const float m = std::fabs(sliders[kSlotTemperature].val - 0.5f);
  _rgbaf b{c->r * (1 - m) + tempColor.r * m, c->g * (1 - m) + tempColor.g * m,
           c->b * (1 - m) + tempColor.b * m, 0};
  if (sliders[kSlotTint].val != 0.5f)
    b.g = clamp255(float(b.g - (sliders[kSlotTint].val - 0.5) * 255 * 0.5));
  b.r = clamp255(b.r);
  b.g = clamp255(b.g);
  b.b = clamp255(b.b);
  const uint8_t* hc = entryOf(rgbToHcl, b);
  const float ch = hc[1] + m * hc[1];
  // Hue and chroma come from the tinted mix but luma from the incoming colour, so the tint's own
  // change in brightness is not carried over.
  const float l = ((0.59f * c->g + 0.3f * c->r) + 0.11f * c->b) + 0.2f * m;
  const uint8_t* rgb = entryOf(hslToRgb, hc[0], ch > 255 ? 255 : int(ch), l > 255 ? 255 : int(l));
  c->r = rgb[0];
  c->g = rgb[1];
  c->b = rgb[2];
}

void _fraw::calculateOuts(_rgbaf* c) const {
  // A neutral slider skips its table round trip, which would cut the colour to whole bytes.
  // Saturation runs second and reads the colour the chroma step produced.
  if (sliders[kSlotFinalChroma].val != 0.5f) {
    const uint8_t* x = entryOf(rgbToHcl, *c);
    const int ch = index255(x[1] + outsChroma[x[1]]);
    const uint8_t* rgb = entryOf(hslToRgb, x[0], ch, x[2]);
    *c = _rgbaf{float(rgb[0]), float(rgb[1]), float(rgb[2]), c->a};
  }
  if (sliders[kSlotFinalSaturation].val != 0.5f) {
    const uint8_t* y = entryOf(rgbToHsb, *c);
    const int s = index255(y[1] + outsSat[y[1]]);
    const uint8_t* rgb = entryOf(hsbToRgb, y[0], s, y[2]);
    *c = _rgbaf{float(rgb[0]), float(rgb[1]), float(rgb[2]), c->a};
  }
}

void _fraw::Set(const uint8_t* src, uint8_t* dst) const {
  if (src[3] == 0) {
    dst[3] = 0;
    return;
  }
  // The source bytes are copied before dst is written and src is not read again, so both may point
  // to the same pixel.
  const int sr = src[0], sg = src[1], sb = src[2], sa = src[3];
  _rgbaf a{float(sr), float(sg), float(sb), 0};
  if (sliders[kSlotTemperature].val != 0.5f || sliders[kSlotTint].val != 0.5f) calculate_Temperature(&a);

  // Hue, chroma and luma always come from the source pixel.
  const uint8_t* hcl = entryOf(rgbToHcl, sr, sg, sb);
  _hsl x{float(hcl[0]), float(hcl[1]), float(hcl[2])};
  if (maskCount > 0) calculatePixel_rgb(&x, &a, maskCount);
  x.h = wrapHue(x.h + hslOffH[index255(x.h)]);
  x.c = clamp255(x.c + hslOffS[index255(x.c)]);
  x.l = clamp255(x.l + hslOffL[index255(x.l)]);
  const uint8_t* t = entryOf(hslToRgb, index255(x.h), index255(x.c), index255(x.l));
  // The HSL result is added as a difference from the source, which keeps the temperature and RGB
  // mask changes already in a. Source red 100, working red 110 and table red 130 give 140.
  a.r += float(t[0] - sr);
  a.g += float(t[1] - sg);
  a.b += float(t[2] - sb);

  if (hsbUsed) {
    // Unlike the HSL step, this one starts from the working colour and replaces it, so everything
    // done so far passes through the table as bytes.
    const uint8_t* y = entryOf(rgbToHsb, a);
    const float h = wrapHue(y[0] + hsbOffH[y[0]]);
    const float s = clamp255(y[1] + hsbOffS[y[1]]);
    const float v = clamp255(y[2] + hsbOffB[y[2]]);
    const uint8_t* rgb = entryOf(hsbToRgb, index255(h), index255(s), index255(v));
    a.r = rgb[0];
    a.g = rgb[1];
    a.b = rgb[2];
  }

  // The shift is looked up at the source byte, not at the working value: source 100 with an entry
  // of 20 there turns a working red of 140 into 160. The limit keeps the following mix in range.
  a.r = clamp255(a.r + rgbOffR[sr]);
  a.g = clamp255(a.g + rgbOffG[sg]);
  a.b = clamp255(a.b + rgbOffB[sb]);

  const float amount = sliders[kSlotGradientMap].val;
  if (double(amount) > 0.01) {
    int v;
    switch (gradMapSource) {
      case 0: case 1: case 2: v = entryOf(rgbToHcl, a)[gradMapSource]; break;
      case 3: v = index255(a.r); break;
      case 4: v = index255(a.g); break;
      case 5: v = index255(a.b); break;
      case 6: {
        v = std::max(index255(a.r), index255(a.g));
        v = std::max(v, index255(a.b));
        break;
      }
      case 7: {
        v = std::min(index255(a.r), index255(a.g));
        v = std::min(v, index255(a.b));
        break;
      }
      default: v = index255(float(0.333 * a.r + 0.333 * a.g + 0.333 * a.b)); break;
    }
    const _rgbaf& k = gradMapTable[v];
    // The gradient's own alpha scales the amount: amount 0.5 and alpha 0.5 give w = 0.25, so red
    // 100 over map red 200 becomes 125.
    const float w = amount * k.a;
    a.r = a.r * (1 - w) + k.r * w;
    a.g = a.g * (1 - w) + k.g * w;
    a.b = a.b * (1 - w) + k.b * w;
  }

  if (sliders[kSlotFinalChroma].val != 0.5f || sliders[kSlotFinalSaturation].val != 0.5f) calculateOuts(&a);

  const float opacity = sliders[kSlotOpacity].val;
  // This is the shared atomic blendmode, not the member blendMode. A relaxed load is enough
  // because only the value itself is needed.
  if (blendmode.load(std::memory_order_relaxed) == 0 && opacity == 1.0f) {
    dst[0] = uint8_t(index255(a.r));
    dst[1] = uint8_t(index255(a.g));
    dst[2] = uint8_t(index255(a.b));
    dst[3] = uint8_t(sa);
    return;
  }
  const uint8_t p[4] = {uint8_t(index255(a.r)), uint8_t(index255(a.g)), uint8_t(index255(a.b)), 255};
  // The uncorrected source colour is the backdrop that the corrected colour in p is blended onto.
  dst[0] = uint8_t(sr);
  dst[1] = uint8_t(sg);
  dst[2] = uint8_t(sb);
  blend(p, dst, opacity, 1 - opacity);
  dst[3] = uint8_t(sa);
}

void _fraw::setRow(const uint8_t* src, uint8_t* dst, int count) const {
  for (int i = 0; i < count; ++i) Set(src + size_t(i) * 4, dst + size_t(i) * 4);
}
