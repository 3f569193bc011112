// Solo and isolate view: entering and leaving them, the saved visibility,
// the dimmed layers isolate keeps following the current layer, and the
// visibility that files keep.
//
// Contents: helpers | solo | isolate | follow-up | real visibility
#include "document/solo_layer.h"

#include <algorithm>

#include "document/anim_frames.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/change.h"
#include "platform/platform_globals.h"
#include "ui/redraw.h"

// ---- Helpers -----------------------------------------------------------------

namespace {

// The drawing-script step of entering (slot's position) or leaving a view.
void recordStep(int code, bool entering, int position) {
  // Leaving a view records zeros, as only entering needs a target. The target is given by stacking
  // position, not by slot.
  noteLayerCommand(cd, {code, entering ? 1 : 0, entering ? position : 0});
}

bool inBundle(const _DOCUMENT& d, int slot) {
  return std::find(d.bundle.slots.begin(), d.bundle.slots.end(), slot) != d.bundle.slots.end();
}

bool validSlot(int slot) { return slot >= 0 && slot < kLayerSlots; }

// Whether the folder `folder` holds the layer in `slot`, at any depth.
bool folderHolds(const _DOCUMENT& d, int folder, int slot) {
  return d.layers[folder].isFolder && d.layerInFolder(slot, folder);
}

}  // namespace

// A view finds its document by its own address inside the array, so a copy kept elsewhere has no
// owner and its methods do nothing.
_DOCUMENT* _sololayer::owner() const {
  if (!doc) return nullptr;
  for (int i = 0; i < kDocumentCount; ++i)
    if (&doc[i].solo == this) return doc[i].layers ? &doc[i] : nullptr;
  return nullptr;
}

// Touches only the slots noted on entry; a layer added during solo keeps its own flag.
void _sololayer::restoreSaved(_DOCUMENT& d) const {
  for (const auto& [slot, flag] : savedVisible)
    if (validSlot(slot)) d.layers[slot].visible = flag;
}

void _sololayer::fullRedraw(_DOCUMENT& d, bool navigator) const {
  // Pending rebuild requests are dropped because everything is redone right here.
  d.rebuildUnder = 0;
  d.rebuildRefresh = 0;
  d.refresh();
  d.remakeUnderlayerInstant();
  d.canvas.drawSubImage();
  markWndDirty(9);
  if (navigator) markWndDirty(8);
}

// ---- Solo --------------------------------------------------------------------

void _sololayer::enterToSolo(int T) {
  _DOCUMENT* dp = owner();
  if (!dp || !validSlot(T)) return;
  _DOCUMENT& d = *dp;
  // Quick mask owns the layer stack while it is on; only leaving a view
  // already entered is allowed.
  if (d.quickMask.on && !soloOn) return;
  _layer* L = d.layers;
  // Solo on a visible layer while the view is on leaves it; on a hidden layer it moves the view
  // there.
  if (soloOn && L[T].visible) {
    exitFromSolo();
    return;
  }
  recordStep(kLayerOpSolo, true, L[T].arrange);
  // Moving to another target starts again from the flags saved at first entry. Saving anew would
  // record the layers hidden by solo as hidden by the user.
  if (soloOn) {
    restoreSaved(d);
  } else {
    savedVisible.assign(size_t(std::max(d.layersCount, 0)), {kNoLayer, 0});
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (s != kNoLayer) savedVisible[size_t(a)] = {s, L[s].visible};
    }
  }
  soloOn = 1;

  const bool targetInBundle = inBundle(d, T);
  const int targetBase = L[T].clipping ? d.clipFind(T) : kNoLayer;
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s == kNoLayer || L[s].isMask) continue;
    bool keep = false;
    if (!targetInBundle) {
      // Besides the target, this keeps its contents if it is a folder, the folders around it and
      // the layer it clips to.
      keep = s == T || (L[T].isFolder && d.layerInFolder(s, T)) || folderHolds(d, s, T) ||
             (targetBase != kNoLayer && s == targetBase);
    } else {
      keep = inBundle(d, s) || (L[T].isFolder && d.layerInFolder(s, T));
      // Each bundle member likewise keeps its enclosing folders and its clipping base.
      for (size_t i = 0; !keep && i < d.bundle.slots.size(); ++i) {
        const int m = d.bundle.slots[i];
        if (!validSlot(m)) continue;
        keep = folderHolds(d, s, m) || (L[m].clipping && d.clipFind(m) == s);
      }
    }
    // This loop only hides, so a kept layer that was already hidden stays hidden.
    if (!keep) L[s].visible = 0;
  }
  // Runs after the hiding loop, which could otherwise hide these layers again.
  showAnimLockedLayers(d);
  // With a single layer in the bundle, the target is shown even if it was hidden before.
  if (d.bundle.slots.size() == 1) L[T].visible = 1;
  fullRedraw(d, false);
}

void _sololayer::exitFromSolo() {
  _DOCUMENT* dp = owner();
  if (!dp || !soloOn) return;
  recordStep(kLayerOpSolo, false, 0);
  // savedVisible may keep its old entries, as it is read only while solo is on or during this
  // restore.
  soloOn = 0;
  restoreSaved(*dp);
  fullRedraw(*dp, false);
}

// ---- Isolate -----------------------------------------------------------------

void _sololayer::enterToIsolate(int X, bool forAnimation, bool redrawNow) {
  _DOCUMENT* dp = owner();
  if (!dp || !validSlot(X)) return;
  _DOCUMENT& d = *dp;
  if (d.quickMask.on && !isolateOn) return;
  animIsolate = forAnimation ? 1 : 0;
  // A call while isolate is on leaves it, whichever layer X names.
  if (isolateOn) {
    recordStep(kLayerOpIsolate, false, 0);
    isolateOn = 0;
    fullRedraw(d, true);
    return;
  }
  _layer* L = d.layers;
  recordStep(kLayerOpIsolate, true, L[X].arrange);
  isolateOn = 1;
  dimmed.assign(kLayerSlots, 0);

  // An X outside the bundle joins it, placed before the first member higher in the stack: with
  // members at positions 1 and 4, an X at 3 goes between them.
  if (X != d.currentLayer && !forAnimation && !inBundle(d, X)) {
    std::vector<int32_t>& b = d.bundle.slots;
    // The bundle stays in stacking order.
    auto at = std::find_if(b.begin(), b.end(), [&](int s) {
      return validSlot(s) && L[s].arrange > L[X].arrange;
    });
    b.insert(at, X);
    d.rebuildUnder = 0;
    d.rebuildRefresh = 0;
  }
  // Copied after X may have joined the bundle, so the isolated set includes it.
  isolated = d.bundle.slots;
  if (d.bundle.slots.size() == 1 && L[d.currentLayer].isFolder)
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (s != kNoLayer && d.layerInFolder(s, d.currentLayer)) isolated.push_back(s);
    }

  const bool xInBundle = inBundle(d, X);
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s == kNoLayer || L[s].isMask || L[s].isFolder || L[s].parent == X) continue;
    // An X in the bundle leaves all members undimmed; otherwise X alone stands out. The current
    // layer is cleared below in either case.
    if ((xInBundle && !inBundle(d, s)) || (!xInBundle && s != X)) dimmed[size_t(s)] = 1;
  }
  if (validSlot(d.currentLayer)) dimmed[size_t(d.currentLayer)] = 0;

  // Without redrawNow only the windows are marked, and the composite is left as it is.
  if (redrawNow) {
    fullRedraw(d, true);
  } else {
    markWndDirty(9);
    markWndDirty(8);
  }
}

void _sololayer::exitFromIsolate() {
  _DOCUMENT* dp = owner();
  if (!dp || !isolateOn) return;
  recordStep(kLayerOpIsolate, false, 0);
  isolateOn = 0;
  fullRedraw(*dp, true);
}

bool _sololayer::isLayerInStartbuf(int slot) const {
  return std::find(isolated.begin(), isolated.end(), slot) != isolated.end();
}

void _sololayer::onEndMoveOpacPolzun() {
  if (!isolateOn) return;
  if (_DOCUMENT* d = owner()) fullRedraw(*d, true);
}

// ---- Follow-up ------------------------------------------------------------------

void _sololayer::calcOnChangeLayerIso(bool force) {
  // Advances even when isolate is off, ahead of every early return.
  animTimer += float(FPSherz);
  if (!isolateOn) return;
  _DOCUMENT* dp = owner();
  if (!dp) return;
  _DOCUMENT& d = *dp;
  // The transform's preview owns the composite while it is shown.
  if (d.cut.active) return;
  isolateTimer += float(FPSherz);
  // Limits how often the layers are scanned: if FPSherz is 0.03, the fourth call reaches 0.12 and
  // goes on. A forced call skips the wait and restarts it.
  if (!force && isolateTimer < 0.1f) return;
  isolateTimer = 0;

  // Kept for comparison, so that the costly redraw happens only when some layer's dimming changed.
  const std::vector<int32_t> before = dimmed;
  dimmed.assign(kLayerSlots, 0);
  _layer* L = d.layers;
  for (int a = 0; a < d.layersCount; ++a) {
    const int s = d.findId(a);
    if (s == kNoLayer || L[s].isMask) continue;
    const int parent = L[s].parent;
    // Isolated layers and their direct children stay undimmed.
    if (isLayerInStartbuf(s) || (validSlot(parent) && isLayerInStartbuf(parent))) continue;
    dimmed[size_t(s)] = 1;
  }
  const int cur = d.currentLayer;
  if (validSlot(cur)) dimmed[size_t(cur)] = 0;
  // Once the current layer lies outside the isolated set, the set is dropped. The former members
  // are dimmed on the next pass, which then finds the difference and redraws.
  if (validSlot(cur) && !isLayerInStartbuf(cur)) {
    isolated.clear();
    if (L[cur].isFolder)
      for (int s = 0; s < kLayerSlots; ++s)
        if (d.layerInFolder(s, cur)) dimmed[size_t(s)] = 0;
  }
  for (int s = 0; s < kLayerSlots; ++s) {
    if (isLayerInStartbuf(s)) continue;
    // The earlier list may be shorter or empty; missing entries count as undimmed.
    const int was = size_t(s) < before.size() ? before[size_t(s)] : 0;
    if (was != dimmed[size_t(s)]) {
      fullRedraw(d, true);
      return;
    }
  }
}

// ---- Real visibility ---------------------------------------------------------------

bool _sololayer::getRealLayerVisible(int docIndex, int slot) {
  if (!doc || docIndex < 0 || docIndex >= kDocumentCount || !validSlot(slot)) return false;
  const _DOCUMENT& d = doc[docIndex];
  if (!d.layers) return false;
  // Solo overwrites the visible flags, so the saved ones are the real ones. A layer not noted on
  // entry falls through to its own flag, and isolate needs no case because it changes only dimmed.
  if (d.solo.soloOn)
    for (const auto& [s, flag] : d.solo.savedVisible)
      if (s == slot) return flag != 0;
  return d.layers[slot].visible != 0;
}
