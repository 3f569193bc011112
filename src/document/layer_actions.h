// The layer commands that the layers panel, the layer menus, hot keys and
// script replay run on the current document: each checks the document's
// state first, records its undo step and script action, and leaves the
// redraw to the compositor. A refused command changes nothing and says
// nothing.
#pragma once

class _DOCUMENT;

void newLayer();
void newFolder();
void newMaskLayer();
// The selected layers, or the current folder or layer; the last plain
// layer is never deleted.
void deleteLayer();
void layersLockOnOff();
void preserveLayerOpacityOnOff();
void clippingLayerOnOff();
// The whole current layer, whatever the selection.
void clearCurrentLayerContent();
void clearCurrentLayerContent_bundle();
// Frees every tile of document d's current layer as one undo step of its
// own history (no script action, no redraw): the clearing shared by the
// layer commands and the mixing pad.
void freeCurrentLayerTiles(_DOCUMENT& d);
void moveLayerBelow();
void moveLayerAbove();
// The opacity of the layer times that of every folder holding it.
float getLayerOpacity(int slot);
