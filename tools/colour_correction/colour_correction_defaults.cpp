// The default colour-correction bundles, written into the assembled data
// folder argv[1]:
//   ccor.cvncc   presets: Warm, Cool, Punchy contrast, Faded, Sepia, Night;
//   ccorm.cvnccm colour masks: Skin, Sky, Foliage, Reds.
// Each setting below is a slider slot and its value (0.5 neutral).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "brush/curves.h"
#include "colourcorrection/fraw.h"
#include "colourcorrection/fraw_files.h"
#include "platform/safe_save.h"

namespace {

struct _presetdef {
  const wchar_t* name;
  std::vector<std::pair<int, float>> slots;
  bool sepiaMap = false;
};

const _presetdef kPresets[] = {
    {L"Warm", {{kSlotTemperature, 0.62f}, {kSlotTint, 0.53f}, {kSlotHighlights, 0.54f}}},
    {L"Cool", {{kSlotTemperature, 0.36f}, {kSlotTint, 0.48f}, {kSlotShadows, 0.46f}}},
    {L"Punchy contrast", {{kSlotContrast, 0.68f}, {kSlotHslSaturation, 0.6f}, {kSlotFinalSaturation, 0.58f}}},
    {L"Faded", {{kSlotContrast, 0.38f}, {kSlotShadows, 0.62f}, {kSlotHslSaturation, 0.4f}}},
    {L"Sepia", {{kSlotGradientMap, 0.85f}, {kSlotContrast, 0.55f}}, true},
    {L"Night", {{kSlotBrightness, 0.36f}, {kSlotTemperature, 0.3f}, {kSlotHslSaturation, 0.38f},
                {kSlotBalanceShadows + 2, 0.6f}}},
};

struct _maskdef {
  const wchar_t* name;
  float r, g, b;     // swatch
  float hue, width;  // centre and half width of the hue selection, 0..1
};

const _maskdef kMasks[] = {
    {L"Skin", 0.93f, 0.72f, 0.58f, 0.07f, 0.06f},
    {L"Sky", 0.45f, 0.7f, 0.95f, 0.58f, 0.09f},
    {L"Foliage", 0.35f, 0.65f, 0.25f, 0.3f, 0.1f},
    {L"Reds", 0.9f, 0.15f, 0.15f, 0.02f, 0.04f},
};

// A selection curve of one bump: weight 1 at the centre (curve y is stored
// downward: y 0 is weight 1), falling to 0 at centre -+ width.
void bump(_graphminibase& c, float centre, float width) {
  const double a = std::max(0.0, double(centre - width)), b = std::min(1.0, double(centre + width));
  setCurve(c, {curvePoint(0, 1), curvePoint(a, 1), curvePoint(centre, 0), curvePoint(b, 1), curvePoint(1, 1)});
}

bool write(const std::string& path, const std::vector<ccfiles::_bundleelement>& elements) {
  const std::wstring wide(path.begin(), path.end());
  if (writeFileThroughTemporary(wide, ccfiles::bundleBytes(elements))) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DEFAULTS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<ccfiles::_bundleelement> presets, masks;
  int serial = 100000001;
  for (const _presetdef& p : kPresets) {
    _fraw f;
    f.sliders[kSlotOpacity].val = 1;
    f.sliders[kSlotGradientMap].val = 0;
    for (const auto& [slot, value] : p.slots) f.sliders[slot].val = value;
    if (p.sepiaMap) {
      _gradientmini& g = f.mapGradient;
      g.count = 2;
      g.stops[0] = _gradstop{};
      g.stops[0].r = 0.16f, g.stops[0].g = 0.09f, g.stops[0].b = 0.04f, g.stops[0].a = 1, g.stops[0].pos = 0;
      g.stops[1] = _gradstop{};
      g.stops[1].r = 1.0f, g.stops[1].g = 0.93f, g.stops[1].b = 0.78f, g.stops[1].a = 1, g.stops[1].pos = 1;
    }
    presets.push_back({std::wstring(p.name) + L"_" + std::to_wstring(serial++) + L".dat", f.presetBytes(p.name)});
  }
  for (const _maskdef& m : kMasks) {
    _colormaskrec r;
    r.name = m.name;
    r.color = _rgbaf{m.r, m.g, m.b, 1};
    r.useHue = true;
    bump(r.hueCurve, m.hue, m.width);
    ccfiles::_bundleelement& e = masks.emplace_back();
    e.name = std::wstring(m.name) + L"_" + std::to_wstring(serial++) + L".dat";
    r.writeRecord(e.bytes);
  }
  const bool ok = write(dir + "/ccor.cvncc", presets) && write(dir + "/ccorm.cvnccm", masks);
  return ok ? 0 : 1;
}
