// The layer commands of the keyboard's slots.
#pragma once

// Fills the layer slots of `keybslots`. Start-up calls it: a file that only
// fills slots from a static initialiser is never linked in from the library,
// since nothing refers to it.
void connectLayerCommands();
