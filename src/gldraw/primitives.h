// The immediate-mode 2-D primitives every panel, widget, menu and many canvas
// overlays draw with.
//
// Callers give positions and sizes in interface units of the window being
// drawn; each primitive multiplies them by that window's scale (`drawState`,
// set by the interface) and most truncate the result to whole pixels. The
// projection in force has its origin at the top left with y growing downward. Unless a
// function says otherwise it blends with source alpha and one minus source
// alpha, switches texturing off, write-protects the target's alpha channel
// while it draws and makes all four channels writable again on return; a line
// width of 0 leaves the current line width. While `notRealDrawFl` is set
// every primitive except drawRectUnscale draws nothing.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "gldraw/draw_state.h"

class _gradientmini;

// ---- Colours --------------------------------------------------------------

_rgbaf setColor(float r, float g, float b, float a);
// Makes the colour the current OpenGL colour.
void glMyColor4f(_rgbaf colour);

// ---- Rectangles -------------------------------------------------------------------

// Replaces colour and alpha of the target: filled, or a one-pixel outline when
// lineWidth is not 0; a non-zero shade lowers the bottom edge's red, green and
// blue by shade (not below 0).
void drawRect(float x, float y, float w, float h, _rgbaf colour, float lineWidth = 0,
              float shade = 0);
// Blended: filled, or an outline of lineWidth; a non-zero shade multiplies the
// bottom edge's red, green and blue (a vertical gradient).
void drawRectSimple(float x, float y, float w, float h, _rgbaf colour, float lineWidth = 0,
                    float shade = 0);
// As drawRectSimple in unscaled pixels; draws also during a layout pass.
void drawRectUnscale(float x, float y, float w, float h, _rgbaf colour, float lineWidth = 0,
                     float shade = 0);
// Fades from transparent at the left edge to the colour at the right edge.
void drawRectSimpleGradOpacity(float x, float y, float w, float h, _rgbaf colour);
// Filled (bottom edge multiplied by a non-zero shade); with lineWidth a bevel:
// top and left edges in colour x k + (1 - k), right and bottom in colour x k.
void drawRectRamka(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                   float shade, float k);
// A glass bar: fill (unless noFill) with a white highlight over its upper
// half, and with lineWidth a frame in colour x 0.65.
void drawRectRamkaGlass(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                        bool noFill);
// The rounded button of the shader layer at the scaled, untruncated rectangle.
void drawRectRamkaPh(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                     float shade, float k);
void drawRectRamkaPhInvert(float x, float y, float w, float h, _rgbaf colour, float lineWidth,
                           float shade, float k);
// Fills the rectangle with the gradient, one quad per pair of neighbouring
// stops; nothing for fewer than two stops.
void drawRectGrad(float x, float y, float w, float h, const _gradientmini& gradient);
// A tab: the upper part with its top right corner cut diagonally over 10
// pixels, the lower part lowerWidth wide and lowerHeight high.
void drawRectNaiskosok(float x, float y, float w, float h, float lowerWidth, _rgbaf colour,
                       float lowerHeight);

// ---- Textures ---------------------------------------------------------------------

// Interface icon number icon tinted by colour, one pixel lower than given;
// icons -1 and -2 draw nothing. Without a current window the coordinates are
// used unscaled and untruncated.
void drawRectTextured(float x, float y, float w, float h, _rgbaf colour, int icon);
// An OpenGL texture as a tinted quad, each vertex scaled then truncated;
// texture 0 draws nothing.
void drawRectTexturedGlint(float x, float y, float w, float h, _rgbaf colour, uint32_t texture);
void drawRectTexturedGlintUnscale(float x, float y, float w, float h, _rgbaf colour,
                                  uint32_t texture);
// The transparency checkerboard (icon 30) with square tiles: k tiles along
// the longer side. RWHITE with k 10; colour with k n; RWHITE with k w / tile.
void drawRectTexturedOpacity(float x, float y, float w, float h);
void drawRectTexturedOpacitySc(float x, float y, float w, float h, float n, _rgbaf colour);
void drawRectTexturedOpacityScWidth(float x, float y, float w, float h, float tile);
// Texture coordinates of the checkerboard quad of W x H pixels with repeat
// count k: across 0..u, down 0..v.
void checkerboardCoords(float W, float H, float k, float& u, float& v);

// ---- Lines, triangles, circles --------------------------------------------------

void drawTrinagle(float x1, float y1, float x2, float y2, float x3, float y3, _rgbaf colour,
                  float lineWidth);
// An outline of 18 smoothed segments.
void drawCircle(float x, float y, float r, _rgbaf colour, float lineWidth);
// A disc or ring plotted pixel by pixel in unscaled pixels, lit from one
// corner; small draws it at 0.45 of the radius.
void drawGradientCircle(float x, float y, float r, _rgbaf colour, bool gradientFlip, bool ring,
                        bool small);
// Separator lines in colour x 0.9 + 0.1; the vertical form one pixel right.
void drawRazdelitel(float x1, float y1, float x2, float y2, _rgbaf colour, float lineWidth);
void drawRazdelitelVert(float x1, float y1, float x2, float y2, _rgbaf colour,
                        float lineWidth);
// One line in the current colour: type 0 as given; 1 smoothed; 2 scaled and
// truncated; 3 scaled, truncated and smoothed; 4 scaled and smoothed.
void Line(float x1, float y1, float x2, float y2, int type);

// ---- Window frame decorations -------------------------------------------------

// Clears (to transparent black) what lies outside the rounded top corners of
// a window's render target; leaves the blend at source alpha and zero.
void drawUgliHide(float x1, float y1, float x2, float y2, float r);
// The outline of a window with rounded top corners, in unscaled pixels; a
// drop-down menu gets its cut bottom right corner.
void drawRectArcUp(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, float r, _rgbaf colour, float lineWidth);
// The folded corner of the drop-down menus.
void drawZagibForMenu(float w, float h);

// ---- Pictures of the installation ------------------------------------------

// An RGBA texture (linear filtering, repeating or clamped at its edges) of
// a picture of the installation folder; 0 when it cannot be read. w and h,
// when given, receive its size.
unsigned loadInstalledTexture(const std::wstring& relativePath, bool repeat, int* w = nullptr, int* h = nullptr);
