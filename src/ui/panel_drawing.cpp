// Drawing the windows: render into the texture when dirty, composite by
// z-order with animation and shadow; the drawing and message dispatch by id
// and the generic caption buttons.
//
// Contents: frame of windows - one window - dispatch - caption.
#include <GL/glew.h>

#include <cmath>

#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "gldraw/shader_shapes.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "stroke/stroke_globals.h"
#include "ui/tab_packs.h"
#include "ui/window_docking.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/panels/custom_panels/custom_transfer.h"
#include "ui/quick_windows.h"
#include "ui/recent_brush_strip.h"
#include "ui/ui_globals.h"
#include "ui/window_table.h"
#include "ui/wnd.h"

namespace {

// The framebuffer every window renders through; the program's own when it
// exists, else one made here (a window drawn before the OpenGL set-up).
GLuint windowFramebuffer() {
  if (g_frameBuffer) return g_frameBuffer;
  static GLuint own = 0;
  if (!own) glGenFramebuffers(1, &own);
  return own;
}

void ortho(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

bool hasKind(int id) { return wndRow(id).kind != nullptr; }

}  // namespace

// ---- Frame of windows -----------------------------------------------------------

void _INTERFACE::drawWnds() {
  setWndupWidth();
  // Sources and their copies in the custom panels are redrawn together.
  trans.cusRedrawAllWnds();
  recentStrip.markIfChanged();
  // A shown window has its own texture, made when it is first shown, and a
  // hidden one gives its texture back; before the columns draw theirs.
  for (int i = 0; i < windowCount; i++) {
    _wnd& w = wnd[i];
    if (!hasKind(i) || w.sharedTexA || w.sharedTexB) continue;
    if (w.shown && !w.texture) {
      w.createTextureForWnd();
      w.dirty = 1;
    } else if (!w.shown && w.texture) {
      GLuint t = w.texture;
      glDeleteTextures(1, &t);
      w.texture = 0;
    }
  }
  for (_marg& m : margs) m.draw();
  for (int z = 0; z < windowCount; z++) {
    for (int i = 0; i < windowCount; i++) {
      _wnd& w = wnd[i];
      if (w.z != z) continue;
      // A window without a kind has no arrays behind it: never drawn.
      if (!hasKind(i)) break;
      // The window a held key popped up shows whatever else holds; a docked
      // one, drawn by its column at the pointer already, comes again here so
      // that it lies over the floating windows too.
      if (fastwnd.isEnableIdw(i)) {
        w.draw();
        break;
      }
      if (!w.shown || !(w.alwaysShown || w.popup || panelsShown)) {
        if (w.dirty) w.dirtyWhileHidden = 1;
        break;
      }
      if (w.dirtyWhileHidden) w.dirty = 1, w.dirtyWhileHidden = 0;
      const bool dragged = i == activeWnd && tool == kToolInterface && wacom && wacom->penDown &&
                           pointerCaptured && !modalOpen && i != 6 && i != 18 && i != 70;
      if (!dragged && w.x < 0) w.x = 0;
      if (w.y < 0) w.y = 0;
      const float s = Scale(i);
      float R = static_cast<float>(WindowWidth);
      if (WindowWidth < DisplayWidth && (useDisplayWidth || WindowWidth <= 100))
        R = static_cast<float>(DisplayWidth);
      if (w.x + w.w * s > R && i != 6 && !(i == 18 && barDockedTop) && !dragged)
        w.x = R - w.w * s;
      if (w.popup && w.y + w.h * s + 80 > WindowHeight && w.h * s < WindowHeight)
        w.y = WindowHeight - w.h * s - 80;
      if (w.dock < 0) w.draw();
      break;
    }
  }
  for (_marg& m : margs) m.drawShines();
  wtit.drawObvodka();
  drawTransferGhost();
}

// ---- One window ------------------------------------------------------------------

void _wnd::draw() {
  if (!hasKind(id)) return;
  const float savedZoom = zoom;
  if (irf->activeWnd == id && hoverZoom && tool != kToolWndCornerZoom && zoom < 1 && dock < 0) {
    if (!animating) setAnim(2);
    zoom = 1;
    wndSizeMinMax(*this, true);
  }
  setCurrentWnd(id);
  if (sharedTexA || sharedTexB) irf->createTmpTexture(sharedTexA != 0);
  const uint32_t target = targetTexture();
  if (fitTexture()) dirty = 1;
  if (dirty && target) {
    glBindFramebuffer(GL_FRAMEBUFFER, windowFramebuffer());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ortho(static_cast<int>(texW), static_cast<int>(texH));
    // The shader shapes draw in the same texture pixels.
    shirf.prepareOrtho(0, 0, texW, texH);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    getWidthHeight();
    syncDrawState();
    glClear(GL_COLOR_BUFFER_BIT);
    if (!collapsed)
      drawRect(0, 0, w, h, bodyColor, 0, bottomShade);
    else if (!popup && !noCollapsedBar)
      drawRect(0, 0, w, captionH, bodyColor, 0, bottomShade);
    // Popped up by its key, a custom panel or the colour picker keeps a
    // transparent body: its widgets draw their own underlays.
    if (fastwnd.isEnableIdw(id) && (_fastwnd::isWndCustom(id) || id == 4)) glClear(GL_COLOR_BUFFER_BIT);
    drawObjects();
    // The composite's filter reaches across the left edge of the texture to
    // its right one (it repeats): that column stays clear, as it is far off
    // in a whole texture.
    if (texMadeW < texW) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(int(texMadeW) - 1, 0, 1, int(texH));
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    cheackGradChanged(id);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shirf.prepareOrtho(0, 0, float(WindowWidth), float(WindowHeight));
    renderCount++;
  }
  if (keepDirtyOnce) {
    keepDirtyOnce = 0;
  } else if (!(id == 22 && irf->activeWnd == 22)) {
    dirty = 0;
  }

  // Composite.
  ortho(WindowWidth, WindowHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (hoverOpaque && irf->activeWnd == id && opacity < 1 && tool != kToolWndCornerZoom &&
      !animating)
    setAnim(22);
  const _wndplace place = compositePlace();
  const float px = place.x, py = place.y, sx = place.scaleX, sy = place.scaleY, alpha = opacity;
  if (target) {
    const float s = Scale(id);
    const float u = w / texMadeW * s, v = -h / texH * s;
    const float hh = collapsed ? captionH : h;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target);
    glColor4f(1, 1, 1, alpha);
    glPushMatrix();
    glTranslatef(px, py, 0);
    glScalef(sx, sy, 1);
    const float vv = collapsed ? v * captionH / h : v;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(0, 0);
    glTexCoord2f(u, 0), glVertex2f(w, 0);
    glTexCoord2f(u, vv), glVertex2f(w, hh);
    glTexCoord2f(0, vv), glVertex2f(0, hh);
    glEnd();
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
  }
  if (popup && dock < 0 && !collapsed) drawWndShadow();
  zoom = savedZoom;
}

_wndplace _wnd::compositePlace() {
  // At rest a window lies on whole pixels. An opening animation ends on that
  // same corner: its last frame is often the last the program draws before
  // it rests, and one a fraction of a pixel off stayed on the screen, the
  // window's every edge blurred, until some input brought another frame.
  _wndplace out{std::trunc(x), std::trunc(y), Scale(id), Scale(id)};
  if (animating) {
    animT += animSpeed * animClock;
    float p = std::pow(std::max(animT, 0.0f), animPower);
    if (p > 1) p = 1;
    const float q = 1 - p;
    float e = animFromZoom * q + zoom * p;
    if ((animKind == 2 || animKind == 22) && e > 1) e = 1;
    if (animKind == 1 || animKind == 3) {
      out.x = animStartX * q + out.x * p;
      out.y = animStartY * q + out.y * p;
    }
    out.scaleX = out.scaleY = e * irf->uiScale;
    if (animKind == 4) out.scaleX = zoom * irf->uiScale;
    if (animT >= 1) animating = 0;
  }
  animClock = 0;
  return out;
}

void _wnd::drawWndShadow() {
  const float s = Scale(id);
  const float sw = shadowSize / zoom * s;
  const float top = y + 8 * s, bottom = y + h * s;
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glColor4f(0, 0, 0, shadowAlpha), glVertex2f(x, top), glVertex2f(x, bottom);
  glColor4f(0, 0, 0, 0), glVertex2f(x - sw, bottom), glVertex2f(x - sw, top);
  const float r = x + w * s;
  glColor4f(0, 0, 0, shadowAlpha), glVertex2f(r, top), glVertex2f(r, bottom);
  glColor4f(0, 0, 0, 0), glVertex2f(r + sw, bottom), glVertex2f(r + sw, top);
  glEnd();
}

// ---- Dispatch ----------------------------------------------------------------------

// A kind's own drawing and message routines come from its row of the window
// table; a kind without them has the standard frame and caption.
void _wnd::drawObjects() {
  const _wndrow& r = wndRow(id);
  if (r.draw) {
    r.draw(*this);
    return;
  }
  if (!r.kind) return;
  if (!layoutOnly && captionH > 0 && !popup) drawCaption();
  drawWidgets();
}

void _wnd::drawWidgets() {
  const bool savedLayout = notRealDrawFl;
  if (layoutOnly) notRealDrawFl = 1;
  for (_polzun& s : polzuns) s.draw();
  if (!layoutOnly) {
    for (_edit& e : edits) e.draw();
    sliderEditor.owner = id;
    sliderEditor.drawactive();
  }
  notRealDrawFl = savedLayout;
}

void _wnd::getWidgetMessages(unsigned msg) {
  for (_polzun& s : polzuns) s.getMessage(msg);
  for (_edit& e : edits) e.getMessage(msg);
  sliderEditor.owner = id;
  if (sliderEditor.active()) sliderEditor.getMessage(msg);
}

void _wnd::getMessage(unsigned msg) {
  setCurrentWnd(id);
  const _wndrow& r = wndRow(id);
  if (!r.kind && id >= 0 && id < kWindowCount) return;
  if (r.message) {
    r.message(*this, msg);
    return;
  }
  if (!popup) getMessageStandart(msg);
  for (_wndgroup& g : groups) g.getMessage(msg);
  for (size_t i = popup ? 0 : 3; i < buttons.size(); i++) buttons[i].getMessage(msg);
  for (_cheack& c : items) c.getMessage(msg);
  for (_cheackbtn& c : checkButtons) c.getMessage(msg);
  getWidgetMessages(msg);
  // A popup without its own routine closes on cancel and confirm.
  if (popup && (msg == kMsgCancel || msg == kMsgConfirm)) {
    shown = 0;
    irf->modalOpen = 0;
  }
}

// ---- Caption --------------------------------------------------------------------------

void _wnd::getMessageStandart(unsigned msg) {
  // The quick window goes back by its key, not by its caption buttons.
  if (popup || fastwnd.isEnableIdw(id) || buttons.size() < 3) return;
  if (buttons[1].getMessage(msg) && !irf->uiLocked) {
    collapsed ^= 1;
    buttons[1].pressed = collapsed;
    if (!collapsed) setAnim(4);
    dirty = 1;
    if (dock >= 0 && dock < 6) {
      const int saved = irf->activeWnd;
      irf->activeWnd = id;
      irf->margResize();
      irf->activeWnd = saved;
      irf->margs[dock].placeWndsSmart(collapsed ? -1 : id);
    }
  }
  if (buttons[2].getMessage(msg) && irf->customEditPanel < 0) {
    irf->optionsOwner = id;
    showMenuWnd(17, static_cast<int>(x + w / 2), static_cast<int>(y));
    _wnd& o = wnd[17];
    while (o.x > 0 && o.x + o.w * Scale(17) > DisplayWidth) o.x -= 5;
    irf->activeWnd = 17;
  }
  if (buttons[0].getMessage(msg) && !irf->uiLocked) {
    if (dock >= 0 && dock < 6) {
      _marg& m = irf->margs[dock];
      m.removeWnd(id);
      m.placeWnds();
      irf->pointerCaptured = 0;
      tool = maintool;
    }
    dock = -1;
    if (isCustomWnd(id) && irf->customEditPanel == id) irf->customEditPanel = -1;
    shown = 0;
    wnd[16].dirty = 1;
  }
}

void _wnd::drawCaption() {
  if (buttons.size() >= 3) {
    _button& c = buttons[0];
    _button& k = buttons[1];
    _button& o = buttons[2];
    c.x = w - c.w - 9;
    k.x = c.x - k.w - 4;
    o.x = k.x - o.w - 4;
    for (_button* b : {&c, &k, &o}) b->y = captionH / 2 - b->h / 2 - 1;
    k.pressed = collapsed;
    c.draw(), k.draw(), o.draw();
  }
  if (tabPack >= 0 && tabPack < wtit.getNum())
    wtit.drawCaption(tabPack);
  else
    drawText(irf->contentLeft + 11, 15, 1, irf->themeColors[7], caption);
}
