// The dynamics factor of one brush control for one dab: pen pressure,
// tilt, rotation, speed and direction, random numbers, the distance
// travelled and the position in the finished stroke, each shaped by the
// control's curves.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "brush/brush_globals.h"
#include "brush/input_curve.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/maths.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/mazok.h"
#include "stroke/stroke_internal.h"

namespace {

// Builds one multiplier for a brush control by starting at 1 and letting its enabled sources act
// in a fixed order. Many multiply the running value, but some add angles or replace it, so the
// order shapes the result. Pen values are interpolated between two neighbouring path points. The
// point indices kept for the two direction sources carry over between calls, so the last point
// asked for matters too.
constexpr float kTwoPi = 2 * pi;

// A curve's output, read upside down as every source reads it.
float curveAt(const _control& c, int graph, float x) {
  // Curve heights run downwards, so a stored y of 0.25 gives 0.75.
  return 1 - float(c.graph[graph].returnXY(x).y);
}

float clampUnit(float v, float top) { return v < 0 ? 0 : (v > top ? top : v); }

// a moved towards b along the shorter arc by f.
float arcLerp(float a, float b, float f) {
  const auto d = raznicaUglov(a, b);
  return a + d.first * d.second * f;
}

float wrapTurn(float a) {
  while (a > kTwoPi) a -= kTwoPi;
  while (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

// The switch and the nine pen and stroke sources stand side by side in a
// control: they are read as two words.
static_assert(offsetof(_control, usePressure) == offsetof(_control, off) + 1 &&
              offsetof(_control, useStrokeDirection) == offsetof(_control, off) + 9);

uint32_t strokePlainControls(const _brushsettings& b) {
  uint32_t plain = 0;
  // Written out control by control: the list is made for every segment.
#pragma GCC unroll 32
  for (int k = 0; k < kControls; ++k) {
    const _control& c = b.ctrl[k];
    // Ten switch bytes in a row are read as eight plus two, which holds only while the layout
    // checked above does.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c) + offsetof(_control, off);
    uint64_t head;
    uint16_t tail;
    std::memcpy(&head, bytes, sizeof head);
    std::memcpy(&tail, bytes + sizeof head, sizeof tail);
    // On a little-endian machine the lowest byte of head is the first in memory: the off switch.
    const bool off = (head & 0xff) != 0;
    const bool sourced = (head >> 8) != 0 || tail != 0 || c.usePerspective != 0;
    plain |= uint32_t(off || !sourced) << k;
  }
  // Controls 9 and 10 may follow the direction of the stroke's start.
  if (b.angleFollows && !b.ctrl[9].off) plain &= ~(uint32_t(1) << 9);
  if (b.angleOffsetFollows && !b.ctrl[10].off) plain &= ~(uint32_t(1) << 10);
  return plain;
}

float _mazok::calculateMain(float dist, float segLen, int n, int control) {
  if (!brush || control < 0 || control >= kControls) return 1;
  _control* cp = &brush->ctrl[control];
  // The call gets the pointer's address and can redirect it, so c is bound only afterwards.
  mysync.calc(control, &cp);
  const _control& c = *cp;
  // Most controls of a brush have no source: every step below then leaves
  // the factor at 1.
  if (strokeControlGivesOne(*brush, c, control)) return 1;
  const bool fromStart = (control == 9 && brush->angleFollows) || (control == 10 && brush->angleOffsetFollows);

  _mazok& e = pathEngine();
  if (n < 0) n = 0;
  // Keeps n + 1 a valid index too: with a capacity of 100, n = 99 becomes 98.
  if (n + 1 >= pointCapacity) n = int(pointCapacity) - 2;
  const _point& a = e.points[n];
  const _point& b = e.points[n + 1];
  // A segment of no length reads its start point instead of dividing by zero.
  const float f = segLen > 0 ? clampUnit(dist / segLen, 1) : 0;
  float d = 1;

  if (c.usePressure) {
    float p = calcPressureBezier(dist, segLen);
    if (n == 0 && brush->isBristle && brush->stab.activeBelow > brush->stab.followFactor) p = 0.001f;
    else {
      if (p >= 1) p = 0.999f;
      if (p < 0.001f) p = 0.001f;
    }
    d = std::fmin(curveAt(c, kPressureGraph, mapGlobalPressure(p)), 0.999f);
  }
  if (c.useTiltDirection) {
    // The blend starts at the previous point's direction only if the last call was at this point
    // or a neighbour; after a jump it starts at this point's own.
    const float prev = (n == 0 || std::abs(n - tiltDirPointIndex) > 1 || n < 1)
                           ? a.tiltDirection
                           : e.points[n - 1].tiltDirection;
    tiltDirPointIndex = n;
    float ang = arcLerp(prev, a.tiltDirection, f);
    if (ang > kTwoPi) ang -= kTwoPi;
    d *= ang / kTwoPi;
  }
  if (fromStart) {
    const bool pad = cd == 0;
    if (!pad && e.pointsReady >= 1) {
      const float ang = getAlfa(float(e.points[0].x), float(e.points[0].y), float(e.points[1].x),
                                float(e.points[1].y));
      d *= ang / kTwoPi;
    }
  }
  if (c.useRotation) {
    float ang = arcLerp(a.rotation, b.rotation, f);
    if (ang > kTwoPi) ang -= kTwoPi;
    if (c.useTiltDirection) {
      // Two angles add up rather than multiply: 0.75 of a turn from d and 0.5 from the rotation
      // make 1.25, wrapped to 0.25.
      d = wrapTurn(ang + d * kTwoPi) / kTwoPi;
    } else {
      d *= ang / kTwoPi;
    }
  }
  if (c.useTilt) {
    const float v = (a.tilt + (b.tilt - a.tilt) * f) / 170;
    d *= curveAt(c, kTiltGraph, clampUnit(v, 0.99f));
  }
  if (c.useStrokeDirection) {
    const float cur = getAlfa(float(a.x), float(a.y), float(b.x), float(b.y));
    float prev = cur;
    // After a jump to a distant point the current heading is used alone, without a blend.
    if (n > 0 && std::abs(n - dirPointIndex) <= 1)
      prev = getAlfa(float(e.points[n - 1].x), float(e.points[n - 1].y), float(a.x), float(a.y));
    dirPointIndex = n;
    float ang = arcLerp(prev, cur, f);
    if (doc && cd >= 0 && doc[cd].mirrorView) ang += pi;
    d *= wrapTurn(ang) / kTwoPi;
  }
  if (c.useSpeed) {
    const float v = a.speed + (b.speed - a.speed) * f;
    d *= curveAt(c, kSpeedGraph, clampUnit(v, 0.99f));
  }
  if (c.useAfterCorrection && aftcor == 2) {
    const float total = e.strokeLength;
    const float upTo = e.strokeRange(n) + f * segLen;
    float P = total > 0 ? upTo / total : 0;
    P = clampUnit(P, 0.999f);
    // Assigned, not multiplied: the position in the finished stroke discards what the sources
    // above gave.
    d = curveAt(c, kAfterCorrectionGraph, P);
    // strokeRandom weighs the two curves: at 0.25 the fade curve counts for 75% and the
    // after-correction curve for 25%.
    if (c.fadeByRandom && c.randomPerStroke && !c.useFade)
      d = (1 - c.strokeRandom) * curveAt(c, kFadeGraph, P) + d * c.strokeRandom;
    if (c.startPressure) {
      float peak = !e.runs.empty() ? e.runs[0].peakPressure : (wacom ? wacom->pressure : 0.99f);
      if (peak > 0.99f) peak = 0.99f;
      d *= curveAt(c, kPressureGraph, clampUnit(peak, 0.99f));
    }
    if (c.randomPerStroke && c.useRandom) d *= c.strokeRandom;
  }
  if (c.useRandom) {
    if (c.randomPerDab) {
      const float span = c.randomMax - c.randomMin > 1 ? c.randomMax - c.randomMin : 1;
      float v = 0;
      bool accepted = false;
      // Rejection sampling: a candidate is kept with a chance of about the curve's height there.
      // With limits 20 and 80, a draw of 50 gives 50 * 60 / 100 + 20 = 50, so v = 0.5. The cap
      // ends the search on a curve near zero.
      for (int k = 0; k < 200 && !accepted; ++k) {
        v = (float(std::rand() % 100) * span / 100 + c.randomMin) / 100;
        accepted = curveAt(c, kRandomGraph, v) > float(std::rand() % 100) / 100;
      }
      // After 200 misses the first curve point higher than 0.01 supplies v; if there is none, the
      // last candidate stays.
      if (!accepted) {
        const _graphminibase& g = c.graph[kRandomGraph];
        for (const _graphpoint& q : g.points)
          if (1 - q.y > 0.01) {
            v = float(q.x);
            break;
          }
      }
      d *= v;
    }
    if (c.randomPerStroke) d *= c.strokeRandom;
  }
  if (c.useFade) {
    float travelled = e.strokeRange(n) + f * segLen;
    float L = c.fadeLength > 1 ? c.fadeLength : 1;
    if (c.fadeBySize && brush->size.max > 0) L *= 50 * brush->size.val / brush->size.max;
    if (c.fadeByPressure) L *= 2 * (a.pressure + (b.pressure - a.pressure) * f);
    if (c.fadeByTilt) L *= 10 * (a.speed + (b.speed - a.speed) * f);
    if (c.fadeByRandom) L *= c.strokeRandom;
    // Zero pressure or a zero random factor can bring L to 0, which would break the divisions
    // below.
    if (L <= 0) L = 0.001f;
    // Repeating restarts the fade every L: 250 travelled with L = 100 reads the curve at 0.5.
    // Otherwise the curve stays at its end.
    if (c.fadeRepeat) travelled = std::fmod(travelled, L);
    const float u = curveAt(c, kFadeGraph, std::fmin(travelled / L, 0.999f));
    d = c.fadeMax ? std::fmax(d, u) : d * u;
  }
  // The ruler scales the control by the dab's distance from its reference.
  if (c.usePerspective && doc && doc[cd].ruler.active) {
    const float x = float(a.x + (b.x - a.x) * f), y = float(a.y + (b.y - a.y) * f);
    d *= doc[cd].ruler.calculateGuidesPerspective(control, x, y);
  }
  if (c.usePerspective && control != 6 && brush->jitter.val2 > 1)
    d *= curveAt(c, kPerspectiveGraph, clampUnit(jitterState, 1));
  return d;
}
