// The warp mode of the free transform, as the transform, the keyboard, the
// canvas drawing and the tool options bar reach it. Each document's
// transform has one warp state (`warpOf`); the mesh mathematics are
// deform/warp_mesh.h.
#pragma once
#include <vector>

#include "deform/warp_mesh.h"
#include "foundation/types.h"

class _DOCUMENT;
class _cut;
struct _cutinput;

// The warp state of a transform.
_warptool& warpOf(const _cut& c);
// Warp mode is on for this transform.
bool warpActive(const _cut& c);

// ---- Lifecycle ----
// Whether warp can be offered: pixels lifted, no text layer in the bundle,
// not a mask alone, not in quick-mask mode.
bool warpIsSupport(_DOCUMENT& d);
// Enters warp mode; false, with a message and nothing changed, when the
// grid's memory cannot be had.
bool warpStart(_DOCUMENT& d);
// Enters or leaves warp mode as one step of the transform's step undo.
// Leaving makes the mesh corners the frame.
void warpOnBtnPress(_DOCUMENT& d);
// The mode list: 0 free, 1 Sphere, 2 Fisheye, 3 Arch, 4 Bulge, 5 Flag,
// 6 Arc; one step of the step undo.
void warpSwitchToMode(_DOCUMENT& d, int mode);
// The mirror list: always mirror edits left-right, top-bottom.
void warpSetMirror(_DOCUMENT& d, bool x, bool y);
// Escape: the memory is released and warp mode ends with the transform.
void warpCancel(_cut& c);
// The redraw rule after a mesh change: the lifted rectangle follows the
// mesh and the changed rectangle covers it.
void warpSetRefreshRect(_DOCUMENT& d);

// ---- Pointer (`kMsgMove`, `kMsgLeftDown`) ----
// Returns the tool to use; in.p and in.o are the pointer now and before.
int warpMessage(_DOCUMENT& d, unsigned msg, const _cutinput& in, int tool);

// ---- Frame commands while warp is on ----
void warpRotate(_DOCUMENT& d, double radians);
void warpFlip(_DOCUMENT& d, bool vertical);

// ---- Step undo of the transform ----
void warpUndoClear(const _cut& c);
void warpUndoSnapshot(const _cut& c, int index, bool after);
void warpUndoRestore(_DOCUMENT& d, int index, bool undo);

// ---- Preview and commit ----
// Draws the bent lifted pixels over the render buffer inside the changed rectangle.
void warpPreview(_DOCUMENT& d);
// Resamples every bundle layer's lifted pixels through the mesh into the
// layer, carries the selection along, records one undo step and ends the
// transform.
void warpCommit(_DOCUMENT& d);

// ---- Overlay ----
struct _warpoverlay {
  std::vector<std::vector<_vec2d>> curves;  // the eight curves as polylines
  std::vector<_vec2d> corners, handles;     // the marks of free mode
  std::vector<_vec2d> arms;                 // handle arms, pairs of points
  bool showBend = false;
  _vec2d bend;                              // the preset's bend handle
  bool showPivot = false;
  _vec2d pivot;
};
// What the overlay draws at zoom (window pixels per canvas pixel).
void warpOverlay(const _DOCUMENT& d, float zoom, _warpoverlay& out);
