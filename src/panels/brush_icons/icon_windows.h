// The category icon chooser (window 48) and the brush icon chooser
// (window 19): one list of icons and a menu button each.
#pragma once
#include <string>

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
// A new, empty brush icon folder under a typed name: the folder under
// "Brush/Brprevs/", the library's folder list and window 19's rows. False,
// with nothing changed, for a refused name (the library's folder-name
// rule), a folder that exists or one that cannot be made.
bool createIconFolder(const std::wstring& name);

// The library's icon commands the menus run, connected at start-up; each
// one is optional and a menu entry without it does nothing.
struct _iconactions {
  bool (*importCategoryIcon)() = nullptr;
  bool (*importBrushIcon)() = nullptr;
  bool (*deleteBrushIcon)() = nullptr;   // the highlighted one, after listing its users
  bool (*deleteIconFolder)() = nullptr;  // the current one, never the last
};
extern _iconactions actions;

// Drop-down tags: window 48's menu, window 19's menu.
enum : int { kTagCategoryMenu = 0, kTagBrushIconMenu = 1 };

}  // namespace iconwindows
