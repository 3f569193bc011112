// Closing the quick selector of saved drawing-aid states (ruler_states.cpp).
#pragma once

class _DOCUMENT;

// Ends the selector's tool and applies the snapshot it chose.
void closeStateSelector(_DOCUMENT& d);
