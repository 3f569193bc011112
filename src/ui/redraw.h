// Asking for a window to be drawn again. The model says what changed by
// naming the window that shows it; the interface decides when to redraw.
// Includes nothing beyond the window ids, so any subsystem may use it.
#pragma once
#include "ui/window_ids.h"

// Raises the redraw flag of window `id`; does nothing before the windows
// exist or for an id that names no window.
void markWndDirty(int id);

// What markWndDirty runs: set by the interface where its windows are
// defined; while it is unset markWndDirty does nothing.
extern void (*markWndDirtyHook)(int id);
