// The quick-export command, its save-dialog fallback and the fading message
// that names the last file written.
#include <algorithm>
#include <cwctype>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/fast_export.h"
#include "files/files_globals.h"
#include "foundation/foundation_globals.h"
#include "foundation/localisation.h"
#include "foundation/strings.h"
#include "foundation/trycatch.h"
#include "foundation/worker_pool.h"
#include "gldraw/progress_box.h"
#include "platform/file_choosers.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"
#include "ui/redraw.h"

namespace {

// Gives an empty string while loc is null, so a message can still be put together before the
// language table exists.
std::wstring text(int n) { return loc ? std::wstring(locText(n)) : std::wstring(); }

// The JPEG quality goes back to 100 however the write ends.
struct _qualityguard {
  // The constructor sets the quality for one write and the destructor resets it, so every way out
  // of the enclosing block, an exception included, restores 100.
  explicit _qualityguard(_fastexport& f) : f_(f) { f_.jpgQuality = float(f_.caclJpgQuality()); }
  ~_qualityguard() { f_.jpgQuality = 100; }
  _fastexport& f_;
};

// Compares the last four characters in lower case, so "Poster.PSD" counts as layered; a path
// shorter than that cannot match.
bool isLayered(const std::wstring& path) {
  if (path.size() < 4) return false;
  std::wstring e = path.substr(path.size() - 4);
  for (wchar_t& c : e) c = wchar_t(std::towlower(wint_t(c)));
  return e == L".cvd" || e == L".psd";
}

// A plain function, because the save dialog takes a callback; it forwards to the global
// fastexport, whichever object exportAs runs on.
std::wstring proposeName(const std::wstring& folder, int format, bool whole) {
  return fastexport.calcName(folder, format, whole);
}

}  // namespace

// Asks for a path and returns it without writing anything. An empty result means a format other
// than 1 or 2, or that the dialog gave no path; doExport then skips that pass.
std::wstring _fastexport::exportAs(int format, bool whole) {
  _trail trail("exportAs");
  if (format != 1 && format != 2) return std::wstring();
  std::wstring path = MacSaveForFastExport(format, whole, proposeName);
  if (path.empty()) return path;
  // A dot four places from the end counts as an extension already present: "photo" with format 1
  // becomes "photo.jpg", while "photo.tif" stays as typed.
  if (path.size() < 4 || path[path.size() - 4] != L'.') path += format == 1 ? L".jpg" : L".png";
  markWndDirty(kWndTopMenu);
  return path;
}

// Runs one pass for the whole picture or one for each layer. Each pass picks a target, writes it
// and sets the result message; a pass that is cancelled or fails does not stop the ones after it.
void _fastexport::doExport(int format, bool allowAsk, bool whole) {
  _trail trail("doExport");
  if (!doc || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  if (d.quickMask.on) return;
  // A missing hook or a negative state counts as the options not being shown.
  const bool optionsShown = hooks.optionsState && hooks.optionsState() >= 0;
  // With askFirst set, the first export of a document opens the options instead of writing.
  // Clearing fastExportAsk before returning lets the next call through, and pendingWhole keeps
  // which kind of export was requested.
  if (allowAsk && askFirst && !optionsShown && d.fastExportAsk) {
    pendingWhole = whole;
    d.fastExportAsk = 0;
    if (hooks.showOptionsForExport) hooks.showOptionsForExport();
    return;
  }
  d.fastExportAsk = 0;
  if (format == 0) format = this->format;
  mthr.saver.waitForFileSaving_withHDD();

  // The passes: the picture once, or the layers to write.
  std::vector<int> slots;
  if (whole) {
    // Slot -1 stands for the whole picture: the layer checks and the layer switch below are
    // skipped for it.
    slots.push_back(-1);
  } else if (!visibleLayers) {
    if (d.bundle.cnum() == 0) d.bundle.slots.push_back(d.currentLayer);
    // The list is a copy, so the loop does not depend on the bundle while changeLayer runs.
    slots.assign(d.bundle.slots.begin(), d.bundle.slots.end());
  } else {
    // Goes through the layers by their arrange position; findId turns a position into a slot, and
    // results outside the slot range are dropped.
    for (int a = 0; a < d.layersCount; ++a) {
      const int s = d.findId(a);
      if (s < 0 || s >= kLayerSlots) continue;
      slots.push_back(s);
    }
  }
  // Kept because the loop switches layers; both values are put back after the last pass.
  const std::vector<int32_t> bundleBefore = d.bundle.slots;
  const int currentBefore = d.currentLayer;

  for (size_t pass = 0; pass < slots.size(); ++pass) {
    const int slot = slots[pass];
    if (slot >= 0) {
      const _layer& l = d.layers[slot];
      if (l.arrange < 0 || l.isFolder) continue;
      if (visibleLayers && (!l.visible || d.isLayerInInvisibleFolder(slot))) continue;
      // The saveLayer methods and the layer name in calcName work on the current layer, so the
      // switch must come before the name is built.
      if (d.currentLayer != slot) d.changeLayer(slot);
    }
    if (slots.size() > 1)
      drawProgressBar(double(pass), double(slots.size()), 300, 100, d.layers[d.currentLayer].name);

    std::wstring target;
    std::wstring dir;
    // Modes 1 to 3 pick a folder. Any other mode, an unsaved document in mode 2 or a folder that
    // no longer exists leads to the save dialog instead.
    switch (destMode) {
      case 1: dir = lastSaveFolder; break;
      case 2: dir = d.path.empty() ? std::wstring() : deleteFilenameFromPath_withSlash(d.path); break;
      case 3: dir = folder; break;
      default: break;
    }
    if (!dir.empty() && isDirectoryExists(dir)) target = calcName(dir, format, whole);
    else target = exportAs(format, whole);
    if (target.empty()) continue;
    // A counter in the template already moves past the numbers in the folder, so a clash mostly
    // concerns templates without one. The path chosen here is taken without a second check.
    if (existsMode == 1 && FileExistsWchar(target)) {
      target = exportAs(format, whole);
      if (target.empty()) continue;
    }
    if (!d.renderdata && hooks.restoreDocumentMemory) hooks.restoreDocumentMemory();

    bool ok = false;
    bool empty = false;
    {
      // Lives only for this block, so the quality is restored before any message box opens.
      _qualityguard quality(*this);
      if (whole) {
        // A layered file written here is an export: the document keeps its
        // own file and its changed state.
        const int32_t modified = d.modified;
        ok = hooks.savePicture && hooks.savePicture(target);
        if (isLayered(target)) d.modified = modified;
      } else {
        // The size modes report through status, which lets an empty layer be told from a failed
        // write. Mode 0 has no such report, and an unknown mode leaves ok false.
        std::wstring status = L"OK";
        switch (sizeMode) {
          case 0: ok = saveLayer(target.c_str(), format); break;
          case 1: ok = saveLayer_Bounds(target.c_str(), format, status); break;
          case 2: ok = saveLayer_Bounds_Quad(target.c_str(), format, status); break;
          case 3: ok = saveLayer_Custom(target.c_str(), format, status); break;
          case 4: ok = saveLayer_Custom_WidthOrHeight(target.c_str(), format, status, true); break;
          case 5: ok = saveLayer_Custom_WidthOrHeight(target.c_str(), format, status, false); break;
          default: break;
        }
        // The text must match the one the saveLayer_Bounds and saveLayer_Custom methods set,
        // letter for letter.
        empty = !ok && status == L"Empty layer";
      }
    }
    if (empty) {
      // Nothing written: the message says so instead of naming a file.
      resText = L"Empty layer";
      resShow = true;
      // Restarting the timer gives each new message its full time, even if an older one is still
      // fading.
      resTimer = 0;
      continue;
    }
    if (!ok) {
      MessageBoxW(0, (text(741) + L" " + target).c_str(), L"Corvendale", 0);
      continue;
    }
    // Runs only after a successful write, so the options stay open when a target was cancelled or
    // could not be written.
    if (hooks.optionsState && hooks.optionsState() == 1 && hooks.closeOptions) hooks.closeOptions();
    resText = target;
    resShow = true;
    resTimer = 0;
  }
  if (!whole) {
    if (d.currentLayer != currentBefore) d.changeLayer(currentBefore);
    d.bundle.slots = bundleBefore;
  }
}

void _fastexport::calcTimer() { calcTimer(FPSherz); }

// Counts up by 0.3 a second, so a message lasts about 3.3 seconds. Frames of 0.1 seconds or longer
// add nothing, which keeps a message from vanishing during a long stall.
void _fastexport::calcTimer(double frameSeconds) {
  if (!showResult || !resShow) return;
  if (frameSeconds < 0.1) resTimer += float(0.3 * frameSeconds);
  if (resTimer >= 1) {
    resTimer = 0;
    resShow = false;
  }
}

// Takes over the number of fields 8, 9 and 10 and ignores other fields; fractions are cut off, so
// 12.9 becomes 12.
void _fastexport::onEditConfirm(int k, float value) {
  if (k == 8) customWidth = int(value);
  else if (k == 9) customHeight = int(value);
  else if (k == 10) gap = int(value);
}
