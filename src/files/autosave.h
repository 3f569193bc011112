// Autosave and drawing-steps settings. Minimal until autosave lands: the
// settings the preferences file carries, with their defaults.
#pragma once
#include <string>

#include "foundation/types.h"

class _autosave {
 public:
  bool enabled = true;
  float interval = 10;                      // minutes
  bool defaultFolder = true;                // "Autosaves/" of the user data folder
  std::wstring customFolder;
  _property maxFiles{10, 1, 0, 100};        // autosave files kept
  float stepsInterval = 5;                  // minutes
  bool stepsEnabled = false;
  _property stepsMaxFiles{100, 1, 0, 500};  // drawing-step files kept
  bool stepsDefaultFolder = true;           // "Drawing steps/" of the user data folder
  std::wstring stepsCustomFolder;

  // ---- Crash recovery (crash_record.cpp; minimal until autosave lands) ----
  std::wstring lastAutosavePath;            // the last autosave written, empty none
  // Writes "Data/cr.dat": int32 232, the flag byte (true while the program
  // runs, false after a normal close), then the last autosave's path as a
  // wide-string record. False when it could not be written.
  bool saveCrash(bool running);
  // Deletes the script autosave of the autosave folder.
  void deleteScriptFile();
  // The autosave folder, ending in "/".
  std::wstring folder() const;
};
