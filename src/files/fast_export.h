// Quick-export settings. Minimal until quick export lands: what the picture
// writers read and set.
#pragma once
#include <string>

class _fastexport {
 public:
  float jpgQuality = 100;       // 0..100; 100 except while a quick export writes
  std::wstring lastSaveFolder;  // set by every picture writer
};
