// The document's selection: the outline, the bounds, the commit that records
// every change of the mask as one undo step, and the commands over the whole
// mask (select all, reselect, invert, deselect, selection from a layer).
//
// A command never edits the mask in place while it may fail: it builds a new
// buffer, installs it as `selection`, commits, and only then frees the old one.
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "document/layer_internal.h"
#include "foundation/colours.h"
#include "foundation/tool_ids.h"
#include "history/undo_records.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "selection/selection_globals.h"
#include "selection/selection_ops.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "ui/redraw.h"

// Turns each whole-mask command into a new byte buffer and takes it through one path:
// installSelection swaps it in, ctrlzSelectionStandart_rect writes the undo record, and
// prepareSelectRect rebuilds the outline and sends the mask to the textures. Where modifiers
// apply, combineWithOld merges the old mask in before the swap. A commit whose new mask is all
// zero ends with `selection` null and selectionActive 0. Reselect and selectDisable write their
// undo records directly, because one has no old mask and the other no new one.
_selopt selopt;
_selkeys selkeys;
_rectd lassoPendingRect{-1, 0, 0, 0};
uint8_t lassoErase = 0;

namespace {

// The outline keeps 16-bit coordinates.
constexpr int kOutlineLimit = 65535;

}  // namespace

// Only iargs[0] is filled here, so a caller with further arguments puts them in iargs[1] onwards
// before the call, as selectOnLayerCtrl does. Without a script nothing is recorded.
void recordSelectStep(int operation) {
  if (!script) return;
  script->iargs[0] = operation;
  script->addRecord(kActionSelect);
}

// ======== Outline ===================================================================

void _DOCUMENT::prepareSelectRect(int x1, int y1, int x2, int y2) {
  // The whole outline is dropped but only edges inside the rectangle are collected again, so the
  // rectangle must cover every part of the mask that should keep an outline.
  const int W = canvas.width, H = canvas.height;
  selectionOutline.clear();
  selectionOutline.shrink_to_fit();
  selectionOutlineCount = 0;
  x1 = std::max(0, x1), y1 = std::max(0, y1);
  x2 = std::min(W, x2), y2 = std::min(H, y2);
  // x + 1 and y + 1 reach W and H, so a canvas up to the limit still fits 16 bits. A larger one
  // gets no outline, while its mask still goes to the textures.
  if (selection && W <= kOutlineLimit && H <= kOutlineLimit) {
    const uint8_t* m = selection;
    auto inside = [m, W](int x, int y) { return m[size_t(y) * W + x] > kOutlineThreshold; };
    for (int y = y1; y < y2; ++y) {
      const uint8_t* row = m + size_t(y) * W;
      for (int x = x1; x < x2; ++x) {
        if (row[x] <= kOutlineThreshold) continue;
        const auto ux = uint16_t(x), uy = uint16_t(y);
        const auto ux1 = uint16_t(x + 1), uy1 = uint16_t(y + 1);
        // Each side that borders the canvas edge or a pixel at or below the threshold adds one
        // segment. A lone pixel at (3, 5) gives (3,5)-(4,5), (3,5)-(3,6), (4,5)-(4,6) and
        // (3,6)-(4,6). The edge tests come first, so `inside` is never asked for a pixel off the
        // canvas.
        if (y == 0 || !inside(x, y - 1)) selectionOutline.push_back({ux, uy, ux1, uy});
        if (x == 0 || !inside(x - 1, y)) selectionOutline.push_back({ux, uy, ux, uy1});
        if (x + 1 == W || !inside(x + 1, y)) selectionOutline.push_back({ux1, uy, ux1, uy1});
        if (y + 1 == H || !inside(x, y + 1)) selectionOutline.push_back({ux, uy1, ux1, uy1});
      }
    }
  }
  selectionOutlineCount = int32_t(selectionOutline.size());
  if (x1 == 0 && y1 == 0 && x2 == W && y2 == H)
    shad.copyMdatToTextures(0, -1, 0, 0);
  else
    shad.copyMdatToTextures(x1, y1, x2, y2);
  markWndDirty(18);
}

void _DOCUMENT::prepareSelect() { prepareSelectRect(0, 0, canvas.width, canvas.height); }

// ======== Bounds ====================================================================

_rectd _DOCUMENT::getSelectRect(_rectd r) const {
  const int W = canvas.width, H = canvas.height;
  r.x1 = std::max(0, r.x1), r.y1 = std::max(0, r.y1);
  r.x2 = std::min(W, r.x2), r.y2 = std::min(H, r.y2);
  // The result for an empty mask or range: x1 is not below x2 on a canvas at least one pixel wide,
  // which is how selectRect recognises it.
  _rectd out{W, H, 1, 1};
  if (!selection || r.x1 >= r.x2 || r.y1 >= r.y2) return out;
  // Each row is scanned only up to the best bound found so far.
  int minX = r.x2, maxX = r.x1 - 1;
  for (int y = r.y1; y < r.y2; ++y) {
    const uint8_t* row = selection + size_t(y) * W;
    for (int x = r.x1; x < minX; ++x)
      if (row[x]) {
        minX = x;
        break;
      }
    for (int x = r.x2 - 1; x > maxX; --x)
      if (row[x]) {
        maxX = x;
        break;
      }
  }
  if (maxX < minX) return out;
  auto rowHas = [&](int y) {
    const uint8_t* row = selection + size_t(y) * W;
    for (int x = minX; x <= maxX; ++x)
      if (row[x]) return true;
    return false;
  };
  // The column scan has found at least one non-zero byte by now, so both row searches are sure to
  // stop inside the range.
  int minY = r.y1, maxY = r.y2 - 1;
  while (!rowHas(minY)) ++minY;
  while (!rowHas(maxY)) --maxY;
  return {minX, minY, maxX + 1, maxY + 1};
}

_rectd _DOCUMENT::getSelectRect() const { return getSelectRect({0, 0, canvas.width, canvas.height}); }

void _DOCUMENT::getSelectedRect(int& x1, int& y1, int& x2, int& y2, int& width, int& height) const {
  const _rectd r = getSelectRect();
  x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
  width = x2 - x1, height = y2 - y1;
}

// ======== Commit ====================================================================

namespace {

// First and last non-zero byte of mask[from, to); first = -1 when none.
void nonZeroSpan(const uint8_t* mask, int64_t from, int64_t to, int64_t& first, int64_t& last) {
  first = -1, last = -1;
  for (int64_t i = from; i < to; ++i)
    if (mask[i]) {
      first = i;
      break;
    }
  if (first < 0) return;
  for (int64_t i = to - 1; i >= first; --i)
    if (mask[i]) {
      last = i;
      break;
    }
}

}  // namespace

// Expects `selection` to hold the new mask already and `old` the previous one or null. Returns
// true when the new mask has no non-zero byte in [from, to); both buffers are then freed, and the
// caller must not touch them. On false, `old` still belongs to the caller. The range must cover
// all non-zero bytes of the new mask, since bytes outside it are not looked at.
bool _DOCUMENT::ctrlzSelectionStandart_rect(uint8_t* old, int64_t from, int64_t to) {
  const int64_t total = int64_t(canvas.width) * canvas.height;
  from = std::clamp<int64_t>(from, 0, total);
  to = std::clamp<int64_t>(to, from, total);
  int64_t first = -1, last = -1;
  if (selection) nonZeroSpan(selection, from, to, first, last);
  int64_t oldFirst = -1, oldLast = 0;
  if (old) {
    nonZeroSpan(old, 0, total, oldFirst, oldLast);
    if (oldFirst < 0) oldLast = 0;
  }
  if (first < 0) {
    if (old) {
      // With nothing left selected, the old mask fills the first range and the second is 0, 0, the
      // same form selectDisable uses. The record is written before the buffer is freed.
      ctrlz.selection(int(oldFirst), int(oldLast + 1), old, 0, 0, old);
      delete[] old;
    }
    delete[] selection;
    selection = nullptr;
    selectionActive = 0;
    selectionOutline.clear();
    selectionOutlineCount = 0;
    markWndDirty(18);
    return true;
  }
  // Without an old mask the second range is -1, 1 with a null pointer, as in Reselect.
  if (old)
    ctrlz.selection(int(first), int(last + 1), selection, int(oldFirst), int(oldLast + 1), old);
  else
    ctrlz.selection(int(first), int(last + 1), selection, -1, 1, nullptr);
  return false;
}

bool _DOCUMENT::ctrlzSelectionStandart(uint8_t* old) {
  return ctrlzSelectionStandart_rect(old, 0, int64_t(canvas.width) * canvas.height);
}

// Takes ownership of `fresh`, a buffer of canvas size. `change` limits the outline and texture
// update, while from and to are the byte range searched for the new span. Returns false when the
// new mask turned out empty; the commit has then freed both buffers, so `old` is deleted here only
// on the other path.
bool _DOCUMENT::installSelection(uint8_t* fresh, _rectd change, int64_t from, int64_t to) {
  uint8_t* old = selection;
  selection = fresh;
  if (ctrlzSelectionStandart_rect(old, from, to)) return false;
  delete[] old;
  selectionActive = 1;
  prepareSelectRect(change.x1, change.y1, change.x2, change.y2);
  return true;
}

// ======== Commands ==================================================================

void _DOCUMENT::selectAll() {
  if (!isOpen()) return;
  recordSelectStep(2);
  cut.outlineHidden = 0;
  const size_t n = size_t(canvas.width) * canvas.height;
  // At least one byte is allocated, so a canvas with no pixels still gets a valid pointer.
  auto* fresh = new uint8_t[std::max<size_t>(n, 1)];
  std::memset(fresh, 255, n);
  installSelection(fresh, {0, 0, canvas.width, canvas.height}, 0, int64_t(n));
}

void _DOCUMENT::Reselect() {
  if (!isOpen() || selection || !ctrlz.bufs) return;
  cut.outlineHidden = 0;
  const int64_t n = int64_t(canvas.width) * canvas.height;
  auto qualifies = [&](const _ctrlzbuf& b) {
    // The end bound v[0] may not exceed the current canvas, so the copy below stays inside the new
    // buffer, and a negative start is refused for the same reason.
    return b.kind == kUndoSelection && b.v[2] >= 0 && !(b.v[3] == 0 && b.v[1] == 0) && b.v[0] <= n;
  };
  int found = -1;
  // Records before the current undo position are tried first, nearest first; only if none
  // qualifies does the search go on upwards from the position itself.
  for (int i = ctrlz.pos - 1; i >= ctrlz.oldest && found < 0; --i)
    if (qualifies(ctrlz.bufs[i])) found = i;
  for (int i = ctrlz.pos; i <= ctrlz.top && i < _ctrlz::recordCount && found < 0; ++i)
    if (qualifies(ctrlz.bufs[i])) found = i;
  if (found < 0) return;
  const _ctrlzbuf& b = ctrlz.bufs[found];
  // Zeroed, because the record holds only the bytes from v[2] up to v[0]; the rest must read as
  // unselected.
  auto* fresh = new uint8_t[size_t(std::max<int64_t>(n, 1))]();
  const int64_t len = std::max<int64_t>(0, int64_t(b.v[0]) - b.v[2]);
  if (b.data && len > 0) std::memcpy(fresh + b.v[2], b.data, size_t(len));
  int64_t first = -1, last = -1;
  // The span is measured again on the copied bytes, and a mask with nothing in it is dropped
  // before any state changes.
  nonZeroSpan(fresh, 0, n, first, last);
  if (first < 0) {
    delete[] fresh;
    return;
  }
  selection = fresh;
  ctrlz.selection(int(first), int(last + 1), selection, -1, 1, nullptr);
  selectionActive = 1;
  prepareSelect();
  recordSelectStep(14);
}

void _DOCUMENT::selectionInvert() {
  cut.outlineHidden = 0;
  if (!selectionActive || !selection) return;
  recordSelectStep(3);
  const size_t n = size_t(canvas.width) * canvas.height;
  auto* fresh = new uint8_t[std::max<size_t>(n, 1)];
  // Partial coverage is mirrored, so 100 becomes 155. A fully selected canvas turns into all
  // zeros, and the commit then leaves no selection.
  for (size_t i = 0; i < n; ++i) fresh[i] = uint8_t(255 - selection[i]);
  installSelection(fresh, {0, 0, canvas.width, canvas.height}, 0, int64_t(n));
}

void _DOCUMENT::selectDisable() {
  cut.outlineHidden = 0;
  // While cut.active is set the selection stays as it is.
  if (!selectionActive || cut.active) return;
  if (selection) {
    int64_t first = -1, last = -1;
    nonZeroSpan(selection, 0, int64_t(canvas.width) * canvas.height, first, last);
    // The undo record is given the mask's bytes, so this must come before the delete below.
    ctrlz.selection(int(first), int(last + 1), selection, 0, 0, selection);
  }
  selectionActive = 0;
  delete[] selection;
  selection = nullptr;
  selectionOutline.clear();
  selectionOutlineCount = 0;
  markWndDirty(18);
}

// Adding 200 and 100 stops at 255; subtracting 50 from an old 200 leaves 150; intersecting 128
// with 128 multiplies the coverages and gives 64.
uint8_t combineMasks(int how, uint8_t fresh, uint8_t old) {
  switch (how) {
    case kCombineAdd: return uint8_t(std::min(255, fresh + old));
    case kCombineSubtract: return old > 0 ? uint8_t(std::max(0, old - fresh)) : 0;
    case kCombineIntersect: return uint8_t(int(float(old) / 255.f * fresh + 0.5f));
    default: return fresh;
  }
}

void combineWithOld(uint8_t* fresh, const uint8_t* old, size_t n, int how) {
  if (!old || how == kCombineReplace) return;
  for (size_t i = 0; i < n; ++i) fresh[i] = combineMasks(how, fresh[i], old[i]);
}

int combineOfModifiers(bool shift, bool alt) {
  // Both keys are tested first, since either single test below would also match.
  if (shift && alt) return kCombineIntersect;
  if (shift) return kCombineAdd;
  if (alt) return kCombineSubtract;
  return kCombineReplace;
}

void _DOCUMENT::selectOnLayerCtrl(int slot, bool shift, bool alt) {
  if (!isOpen() || slot < 0 || slot >= kLayerSlots || layers[slot].arrange < 0) return;
  if (script) {
    script->iargs[1] = layers[slot].id;
    script->iargs[2] = shift;
    script->iargs[3] = alt;
  }
  recordSelectStep(0);
  cut.outlineHidden = 0;
  const int W = canvas.width, H = canvas.height;
  const size_t n = size_t(W) * H;
  const _layer& l = layers[slot];
  auto* fresh = new uint8_t[std::max<size_t>(n, 1)];
  const uint8_t empty = l.isMask ? (l.maskBlack ? 0 : 255) : 0;
  bool any = false;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Canvas positions become layer grid positions by adding the layer offset. A null pixel
      // counts as alpha 0, or as the background value on a mask layer.
      const uint8_t* p = layerGridPixel(l, x + l.offsetX, y + l.offsetY);
      uint8_t v;
      if (!l.isMask)
        v = p ? p[3] : 0;
      else
        v = p && p[3] ? uint8_t(getGammacor(p)) : empty;
      fresh[size_t(y) * W + x] = v;
      any |= v != 0;
    }
  // Tested before combining, so a layer without any coverage deselects whichever modifiers are
  // held.
  if (!any) {
    delete[] fresh;
    selectDisable();
    return;
  }
  combineWithOld(fresh, selection, n, combineOfModifiers(shift, alt));
  installSelection(fresh, {0, 0, W, H}, 0, int64_t(n));
}

int combineOfTool(int tool) {
  switch (tool) {
    case kToolWandAdd: case kToolRectSelectAdd: case kToolLassoAdd: return kCombineAdd;
    case kToolWandSubtract: case kToolRectSelectSubtract: case kToolLassoSubtract:
      return kCombineSubtract;
    case kToolWandIntersect: case kToolRectSelectIntersect: case kToolLassoIntersect:
      return kCombineIntersect;
    default: return kCombineReplace;
  }
}
