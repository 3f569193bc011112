// The navigator (window 8): the whole canvas small with the frame of the
// part the main view shows; a press or drag in it moves the view, its
// sliders zoom and turn it, its buttons fit, mirror, show at 100 % and
// undo the turn.
#pragma once
#include <cstdint>

class _wnd;
class _canvas;

// The options of the panel's options popup; the grey preview is the
// interface's `navigatorOption` (its hot key toggles it too).
struct _navigatoroptions {
  uint8_t viewFrame = 1;   // the frame is drawn and a press moves the view
  uint8_t liveUpdate = 0;  // redrawn every frame
};
extern _navigatoroptions navigatorOptions;

// The preview in panel units: its rectangle, the canvas picture's scale
// (preview pixels per canvas pixel) and the picture's offset in it.
struct _navlayout {
  float x = 0, y = 0, w = 0, h = 0;
  float k = 1, dx = 0, dy = 0;
};
_navlayout navigatorLayout(const _wnd& w, int canvasWidth, int canvasHeight);

// The frame of the visible area as last drawn: its first three corners in
// preview pixels, and whether it was drawn at all.
struct _navframe {
  float x[3] = {}, y[3] = {};
  bool valid = false;
};
// The frame of the current document's visible area in the preview.
_navframe navigatorFrame(const _navlayout& l);
// Cuts the segment (x1, y1)-(x2, y2), in preview pixels, at the preview's
// edges; false when none of it lies inside.
bool clipToPreview(const _navlayout& l, float& x1, float& y1, float& x2, float& y2);
// Moves the view so that the frame's centre comes under preview point
// (mx, my); visibleWidth is the visible area's width in window pixels.
void navigatorMoveView(_canvas& view, bool mirrored, float mx, float my, const _navframe& f,
                       float visibleWidth);

// Whether a panel that follows the canvas live redraws this frame: not
// while the move tool drags layers outside a free transform.
bool liveRedrawNow();

void createObj_Navigator(_wnd& w);
void drawObjects_Navigator(_wnd& w);
void getMessage_Navigator(_wnd& w, unsigned msg);
