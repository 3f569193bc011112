// The canvas view commands that hot keys run, on the current document's view.
#include "app/view_slots.h"

#include "app/app_globals.h"
#include "app/keyboard_slots.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"

namespace {

_canvas* currentView() { return doc ? &doc[cd].canvas : nullptr; }

}  // namespace

void connectViewSlots() {
  keybslots.resetZoom = [] { if (_canvas* c = currentView()) c->resetZoom(); };
  keybslots.canvasMove = [] { if (_canvas* c = currentView()) c->canvasMove(); };
  keybslots.canvasFastZoom = [] { if (_canvas* c = currentView()) c->canvasFastZoom(); };
  keybslots.canvasRotate = [] { if (_canvas* c = currentView()) c->canvasRotate(); };
  keybslots.reverseCanvas = [] { if (_canvas* c = currentView()) c->reverseCanvas(); };
  keybslots.centerCanvas100 = [] { if (_canvas* c = currentView()) c->centerCanvas100(); };
  keybslots.centerCanvas100NoCenter = [] { if (_canvas* c = currentView()) c->centerCanvas100_nocenter(); };
  keybslots.rotateCanvasAlf = [](float a, float b) { if (_canvas* c = currentView()) c->rotateCanvasAlf(a, b); };
  keybslots.seamlessOnOff = [] { seaml.onOff(); };
}
