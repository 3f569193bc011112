// Quick export joined to the keyboard and the file commands.
#include "app/fast_export_slots.h"

#include "app/app_globals.h"
#include "app/documents.h"
#include "app/file_commands.h"
#include "app/commands.h"
#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "stroke/mshaders.h"
#include "stroke/stroke_globals.h"

// Gives the exporter two ways back into the program, writing a picture and rebuilding the current
// document's memory; the other functions only forward to `fastexport`.
void connectFastExport() {
  fastexport.hooks.savePicture = [](const std::wstring& path) { return savePicture(path); };
  fastexport.hooks.restoreDocumentMemory = [] {
    if (!doc || !doc[cd].isOpen()) return;
    // Recreates missing buffers and the canvas before the upload below needs them, in the order
    // changeDoc uses.
    changeDocMem();
    shad.docInit();
    doc[cd].refresh();
    doc[cd].canvas.drawSubImage();
  };
}

void loadQuickExportSettings() { fastexport.Load(); }
void saveQuickExportSettings() { fastexport.Save(); }
void quickExportIdle() { fastexport.calcTimer(); }
void drawQuickExportResult() { fastexport.drawShowRes(); }

// ---- Commands ----

void cmd::fastExport(int format, bool allowAsk, bool whole) {
  // The savePicture hook receives only a path, so the file type written follows its extension, not
  // `format`.
  fastexport.doExport(format, allowAsk, whole);
}

void cmd::fastExportSettings() { fastexport.showSettingsWnd(); }
