// The new-document presets `canvpres` and their file "Data/canvp.dat".
// Minimal until the new-document presets land: the built-in list, the
// default preset and the file's preset section; the per-preset background,
// colour mode and paper texture are written as defaults and not read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _canvaspresetslist {
  std::wstring name;
  std::wstring docName = L"Untitled";
  float width = 0, height = 0;  // in unit
  int32_t unit = 0;             // 0 pixels
  int32_t dpi = 72;
  uint8_t separator = 0;
};

class _canvaspresets {
 public:
  int32_t selected = -1;
  int32_t defaultIndex = 8;
  std::vector<_canvaspresetslist> items;

  _canvaspresets();
  // Reads the preset list; false when the file cannot be opened or is
  // damaged (then the list is unchanged).
  bool loadPresetsList();
  // Writes the list through a temporary file; false when it failed.
  bool savePresetsList();
  // The default preset, or the stand-alone default entry when the default
  // index is out of range.
  _canvaspresetslist getDefaultList() const;
  // The default preset's size in pixels.
  void getDefaultWH(int& width, int& height) const;
};

extern _canvaspresets canvpres;
