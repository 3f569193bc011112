// The texture-blend popup: three flat buttons; any release closes it.
#include "panels/texture_blend/texture_blend.h"

#include "brush/brush.h"
#include "brush/brush_globals.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "gldraw/gldraw_globals.h"
#include "gldraw/primitives.h"
#include "ui/interface.h"
#include "ui/messages.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"
#include "ui/window_ids.h"

namespace texblend {

namespace {

// Sets how a texture blends with the brush's dabs through a small popup of three buttons. open
// keeps the mode in the window's panelParam, and choose later reads it to decide whether the
// brush's paperBlend or textureBlend receives the value. Both a choice and a release elsewhere end
// in hide, which also clears the modal flag.
void hide(_wnd& w) {
  w.shown = 0;
  if (irf) irf->modalOpen = 0;
}

}  // namespace

void open(int mode, int x, int y) {
  if (!wnd) return;
  wnd[kWndTexblend].panelParam = mode;
  showMenuWnd(39, x, y);
}

void choose(_wnd& w, int k) {
  // kValues has three entries, so another index would read past it.
  if (k < 0 || k > 2) return;
  const int mode = w.panelParam;
  if (brush) (mode == kModePaper ? brush->paperBlend : brush->textureBlend) = kValues[k];
  hide(w);
  if (wnd) wnd[kWndBrush].dirty = 1;
  if (brush) brush->makeBrushPreviewBlack(true);
  // The paper keeps data prepared for the brush, which is made again at its present size after the
  // paper blend changes.
  if (mode == kModePaper && doc && cd >= 0) {
    _doctex& paper = doc[cd].paperTexture;
    paper.makeDataBrush(paper.size);
  }
}

}  // namespace texblend

using namespace texblend;

void createObj_Texblend(_wnd& w) {
  w.shown = 0;
  w.popup = 1;
  w.x += 500;
  w.buttons.resize(3);
  for (int i = 0; i < 3; i++) {
    _button& b = w.buttons[size_t(i)];
    b.owner = w.id, b.index = i, b.icon = -1, b.hasText = 1, b.flatUntilHover = 1;
    b.text = loc ? std::wstring(locText(209 + i)) : std::wstring();
  }
}

void drawObjects_Texblend(_wnd& w) {
  if (w.buttons.size() < 3) return;
  w.w = 140, w.h = 65;
  const bool draw = !notRealDrawFl && !w.layoutOnly;
  if (draw && irf) drawRectSimple(0, 0, w.w, w.h, irf->themeColors[kThemeLIGHTGRAY]);
  for (int i = 0; i < 3; i++) {
    _button& b = w.buttons[size_t(i)];
    // Rows are 18 apart, so the third button spans 40 to 56 and fits the height of 65.
    b.x = 6, b.y = 4 + 18.0f * i, b.w = w.w - 12, b.h = 16;
    if (draw) b.draw();
  }
}

void getMessage_Texblend(_wnd& w, unsigned msg) {
  if (w.buttons.size() < 3) return;
  for (int i = 0; i < 3; i++)
    if (w.buttons[size_t(i)].getMessage(msg)) {
      choose(w, i);
      // Returns before the release test below, because choose has already closed the popup.
      return;
    }
  // A release anywhere else closes the popup unchanged.
  if (msg == kMsgLeftUp) hide(w);
}
