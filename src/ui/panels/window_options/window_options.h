// The window options popup (window 17): opens from the options button of a
// panel's caption and edits that panel (the interface's `optionsOwner`):
// its opacity and zoom, three behaviour flags, its zoom and colours reset,
// and a section of settings of the owner's kind.
#pragma once

class _wnd;

void createObj_Wndoptions(_wnd& w);
void drawObjects_Wndoptions(_wnd& w);
void getMessage_Wndoptions(_wnd& w, unsigned msg);

// The popup's size for an owner window.
float wndoptionsWidth(int owner);
float wndoptionsHeight(int owner);
