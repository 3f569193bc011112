// The layer commands that hot keys run, on the current document.
#include "app/layer_command_slots.h"

#include "app/app_globals.h"
#include "app/keyboard.h"
#include "app/keyboard_slots.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/layer_actions.h"
#include "document/anim_frames.h"
#include "document/layer_merge.h"
#include "foundation/key_ids.h"

namespace {

_DOCUMENT* currentDoc() { return doc && doc[cd].isOpen() ? &doc[cd] : nullptr; }

}  // namespace

void connectLayerCommands() {
  keybslots.newLayer = [] { newLayer(); };
  keybslots.newMaskLayer = [] { newMaskLayer(); };
  keybslots.deleteLayer = [] { deleteLayer(); };
  keybslots.clearCurrentLayerContent = [] { clearCurrentLayerContent(); };
  keybslots.moveLayerAbove = [] { moveLayerAbove(); };
  keybslots.moveLayerBelow = [] { moveLayerBelow(); };
  keybslots.preserveLayerOpacityOnOff = [] { preserveLayerOpacityOnOff(); };
  keybslots.clippingLayerOnOff = [] { clippingLayerOnOff(); };
  keybslots.groupLayersToFolder = [] {
    if (_DOCUMENT* d = currentDoc()) d->groupLayersToFolder();
  };
  keybslots.ungroupFolder = [] {
    if (_DOCUMENT* d = currentDoc()) d->ungroupFolder();
  };
  keybslots.ctrlAltShiftE = [] {
    if (_DOCUMENT* d = currentDoc()) d->ctrlAltShiftE();
  };
  keybslots.collapseLayer = [] {
    if (_DOCUMENT* d = currentDoc()) collapseLayer(*d);
  };
  keybslots.mergeGroup = [] {
    if (_DOCUMENT* d = currentDoc()) mergeGroup(*d);
  };
  keybslots.dropToDownLayer = [] {
    if (_DOCUMENT* d = currentDoc()) dropToDownLayer(*d);
  };
  keybslots.duplicateLayer = [] {
    if (_DOCUMENT* d = currentDoc()) duplicateLayer(*d);
  };
  keybslots.duplicateBundle = [] {
    if (_DOCUMENT* d = currentDoc()) duplicateBundle(*d);
  };
  keybslots.duplicateFolder = [] {
    if (_DOCUMENT* d = currentDoc()) duplicateFolder(*d);
  };
  keybslots.makeAnimStep = [](bool up) {
    if (_DOCUMENT* d = currentDoc()) makeAnimStep(*d, up);
  };
  keybslots.layerVisible = [](int slot) {
    _DOCUMENT* d = currentDoc();
    if (!d || slot < 0 || slot >= kLayerSlots || d->layers[slot].arrange < 0) return;
    d->layers[slot].visible = !d->layers[slot].visible;
    d->layerVisible(slot, d->layers[slot].visible != 0);
  };
  keybslots.setPutsMinmaxtile = [](int slot) {
    if (_DOCUMENT* d = currentDoc(); d && slot >= 0 && slot < kLayerSlots) d->setPutsMinmaxtile(slot);
  };
  keybslots.changeBundleParams = [](int which, float value) {
    if (_DOCUMENT* d = currentDoc()) d->changeBundle_Params(which, value);
  };
  keybslots.layersMoveMove = [](int dx, int dy) {
    if (_DOCUMENT* d = currentDoc()) d->bundle.layersMoveMove(dx, dy, keyb.keys[kKeyShift] != 0);
  };
}
