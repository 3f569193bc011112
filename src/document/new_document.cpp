/*
 * Takes the first closed slot from 1 to 9, builds the canvas there and makes it current.
 */
#include "document/new_document.h"

#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/change.h"
#include "ui/redraw.h"

int newDoc(int width, int height, const std::wstring& name) {
  if (!doc || changeRefused()) return -1;
  for (int i = 1; i <= 9; ++i) {
    if (doc[i].isOpen()) continue;
    doc[i].docIndex = i;
    doc[i].newCanvas(width, height, name);
    // A canvas that failed to open leaves cd unchanged.
    if (!doc[i].isOpen()) return -1;
    doc[i].modified = 0;
    cd = i;
    markWndDirty(kWndNavigator);
    return i;
  }
  return -1;
}
