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
};
