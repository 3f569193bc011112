// Gradient presets: bindings, new and deleted presets, handing them over.
#include "panels/gradients/gradient_presets.h"

#include <algorithm>

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/gradients.h"
#include "foundation/strings.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/shader_shapes.h"
#include "library/gradient_library.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "selection/fills.h"
#include "ui/interface.h"
#include "ui/redraw.h"
#include "ui/ui_globals.h"
#include "ui/window_ids.h"
#include "ui/wnd.h"

namespace {

// Parts of kinds 1..7 (and 11..17) as bits: hue 1, saturation 2, brightness 4.
constexpr int kParts[8] = {0, 1, 3, 5, 2, 6, 4, 7};

// Finds the kind in 1..7 whose kParts entry equals the mask. The table holds each mask from 1 to 7
// once, so the fallback 7 is reached only by a mask outside that range; gradientKindAfter sorts
// out 0 beforehand.
int kindOfParts(int bits) {
  for (int k = 1; k <= 7; k++)
    if (kParts[k] == bits) return k;
  return 7;
}

}  // namespace

bool gradientKindTakes(int kind, int part) {
  const int k = kind % 10;
  // The remainder folds 11..17 onto 1..7, while kinds 10 and 20 leave 0 and are refused. Kind 13
  // gives k = 3 with mask 5, so hue and brightness are taken and saturation is not.
  if (kind <= 0 || k < 1 || k > 7 || part < kBindH || part > kBindB) return false;
  return (kParts[k] >> (part - kBindH)) & 1;
}

int gradientKindAfter(int kind, int button) {
  if (button == kBindOff) return 0;
  if (button == kBindMain) return 7;
  if (button == kBindSecond) return 17;
  const int family = kind >= 10 ? 10 : 0, k = kind - family;
  // An unbound kind has no family to change, so H, S and B leave it as it is.
  if (kind == 0 || k < 1 || k > 7 || button < kBindH || button > kBindB) return kind;
  // Kind 12 has mask 3; pressing B flips bit 4, giving 7 and so kind 17. Kind 1 with H would give
  // 0, so the kind is returned unchanged.
  const int bits = kParts[k] ^ (1 << (button - kBindH));
  return bits == 0 ? kind : family + kindOfParts(bits);
}

int newGradientPreset(int from) {
  _gradientmini g;
  if (from >= 0 && size_t(from) < grmini.size()) {
    g.count = grmini[size_t(from)].count;
    // The whole stop array is copied into a local preset, so growing grmini later cannot disturb
    // the source while it is read.
    std::copy(grmini[size_t(from)].stops, grmini[size_t(from)].stops + _gradientmini::kMaxStops, g.stops);
  } else {
    // No preset to copy: black to white.
    g.count = 2;
    g.stops[0] = _gradstop{};
    g.stops[0].a = 1;
    g.stops[1] = g.stops[0];
    g.stops[1].r = g.stops[1].g = g.stops[1].b = 1, g.stops[1].pos = 1;
  }
  // Starting at 0 makes the new ordering number at least 1, even for an empty list.
  int32_t top = 0;
  for (const _gradientmini& p : grmini) top = std::max(top, p.flag);
  g.flag = top + 1;
  g.name = createRandomName(L".dat");
  // Saving comes before the push, so a failed write leaves the list and its textures untouched.
  if (!g.save()) return -1;
  grmini.push_back(g);
  grmini.back().initTexture();
  grmini.back().makeTexture();
  if (gradientListsReloaded) gradientListsReloaded();
  return int(grmini.size()) - 1;
}

bool isBareGradientName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

bool deleteGradientPreset(int i) {
  // A separator in the name would lead the path out of the Gradients folder, so such a name is
  // refused before any path is built.
  if (i <= 0 || size_t(i) >= grmini.size() || !isBareGradientName(grmini[size_t(i)].name)) return false;
  if (!appPath(L"Gradients/" + grmini[size_t(i)].name)) return false;
  myDeleteFile(strPath);
  reloadGradients();
  return true;
}

// An index outside the list changes nothing, and neither does an opener whose target, brush or
// irf, is null.
void applyGradientPreset(int opener, int preset) {
  if (preset < 0 || size_t(preset) >= grmini.size()) return;
  const _gradientmini& g = grmini[size_t(preset)];
  if (opener == kOpenerBrush && brush) {
    brush->gradientSetting = preset;
    brush->grad.count = g.count;
    std::copy(g.stops, g.stops + _gradientmini::kMaxStops, brush->grad.stops);
    markWndDirty(0);
  } else if (opener == kOpenerGradientTool) {
    gradglob.gradient = preset;
    markWndDirty(18);
  } else if (opener == kOpenerSliders && irf) {
    // Only the colours: the interface gradient is no preset of the list.
    _gradientmini& ui = irf->sliderGradient;
    // The clamp keeps the count within the stop array.
    ui.count = std::clamp(g.count, int32_t(0), int32_t(_gradientmini::kMaxStops));
    std::copy(g.stops, g.stops + _gradientmini::kMaxStops, ui.stops);
    // Back to the preferences dialog that opened the panel.
    if (wnd) {
      const _wnd& settings = wnd[kWndSettings];
      showMenuWnd(kWndSettings, int(settings.x), int(settings.y));
    }
    for (int i = 0; i < kWindowCount; i++) markWndDirty(i);
    // The texture is built from sliderGradient, so this must follow the copying of the stops.
    shirf.createSlidersGradTexture(irf->sliderGradient);
  }
}
