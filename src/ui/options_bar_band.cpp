/*
 * Builds the options bar's background as five coloured quads, paints them into window 18's texture
 * and notices when that texture needs painting again. The geometry is worked out apart from the
 * OpenGL calls that use it. The per-frame check draws nothing itself: it sets the dirty flag,
 * which _wnd::draw acts on later.
 */
#include "ui/options_bar_band.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/tool_ids.h"
#include "foundation/worker_pool.h"
#include "gldraw/gldraw_globals.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

std::array<_bandquad, 5> wndupBandQuads(float s, float w, float h, int displayWidth, _rgbaf edge,
                                        _rgbaf middle) {
  // With s = 1, w = 1000, h = 30 and a 1920 display, b is 1000, d 850 and e 820. The middle quad
  // then runs from 180 to 820 at the top and 210 to 790 at the bottom, sharing its slanted sides
  // with its neighbours.
  const float f = std::trunc(150 * s), u = std::trunc(30 * s), m = std::trunc(s * h);
  const float b = std::max(std::trunc(s * w), float(displayWidth) / 2);
  const float d = b - f, e = d - u;
  _rgbaf dark = edge;
  dark.r = std::max(0.0f, edge.r - 0.1f);
  dark.g = std::max(0.0f, edge.g - 0.1f);
  dark.b = std::max(0.0f, edge.b - 0.1f);
  const _rgbaf T = edge, D = dark, M = middle;
  return {{
      {{0, f, m + f, 0}, {0, 0, m, m}, {T, T, D, D}},                      // left end
      {{f, f + u, m + u + f, m + f}, {0, 0, m, m}, {D, D, D, D}},          // left slant
      {{f + u, e, e - m, m + u + f}, {0, 0, m, m}, {M, M, M, M}},          // middle
      {{e, d, d - m, e - m}, {0, 0, m, m}, {D, D, D, D}},                  // right slant
      {{d, b, b, d - m}, {0, 0, m, m}, {T, T, D, D}},                      // right end
  }};
}

void drawWndupsnap() {
  if (notRealDrawFl || !irf || !wnd || !irf->barDockedTop) return;
  const _wnd& bar = wnd[18];
  const float s = irf->uiScale * bar.zoom;
  const auto quads = wndupBandQuads(s, bar.w, bar.h, DisplayWidth, irf->themeColors[5],
                                    irf->themeColors[3]);
  glEnable(GL_BLEND);
  // A zero destination factor replaces the body colour already there instead of mixing with it.
  glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  for (const _bandquad& q : quads)
    for (int i = 0; i < 4; i++) {
      glColor4f(q.c[i].r, q.c[i].g, q.c[i].b, q.c[i].a);
      glVertex2f(q.x[i], q.y[i]);
    }
  glEnd();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void allignRefreshWndUp() {
  static int last = -1;  // the answer at the previous look, -1 none yet
  if (maintool != kToolMoveLayer || !wnd || !doc || cd < 0) return;
  if (mthr.saver.busy.load() || (wacom && wacom->penDown)) return;
  _DOCUMENT& d = doc[cd];
  if (!d.isOpen() || d.canvas.strokeActive.load()) return;
  const int now = d.Align_can() ? 1 : 0;
  // The first look differs from -1, so it marks the bar too. The early returns leave last alone,
  // so a change made meanwhile is caught at the next full look.
  if (now != last) wnd[18].dirty = 1;
  last = now;
}
