// The window record: construction, caption buttons, render texture, colours,
// animation start and the layout pass.
#include "ui/wnd.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "foundation/foundation_globals.h"
#include "foundation/options.h"
#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_scale.h"

_wnd::_wnd() {
  const _rgbaf* t = irf ? irf->themeColors : nullptr;
  bodyColor = t ? t[3] : _rgbaf{0.5f, 0.5f, 0.5f, 1};
  frameColor = t ? t[5] : _rgbaf{0.6f, 0.6f, 0.6f, 1};
  innerColor = t ? t[10] : _rgbaf{0.2f, 0.2f, 0.2f, 1};
  defaultBodyColor = bodyColor;
  defaultInnerColor = innerColor;
}

void _wnd::createStandart(int n) {
  if (n < 3) n = 3;
  buttons.assign(static_cast<size_t>(n), _button());
  _button& close = buttons[0];
  close.w = close.h = 12;
  close.icon = 0;
  close.frameless = 1;
  close.pressed = 0;
  close.toggle = 0;
  close.owner = id;
  if (irf) close.iconColor = irf->themeColors[2];
  close.index = -1;
  buttons[1] = close;
  buttons[1].icon = 15;
  buttons[1].iconOn = 16;
  buttons[1].toggle = 1;
  buttons[2] = close;
  buttons[2].icon = 14;
}

namespace {

// The width a window's own texture is made at: a whole width of a power of
// two halved while the half still holds what the window shows, with a pixel
// to spare on each side for the filter, and keeps 256 pixels. Halving such
// a width leaves every texture coordinate that the composite computes
// exactly what it was on the whole width. The height stays whole: the
// drawing's rows are placed from the texture's top, and any other height
// rounds them differently.
float madeWidth(float whole, float shown) {
  const unsigned n = unsigned(whole);
  if (float(n) != whole || n == 0 || (n & (n - 1)) != 0) return whole;
  float side = whole;
  while (side >= 512 && side / 2 >= std::ceil(shown) + 2) side /= 2;
  return side;
}

void makeTexture(uint32_t name, float w, float h) {
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

void _wnd::createTextureForWnd() {
  texMadeW = madeWidth(texW, w * Scale(id));
  GLuint t = 0;
  glGenTextures(1, &t);
  makeTexture(t, texMadeW, texH);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  texture = t;
}

bool _wnd::fitTexture() {
  if (!texture || sharedTexA || sharedTexB) return false;
  const float need = std::max(texMadeW, madeWidth(texW, w * Scale(id)));
  if (need == texMadeW) return false;
  texMadeW = need;
  makeTexture(texture, texMadeW, texH);
  return true;
}

namespace {
void swapIfSame(_rgbaf& c, _rgbaf from, _rgbaf to) {
  if (c.r == from.r && c.g == from.g && c.b == from.b) c = to;
}
}  // namespace

void _wnd::setColor(_rgbaf from, _rgbaf to) {
  for (_rgbaf* c : {&bodyColor, &frameColor, &innerColor, &defaultBodyColor, &defaultInnerColor})
    swapIfSame(*c, from, to);
  for (_button& b : buttons)
    for (_rgbaf* c : {&b.iconColor, &b.onColor, &b.frameColor, &b.textColor})
      swapIfSame(*c, from, to);
  for (_cheack& b : items)
    for (_rgbaf* c : {&b.textColor, &b.frameColor, &b.iconColor}) swapIfSame(*c, from, to);
  for (_cheackbtn& b : checkButtons)
    for (_rgbaf* c : {&b.dotColor, &b.ringColor, &b.textColor, &b.discColor})
      swapIfSame(*c, from, to);
  for (_wndgroup& g : groups) swapIfSame(g.color, from, to);
  for (_polzun& s : polzuns)
    for (_rgbaf* c : {&s.backColor, &s.fillColor}) swapIfSame(*c, from, to);
  for (_edit& e : edits) swapIfSame(e.frameColor, from, to);
  swapIfSame(sliderEditor.frameColor, from, to);
}

void _wnd::resetColors() {
  bodyColor = defaultBodyColor;
  innerColor = defaultInnerColor;
  dirty = 1;
}

void _wnd::setAnim(int kind) {
  if (animating && (kind == 2 || kind == 22)) return;
  animStartX = mousex;
  animStartY = mousey;
  animating = 1;
  animKind = kind;
  animSpeed = 0.04f;
  animPower = 0.1f;
  animT = 0;
  animFromZoom = 0;
  animFromOpacity = 0;
  animClock = 0;
  if (kind == 1 || kind == 3) animSpeed = 0.06f;
  if (kind == 2) animFromZoom = zoom, animFromOpacity = opacity;
  if (kind == 22) {
    animFromOpacity = opacity;
    if (hoverZoom) animFromZoom = zoom;
  }
  if (kind == 4) animFromOpacity = opacity;
  if (!opt.wndAnim) animSpeed = 1;
}

void _wnd::getWidthHeight() {
  layoutOnly = 1;
  drawObjects();
  layoutOnly = 0;
}

uint32_t _wnd::targetTexture() const {
  if (sharedTexA) return irf->sharedPanelTexA;
  if (sharedTexB) return irf->sharedPanelTexB;
  return texture;
}

float _wnd::screenH() const { return Scale(id) * (collapsed ? captionH : h); }
