// The category icon chooser (window 48) and the brush icon chooser
// (window 19): one list of icons and a menu button each.
#pragma once

class _wnd;

void createObj_Brushgroupicons(_wnd& w);
void drawObjects_Brushgroupicons(_wnd& w);
void getMessage_Brushgroupicons(_wnd& w, unsigned msg);
void createObj_Brprev(_wnd& w);
void drawObjects_Brprev(_wnd& w);
void getMessage_Brprev(_wnd& w, unsigned msg);

namespace iconwindows {

// The category being edited takes category icon i; the window closes.
void applyCategoryIcon(int i);
// The current brush takes brush icon i, and with a multi-selection of more
// than one every member does, marked changed; the window closes.
void applyBrushIcon(int i);
// Deletes category icon i after asking: its file and record go, the
// categories that showed it show icon 0 and the later indices shift down.
// Icon 0 is never deleted. False when nothing was deleted.
bool deleteCategoryIcon(int i);

}  // namespace iconwindows
