// The about box (window kWndAbout): a modal box that any click or Escape closes.
#pragma once

class _wnd;

// Closes the box on a release anywhere in it and on cancel.
void getMessage_About(_wnd& w, unsigned msg);
