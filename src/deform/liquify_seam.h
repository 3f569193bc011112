// What the stroke engine, the compositor and the program's exit ask of
// liquify while it runs. Small on purpose: the callers include nothing else
// of it.
#pragma once

class _DOCUMENT;
struct _point;

// Liquify runs (framing or liquifying).
bool liquifyActive();
// The liquify phase: dabs move the mesh instead of painting.
bool liquifyPainting();
// One dab of the stroke at canvas point (x, y).
void liquifyDab(float x, float y);
// The dab spacing at distance t along the segment of length len from
// stroke point i to i + 1.
float liquifySpacing(const _point* points, float t, float len, int i);
// The end of a stroke: closes liquify's step.
void liquifyStrokeEnd();
// Renders the mesh into d's render buffer over its changed rectangle.
void liquifyRender(_DOCUMENT& d);
// The slot after which the mesh is composited, -1 when liquify is not painting.
int liquifyLayer(const _DOCUMENT& d);
bool liquifyShowBelow();
bool liquifyShowAbove();
// Ends liquify as Cancel does; nothing when it is not running.
void liquifyLeave();
