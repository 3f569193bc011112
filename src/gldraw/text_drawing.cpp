// Interface text drawing with FTGL texture fonts.
#include "gldraw/text_drawing.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/foundation_globals.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/user_folders.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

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

void releaseWndsFonts() {
  for (int i = 0; i < kWindowCount; ++i) {
    delete wnd[i].font;
    wnd[i].font = nullptr;
    wnd[i].fontFaceSize = 0;
  }
}

void setWndsFont() {
  const _fontchoice choice = fontForScript(YaHei);
  irf->charWidth = choice.charWidth;
  if (choice.fontSize != 0) irf->fontSize = choice.fontSize;
  const std::wstring path = *choice.file ? getExePath(choice.file) : std::wstring();
  if (FILE* f = _wfopen(path, L"r")) {
    std::fclose(f);
  } else {
    MessageBoxW(0, L"Can not load font", L"Application", 0);
  }
  const std::string narrow = wstringToStringMy(path);
  const unsigned face = unsigned(int(irf->fontSize));
  for (int i = 0; i < kWindowCount; ++i) {
    delete wnd[i].font;
    wnd[i].font = new FTTextureFont(narrow.c_str());
    // A font whose file did not open has no face, and FTGL dereferences the
    // face when it is sized or drawn: such a window draws no text at all.
    if (wnd[i].font->Error()) {
      delete wnd[i].font;
      wnd[i].font = nullptr;
      wnd[i].fontFaceSize = 0;
      continue;
    }
    wnd[i].font->FaceSize(face, 72);
    wnd[i].fontFaceSize = float(face);
  }
}

namespace {

// The window whose font draws: the current one, window 0 when there is none.
int fontWindow() {
  const int w = irf->currentWnd;
  return w < 0 ? 0 : (w >= kWindowCount ? kWindowCount - 1 : w);
}

FTTextureFont* fontAt(int window, int faceSize) {
  _wnd& w = wnd[window];
  if (!w.font) return nullptr;
  if (w.fontFaceSize != float(faceSize)) {
    w.font->FaceSize(unsigned(faceSize), 72);
    w.fontFaceSize = float(faceSize);
  }
  return w.font;
}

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
  const float s = Scale(irf->currentWnd);
  FTTextureFont* font = fontAt(fontWindow(), faceSizeFor(irf->fontSize, s));
  render(font, float(int(x * s)), float(int(y * s)), size, colour, text);
}

void drawTextUnscale(float x, float y, float size, _rgbaf colour, const std::wstring& text) {
  if (notRealDrawFl) return;
  if (irf->currentWnd < 0) irf->currentWnd = 0;
  FTTextureFont* font = fontAt(fontWindow(), int(irf->fontSize));
  render(font, float(int(x)), float(int(y)), size, colour, text);
}

float getTextLengthW(const std::wstring& text) {
  const int window = fontWindow();
  // Without a current window text is drawn at scale 1; measure it alike.
  const float s = irf->currentWnd < 0 ? 1.0f : Scale(window);
  FTTextureFont* font = fontAt(window, faceSizeFor(irf->fontSize, s));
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
