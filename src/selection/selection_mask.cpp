// Dropping the selection. Minimal until selections land: the mask is freed
// without an undo record.
#include "document/document.h"

void _DOCUMENT::selectDisable() {
  delete[] selection;
  selection = nullptr;
  selectionActive = 0;
}

// Minimal until selections land: there is no outline or mask texture to rebuild.
void _DOCUMENT::prepareSelect() {}
