// The slots foundation and platform leave for the documents and the brushes.
#pragma once

// Fills them: the crash log's dump groups and the emergency exit's offer to
// save, the press snapshot's document part and the name the save chooser
// proposes from. Runs during static set-up, wherever documents can exist.
void fillLowerLayerSlots();
