// The crash-recovery record "Data/cr.dat", recovery of the document and of
// the script being recorded, and the script autosave.
#include <cstdint>
#include <cstdio>

#include "document/document.h"
#include "document/document_globals.h"
#include "files/autosave.h"
#include "files/cvd_format.h"
#include "foundation/trycatch.h"
#include "platform/file_records.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

namespace {

constexpr int32_t kCrashVersion = 232;

std::wstring crashPath() { return std::wstring(profilePath) + L"Data/cr.dat"; }

bool exists(const std::wstring& path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

bool readCrashRecord(const std::wstring& path, bool& dirty, std::wstring& last) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  int32_t version = 0;
  uint8_t flag = 0;
  std::wstring text;
  const bool ok = std::fread(&version, 4, 1, f) == 1 && version == kCrashVersion &&
                  std::fread(&flag, 1, 1, f) == 1 && freadWstringFromFile(text, f) != 0;
  std::fclose(f);
  if (!ok) return false;
  dirty = flag == 1;
  last = text;
  return true;
}

bool _autosave::saveCrash(bool dirty) {
  return saveThroughTemporary(crashPath(), [&](FILE* f) {
    const uint8_t flag = dirty ? 1 : 0;
    const bool ok = std::fwrite(&kCrashVersion, 4, 1, f) == 1 && std::fwrite(&flag, 1, 1, f) == 1;
    return ok && fwriteWstringToFile(lastPath, f) == 4 + 2 * lastPath.size();
  });
}

void _autosave::loadCrash() {
  _trail trail("loadCrash");
  bool dirty = false;
  std::wstring last;
  if (!readCrashRecord(crashPath(), dirty, last)) return;
  lastPath = last;
  if (!dirty || last.empty() || !exists(last)) return;
  if (MessageBoxW(0, L"Do you want to load the autosave?", L"Corvendale Studio", 4) != 1) return;
  if (loadCvdFormat(last) != 1 || !doc || !doc[cd].isOpen()) return;
  _DOCUMENT& d = doc[cd];
  d.bundle.reset();
  d.name = L"Restored.cvd";
  // The file read is an autosave, which the folder's pruning deletes later:
  // the restored work has no file of its own until the artist names one,
  // and it counts as unsaved, so that closing it asks.
  d.path.clear();
  d.modified = 2;
  if (hooks.restored) hooks.restored();
  d.timelapse.startAutorec();
}

void _autosave::saveScriptFile() {
  const std::wstring dir = getPath(false);
  // A chosen folder may have gone since it was chosen.
  if (!isDirectoryExists(dir)) myCreateFolder(dir);
  if (hooks.saveScript) hooks.saveScript(dir + L"autosavescript.cvnscript");
}

void _autosave::deleteScriptFile() { myDeleteFile(getPath(false) + L"autosavescript.cvnscript"); }

void _autosave::loadScriptCrash() {
  const std::wstring dir = getPath(false);
  const std::wstring path = dir + L"autosavescript.cvnscript";
  if (!exists(path) || !hooks.loadScript) return;
  hooks.loadScript(path);
  // Renamed, so that it is not loaded again at the next start.
  myRenameFile(path, dir + L"autosavescript " + getCurTimeWstring() + L".cvnscript");
}
