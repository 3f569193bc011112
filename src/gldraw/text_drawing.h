// Interface text: texture fonts made from the font file of the interface
// language's script, one per face size; text is drawn at a window position,
// measured, and shortened to a width with an ellipsis or a single dot.
//
// Positions are the baseline origin in interface units of the window being
// drawn (`drawState`: its scale chooses the face size); size magnifies the
// text. Face sizes are whole points at 72 dpi, so one point is one pixel.
// Nothing is drawn while `notRealDrawFl` is set; measuring works always.
#pragma once
#include <string>

#include "foundation/types.h"
#include "gldraw/draw_state.h"

// Chooses the font file and metrics by the language's script (`YaHei`),
// reports "Can not load font" when the file cannot be opened, and releases the
// fonts of the previous file (the new one's are made as sizes are asked for).
void setWndsFont();
// Releases every font.
void releaseWndsFonts();
// The font file (relative to the installed data folder; empty for none) and
// average character width of a script family; the interface font size it
// asks for, or 0 to keep the current one.
struct _fontchoice {
  const wchar_t* file;
  float charWidth;
  float fontSize;
};
_fontchoice fontForScript(int yaHei);
// The interface font at a face size, made on first use; null when the font
// file has no face (or none was chosen yet).
class FTTextureFont;
FTTextureFont* interfaceFont(int faceSize);
// The face size of a window drawn at scale s: the interface font size times the
// scale s, truncated, with 6 raised to 7.
int faceSizeFor(float fontSize, float s);

void drawText(float x, float y, float size, _rgbaf colour, const std::wstring& text);
// At an unscaled pixel position with the unscaled interface font size.
void drawTextUnscale(float x, float y, float size, _rgbaf colour, const std::wstring& text);
// The width in interface units of the current window; a trailing blank adds 3.
float getTextLengthW(const std::wstring& text);
// Drawn shortened to fit maxWidth, ending in "..." when shortened.
void drawTextFit(float x, float y, float size, _rgbaf colour, const std::wstring& text,
                 float maxWidth);
// The same with tighter margins, ending in "." when shortened.
void drawTextFit_one(float x, float y, float size, _rgbaf colour, const std::wstring& text,
                     float maxWidth);
// What the fitting functions draw: the whole text when it is at least
// testMargin / size narrower than maxWidth / size; otherwise the shortest
// prefix wider than (maxWidth - cutMargin) / size followed by the ellipsis
// (the whole text when no prefix is that wide).
std::wstring fitText(const std::wstring& text, float size, float maxWidth, float testMargin,
                     float cutMargin, const wchar_t* ellipsis);
