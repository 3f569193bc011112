// The layer move tool: a drag (or an arrow-key step) changes only the grid
// offsets of the current layer, of a current folder's members and of a
// linked mask, never their pixels; Shift locks one axis and the moved box
// snaps to the canvas and to other layers.
#pragma once

class _DOCUMENT;

// The lowest grid offset a move keeps on each axis; the highest is the grid
// extent minus the canvas size.
constexpr int kLayerMoveMinOffset = 100;

// One step of the move of the single current layer or folder, to where the
// pointer (or the arrow-key step) asks.
void moveLayer(_DOCUMENT& d);
// A left press with the move tool on the canvas: opens the move (its
// pending undo record) unless the layer is locked, hidden or the document
// is busy. True when a move began.
bool layerMovePress(_DOCUMENT& d);
// A pointer move with the pen down: one step when the press opened a move
// and the previous step is on screen.
void layerMoveDrag(_DOCUMENT& d);
// The drag's step to the pointer even while the canvas has not yet shown
// the last one: the release's, which has no step after it.
void layerMoveLastStep(_DOCUMENT& d);
// The release: closes the undo record with the new offsets.
void layerMoveRelease(_DOCUMENT& d);
// The press opened a move of this document that is not released yet.
bool layerMoveOpen(const _DOCUMENT& d);
