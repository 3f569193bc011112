// The canvas view commands that hot keys run, on the current document's view.

#include "app/app_globals.h"
#include "app/commands.h"
#include "document/canvas.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "document/wrap_around.h"

namespace {

_canvas* currentView() { return doc ? &doc[cd].canvas : nullptr; }

}  // namespace

// ---- Commands ----

void cmd::resetZoom() { if (_canvas* c = currentView()) c->resetZoom(); }

void cmd::canvasMove() { if (_canvas* c = currentView()) c->canvasMove(); }

void cmd::canvasFastZoom() { if (_canvas* c = currentView()) c->canvasFastZoom(); }

void cmd::canvasRotate() { if (_canvas* c = currentView()) c->canvasRotate(); }

void cmd::reverseCanvas() { if (_canvas* c = currentView()) c->reverseCanvas(); }

void cmd::centerCanvas100() { if (_canvas* c = currentView()) c->centerCanvas100(); }

void cmd::centerCanvas100NoCenter() { if (_canvas* c = currentView()) c->centerCanvas100_nocenter(); }

void cmd::rotateCanvasAlf(float a, float b) { if (_canvas* c = currentView()) c->rotateCanvasAlf(a, b); }

void cmd::seamlessOnOff() { seaml.onOff(); }
