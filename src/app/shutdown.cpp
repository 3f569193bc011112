// The orderly shutdown, reached once every document is closed (the close
// request closes them one by one, asking about unsaved work). It stops the
// threads that still use the documents or the window, writes what must
// survive the run and releases the program-wide objects in their order.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/app_globals.h"
#include "app/fast_export_slots.h"
#include "app/keyboard.h"
#include "deform/liquify_seam.h"
#include "app/recording_hooks.h"
#include "app/spine.h"
#include "brush/brush_globals.h"
#include "brush/image_scaling.h"
#include "document/anim_frames.h"
#include "document/document.h"
#include "library/background_loader.h"
#include "document/document_globals.h"
#include "document/layer.h"
#include "files/autosave.h"
#include "files/files_globals.h"
#include "files/recent_files.h"
#include "foundation/foundation_globals.h"
#include "foundation/trycatch.h"
#include "foundation/tablet_thread.h"
#include "foundation/worker_pool.h"
#include "library/brush_library.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/tablet.h"
#include "platform/window_placement.h"
#include "platform/x11_window.h"
#include "script/script.h"
#include "script/script_globals.h"
#include "ui/interface.h"
#include "ui/ui_globals.h"
#include "ui/wnd.h"

namespace {

// The user documents: entry 0 is the mixing pad and entry 10 is never opened.

// Stops the swap thread and the live-preview thread: both still touch the
// window or the documents that are about to be released.
void stopThreads() {
  for (int i = 0; i < 1000 && mthr.swapRequest.load() == 1 && mthr.vsyncRun.load() == 1; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  mthr.vsyncRun.store(0);
  if (mthr.vsyncThread.joinable()) mthr.vsyncThread.join();
  mthr.stopThreadBg();
  wacomThread.stopThread();
  bgloader.killLoadFunc();
}

void releaseObjects() {
  mtry.addToStrLabel("6");
  if (wacom) wacom->saveForceOffsets();
  mtry.addToStrLabel("7");
  for (_brush& b : brushf) b.destructor();
  brushf.clear();
  brush = nullptr;
  mtry.addToStrLabel("8");
  for (int i = 0; i < numberOfBrforms && size_t(i) < brformf.size(); i++) brformf[size_t(i)].destructor();
  brformf.clear();
  brform = nullptr;
  mtry.addToStrLabel("9");
  for (int i = 0; i < numberOfTextures && size_t(i) < texturef.size(); i++)
    texturef[size_t(i)].destructor();
  texturef.clear();
  mtry.addToStrLabel("10");
  for (_gradientmini& g : grmini) g.destructor();
  grmini.clear();
  mtry.addToStrLabel("11");
  mtry.addToStrLabel("12");
  recentN.clearMemoryOnExit();
  delete[] wnd;
  wnd = nullptr;
  mtry.addToStrLabel("13");
  delete[] doc;
  doc = nullptr;
  mtry.addToStrLabel("14");
  // The text table is static storage: nothing to free.
  mtry.addToStrLabel("15");
  if (wacom) wacom->onDestroy();
  delete wacom;
  wacom = nullptr;
  mtry.addToStrLabel("16");
  keyb = _keyboard();
  mtry.addToStrLabel("17");
  delete previewlayer;
  previewlayer = nullptr;
  mtry.addToStrLabel("18");
  delete irf;
  irf = nullptr;
  freeBrushTextures();
  mtry.addToStrLabel("19");
  delete script;
  script = nullptr;
  mtry.addToStrLabel("20");
  mtry.addToStrLabel("21");
}

}  // namespace

void shutdownProgram() {
  _trail trail("onWndClose");
  // Liquify ends first, so that the layout, the brush and the document are
  // saved as they were before it.
  liquifyLeave();
  if (mtryslots.waitForSaving) mtryslots.waitForSaving();
  stopThreads();
  stopRecordingServices();
  try {
    mtry.addToStrLabel("onWndClose");
    hwndplace.save();
    mtry.addToStrLabel("2");
    autosave.saveCrash(false);
    autosave.deleteScriptFile();
    mtry.addToStrLabel("3");
    // The workspace: brush library, layout, key preset and slider keys.
    if (mtryslots.saveWorkSpace) {
      mtryslots.saveWorkSpace();
    } else {
      saveBrushes();
      keyb.saveKeybPreset();
    }
    saveQuickExportSettings();
    animsteps.Save();
    mtry.addToStrLabel("4");
    mtry.addToStrLabel("5");
    releaseObjects();
  } catch (...) {
    mtry.myCatch("onWndClose");
    MessageBoxW(0, L"Error. See details in Documents/Corvendale Studio/Logs", L"Error", 0);
  }
}

void onWndClose() {
  shutdownProgram();
  macExit();
  spineExit(0);
}
