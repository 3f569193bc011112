// The drawing scale of the windows, and the window the interface is drawing
// or delivering a message to: setting it hands the 2-D drawing layer the
// scale, the theme and the frame style of that window.
#pragma once

// The drawing scale of window index: 1 for a negative index; the held scale
// of the preferences window (20) while its interface-scale slider (159) is
// dragged; otherwise the window's zoom times the interface scale.
float Scale(int index);

// Makes id the current window (`irf->currentWnd`, -1 none) and updates the
// drawing state from it.
void setCurrentWnd(int id);

// Updates the drawing state from the current window, after its zoom or the
// interface scale changed.
void syncDrawState();

// After the gradients panel (13) drew: when it was opened from the
// preferences, is shown and has a preset chosen, the sliders' gradient takes
// that preset's stops, its texture is rebuilt and every other window redraws.
void cheackGradChanged(int windowId);
