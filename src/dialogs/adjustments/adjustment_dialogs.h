// The hue/saturation (26) and colour balance (24) dialogs. They keep no
// values: every slider reaches its value in `ctrlu` or `ctrlb` through its
// parameter number, and the adjustment's live thread previews each change.
// OK or Enter keeps the adjusted layer as one undo step, Cancel or Escape
// puts the saved tiles back.
#pragma once

class _wnd;

namespace adjustdialogs {

// Opens the adjustment on the current layer and shows its dialog, every
// other window but the menu bar hidden until it closes; false when the
// adjustment refused or one of the two is already open. Without background
// the live thread is not started (the tests recompute by hand).
bool openHueSaturation(bool background = true);
bool openColourBalance(bool background = true);

// The window of the open adjustment dialog (24 or 26), -1 when none is open.
int openWindow();

}  // namespace adjustdialogs

void createObj_Ctrlu(_wnd& w);
void drawObjects_Ctrlu(_wnd& w);
void getMessage_Ctrlu(_wnd& w, unsigned msg);

void createObj_Ctrlb(_wnd& w);
void drawObjects_Ctrlb(_wnd& w);
void getMessage_Ctrlb(_wnd& w, unsigned msg);
