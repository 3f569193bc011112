// The gradient tool: four kinds of gradient computed into the stroke buffer
// and merged into the current layer with the tool's blend mode. Tall areas
// are split into bands over the worker pool; each band dithers with its own
// generator, so the workers share no state.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "foundation/foundation_globals.h"
#include "foundation/lab_tables.h"
#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/fills.h"
#include "selection/selection_globals.h"
#include "stroke/mazok.h"
#include "stroke/stroke_globals.h"

// Computes a gradient for a rectangle of the canvas and merges it into the current layer.
// putGradient checks the layer, settles the rectangle and the dither seed, and runs fill either
// directly or as job 9, where putGradient_coreTHREAD picks up the rectangle from the pool's
// parameters and fills one band. For each pixel, fill turns the position into a place t along the
// gradient, and getNoiseColor turns t into a dithered colour. The workers read this global object,
// so its end points and kind must be set before the job starts.
_cgradglob gradglob;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Until the gradient library is loaded the list may be empty: the tool then
// uses a gradient of the default stops instead of doing nothing.
const _gradientmini& currentGradient() {
  static const _gradientmini fallback;
  if (grmini.empty()) return fallback;
  // The clamp keeps a stale index usable when the list has become shorter.
  return grmini[size_t(std::clamp(gradglob.gradient, 0, int(grmini.size()) - 1))];
}

// The seed of band 0 of the current job; band k adds k.
std::atomic<uint32_t> bandSeed{1};

uint16_t channel16(float v) { return uint16_t(std::clamp(v, 0.f, 1.f) * 65535.f); }

struct _px16 {
  uint16_t c[4];
};

// An end colour: red, green and blue through 8 bits, as the dithered steps are.
_px16 endColour(_rgbaf v, bool lab) {
  // The table converts the 8-bit channels in place, so the colour goes down to bytes and back;
  // alpha stays out of it.
  if (lab) {
    uint8_t p[4] = {uint8_t(std::clamp(v.r, 0.f, 1.f) * 255), uint8_t(std::clamp(v.g, 0.f, 1.f) * 255),
                    uint8_t(std::clamp(v.b, 0.f, 1.f) * 255), 0};
    _mlab::RGB2LAB_table(p);
    v.r = p[0] / 255.f, v.g = p[1] / 255.f, v.b = p[2] / 255.f;
  }
  // Multiplying by 257 spreads a byte over the full 16-bit range, as 255 * 257 = 65535. Alpha
  // skips this and keeps its finer steps.
  auto rgb = [](float c) { return uint16_t(int(std::clamp(c, 0.f, 1.f) * 255.f) * 257); };
  return {{rgb(v.r), rgb(v.g), rgb(v.b), channel16(v.a)}};
}

_px16 noise16(const _gradientmini& g, float t, std::minstd_rand& rnd, bool lab) {
  _rgbaf v = getNoiseColor(g, t, rnd);
  if (lab) {
    // getNoiseColor returns whole 255ths, so adding 0.5 before truncation recovers the exact byte.
    uint8_t p[4] = {uint8_t(v.r * 255 + 0.5f), uint8_t(v.g * 255 + 0.5f), uint8_t(v.b * 255 + 0.5f), 0};
    _mlab::RGB2LAB_table(p);
    v.r = p[0] / 255.f, v.g = p[1] / 255.f, v.b = p[2] / 255.f;
  }
  return {{channel16(v.r), channel16(v.g), channel16(v.b), channel16(v.a)}};
}

}  // namespace

_rgbaf getNoiseColor(const _gradientmini& g, float t, std::minstd_rand& rnd) {
  int lo = g.findLeft(t), hi = g.findRight(t);
  float plo = 0, phi = 1;
  if (lo < 0 || lo >= g.count) lo = 0;
  else plo = g.stops[lo].pos;
  if (hi < 0 || hi >= g.count) hi = 1;
  else phi = g.stops[hi].pos;
  // Two stops at the same position would divide by zero; the left stop's colour is taken instead.
  const float u = phi != plo ? (t - plo) / (phi - plo) : 0.f;
  const _gradstop& a = g.stops[lo];
  const _gradstop& b = g.stops[hi];
  const float la[4] = {a.r, a.g, a.b, a.a}, lb[4] = {b.r, b.g, b.b, b.a};
  float out[4];
  for (int c = 0; c < 4; ++c) {
    const float L = std::round(255 * la[c]), R = std::round(255 * lb[c]);
    const float n = float(std::abs(int(R - L))) * u;
    const int k = int(n);
    const float f = n - float(k);
    // The fraction becomes the chance of taking the next 8-bit step. Between 100 and 110 at u =
    // 0.25, n is 2.5, so k is 2 and f is 0.5: half of the draws give 103, the others 102. Each
    // channel draws its own number.
    const int step = f * 100 > float(rnd() % 100) ? k + 1 : k;
    out[c] = (R > L ? L + float(step) : L - float(step)) / 255.f;
  }
  return {out[0], out[1], out[2], out[3]};
}

void _cgradglob::validate() {
  if (gradient < 0 || gradient >= int(grmini.size())) gradient = 0;
  if (kind < 0 || kind > 3) kind = 0;
  if (blendMode < 0 || blendMode > 26) blendMode = 0;
}

void _cgradglob::fill(uint16_t* out, int W, _rectd r, int band, int bands, const _gradientmini& g,
                      bool lab) const {
  int y1 = r.y1, y2 = r.y2;
  if (band >= 0 && bands > 0) {
    // The last band takes the rows left over by the division: 1002 rows in 4 bands give three of
    // 250 and one of 252. Bands share no rows, so the workers can write to out without a lock.
    const int s = (r.y2 - r.y1) / bands;
    y1 = r.y1 + band * s;
    y2 = band == bands - 1 ? r.y2 : y1 + s;
  }
  // Spaces the seeds of the bands 7919 apart; band -1, the undivided run, uses the job's seed as
  // it is.
  std::minstd_rand rnd(bandSeed.load() + uint32_t(band + 1) * 7919u);
  const double sx = startX, sy = startY, ex = endX, ey = endY;
  double D = std::hypot(ex - sx, ey - sy);
  const bool zero = D == 0;
  // When start and end coincide, a length of 1 and a direction along x keep the divisions below
  // defined.
  if (zero) D = 1;
  const double ux = zero ? 1 : (ex - sx) / D, uy = zero ? 0 : (ey - sy) / D;
  const double A = std::atan2(ey - sy, ex - sx);
  const _px16 c0 = endColour(g.getRgbaf(0), lab), c1 = endColour(g.getRgbaf(1), lab);
  const int64_t R2 = int64_t(startX - endX) * (startX - endX) + int64_t(startY - endY) * (startY - endY);
  for (int y = y1; y < y2; ++y) {
    uint16_t* o = out + (size_t(y) * W + r.x1) * 4;
    for (int x = r.x1; x < r.x2; ++x, o += 4) {
      _px16 v;
      switch (kind) {
        case 0: {
          // Behind the start line (the line through S across SE) lies C0.
          if ((x - sx) * ux + (y - sy) * uy < 0) {
            v = c0;
            break;
          }
          // The test above uses the pixel's corner and this distance its centre, which can lie up
          // to about 0.7 behind the start line; fabs keeps t from going negative.
          const double d = std::fabs((x + 0.5 - sx) * ux + (y + 0.5 - sy) * uy);
          v = d >= D ? c1 : noise16(g, float(d / D), rnd, lab);
          break;
        }
        case 1: {
          // Taking the absolute distance mirrors the ramp to both sides of the start line.
          const double d = std::fabs((x + 0.5 - sx) * ux + (y + 0.5 - sy) * uy);
          v = d > D ? c1 : noise16(g, float(d / D), rnd, lab);
          break;
        }
        case 2: {
          const int64_t dx = x - startX, dy = y - startY;
          // Comparing integer squares decides the pixels outside the circle without a square root.
          if (dx * dx + dy * dy > R2)
            v = c1;
          else
            v = noise16(g, float(std::sqrt(double(dx * dx + dy * dy)) / D), rnd, lab);
          break;
        }
        default: {
          const double dx = x - sx, dy = y - sy;
          const double B = (dx == 0 && dy == 0) ? -kPi / 2 : std::atan2(dy, dx);
          double delta = std::fmod(B - A, 2 * kPi);
          // Brings the angle into the range above 0 up to a full turn, so pixels exactly on the
          // ray towards the end point get t = 1, not 0. With that ray pointing right, a pixel
          // straight below the start gets 0.25 and one straight above 0.75.
          if (delta <= 0) delta += 2 * kPi;
          v = noise16(g, float(delta / (2 * kPi)), rnd, lab);
          break;
        }
      }
      o[0] = v.c[0], o[1] = v.c[1], o[2] = v.c[2], o[3] = v.c[3];
    }
  }
}

void _cgradglob::putGradient_coreTHREAD(int band) {
  if (!doc || mthr.intParams.size() < 4) return;
  _DOCUMENT& d = doc[cd];
  const _rectd r{mthr.intParams[0], mthr.intParams[1], mthr.intParams[2], mthr.intParams[3]};
  const int bands = std::max(1, mthr.activeCount.load());
  gradglob.fill(d.ldataf, d.canvas.width, r, band, bands, currentGradient(), d.isColorModeLAB());
}

namespace {
// The variable exists for its initialiser, which registers the worker function. The number has to
// match the one putGradient passes to make.
[[maybe_unused]] const bool gradientJobRegistered = registerJob(9, &_cgradglob::putGradient_coreTHREAD);
}  // namespace

void _cgradglob::putGradient() {
  if (!doc || cd < 0) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || !d.ldataf) return;
  _layer& l = d.layers[d.currentLayer];
  if (!l.visible || l.isFolder) return;
  // An empty bundle is given the current layer first; a bundle of several layers is then refused.
  if (d.bundle.slots.empty()) d.bundle.addToBundle(d.currentLayer);
  if (d.bundle.slots.size() > 1) return;
  if (l.isText) return;
  validate();
  if (script) {
    script->iargs[0] = 2;
    script->addRecord(kActionFill);
  }
  const int W = d.canvas.width, H = d.canvas.height;
  _rectd r{-2, -2, W + 2, H + 2};
  if (d.selectionActive && d.selection) {
    // During a lasso's automatic action the pending rectangle is already known; a negative x1
    // means there is none.
    r = lassoPendingRect.x1 >= 0 ? lassoPendingRect : d.getSelectRect();
    r = {r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2};
  }
  r.x1 = std::clamp(r.x1, 0, W), r.x2 = std::clamp(r.x2, 0, W);
  r.y1 = std::clamp(r.y1, 0, H), r.y2 = std::clamp(r.y2, 0, H);
  // A fresh seed for each job, stored before any band starts because fill derives its generator
  // from it.
  bandSeed.store(uint32_t(std::random_device{}()));
  {
    // The reservation spans both the parameters and the run, so another job cannot replace the
    // rectangle in between.
    auto lock = mthr.reserve();
    mthr.intParams.assign({r.x1, r.y1, r.x2, r.y2});
    // Areas of 500 rows and more go to the pool; smaller ones are filled here in one piece.
    if (opt.multiThread && r.y2 - r.y1 > 499)
      mthr.make(9);
    else
      fill(d.ldataf, W, r, -1, 1, currentGradient(), d.isColorModeLAB());
  }
  blendmode.store(blendMode);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  mazok[0].mlayerToClayerForFill(r.x1, r.y1, r.x2, r.y2);
  d.refreshRect(r.x1, r.y1, r.x2, r.y2);
  noteChangeOf(_changekind::commandDone, d.docIndex);
  // Reached only after a completed fill; the early returns above leave active as it was.
  active = false;
}
