// The time-lapse panel (window 75): the current document's recording, its
// quality, frame rate and frame size, automatic recording and joining; and
// the join progress popup (window 76).
#pragma once

class _wnd;

void createObj_Video(_wnd& w);
void drawObjects_Video(_wnd& w);
void getMessage_Video(_wnd& w, unsigned msg);
void createObj_Joinvideos(_wnd& w);
void drawObjects_Joinvideos(_wnd& w);
void getMessage_Joinvideos(_wnd& w, unsigned msg);

// The size lists: shown text and the width and height stored, fixed
// (list 1) or proportional (list 2); -1 for an index past the list.
struct _videosize {
  const wchar_t* shown;
  int width, height;
};
_videosize videoSizeChoice(int list, int index);
// Opens window 75 where its layout places it.
void openVideoPanel();
