// The layer commands that hot keys run, on the current document.

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/commands.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_actions.h"
#include "document/anim_frames.h"
#include "document/layer_merge.h"
#include "foundation/key_ids.h"

namespace {

// Null when there is no document array or the current slot is not open; the commands that fetch
// their document through it then do nothing.
_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

}  // namespace

// ---- Commands ----

void cmd::newLayer() { ::newLayer(); }

// The leading :: is needed: a plain newMaskLayer() would find this member of cmd first and call
// itself without end. The same holds for the other commands named like the function they run.
void cmd::newMaskLayer() { ::newMaskLayer(); }

void cmd::deleteLayer() { ::deleteLayer(); }

void cmd::clearCurrentLayerContent() { ::clearCurrentLayerContent(); }

void cmd::moveLayerAbove() { ::moveLayerAbove(); }

void cmd::moveLayerBelow() { ::moveLayerBelow(); }

void cmd::preserveLayerOpacityOnOff() { ::preserveLayerOpacityOnOff(); }

void cmd::clippingLayerOnOff() { ::clippingLayerOnOff(); }

void cmd::groupLayersToFolder() {
  if (_DOCUMENT* d = currentDoc()) d->groupLayersToFolder();
}

void cmd::ungroupFolder() {
  if (_DOCUMENT* d = currentDoc()) d->ungroupFolder();
}

void cmd::ctrlAltShiftE() {
  if (_DOCUMENT* d = currentDoc()) d->ctrlAltShiftE();
}

// The merge and duplicate functions take the document by reference, so the null test has to come
// before the dereference.
void cmd::collapseLayer() {
  if (_DOCUMENT* d = currentDoc()) ::collapseLayer(*d);
}

void cmd::mergeGroup() {
  if (_DOCUMENT* d = currentDoc()) ::mergeGroup(*d);
}

void cmd::dropToDownLayer() {
  if (_DOCUMENT* d = currentDoc()) ::dropToDownLayer(*d);
}

void cmd::duplicateLayer() {
  if (_DOCUMENT* d = currentDoc()) ::duplicateLayer(*d);
}

void cmd::duplicateBundle() {
  if (_DOCUMENT* d = currentDoc()) ::duplicateBundle(*d);
}

void cmd::duplicateFolder() {
  if (_DOCUMENT* d = currentDoc()) ::duplicateFolder(*d);
}

void cmd::makeAnimStep(bool up) {
  if (_DOCUMENT* d = currentDoc()) ::makeAnimStep(*d, up);
}

// The flag is flipped first and its new value is then handed to the document. A slot out of range,
// or one whose arrange is negative, is left alone.
void cmd::layerVisible(int slot) {
  _DOCUMENT* d = currentDoc();
  if (!d || slot < 0 || slot >= kLayerSlots || d->layers[slot].arrange < 0) return;
  d->layers[slot].visible = !d->layers[slot].visible;
  d->layerVisible(slot, d->layers[slot].visible != 0);
}

// Only the range of the slot is tested here, not its arrange as in layerVisible.
void cmd::setPutsMinmaxtile(int slot) {
  if (_DOCUMENT* d = currentDoc(); d && slot >= 0 && slot < kLayerSlots) d->setPutsMinmaxtile(slot);
}

void cmd::changeBundleParams(int which, float value) {
  if (_DOCUMENT* d = currentDoc()) d->changeBundle_Params(which, value);
}

// Shift is read at the moment of the call, so the same step can differ with the key held.
void cmd::layersMoveMove(int dx, int dy) {
  if (_DOCUMENT* d = currentDoc()) d->bundle.layersMoveMove(dx, dy, keyb.keys[kKeyShift] != 0);
}
