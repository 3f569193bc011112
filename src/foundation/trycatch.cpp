#include "foundation/trycatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "foundation/exit_hooks.h"
#include "platform/message_boxes.h"
#include "platform/platform_globals.h"
#include "platform/user_folders.h"

// ---- Trail ------------------------------------------------------------------

void _trycatch::addToStr(const char* name) {
  trail += '\n';
  trail += name;
}

void _trycatch::popBack() {
  if (trail.size() <= 1) return;
  if (trail.back() == '\n') {
    trail.pop_back();
    return;
  }
  // The first character belongs to the header and always stays.
  size_t lineStart = trail.find_last_of('\n');
  trail.resize(lineStart == std::string::npos || lineStart == 0 ? 1 : lineStart);
}

void _trycatch::addToStrLabel(const char* text) {
  trail += ' ';
  trail += text;
}

void _trycatch::addToStrInt(const char* name, int value, bool newLine) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  if (newLine) trail += '\n';
  trail += ' ';
  trail += name;
  trail += '=';
  trail += number;
}

void _trycatch::addToStrFloat(const char* name, float value, bool newLine) {
  // "%f" of the largest float needs 47 characters.
  char number[64];
  std::snprintf(number, sizeof number, "%f", double(value));
  if (newLine) trail += '\n';
  trail += ' ';
  trail += name;
  trail += '=';
  trail += number;
}

// ---- State dump and log file ------------------------------------------------

void _trycatch::addInfo() {
  trail += "\n ";
  for (auto group : mtryslots.dumpGroup) {
    // A group that fails to gather ends there; the dump goes on.
    try {
      if (group) group(*this);
    } catch (...) {
    }
    trail += "\n ";
  }
}

std::wstring crashLogFolder() { return std::wstring(profilePath) + L"Logs/"; }

void _trycatch::saveLogToFile() {
  try {
    addInfo();
  } catch (...) {
  }
  try {
    wchar_t stamp[320] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wcsftime(stamp, 320, L"%Y-%m-%d.%X", &local);
    for (wchar_t* c = stamp; *c; ++c)
      if (*c == L':' || *c == L'.') *c = L'-';
    if (!appPath(std::wstring(L"Logs/") + stamp + L".txt")) return;
    std::wstring path = strPath;
    // One log a second: the first error of that second is the one kept.
    if (FILE* existing = _wfopen(path, L"r")) {
      std::fclose(existing);
      return;
    }
    FILE* file = _wfopen(path, L"w");
    if (!file) return;
    std::fwrite(trail.data(), 1, trail.size(), file);
    std::fclose(file);
  } catch (...) {
  }
}

void (*emergencyLeaveModes)() = nullptr;

// ---- Error handler ----------------------------------------------------------

namespace {

// Repairs run inside the error handler, which must not throw.
void runRepair(void (*repair)()) {
  try {
    if (repair) repair();
  } catch (...) {
  }
}

}  // namespace

void _trycatch::myCatch(const char* label) {
  ++errorCount;
  ++totalCount;
  std::printf("ERROR\n %s\n\n", trail.c_str());
  std::fflush(stdout);
  saveLogToFile();

  if (std::strcmp(label, "CRITICAL") == 0) ++criticalCount;
  if (std::strcmp(label, "ERROR") == 0) ++criticalCount;
  if (std::strcmp(label, "drawWnds") == 0) {
    // Failing windows would fail again every frame; they are not drawn again.
    --errorCount;
    runRepair(mtryslots.repairDrawWnds);
  }
  if (std::strcmp(label, "cutdFast") == 0) --errorCount;
  if (std::strcmp(label, "render") == 0) --errorCount;
  if (std::strcmp(label, "layerToData") == 0) runRepair(mtryslots.repairLayerToData);
  if (std::strcmp(label, "startDraw") == 0) {
    std::printf("\n -----------TRY FIX---------\n ");
    std::fflush(stdout);
    runRepair(mtryslots.repairStartDraw);
  }

  if (criticalCount > 0 || errorCount > 10 || totalCount > 100) emergencyExit();
}

void _trycatch::emergencyExit() {
  // Every error after a critical one leads here, those of the saves below
  // among them: such an error is logged and the rescue under way goes on.
  static bool running = false;
  if (running) return;
  running = true;
  // Ending the process under a background save would leave its file cut.
  runRepair(mtryslots.waitForSaving);

  std::wstring text = L"Critical ERROR. See details in " + crashLogFolder() +
                      L"\n Try to save your work...";
  MessageBoxW(0, text.c_str(), L"Error", 0);
  runRepair(emergencyLeaveModes);
  if (mtryslots.saveModifiedDocuments) mtryslots.saveModifiedDocuments();
  try {
    if (mtryslots.saveWorkSpace) mtryslots.saveWorkSpace();
  } catch (...) {
  }
  // A save started above may still be writing.
  runRepair(mtryslots.waitForSaving);
  if (mtryslots.exitProcess)
    mtryslots.exitProcess(0);
  else
    std::exit(0);
  running = false;  // only where the exit is not a real one
}
