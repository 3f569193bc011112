/*
 * Resets a brush, copies settings between brushes, applies presets, recolours and scales opacity.
 * Copying is table-driven: kBrushParams covers the ranged parameters, kBody the other stored
 * fields, and a few fields outside both are copied by hand at the end. Applying a preset runs that
 * copy first and then rebuilds the falloff and the preview, which depend on the copied settings.
 * The bristle records are shared with the placement code, where vorsCount is the index of the last
 * bristle and -1 means there are none.
 */
#include "brush/brush.h"

#include <cstring>

#include "brush/bristles.h"
#include "brush/brush_body.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "library/brush_list_state.h"
#include "library/library_globals.h"
#include "ui/redraw.h"

namespace {

// The brush settings panel.
void redrawSettingsPanel() {
  markWndDirty(kWndBrush);
}

}  // namespace

_brush::_brush() {
  for (int i = 0; i < kControls; ++i) ctrl[i].id = i;
}

void _brush::init() {
  name = L"Brush";
  fileVersion = 230;
  isSeparator = 0;
  isFolder = 0;
  folder = -1;
  folderOpen = 1;
  mainBrush = -1;
  partner = -1;
  resetToNewBrush();
  formCacheId = -1;
  formCacheSize = -1.0f;
  textureChoice = 0;
  vorsSeed = 99999999;
  vorsCount = -1;
  group = 0;
  hotkey = _definekeybase();
}

void _brushtool::copyBrush(_brushsettings* from, _brushsettings* to) {
  if (from == to) return;
  for (const _paramdef& d : kBrushParams) {
    const _property& a = from->*d.member;
    _property& b = to->*d.member;
    if (d.copy == _paramcopy::whole) {
      b = a;
      continue;
    }
    // The destination keeps its own max here unless the row is marked rangeAndLimit.
    b.val = a.val;
    b.min = a.min;
    if (d.copy == _paramcopy::rangeAndLimit) b.max = a.max;
  }
  // Every other field a preset record stores, except the rows marked as
  // belonging to the brush itself (colours, partner, most follow flags).
  for (int row = 1; row <= kBodyRows; ++row) {
    // Rows count from 1, so kBody needs kBodyRows + 1 entries.
    const _bodyrow& r = kBody[size_t(row)];
    if (!r.copied) continue;
    switch (r.kind) {
      case _rowkind::u8: *static_cast<uint8_t*>(r.at(*to)) = *static_cast<uint8_t*>(r.at(*from)); break;
      case _rowkind::i32: *static_cast<int32_t*>(r.at(*to)) = *static_cast<int32_t*>(r.at(*from)); break;
      case _rowkind::f32: *static_cast<float*>(r.at(*to)) = *static_cast<float*>(r.at(*from)); break;
      case _rowkind::color: *static_cast<_rgbaf*>(r.at(*to)) = *static_cast<_rgbaf*>(r.at(*from)); break;
      case _rowkind::curve: to->hardnessCurve = from->hardnessCurve; break;
      case _rowkind::gradient:
        to->grad.count = from->grad.count;
        to->grad.flag = from->grad.flag;
        to->grad.name = from->grad.name;
        std::memcpy(to->grad.stops, from->grad.stops, sizeof(to->grad.stops));
        break;
      case _rowkind::formId: to->formIndex = from->formIndex; break;
      case _rowkind::iconId: to->iconIndex = from->iconIndex; break;
      case _rowkind::textureId: to->textureIndex = from->textureIndex; break;
      case _rowkind::gpuFlag: to->gpuFl = from->gpuFl; break;
      case _rowkind::ownStabiliser: to->followsGlobalStabilizer = from->followsGlobalStabilizer; break;
      case _rowkind::formPack: to->formsPack = from->formsPack; break;
      case _rowkind::texPackOn:
      case _rowkind::texPackNames: to->texPack = from->texPack; break;
      default: break;  // range rows above; the texture name follows the index
    }
  }
  for (int i = 0; i < kControls; ++i) to->ctrl[i] = from->ctrl[i];
  to->stab = from->stab;
  to->formsdvig = from->formsdvig;
  to->textureOffset[0] = to->textureOffset[1] = 0;
}

void _brush::copyBrush(_brush* from, _brush* to) { _brushtool::copyBrush(from, to); }

void _brush::changePreset(int i) {
  if (i < -1 || i >= int(presets.size())) return;
  curPreset = i;
  if (i == -1) {
    brtool.resetUndo[0] = *this;
    loadDefaultBrush();
  } else {
    // partnerPresets may be shorter than presets; the partner then keeps its settings while this
    // brush still changes.
    if (partner >= 0 && partner < int(brushf.size()) && i < int(partnerPresets.size())) {
      _brush& p = brushf[size_t(partner)];
      _brushtool::copyBrush(&partnerPresets[size_t(i)], &p);
      p.makeCircleFade();
      // Lives to the end of this block, so it spans the partner's preview and is gone before this
      // brush makes its own.
      const _lentengine lent(1, &p);
      p.makeBrushPreviewBlack(true);
    }
    _brushtool::copyBrush(&presets[size_t(i)], this);
    // Bristle placement builds the falloff table only when there is none, so a table from the old
    // settings would otherwise stay in use.
    makeCircleFade();
    makeBrushPreviewBlack(true);
  }
  redrawSettingsPanel();
}

// Returns 0 both for a control that is off and for one with no source ticked; bristleSizeConstant
// relies on that.
int _brush::numOfEnabledCtrl(int i) const {
  if (i < 0 || i >= kControls || ctrl[i].off) return 0;
  int n = 0;
  for (int k = 0; k < 9; ++k) n += ctrl[i].*kControlSources[k].flag ? 1 : 0;
  return n;
}

void _brush::setColor(_rgbaf c) {
  brushColor.r = c.r;
  brushColor.g = c.g;
  brushColor.b = c.b;
  // The alpha of c is ignored: the brush keeps its own.
  const _rgbaf paint{c.r, c.g, c.b, brushColor.a};
  colorCopy = paint;
  reservoirColor = paint;
  if (!vors) return;
  // The bound is inclusive because vorsCount is an index; at -1 the loop does nothing.
  for (int i = 0; i <= vorsCount; ++i) {
    vors[i].color = paint;
    if (gradientMode != -1) vors[i].second = paint;
    // Without a gradient the bristles' colour is the brush colour: it is
    // their own colour too, which the colour amount puts into every mark.
    if (gradientMode == -1) vors[i].own = paint;
  }
}

void _brush::opacityChange(float f) {
  // Limits the factor, not the result, so min below shrinks or grows by the same ratio. With val
  // 0.8, max 1 and f 1.5, f becomes 1.25, val 1, and a min of 0.2 becomes 0.25.
  if (opacity.val * f > opacity.max) f = opacity.max / opacity.val;
  opacity.val *= f;
  opacity.val2 = opacity.val;
  opacity.min *= f;
  redrawSettingsPanel();
}

void _brush::nanFix() {
  for (const _paramdef& d : kBrushParams)
    if (d.fix == _paramfix::nanFix) nanFixParam(this->*d.member);
}

// Out of line, as the settings' (brush_settings.cpp).
_brush::_brush(const _brush&) = default;
_brush::_brush(_brush&&) noexcept = default;
_brush& _brush::operator=(const _brush&) = default;
_brush& _brush::operator=(_brush&&) noexcept = default;
_brush::~_brush() = default;
