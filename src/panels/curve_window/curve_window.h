// The curve window (window 1): a dockable panel with the curve editor and the
// 50 curve slots of the curve popup. It shows the working copy (slot 0) the
// popup last stored; while it is linked to a dynamics curve, every finished
// edit of slot 0 and every choice of slot 0 writes that curve at once.
#pragma once

class _wnd;

void createObj_Graph(_wnd& w);
void drawObjects_Graph(_wnd& w);
void getMessage_Graph(_wnd& w, unsigned msg);

namespace curvewindow {

// Places the editor and the list for the window's size.
void layout(_wnd& w);

}  // namespace curvewindow
