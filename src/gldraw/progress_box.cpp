#include "gldraw/progress_box.h"

#include <GL/glew.h>

#include "foundation/options.h"
#include "foundation/worker_pool.h"
#include "foundation/theme_colours.h"
#include "gldraw/draw_state.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "ui/window_ids.h"
#include "gldraw/text_drawing.h"
#include "platform/platform_globals.h"
#include "platform/scratch_record.h"
#include "platform/x11_window.h"

void drawProgressBox(double done, double total, int width, int height,
                     const std::wstring& caption) {
  // Saving or loading the mixing pad and the workspace show no box.
  // Nor does work done before the interface exists.
  if (gtemp.quietFl || !drawState.theme) return;
  if (done < 0) done = 0;
  if (done > total) done = total;
  if (total <= 0) done = total = 1;
  if (opt.swapThread && mthr.swapRequest.load() == 1) return;

  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2Dmy(0, WindowWidth, WindowHeight, 0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The box draws at the menu bar's scale.
  const _drawstate saved = drawState;
  drawState.window = kWndTopMenu;
  drawState.scale = drawState.barScale;
  drawState.menuWindow = false;
  const float s = drawState.scale;
  const float W = width * s, H = height * s;
  // The primitives multiply by s once more, so the box ends up W s by H s
  // pixels, centred in the window.
  const float x0 = float(WindowWidth / 2) / s - W / 2;
  const float y0 = float(WindowHeight / 2) / s - H / 2;
  const float margin = float(width / 10);
  const float troughW = W - 2 * margin;
  const _rgbaf* theme = drawState.theme;
  drawRectSimple(x0, y0, W, H, theme[kThemeLIGHTGRAY]);
  drawRectSimple(x0, y0, W, H, theme[kThemeBLACK], 1);
  drawRectSimple(x0 + margin, y0 + 50, troughW, 20, theme[kThemeGRAY]);
  drawRectRamkaGlass(x0 + margin, y0 + 50, float(done / total) * troughW, 20, theme[kThemeRED],
                     0.5f, false);
  drawText(x0 + margin, y0 + 30, 1, theme[kThemeBLACK], caption);
  drawState = saved;

  if (!opt.swapThread) {
    mySwapBuffers();
  } else {
    glFinish();
    mthr.swapRequest.store(1);  // sequentially consistent: a full fence
  }
}
