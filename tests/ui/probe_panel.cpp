// The probe kind: a button under its caption and a green mark.
#include "probe_panel.h"

#include "gldraw/primitives.h"
#include "ui/wnd.h"

// Counts the creations, layouts, draws, messages and clicks of a test window in the shared
// probeLog; a layout pass sets the height and returns before drawing.
ProbeLog probeLog;

namespace {

void createObj_Probe(_wnd& w) {
  probeLog.created++;
  _button b;
  b.owner = w.id;
  b.x = 20, b.y = 40, b.w = 60, b.h = 20;
  // Must become button 3, the index the draw and message members use, so the window has to hold
  // three buttons already.
  w.buttons.push_back(b);
}

void drawObjects_Probe(_wnd& w) {
  if (w.layoutOnly) {
    probeLog.laidOut++;
    w.h = kProbeH;
    return;
  }
  probeLog.drawn++;
  w.drawCaption();
  drawRect(kProbeMarkX, kProbeMarkY, 50, 30, kProbeGreen);
  w.buttons[3].draw();
}

void getMessage_Probe(_wnd& w, unsigned msg) {
  probeLog.messages++;
  w.getMessageStandart(msg);
  if (w.buttons[3].getMessage(msg)) probeLog.clicks++;
}

}  // namespace

const _wndrow kProbeRow = {kProbeId, "Probe", kTexOwn, 256, 256, 200, 120, 100, 100, 23,
                           kWndR | kWndZ, 0, 0, 0, -1, L"Probe",
                           createObj_Probe, drawObjects_Probe, getMessage_Probe};
