// Autosave, drawing steps and crash recovery.
//
// Every few minutes a copy of the current document is written in the native
// format into the autosave folder, and optionally a JPG snapshot into the
// drawing-steps folder; both run on the background save thread. The record
// "Data/cr.dat" names the last complete autosave and says whether the
// program has run since without a normal exit; the next start offers that
// autosave back.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "foundation/types.h"

class _autosave {
 public:
  bool inProgress = false;                  // an autosave is being written
  bool enabled = true;
  float timeAutosave = 0;                   // ms since the last autosave
  float interval = 10;                      // minutes
  float timeWorkspace = 0;                  // ms since the last workspace save
  float timeScript = 0;                     // ms since the last script autosave check
  std::wstring lastPath;                    // the last complete autosave; empty none
  bool defaultFolder = true;                // "Autosaves/" of the user data folder
  std::wstring customFolder;
  _property maxFiles{10, 1, 0, 100};        // autosave files kept
  float stepsInterval = 5;                  // minutes
  bool stepsEnabled = false;
  float timeSteps = 0;                      // ms since the last drawing step
  _property stepsMaxFiles{100, 1, 0, 500};  // drawing-step files kept
  bool stepsDefaultFolder = true;           // "Drawing steps/" of the user data folder
  std::wstring stepsCustomFolder;

  // The clock's own counters: frames seen (up to 31) and the previous time.
  // The clock's calls so far; at call kRecoveryFrame the start-up recovery
  // reads the crash record.
  int callCount = 0;
  static constexpr int kRecoveryFrame = 30;
  bool havePrevTime = false;
  float prevTime = 0;
  // The autosave being written; it becomes lastPath, and "Data/cr.dat"
  // names it, only once its file is complete.
  std::wstring pendingPath;

  // What the clock does, replaceable for tests and set by the program
  // (workspace save, script save and load live in higher layers).
  struct _hooks {
    void (*saveWorkspace)() = nullptr;
    bool (*scriptRecording)() = nullptr;
    bool (*saveScript)(const std::wstring& path) = nullptr;
    // Recovery: the script is loaded as not saved and the Script panel shows it.
    bool (*loadScript)(const std::wstring& path) = nullptr;
    // A document opened by recovery: the program uploads and redraws it.
    void (*restored)() = nullptr;
  } hooks;

  // The clock, once per drawn frame. idle: no stroke, drag, transform,
  // adjustment or text edit is running (the program's idle test).
  void calculate(bool idle);
  // The same with the time given in ms since the program started.
  void calculateAt(bool idle, float nowMs);

  void saveFile();
  void step_saveFile();
  // Deletes the oldest autosaves (or drawing steps) so that, with the one
  // about to be written, the folder holds at most the maximum. Only names of
  // the autosave pattern count; returns the names deleted.
  std::vector<std::wstring> deleteOldFiles(bool steps);
  // The autosave or drawing-steps folder, ending in "/".
  std::wstring getPath(bool steps) const;
  std::wstring getPathCut(bool steps) const;
  std::wstring folder() const { return getPath(false); }
  // Whether path names a file directly in the autosave folder: such a file
  // is pruned with the autosaves, so it is never a target of Save.
  bool holds(const std::wstring& path) const;

  // Writes "Data/cr.dat": int32 232, the dirty byte, the last autosave's
  // path as a wide-string record. False when it could not be written.
  bool saveCrash(bool dirty);
  // Offers the last autosave after a run that ended without a normal exit.
  void loadCrash();
  void saveScriptFile();
  void deleteScriptFile();
  void loadScriptCrash();
  // A finished background autosave: names it in "Data/cr.dat" when its file
  // is complete. Called by the clock.
  void takeFinishedSave();
};

// Points the preferences file's autosave rows at the fields of `autosave`
// (done when the files globals are made).
void linkAutosaveOptions();

// ---- Names (autosave.cpp) ----
// The document name without its extension, or the whole name when that
// leaves nothing.
std::wstring autosaveBase(const std::wstring& name);
// base + " " + the asctime stamp of t + ext (".cvd" or ".jpg").
std::wstring autosaveFileName(const std::wstring& base, const std::tm& t, const wchar_t* ext);
// Whether name is of that pattern for ext: anything, a blank, a stamp as
// asctime writes it with blanks and colons turned to '-', then ext.
bool isAutosaveFileName(const std::wstring& name, const wchar_t* ext);
// The names to delete out of names (autosave files with their modification
// times, in alphabetical order) to keep max with one more to come: oldest
// first, equal times in the given order.
std::vector<std::wstring> oldestToDelete(const std::vector<std::pair<std::wstring, int32_t>>& names,
                                         int max);
// Reads "Data/cr.dat"; false for a missing, foreign or short file.
bool readCrashRecord(const std::wstring& path, bool& dirty, std::wstring& last);
