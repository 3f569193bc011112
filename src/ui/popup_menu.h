// Setting up popup windows: the menus' colours and their plain items.
#pragma once

class _wnd;

// A popup window, hidden until shown, in the menus' body and inner colours.
void setUpPopupWnd(_wnd& w);
// `count` plain items of the given height (not checkable, unchecked),
// numbered in order and owned by the window.
void addPlainItems(_wnd& w, int count, float height);
