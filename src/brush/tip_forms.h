// Tip forms: pictures a brush stamps at every dab instead of a round dab.
// Minimal until the tip forms land: only what brush files look forms up by.
#pragma once
#include <cstdint>
#include <string>

class _brform {
 public:
  int32_t channels = 1;  // 1 grey, 4 colour with alpha
  std::wstring relPath;  // folder, "/", file name, under "Brush/Brforms/"
  std::wstring fullPath;
  std::wstring name;     // file name without extension
  int32_t id = 0;        // the resource id brush files name the form by
  uint8_t present = 0;   // filled from a form file by the library
};

// The index in `brformf` of the first of the `numberOfBrforms` forms whose id
// equals id, else 0.
int findIdbyWri(int32_t id);
