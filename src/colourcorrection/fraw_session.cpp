// Opening and closing colour correction: the draft document in a free
// slot, confirm onto the source document and cancel, and the section resets.
#include <algorithm>
#include <atomic>
#include <vector>

#include "colourcorrection/fraw.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "platform/message_boxes.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/redraw.h"
#include "ui/window_ids.h"

_frawhooks frawHooks;

namespace {

// The fence keeps the flag's write ahead of the memory operations that follow it in this thread.
void raise(int32_t& flag) {
  flag = 1;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The first document slot 1..9 that is not open, or -1.
int freeDocumentSlot() {
  if (!doc) return -1;
  for (int i = 1; i <= 9; ++i)
    if (!doc[i].isOpen()) return i;
  return -1;
}

void refuse(const wchar_t* text) { MessageBoxMy(0, text, L"Color correction", 0); }

}  // namespace

bool _fraw::newDraftDoc(int width, int height) {
  const int slot = freeDocumentSlot();
  if (slot < 0) return false;
  // The draft becomes the current document here. A caller that fails afterwards needs deleteDraft
  // to bring cd back to the source; when no slot is free, cd is left alone.
  cd = slot;
  _DOCUMENT& d = doc[slot];
  d.init(width, height, 1);
  d.name = L"Color correction";
  draftDoc = slot;
  d.refresh();
  for (int w : {kWndTopMenu, kWndNavigator, kWndLayers, kWndUp}) markWndDirty(w);
  return true;
}

bool _fraw::createAndCopyNewDoc() {
  const _DOCUMENT& src = doc[srcDoc];
  // At least one pixel a side: a 3000 x 2 canvas at scale 0.25 gives 750 x 1.
  const int w = std::max(1, int(float(src.canvas.width) * previewScale));
  const int h = std::max(1, int(float(src.canvas.height) * previewScale));
  if (!newDraftDoc(w, h)) return false;
  _DOCUMENT& d = doc[draftDoc];
  // Nothing is painted on the draft.
  freeStrokeBuffer(d.ldataf);
  // The draft lives on until deleteDraft, so it must not keep pointers to freed memory.
  d.ldataf = nullptr;
  freeStrokeMask(d.strokeMask);
  d.strokeMask = nullptr;
  d.bundle.reset();
  d.centerCanvas();
  return true;
}

void _fraw::deleteDraft() {
  // The comparison with srcDoc keeps the source from ever being deleted as a draft. Since draftDoc
  // is -1 afterwards, a second call just sets cd again.
  if (doc && draftDoc >= 1 && draftDoc < kDocumentCount && draftDoc != srcDoc && doc[draftDoc].isOpen())
    doc[draftDoc].deleteDoc();
  draftDoc = -1;
  if (doc && srcDoc >= 0 && srcDoc < kDocumentCount) cd = srcDoc;
}

bool _fraw::Start() {
  if (running || !doc || cd < 1 || cd >= kDocumentCount) return false;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || d.colorMode != 0) return false;
  _trail trail("Start");
  // Checked before the prepare hook and the tables, so a full set of slots is refused before
  // anything has been changed.
  if (freeDocumentSlot() < 0) {
    refuse(L"All nine document slots are in use: close a document to open colour correction.");
    return false;
  }
  if (frawHooks.prepare && !frawHooks.prepare(d)) return false;
  if (!prepareTables()) {
    refuse(L"There is not enough memory for colour correction.");
    return false;
  }
  running = true;
  // Masks are cleared on the first start only; later sessions find the earlier ones again, while
  // sliders, curves and preset start afresh each time.
  if (!startedOnce) {
    masks.clear();
    curMask = activeMaskGraph = -1;
    startedOnce = true;
  }
  section = 0;
  blendMode = 0;
  resetPolzuns();
  createPresetsList();
  curPreset = -1;
  target = 0;
  // 0.5 is the neutral position that isSectionChanged compares with; the gradient map is neutral
  // at 0 instead.
  for (_property& p : sliders) p.val = 0.5f;
  sliders[kSlotOpacity].val = 1;
  sliders[kSlotGradientMap].val = 0;
  {
    // The first slider now stands at 0.5, so its colour comes from the middle of the gradient,
    // scaled from 0..1 to 0..255, as setPolzunParam does when that slider moves.
    const _rgbaf c = tempGradient.getRgbaf(0.5f);
    tempColor = _rgbaf{c.r * 255, c.g * 255, c.b * 255, 1};
  }
  setDefaultGraphs();
  previewScale = chooseScale(previewScale, d.canvas.width, d.canvas.height);
  // Must be recorded before createAndCopyNewDoc moves cd to the draft; makeData and deleteDraft
  // both rely on it.
  srcDoc = cd;
  if (d.bundle.slots.size() <= 1 && d.layers[d.currentLayer].isFolder) d.autoAddSingleFolderToBundle();
  if (!createAndCopyNewDoc() || !makeData()) {
    // Also returns cd to the source document, whichever of the two steps failed.
    deleteDraft();
    releaseDraftBuffers();
    running = false;
    refuse(L"There is not enough memory for the colour-correction preview.");
    return false;
  }
  if (frawHooks.opened) frawHooks.opened();
  // Shows the uncorrected pixels at once; the raised recalc marks the correction as still to be
  // computed.
  createAndDrawRenderData(srcBuf);
  raise(recalc);
  return true;
}

void _fraw::confirm() {
  if (!running) return;
  _trail trail("confirm");
  // The settings may have changed since the last recompute.
  if (recalc) calculate(&mapGradient);
  // Comes before the layers are written, so that cd is on the source document again.
  deleteDraft();
  if (doc && srcDoc >= 0 && srcDoc < kDocumentCount && doc[srcDoc].isOpen()) {
    _DOCUMENT& d = doc[srcDoc];
    applyToLayers(d);
    d.remakeUnderlayerInstant();
    d.refresh();
    if (frawHooks.upload) frawHooks.upload(d);
    if (script) {
      script->iargs.assign(2, 0);
      script->iargs[0] = target;
      script->iargs[1] = blendMode;
      // Cleared first, so that the record holds exactly one value per slider, in array order.
      script->fargs.clear();
      for (const _property& p : sliders) script->fargs.push_back(p.val);
      script->addRecord(kActionColourCorrection);
    }
  }
  running = false;
  // Does the rest of the closing; its own deleteDraft finds no draft any more.
  disableEsc();
}

// Closes without touching the layers, which makes it the cancel path; confirm ends here too, after
// applying.
void _fraw::disableEsc() {
  _trail trail("disableEsc");
  markWndDirty(kWndTopMenu);
  if (frawHooks.closed) frawHooks.closed();
  releaseDraftBuffers();
  deleteDraft();
  running = false;
  // deleteDraft has made the source current again, so this redraws the source.
  if (doc && cd >= 0 && cd < kDocumentCount && doc[cd].isOpen()) {
    doc[cd].refresh();
    if (frawHooks.upload) frawHooks.upload(doc[cd]);
  }
}

void _fraw::resetCurrentSection() {
  switch (section) {
    case 0:
      for (int s = 0; s <= 6; ++s) sliders[s].val = 0.5f;
      sliders[kSlotFinalChroma].val = sliders[kSlotFinalSaturation].val = 0.5f;
      break;
    case 1: resetGGgraphics(curveGroup); break;
    case 2:
      for (int s = 7; s <= 18; ++s) sliders[s].val = 0.5f;
      break;
    case 3:
      masks.clear();
      curMask = -1;
      break;
    case 4: sliders[kSlotGradientMap].val = 0; break;
    // resetAll calls back with sections 0 to 4 only, so the recursion ends there.
    case 5: resetAll(); break;
    default: break;
  }
  raise(recalc);
}

void _fraw::resetAll() {
  for (int s = 0; s <= 4; ++s) {
    // resetCurrentSection works from `section`, so it is borrowed for the loop and left at 5.
    section = s;
    resetCurrentSection();
  }
  // Section 1 resets just the group in curveGroup, hence this further call.
  resetGGgraphics(-1);
  section = 5;
  curPreset = -1;
  raise(recalc);
}

// The default is two end points: falling from 1 to 0 when relativeCurves is 0, otherwise flat at
// 0.5. The comparison is exact, so an extra point or the slightest shift counts as a change.
bool _fraw::isGraphSetAsDefault(const _graphminibase& g) const {
  if (g.points.size() != 2 || g.points[0].x != 0 || g.points[1].x != 1) return false;
  if (relativeCurves == 0) return g.points[0].y == 1 && g.points[1].y == 0;
  return g.points[0].y == 0.5 && g.points[1].y == 0.5;
}

bool _fraw::isSectionChanged(int s) const {
  switch (s) {
    case 0:
      // Exact comparison works because setPolzunParam snaps values close to the middle to 0.5.
      for (int i : {0, 1, 2, 3, 4, 5, 6, 29, 30})
        if (sliders[i].val != 0.5f) return true;
      return false;
    case 1: return rgbUsed || hslUsed || hsbUsed;
    case 2:
      for (int i = 7; i <= 18; ++i)
        if (sliders[i].val != 0.5f) return true;
      return false;
    case 3:
      // A mask whose three shifts are all 0.5 does not count as a change.
      for (const _colormaskrec& m : masks)
        if (m.maskShift1.val != 0.5f || m.maskShift2.val != 0.5f || m.maskShift3.val != 0.5f) return true;
      return false;
    case 4: return sliders[kSlotGradientMap].val > 0.001f;
    default: return false;
  }
}
