// Every per-dab quantity of the painting brush, computed from the dynamics
// factors of its controls and written into the brush's current values.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "brush/brush_globals.h"
#include "deform/liquify_seam.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/colours.h"
#include "foundation/maths.h"
#include "stroke/mazok.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "stroke/stroke_internal.h"

namespace {

// A factor of 1 gives val and 0 gives min, so a control without a source paints at the full
// setting. With val 0.8 and min 0.2, a factor of 0.5 gives 0.5.
float mixRange(const _property& p, float t) { return t * p.val + (1 - t) * p.min; }

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// std::fmin(v, 255) without the library call: a NaN gives 255 too.
float atMost255(float v) { return v < 255.f ? v : 255.f; }

// x to the fixed power of one call site, kept from the dab before: the
// dynamics mostly hand the same values on from dab to dab.
template <int kSite>
float powOf(float x, float e) {
  // The NaN start differs from every x, so the first call computes.
  static float lastX = std::numeric_limits<float>::quiet_NaN(), lastPow = 0;
  // Only x is compared, not e: two call sites with different exponents must not share a kSite
  // number, or one would get the other's power.
  if (x != lastX) lastX = x, lastPow = std::pow(x, e);
  return lastPow;
}

// Whether a control has a source of its own among the nine pen and stroke
// sources, as the brush counts them (`_brush::numOfEnabledCtrl` above 0).
// A control the dab's list has as giving 1 has none.
template <bool kPlain>
bool driven(const _mazok& e, const _brush& b, int control) {
  if constexpr (kPlain) return false;
  // The shift binds before the mask, so this reads the control's own bit of dabPlain.
  if (e.dabPlain >> control & 1) return false;
  const _control& c = b.ctrl[control];
  return !c.off && (c.usePressure | c.useTiltDirection | c.useSpeed | c.useRotation | c.useTilt | c.useRandom |
                    c.useFade | c.useAfterCorrection | c.useStrokeDirection);
}

// The dynamics factor of a control of the brush being painted. Most
// controls have no source and give 1; they are told here without the full
// evaluation, from the segment's list while the path walks one with this
// brush. The partner's controls may stand for the main brush's and go the
// full way.
template <bool kPlain>
float factor(_mazok& e, float dist, float segLen, int n, int control) {
  if constexpr (kPlain) return 1;
  if (e.dabPlain >> control & 1) return 1;
  if (cm != 1 && strokeControlGivesOne(*brush, brush->ctrl[control], control)) return 1;
  return e.calculateMain(dist, segLen, n, control);
}

// The main brush while the partner is computed, else null.
template <bool kPlain>
_brush* syncMain() {
  if constexpr (kPlain) return nullptr;
  return cm == 1 ? strokeMainBrush() : nullptr;
}

// A partner quantity linked to the main brush takes its range, and with
// `syncAll` its current value too.
void applyLinked(_property& own, const _property& mainProp, bool linked, bool all, float t) {
  // Unlinked, mainProp is not read, so callers without a main brush pass the property itself.
  if (!linked) {
    own.val2 = mixRange(own, t);
    return;
  }
  // The copied range overwrites the partner's own val and min. Without `all` the partner's own
  // factor t then picks a value within the main brush's range.
  own.val = mainProp.val;
  own.min = mainProp.min;
  own.val2 = all ? mainProp.val2 : mixRange(own, t);
}

// Fractions are cut off, not rounded: 254.9 becomes 254.
_rgba colourBytes(const _rgbaf& c) {
  auto byte = [](float v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : int(v))); };
  return _rgba{byte(c.r), byte(c.g), byte(c.b), 255};
}

// The colour comes back as whole bytes, so callers write it only when a shift has really changed
// it.
void setColourBytes(_rgbaf& c, const _rgba& v) {
  c.r = v.r;
  c.g = v.g;
  c.b = v.b;
}

// Moves a saturation or brightness by the shift c (0.5 none).
float shiftUnit(float v, float c) {
  // Maps c to k from -1 to 1. A negative k moves v towards 0 and a positive one towards 1 by that
  // share of the way: v 0.4 becomes 0.2 at c 0.25 and 0.7 at c 0.75.
  const float k = (c - 0.5f) * 2;
  v = k < 0 ? v + k * v : v + k * (1 - v);
  return clampf(v, 0, 1);
}

}  // namespace

// One body for the whole dab: the quantities' own operations are inlined,
// so that a brush with few driven controls costs few instructions a dab.
[[gnu::flatten]] void _mazok::Calculates(float dist, float segLen, int n) {
  if (!brush) return;
  // The segment's list of controls that give 1, taken once for the dab's
  // two dozen look-ups. When the main brush has no control with a source,
  // the quantities are worked out with every factor known to be 1.
  dabPlain = plainFor == brush ? plainControls : 0;
  constexpr uint32_t kAllPlain = (uint32_t(1) << kControls) - 1;
  // The all-plain body also takes syncMain as null and so follows no link to the main brush; cm
  // must be 0 for that to hold.
  if (cm == 0 && dabPlain == kAllPlain)
    dabQuantities<true>(dist, segLen, n);
  else
    dabQuantities<false>(dist, segLen, n);
  // The list holds for this dab alone. Cleared, it makes a later factor or driven look at the
  // controls themselves.
  dabPlain = 0;
}

// The order matters. Size comes after opacity because it fades the opacity just computed, and hale
// comes after size and blur because it reads both. Jitter runs before size, so it scales by the
// size still held from earlier.
template <bool kPlain>
void _mazok::dabQuantities(float dist, float segLen, int n) {
  calculateAngle<kPlain>(dist, segLen, n);
  calculateJitter<kPlain>(dist, segLen, n);
  calculateOpacity<kPlain>(dist, segLen, n);
  calculateSize<kPlain>(dist, segLen, n);
  calculateFeature<kPlain>(dist, segLen, n);
  calculateStabilizer<kPlain>(dist, segLen, n);
  calculateSpacing<kPlain>(dist, segLen, n);
  calculateBlur<kPlain>(dist, segLen, n);
  calculateHale<kPlain>(dist, segLen, n);
  calculatePack<kPlain>(dist, segLen, n);
  calculateColorAmount<kPlain>(dist, segLen, n);
  calculateColor<kPlain>(dist, segLen, n);
  calculateTexture<kPlain>(dist, segLen, n);
  calculateSqueeze<kPlain>(dist, segLen, n);
  calculateVorssize<kPlain>(dist, segLen, n);
  calculateBrformcolor<kPlain>(dist, segLen, n);
  _brush& b = *brush;
  // Relative spacing is scaled by the dab's final size, so this waits until calculateSize and
  // calculateSpacing are done: size 100 and spacing 50 give 10. Liquify spacing is taken as it is.
  if (!b.spacingAbsolute && !liquifyPainting()) b.spacing.val2 = b.size.val2 / 500 * b.spacing.val2;
  // The scaling can bring the spacing under 1 again, so the floor of calculateSpacing is repeated
  // here.
  if (b.spacing.val2 < 1) b.spacing.val2 = 1;
  b.formsdvig.calcRandReverse();
}

template <bool kPlain>
void _mazok::calculateOpacity(float dist, float segLen, int n) {
  _brush& b = *brush;
  _brush* main = syncMain<kPlain>();
  const bool all = main && strokeSyncAll(*main);
  const float t1 = factor<kPlain>(*this, dist, segLen, n, 1);
  // The range is taken over even without strokeSyncAll; the partner's own control 1 then picks the
  // value within it.
  if (main && strokeSyncOpacity(*main)) {
    b.opacity.val = main->opacity.val;
    b.opacity.min = main->opacity.min;
  }
  // The current opacity is on a 0 to 255 scale while its range is on 0 to 1: a mixed 0.5 gives
  // 127.5. A value taken from the main brush is already scaled.
  b.opacity.val2 = all && main && strokeSyncOpacity(*main) ? main->opacity.val2
                                                         : atMost255(255 * mixRange(b.opacity, t1));
  const float t4 = factor<kPlain>(*this, dist, segLen, n, 4);
  applyLinked(b.blending, main ? main->blending : b.blending, main && strokeSyncBlending(*main), all,
              t4);
}

template <bool kPlain>
void _mazok::calculateSize(float dist, float segLen, int n) {
  _brush& b = *brush;
  _brush* main = syncMain<kPlain>();
  const float t = factor<kPlain>(*this, dist, segLen, n, 0);
  applyLinked(b.size, main ? main->size : b.size, main && strokeSyncSize(*main),
              main && strokeSyncAll(*main), t);
  // The smallest size is 1 or 2; only a dab below 2 asks which.
  const float m = b.size.val2 >= 2 || shad.Enable(2) || !strokeMinSizeTwo(b) ? 1.f : 2.f;
  // A dab under the smallest size m fades instead of shrinking: at m 2, size 0.5 leaves a quarter
  // of the opacity. What is then too faint to paint, under 2 or under 20 for bristles, drops to 0.
  if (b.size.val2 < m) {
    b.opacity.val2 *= (b.size.val2 > 0 ? b.size.val2 : 0) / m;
    if (b.opacity.val2 < 2) b.opacity.val2 = 0;
    if (b.isBristle && b.opacity.val2 < 20) b.opacity.val2 = 0;
    if (b.tipKind == 1) b.size.val2 = m;
  }
  // A size.max of 0 or less means no upper limit.
  if (b.size.max > 0 && b.size.val2 > b.size.max) b.size.val2 = b.size.max;
}

template <bool kPlain>
void _mazok::calculateFeature(float dist, float segLen, int n) {
  _brush& b = *brush;
  const _control& c = b.ctrl[11];
  float d;
  // Tilt direction is measured here against the path and bypasses the usual factor. Points n and n
  // + 1 must both exist in the path engine's list.
  if (!c.off && c.useTiltDirection) {
    const _mazok& e = pathEngine();
    const _point& a = e.points[n];
    const _point& nx = e.points[n + 1];
    // A segment of no length uses its start point alone, which avoids dividing by zero.
    const float f = segLen > 0 ? dist / segLen : 0;
    const float dx = float(a.x + (nx.x - a.x) * f), dy = float(a.y + (nx.y - a.y) * f);
    const float l = getAlfa(float(a.x), float(a.y), dx, dy);
    const float tilt = a.tiltDirection + (nx.tiltDirection - a.tiltDirection) * f;
    const float half = pi / 2;
    const float d1 = raznicaUglov(tilt, l + half).first;
    const float d2 = raznicaUglov(tilt + pi, l + half).first;
    // The smaller difference, to tilt or to tilt + pi, lets opposite tilt directions count alike.
    // It is capped at a quarter turn and divided by it, so d is at most 1.
    d = std::fmin(half, std::fmin(d1, d2)) / half;
  } else {
    d = factor<kPlain>(*this, dist, segLen, n, 11);
  }
  b.feature.val2 = mixRange(b.feature, d);
}

template <bool kPlain>
void _mazok::calculateJitter(float dist, float segLen, int n) {
  _brush& b = *brush;
  const float t = factor<kPlain>(*this, dist, segLen, n, 6);
  const float v = b.jitter.val;
  // A setting of 1 or less means no jitter. The early return leaves jitterOffset, jitterState and
  // jitterCount as they were.
  if (v <= 1) {
    b.jitter.val2 = 1;
    return;
  }
  if (t * v >= 1.1f) {
    const float s = b.jitterBySize ? b.size.val2 / 50 : 1;
    float r = mixRange(b.jitter, t) * s;
    if (r <= 1) r = 1.01f;
    b.jitter.val2 = r;
    const _control& c6 = b.ctrl[6];
    float q = r;
    if (c6.sourceIcon == 1) {
      // Draws in hundredths, since rand gives whole numbers: r 12.34 gives q from 0 to 1233, and
      // rho below turns that into about -6.17 to 6.16.
      const int span = int(r * 100);
      q = float(span > 0 ? std::rand() % span : 0);
    }
    const bool randomSource = !c6.off && c6.useRandom;
    const float rho = randomSource && !b.jitterRandomDirection ? q : q / 100 - r / 2;
    float theta;
    bool across = false;
    if (b.jitterRandomDirection) {
      theta = float(std::rand() % 360) * pi / 180;
    } else {
      const float a = mixRange(b.angleOffset, factor<kPlain>(*this, dist, segLen, n, 9));
      // The offset goes to either side of the angle, a quarter turn away, with equal chances for
      // the two halves of the draw.
      theta = (std::rand() % 100 > 49 ? a + 90 : a - 90) * pi / 180;
      across = true;
    }
    b.jitterOffset[0] = rho * std::cos(theta);
    b.jitterOffset[1] = rho * std::sin(theta);
    if (randomSource && across) {
      // Control 6 is evaluated once more with its random source off, to learn the range without
      // the random part. The flag belongs to the brush itself, so it must be put back straight
      // after.
      _control& own = b.ctrl[6];
      const uint8_t kept = own.useRandom;
      own.useRandom = 0;
      const float tq = factor<kPlain>(*this, dist, segLen, n, 6);
      own.useRandom = kept;
      // Pulls the offset back by half the range, so that it scatters to both sides of the path:
      // with tq 1, v 20 and s 1, a rho of 20 ends at 10 and one of 5 at -5.
      b.jitterOffset[0] -= 0.5f * tq * v * s * std::cos(theta);
      b.jitterOffset[1] -= 0.5f * tq * v * s * std::sin(theta);
    }
    const float radius = 0.5f * v * s;
    // The offset's length as a share of half the jitter range: an offset of 5 with v 20 and s 1
    // gives 0.5.
    jitterState = radius > 0 ? std::hypot(b.jitterOffset[0], b.jitterOffset[1]) / radius : 0;
  } else {
    b.jitter.val2 = 1.01f;
  }
  const float t7 = factor<kPlain>(*this, dist, segLen, n, 7);
  // V is at least 1, which keeps the clamp's lower bound from passing its upper one.
  const float V = b.jitterCount.val > 1 ? b.jitterCount.val : 1;
  b.jitterCount.val2 = clampf(t7 * V + (1 - t7) * b.jitterCount.min, 1, V);
}

template <bool kPlain>
float _mazok::calculateAngle(float dist, float segLen, int n) {
  _brush& b = *brush;
  // A lastAngle of -1 marks that no dab has been placed yet. Otherwise the previous dab's final
  // angle is saved here, before val2 is overwritten; a first dab gets its own angle further down.
  if (b.lastAngle != -1) b.lastAngle = b.angle.val2;
  const float a9 = 180 - mixRange(b.angle, factor<kPlain>(*this, dist, segLen, n, 9));
  b.angle.val2 = a9;
  // The canvas rotation and mirroring are worked in only for a fixed angle; one driven through
  // control 9 or 10 is left alone.
  if (!driven<kPlain>(*this, b, 9) && !driven<kPlain>(*this, b, 10) && doc && cd >= 0 && doc[cd].isOpen()) {
    b.angle.val2 += doc[cd].canvas.angle;
    if (doc[cd].mirrorView) b.angle.val2 = 360 - b.angle.val2;
  }
  const float a10 = mixRange(b.angleOffset, factor<kPlain>(*this, dist, segLen, n, 10));
  _brush* main = syncMain<kPlain>();
  // Linked with strokeSyncAll, the partner takes the main brush's finished angle less its own
  // offset, discarding what was worked out above. Otherwise an offset of 180 adds nothing.
  if (main && strokeSyncAngle(*main) && strokeSyncAll(*main))
    b.angle.val2 = main->angle.val2 - a10;
  else
    b.angle.val2 += 180 - a10;
  if (b.lastAngle == -1) b.lastAngle = b.angle.val2;
  // An angle kept from the dab before has not changed.
  const float change = a9 == prevAngle ? 0 : raznicaUglov(a9 * pi / 180, prevAngle * pi / 180).first * 180 / pi;
  prevAngle = a9;
  // Only the first engine counts. A jump over 70 degrees restarts the count, but not within its
  // first three dabs.
  if (this == &mazok[0]) {
    ++angleRunCount;
    if (change > 70 && angleRunCount > 3) angleRunCount = 0;
  }
  return change;
}

template <bool kPlain>
void _mazok::calculateStabilizer(float dist, float segLen, int n) {
  _stabilizer& st = brush->stab;
  const float t = factor<kPlain>(*this, dist, segLen, n, 8);
  // The setting is inverted, so more strength gives a smaller followFactor: a mixed 0.75 gives
  // 0.25, and its power 1.5 is 0.125. The floor of 0.005 keeps the factor above zero.
  st.strength.val2 = clampf(1 - mixRange(st.strength, t), 0.005f, 1);
  st.followFactor = powOf<0>(st.strength.val2, 1.5f);
}

template <bool kPlain>
void _mazok::calculateSpacing(float dist, float segLen, int n) {
  _brush& b = *brush;
  b.spacing.val2 = liquifyPainting() ? liquifySpacing(points, dist, segLen, n)
                                     : mixRange(b.spacing, factor<kPlain>(*this, dist, segLen, n, 5));
  if (b.spacing.val2 < 1) b.spacing.val2 = 1;
}

template <bool kPlain>
void _mazok::calculateBlur(float dist, float segLen, int n) {
  _brush& b = *brush;
  const float x = mixRange(b.blur, factor<kPlain>(*this, dist, segLen, n, 23));
  // The floor of 0.001 keeps blur.val2 from falling below about 0.063.
  b.blur.val2 = powOf<1>(x > 0.001f ? x : 0.001f, 0.4f);
}

template <bool kPlain>
void _mazok::calculateHale(float dist, float segLen, int n) {
  _brush& b = *brush;
  const float x = clampf(mixRange(b.hale, factor<kPlain>(*this, dist, segLen, n, 3)), 0, 1);
  if (b.isBristle) {
    // Here, as in the branch below, the curve runs backwards: x 0 gives 1 and x 1 gives 0.
    const float h = std::pow(1 - std::pow(x, 0.2f), 1.6f);
    // Larger bristle brushes get less: at size 500, k times 50 is about 0.65, while at small sizes
    // it exceeds 1 and the clamp below takes over.
    const float k = clampf(1 / std::pow(b.size.val2 > 5 ? b.size.val2 : 5.f, 0.7f), 0, 1);
    b.hale.val2 = clampf(h * k * 50, 0, 1);
  } else {
    // Reads the blur.val2 this dab has just got. Under 0.99 the falloff is a plain square, x 0.5
    // giving 0.25.
    b.hale.val2 = b.blur.val2 < 0.99f ? (1 - x) * (1 - x) : powOf<3>(1 - powOf<2>(x, 0.3f), 1.6f);
  }
}

template <bool kPlain>
void _mazok::calculatePack(float dist, float segLen, int n) {
  _brush& b = *brush;
  // Without a pack of forms the brush keeps the form it has.
  if (b.formPackRes == -1 || b.formsPack.names.empty()) return;
  const int entries = int(b.formsPack.names.size());
  _brush* main = syncMain<kPlain>();
  const bool linked = main && strokeSyncPack(*main);
  _property& p = b.formPack;
  const float t = factor<kPlain>(*this, dist, segLen, n, 12);
  applyLinked(p, linked ? main->formPack : p, linked, main && strokeSyncAll(*main), t);
  if (linked) {
    b.formsPack.sequential = main->formsPack.sequential;
    // The position is shared only between packs of equal length, where the same index exists in
    // both.
    if (int(main->formsPack.names.size()) == entries) b.formsPack.current = main->formsPack.current;
  }
  int index;
  if (b.formsPack.sequential) {
    // A position outside the pack restarts at 0, so getId gets a valid index. Three entries are
    // used as 0, 1, 2, 0.
    if (b.formsPack.current < 0 || b.formsPack.current >= entries) b.formsPack.current = 0;
    index = b.formsPack.current;
    if (++b.formsPack.current >= entries) b.formsPack.current = 0;
  } else {
    // Rounds to the nearest entry: of five entries, a val2 of 0.6 gives 2.4 and so index 2.
    index = int(std::floor(p.val2 * float(entries - 1) + 0.5f));
    index = index < 0 ? 0 : (index >= entries ? entries - 1 : index);
  }
  const int id = b.formsPack.getId(index);
  // An id with no loaded form leaves formIndex and brform as they were.
  if (id >= 0 && id < int(brformf.size())) {
    b.formIndex = id;
    brform = &brformf[size_t(id)];
  }
}

template <bool kPlain>
void _mazok::calculateColorAmount(float dist, float segLen, int n) {
  _brush& b = *brush;
  // The clamp comes before the power because a negative base with exponent 1.5 gives NaN.
  const float x = clampf(mixRange(b.colorAmount, factor<kPlain>(*this, dist, segLen, n, 2)), 0, 1);
  b.colorAmount.val2 = powOf<4>(x, 1.5f);
}

template <bool kPlain>
void _mazok::calculateColor(float dist, float segLen, int n) {
  _brush& b = *brush;
  // A partner brush whose colour is not linked leaves here, with its colour and all shift values
  // untouched.
  if (cm == 1) {
    _brush* main = strokeMainBrush();
    if (!main || !strokeSyncColor(*main)) return;
  }
  b.gradientPos.val2 = mixRange(b.gradientPos, factor<kPlain>(*this, dist, segLen, n, 13));
  // The gradient sets the colour first, so the shifts below act on the gradient's colour.
  if (b.useGradient) {
    const _rgbaf g = b.grad.getRgbaf(b.gradientPos.val2);
    b.brushColor.r = g.r * 255;
    b.brushColor.g = g.g * 255;
    b.brushColor.b = g.b * 255;
  }
  // The colour's hue, saturation and brightness, taken only for a shift
  // that moves them.
  _hsb hsb;
  bool haveHsb = false;
  auto takeHsb = [&] {
    if (!haveHsb) RGB2HSV(hsb, colourBytes(b.brushColor));
    haveHsb = true;
  };
  b.hueShift.val2 = mixRange(b.hueShift, factor<kPlain>(*this, dist, segLen, n, 14));
  const float hc = b.hueShift.val2;
  if (std::fabs(hc - 0.5f) > 0.001f) {
    takeHsb();
    // A shift of 0.5 leaves the hue, and 0 or 1 is a full turn away: hue 300 at 0.75 becomes 480
    // and wraps to 120. The shift is at most one turn for values from 0 to 1, so one correction is
    // enough.
    float hue = hsb.h + (hc - 0.5f) * 2 * 360;
    if (hue >= 360) hue -= 360;
    if (hue < 0) hue += 360;
    if (hue != hsb.h) {
      hsb.h = hue;
      _rgba out = colourBytes(b.brushColor);
      HSV2RGB(out, hsb);
      setColourBytes(b.brushColor, out);
    }
  }
  // A saturation or brightness shift of 1 is the brush default: it moves
  // the colour only while its control is driven by a source.
  b.saturationShift.val2 = mixRange(b.saturationShift, factor<kPlain>(*this, dist, segLen, n, 15));
  const float sc = b.saturationShift.val2;
  if (driven<kPlain>(*this, b, 15) && std::fabs(sc - 0.5f) > 0.001f) {
    // If the hue step has already filled hsb, it is reused with the new hue in it.
    takeHsb();
    const float s2 = shiftUnit(hsb.s, sc);
    if (s2 != hsb.s) {
      hsb.s = s2;
      _rgba out = colourBytes(b.brushColor);
      HSV2RGB(out, hsb);
      setColourBytes(b.brushColor, out);
    }
  }
  b.brightnessShift.val2 = mixRange(b.brightnessShift, factor<kPlain>(*this, dist, segLen, n, 16));
  const float bc = b.brightnessShift.val2;
  if (driven<kPlain>(*this, b, 16) && std::fabs(bc - 0.5f) > 0.001f) {
    // Converts afresh, from the colour as the hue and saturation steps wrote it back.
    RGB2HSV(hsb, colourBytes(b.brushColor));
    const float b2 = shiftUnit(hsb.b, bc);
    if (b2 != hsb.b) {
      hsb.b = b2;
      _rgba out = colourBytes(b.brushColor);
      HSV2RGB(out, hsb);
      setColourBytes(b.brushColor, out);
    }
  }
  if (b.isBristle) b.bristleColor.val2 = mixRange(b.bristleColor, factor<kPlain>(*this, dist, segLen, n, 20));
}

template <bool kPlain>
void _mazok::calculateTexture(float dist, float segLen, int n) {
  _brush& b = *brush;
  b.texture.val2 = mixRange(b.texture, factor<kPlain>(*this, dist, segLen, n, 17));
  b.paperTexture.val2 = mixRange(b.paperTexture, factor<kPlain>(*this, dist, segLen, n, 22));
  b.doubleEffect.val2 = mixRange(b.doubleEffect, factor<kPlain>(*this, dist, segLen, n, 21));
  // In mode 2 each dab draws a new whole offset from 0 to span - 1; the test on span avoids a
  // remainder by zero.
  if (b.textureOffsetMode == 2) {
    const int span = int(b.textureScale.val);
    b.textureOffset[0] = span > 0 ? std::rand() % span : 0;
    b.textureOffset[1] = span > 0 ? std::rand() % span : 0;
  }
}

template <bool kPlain>
void _mazok::calculateSqueeze(float dist, float segLen, int n) {
  _brush& b = *brush;
  _brush* main = syncMain<kPlain>();
  const bool linked = main && strokeSyncSqueeze(*main);
  applyLinked(b.squeeze, linked ? main->squeeze : b.squeeze, linked, linked && strokeSyncAll(*main),
              factor<kPlain>(*this, dist, segLen, n, 18));
  // The second squeeze passes false for `all`: even under strokeSyncAll it takes only the main
  // brush's range and finds its value with its own control 19.
  applyLinked(b.squeeze2, linked ? main->squeeze2 : b.squeeze2, linked, false,
              factor<kPlain>(*this, dist, segLen, n, 19));
}

template <bool kPlain>
void _mazok::calculateVorssize(float dist, float segLen, int n) {
  _brush& b = *brush;
  if (!b.isBristle) return;
  // The mixed size is halved and held at 1 or more: 9 gives 4.5, and 1.5 gives 1.
  const float v = 0.5f * mixRange(b.bristleSize, factor<kPlain>(*this, dist, segLen, n, 24));
  b.bristleSize.val2 = v > 1 ? v : 1;
}

template <bool kPlain>
void _mazok::calculateBrformcolor(float dist, float segLen, int n) {
  _brush& b = *brush;
  // No clamp and no link here: a partner brush uses its own range, and the result is as wide as
  // val and min allow.
  b.formColor.val2 = mixRange(b.formColor, factor<kPlain>(*this, dist, segLen, n, 25));
}
