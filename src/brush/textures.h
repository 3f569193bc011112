// Library textures: pictures that modulate dabs and fill the paper.
// Minimal until the textures land: only what brush files look textures up by.
#pragma once
#include <cstdint>
#include <string>

class _texture {
 public:
  std::wstring name;     // file name without extension
  std::wstring relPath;  // folder, "/", file name, under "Brush/Textures/"
  std::wstring fullPath;
  uint8_t present = 0;   // filled from a texture file by the library
  int32_t id = 0;        // the resource id brush files and documents name it by
  int32_t channels = 1;
};
