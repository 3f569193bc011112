// Canvas overlays in document coordinates (canvas pixels of the current
// document): transform frames, ruler and perspective lines, guides, handles,
// symmetry axes. Each function applies the current document's view itself
// (translate by the pan, rotate by the angle, scale by the zoom) and mirrors
// x (x becomes canvas width - x) in the mirrored view. The contrast forms
// sample the displayed composite under the line or handle and draw light on
// dark pixels and dark on light ones. Lines are `opt.lineWidth` wide; each
// function sets the width back to 1.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

// A plain line in the matrix in force, colour and width as they are.
void lineGl(float x1, float y1, float x2, float y2);
// A plain line in the current colour through the view transform.
void lineGlMatrix(float x1, float y1, float x2, float y2);
// Grey 0.7 over dark pixels, 0.3 over light ones, smoothed; drawOutside keeps
// the points far outside the canvas.
void lineGlMatrixBlackWhite(float x1, float y1, float x2, float y2, float alpha,
                            bool drawOutside);
void lineGlMatrixBlackWhite(float x1, float y1, float x2, float y2, float alpha);
// The colour over dark pixels, 0.6 of it over light ones.
void lineGlMatrixColor(float x1, float y1, float x2, float y2, float alpha, _rgbaf colour);
// Light and dark blue; the blend and texture state stay as the caller set them.
void lineGlMatrixCyanBlue(float x1, float y1, float x2, float y2, float alpha);
void circleGlMatrixBlackWhite(float cx, float cy, float radius, float alpha);
// Square handles that keep their size on screen; type picks the palette.
void drawRectController(float x, float y, int type, float size);
void drawRectControllerTexture(float x, float y, int type, float size, uint32_t texture);
// A rectangle in the matrix in force, mirrored in the mirrored view.
void drawRectUnscaleRev(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                        float shade);

// ---- The geometry behind them ---------------------------------------------------

// The contrast test: true when the packed colour counts as dark (brightness
// below 127; the L byte alone in a Lab document).
bool isDarkForContrast(_rgba colour, bool lab);
// The sampling step of a contrast line of length L.
float contrastStep(float L);
// The vertices of a contrast line, in order, after mirroring has been
// applied to the end points: fractions along the line capped at the end
// point, skipping points more than 100 pixels outside a width x height
// canvas unless drawOutside.
void contrastLinePoints(float x1, float y1, float x2, float y2, float width, float height,
                        bool drawOutside, std::vector<_vec2d>& out);
// Segments of a contrast circle of the radius.
int circleSegments(float radius);
// The side of a handle of the size in canvas pixels at the zoom.
float handleSide(float size, float interfaceScale, float zoom);
