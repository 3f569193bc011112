// Hot keys pressed while the last stroke is still being finished.
//
// A key pressed after the pen has left the tablet but before the stroke
// engine has drawn the stroke's last dabs would meet the dispatcher's
// "never in the middle of a stroke" guard and be lost; on a busy machine
// that window is longer than a quick tap. Such a press is kept with the keys
// held at that moment and run once the stroke has ended.
#pragma once

#include <cstdint>

#include "foundation/key_state.h"

// Keeps a press with the keys held at it (up to eight wait at once).
void keepPressForAfterStroke(const uint8_t (&held)[kKeyCount]);

// Runs the kept presses, in order, when no stroke is active and the pen is
// up; then a release with the keys held now when the kept keys were let go
// meanwhile. Called at the start of every idle turn.
void runDeferredHotkeys();
// Kept presses waiting (for tests).
int deferredHotkeyCount();
// Whether the window's events wait unread: while a kept press waits, what
// came after it (a press on the canvas: the eyedropper's pick, the next
// stroke on a new layer) must not come before its command. `now` in
// seconds; the events wait ten seconds at most.
bool windowEventsWait(double now);
