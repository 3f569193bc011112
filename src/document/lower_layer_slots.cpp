/*
 * Installs function pointers and lambdas in slots that lower layers call, so they can reach
 * document and brush code without depending on it. The lambdas look up doc and cd at each call, so
 * they follow the current document.
 */
#include "document/lower_layer_slots.h"

#include <string>

#include "document/crash_dump.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "foundation/trycatch.h"
#include "platform/file_choosers.h"
#include "platform/tablet.h"

void fillLowerLayerSlots() {
  // The other dump groups stay empty until their objects exist.
  mtryslots.dumpGroup[0] = &dumpPointerAndTools;
  mtryslots.dumpGroup[2] = &dumpCurrentBrush;
  mtryslots.dumpGroup[3] = &dumpCurrentDocument;
  mtryslots.saveModifiedDocuments = &saveModifiedDocuments;
  pressFromDocumentHook = [](_mouseFlags& flags) {
    _DOCUMENT& d = doc[cd];
    flags.strokeActive = d.canvas.strokeActive.load() != 0;
    flags.uploadPending = d.needUpload.load() != 0;
    flags.rebuildPending = d.rebuildUnder != 0;
  };
  currentDocumentNameHook = [] { return doc ? doc[cd].name : std::wstring(L"Untitled"); };
}
