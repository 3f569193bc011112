// The animation options window (77): which layers or folders are frames, how
// stepping finds the next one, onion skin and the frame rate. Every choice
// is stored at once; OK and Escape only close, leaving solo and isolate
// view.
#pragma once

class _wnd;
struct _animsteps;

void createObj_Animopt(_wnd& w);
void drawObjects_Animopt(_wnd& w);
void getMessage_Animopt(_wnd& w, unsigned msg);

namespace animopt {

constexpr int kItems = 7;
constexpr float kWidth = 395, kHeight = 500;
constexpr float kHidden = -10000;

// The y of each drop-down item for the options' values (kHidden when the
// item is not shown) and the y below the last row.
float layout(const _animsteps& a, float itemY[kItems]);
// Entry `index` of the list opened with `tag` chosen; -1 (cancelled) and
// entries outside the list change nothing.
void choose(_animsteps& a, int tag, int index);

}  // namespace animopt
