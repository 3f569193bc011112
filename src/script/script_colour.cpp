// The colour-correction action (`kActionColourCorrection`): every setting the correction is
// computed from, packed into the action's float list, and its replay, which
// reopens colour correction, restores the settings and confirms.
#include <algorithm>
#include <cmath>

#include "colourcorrection/fraw.h"
#include "foundation/trycatch.h"
#include "script/script.h"
#include "script/script_hooks.h"

namespace {

// The layout number of the list, the same as the colour-correction presets'.
constexpr float kLayout = 172;
// Curve 12 is left out. Writing and reading both follow this list, so its order and length are
// part of the record format.
constexpr int kStoredCurves[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15};
// Ten sliders that precede the curves in the list. The length must match the array that receives
// them and the loop that applies them.
constexpr int kFirstSliders[10] = {kSlotOpacity, 0, 1, 2, 3, 4, 5, 6, kSlotFinalChroma, kSlotFinalSaturation};
constexpr int kBalanceSliders = 12;  // slots 7 to 18
constexpr int kMaxCurvePoints = 1 << 16;
// Table slices are built one per tick; the cache file may load them at once.
constexpr int kTableTicks = kTableSlices + 8;

void put(std::vector<float>& v, float x) { v.push_back(x); }

// A reader over an action's float list; every read checks the end.
struct _floatsin {
  // Refers to the caller's list without copying it, so the list must outlive the reader and stay
  // unchanged while it is read.
  const std::vector<float>& v;
  int at = 0;
  bool ok = true;
  // The first failure sticks: from then on the reader returns 0 and does not advance. That lets
  // callers read a run of values and test ok once at the end. NaN and infinity count as failures,
  // like running off the end.
  float get() {
    if (!ok || at < 0 || size_t(at) >= v.size() || !std::isfinite(v[size_t(at)])) {
      ok = false;
      return 0;
    }
    return v[size_t(at++)];
  }
  // A count of records of `each` values that the list can still hold.
  int count(int each, int limit) {
    const float f = get();
    // Checks the announced count against what is left before memory is reserved for it. With 20
    // values left, three records of 7 need 21 and are refused.
    if (!ok || f < 0 || f > float(limit) || float(v.size() - size_t(at)) < f * float(each)) {
      ok = false;
      return 0;
    }
    return int(f);
  }
};

// Writes the point count and then seven values per point, so a curve of two points takes 15
// floats. Coordinates are narrowed from double to float.
void writeCurve(std::vector<float>& v, const _graphminibase& g) {
  put(v, float(g.points.size()));
  for (const _graphpoint& p : g.points)
    for (double x : {double(p.type), p.x, p.y, p.inx, p.iny, p.outx, p.outy}) put(v, float(x));
}

// Reads what writeCurve wrote. The points go into a local list first, so a curve that breaks off
// halfway leaves the target as it was. A count of 0 is accepted and gives an empty curve.
bool readCurve(_floatsin& r, _graphminibase& g) {
  const int n = r.count(7, kMaxCurvePoints);
  if (!r.ok) return false;
  std::vector<_graphpoint> points(static_cast<size_t>(n));
  for (_graphpoint& p : points) {
    p.type = uint8_t(std::clamp(int(r.get()), 0, 255));
    for (double* x : {&p.x, &p.y, &p.inx, &p.iny, &p.outx, &p.outy}) *x = r.get();
  }
  if (!r.ok) return false;
  g.points = std::move(points);
  // The separate count must stay equal to the length of the point list.
  g.count = int32_t(g.points.size());
  return true;
}

// Everything a correction action holds, read before any of it is applied.
struct _ccimage {
  int blendMode = 0, relativeCurves = 0, target = 0;
  float first[10] = {};
  // Indexed by curve number and not by place in the record, so the entry that kStoredCurves skips
  // stays at its default.
  _graphminibase curves[kCurveCount];
  float balance[kBalanceSliders] = {};
  bool channelBalance = true;
  std::vector<_colormaskrec> masks;
  float mapAmount = 0;
  bool mapReverse = false;
  int mapSource = 2;
  _gradientmini map;
};

// Reads the values in the order addRecord_colorcorrection writes them; a change to one needs the
// same change in the other. It fails on a wrong layout number, a count that does not fit, a value
// that is not finite, or a list that ends early.
bool readImage(const std::vector<float>& v, _ccimage& img) {
  _floatsin r{v};
  if (r.get() != kLayout) return false;
  img.blendMode = int(r.get());
  img.relativeCurves = int(r.get());
  img.target = int(r.get());
  for (float& f : img.first) f = r.get();
  for (int c : kStoredCurves)
    if (!readCurve(r, img.curves[c])) return false;
  for (float& f : img.balance) f = r.get();
  img.channelBalance = r.get() != 0;
  // Asks for just one value per mask, as their curves vary in length. A list too short for the
  // announced masks fails in the reads that follow.
  const int masks = r.count(1, kMaxColourMasks);
  if (!r.ok) return false;
  img.masks.resize(size_t(masks));
  for (_colormaskrec& m : img.masks) {
    // Every mask starts with the layout number again, which also reveals a reader that has lost
    // its place after the previous mask's curves.
    if (r.get() != kLayout) return false;
    m.color.r = r.get(), m.color.g = r.get(), m.color.b = r.get();
    m.useHue = r.get() != 0, m.useSat = r.get() != 0, m.useLum = r.get() != 0;
    m.maskShift1.val = r.get(), m.maskShift2.val = r.get(), m.maskShift3.val = r.get();
    m.hueOffset.val = r.get();
    if (!readCurve(r, m.hueCurve) || !readCurve(r, m.satCurve) || !readCurve(r, m.lumCurve)) return false;
    m.rgbMode = r.get() != 0;
    m.rgbBalance = r.get() != 0;
  }
  img.mapAmount = r.get();
  img.mapReverse = r.get() != 0;
  img.mapSource = int(r.get());
  const int stops = r.count(7, _gradientmini::kMaxStops);
  // At least one stop is required; the recording side clamps its count to 1 or more accordingly.
  if (!r.ok || stops < 1) return false;
  img.map.count = stops;
  for (int i = 0; i < stops; ++i) {
    _gradstop& s = img.map.stops[i];
    s.value = r.get();
    s.pos = std::clamp(r.get(), 0.0f, 1.0f);
    s.kind = uint8_t(std::clamp(int(r.get()), 0, 17));
    // This record includes alpha, making seven values per stop, unlike the six of the brush
    // gradient.
    s.r = r.get(), s.g = r.get(), s.b = r.get(), s.a = r.get();
  }
  return r.ok;
}

float clampSlider(const _property& p, float v) { return std::clamp(v, p.min, p.max); }

}  // namespace

// Cuts the current action's list at the given position, appends the curve and moves the position
// to the new end, so successive calls place curves one after another.
void _script::graphminibaseToParamf(const _graphminibase* g, int* at) {
  _action& a = actions[size_t(pos)];
  a.fvals.resize(size_t(std::max(*at, 0)));
  writeCurve(a.fvals, *g);
  *at = int(a.fvals.size());
}

bool _script::graphminibaseFromParamf(_graphminibase* g, int* at) const {
  const _action& a = actions[size_t(pos)];
  // Starts reading at the caller's position, which is moved on only if the whole curve was read.
  _floatsin r{a.fvals, *at};
  if (!readCurve(r, *g)) return false;
  *at = r.at;
  return true;
}

void _script::addRecord_colorcorrection() {
  _trail trail("addRecord_colorcorrection");
  _action& a = fresh(kActionColourCorrection, 1);
  if (!fraw) return;
  const _fraw& f = *fraw;
  std::vector<float>& v = a.fvals;
  v.reserve(100);
  for (float x : {kLayout, float(f.blendMode), float(f.relativeCurves), float(f.target)}) put(v, x);
  for (int s : kFirstSliders) put(v, f.sliders[s].val);
  // Starts at the present end of the list, so the first call cuts nothing off. The calls append to
  // the same list as v, which relies on the fresh action being the one at the current position.
  int at = int(v.size());
  for (int c : kStoredCurves) graphminibaseToParamf(&f.curves[c], &at);
  for (int s = 0; s < kBalanceSliders; ++s) put(v, f.sliders[kSlotBalanceShadows + s].val);
  put(v, f.channelBalance ? 1 : 0);
  // Limits the masks to the number readImage accepts; those beyond it are not recorded.
  const int masks = std::min(int(f.masks.size()), kMaxColourMasks);
  put(v, float(masks));
  for (int i = 0; i < masks; ++i) {
    const _colormaskrec& m = f.masks[size_t(i)];
    for (float x : {kLayout, m.color.r, m.color.g, m.color.b, float(m.useHue), float(m.useSat),
                    float(m.useLum), m.maskShift1.val, m.maskShift2.val, m.maskShift3.val, m.hueOffset.val})
      put(v, x);
    for (const _graphminibase* g : {&m.hueCurve, &m.satCurve, &m.lumCurve}) writeCurve(v, *g);
    put(v, m.rgbMode ? 1 : 0);
    put(v, m.rgbBalance ? 1 : 0);
  }
  put(v, f.sliders[kSlotGradientMap].val);
  put(v, f.gradMapReverse ? 1 : 0);
  put(v, float(f.gradMapSource));
  const int stops = std::clamp(f.mapGradient.count, 1, _gradientmini::kMaxStops);
  put(v, float(stops));
  for (int i = 0; i < stops; ++i) {
    const _gradstop& s = f.mapGradient.stops[i];
    for (float x : {s.value, s.pos, float(s.kind), s.r, s.g, s.b, s.a}) put(v, x);
  }
}

// Reads the whole record into a temporary image before changing a setting, so a damaged list
// returns false with the correction untouched. Numbers from the record are then clamped to their
// ranges.
bool _script::applyColorcorrection(const _action& a) const {
  if (!fraw) return false;
  _ccimage img;
  if (!readImage(a.fvals, img)) return false;
  _fraw& f = *fraw;
  f.blendMode = std::clamp(img.blendMode, 0, scriptlimits::kBlendModes - 1);
  f.relativeCurves = img.relativeCurves != 0 ? 1 : 0;
  f.target = img.target != 0 ? 1 : 0;
  for (int i = 0; i < 10; ++i) {
    _property& p = f.sliders[kFirstSliders[i]];
    p.val = clampSlider(p, img.first[i]);
  }
  // The flags are cleared first because the loops below only add to them. A group counts as used
  // as soon as one of its curves differs from the default.
  f.hsbUsed = f.hslUsed = f.rgbUsed = false;
  for (int c : kStoredCurves) f.curves[c] = img.curves[c];
  for (int c = kCurveRgbMaster; c <= kCurveRgbMaster + 3; ++c) f.rgbUsed |= !f.isGraphSetAsDefault(f.curves[c]);
  for (int c = kCurveHslHue; c <= kCurveHslHue + 2; ++c) f.hslUsed |= !f.isGraphSetAsDefault(f.curves[c]);
  for (int c = kCurveHsbHue; c <= kCurveHsbHue + 2; ++c) f.hsbUsed |= !f.isGraphSetAsDefault(f.curves[c]);
  for (int s = 0; s < kBalanceSliders; ++s) {
    _property& p = f.sliders[kSlotBalanceShadows + s];
    p.val = clampSlider(p, img.balance[s]);
  }
  f.channelBalance = img.channelBalance;
  f.masks = std::move(img.masks);
  // Shifts are clamped before the mask's graphs are precalculated, and the RGB graphs are prepared
  // just for masks in that mode.
  for (_colormaskrec& m : f.masks) {
    for (_property* p : {&m.maskShift1, &m.maskShift2, &m.maskShift3, &m.hueOffset}) p->val = clampSlider(*p, p->val);
    m.precalculateGraphs();
    if (m.rgbMode) m.precalcRgbGraphs();
  }
  // Selects the first mask, or -1 when the record has none.
  f.curMask = f.masks.empty() ? -1 : 0;
  _property& amount = f.sliders[kSlotGradientMap];
  amount.val = clampSlider(amount, img.mapAmount);
  f.gradMapReverse = img.mapReverse;
  f.gradMapSource = std::clamp(img.mapSource, 0, 8);
  f.mapGradient.count = img.map.count;
  std::copy(img.map.stops, img.map.stops + _gradientmini::kMaxStops, f.mapGradient.stops);
  // The colour is derived from the temperature slider, so this has to follow the slider loop
  // above. Its channels are scaled by 255 while alpha is not.
  const _rgbaf c = f.tempGradient.getRgbaf(f.sliders[kSlotTemperature].val);
  f.tempColor = {c.r * 255, c.g * 255, c.b * 255, c.a};
  f.recalc = 1;
  return true;
}

void _script::play_colorcorrection() {
  _trail trail("play_colorcorrection");
  if (!fraw) return;
  const _action& a = actions[size_t(pos)];
  // A damaged record, or a document colour correction does not open on,
  // replays nothing.
  _ccimage probe;
  // The record is tested before Start is called, so a damaged one does not open the correction at
  // all.
  if (!readImage(a.fvals, probe) || !fraw->Start()) return;
  applyColorcorrection(a);
  // The window shows the curves the replay set, as after opening a preset.
  if (scripthooks.showCorrectionCurves) scripthooks.showCorrectionCurves();
  // Ends as soon as the slices are complete. The fixed number of rounds keeps the loop from
  // running forever if tablesDone stops advancing.
  for (int i = 0; i < kTableTicks && fraw->tablesDone < kTableSlices; ++i) fraw->createTables();
  // With incomplete tables the replay gives up here, without calculating or confirming a result.
  if (fraw->tablesDone < kTableSlices) {
    fraw->disableEsc();
    return;
  }
  fraw->calculate(&fraw->mapGradient);
  fraw->confirm();
}
