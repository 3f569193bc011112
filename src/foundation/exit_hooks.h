// What the emergency exit asks of the layers above before it saves
// anything. Kept apart from the error handler's own slots so that filling it
// touches only its owner and the handler.
#pragma once

// Ends a running liquify, so that the panels, the brush and the layers it
// hid or lent are saved as the user had them; empty: nothing to end.
extern void (*emergencyLeaveModes)();
