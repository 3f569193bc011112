// Interface text drawing with FTGL texture fonts.
#include "gldraw/text_drawing.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "foundation/foundation_globals.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"

// ---- Fonts ------------------------------------------------------------------------------

_fontchoice fontForScript(int yaHei) {
  switch (yaHei) {
    case 0: return {L"/Defaults/font.ttf", 6.2f, 0};
    case 3: return {L"/Defaults/font.ttf", 6.8f, 0};
    case 4: return {L"/Defaults/koreanfont.ttf", 11, 11};
    case 1: return {L"/Defaults/arialuni.ttf", 11, 11};
    default: return {L"", 7, 0};
  }
}

int faceSizeFor(float fontSize, float s) {
  const int size = int(fontSize * s);
  // Below 7 points the font is unreadable, but the smallest scales of a
  // window are allowed to shrink it further.
  return size == 6 ? 7 : size;
}

namespace {

// One texture font per face size in use: windows drawn at the same scale
// share their glyphs, and a size once made is never re-rasterised. The
// table lives as long as the process: destroyed at exit it would lose the
// fonts that are still made, while their textures need the GL context that
// is gone by then.
std::string fontFile;
std::map<int, FTTextureFont*>& fontsBySize = *new std::map<int, FTTextureFont*>();
bool fontMissing = false;

}  // namespace

void releaseWndsFonts() {
  for (auto& [size, font] : fontsBySize) delete font;
  fontsBySize.clear();
}

void setWndsFont() {
  const _fontchoice choice = fontForScript(YaHei);
  drawState.charWidth = choice.charWidth;
  if (choice.fontSize != 0) drawState.fontSize = choice.fontSize;
  const std::wstring path = *choice.file ? getExePath(choice.file) : std::wstring();
  if (FILE* f = _wfopen(path, L"r")) {
    std::fclose(f);
  } else {
    MessageBoxW(0, L"Can not load font", L"Application", 0);
  }
  releaseWndsFonts();
  fontFile = wstringToStringMy(path);
  fontMissing = false;
}

FTTextureFont* interfaceFont(int faceSize) {
  if (fontMissing || fontFile.empty()) return nullptr;
  auto found = fontsBySize.find(faceSize);
  if (found != fontsBySize.end()) return found->second;
  FTTextureFont* font = new FTTextureFont(fontFile.c_str());
  // A font whose file did not open has no face, and FTGL dereferences the
  // face when it is sized or drawn: then no text is drawn at all.
  if (font->Error()) {
    delete font;
    fontMissing = true;
    return nullptr;
  }
  font->FaceSize(unsigned(faceSize), 72);
  fontsBySize[faceSize] = font;
  return font;
}

namespace {

void render(FTTextureFont* font, float X, float Y, float size, _rgbaf colour,
            const std::wstring& text) {
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glColor4f(colour.r, colour.g, colour.b, colour.a);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  try {
    glTranslatef(X, Y, 0);
    // The font's y axis points up, the window's down.
    glScalef(size, -size, 1);
    if (font) font->Render(text.c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
  } catch (...) {
    // A font that cannot draw leaves the text out; the interface goes on.
  }
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace

// ---- Drawing and measuring ------------------------------------------------------------

void drawText(float x, float y, float size, _rgbaf colour, const std::wstring& text) {
  if (notRealDrawFl) return;
  const float s = drawState.scale;
  FTTextureFont* font = interfaceFont(faceSizeFor(drawState.fontSize, s));
  render(font, float(int(x * s)), float(int(y * s)), size, colour, text);
}

void drawTextUnscale(float x, float y, float size, _rgbaf colour, const std::wstring& text) {
  if (notRealDrawFl) return;
  FTTextureFont* font = interfaceFont(int(drawState.fontSize));
  render(font, float(int(x)), float(int(y)), size, colour, text);
}

float getTextLengthW(const std::wstring& text) {
  // Without a current window text is drawn at scale 1; measure it alike.
  const float s = drawState.window < 0 ? 1.0f : drawState.scale;
  FTTextureFont* font = interfaceFont(faceSizeFor(drawState.fontSize, s));
  float width = 0;
  if (font && !text.empty()) {
    const FTBBox box = font->BBox(text.c_str());
    width = std::fabs(box.Upper().Xf() - box.Lower().Xf()) / s;
  }
  // The box ends at the last ink, so a trailing blank would measure nothing.
  if (!text.empty() && text.back() == L' ') width += 3;
  return width;
}

std::wstring fitText(const std::wstring& text, float size, float maxWidth, float testMargin,
                     float cutMargin, const wchar_t* ellipsis) {
  if (getTextLengthW(text) <= maxWidth / size - testMargin / size) return text;
  const float limit = maxWidth / size - cutMargin / size;
  std::wstring prefix;
  for (wchar_t c : text) {
    prefix += c;
    if (getTextLengthW(prefix) > limit) return prefix + ellipsis;
  }
  return text;
}

void drawTextFit(float x, float y, float size, _rgbaf colour, const std::wstring& text,
                 float maxWidth) {
  if (notRealDrawFl) return;
  drawText(x, y, size, colour, fitText(text, size, maxWidth, 20, 40, L"..."));
}

void drawTextFit_one(float x, float y, float size, _rgbaf colour, const std::wstring& text,
                     float maxWidth) {
  if (notRealDrawFl) return;
  drawText(x, y, size, colour, fitText(text, size, maxWidth, 10, 20, L"."));
}
