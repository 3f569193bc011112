// The menu bar (window 6) and the eight drop-down menus it opens, as window
// kinds of the window table, and the recent-files popup (window 69).
#pragma once

class _wnd;

// The recent files' pictures are freed through the program's GL context.
void connectRecentFiles();

void createObj_TopMenu(_wnd& w);
void drawObjects_TopMenu(_wnd& w);
void getMessage_TopMenu(_wnd& w, unsigned msg);

void createObj_Menu_File(_wnd& w);
void drawObjects_Menu_File(_wnd& w);
void getMessage_Menu_File(_wnd& w, unsigned msg);
void createObj_Menu_Edit(_wnd& w);
void drawObjects_Menu_Edit(_wnd& w);
void getMessage_Menu_Edit(_wnd& w, unsigned msg);
void createObj_Menu_Image(_wnd& w);
void drawObjects_Menu_Image(_wnd& w);
void getMessage_Menu_Image(_wnd& w, unsigned msg);
void createObj_Menu_Layer(_wnd& w);
void drawObjects_Menu_Layer(_wnd& w);
void getMessage_Menu_Layer(_wnd& w, unsigned msg);
void createObj_Menu_Selection(_wnd& w);
void drawObjects_Menu_Selection(_wnd& w);
void getMessage_Menu_Selection(_wnd& w, unsigned msg);
void createObj_Menu_Filters(_wnd& w);
void drawObjects_Menu_Filters(_wnd& w);
void getMessage_Menu_Filters(_wnd& w, unsigned msg);
void createObj_Menu_View(_wnd& w);
void drawObjects_Menu_View(_wnd& w);
void getMessage_Menu_View(_wnd& w, unsigned msg);
void createObj_Menu_Other(_wnd& w);
void drawObjects_Menu_Other(_wnd& w);
void getMessage_Menu_Other(_wnd& w, unsigned msg);

void createObj_Recentfiles(_wnd& w);
void drawObjects_Recentfiles(_wnd& w);
void getMessage_Recentfiles(_wnd& w, unsigned msg);

// Button numbers of the bar.
enum : int {
  kBarClose = 0,
  kBarFirstTitle = 3,   // 3..9 File .. Other without Filters
  kBarFirstTab = 10,    // 10..19 document slots 1..10
  kBarFirstTabClose = 20,
  kBarLock = 30,
  kBarFilters = 31,
  kBarButtons = 34,
};
// The bar's button of title t in display order.
int barTitleButton(int title);
