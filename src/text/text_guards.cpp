// Commands that cannot act on text ask here first: the text layers of the
// selection of layers are rasterised for good on the user's word, as one
// undo step that gives the texts back.
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "history/ctrlz.h"
#include "history/undo_records.h"
#include "platform/message_boxes.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"
#include "text/text_globals.h"
#include "text/text_internal.h"
#include "text/text_tool.h"
#include "ui/redraw.h"

namespace {

const wchar_t* const kAskRasterise = L"Do you want to rasterize the text?";
const wchar_t* const kNoSelection = L"You cannot use selection with text";
const wchar_t* const kCaption = L"Corvendale";

// An empty bundle stands for the current layer alone, so the returned list holds at least one
// slot. The slots are not range-checked here, which is why the loops over them do it.
std::vector<int32_t> bundleOf(const _DOCUMENT& d) {
  if (d.bundle.slots.empty()) return {d.currentLayer};
  return d.bundle.slots;
}

bool anyText(const _DOCUMENT& d, const std::vector<int32_t>& slots) {
  for (int32_t s : slots)
    if (s >= 0 && s < kLayerSlots && d.layers[s].isText) return true;
  return false;
}

}  // namespace

bool _mtexttool::lbundleHaveText() {
  const _DOCUMENT* d = textint::currentDoc();
  return d && anyText(*d, bundleOf(*d));
}

// Only the isText flags are cleared; the tiles are left alone, because textraster::render has
// already put the letters there as pixels.
void _mtexttool::rasterize() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d) return;
  const std::vector<int32_t> slots = bundleOf(*d);
  if (!anyText(*d, slots)) return;
  // The undo record is made before the flags are cleared, so that it is taken while the layers
  // still count as text.
  d->ctrlz.makeBufBundle(0, 0, d->canvas.width, d->canvas.height, kUndoTextRasterise, slots);
  d->ctrlz.addBufBundle_textRasterize();
  for (int32_t s : slots)
    if (s >= 0 && s < kLayerSlots) d->layers[s].isText = 0;
  if (d->currentLayer >= 0 && d->currentLayer < kLayerSlots) {
    _layer& l = d->layers[d->currentLayer];
    shad.copyLayerToTextures(&l, -1, 0, 0, 0);
    l.makePreviewTexture();
  }
  markWndDirty(9);
}

// True tells the caller to stop. After a yes the layers are rasterised and false lets the same
// command go on.
bool _mtexttool::deny() {
  if (!lbundleHaveText()) return false;
  if (!MessageBoxMy(0, kAskRasterise, kCaption, 1)) return true;
  rasterize();
  return false;
}

// Unlike deny(), this returns true even after a yes: the text is rasterised, but the command that
// asked is still dropped.
bool _mtexttool::denyStrong() {
  if (!lbundleHaveText()) return false;
  if (MessageBoxMy(0, kAskRasterise, kCaption, 1)) rasterize();
  return true;
}

bool _mtexttool::denySelection() {
  const _DOCUMENT* d = textint::currentDoc();
  if (!d || !d->selectionActive || !lbundleHaveText()) return false;
  MessageBoxW(0, kNoSelection, kCaption, 0);
  return true;
}

// Applies only when the bundle is exactly one folder. Layers inside it are not in the bundle, so
// lbundleHaveText() would miss their text.
bool _mtexttool::denyFolderWithText() {
  _DOCUMENT* d = textint::currentDoc();
  if (!d || d->bundle.slots.size() != 1) return false;
  const int32_t folder = d->bundle.slots[0];
  if (folder < 0 || folder >= kLayerSlots || !d->layers[folder].isFolder) return false;
  std::vector<int32_t> inside;
  bool text = false;
  for (int p = 0; p < d->layersCount; ++p) {
    const int s = d->findId(p);
    if (s < 0 || s >= kLayerSlots || !d->layerInFolder(s, folder)) continue;
    inside.push_back(s);
    text = text || d->layers[s].isText;
  }
  if (!text) return false;
  if (!MessageBoxMy(0, kAskRasterise, kCaption, 1)) return true;
  // rasterize() takes its layers from the bundle, so the folder's contents stand in for it during
  // the call and the user's own selection is put back afterwards.
  const _lbundle kept = d->bundle;
  d->bundle.slots = inside;
  d->bundle.lock = 0;
  d->bundle.grabbed = 0;
  // Undoing the step selects the current layer again, not this passing one.
  rasterize();
  d->bundle = kept;
  return false;
}
