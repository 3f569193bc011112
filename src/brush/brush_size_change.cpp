// Changing a brush's size: kept within 1 pixel and its limit, taking the
// double brush's partner along when it follows the size.
#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "brush/painting_engine.h"
#include "ui/redraw.h"

namespace {

void scaleSize(_property& size, float k) {
  size.min *= k;
  size.val *= k;
  if (size.val > size.max) size.val = size.max;
  if (size.val < 1) size.val = 1;
}

// The form the stroke engine scales for a brush.
_brform* formOf(const _brush& b) {
  const int n = numberOfBrforms < int(brformf.size()) ? numberOfBrforms : int(brformf.size());
  return b.formIndex >= 0 && b.formIndex < n ? &brformf[size_t(b.formIndex)] : brform;
}

}  // namespace

void _brush::sizeChange(float k, bool regenerate) {
  // k is limited by the painting brush, as drag resizing sees it.
  _brush& painting = brush ? *brush : *this;
  const float s = painting.size.val;
  const float limit = painting.size.max;
  if (s <= 0) return;
  if (s * k <= 1)
    k = 1 / s;
  else if (s * k > limit)
    k = limit / s;
  scaleSize(size, k);

  if (brush && brush->doubleOn && (brush->follow[kFollowSize - 1] || brush->sizeLinked) &&
      numberOfBrushes > 0 && !brushf.empty()) {
    int32_t& pc = brush->partnerCopy;
    if (pc < 0) pc = 0;
    if (pc > numberOfBrushes - 1) pc = numberOfBrushes - 1;
    if (pc < int(brushf.size())) {
      _brush& partner = brushf[size_t(pc)];
      scaleSize(partner.size, k);
      _brush* const main = brush;
      selectEngine(1, &partner, formOf(partner));
      partner.genVors();
      _brush* const back =
          currentBrush >= 0 && currentBrush < int(brushf.size()) ? &brushf[size_t(currentBrush)] : main;
      selectEngine(0, back, formOf(*back));
    }
  }
  size.val2 = size.val;
  if (regenerate) {
    if (isBristle && !makePreviewBlackNOWfl) genVors();
    markWndDirty(kWndBrush);
  }
}
