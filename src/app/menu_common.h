// What the menu bar's eight drop-down menus share: their item tables, the
// layout under their titles, the dimmed and ticked looks, the bound keys
// beside the items, opening, hiding and the shared drop-down list.
#pragma once
#include <cstdint>
#include <string>

class _wnd;
class _cheack;

// One row of a menu's table, in display order.
struct _menuitemdef {
  int16_t text;        // interface text of the caption
  int16_t shortcut;    // hot-key entry whose keys the item shows, -1 none
  int16_t icon;        // -1 none; 107 the drop-down arrow
  bool separatorBefore;
};

// Positions of the eight titles in display order (File, Edit, Image, Layer,
// Selection, View, Filters, Other) and the window each opens.
constexpr int kMenuWindows[8] = {7, 29, 25, 30, 31, 32, 55, 33};
// The title's x in the bar (window units) as the bar last laid it out.
float menuTitleX(int title);
void setMenuTitleX(int title, float x);

// The items of window w from its table: owner, caption, icon, shortcut,
// the theme's colours, check-box behaviour off.
void createMenuItems(_wnd& w, const _menuitemdef* table, int n);
// Width, place and height of the menu under its title; in a real draw also
// the folded corner, the separators, the items and their bound keys.
void layoutAndDrawMenu(_wnd& w, const _menuitemdef* table, int n, int baseHeight, int title);
// An item that cannot run now: dimmed (in the Filters menu the text colour
// at 80 %) and inert; an available one gets the text colour back.
void setItemAvailable(_cheack& c, bool available, bool filtersLook = false);

// Opens menu window id under its title, at once or with its animation.
void openMenu(int id);
// Hides the menu and clears the menu-open flag.
void hideMenu(_wnd& w);
// Feeds msg to the items; the index of the item that completed a click, or
// -1. A cancel hides the menu.
int clickedMenuItem(_wnd& w, unsigned msg);
// Opens the shared drop-down list to the right of the menu at item i.
void openMenuList(_wnd& w, int item, int tag);
// Shows window id where it last was, when its kind exists; false otherwise.
bool showWindowIfItExists(int id, int x, int y);
bool windowKindExists(int id);
// Whether the pointer lies over window id.
bool pointerOverWindow(int id);
// Interface text n, empty before the texts are loaded.
std::wstring menuText(int n);
