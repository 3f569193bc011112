#include "brush/brush_settings.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "brush/brush_globals.h"
#include "brush/brush_params.h"
#include "foundation/options.h"

namespace {

// The first texture and form of the library lists, by the names the packs
// keep (empty while the lists are empty).
std::wstring firstTextureName() { return texturef.empty() ? std::wstring() : texturef[0].relPath; }
std::wstring firstFormName() { return brformf.empty() ? std::wstring() : brformf[0].relPath; }

void applyParams(_brushsettings& s, bool fresh) {
  for (const _paramdef& d : kBrushParams) {
    _property& p = s.*d.member;
    p = fresh ? d.fresh : d.ctor;
    // The plain constructor also runs for program-wide objects before the
    // preferences exist, so only the reset reads them.
    if (fresh && d.limitFromPrefs) p.max = maxBrushSizePref();
  }
}

}  // namespace

float maxBrushSizePref() { return opt.maxBrushSize.val; }

const _paramdef* findBrushParam(const char* name) {
  for (const _paramdef& d : kBrushParams)
    if (std::strcmp(d.name, name) == 0) return &d;
  return nullptr;
}

void nanFixParam(_property& p) {
  if (std::isnan(p.val)) {
    p.val = p.max;
    p.min = 0.00001f;
  } else {
    if (std::isnan(p.min)) p.min = 0;
    if (p.val > p.max) p.val = p.max;
  }
  if (p.min > p.val) p.min = p.val;
}

_brushsettings::_brushsettings() {
  applyParams(*this, false);
  texPack.names.assign(1, firstTextureName());
  formsPack.names.assign(3, firstFormName());
}

void _brushsettings::resetToNewBrush() {
  _control keptCtrl[kControls];
  for (int i = 0; i < kControls; ++i) keptCtrl[i] = std::move(ctrl[i]);
  _graphminibase keptCurve = std::move(hardnessCurve);
  _gradientmini keptGrad = std::move(grad);
  std::wstring keptName = std::move(presetName);

  *this = _brushsettings();
  applyParams(*this, true);
  pickUp = 1;
  tipKind = 1;

  for (int i = 0; i < kControls; ++i) ctrl[i] = std::move(keptCtrl[i]);
  hardnessCurve = std::move(keptCurve);
  grad = std::move(keptGrad);
  presetName = std::move(keptName);
}

// Out of line, so that the sources copying brushes do not each compile them.
_brushsettings::_brushsettings(const _brushsettings&) = default;
_brushsettings::_brushsettings(_brushsettings&&) noexcept = default;
_brushsettings& _brushsettings::operator=(const _brushsettings&) = default;
_brushsettings& _brushsettings::operator=(_brushsettings&&) noexcept = default;
_brushsettings::~_brushsettings() = default;
