/*
 * Draws the start-up picture with a progress bar below it, directly through OpenGL. Loading fills
 * the texture and its size, which each frame then reads to place picture and bar. Destroying frees
 * the texture and zeroes its name, so a second call does nothing. These steps need a current GL
 * context.
 */
#include "ui/splash.h"

#include <GL/glew.h>


#include "gldraw/primitives.h"
#include "platform/platform_globals.h"
#include "platform/x11_window.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/window_scale.h"

_splashlayout splashLayout(int W, int H, int pw, int ph, double progress) {
  if (progress > 7) progress = 7;
  if (progress < 0) progress = 0;
  _splashlayout l{};
  l.picX = W / 2 - pw / 2;
  l.picY = H / 2 - ph / 2;
  // With W 1000 and pw 400 the bar is 280 - 80 = 200 wide and starts at 500 - 140 + 40 = 400,
  // which keeps it centred.
  l.barW = 0.7f * pw - 2.0f * (pw / 10);
  l.barX = W / 2.0f - 0.35f * pw + pw / 10;
  l.barY = H / 2.0f + 0.7f * ph;
  l.fillW = static_cast<float>(progress / 7.0 * l.barW);
  return l;
}

void _loading::loadZastavka() {
  int w = 0, h = 0;
  const unsigned t = loadInstalledTexture(L"/Defaults/loading.png", true, &w, &h);
  // After a failed load the sizes keep their values, 0 at first, so the bar gets no width either.
  if (!t) return;
  texture = t;
  pictureW = w;
  pictureH = h;
}

void _loading::drawFrame(int W, int H) {
  if (progress > 7) progress = 7;
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, H, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.35f, 0.35f, 0.35f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const _splashlayout l = splashLayout(W, H, pictureW, pictureH, progress);
  if (texture) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blending must not touch the target's alpha, which stays at the cleared 1.
    glColorMask(1, 1, 1, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, 1);
    const float x0 = static_cast<float>(l.picX), y0 = static_cast<float>(l.picY);
    const float x1 = x0 + pictureW, y1 = y0 + pictureH;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(x0, y0);
    glTexCoord2f(1, 0), glVertex2f(x1, y0);
    glTexCoord2f(1, 1), glVertex2f(x1, y1);
    glTexCoord2f(0, 1), glVertex2f(x0, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glColorMask(1, 1, 1, 1);
  }
  // The bar is drawn in plain pixels, not in any window's scale.
  setCurrentWnd(-1);
  drawRectUnscale(l.barX, l.barY, l.barW, _splashlayout::barH, {100 / 255.f, 100 / 255.f, 100 / 255.f, 1});
  if (l.fillW > 0)
    drawRectUnscale(l.barX, l.barY, l.fillW, _splashlayout::barH, {252 / 255.f, 86 / 255.f, 24 / 255.f, 1});
  setCurrentWnd(0);
}

void _loading::drawZastavka() {
  drawFrame(WindowWidth, WindowHeight);
  mySwapBuffers();
  // Waits until GL has completed the frame before start-up work goes on.
  glFinish();
}

void _loading::destroyZastavka() {
  if (texture && glIsTexture(texture)) {
    GLuint t = texture;
    glDeleteTextures(1, &t);
  }
  texture = 0;
}
