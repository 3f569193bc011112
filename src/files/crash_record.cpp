// The crash-recovery record and the script autosave. Minimal until autosave
// lands (see autosave.h).
#include <cstdint>
#include <cstdio>

#include "files/autosave.h"
#include "platform/file_records.h"
#include "platform/platform_globals.h"
#include "platform/safe_save.h"
#include "platform/user_folders.h"

std::wstring _autosave::folder() const {
  if (!defaultFolder && !customFolder.empty()) {
    std::wstring f = customFolder;
    if (f.back() != L'/') f += L'/';
    return f;
  }
  return std::wstring(profilePath) + L"Autosaves/";
}

bool _autosave::saveCrash(bool running) {
  return saveThroughTemporary(std::wstring(profilePath) + L"Data/cr.dat", [&](FILE* f) {
    const int32_t version = 232;
    const uint8_t flag = running ? 1 : 0;
    const bool ok = fwrite(&version, 4, 1, f) == 1 && fwrite(&flag, 1, 1, f) == 1;
    return ok && fwriteWstringToFile(lastAutosavePath, f) == 4 + 2 * lastAutosavePath.size();
  });
}

void _autosave::deleteScriptFile() { myDeleteFile(folder() + L"autosavescript.cvnscript"); }
